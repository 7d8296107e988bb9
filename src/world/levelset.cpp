/*
 * Gathers a level and the levels reachable through its doors, using the entries array as its own
 * work queue: the outer loop reads entries while the inner one appends to them, which gives
 * breadth-first order. The first level takes base 0, and a running counter hands later ones their
 * place in the shared id space. Logic is parsed into the arena and released before the loader
 * runs, so what stays in the arena is level files and controller tables.
 */
#include "world/levelset.h"

#include <cstdio>
#include <cstring>

#include "core/strings.h"

// Starts from 0, so a level with no records, or with negative ids alone, reports 0.
static i32 largest_id(const LevelFile *level)
{
    i32 best = 0;
    for (u32 i = 0; i < level->object_count; i++) best = level->objects[i].id > best ? level->objects[i].id : best;
    for (u32 i = 0; i < level->flat_count; i++) best = level->flats[i].id > best ? level->flats[i].id : best;
    for (u32 i = 0; i < level->light_count; i++) best = level->lights[i].id > best ? level->lights[i].id : best;
    return best;
}

// Ignoring case keeps a door that spells a name differently from loading the level twice, and ends
// loops of doors leading back. A door back to the first level matches only if the caller's name
// carries the .kv6 ending.
static bool in_set(const LevelSet *set, const char *name)
{
    for (u32 i = 0; i < set->count; i++) {
        if (ascii_casecmp(set->entries[i].name, name) == 0) return true;
    }
    return false;
}

// The door's target level file, "" when the record names none.
static void door_target(const LogicRecord *rec, char out[32])
{
    // The name ends at 14 bytes, at the record's end or at a zero byte, whichever comes first.
    // With the ending added it is at most 18 characters, well inside out.
    int n = 0;
    while (n < 14 && (u32)n < rec->length && rec->data[n] != 0) n++;
    out[0] = 0;
    if (n == 0) return;
    snprintf(out, 32, "%.*s.kv6", n, (const char *)rec->data);
}

Status level_set_load(const char *name, const LevelFile *level, LevelSetLoader loader, void *user, Arena *arena,
                      LevelSet *set)
{
    memset(set, 0, sizeof *set);
    if (!name || !level || !arena) return STATUS_INVALID_ARGUMENT;
    LevelSetEntry *first = &set->entries[0];
    snprintf(first->name, sizeof first->name, "%s", name);
    first->level = *level;
    first->largest_id = largest_id(level);
    Status st = controllers_build(level, arena, &first->controllers);
    if (st != STATUS_OK) {
        memset(set, 0, sizeof *set);
        return st;
    }
    set->count = 1;

    // Each level's range is followed by a gap, and each skipped door
    // target keeps a gap of its own, so no two ranges ever touch.
    i64 next_base = (i64)first->largest_id + LEVEL_SET_GAP;
    // The count is read again on each pass, so levels appended below get their own doors followed
    // too.
    for (u32 e = 0; e < set->count; e++) {
        const LevelFile *lv = &set->entries[e].level;
        for (u32 o = 0; o < lv->object_count && set->count < LEVEL_SET_MAX; o++) {
            const Kv6Chunk *raw = &lv->objects[o].raw;
            if (!raw->data || raw->length == 0) continue;
            // The logic is only looked at here: its memory goes back at once.
            ArenaMark mark;
            arena_mark(&mark, arena);
            ObjectLogic logic;
            char target[32] = "";
            bool is_door = false;
            if (kv6_parse_logic(raw, arena, &logic) == STATUS_OK) {
                const LogicRecord *door = kv6_find_stru(&logic, STRU_DOOR_TARGET);
                if (door) {
                    is_door = true;
                    door_target(door, target);
                }
            }
            // From here door points into released memory; target and is_door were copied out
            // beforehand for that reason.
            arena_release(arena, &mark);
            if (!is_door) continue;
            // After a first level whose largest id is 250 the next base is 350; one skipped door
            // moves it to 450.
            if (target[0] == 0 || in_set(set, target) || !loader) {
                next_base += LEVEL_SET_GAP;
                continue;
            }
            LevelSetEntry *entry = &set->entries[set->count];
            memset(entry, 0, sizeof *entry);
            if (loader(user, target, arena, &entry->level) != STATUS_OK ||
                controllers_build(&entry->level, arena, &entry->controllers) != STATUS_OK) {
                // The count has not been raised yet, so the wiped slot is used again by the next
                // door.
                memset(entry, 0, sizeof *entry);
                next_base += LEVEL_SET_GAP;
                continue;
            }
            snprintf(entry->name, sizeof entry->name, "%s", target);
            entry->largest_id = largest_id(&entry->level);
            // The sum is kept in 64 bits and clamped here, so a large id cannot wrap into a
            // negative base.
            entry->id_base = next_base > 2147483647 ? 2147483647 : (i32)next_base;
            next_base += (i64)entry->largest_id + LEVEL_SET_GAP;
            set->count++;
        }
    }
    return STATUS_OK;
}
