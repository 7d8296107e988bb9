/*
 * Finds pointer tables by content, not by fixed offset. gx_find_anchor turns a known text into a
 * linear address, and find_run then looks for a 32-bit word holding that address and measures the
 * run of string pointers around it. The message and key name readers differ in anchor, in the
 * anchor's place in the run and in the accepted lengths. The entries point into the GameExe's
 * objects, so a table is usable while both those and the arena live.
 */
#include "gamedata/gx_strings.h"

#include <cstring>

static const char MESSAGES_ANCHOR[] = "Exit the Automap.";
static const char KEY_NAMES_ANCHOR[] = "BCKSPC";
// The table starts 4 * 14 = 56 bytes before the pointer to the anchor.
constexpr u32 KEY_NAMES_ANCHOR_ENTRY = 14;

static u32 load_u32(const u8 *p)
{
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

const char *gx_resolve_string(const GameExe *exe, u32 address)
{
    if (!exe) return nullptr;
    for (u32 n = 0; n < exe->object_count; n++) {
        const GameExeObject *obj = &exe->objects[n];
        // Testing address < base first keeps the subtraction from wrapping.
        if (address < obj->base || (u64)address - obj->base >= obj->size) continue;
        u64 at = address - obj->base;
        // The search stops at the object's end, so a text cut off there does not resolve.
        if (memchr(obj->data + at, 0, obj->size - at)) return (const char *)obj->data + at;
    }
    return nullptr;
}

bool gx_find_anchor(const GameExe *exe, const char *anchor, u32 *address)
{
    *address = 0;
    if (!exe || !anchor || !*anchor) return false;
    u64 len = strlen(anchor);
    for (u32 n = 0; n < exe->object_count; n++) {
        const GameExeObject *obj = &exe->objects[n];
        if (obj->size < len + 2) continue;
        // Starting at 1 and keeping k + len below the size leaves room for the NUL on either side:
        // "BCKSPC" needs at least 8 bytes.
        for (u64 k = 1; k + len < obj->size; k++) {
            if (obj->data[k - 1] != 0 || obj->data[k + len] != 0) continue;
            if (memcmp(obj->data + k, anchor, len) != 0) continue;
            u64 linear = (u64)obj->base + k;
            // Only a 32-bit address can be pointed at; 0 is never a string.
            if (linear == 0 || linear > 0xFFFFFFFFu) continue;
            *address = (u32)linear;
            return true;
        }
    }
    return false;
}

// Length of the run of resolving pointers at byte j of the object, at most
// `maximum`.
static u32 run_length(const GameExe *exe, const GameExeObject *obj, u64 j, u32 maximum)
{
    // The run ends at the first word that resolves to nothing or crosses the object's end.
    u32 n = 0;
    while (n < maximum && j + 4 * ((u64)n + 1) <= obj->size && gx_resolve_string(exe, load_u32(obj->data + j + 4 * (u64)n)))
        n++;
    return n;
}

// The first run of `minimum` to `maximum` pointers whose entry `entry` holds
// `address`.
static Status find_run(const GameExe *exe, u32 address, u32 entry, u32 minimum, u32 maximum, Arena *arena,
                       GxStringTable *table)
{
    for (u32 n = 0; n < exe->object_count; n++) {
        const GameExeObject *obj = &exe->objects[n];
        u64 anchor_at = 4 * (u64)entry;
        // j is where entry 0 would lie; it moves by single bytes, so the table needs no alignment.
        for (u64 j = 0; j + anchor_at + 4 <= obj->size; j++) {
            if (load_u32(obj->data + j + anchor_at) != address) continue;
            u32 count = run_length(exe, obj, j, maximum);
            // A stray pointer to the anchor gives too short a run, and the search goes on behind
            // it.
            if (count < minimum) continue;
            const char **strings = (const char **)arena_alloc(arena, count * sizeof(char *), 8);
            if (!strings) return STATUS_OUT_OF_MEMORY;
            // None of these is null, as run_length has just resolved the same words.
            for (u32 i = 0; i < count; i++) strings[i] = gx_resolve_string(exe, load_u32(obj->data + j + 4 * (u64)i));
            table->strings = strings;
            table->count = count;
            return STATUS_OK;
        }
    }
    return STATUS_NOT_FOUND;
}

Status gx_find_string_table(const GameExe *exe, const char *anchor, u32 maximum, Arena *arena, GxStringTable *table)
{
    if (!table) return STATUS_INVALID_ARGUMENT;
    *table = GxStringTable{};
    if (!exe || !arena) return STATUS_INVALID_ARGUMENT;
    u32 address;
    if (maximum < 2 || !gx_find_anchor(exe, anchor, &address)) return STATUS_NOT_FOUND;
    return find_run(exe, address, 0, 2, maximum, arena, table);
}

Status gx_read_messages(const GameExe *exe, Arena *arena, MessageTable *table)
{
    return gx_find_string_table(exe, MESSAGES_ANCHOR, GX_MESSAGES_MAX, arena, table);
}

Status gx_read_key_names(const GameExe *exe, Arena *arena, KeyNameTable *table)
{
    if (!table) return STATUS_INVALID_ARGUMENT;
    *table = GxStringTable{};
    if (!exe || !arena) return STATUS_INVALID_ARGUMENT;
    u32 address;
    if (!gx_find_anchor(exe, KEY_NAMES_ANCHOR, &address)) return STATUS_NOT_FOUND;
    return find_run(exe, address, KEY_NAMES_ANCHOR_ENTRY, GX_KEY_NAMES_MIN, GX_KEY_NAMES_MAX, arena, table);
}

const char *gx_message(const MessageTable *table, u32 index)
{
    // A negative number passed as index becomes a huge u32 and also yields "".
    if (!table || !table->strings || index >= table->count) return "";
    return table->strings[index];
}
