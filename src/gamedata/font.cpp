/*
 * Reads a glyph table from a font file and serves glyphs and their pixels without copying the
 * pixel data. font_parse checks each glyph's block against the file length once, which is what
 * lets font_glyph_pixel read without a check of its own; font_glyph stands between them and
 * filters out characters that have no pixels.
 */
#include "gamedata/font.h"

#include "core/bytes.h"

constexpr u64 FONT_SIZE_ENTRY = 4;    // u16 width, u16 height
constexpr u64 FONT_OFFSET_ENTRY = 4;  // u32 offset

Status font_parse(const u8 *bytes, u64 length, Arena *arena, Font *font)
{
    *font = {};
    ByteReader r;
    reader_init(&r, bytes, length);
    u64 count = reader_u32le(&r);
    if (r.error || count < 1 || count > FONT_MAX_GLYPHS) return STATUS_MALFORMED_DATA;
    // The count was read, so length is at least 4 and the subtraction cannot wrap.
    if (length - 4 < count * FONT_SIZE_ENTRY + count * FONT_OFFSET_ENTRY) return STATUS_MALFORMED_DATA;

    FontGlyph *glyphs = (FontGlyph *)arena_alloc(arena, count * sizeof(FontGlyph), alignof(FontGlyph));
    if (!glyphs) return STATUS_OUT_OF_MEMORY;
    for (u64 k = 0; k < count; k++) {
        glyphs[k].width = reader_u16le(&r);
        glyphs[k].height = reader_u16le(&r);
    }
    u16 max_width = 0, max_height = 0;
    for (u64 k = 0; k < count; k++) {
        u64 offset = reader_u32le(&r);
        if (offset > length) return STATUS_MALFORMED_DATA;
        // pixels is not set on this path; the null test in font_glyph relies on the arena memory
        // being zero.
        if (offset == length) continue;  // an empty glyph
        u64 need = (u64)glyphs[k].width * glyphs[k].height * 2;
        if (need > length - offset) return STATUS_MALFORMED_DATA;
        glyphs[k].pixels = bytes + offset;
        if (glyphs[k].width > max_width) max_width = glyphs[k].width;
        if (glyphs[k].height > max_height) max_height = glyphs[k].height;
    }
    if (r.error) return STATUS_MALFORMED_DATA;
    font->glyph_count = (u32)count;
    font->glyphs = glyphs;
    font->max_width = max_width;
    font->max_height = max_height;
    return STATUS_OK;
}

const FontGlyph *font_glyph(const Font *font, u8 character)
{
    if (character < FONT_FIRST_CHAR) return nullptr;
    u32 k = character - FONT_FIRST_CHAR;
    if (k >= font->glyph_count || !font->glyphs[k].pixels) return nullptr;
    return &font->glyphs[k];
}

u16 font_glyph_pixel(const FontGlyph *glyph, u32 x, u32 y)
{
    // In a glyph 10 pixels wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 2 = 46.
    const u8 *p = glyph->pixels + ((u64)y * glyph->width + x) * 2;
    return (u16)(p[0] | (p[1] << 8));
}
