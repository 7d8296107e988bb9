// The haze file "GAMEDATA/HAZE.<suffix>": the fog colour of a level (and of
// being under water), read from three fixed places of a 16-bit colour table.
// Pure code over bytes; nothing is kept.
#pragma once

#include "core/status.h"

constexpr u64 HAZE_FILE_SIZE = 12288;  // the smallest file that holds all three

// STATUS_MALFORMED_DATA for a file shorter than HAZE_FILE_SIZE (rgb is then
// untouched); otherwise the colour, each component 0..1.
Status haze_parse(const u8 *bytes, u64 length, f32 rgb[3]);
