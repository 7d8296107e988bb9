// Internals the frame loop shares with the files it dispatches to: the play
// controls (play_controls.cpp) and the screens open over play
// (play_screens.cpp). Nothing outside these files uses them.
#pragma once

#include <SDL3/SDL.h>

#include "core/types.h"

struct PlayInput;

static constexpr SDL_Keycode KEY_ESCAPE = SDLK_ESCAPE;

// main_loop.cpp
void quit_game();
// A press of a key; a held key's repeats never act again.
bool is_key_press(const SDL_Event *event);

// play_controls.cpp
bool play_action(const SDL_Event *event, u32 action);
// What the player holds this frame, for the play tick.
void play_input_read(PlayInput *in);
// The play controls; the first that matches ends the event.
void play_controls(const SDL_Event *event);

// play_screens.cpp
// The layout point of a motion or button event, (0, 0) for others.
void event_layout_point(const SDL_Event *event, i32 *x, i32 *y);
// The open screen over play drawn over what stands behind it; true when one
// was drawn, which stops the world and its clock for the frame.
bool play_screens_frame(int w, int h, f64 t);
// After a play frame is drawn whole: a save asked for takes it as its
// thumbnail and opens the save screen.
void play_thumbnail_frame_done();
void savescreen_event(const SDL_Event *event);
void panel_event(const SDL_Event *event);
// False when the event is done; true when the play controls should see it too.
bool spellbook_event(const SDL_Event *event);
void inventory_event(const SDL_Event *event);
