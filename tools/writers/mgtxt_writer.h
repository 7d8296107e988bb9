// Writes the magic-item texts GAMEDATA/MG0_GEN.TXT and MG2_SPC.TXT: one
// block of "Key<TAB>value" lines per item, the inverse of their reader.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct DemoMagicItem {
    const char *name;  // written in double quotes
    i32 id;
    i32 item;  // base item type
    std::vector<i32> spells;  // up to 5
    std::vector<i32> app;     // up to 20
    std::vector<i32> adv;     // up to 20
    i32 uses;
    i32 level;
};

// Lines end in CR LF and blocks are separated by a blank line; the text ends
// with a line holding the byte 0x1A, as old editors left it.
std::string mgtxt_write(const std::vector<DemoMagicItem> &items);
