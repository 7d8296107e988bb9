// Level sets: a level together with the levels its doors lead to, numbered
// into one id space, so that records naming things by a global id (an old
// saved game's) can be placed into the right level. The set's level files
// and controller tables live in the caller's arena; the loader callback
// decides where level files come from.
#pragma once

#include "core/arena.h"
#include "core/status.h"
#include "gamedata/kv6.h"
#include "world/controllers.h"

constexpr u32 LEVEL_SET_MAX = 32;
constexpr i32 STRU_DOOR_TARGET = 100;
constexpr i32 LEVEL_SET_GAP = 100;  // ids kept free after each level's range

struct LevelSetEntry {
    char name[32];
    i32 id_base;
    i32 largest_id;  // over the level's objects, flats and lights
    LevelFile level;
    ControllerSet controllers;
};

struct LevelSet {
    LevelSetEntry entries[LEVEL_SET_MAX];
    u32 count;
};

// Reads the named level file into the arena (its bytes too, which the level
// points into).
typedef Status (*LevelSetLoader)(void *user, const char *name, Arena *arena, LevelFile *level);

// Entry 0 is the given level; then, breadth first, each level its doors lead
// to that the loader can read, up to LEVEL_SET_MAX. A door target that is
// empty, already in the set, unreadable or whose controllers cannot be built
// is skipped. Fails only when the first level's controllers cannot be built.
Status level_set_load(const char *name, const LevelFile *level, LevelSetLoader loader, void *user, Arena *arena,
                      LevelSet *set);
// The entry with that id base, -1 none.
i32 level_set_find(const LevelSet *set, i32 id_base);
// The first entry whose range holds the global id, and the id within it; -1 none.
i32 level_set_find_id(const LevelSet *set, i32 id, i32 *local_id);
