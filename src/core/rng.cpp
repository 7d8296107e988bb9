#include "core/rng.h"

u32 rng_next(RngState *state)
{
    u32 x = *state;
    if (x == 0) {
        x = RNG_ZERO_STATE_NEXT;
    } else {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
    }
    *state = x;
    return x;
}

i32 rng_range(RngState *state, i32 lo, i32 hi)
{
    if (lo >= hi) return lo;
    u32 r = rng_next(state);
    u32 span = (u32)hi - (u32)lo + 1;
    // The full i32 range has a span of 2^32, which wraps to 0: every step is
    // then already in range.
    u32 offset = span ? r % span : r;
    return (i32)((u32)lo + offset);
}
