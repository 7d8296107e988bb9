// Tables of strings inside the loaded game executable, found by their
// content: a known string is located, then the run of 32-bit pointers that
// holds its address. The strings stay in place in the GameExe's objects; the
// pointer array is allocated in the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/status.h"
#include "gamedata/gameexe.h"

struct GxStringTable {
    const char **strings;
    u32 count;
};

typedef GxStringTable MessageTable;  // the game's numbered texts
typedef GxStringTable KeyNameTable;  // labels of the keys on the controls page

constexpr u32 GX_MESSAGES_MAX = 4096;
constexpr u32 GX_KEY_NAMES_MIN = 16;
constexpr u32 GX_KEY_NAMES_MAX = 89;

// The string at linear address `address`: inside some object's buffer and
// ending in a NUL before the buffer's end; null otherwise.
const char *gx_resolve_string(const GameExe *exe, u32 address);
// Linear address of the first occurrence of `anchor` standing as a whole
// string (a NUL before and after it); false when there is none.
bool gx_find_anchor(const GameExe *exe, const char *anchor, u32 *address);
// The first run of 2 to `maximum` string pointers whose first entry points at
// the anchor. STATUS_NOT_FOUND, STATUS_OUT_OF_MEMORY.
Status gx_find_string_table(const GameExe *exe, const char *anchor, u32 maximum, Arena *arena, GxStringTable *table);
Status gx_read_messages(const GameExe *exe, Arena *arena, MessageTable *table);
// The key names: a run of 16 to 89 pointers whose entry 14 is "BCKSPC".
Status gx_read_key_names(const GameExe *exe, Arena *arena, KeyNameTable *table);
// Entry `index`, or "" when the table is null or too short.
const char *gx_message(const MessageTable *table, u32 index);
