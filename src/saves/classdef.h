// A character class: attributes, health, skills and class skills, magery,
// limits, element affinities, advantages, spells and the starting kit, as a
// class file holds it (in the old game's record form), with the class
// editor's rules: every change has a price paid from a point budget and
// refunded when undone. The records are plain data; their owner is whoever
// holds them. Applying a class makes the player's Character.
#pragma once

#include "core/rng.h"
#include "core/types.h"
#include "gamedata/spells.h"
#include "world/character.h"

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

// A class editor's kit: two lists of candidate items (armour and weapons;
// everything else), each entry chosen or not. Not part of the class until
// the class is built into a file.
constexpr u32 CLASS_KIT_LISTS = 2;
constexpr u32 CLASS_KIT_CANDIDATES = 40;

struct ClassKit {
    ItemDesc entries[CLASS_KIT_LISTS][CLASS_KIT_CANDIDATES];
    u8 chosen[CLASS_KIT_LISTS][CLASS_KIT_CANDIDATES];
    u32 count[CLASS_KIT_LISTS];
};

// What an adjusting rule answers.
typedef i32 ClassResult;
enum : ClassResult {
    CLASS_DONE = 0,
    CLASS_NO_POINTS = 1,
    CLASS_AT_LIMIT = 2,         // at a limit, or not a valid choice
    CLASS_SKILL_CAPPED = 3,     // a skill may not pass its governing attribute
    CLASS_GOVERNS_SKILL = 4,    // an attribute may not drop to a skill it governs
    CLASS_CONFLICT = 5,         // excluded by another choice
};

typedef u32 ClassElementSet;
enum : ClassElementSet {
    CLASS_RESISTS = 0,
    CLASS_IMMUNE = 1,
    CLASS_LOW_TOLERANCE = 2,
    CLASS_CRITICAL_WEAKNESS = 3,
};

constexpr u32 CLASS_SPECIALS = 9;
constexpr i32 CLASS_BUDGET = 4700;
constexpr u32 CLASS_RACES = 6;
constexpr u32 CLASS_MAGERY_LEVELS = 4;
extern const i32 CLASS_MAGERY[CLASS_MAGERY_LEVELS];  // 256, 384, 512, 768
// Skills never offered for a class-skill slot.
bool classdef_skill_offerable(u32 skill);

// ---- classdef.cpp: the editor's rules

void classdef_init(ClassDefinition *c);
// direction +1 raises, -1 lowers.
ClassResult classdef_attribute_step(ClassDefinition *c, u32 attribute, i32 direction);
ClassResult classdef_health_step(ClassDefinition *c, i32 direction);
ClassResult classdef_class_skill_step(ClassDefinition *c, u32 slot, i32 direction);
// Puts a skill into a slot (see classdef.cpp for how values move).
ClassResult classdef_class_skill_choose(ClassDefinition *c, u32 slot, u32 skill);
ClassResult classdef_magery_step(ClassDefinition *c, i32 direction);
ClassResult classdef_armour_step(ClassDefinition *c, i32 direction);
ClassResult classdef_material_step(ClassDefinition *c, i32 direction);
ClassResult classdef_weapon_ban_toggle(ClassDefinition *c, u8 bit);
ClassResult classdef_element_toggle(ClassDefinition *c, ClassElementSet set, u8 element_bit);
u8 classdef_element_set(const ClassDefinition *c, ClassElementSet set);
ClassResult classdef_special_toggle(ClassDefinition *c, u32 type);
u8 classdef_special(const ClassDefinition *c, u32 type);
ClassResult classdef_spell_add(ClassDefinition *c, const SpellRecord *spell);
ClassResult classdef_spell_remove(ClassDefinition *c, u32 index);
// list 0: armour and weapons; 1: the rest.
i32 classdef_kit_price(u32 list, const ItemDesc *item);
// Choosing an entry is refused (2) while CLASS_MAX_ITEMS are chosen.
ClassResult classdef_kit_toggle(ClassDefinition *c, ClassKit *kit, u32 list, u32 entry);
u32 classdef_kit_chosen(const ClassKit *kit);
// 0 ready to save; 1 no name; 2 an empty class-skill slot; 3 over budget.
i32 classdef_check(const ClassDefinition *c);
// The race's bonus to a skill (race index 0..5; others none).
i32 classdef_race_bonus(u32 race, u32 skill);
// The game message that explains a refusal, 0 when there is none.
i32 classdef_result_message(ClassResult result);
// The first field the editor governs that lies outside the editor's own
// bounds ("health", "magery", ...), null when every one is within them: a
// class file may hold anything, but only a class the editor could have
// made is listed and played.
const char *classdef_out_of_bounds(const ClassDefinition *c);
// Every field the editor governs moved to the nearest value within its
// bounds (a magery that is none of the four becomes the lowest).
void classdef_clamp_to_bounds(ClassDefinition *c);

// ---- classdef_apply.cpp: a class made into the character, and into a file

// The character from the class and race; limits: forbidden weapons, armour,
// material, as the item rules take them. A class outside the editor's bounds
// is applied as if brought within them, so no figure can overflow.
void classdef_apply(const ClassDefinition *c, u32 race, Character *character, u8 limits[3]);
// The class's own items (a class read from a file) as a kit with every
// entry chosen, each in the list its head byte names.
void classdef_kit_from_items(const ClassDefinition *c, ClassKit *kit);
// A new game's character: the class applied, its unspent points, its
// spells (taking from the game's table, when there is one, the school skill
// that a class file's spell record cannot hold) and the chosen kit carried.
// spells may be null. Returns the number of kit items that could not be added.
u32 classdef_make_character(const ClassDefinition *c, const ClassKit *kit, u32 race, const SpellRecord *spells,
                            Character *character, ItemStore *items, u8 limits[3]);

// What a class file is built from besides the class.
struct ClassBuildInput {
    const ClassDefinition *class_def;
    const ClassKit *kit;        // null: no kit
    const char *name;           // the character's name
    u8 female, race, hair, eyes, mouth;
    const u8 *game_exe;         // for the item types' raw records; may be null
    u64 game_exe_size;
    const ItemCatalog *catalog; // for magic-item definitions; may be null
};

// The class file's bytes in a new heap buffer (free() it).
Status classdef_build_file(const ClassBuildInput *in, u8 **buffer, u64 *length);
