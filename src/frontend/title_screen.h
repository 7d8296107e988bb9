// The title: its picture's buttons, Single Player (the making of a new
// character), the multiplayer button that does nothing, and the exit corner.
// The title keeps no state; the dispatcher acts on what an event means.
#pragma once

#include <SDL3/SDL.h>

#include "core/types.h"

typedef i32 TitleResult;
enum : TitleResult {
    TITLE_NONE = 0,
    TITLE_NEW_GAME = 1,
    TITLE_MULTIPLAYER = 2,
    TITLE_QUIT = 3,
};

// x, y: the point in the title picture's own pixels; has_point false when
// the event lies outside the picture or carries no point.
TitleResult title_screen_handle_event(const SDL_Event *e, bool has_point, i32 x, i32 y);
