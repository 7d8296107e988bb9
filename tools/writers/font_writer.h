// Writes GAMEDATA/FONTnnnn.FNT bitmap fonts: glyph sizes, offsets and 16-bit
// pixels, the inverse of the font reader.
#pragma once

#include <vector>

#include "core/types.h"

struct DemoGlyph {
    u16 width;
    u16 height;
    std::vector<u16> pixels;  // width x height, row by row; empty for an empty glyph
};

// Glyph k draws character k + 33. An empty glyph's offset is the file size.
std::vector<u8> font_write(const std::vector<DemoGlyph> &glyphs);
