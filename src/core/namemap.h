// A case-insensitive map from names to pointers, the index of every resource
// cache. The map copies the names into its own arena; the values are not
// owned (null is a valid value, used to remember a failed load).
#pragma once

#include "core/arena.h"
#include "core/status.h"

struct NameMapSlot {
    const char *name;  // copy in the map's arena; null for an empty slot
    u32 hash;
    void *value;
};

struct NameMap {
    NameMapSlot *slots;  // heap, null until the first insertion
    u64 capacity;        // 0, then 64, then doubling
    u64 count;           // occupied slots
    Arena arena;         // the copies of the names
};

void namemap_init(NameMap *map);
// Frees the slots and the names and zeroes the map; values are left alone.
void namemap_free(NameMap *map);
// Inserts, or replaces the value of a name already present (the first
// spelling stays stored). On STATUS_OUT_OF_MEMORY the map stays usable.
Status namemap_put(NameMap *map, const char *name, void *value);
// True and the value (when value is not null) when the name is present.
bool namemap_get(const NameMap *map, const char *name, void **value);
// 32-bit FNV-1a over the name with A-Z folded to a-z.
u32 namemap_hash(const char *name);
