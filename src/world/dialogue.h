// The conversation engine and the story variables it reads and writes. A
// speaker's two talk tables (what it says and the replies on offer) are
// walked from an opening node picked by the story variables and by how often
// its kind was talked to; a chosen reply sets a variable, yields actions for
// the caller to carry out and leads to the next node. The caller owns the
// tables, the StoryVars (one for the whole game, a plain record a saved game
// copies whole) and the Conversation, which points into the tables.
#pragma once

#include "core/rng.h"
#include "gamedata/talktable.h"

constexpr u32 STORY_GLOBALS = 256;
constexpr u32 STORY_SPEAKERS = 256;
constexpr u32 STORY_LOCALS = 8;
constexpr u32 STORY_CREATURE_CODES = 16;
constexpr u8 STORY_VISITS_MAX = 3;
constexpr u32 STORY_NAME_MAX = 63;  // characters of a variable name that count
constexpr u32 DIALOGUE_CHOICES = 16;
constexpr u32 DIALOGUE_HISTORY = 64;
constexpr u32 DIALOGUE_NODE_NAME_MAX = 31;
constexpr u32 DIALOGUE_KEYWORD_MAX = 31;

// A variable: the hash of its name (script_name_hash) and its value. A
// hash of 0 marks a free pair.
struct StoryVar {
    i32 hash;
    i32 value;
};

struct StorySpeaker {
    i32 id;  // 0: a free slot
    StoryVar locals[STORY_LOCALS];
};

struct StoryVars {
    StoryVar globals[STORY_GLOBALS];
    i32 global_count;
    StorySpeaker speakers[STORY_SPEAKERS];
    u8 visits[STORY_CREATURE_CODES];  // per creature code: talks so far, at most STORY_VISITS_MAX
};

// The 16 two-letter creature codes, code n belonging to creature kind n,
// matched against the start of an action's argument. Empty codes match
// nothing.
struct CreatureCodes {
    char codes[STORY_CREATURE_CODES][3];
};

typedef u32 DialogueActionKind;
enum : DialogueActionKind {
    DLG_ACT_DROPREADYWEAPON = 0,
    DLG_ACT_COMMAND = 1,
    DLG_ACT_MONSTERRALLY = 2,
    DLG_ACT_HEALTHHALF = 3,
    DLG_ACT_KILL = 4,
    DLG_ACT_PCTEAM = 5,
    DLG_ACT_SUMMON = 7,
    DLG_ACT_COMMANDALL = 8,
    DLG_ACT_PUT = 9,
    DLG_ACT_DROP = 10,
    DLG_ACT_TAKE = 11,
    DLG_ACT_DIALOGLINK = 12,
    DLG_ACT_ENDFRAME = 13,
    DLG_ACT_TELEPORT = 14,
};

// The monster states the MONSTER... keywords command.
constexpr i32 DLG_STATE_ATTACK = 8;
constexpr i32 DLG_STATE_ROAM = 14;
constexpr i32 DLG_STATE_WAIT = 13;
constexpr i32 DLG_RALLY_COUNT = 4;

// One action of a chosen reply. `value` is always the number the action
// works with: the AI state of a COMMAND (from a MONSTER... keyword or
// written after COMMAND's creature code), the state of a COMMANDALL, the
// count of a SUMMON, the magic value a TAKE matches, the second number of
// the others. `creature` is the creature code (0..15, -1 unknown or none)
// that SUMMON, COMMAND and COMMANDALL name; for those three `arg` holds the
// same code, for the others the first number.
struct DialogueAction {
    DialogueActionKind kind;
    i32 arg;
    i32 value;
    i32 creature;
};

struct Conversation {
    TalkTable control;  // the "T" table: how the talk opens
    TalkTable text;     // the lines and replies
    StoryVars *vars;
    const CreatureCodes *codes;  // null: no creature codes known
    i32 speaker_slot;   // -1: the speaker keeps no locals
    i32 creature_code;  // 0..15, else none
    i32 node;           // text-table row of the current line, -1 none
    i32 choices[DIALOGUE_CHOICES];
    i32 choice_count;
    const char *history[DIALOGUE_HISTORY];  // the oldest first
    i32 history_count;
    i32 history_newest;
    u8 kill;  // a chosen reply carried a KILL
    const char *source;  // the text table's file name for warnings; null: none
};

typedef i32 DialogueStart;
enum : DialogueStart {
    DIALOGUE_NOTHING = 0,
    DIALOGUE_ONE_LINE = 1,  // the reply buffer holds a line; no conversation opened
    DIALOGUE_OPEN = 2,
    DIALOGUE_DAMAGED = 3,  // the speaker's tables cannot be read; the reply buffer says why
};

u32 script_name_hash(const char *name);

// Whether a control table has a header a talk can open from ("talkcheck" or
// "talktable"); one without either is damaged.
bool dialogue_control_opens(const TalkTable *control);

void dialogue_vars_clear(StoryVars *vars);
// The global's value, 0 when there is none.
i32 story_var_get(const StoryVars *vars, const char *name);
// Sets a global, adding it while there is room; false when it cannot be added.
bool story_var_set(StoryVars *vars, const char *name, i32 value);

// Whether the player carries an item of that base name with that magic
// value (-1: any).
typedef bool (*StoryHasItem)(void *user, const char *base_name, i32 variant);
// The story flags that follow from what the player carries, and the sex flags.
void story_vars_from_inventory(StoryVars *vars, u8 female, StoryHasItem has_item, void *user);

// The creature code the text starts with (letters in any case), or -1.
i32 creature_code_index(const CreatureCodes *codes, const char *text);

bool dialogue_condition(const Conversation *c, const char *text);
// Among the archive's entry names, the speaker's text table and control
// table (-1 each when none).
void dialogue_find_talk_files(const char *const *names, u32 count, const char *speaker, u8 female, i32 *text_index,
                              i32 *table_index);
// A reply's actions, at most capacity. An action whose number does not fit
// 32 bits is left out with a warning naming source (the talk file; null:
// none).
u32 dialogue_parse_actions(const char *text, const CreatureCodes *codes, DialogueAction *out, u32 capacity,
                           const char *source);
// Opens the talk; speaker_id 0 reads and writes globals only.
DialogueStart dialogue_start(Conversation *c, StoryVars *vars, const CreatureCodes *codes, const TalkTable *control,
                             const TalkTable *text, i32 speaker_id, i32 creature_code, RngState *rng, char *reply,
                             u64 reply_size);
// Column 2 and column 1 of the current node; null without one.
const char *dialogue_node_text(const Conversation *c);
const char *dialogue_node_voice(const Conversation *c);
void dialogue_collect_choices(Conversation *c);
const char *dialogue_choice_text(const Conversation *c, i32 i);
// The reply i: returns the number of actions written (0 for a bad choice).
u32 dialogue_choose(Conversation *c, i32 i, RngState *rng, DialogueAction *out, u32 capacity);
