// Saved games in the program's own text format, GAME.KVS: the SaveState
// record that holds one saved game between the game record and the text, the
// writer and the strict reader of that text, and the commit that puts a new
// save into a slot folder without ever costing the player the old one. A
// SaveState owns nothing: its element arrays live in the arena of whoever
// filled it, and a written text is on the heap for the caller to free.
#pragma once

#include "core/arena.h"
#include "core/status.h"
#include "gamedata/automap.h"
#include "gamedata/creatures.h"
#include "gamedata/item_tables.h"
#include "gamedata/spells.h"
#include "world/character.h"
#include "world/dialogue.h"
#include "world/items.h"
#include "world/play.h"

constexpr i32 SAVE_VERSION = 2;
constexpr u32 SAVE_NAME_SIZE = 32;         // save name, level and campaign names
constexpr u32 SAVE_PLAYER_NAME_SIZE = 33;  // the player's name: 32 characters
constexpr u32 SAVE_CLASS_SIZE = CHARACTER_CLASS_NAME;
constexpr u32 SAVE_PICTURE_SIZE = ITEM_PICTURE_SIZE;
constexpr u32 SAVE_OTHER_LEVELS = 32;
constexpr u32 SAVE_OTHER_LEVEL_TEXT = 47;  // "%s monsters" of an other_level value
constexpr u32 SAVE_SIGILS = 64;
constexpr u32 SAVE_LEVEL_NUMBER_MAX = 99;  // a saved stage is 1..99
constexpr u32 SAVE_LEAVING = 8;
constexpr u32 SAVE_ATTRIBUTES = CHARACTER_ATTRIBUTES;
constexpr u32 SAVE_SKILLS = CHARACTER_SKILLS;
constexpr u32 SAVE_CLASS_SKILLS = CHARACTER_CLASS_SKILLS;
constexpr u32 SAVE_HOTKEYS = CHARACTER_HOTKEYS;
constexpr u32 SAVE_EFFECTS = CHARACTER_EFFECTS;
constexpr u32 SAVE_VARIABLES = STORY_GLOBALS;
constexpr u32 SAVE_SPEAKERS = STORY_SPEAKERS;
constexpr u32 SAVE_SPEAKER_VARIABLES = STORY_LOCALS;
constexpr u32 SAVE_VISITS = STORY_CREATURE_CODES;
constexpr u32 SAVE_AUTOMAP_COLUMNS = 40;
constexpr u32 SAVE_AUTOMAP_ROWS = 30;
constexpr u32 SAVE_AUTOMAP_CELLS = SAVE_AUTOMAP_COLUMNS * SAVE_AUTOMAP_ROWS;
constexpr u32 SAVE_AUTOMAP_AREAS = AUTOMAP_LEVELS;
constexpr u32 SAVE_ITEM_BASES = 43;
constexpr u32 SAVE_CREATURE_KINDS = 16;
constexpr u32 SAVE_RACES = 6;
constexpr u32 SAVE_ITEM_ID_FIRST = 1000000;   // ids of items not placed by the level file
constexpr u32 SAVE_MONSTER_ID_UNPLACED = 100000;  // + index: a monster without a spawn point
constexpr u32 SAVE_ERROR_SIZE = 160;
constexpr i32 SAVE_ITEM_CELL_DEFAULT = 2048;  // a kept level's item grid without its main entry

typedef u32 SaveItemWhere;
enum : SaveItemWhere {
    SAVE_WHERE_CARRIED = 0,
    SAVE_WHERE_ITEM = 1,
    SAVE_WHERE_FLOOR = 2,
    SAVE_WHERE_OBJECT = 3,
    SAVE_WHERE_MONSTER = 4,
    SAVE_WHERE_NOWHERE = 5,
};

struct SaveItem {
    ItemDesc desc;
    u32 id;
    SaveItemWhere where;
    u32 where_value;  // items: index in items; monsters: index in monsters; objects: level-file id
    f32 pos[3];
    u8 worn, secondary;
    i32 level;  // -1: the current level (and carried items), else an other-level slot
};


