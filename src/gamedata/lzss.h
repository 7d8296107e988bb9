// Expansion of the LZSS-compressed entries of the game's archives. The
// output goes into the caller's arena, sized exactly by a first counting
// pass, and is followed by a NUL. A truncated input is not an error: it
// expands to whatever its complete items describe.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 LZSS_RING_SIZE = 4096;
constexpr u32 LZSS_MAX_MATCH = 18;
constexpr u32 LZSS_MIN_MATCH = 3;
constexpr u32 LZSS_RING_START = LZSS_RING_SIZE - LZSS_MAX_MATCH;  // first write position
constexpr u8 LZSS_RING_FILL = 0x20;                               // the ring starts as spaces

// The expanded length, counted without writing anything.
u64 lzss_decoded_size(const u8 *data, u64 length);
// The expanded bytes in a new arena buffer (alignment 16) with a NUL after
// them; STATUS_OUT_OF_MEMORY when the arena cannot hold them.
Status lzss_decompress(const u8 *data, u64 length, Arena *arena, u8 **buffer, u64 *out_length);
