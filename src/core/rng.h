// The game's random numbers: a 32-bit xorshift generator (shifts 13, 17, 5)
// whose one word of state belongs to the caller and is passed by pointer.
// A zero state is legal. Never shared between threads.
#pragma once

#include "core/types.h"

typedef u32 RngState;

// What a zero state, which xorshift would never leave, steps to instead.
constexpr u32 RNG_ZERO_STATE_NEXT = 1359758873u;

// One step; the new state is also the result.
u32 rng_next(RngState *state);
// A number in [lo, hi] from one step: lo + (step mod (hi - lo + 1)) on
// unsigned 32-bit values. When lo >= hi the result is lo and the state is
// left alone.
i32 rng_range(RngState *state, i32 lo, i32 hi);
