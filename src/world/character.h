// The player's character: attributes, skills and their practice, level,
// health and spell points, the spells known, hot keys, active effects and
// the class's rules, with the small rules that work on it (a spell's
// duration, magnitude and cost, learning a spell, restoring by a percentage,
// using an item) and, in levelup.cpp, practice and level-up. One Character
// lives in the game record; everything here takes a pointer to it.
#pragma once

#include "core/rng.h"
#include "gamedata/spells.h"
#include "world/items.h"

constexpr u32 CHARACTER_ATTRIBUTES = 8;
constexpr u32 CHARACTER_SKILLS = 21;
constexpr u32 CHARACTER_HOTKEYS = 8;
constexpr u32 CHARACTER_EFFECTS = 32;
constexpr u32 CHARACTER_CLASS_SKILLS = 12;
constexpr u32 CHARACTER_CLASS_NAME = 24;
constexpr i32 CHARACTER_DEFAULT_STAT = 50;
constexpr i32 CHARACTER_DEFAULT_MAGERY = 256;
constexpr i32 SKILL_PRACTICE_MAX = 20000;
constexpr u32 ITEM_USE_MESSAGES = 4;
constexpr i32 NUMBERED_WATER_BREATHING = 39;  // the numbered potion that lets one breathe under water
constexpr u32 WATER_BREATHING_MS = 300000;

typedef u32 Attribute;
enum : Attribute {
    ATTR_STRENGTH = 0,
    ATTR_INTELLIGENCE = 1,
    ATTR_WILLPOWER = 2,
    ATTR_AGILITY = 3,
    ATTR_ENDURANCE = 4,
    ATTR_PERSONALITY = 5,
    ATTR_SPEED = 6,
    ATTR_LUCK = 7,
};

typedef u32 Skill;
enum : Skill {
    SKILL_MEDICAL = 0,
    SKILL_JUMPING,
    SKILL_LOCKPICKING,
    SKILL_STEALTH,
    SKILL_SWIMMING,
    SKILL_BACKSTABBING,
    SKILL_DODGING,
    SKILL_RUNNING,
    SKILL_DESTRUCTION,
    SKILL_RESTORATION,
    SKILL_ILLUSION,
    SKILL_ALTERATION,
    SKILL_THAUMATURGY,
    SKILL_MYSTICISM,
    SKILL_SHORT_BLADE,
    SKILL_LONG_BLADE,
    SKILL_HAND_TO_HAND,
    SKILL_AXE,
    SKILL_BLUNT_WEAPON,
    SKILL_MISSILE,
    SKILL_CRITICAL_STRIKE,
};

// The saved game's keys of the attributes and skills, by index.
extern const char *const ATTRIBUTE_KEYS[CHARACTER_ATTRIBUTES];
extern const char *const SKILL_KEYS[CHARACTER_SKILLS];
// The attribute that caps each skill's rise and prices it at level-up.
extern const Attribute SKILL_GOVERNOR[CHARACTER_SKILLS];
// How much practice each skill needs per point of its value (over 5).
extern const i32 SKILL_PRACTICE_FACTOR[CHARACTER_SKILLS];

// Element bits of the character's four element sets.
enum : u8 {
    ELEMENT_BIT_MAGIC = 1,
    ELEMENT_BIT_FIRE = 2,
    ELEMENT_BIT_COLD = 4,
    ELEMENT_BIT_SHOCK = 8,
    ELEMENT_BIT_POISON = 16,
};

// One active spell effect on the character (the saved game's effect keys).
struct ActiveEffect {
    u8 spell;  // the effect type; 0 a free slot
    u8 icon;   // 0..26, the "symb" image
    u32 flags;
    u32 until;  // game ms
    i32 tick_damage;
    u32 tick_ms;
    u32 tick_last;
    i32 attributes[CHARACTER_ATTRIBUTES];
    i32 pools[3];  // spell shield, absorb, reflect
};

struct Character {
    i32 attributes[CHARACTER_ATTRIBUTES];
    i32 bonuses[CHARACTER_ATTRIBUTES];
    i32 skills[CHARACTER_SKILLS];
    i32 skill_uses[CHARACTER_SKILLS];
    i32 points;
    i32 level;
    i32 health, health_max;
    i32 spell_points, spell_points_max;
    u8 no_spell_point_potions;
    u8 double_healing;
    u8 absorbs_spells;
    u8 resists, immune, low_tolerance, critical_weakness;
    u32 known_spells;
    SpellRecord spells[GX_SPELLS];
    u8 hotkeys[CHARACTER_HOTKEYS];
    ActiveEffect effects[CHARACTER_EFFECTS];
    u32 effect_flags;
    i32 spell_shield_pool, spell_absorb_pool, reflect_pool;
    i32 shield;
    u32 confused_until;
    u8 anchor_set;
    f32 anchor[3];
    u32 water_breathing_until;
    char class_name[CHARACTER_CLASS_NAME];  // the saved game's "class"
    i8 class_skills[CHARACTER_CLASS_SKILLS];
    i32 magery;  // spell points per point of intelligence, x256
    u8 acute_hearing, regenerate_health, regenerate_sp, athleticism, adrenaline_rush;
};

struct ItemUseMessage {
    i32 message;
    i32 args[3];
};

// What using an inventory item asks the screen to do.
struct ItemUseResult {
    i32 action;  // 0 nothing, 1 show the messages, 2 show the text
    i32 text;
    i32 cast_spell;  // 1..31 through the item-spell callback, 0 none
    ItemUseMessage messages[ITEM_USE_MESSAGES];
    i32 message_count;
};

enum : i32 {
    ITEM_USE_NOTHING = 0,
    ITEM_USE_MESSAGES_SHOWN = 1,
    ITEM_USE_SHOW_TEXT = 2,
};

// ---- character.cpp

void player_reset_defaults(Character *character);
u32 spell_duration_ms(const SpellRecord *spell, i32 level);
i32 spell_magnitude(const SpellRecord *spell, i32 level, RngState *rng);
i32 spell_point_cost(const SpellRecord *spell, i32 skill);
i32 spell_delivery_next(const SpellRecord *spell, i32 delivery);
int character_has_effect(const Character *character, u8 type, u32 now);
// 1 when the spell went into the book; 0 for spell 0, above 31, or known.
int spellbook_add(Character *character, const SpellRecord *spell);
// Health (or spell points) up by a percentage of the maximum, clamped;
// the change.
i32 character_restore_percent(Character *character, u8 spell_points, i32 percent);
// Uses an inventory item; spells may be null.
void item_use(ItemUseResult *result, ItemStore *store, const ItemCatalog *catalog, u32 item, Character *character,
              const SpellRecord *spells, u32 now);
