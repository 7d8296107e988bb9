// The program's entry, start-up and shutdown. app_main parses the command
// line, builds everything in a fixed order, runs the main loop until the
// game mode is quit, and tears everything down in a fixed order.
#pragma once

#include <SDL3/SDL.h>

#include "core/status.h"

// Exit codes of the process.
enum : int {
    APP_EXIT_OK = 0,
    APP_EXIT_FATAL = 1,
    APP_EXIT_BAD_COMMAND_LINE = 2,
};

int app_main(int argc, char **argv);
// Hands app_main to SDL and returns its exit code.
int app_win_main(int argc, char **argv);
// "velmorane: <text>" on standard error and a modal message box; the caller
// returns APP_EXIT_FATAL right after it.
void app_fatal(SDL_Window *window, const char *format, ...) __attribute__((format(printf, 2, 3)));
void app_attach_console();
SDL_FunctionPointer app_gl_proc_cb(const char *name);

// Saves the window's current back buffer as a 24-bit PNG. On a failure to
// write prints "velmorane: cannot write <path>" and returns the status.
Status app_screenshot_write(const char *path, int w, int h);
// settings.ini written whole from the game record (a failure is a warning),
// and the double-click time handed to SDL from the controls.
Status app_settings_write();
void app_double_click_hint();
