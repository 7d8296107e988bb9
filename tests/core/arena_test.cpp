/*
 * Checks the arena through its visible state: the list of blocks from head, newest first, with
 * each block's used and capacity. Most tests share a fixture with 256-byte blocks, small enough
 * for a few requests to open another. The expected counts and offsets follow from the exact order
 * and sizes of the requests before them, so changing one request shifts the later expectations.
 */
#include "core/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Follows the next links from head, so an arena without blocks counts as 0.
static u64 block_count(const Arena *a)
{
    u64 n = 0;
    for (ArenaBlock *b = a->head; b; b = b->next) n++;
    return n;
}

// arena_free leaves an arena that can be used again, so TearDown also suits the test that frees
// the arena itself and then allocates once more.
struct ArenaFixture : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 256); }
    void TearDown() override { arena_free(&arena); }
};

TEST(Arena, ZeroBlockSizeMeansTheDefault)
{
    Arena a;
    arena_init(&a, 0);
    EXPECT_EQ(a.block_size, ARENA_DEFAULT_BLOCK_SIZE);
    // No block exists until the first request.
    EXPECT_EQ(a.head, nullptr);
}

TEST_F(ArenaFixture, BadAlignmentsYieldNullAndChangeNothing)
{
    ASSERT_NE(arena_alloc(&arena, 8, 1), nullptr);
    u64 used = arena.head->used;
    // 0, 3, 5 and 12 are not powers of two; 32 and 64 are, but exceed 16, the largest alignment
    // these tests see accepted.
    for (u64 align : {0, 3, 5, 12, 32, 64}) {
        EXPECT_EQ(arena_alloc(&arena, 8, align), nullptr) << align;
        EXPECT_EQ(arena.head->used, used);
        EXPECT_EQ(block_count(&arena), 1u);
    }
}

TEST_F(ArenaFixture, AllocationsAreAlignedAndZeroFilled)
{
    for (u64 align : {1, 2, 4, 8, 16}) {
        arena_alloc(&arena, 1, 1);  // knock the offset off alignment
        u8 *p = (u8 *)arena_alloc(&arena, 24, align);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % align, 0u) << align;
        for (int i = 0; i < 24; i++) EXPECT_EQ(p[i], 0);
        // Leaves non-zero bytes behind, so a later allocation that overlapped this one would fail
        // its zero check.
        memset(p, 0xAB, 24);
    }
    // Storage handed out again after a release is zero-filled afresh.
    ArenaMark mark;
    arena_mark(&mark, &arena);
    u8 *p = (u8 *)arena_alloc(&arena, 16, 1);
    memset(p, 0xCD, 16);
    arena_release(&arena, &mark);
    u8 *q = (u8 *)arena_alloc(&arena, 16, 1);
    // Equal pointers prove that the dirtied storage was reused; without that the zero check below
    // would show nothing about clearing.
    EXPECT_EQ(p, q);
    for (int i = 0; i < 16; i++) EXPECT_EQ(q[i], 0);
}

TEST_F(ArenaFixture, OversizedRequestGetsABlockOfExactlyItsSize)
{
    arena_alloc(&arena, 10, 1);
    ASSERT_NE(arena_alloc(&arena, 1000, 16), nullptr);
    EXPECT_EQ(arena.head->capacity, 1000u);
    EXPECT_EQ(arena.head->used, 1000u);
    EXPECT_EQ(block_count(&arena), 2u);
    // The next small request does not fit the big block's zero rest and
    // opens a normal block.
    ASSERT_NE(arena_alloc(&arena, 4, 1), nullptr);
    EXPECT_EQ(block_count(&arena), 3u);
    EXPECT_EQ(arena.head->capacity, 256u);
}

TEST_F(ArenaFixture, ZeroLengthRequestsAreValidEvenAtTheEndOfABlock)
{
    // Fills the block to its last byte, so the empty request that follows has no room left and
    // must still neither fail nor open a block.
    ASSERT_NE(arena_alloc(&arena, 256, 1), nullptr);
    void *p = arena_alloc(&arena, 0, 1);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(block_count(&arena), 1u);
    EXPECT_EQ(arena.head->used, 256u);
}

