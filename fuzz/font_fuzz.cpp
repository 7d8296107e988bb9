// Any bytes as a bitmap font: every glyph of an accepted font has its pixels
// inside the file, and the lookup and the largest sizes agree with them.
#include "gamedata/font.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *copy = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(copy, data, size);
    Arena arena;
    arena_init(&arena, 4096);
    Font font;
    Status st = font_parse(copy, size, &arena, &font);
    if (st == STATUS_OK) {
        if (font.glyph_count < 1 || font.glyph_count > FONT_MAX_GLYPHS) abort();
        for (int c = 0; c < 256; c++) {
            const FontGlyph *g = font_glyph(&font, (u8)c);
            if (!g) continue;
            if (c <= 32 || g->pixels < copy) abort();
            u64 bytes = (u64)g->width * g->height * 2;
            if (g->pixels + bytes > copy + size) abort();
            if (g->width > font.max_width || g->height > font.max_height) abort();
            if (g->width && g->height) (void)font_glyph_pixel(g, g->width - 1u, g->height - 1u);
        }
    } else if (font.glyphs || font.glyph_count) {
        abort();
    }
    arena_free(&arena);
    free(copy);
    return 0;
}
