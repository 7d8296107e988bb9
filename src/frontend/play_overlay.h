// What the play overlay shows over the running world: the HUD with its face,
// gauges and compass, the breath bar under water, the messages and the arrow
// of cursor movement; and the HUD's buttons. Part of the spine: it reads the
// game record.
#pragma once

#include <SDL3/SDL.h>

#include "core/types.h"
#include "render/overlay.h"

// The arrow's zone under the mouse with cursor movement and no screen open;
// called once a frame before drawing.
void play_cursor_arrow_update(bool screen_open);
// The fist, the casting hand and the active effects' icons at game time now;
// true while something there moves.
bool play_status_draw(Overlay *overlay, u32 now);
// Redraws the overlay when something on it changed (or animates).
void play_overlay_draw();
// The teleport map's two buttons.
enum TeleportChoice : i32 { TELEPORT_NONE = -1, TELEPORT_RECALL = 0, TELEPORT_MARK = 1 };
TeleportChoice teleport_map_choice(i32 x, i32 y);
// Opens the map when play asked for it; an event while it is open.
void play_teleport_map_request();
void play_teleport_map_event(const SDL_Event *event, i32 x, i32 y);
// A button press in play at a layout point: true when the HUD took it.
bool play_hud_press(const SDL_Event *event, i32 x, i32 y);
