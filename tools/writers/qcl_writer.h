// Writes CLASS%03d.QCL class files for the demo installation and the tests:
// the character record with the class block, one record per spell, the
// automap and one record per kit item, laid out from plain descriptions.
// The inverse of the class file reader.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct DemoClassItem {
    u8 list;           // 0 armour and weapons, 1 the rest
    std::string name;
    u16 base;
    u16 material;      // for books, sigils and texts their number
    u8 number;         // potions and the like
    i32 condition;
    i32 quantity;      // written for arrows only
    std::string picture;
};

struct DemoClassDesc {
    std::string name;             // the class's
    std::string character;        // the character's name
    i32 level;
    i32 attributes[8];
    i32 health;
    i32 skills[21];
    u8 class_skills[12];          // 255 empty
    u8 resists, immune, low_tolerance, critical_weakness;
    u8 advantages[6];             // acute hearing .. athleticism
    i32 magery;
    u8 adrenaline_rush, no_spell_point_potions, forbidden_weapons, armour, spare_advantage, material;
    i32 points;
    std::vector<std::vector<u8>> spells;  // 119-byte spell records
    std::vector<DemoClassItem> items;
};

std::vector<u8> qcl_write(const DemoClassDesc &c);
