// The level's 3-D view on screen for a frame of play or behind a panel,
// drawn from the game record's scene, camera and render switches. Nothing
// is owned here.
#pragma once

#include "core/types.h"

// w, h: the window in pixels; t: seconds since the main loop started.
// Nothing is drawn without a loaded scene.
void view_draw(int w, int h, f64 t);
// What view_draw would show now: equal keys draw the same view (0 without
// a loaded scene).
u64 view_key(int w, int h, f64 t);
// Draws a play frame's view, canvas and tint into the back buffer and
// clears it again, so the driver's first-use work is done before the first
// frame is shown. Nothing without a loaded scene.
void view_warm(int w, int h);