struct SaveLeaving {
    u32 id;  // 0: empty
    u32 when;
};

struct SaveState {
    char save_name[SAVE_NAME_SIZE];
    char level[SAVE_NAME_SIZE];
    char campaign[SAVE_NAME_SIZE];
    u32 level_number;
    u32 clock;
    char player_name[SAVE_PLAYER_NAME_SIZE];
    u8 female;
    i32 race;  // 0..5: aw br no hi dk wd
    u8 hair, eyes, mouth;
    Character character;
    u8 forbidden_weapons, armour, material;
    f32 pos[3];
    i32 yaw, pitch;
    u8 script_progress, script_done;
    u8 beamed;
    u32 captive_at;
    u32 picture_check;  // thumb_check of the slot's IMAGE.RAW; 0: none written
    SaveItem *items;
    u32 item_count;
    KeptMonster *monsters;
    u32 monster_count;
    KeptObject *objects;
    u32 object_count;
    u32 ride;
    u8 level_automap_present;
    u8 level_automap[SAVE_AUTOMAP_CELLS];
    StoryVars story_vars;
    SaveLeaving leaving[SAVE_LEAVING];
    u32 sigil_ids[SAVE_SIGILS];
    i32 sigil_levels[SAVE_SIGILS];
    u32 sigil_count;
    char other_level_names[SAVE_OTHER_LEVELS][SAVE_NAME_SIZE];
    u8 other_level_monsters[SAVE_OTHER_LEVELS];
    u32 other_level_count;
    KeptController *controllers;
    u32 controller_count;
    u8 controllers_present;
    u8 table_automap_present;
    u8 table_automap[SAVE_AUTOMAP_AREAS][SAVE_AUTOMAP_CELLS];
};

// What the text names by the installed game's tables: the writer's comments
// and the reader's base items by name. Any entry may be null, and any answer.
struct SaveLookups {
    const ItemType *(*base_item)(void *user, u32 n);
    const CreatureKind *(*creature_kind)(void *user, u32 n);
    const char *(*variable_name)(void *user, u32 hash);
    void *user;
};

// ---- savegame.cpp: the text

// The text (heap, NUL-terminated, the caller frees it) and its length.
// STATUS_OUT_OF_MEMORY when the text could not be built; STATUS_INVALID_ARGUMENT
// when the state holds something the reader would refuse (a level number of 0,
// a value past its range, an element of a level that is not named), so that
// nothing written is ever unloadable. lookups may be null.
Status savegame_write(const SaveState *state, const SaveLookups *lookups, char **text, u64 *length);
// Fills *state from the text, checking every value; the first fault ends the
// read with STATUS_MALFORMED_DATA and its message in error (SAVE_ERROR_SIZE
// bytes, may be null). The state is cleared first and is valid only on
// STATUS_OK; its arrays live in the arena. spells: the installed game's
// table of GX_SPELLS records, or null.
Status savegame_read(const char *text, u64 length, const SpellRecord *spells, const SaveLookups *lookups,
                     Arena *arena, SaveState *state, char *error);
// The character and story defaults a read starts from.
void savegame_defaults(SaveState *state);
// Every value of the state brought into the range the writer takes (an
// imported old save's raw values may lie anywhere), each change noted in the
// log as a warning; the count of changes. A state the reader made is in range.
u32 savegame_bring_into_range(SaveState *state);

// ---- savegame_stage.cpp: the world into a save and back

// Reads and parses a level file as the live scene reads it (filtered by the
// scene's mode), so object indexes mean the same objects.
typedef Status (*SaveLevelReader)(void *user, const char *name, Arena *arena, LevelFile *level);

