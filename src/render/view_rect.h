// Where the 3-D view sits inside the 640x480 layout for each screen size
// (0..7, 7 the whole screen), at full or half resolution, and the border
// drawn on the overlay around a shrunken view.
#pragma once

#include "core/types.h"
#include "gamedata/kvi.h"
#include "render/overlay.h"

constexpr i32 VIEW_SIZE_FULL = 7;

struct ViewRect {
    i32 x, y, w, h;
};

// The shown rectangle and the size the view is rendered at (half of the
// shown size with low_resolution).
void view_rect(i32 view_size, u8 low_resolution, ViewRect *rect, i32 *render_w, i32 *render_h);
// The border picture (the caller's "backscrn.kvi", may be null) in the four
// bands around the view, then a black frame; nothing for the whole screen.
void view_draw_border(i32 view_size, u8 low_resolution, const Image *border, Overlay *overlay);
