/*
 * Finds which box of a table a point falls in, and maps, measures and draws game text. The text
 * functions first pass the string through ui_text_map into a local buffer and give only mapped
 * bytes to the overlay, so measured widths agree with what is drawn. Nothing is kept between
 * calls.
 */
#include "frontend/ui.h"

#include "render/messages.h"
#include "render/overlay.h"

const UiRegion UI_SURE_BUTTONS[2] = {{209, 217, 278, 243, UI_SURE_YES}, {342, 217, 410, 243, UI_SURE_NO}};

bool ui_region_contains(const UiRegion *r, i32 x, i32 y)
{
    return x >= r->x0 && x <= r->x1 && y >= r->y0 && y <= r->y1;
}

const UiRegion *ui_region_find(const UiRegion *regions, u32 count, i32 x, i32 y)
{
    for (u32 i = 0; i < count; i++)
        if (ui_region_contains(&regions[i], x, y)) return &regions[i];
    return nullptr;
}

i32 ui_region_at(const UiRegion *regions, u32 count, i32 x, i32 y)
{
    const UiRegion *r = ui_region_find(regions, count, x, y);
    return r ? r->action : -1;
}

const Image *ui_image(ResourceManager *resources, const char *name)
{
    return resources ? res_get_image_first(resources, name) : nullptr;
}

// Longer text is cut to this many bytes before it is measured or drawn.
static constexpr u32 WRAP_TEXT_MAX = 2047;
static constexpr u32 WRAP_LINE_MAX = 255;

u32 ui_text_map(const char *text, char *out, u32 size)
{
    if (size == 0) return 0;
    u32 n = 0;
    for (const u8 *p = (const u8 *)(text ? text : ""); *p && n + 1 < size; p++) out[n++] = (char)messages_map_byte(*p);
    out[n] = 0;
    return n;
}

i32 ui_text(Overlay *overlay, const Font *font, i32 x, i32 y, const char *text)
{
    if (!font || !text) return x;
    char mapped[WRAP_TEXT_MAX + 1];
    ui_text_map(text, mapped, sizeof mapped);
    return overlay_text_draw(overlay, font, x, y, mapped);
}

i32 ui_text_width(const Font *font, const char *text)
{
    if (!font || !text) return 0;
    char mapped[WRAP_TEXT_MAX + 1];
    ui_text_map(text, mapped, sizeof mapped);
    return overlay_text_width(font, mapped);
}

i32 ui_text_wrapped(Overlay *overlay, const Font *font, const char *text, i32 x, i32 y, i32 width)
{
    if (!font || !text) return y;
    char mapped[WRAP_TEXT_MAX + 1];
    u32 n = ui_text_map(text, mapped, sizeof mapped);
    const i32 line_h = overlay_text_line_height(font);
    i32 last = y;
    u32 i = 0;
    while (i < n) {
        char line[WRAP_LINE_MAX + 1];
        u32 len = 0, blank = 0;
        bool has_blank = false;
        i32 sum = 0;
        u32 next = i;
        for (;;) {
            if (next >= n) break;
            char ch = mapped[next];
            // The mark is consumed and not drawn; "a$$b" makes three lines, the middle one empty.
            if (ch == '$') {
                next++;
                break;
            }
            i32 adv = overlay_text_char_advance(font, (u8)ch);
            // The test on len lets a line's first character through however small width is, so
            // each pass consumes at least one byte and the outer loop ends. With room for seven
            // equal characters, "to be here" overflows at the second e of "here", falls back to
            // the blank at 5, draws "to be" and starts the next line at "here".
            if ((sum + adv > width && len > 0) || len == WRAP_LINE_MAX) {
                // The line breaks at its last blank, which is dropped.
                if (has_blank) {
                    next = i + blank + 1;
                    len = blank;
                }
                break;
            }
            if (ch == ' ') {
                blank = len;
                has_blank = true;
            }
            line[len++] = ch;
            sum += adv;
            next++;
        }
        line[len] = 0;
        if (overlay) overlay_text_draw(overlay, font, x - overlay_text_width(font, line) / 2, y, line);
        last = y;
        y += line_h;
        i = next;
    }
    return last;
}