// Appends the snapshot's objects, controllers and opened sigils (65th and
// later dropped) with their level; the arrays are large enough.
void savegame_stage_kept_level(SaveState *state, const KeptSnapshot *snapshot, i32 level);
// Appends the store's items (level -1 for the current level, else the
// other-level slot; a kept level's store gives up the player's own, staged
// with the current level). The level file names the objects items lie as or
// in; remap takes a live monster index to its index in `monsters` (-1 not
// saved) and may be null; counter numbers items not placed by the level file.
// The items array is large enough. Out-of-range references become nowhere.
void savegame_stage_items(SaveState *state, const ItemStore *store, i32 level, const LevelFile *file, const i32 *remap,
                          u32 remap_count, u32 *counter);
// Appends one level's saved items (-1: the current level's and the carried
// ones) to the store, whose grid takes cell_size. A reference that resolves
// to nothing loads as nowhere.
void savegame_unstage_items(const SaveState *state, i32 level, const LevelFile *file, i32 cell_size, ItemStore *store);
// Clears the state to the reader's defaults and fills what the world holds:
// the level and its stage, the clock, the pose, the story, the current
// level's snapshot and every kept level whose file reads (one that does not
// is left out with a warning), the ride and the leave schedule. The arrays
// live in the arena. STATUS_OUT_OF_MEMORY when the snapshot or the arrays
// cannot be had.
Status savegame_stage_world(SaveState *state, PlayWorld *world, SaveLevelReader read_level, void *user, Arena *arena);
// Before the saved level is entered: its monsters, things, controllers,
// sigils and items (the carried ones among them) as the one kept level of
// its name, so that level entry brings them back instead of making the
// level anew (no monster is spawned twice). file: the level as its scene
// reads it; levels gives the item grid and may be null. The world must
// keep no level yet.
Status savegame_prepare_level(const SaveState *state, PlayWorld *world, const LevelFile *file, const LevelsTxt *levels);
// After the saved level was entered over its prepared record: the
// character, the clock, the stage, the story, the other kept levels (one
// whose file does not read is lost with a warning), the leave schedule, the
// pose and the ride.
void savegame_restore_world(const SaveState *state, PlayWorld *world, SaveLevelReader read_level, void *user,
                            const LevelsTxt *levels);

// ---- savegame_commit.cpp: putting a save into its slot folder

// The steps of a commit, in order; a test names one to fail or stop at.
typedef u32 SaveCommitStep;
enum : SaveCommitStep {
    SAVE_STEP_NONE = 0,
    SAVE_STEP_WRITE_TEXT,      // the temporary GAME.KVS written and flushed to the disk
    SAVE_STEP_WRITE_PICTURE,   // the temporary IMAGE.RAW the same
    SAVE_STEP_READ_BACK,       // the temporary GAME.KVS read by the strict reader
    SAVE_STEP_COMPARE,         // what it read written again, byte for byte the same
    SAVE_STEP_RENAME_PICTURE,  // the new thumbnail in place
    SAVE_STEP_RENAME_TEXT,     // the new GAME.KVS in place: the commit
    SAVE_STEP_SYNC_FOLDER,     // the renames made durable
};

// A fault injected at one step: fail there as an I/O error would (cleaning
// up), or stop dead as a killed process would (leaving what lies there).
struct SaveCommitFault {
    SaveCommitStep step;
    u8 kill;
};

// The text reads, and what it reads writes a text of the same meaning again
// (the same sections, keys and values; comments aside). STATUS_MALFORMED_DATA
// with a warning in the log when not; the reader's own failures as they are.
Status savegame_saves_again(const char *text, u64 length, const SpellRecord *spells, const SaveLookups *lookups);
// Writes the text and the thumbnail into the folder (which exists), checks
// the written text reads back to itself, then renames the thumbnail and last
// GAME.KVS into place. Until that last rename the folder's old GAME.KVS is the
// save; any failure before it leaves that file untouched. picture may be null
// (no thumbnail is written). fault is for tests and may be null.
Status savegame_commit(const char *folder, const char *text, u64 length, const u8 *picture, u64 picture_length,
                       const SpellRecord *spells, const SaveLookups *lookups, const SaveCommitFault *fault);
