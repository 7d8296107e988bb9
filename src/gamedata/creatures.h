// The game's 16 creature kinds (names, statistics, code strings and the
// sprite files of their animations) read by content from the raw bytes of
// its executable. The caller owns the CreatureTable; the monster code gives
// the numbers their meaning.
#pragma once

#include "core/status.h"
#include "gamedata/gameexe.h"

constexpr u32 GX_CREATURE_KINDS = 16;
constexpr u32 GX_CREATURE_RECORD_SIZE = 206;
constexpr u32 GX_CREATURE_SPRITES = 47;
constexpr u32 GX_CREATURE_SPRITE_NAME = 13;
constexpr u32 GX_CREATURE_SPRITE_BLOCK = 799;
constexpr u32 GX_CREATURE_CODE_MAX = 7;
constexpr u32 GX_CREATURE_SMALL_VALUES = 36;
constexpr u32 GX_CREATURE_IDS = 64;
// Where the parts of the table lie from its start, and how far it reaches.
constexpr u64 GX_CREATURE_SPRITES_AT = 3296;
constexpr u64 GX_CREATURE_SMALL_VALUES_AT = 19272;
constexpr u64 GX_CREATURE_IDS_AT = 48390;
constexpr u64 GX_CREATURE_TABLE_END = 48646;

struct CreatureKind {
    char name[32];
    i32 stats[8];                      // record bytes 32..63
    i32 values[6];                     // record bytes 64, 68, 72, 76, 108, 112; values[1] is at least 1
    u16 value124;
    u8 block126[24];                   // its ints at 12 and 16 are a low..high range
    char codes[2][GX_CREATURE_CODE_MAX + 1];  // the code strings the record points at
    u8 bytes[4];                       // record bytes 174, 175, 187, 188
    char sprite_names[GX_CREATURE_SPRITES][GX_CREATURE_SPRITE_NAME];
};

struct CreatureTable {
    CreatureKind kinds[GX_CREATURE_KINDS];
    u8 small_values[GX_CREATURE_SMALL_VALUES];  // each 0..15
    u32 ids[GX_CREATURE_IDS];                   // each 1..4096
};

// STATUS_NOT_FOUND without the table, STATUS_MALFORMED_DATA when a check
// fails (the table is cleared first). The code strings' linear addresses are
// followed through the loaded image's objects (which the loader filled from
// the page map); only where exe is null or an address falls outside them
// are the strings placed by content, the largest address taken as the
// string nearest before the table.
Status gx_read_creature_table(const u8 *bytes, u64 length, const GameExe *exe, CreatureTable *table);
