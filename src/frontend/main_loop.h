// The frame loop and the dispatch of one event by game mode.
#pragma once

#include <SDL3/SDL.h>

// Runs frames until one ends with the mode GAME_MODE_QUIT.
void main_loop_run();
void event_dispatch(const SDL_Event *event);
