// The command line: AppOptions with their defaults, the parser, and the
// usage and key help texts. Pure code, so the whole command line can be
// checked without a window.
#pragma once

#include "core/types.h"

struct AppOptions {
    const char *data_dir;        // KV_DATA_DIR, overridden by -d/--data
    const char *level;           // --level
    const char *screenshot;      // --screenshot
    i32 width, height;           // --size, default 1280x960
    u8 no_intro, mute, fixed_ambience, inventory, no_monsters, female;
    u8 keys_given, original_layout;
    u8 help;
    i32 level_up;                // --level-up, atoi
    const char *spells;          // --spells
    const char *give;            // --give
    const char *load;            // --load
    const char *saves;           // --saves
    const char *name;            // --name
    const char *race;            // --race
};

enum OptionsResult : u32 {
    OPTIONS_RUN = 0,       // parsed; start the game
    OPTIONS_HELP = 1,      // print the texts on standard output, exit 0
    OPTIONS_BAD = 2,       // print the texts on standard error, exit 2
};

constexpr i32 APP_MIN_WINDOW_SIDE = 64;
constexpr i32 APP_MAX_WINDOW_SIDE = 16384;  // past this no GL or X server makes a window

// Defaults; data_dir is the given environment value (may be null).
void options_default(AppOptions *options, const char *env_data_dir);
// Reads the arguments after the program name left to right; a bad argument
// stops the parse there.
OptionsResult options_parse(AppOptions *options, int argc, char **argv);
// The usage text followed by the key help.
const char *options_usage_text();
const char *options_key_help_text();
