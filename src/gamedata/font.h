// The game's bitmap fonts (GAMEDATA/FONTnnnn.FNT): one glyph per character
// from '!' on, each a block of 16-bit pixels. Glyph pixels point into the
// caller's file buffer, which must outlive the font; the glyph table lives in
// the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 FONT_MAX_GLYPHS = 4096;
constexpr u32 FONT_FIRST_CHAR = 33;  // glyph 0 draws '!'

struct FontGlyph {
    u16 width;
    u16 height;
    // width x height little-endian 16-bit pixels, row by row, into the file
    // buffer (not aligned: read them with font_glyph_pixel); null when empty.
    const u8 *pixels;
};

struct Font {
    u32 glyph_count;
    FontGlyph *glyphs;
    u16 max_width;   // over the glyphs that have pixels
    u16 max_height;
};

Status font_parse(const u8 *bytes, u64 length, Arena *arena, Font *font);
// The glyph of a character byte, or null for bytes up to the space, beyond
// the font, or without pixels.
const FontGlyph *font_glyph(const Font *font, u8 character);
// Pixel (x, y) of a glyph with pixels, x below width and y below height.
u16 font_glyph_pixel(const FontGlyph *glyph, u32 x, u32 y);
