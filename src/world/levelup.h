// How the character grows: practice counted per skill and raised by the
// five-second slow tick, and level-up, where points given at a stage jump
// buy attributes and skills (LevelUpState holds the values a level-up began
// with, below which nothing may be lowered). Rules only; the level-up page
// calls them and posts the message numbers they return.
#pragma once

#include "gamedata/gx_messages.h"
#include "world/character.h"

constexpr i32 SKILL_PRACTICE_CAP_VALUE = 94;  // practice raises a skill up to 95
constexpr i32 STAT_MAX = 100;

struct LevelUpState {
    i32 points;
    i32 start_attributes[CHARACTER_ATTRIBUTES];
    i32 start_skills[CHARACTER_SKILLS];
};

// An adjustment's refusal: a message number (0 none) and its argument.
struct LevelUpResult {
    i32 message;
    i32 arg;
};

i32 levelup_points(i32 stage);
void levelup_begin(LevelUpState *state, Character *character, i32 given);
void levelup_set_unspent(const LevelUpState *state, Character *character);
LevelUpResult levelup_adjust_attribute(LevelUpState *state, Character *character, u32 attribute, u8 raise, i32 count);
LevelUpResult levelup_adjust_skill(LevelUpState *state, Character *character, u32 skill, u8 raise, i32 count);
i32 levelup_attribute_cost(i32 value);
i32 levelup_skill_cost(i32 value, i32 factor);
i32 levelup_skill_factor(const Character *character, u32 skill);
void skill_practice(Character *character, u32 skill, i32 amount);
// The skills that rose by practice into out (up to 21); their count.
u32 skill_advance(Character *character, u32 out[CHARACTER_SKILLS]);
void character_slow_tick(Character *character, u8 sneaking, u8 swimming, u8 moved);
// The skill of a spell school, -1 none.
i32 school_skill(i32 school);
