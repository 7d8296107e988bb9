// Frame pacing: the swap waits for the display where the driver gives
// vsync; where it does not (or its vsync does not really hold the frames
// back), the frame-rate cap holds them to the display's refresh rate, and a
// cap set in settings.ini bounds them either way. A screen that does not
// change is not drawn again: the loop sleeps until an event comes. The
// record lives in the game record; main thread only.
#pragma once

#include <SDL3/SDL.h>

#include "core/types.h"

// Frames measured before deciding whether the driver's vsync holds them.
constexpr u32 PACING_VSYNC_CHECK_FRAMES = 30;
// How long a still screen sleeps at most before it looks again.
constexpr u32 PACING_STILL_WAIT_MS = 100;

struct FramePacing {
    u8 vsync;           // the driver took a swap interval of 1 and frames keep to it
    u32 refresh_hz;     // the display's refresh rate, 60 when unknown
    u32 checked;        // frames measured so far for the vsync check
    u64 check_start_ns; // when the measured frames began
    u64 last_frame_ns;
    // What the last drawn frame showed, so an unchanged frame is known.
    u64 drawn_key;
    u8 drawn_keyed;     // the last frame had a key (0: it had to be drawn)
    u8 drawn_twice;     // both buffers of the window hold the frame
};

// Asks for vsync and reads the display's rate, for a window whose GL
// context is current.
void pacing_init(FramePacing *pacing, SDL_Window *window);
// The frames a second to hold the frames to: the settings' cap (0 none),
// else the display's rate where vsync does not do it; 0 for no wait.
u32 pacing_cap_hz(const FramePacing *pacing, u32 settings_cap);
// After a swap: counts the frame for the vsync check, then waits out the
// rest of the frame's share of a second under the cap.
void pacing_frame_done(FramePacing *pacing, u64 frame_start_ns, u32 settings_cap);
// Whether the frame about to be drawn would show what the window shows
// already: it has a key (keyed; a frame without one is always drawn), the
// key is the last drawn frame's, no event came since (for screens whose key
// does not cover what an event changes) and both buffers hold it. Records
// the frame as drawn when it is not.
bool pacing_screen_unchanged(FramePacing *pacing, bool keyed, u64 key, bool events);
// The wait in place of a frame left undrawn: until an event comes, or for
// the rest of the frame's share of a second when the world ticks on
// (ticking), else at most PACING_STILL_WAIT_MS.
void pacing_idle_wait(const FramePacing *pacing, u64 frame_start_ns, u32 settings_cap, bool ticking);
