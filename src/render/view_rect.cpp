/*
 * Turns a screen size into a centred rectangle, and paints the border picture and a one-pixel
 * frame around it from that same rectangle.
 */
#include "render/view_rect.h"

void view_rect(i32 view_size, u8 low_resolution, ViewRect *rect, i32 *render_w, i32 *render_h)
{
    i32 s = view_size < 0 ? 0 : view_size;
    i32 w, h;
    // The formulas below would give 635x478 for size 7, so the whole screen has its own case. Size
    // 6 gives 590x444, placed at 25, 18.
    if (s >= VIEW_SIZE_FULL) {
        w = low_resolution ? 320 : 640;
        h = low_resolution ? 240 : 480;
    } else if (low_resolution) {
        w = 22 * s + 160;
        h = 17 * s + 120;
    } else {
        w = 45 * s + 320;
        h = 34 * s + 240;
    }
    i32 scale = low_resolution ? 2 : 1;
    rect->w = w * scale;
    rect->h = h * scale;
    rect->x = (640 - rect->w) / 2;
    rect->y = (480 - rect->h) / 2;
    *render_w = w;
    *render_h = h;
}

void view_draw_border(i32 view_size, u8 low_resolution, const Image *border, Overlay *o)
{
    if (view_size >= VIEW_SIZE_FULL) return;
    ViewRect r;
    i32 rw, rh;
    view_rect(view_size, low_resolution, &r, &rw, &rh);
    if (border) {
        // The right and bottom bands take what is left over, as an odd size does not centre
        // evenly: at size 1 the view is 365 wide, with 137 to its left and 138 to its right.
        const i32 bands[4][4] = {
            {0, 0, 640, r.y},
            {0, r.y + r.h, 640, 480 - r.y - r.h},
            {0, r.y, r.x, r.h},
            {r.x + r.w, r.y, 640 - r.x - r.w, r.h},
        };
        for (const auto &b : bands) {
            // An empty band would reset the clip to the whole canvas.
            if (b[2] <= 0 || b[3] <= 0) continue;
            overlay_set_clip(o, b[0], b[1], b[2], b[3]);
            overlay_draw_image(o, border, 0, 0);
        }
    }
    overlay_set_clip(o, 0, 0, 0, 0);
    const u32 black = 0x000000FF;
    overlay_fill_rect(o, r.x, r.y, 639 - 2 * r.x, 1, black);
    overlay_fill_rect(o, r.x, r.y, 1, 481 - 2 * r.y, black);
    overlay_fill_rect(o, r.x, 480 - r.y, 639 - 2 * r.x, 1, black);
    overlay_fill_rect(o, 638 - r.x, r.y, 1, 481 - 2 * r.y, black);
}
