// The old game's record format: the record stream its saved games and class
// files are made of, SAVETREE.DAT and SAVEVARS.DAT, and the payloads of the
// records this program interprets (character, item, magic-item block). The
// readers are pure functions over bytes in memory; records point into the
// caller's bytes and their arrays live in the caller's arena. The layouts are
// described in docs/formats/old-records.md.
#pragma once

#include "core/arena.h"
#include "core/status.h"
#include "gamedata/mgtxt.h"

#include "saves/classdef.h"
#include "saves/savegame.h"
#include "world/levelset.h"

// ---- oldsave_stream.cpp: the record stream, SAVETREE.DAT, SAVEVARS.DAT

constexpr u32 OLD_RECORD_HEAD_SIZE = 61;
constexpr u32 OLD_RECORD_MAX_COUNT = 65536;
constexpr i32 OLD_CHARACTER_ID = 50000;  // the player's record in a save or class file
constexpr u32 OLD_TREE_MIN_HEADER = 256;
constexpr u32 OLDSAVE_VARS_SIZE = 34805;

typedef u8 OldRecordKind;
enum : OldRecordKind {
    OLD_RECORD_ITEM = 2,
    OLD_RECORD_CHARACTER = 3,
    OLD_RECORD_OBJECT = 6,
    OLD_RECORD_SPELL = 9,
    OLD_RECORD_CREATURE = 18,
    OLD_RECORD_FLAT = 33,
    OLD_RECORD_AUTOMAP = 51,
    OLD_RECORD_EFFECT = 66,
};

struct OldRecord {
    OldRecordKind kind;
    i16 angles[3];
    i32 position[3];
    i16 word19;
    i32 value21;
    i32 id;
    i32 value33;
    i16 word37, word39;
    i32 holder_id;
    i32 holder;          // index of the holder record, -1 none
    u8 unlinked;         // a creature that belongs to no holder
    const u8 *head;      // the record's body, head first
    u32 payload_length;  // length - OLD_RECORD_HEAD_SIZE
    u32 length;
    const u8 *payload;
};

struct OldsaveTree {
    u32 header;
    OldRecord *records;
    u32 count;
    const u8 *tail;  // the bytes after the stream's end
    u64 tail_length;
};

// One entry of the per-record lists some payloads carry.
struct OldEntry {
    u8 flags;  // bit 0: the values below were present
    i32 value;
    i32 a[4];
    i32 b[4];
    i32 c, d;
};

struct OldVarPair {
    u32 id, value;
};

struct OldNamedEntry {
    i32 value;
    char name[5];  // four bytes as stored, NUL added
};

struct OldFlaggedPair {
    u32 first, second;
    u8 flag;  // 0 or 1
};

// SAVEVARS.DAT at its fixed offsets. The blocks whose meaning the import
// does not need are kept as read, named by their offset in the file.
struct OldsaveVars {
    const u8 *data;       // the whole file, for what the fields below leave out
    const u8 *character;  // the 791-byte character block at offset 0
    i32 at1051, at1055;
    i32 at1059[4];
    i64 at1075;
    u64 at1083[159];
    u64 at2347;           // the last of at1083, kept apart
    i32 at2423, at2427;
    OldVarPair variables[128];
    u32 variable_count;
    OldNamedEntry named[128];
    u32 named_count;
    u32 at5520[128][14];
    u32 at5520_count;
    OldFlaggedPair flagged[128];
    u32 flagged_count;
    u32 at13848[128];
    u32 at13848_count;
    u32 at14364[64][3];
    u32 at14364_count;
    u32 at15136[24];
    OldVarPair globals[256];  // from 15237, count at 15233
    u32 global_count;
    u32 at17285[256][17];
    i64 at34693, at34701;
};

// Reads records until a zero length or the end of the data. A length of 60
// or less, one longer than what follows, or more than OLD_RECORD_MAX_COUNT
// records is STATUS_MALFORMED_DATA. Holders are linked by id. end (may be
// null) is the offset just past the terminating zero or the data's end.
Status oldsave_read_stream(const u8 *data, u64 length, Arena *arena, OldRecord **records, u32 *count, u64 *end);
// SAVETREE.DAT: a header word above 255, then the stream.
Status oldsave_read_tree(const u8 *data, u64 length, Arena *arena, OldsaveTree *tree);
// Index of the first record with the id, or -1.
i32 oldsave_find_by_id(const OldsaveTree *tree, i32 id);
// Walks up from a record through its holders and returns the first record
// for which stop answers true (the record itself included), or -1 when the
// chain ends first. A chain never takes more steps than there are records,
// so holders that hold each other end the walk.
typedef bool (*OldHolderStopFn)(const OldRecord *record, void *user);
i32 oldsave_walk_holders(const OldsaveTree *tree, u32 index, OldHolderStopFn stop, void *user);
// Reads the sum of group_sizes entries from the payload's start, then a u32
// length and that many bytes, copied into the arena.
Status oldsave_read_entries(const u8 *payload, u64 length, const u32 *group_sizes, u32 group_count, Arena *arena,
                            OldEntry **entries, u32 *count, u8 **extra, u32 *extra_length);
// SAVEVARS.DAT; shorter than OLDSAVE_VARS_SIZE: STATUS_MALFORMED_DATA. The
// record points into data.
Status oldsave_read_vars(const u8 *data, u64 length, OldsaveVars *vars);

// ---- oldsave_records.cpp: character, item and magic-item payloads

