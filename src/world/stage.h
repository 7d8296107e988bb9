// Stages and their special objects: the little scripted logic of each stage
// of the game (key pieces placed into a counter, doors locked until a task is
// done, levers that take tokens, the test for reaching the stage's end) and
// the sigil barriers that block the way until the player carries the
// matching stone. The records are the caller's; the carried items are seen
// through the callbacks of SpecialItems, so the item store stays its own.
#pragma once

#include "core/types.h"

constexpr i32 STAGE_LAST = 6;
constexpr i32 ITEM_BASE_STAGE1_PIECE = 36;
constexpr i32 ITEM_BASE_STAGE2_PIECE = 30;
constexpr i32 ITEM_BASE_SPOOL_TOKEN = 37;
constexpr i32 ITEM_BASE_STAGE5_TOKEN = 38;
constexpr i32 ITEM_BASE_STAGE6_TOKEN = 35;
constexpr i32 ITEM_BASE_SIGIL_STONE = 31;
constexpr i32 SIGIL_STONE_MAGIC = 8904;  // plus the letter's character code
constexpr f32 SIGIL_SEEN_SQ = 90000.0f;  // 300 units: a stone opens the barrier
constexpr f32 SIGIL_PUSH_SQ = 14400.0f;  // 120 units: the barrier pushes back
constexpr f32 SIGIL_HEIGHT = 160.0f;
constexpr u32 SPECIAL_COUNTER_MAX = 6;

struct StageState {
    i32 level_number;
    u8 script_progress;
    u8 script_done;
};

struct SpecialObject {
    i32 object;  // level object index
    u8 letter;   // 'a'..'z'
    f32 x, y, z;
    u8 opened;
    i32 last_frame;  // frame counter of the last push
};

struct SpecialUseResult {
    u8 use_trigger;  // fire the Use controller even though locked
    u8 locked;       // the object stays locked
    i32 messages[2];
    i32 message_count;
    i16 counter_state;  // counter picture to show, -1 none
};

// The player's carried items as the stage logic needs them.
struct SpecialItems {
    // The first carried item of that base (and magic; -1 any), -1 none.
    i32 (*find_carried)(void *user, i32 base, i32 magic);
    // How many of that base are carried, quantities added up.
    u32 (*count_carried)(void *user, i32 base);
    // Uses up one unit of the item.
    void (*consume)(void *user, i32 item);
    void *user;
};

// Whether the named level object is in its worked state (a lever pulled).
typedef bool (*SpecialObjectState)(void *user, const char *name);

struct StageEndInfo {
    const char *model_name;  // null: no object under the feet
    u8 locked;
    const char *floor_texture;
    u32 open_panels;
};

void special_stage_set(StageState *state, i32 stage);
// The counter pictures of a stage; returns how many (0 for most stages).
u32 special_counter_textures(i32 stage, const char *out[SPECIAL_COUNTER_MAX]);
// True for "sigil" followed by a letter; the letter in lower case.
bool special_sigil_name(const char *model_name, u8 *letter);
// A barrier's record as level entry makes it: never pushed yet.
void special_object_make(SpecialObject *special, i32 object, u8 letter, const f32 position[3]);
void special_use_object(SpecialUseResult *result, StageState *state, const SpecialItems *items,
                        const char *model_name, u8 locked, SpecialObjectState object_state, void *user);
bool special_stage_end_reached(const StageState *state, const StageEndInfo *info);
bool special_stage1_finished(const StageState *state, u32 open_panels);
bool special_carries_sigil_stone(const SpecialItems *items, u8 letter);
// 2: the barrier at *index opens (the player carries its stone); 1: it
// pushes the player back, *hurt on the first frame of a push; 0: none near.
i32 special_sigil_near(SpecialObject *specials, u32 count, const SpecialItems *items, const f32 eye[3], i32 frame,
                       i32 *index, u8 *hurt);
