// Writes GAMEDATA/LEVELS.TXT: one line per level with its fields separated
// by blanks, the inverse of the level list reader.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct DemoLevelLine {
    const char *file;      // level file name, at most 15 characters
    const char *label;     // at most 7
    i32 number;            // fog end distance when above 0
    const char *kind;      // up to 3 characters: 'N' normal, 'Y' water, 'C' close fog
    const char *image;     // sky picture, "xxxx" for none
    const char *haze;      // haze file suffix, at most 7
    i32 ambient;
    const char *navgraph;  // "xxxx" for none
    i32 values[3];         // the second is the item grid cell size
    const char *title;     // the rest of the line, at most 63
};

// Lines end in CR LF, as the game's own text files often do.
std::string levels_txt_write(const std::vector<DemoLevelLine> &lines);
