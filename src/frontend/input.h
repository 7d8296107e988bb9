// Window points to the 640x480 layout every screen is drawn in, and the
// zones of the view that steer the player with cursor movement.
#pragma once

#include <SDL3/SDL.h>

#include "core/types.h"

// The layout point under a window point (x, y in window points); not clamped,
// so a point in the letterbox bands lies outside 0..639 x 0..479.
void input_window_to_virtual(SDL_Window *window, f32 x, f32 y, i32 *vx, i32 *vy);
// The zone of the view under a layout point: rows and columns of three
// (4 the centre), 100 below the view's top edge `top`. strength (0..1) is how
// far into a side column the point lies; it is not written for the middle.
i32 input_cursor_zone(i32 x, i32 y, i32 top, f32 *strength);
// The mouse's zone, with its layout point clamped to the canvas.
i32 input_mouse_zone(SDL_Window *window, i32 top, f32 *strength, i32 *x, i32 *y);
