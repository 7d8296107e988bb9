/*
 * Hands out memory by advancing a used count in the newest of a chain of malloc blocks. A request
 * that does not fit there puts a new block at the head, and the room left in the older one goes
 * unused while it sits behind the head. Marks record the head and its count, so they must be
 * released newest first, like a stack.
 */
#include "core/arena.h"

#include <cstdlib>
#include <cstring>

// The header is padded to 16 bytes so every data area starts 16-byte aligned
// (malloc's own alignment is at least 16 on the platforms we build for).
static constexpr u64 BLOCK_HEADER = (sizeof(ArenaBlock) + 15) & ~(u64)15;

static u8 *block_data(ArenaBlock *block)
{
    return (u8 *)block + BLOCK_HEADER;
}

void arena_init(Arena *arena, u64 block_size)
{
    arena->head = nullptr;
    arena->block_size = block_size ? block_size : ARENA_DEFAULT_BLOCK_SIZE;
}

void *arena_alloc(Arena *arena, u64 length, u64 alignment)
{
    void *p = arena_alloc_raw(arena, length, alignment);
    // Reset and release leave old bytes in blocks that are used again, and malloc clears nothing.
    if (p) memset(p, 0, length);
    return p;
}

void *arena_alloc_raw(Arena *arena, u64 length, u64 alignment)
{
    // Offsets are aligned within a data area that is itself only 16-byte aligned, so a larger
    // alignment could not be kept.
    if (alignment == 0 || alignment > 16 || (alignment & (alignment - 1)) != 0) return nullptr;
    ArenaBlock *head = arena->head;
    if (head) {
        // With used at 13 and alignment 8 this gives (13 + 7) & ~7 = 16; a length of 4 then moves
        // used to 20.
        u64 off = (head->used + alignment - 1) & ~(alignment - 1);
        if (off >= head->used && head->capacity >= off && head->capacity - off >= length) {
            head->used = off + length;
            return block_data(head) + off;
        }
    }
    // A request above block_size gets a block of exactly its own length, full from the start.
    u64 size = length > arena->block_size ? length : arena->block_size;
    if (size > UINT64_MAX - BLOCK_HEADER || size + BLOCK_HEADER > SIZE_MAX) return nullptr;
    ArenaBlock *block = (ArenaBlock *)malloc((size_t)(size + BLOCK_HEADER));
    if (!block) return nullptr;
    block->next = head;
    block->capacity = size;
    block->used = length;
    arena->head = block;
    return block_data(block);
}

void *arena_memdup(Arena *arena, const void *source, u64 length)
{
    // A zero-length copy still reserves one zero byte, so the result is a
    // distinct valid pointer.
    u8 *p = (u8 *)arena_alloc(arena, length ? length : 1, 1);
    if (p && length) memcpy(p, source, (size_t)length);
    return p;
}

char *arena_strdup(Arena *arena, const char *string)
{
    u64 len = strlen(string);
    char *p = (char *)arena_alloc(arena, len + 1, 1);
    // The terminator is the extra byte that arena_alloc already zeroed.
    if (p) memcpy(p, string, (size_t)len);
    return p;
}

void arena_mark(ArenaMark *mark, const Arena *arena)
{
    mark->block = arena->head;
    mark->used = arena->head ? arena->head->used : 0;
}

void arena_release(Arena *arena, const ArenaMark *mark)
{
    // A mark taken on an empty arena holds a null block, which matches nothing here, so every
    // block is freed.
    while (arena->head) {
        ArenaBlock *block = arena->head;
        if (block == mark->block) {
            block->used = mark->used;
            return;
        }
        arena->head = block->next;
        free(block);
    }
}

void arena_reset(Arena *arena)
{
    ArenaBlock *block = arena->head;
    if (!block) return;
    // Only the oldest block survives for reuse; pointers handed out earlier must no longer be
    // used.
    while (block->next) {
        ArenaBlock *older = block->next;
        free(block);
        block = older;
    }
    block->used = 0;
    arena->head = block;
}

void arena_free(Arena *arena)
{
    while (arena->head) {
        ArenaBlock *older = arena->head->next;
        free(arena->head);
        arena->head = older;
    }
}
