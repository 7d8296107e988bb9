// The creation mode of the main loop: entering it from the title, handing
// it events, drawing it, and starting the game with the character made.
#pragma once

#include <SDL3/SDL.h>

#include "frontend/creation.h"

void creation_enter();
void creation_event(const SDL_Event *e);
void creation_draw(int w, int h);
void context_build_frontend(FrontendContext *ctx);