constexpr u32 OLD_MAGIC_BLOCK_SIZE = 563;
constexpr u32 OLD_MAGIC_BLOCK_OFFSET = 179;
constexpr u32 OLD_ITEM_MAGIC_ID = OLD_MAGIC_BLOCK_OFFSET + 559;  // 738: the item's magic-item id, 0 none
constexpr u32 OLD_CLASS_BLOCK_OFFSET = 378;
constexpr u32 OLD_CLASS_BLOCK_COPY_OFFSET = 434;
constexpr u32 OLD_CLASS_BLOCK_SIZE = 56;

struct OldCharacter {
    char name[33];
    i32 attributes_current[OLD_ATTRIBUTES];
    i32 attributes[OLD_ATTRIBUTES];
    i32 spell_points, spell_points_max, spell_points_max_base;
    i32 health, health_max, health_max_base;
    i32 skills_current[OLD_SKILLS];
    i32 skill_uses[OLD_SKILLS];
    i32 skills[OLD_SKILLS];
    i32 shield, creature_flags, level;
    u8 hotkeys[8];
    i32 points;
    u32 flags;  // bit 3 female, bit 4 summoned
    i32 summoner_id;
    i32 ai_state;
    i32 at566;
    u8 hair, eyes, mouth;
    i32 at586;
    i32 creature_kind;
    u8 beamed;
    u8 race;
    u8 script_progress;
    u8 at608[32];
    i32 at640;
    u32 level_id;
    i32 class_level;  // the byte at 671 as read
    u32 anchor[3];    // x and y are f32 bits; any non-zero word: an anchor is set
    u32 water_breathing_until;
    i32 captive_at;
    u8 at736;
    u8 at743[32];
    u32 confused_until;
    ClassDefinition class_def;  // the class block and the class's values
};

// The character layout (kinds 3 and 18); a short payload reads as zeros.
void oldsave_read_character(const u8 *payload, u64 payload_length, OldCharacter *character);
// The class block and the class's values of a 791-byte character buffer.
void oldsave_class_from_character(const u8 *buffer, ClassDefinition *class_def);
// Writes a class's block (OLD_CLASS_BLOCK_SIZE bytes); the inverse of the
// block's part of oldsave_class_from_character.
void oldsave_class_block_write(const ClassDefinition *class_def, u8 *block);
void oldsave_read_item(u8 head_byte, const u8 *payload, u64 payload_length, OldItem *item);
void oldsave_read_item_record(const OldRecord *record, OldItem *item);
// The magic-item block of a definition; returns the definition's id.
i32 oldsave_magic_record_build(const MagicItemDef *definition, u8 block[OLD_MAGIC_BLOCK_SIZE]);

// ---- oldsave_class.cpp: class files CLASS%03d.QCL

constexpr u32 CLASS_FILE_CHARACTER_LENGTH = 852;
constexpr u32 CLASS_FILE_SPELL_LENGTH = 180;
constexpr u32 CLASS_FILE_AUTOMAP_LENGTH = 1266;
constexpr u32 CLASS_FILE_ITEM_LENGTH = 816;
constexpr i32 CLASS_FILE_FIRST_ID = 75536;
constexpr u8 CLASS_KIT_FIRST_HEAD = 0;    // head byte of the first kit list's items
constexpr u8 CLASS_KIT_SECOND_HEAD = 16;  // and of the second's

// What a class file is written from.
struct ClassFileContent {
    const ClassDefinition *class_def;
    char name[32];  // the character's name
    u8 female;
    u8 race;
    u8 hair, eyes;
    u8 mouth;
    i32 head41;           // written at head offset 41 of the character record; never read back
    const u8 *spells;     // spell_count packed GX_SPELL_RECORD_SIZE-byte records
    u32 spell_count;
    const u8 *items;      // item_count OLD_ITEM_PAYLOAD-byte payloads
    const u8 *item_head_bytes;
    u32 item_count;
};

// The class is cleared first. No record, or a first record that is not a
// character with a payload of more than 737 bytes: STATUS_MALFORMED_DATA.
Status oldsave_read_class_file(const u8 *data, u64 length, ClassDefinition *class_def);
// A new heap buffer (free() it) of 184 x spells + 820 x items + 2126 bytes.
Status oldsave_write_class_file(const ClassFileContent *content, u8 **buffer, u64 *length);

// ---- oldsave_items.cpp: items between the old record form and the world's

// An old item as the world's item: a base of 43 or more is 0; the quantity
// is taken without its top bit, and a count of 0 is 1; for bases 21, 31 and
// 32 the material word is the number.
void oldsave_item_desc_from_record(const OldItem *old, ItemDesc *desc);
// An old item payload: the item type's raw record (GX_ITEM_RECORD_SIZE
// bytes, or null for zeros) with the item's own fields over it, and the
// magic-item block when a definition is given.
void oldsave_item_record_build(const u8 *type_record, const ItemDesc *desc, const MagicItemDef *magic,
                               u8 payload[OLD_ITEM_PAYLOAD]);

// ---- oldsave_import.cpp: an old saved game into a SaveState

// Where SAVEVARS.DAT keeps the stage and the clock is not known, so an old
// save plays on in a new game's: the first stage, the clock at 0.
constexpr u32 OLDSAVE_LEVEL_NUMBER = 1;

// The old save's tree and variables into the state (cleared first), whose
// arrays live in the arena. set (may be null): the saved main level with the
// levels its doors lead to, which places the player in an interior and
// sorts records into their levels; without it everything is the current
// level's. spells (may be null): the installed game's table.
// STATUS_MALFORMED_DATA when the tree has no character record;
// STATUS_OUT_OF_MEMORY when an array cannot be had.
Status oldsave_import(const OldsaveTree *tree, const OldsaveVars *vars, const LevelSet *set, const SpellRecord *spells,
                      Arena *arena, SaveState *state);
