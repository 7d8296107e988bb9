/*
 * Keeps names in an open-addressing hash table with linear probing. Insertion, lookup and growth
 * all go through namemap_probe, which needs a power-of-two capacity and at least one empty slot;
 * namemap_put keeps both true by growing first. namemap_init must run before the other map calls.
 */
#include "core/namemap.h"

#include "core/strings.h"

#include <cstdlib>
#include <cstring>

static constexpr u64 NAMEMAP_ARENA_BLOCK = 65536;
static constexpr u64 NAMEMAP_FIRST_CAPACITY = 64;

void namemap_init(NameMap *map)
{
    map->slots = nullptr;
    map->capacity = 0;
    map->count = 0;
    arena_init(&map->arena, NAMEMAP_ARENA_BLOCK);
}

void namemap_free(NameMap *map)
{
    free(map->slots);
    arena_free(&map->arena);
    map->slots = nullptr;
    map->capacity = 0;
    map->count = 0;
    map->arena.block_size = 0;
}

u32 namemap_hash(const char *name)
{
    u32 h = 2166136261u;
    for (const u8 *p = (const u8 *)name; *p; p++) {
        // Folding must agree with ascii_casecmp, or two spellings of one name would start at
        // different slots.
        h ^= ascii_fold(*p);
        h *= 16777619u;
    }
    return h;
}

// The slot holding the name, or the empty slot where it would go.
static NameMapSlot *namemap_probe(NameMapSlot *slots, u64 capacity, const char *name, u32 hash)
{
    // Works as a modulo for powers of two: with capacity 64, hash 130 starts at slot 2.
    u64 mask = capacity - 1;
    for (u64 i = hash & mask;; i = (i + 1) & mask) {
        NameMapSlot *s = &slots[i];
        if (!s->name) return s;
        if (s->hash == hash && ascii_casecmp(s->name, name) == 0) return s;
    }
}

static bool namemap_grow(NameMap *map)
{
    u64 capacity = map->capacity ? map->capacity * 2 : NAMEMAP_FIRST_CAPACITY;
    NameMapSlot *slots = (NameMapSlot *)calloc((size_t)capacity, sizeof(NameMapSlot));
    if (!slots) return false;
    for (u64 i = 0; i < map->capacity; i++) {
        const NameMapSlot *old = &map->slots[i];
        // The stored hash is reused and only the pointer moves, so the name copies stay where they
        // are.
        if (old->name) *namemap_probe(slots, capacity, old->name, old->hash) = *old;
    }
    free(map->slots);
    map->slots = slots;
    map->capacity = capacity;
    return true;
}

// With capacity 64, the put that finds 48 names grows the table to 128; with capacity 0, the first
// put allocates it.
Status namemap_put(NameMap *map, const char *name, void *value)
{
    // Growing comes before the search, so even a replacement may grow the
    // map; the load stays at most three quarters, so a probe always ends.
    if (4 * map->count + 4 > 3 * map->capacity && !namemap_grow(map)) return STATUS_OUT_OF_MEMORY;
    u32 hash = namemap_hash(name);
    NameMapSlot *s = namemap_probe(map->slots, map->capacity, name, hash);
    if (s->name) {
        s->value = value;
        return STATUS_OK;
    }
    // Copied before the slot is touched, so a failure leaves it empty.
    char *copy = arena_strdup(&map->arena, name);
    if (!copy) return STATUS_OUT_OF_MEMORY;
    s->name = copy;
    s->hash = hash;
    s->value = value;
    map->count++;
    return STATUS_OK;
}

bool namemap_get(const NameMap *map, const char *name, void **value)
{
    // Without slots there is nothing to probe, and the mask would wrap around.
    if (map->capacity == 0) return false;
    const NameMapSlot *s = namemap_probe(map->slots, map->capacity, name, namemap_hash(name));
    if (!s->name) return false;
    if (value) *value = s->value;
    return true;
}
