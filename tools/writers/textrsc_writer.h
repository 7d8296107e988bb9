// Writes GAMEDATA/TEXT.RSC: a directory of numbered texts followed by the
// texts, the inverse of the text-resource reader.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct DemoText {
    u16 id;             // strictly increasing, below 0xFFFF
    std::string bytes;  // Windows-1252 with the game's control bytes
};

// Each text is closed with the byte 0xFE, as the game's own file does; the
// directory ends with the 0xFFFF entry at the end of the file.
std::vector<u8> textrsc_write(const std::vector<DemoText> &texts);
