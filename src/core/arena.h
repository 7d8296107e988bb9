// Region allocator for everything the program loads: zero-filled storage
// handed out from large blocks and freed all at once by the arena's owner.
// Marks give scoped scratch memory. Main thread only.
#pragma once

#include "core/types.h"

constexpr u64 ARENA_DEFAULT_BLOCK_SIZE = 1048576;

struct ArenaBlock {
    ArenaBlock *next;  // next older block
    u64 capacity;      // data bytes in this block
    u64 used;          // data bytes handed out so far
};

struct Arena {
    ArenaBlock *head;  // newest block, null when empty
    u64 block_size;    // data capacity of a normal new block
};

struct ArenaMark {
    ArenaBlock *block;
    u64 used;
};

void arena_init(Arena *arena, u64 block_size);
// Zero-filled storage; null for an alignment other than 1, 2, 4, 8 or 16, or
// when memory runs out (the arena is then unchanged).
void *arena_alloc(Arena *arena, u64 length, u64 alignment);
// The same without the clearing, for a buffer the caller writes whole at once.
void *arena_alloc_raw(Arena *arena, u64 length, u64 alignment);
void *arena_memdup(Arena *arena, const void *source, u64 length);
char *arena_strdup(Arena *arena, const char *string);
void arena_mark(ArenaMark *mark, const Arena *arena);
void arena_release(Arena *arena, const ArenaMark *mark);
void arena_reset(Arena *arena);
void arena_free(Arena *arena);
