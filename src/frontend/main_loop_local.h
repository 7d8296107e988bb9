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
// The screen open over play, as composed for the frame about to be shown.
enum PlayScreen : i32 {
    PLAY_SCREEN_NONE,
    PLAY_SCREEN_INVENTORY,
    PLAY_SCREEN_DIALOGUE,
    PLAY_SCREEN_SAVE,
    PLAY_SCREEN_SPELLBOOK,
    PLAY_SCREEN_PANEL,
};
struct PlayScreenFrame {
    PlayScreen screen;
    i32 backdrop;  // a panel page's: panel_view_backdrop
    i32 rect[4];   // the preview's rectangle for backdrop 2
    u64 view_key;  // the view behind the screen (0 for none)
    bool keyed;    // key tells what the frame shows; false: always drawn
    u64 key;
};
// The open screen's canvas drawn for the frame (no GL), with what the frame
// will show; true when a screen is open, which stops the world and its
// clock for the frame.
bool play_screens_compose(PlayScreenFrame *frame, int w, int h, f64 t);
// The composed screen on the window over what stands behind it.
void play_screens_present(const PlayScreenFrame *frame, int w, int h, f64 t);
// After a play frame is drawn whole: a save asked for takes it as its
// thumbnail and opens the save screen.
void play_thumbnail_frame_done();
void savescreen_event(const SDL_Event *event);
void panel_event(const SDL_Event *event);
// False when the event is done; true when the play controls should see it too.
bool spellbook_event(const SDL_Event *event);
void inventory_event(const SDL_Event *event);
