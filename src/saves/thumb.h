// Saved-game thumbnails: the 80x50 "IMAGE.RAW" picture of a save slot, kept
// as 15-bit pixels, turned into 8-bit RGB for the save screen. The caller owns
// both buffers.
#pragma once

#include "core/types.h"

constexpr u32 THUMB_WIDTH = 80;
constexpr u32 THUMB_HEIGHT = 50;
constexpr u32 THUMB_PIXELS = THUMB_WIDTH * THUMB_HEIGHT;
constexpr u32 THUMB_RAW_BYTES = THUMB_PIXELS * 2;
constexpr u32 THUMB_RGB_BYTES = THUMB_PIXELS * 3;

// pixels: THUMB_RAW_BYTES of little-endian 16-bit pixels (bit 15 unused, red in
// bits 10..14, green 5..9, blue 0..4); out: THUMB_RGB_BYTES.
void thumb_rgb555_to_rgb(const u8* pixels, u8* out);

// A check value of a thumbnail's THUMB_RAW_BYTES, never 0, written in the
// save beside it: the save screen shows a thumbnail only with the save it
// belongs to (a save cut off between its two renames pairs them wrongly).
u32 thumb_check(const u8* pixels);
