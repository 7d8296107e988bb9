/*
 * Maps window points into the 640x480 layout and sorts them into zones of the view. The mouse path
 * converts the polled point first, then clamps it to the canvas and passes it to the zone test,
 * which works in layout units alone.
 */
#include "frontend/input.h"

static constexpr i32 LAYOUT_W = 640, LAYOUT_H = 480;
static constexpr i32 ZONE_BELOW_VIEW = 100;
// The columns of the view: up to this x the left, beyond the right edge the
// right; a side zone is at full strength this far from its edge.
static constexpr i32 LEFT_EDGE = 250, RIGHT_EDGE = 390, SIDE_SPAN = 250;

void input_window_to_virtual(SDL_Window *window, f32 x, f32 y, i32 *vx, i32 *vy)
{
    int pw = 0, ph = 0, ww = 0, wh = 0;
    if (window) {
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        SDL_GetWindowSize(window, &ww, &wh);
    }
    f64 px = x, py = y;
    if (ww > 0 && wh > 0) {
        px = x * (f64)pw / ww;
        py = y * (f64)ph / wh;
    }
    // The smaller ratio fits the whole layout and the rest is split into two equal bands: a
    // 1280x720 window gives 1.5 and side bands of 160 pixels, so pixel x 880 becomes 480.
    f64 s = (f64)pw / LAYOUT_W < (f64)ph / LAYOUT_H ? (f64)pw / LAYOUT_W : (f64)ph / LAYOUT_H;
    if (s <= 0) {
        *vx = (i32)px;
        *vy = (i32)py;
        return;
    }
    *vx = (i32)((px - (pw - LAYOUT_W * s) / 2) / s);
    *vy = (i32)((py - (ph - LAYOUT_H * s) / 2) / s);
}

i32 input_cursor_zone(i32 x, i32 y, i32 top, f32 *strength)
{
    if (y > top) return ZONE_BELOW_VIEW;
    // With top 400 the rows begin at y 0, 140 and 300; y 400 itself still belongs to row 2.
    i32 row = y < top * 35 / 100 ? 0 : y < top - top / 4 ? 1 : 2;
    i32 column;
    if (x <= LEFT_EDGE) {
        column = 0;
        if (strength) *strength = (f32)(LEFT_EDGE - x) / SIDE_SPAN;
    } else if (x <= RIGHT_EDGE) {
        column = 1;
    } else {
        column = 2;
        if (strength) *strength = (f32)(x - RIGHT_EDGE) / SIDE_SPAN;
    }
    return row * 3 + column;
}

i32 input_mouse_zone(SDL_Window *window, i32 top, f32 *strength, i32 *x, i32 *y)
{
    f32 mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    i32 vx, vy;
    input_window_to_virtual(window, mx, my, &vx, &vy);
    vx = vx < 0 ? 0 : vx > LAYOUT_W - 1 ? LAYOUT_W - 1 : vx;
    vy = vy < 0 ? 0 : vy > LAYOUT_H - 1 ? LAYOUT_H - 1 : vy;
    if (x) *x = vx;
    if (y) *y = vy;
    return input_cursor_zone(vx, vy, top, strength);
}
