// The startup screen: asks for the installation folder when neither the
// command line nor the environment names it. It runs its own event loop,
// draws with SDL's software renderer on a 640x480 surface shown through the
// picture layer, and hands the chosen folder back in the caller's text.
#pragma once

#include <SDL3/SDL.h>

#include "core/types.h"
#include "fs/install.h"
#include "render/picture.h"

typedef u32 StartupFolderState;

enum : StartupFolderState {
    STARTUP_FOLDER_EMPTY = 0,
    STARTUP_FOLDER_OK = 1,
    STARTUP_FOLDER_MISSING = 2,
    STARTUP_FOLDER_NOT_GAME = 3,
};

enum : i32 {
    STARTUP_BUTTON_NONE = -1,
    STARTUP_BUTTON_BROWSE = 0,
    STARTUP_BUTTON_PLAY = 1,
    STARTUP_BUTTON_QUIT = 2,
    STARTUP_BUTTON_COUNT = 3,
};

constexpr u32 STARTUP_WIDTH = 640;
constexpr u32 STARTUP_HEIGHT = 480;
constexpr u32 STARTUP_ERROR_CAPACITY = 160;

// What the screen runs with the screenshot option: after delay_ms the
// callback writes the window, and the screen ends.
struct StartupHook {
    void *user;  // the screenshot path
    u32 delay_ms;
    Status (*callback)(const char *path, int w, int h);
};

struct StartupScreen {
    SDL_Window *window;
    PictureLayer *picture;
    char *text;
    u32 capacity;
    StartupFolderState state;
    InstallInfo install;
    i32 hovered;
    i32 pressed;
    u8 dialog_open;
    char dialog_error[STARTUP_ERROR_CAPACITY];
    u32 event_type;
    SDL_Surface *surface;
    SDL_Renderer *renderer;
};

// True when Play was chosen with a valid folder (text holds it); false when
// cancelled, when the screen could not be set up, or after the hook ran.
bool startup_screen_run(SDL_Window *window, PictureLayer *picture, char *text, u32 capacity,
                        const StartupHook *hook);
// Takes a typed, pasted, dropped or chosen path: trims it, drops one pair of
// surrounding quotes, turns a file into its folder, and checks the folder.
void startup_set_folder(StartupScreen *screen, const char *text);
// The button under a window point, STARTUP_BUTTON_NONE for none.
i32 startup_button_at(const StartupScreen *screen, f32 x, f32 y);
// The folder dialog's answer, on any thread: pushes one event of the
// screen's registered type (user data) and copies what it needs.
void startup_folder_dialog_cb(void *userdata, const char *const *filelist, int filter);
// Drops the answers of that type still queued, with the text each carries.
void startup_drop_dialog_answers(u32 event_type);
constexpr u32 STARTUP_LINE_SIZE = 256;
// The characters SDL's debug text draws for a UTF-8 text: one cell each.
u32 startup_text_cells(const char *text);
// The text in lines of at most width_cells characters, broken at blanks
// where it can be (a word too long for a line is cut); returns the lines
// made, at most max_lines.
u32 startup_wrap(const char *text, u32 width_cells, char lines[][STARTUP_LINE_SIZE], u32 max_lines);
// Draws the whole screen on its surface (exposed for drawing tests).
void startup_draw(StartupScreen *screen, u64 now_ms);
void startup_draw_button(StartupScreen *screen, i32 n, bool enabled);
