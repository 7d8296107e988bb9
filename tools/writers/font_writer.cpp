/*
 * Serializes glyphs as a little-endian count, all sizes, all offsets and then all pixel words.
 */
#include "font_writer.h"

static void put_u16(std::vector<u8> &out, u32 v)
{
    out.push_back((u8)v);
    out.push_back((u8)(v >> 8));
}

static void put_u32(std::vector<u8> &out, u64 v)
{
    for (int i = 0; i < 4; i++) out.push_back((u8)(v >> (8 * i)));
}

std::vector<u8> font_write(const std::vector<DemoGlyph> &glyphs)
{
    u64 size = 4 + glyphs.size() * 8;
    for (const DemoGlyph &g : glyphs) size += g.pixels.size() * 2;
    std::vector<u8> out;
    put_u32(out, glyphs.size());
    for (const DemoGlyph &g : glyphs) {
        put_u16(out, g.width);
        put_u16(out, g.height);
    }
    u64 offset = 4 + glyphs.size() * 8;
    for (const DemoGlyph &g : glyphs) {
        // Offsets count from the start of the file: two glyphs of 6 and 0 pixels give 4 + 2 * 8 =
        // 20 and the file size, 32.
        put_u32(out, g.pixels.empty() ? size : offset);
        offset += g.pixels.size() * 2;
    }
    for (const DemoGlyph &g : glyphs) {
        for (u16 p : g.pixels) put_u16(out, p);
    }
    return out;
}
