#include "core/rng.h"

#include <gtest/gtest.h>

#include <bitset>
#include <climits>

// An independent model of the generator: the state as 32 bits and the three
// shift-xor steps done on the bit set, with the zero state's rule.
static u32 model_step(u32 state)
{
    if (state == 0) return 0x510C4619u;
    std::bitset<32> x(state);
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (u32)x.to_ulong();
}

TEST(Rng, SequenceFromKnownSeeds)
{
    // Worked by hand from seed 1: 1 ^ (1 << 13) = 8193; the right shift by
    // 17 leaves it; 8193 ^ (8193 << 5) = 8193 ^ 262176 = 270369.
    RngState s = 1;
    EXPECT_EQ(rng_next(&s), 270369u);
    EXPECT_EQ(s, 270369u);

    for (u32 seed : {1u, 2u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        RngState state = seed;
        u32 model = seed;
        for (int i = 0; i < 1000; i++) {
            model = model_step(model);
            ASSERT_EQ(rng_next(&state), model) << "seed " << seed << " step " << i;
            ASSERT_EQ(state, model);
        }
    }
}

TEST(Rng, ZeroStateStepsToAFixedValue)
{
    RngState s = 0;
    EXPECT_EQ(rng_next(&s), 1359758873u);
    EXPECT_EQ(s, 1359758873u);
    EXPECT_EQ(rng_next(&s), model_step(1359758873u));  // then an ordinary step
}

TEST(Rng, RangeDraws)
{
    struct Case {
        i32 lo, hi;
    } cases[] = {
        {5, 5}, {3, 1}, {-2, 2}, {0, 32767}, {1, 100}, {-100, -50}, {INT_MIN, INT_MAX}, {INT_MIN, INT_MIN + 1},
    };
    for (const Case &c : cases) {
        RngState state = 12345;
        u32 model = 12345;
        for (int i = 0; i < 200; i++) {
            i32 v = rng_range(&state, c.lo, c.hi);
            if (c.lo >= c.hi) {
                EXPECT_EQ(v, c.lo);
                EXPECT_EQ(state, 12345u);  // the state is not touched
                continue;
            }
            model = model_step(model);
            i64 span = (i64)c.hi - (i64)c.lo + 1;
            i64 expected = (i64)c.lo + (i64)(model % (u64)span);
            ASSERT_EQ(v, expected) << c.lo << ".." << c.hi << " draw " << i;
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
        }
    }
}
