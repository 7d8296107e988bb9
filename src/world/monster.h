// One monster of the level: its creature kind, movement body, attributes,
// AI state, animation and path. The monster population (MonsterSystem) owns
// the array of these; the AI, combat and missiles change them in place. A
// monster is never taken out of the array during a level: dead and removed
// mark it.
#pragma once

#include "core/types.h"
#include "world/body.h"

constexpr u32 MONSTER_PATH_MAX = 32;
constexpr u32 MONSTER_ATTRIBUTES = 8;
constexpr u32 MONSTER_SPELLS = 5;

// Attribute positions, the character's order.
constexpr u32 MONSTER_STRENGTH = 0;
constexpr u32 MONSTER_INTELLIGENCE = 1;
constexpr u32 MONSTER_AGILITY = 3;
constexpr u32 MONSTER_SPEED = 6;
constexpr u32 MONSTER_LUCK = 7;

typedef i32 MonsterAiState;
enum : MonsterAiState {
    MONSTER_AI_ATTACK = 0,
    MONSTER_AI_PATH_TO_PLAYER = 1,
    MONSTER_AI_APPROACH = 2,
    MONSTER_AI_WANDER_NODE = 4,
    MONSTER_AI_FOLLOW_PATH = 6,
    MONSTER_AI_SEEK = 8,
    MONSTER_AI_IDLE = 9,
    MONSTER_AI_WAIT_TALK = 13,
    MONSTER_AI_ROAM_START = 14,
    MONSTER_AI_ROAM = 15,
};

typedef i32 MonsterAnim;
enum : MonsterAnim {
    MONSTER_ANIM_STAND = 0,
    MONSTER_ANIM_ATTACK = 1,
    MONSTER_ANIM_HIT = 2,
    MONSTER_ANIM_WALK = 8,
    MONSTER_ANIM_DEATH = 9,
};

struct Monster {
    u32 kind;         // creature kind 0..15
    i32 spawn_point;  // -1 none
    Body body;
    i32 angle;  // facing, 0..2047
    i32 attributes[MONSTER_ATTRIBUTES];
    i32 health, health_max, spell_points, spell_points_max;
    i32 skill;
    u32 flags;  // the effect bits: sees invisible, reflects, shields, absorbs
    i32 spells[MONSTER_SPELLS];
    i32 pools[3];  // spell shield, absorb, reflect
    u8 stopped_casting;
    u8 summoned;
    u8 ally;
    u8 guardian;
    u8 talks;
    MonsterAiState state;
    MonsterAnim anim;
    u32 anim_start;
    i32 frame;
    u8 anim_done;
    u8 hit_dealt;
    u32 last_action;
    i32 stagger;
    i32 think_delay;
    u8 sees_player;
    u8 following;
    u8 backing_off;
    u32 backing_since;
    u8 fled;
    u8 greeted;
    u8 has_target;
    f32 target[3];
    i32 knock_angle;
    i32 knock_strength;
    u32 knock_start, knock_end;
    f32 best_distance;
    u32 progress_since;
    u16 path[MONSTER_PATH_MAX];
    i32 path_length;
    i32 path_pos;
    i32 path_goal;
    u32 next_path_time;
    u8 visible;
    u8 dead;
    u8 removed;
};
