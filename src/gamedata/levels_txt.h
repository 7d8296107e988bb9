// GAMEDATA/LEVELS.TXT: the list of the game's levels with their kind, sky
// picture, haze, navigation graph, numbers and title, one line each. The
// entries live in the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/status.h"

struct LevelsTxtEntry {
    char file[16];      // the level file name
    char label[8];      // not used by the program
    i32 number;         // fog end distance when above 0
    char kind[4];       // 'N' normal level first, 'Y' water second, 'C' close fog third
    char image[16];     // sky picture, "" for none
    char haze[8];       // suffix of the haze file
    i32 ambient;        // ambient light of the level
    char navgraph[16];  // navigation graph file, "" for none
    i32 values[3];      // the second is the item grid cell size
    char title[64];
};

struct LevelsTxt {
    LevelsTxtEntry *entries;
    u32 count;
    u32 *bad_lines;  // numbers (from 1) of the lines that are no entry, skipped
    u32 bad_line_count;
};

// A UTF-8 byte-order mark before the first line is skipped. A line that is
// not an entry is left out and its number kept in bad_lines, so one damaged
// line costs that level alone; only STATUS_OUT_OF_MEMORY fails.
Status levels_txt_parse(const char *text, u64 length, Arena *arena, LevelsTxt *list);
// The music section and stage number of a level: 4 unless it is a normal
// level, else from the second character of its file name.
u32 levels_txt_music_section(const LevelsTxtEntry *entry);
