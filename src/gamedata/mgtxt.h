// The magic-item definitions of GAMEDATA/MG0_GEN.TXT (general) and
// MG2_SPC.TXT (special): blocks of "Key<TAB>value" lines, one block per item.
// The definitions are copies in the caller's arena; the text may be freed.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 MGTXT_NAME_SIZE = 48;  // 47 characters and a NUL
constexpr u32 MGTXT_SPELLS = 5;
constexpr u32 MGTXT_LIST_MAX = 20;   // App and Adv numbers

struct MagicItemDef {
    char name[MGTXT_NAME_SIZE];         // surrounding double quotes removed
    char quoted_name[MGTXT_NAME_SIZE];  // as written
    i32 id;
    i32 item;  // base item type
    i32 spells[MGTXT_SPELLS];
    i32 app[MGTXT_LIST_MAX];
    u8 app_count;
    i32 adv[MGTXT_LIST_MAX];
    u8 adv_count;
    i32 uses;
    i32 level;  // level requirement
};

struct MagicItemDefs {
    MagicItemDef *defs;
    u32 count;
};

Status mgtxt_parse(const char *text, u64 length, Arena *arena, MagicItemDefs *definitions);
// The first definition with the id, or null.
const MagicItemDef *mgtxt_find(const MagicItemDefs *definitions, i32 id);
// Whether the line's key is the given one: keys are told apart by their
// first four characters (fewer when the key is shorter), case-sensitively.
bool mgtxt_key_is(const char *line, const char *key);
// 1 when the text holds exactly one decimal integer that fits an i32 (blanks
// around it allowed, at most 15 characters), 0 when it is empty or blank,
// -1 otherwise (a comma, trailing characters, overflow). *out is 0 unless 1.
int mgtxt_parse_int(const char *text, i32 *out);