TEST_F(ArenaFixture, RequestsNeverWrapAround)
{
    arena_alloc(&arena, 8, 1);
    // With 8 bytes used, adding UINT64_MAX - 4 wraps around to 3, which would seem to fit a
    // 256-byte block if the sum were compared.
    EXPECT_EQ(arena_alloc(&arena, UINT64_MAX - 4, 1), nullptr);
    EXPECT_EQ(arena_alloc(&arena, UINT64_MAX, 16), nullptr);
    EXPECT_EQ(block_count(&arena), 1u);
    EXPECT_EQ(arena.head->used, 8u);
}

TEST_F(ArenaFixture, ReleaseRewindsToTheMarkAndFreesNewerBlocks)
{
    ArenaMark empty;
    arena_mark(&empty, &arena);
    arena_alloc(&arena, 100, 1);
    ArenaMark mark;
    arena_mark(&mark, &arena);
    arena_alloc(&arena, 100, 1);
    // 100 + 100 bytes are in use, and 200 more would make 400 of 256.
    arena_alloc(&arena, 200, 1);  // does not fit: a second block
    ASSERT_EQ(block_count(&arena), 2u);
    arena_release(&arena, &mark);
    EXPECT_EQ(block_count(&arena), 1u);
    EXPECT_EQ(arena.head->used, 100u);
    // A mark of the current head only rewinds used.
    arena_alloc(&arena, 50, 1);
    // The same mark is released a second time: it stays usable as long as the block it refers to
    // is kept.
    arena_release(&arena, &mark);
    EXPECT_EQ(block_count(&arena), 1u);
    EXPECT_EQ(arena.head->used, 100u);
    // A mark taken on the empty arena frees everything.
    arena_release(&arena, &empty);
    EXPECT_EQ(arena.head, nullptr);
}

TEST_F(ArenaFixture, ResetKeepsOnlyTheOldestBlock)
{
    arena_reset(&arena);  // empty: nothing happens
    EXPECT_EQ(arena.head, nullptr);
    arena_alloc(&arena, 100, 1);
    ArenaBlock *oldest = arena.head;
    arena_reset(&arena);
    EXPECT_EQ(arena.head, oldest);
    EXPECT_EQ(arena.head->used, 0u);
    arena_alloc(&arena, 200, 1);
    arena_alloc(&arena, 200, 1);
    // The first 200 bytes go into the kept block, the next 200 no longer fit it, and 1000 needs a
    // block of its own, which makes three.
    arena_alloc(&arena, 1000, 1);
    ASSERT_EQ(block_count(&arena), 3u);
    arena_reset(&arena);
    EXPECT_EQ(arena.head, oldest);
    EXPECT_EQ(block_count(&arena), 1u);
    EXPECT_EQ(arena.head->used, 0u);
}

TEST_F(ArenaFixture, FreeEmptiesButKeepsTheBlockSize)
{
    arena_alloc(&arena, 1000, 1);
    arena_free(&arena);
    EXPECT_EQ(arena.head, nullptr);
    EXPECT_EQ(arena.block_size, 256u);
    EXPECT_NE(arena_alloc(&arena, 8, 8), nullptr);
}

TEST_F(ArenaFixture, CopiesOfStringsAndBytes)
{
    char *s = arena_strdup(&arena, "GAMEDATA");
    EXPECT_STREQ(s, "GAMEDATA");
    const u8 bytes[3] = {1, 2, 3};
    u8 *b = (u8 *)arena_memdup(&arena, bytes, 3);
    EXPECT_EQ(memcmp(b, bytes, 3), 0);
    u64 used = arena.head->used;
    u8 *z = (u8 *)arena_memdup(&arena, bytes, 0);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(*z, 0);
    // An empty copy takes one zero byte, so its result can be read, whereas a zero-length
    // arena_alloc leaves used as it was.
    EXPECT_EQ(arena.head->used, used + 1);
}
