// Expansion of the LZSS-compressed entries of the game's archives. Where
// the expanded size is known the bytes go straight into the caller's
// buffer in one pass; otherwise a quick counting pass sizes a new buffer in
// the caller's arena, followed by a NUL. A truncated input is not an error:
// it expands to whatever its complete items describe.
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
// One pass into out, at most capacity bytes; returns how many were written.
// Up to 8 x 18 + 8 bytes past what is written may be scratched on the way
// when the capacity leaves room for them.
u64 lzss_expand(const u8 *data, u64 length, u8 *out, u64 capacity);
// The expanded bytes in a new arena buffer (alignment 16) with a NUL after
// them; STATUS_OUT_OF_MEMORY when the arena cannot hold them.
Status lzss_decompress(const u8 *data, u64 length, Arena *arena, u8 **buffer, u64 *out_length);
