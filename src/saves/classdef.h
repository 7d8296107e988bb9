// A character class: attributes, health, skills and class skills, magery,
// limits, element affinities, advantages, spells and the starting kit, as a
// class file holds it (in the old game's record form) and as the class editor
// changes it. The record is plain data with no pointers; its owner is whoever
// holds it.
#pragma once

#include "core/types.h"
#include "gamedata/spells.h"

constexpr u32 OLD_CHARACTER_PAYLOAD = 791;
constexpr u32 OLD_ITEM_PAYLOAD = 755;
constexpr u32 OLD_ATTRIBUTES = 8;
constexpr u32 OLD_SKILLS = 21;

// An item in the old game's record form: the kit of a class file, and the
// items of an old saved game.
struct OldItem {
    char name[32];
    u16 base;
    char picture[10];
    i32 condition, condition_max;
    u16 material;  // for bases 21, 31 and 32 the item's number
    i32 number;    // -1 for 255
    i32 quantity;
    i32 magic;     // magic-item id, 0 none
    i32 at722, at726;
    u8 flagged;    // the flag word at 66 is not 0
    u8 head_byte;  // byte 20 of the record's head: which kit list
};

constexpr u32 CLASS_NAME_SIZE = 24;  // 23 characters and a NUL
constexpr u32 CLASS_SKILL_SLOTS = 12;
constexpr u8 CLASS_SLOT_EMPTY = 255;
constexpr u32 CLASS_MAX_SPELLS = 32;
constexpr u32 CLASS_MAX_ITEMS = 32;

struct ClassDefinition {
    char name[CLASS_NAME_SIZE];  // "" not named
    i32 level;                   // starting level, 1 when 0 or less
    i32 attributes[OLD_ATTRIBUTES];
    i32 health;
    i32 skills[OLD_SKILLS];
    u8 class_skills[CLASS_SKILL_SLOTS];  // skill numbers, CLASS_SLOT_EMPTY none
    u8 resists, immune;                  // element bits 1..16
    // The specials the editor sells, by their type number.
    u8 acute_hearing;       // 0
    u8 absorbs_spells;      // 1
    u8 double_healing;      // 2
    u8 regenerate_health;   // 3
    u8 regenerate_sp;       // 4
    u8 athleticism;         // 5
    i32 magery;             // spell points per intelligence point x 256: 256, 384, 512 or 768
    u8 adrenaline_rush;     // 6
    u8 low_tolerance, critical_weakness;
    u8 no_spell_point_potions;  // 7
    u8 forbidden_weapons;       // bits 1, 2, 4, 8, 16
    u8 armour;                  // heaviest armour class 0..3
    u8 spare_advantage;         // 8: carried by class files; the character has no use for it
    u8 material;                // best material 0..9
    SpellRecord spells[CLASS_MAX_SPELLS];
    u32 spell_count;
    OldItem items[CLASS_MAX_ITEMS];
    u32 item_count;
    i32 points;  // budget left
    u8 extra;    // a byte class files carry as it is
};
