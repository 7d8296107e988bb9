// Controllers: the scripted motion of the level's doors, lifts, moving
// floors, platforms and lights. Every object, flat and light gets one
// controller holding the actions of its CTRL records; a trigger code
// (touched, stepped on, used, or a chain from another controller) starts
// it, updates advance it on game milliseconds, and it starts its linked
// controllers and asks for sounds. The set lives in the caller's (level)
// arena; time is always passed in, so callers and tests decide the clock.
#pragma once

#include "core/arena.h"
#include "core/status.h"
#include "gamedata/kv6.h"
#include "world/body.h"
#include "world/collision.h"

enum ControllerOp : i32 {
    CONTROLLER_OP_TOUCH_SIDE = 0,
    CONTROLLER_OP_TOUCH = 5,
    CONTROLLER_OP_USE = 16,
    CONTROLLER_OP_CHAIN = 149,
    CONTROLLER_OP_MOVE = 261,
    CONTROLLER_OP_ROTATE = 512,
};

enum ControllerKind : u32 {
    CONTROLLER_KIND_OBJECT = 0,
    CONTROLLER_KIND_FLAT = 1,
    CONTROLLER_KIND_LIGHT = 2,
};

constexpr i32 STRU_CONTROLLER_AT_END = 120;
constexpr i32 STRU_CONTROLLER_SOUND = 121;
constexpr u32 CONTROLLER_SOUND_MAX = 16;
constexpr u32 CONTROLLER_FINISHED = 0x80000000u;

struct ControllerAction {
    i32 op;
    i32 values[6];  // move: dx, dy, dz, ms; rotate: three angle deltas, ms; chain: values[1] wait ms
    u8 R;           // may run back after it ran
    u8 C;           // loops, turning round at each end
    i32 sound;      // -1 none
    u8 running;
    u8 reversed;
    u32 start_time;
    i32 start_values[3];
};

struct Controller {
    u32 kind;
    u32 index;
    u32 id;
    f32 position[3];
    i32 angles[3];
    f32 motion[3];  // how far the thing moved in the current update
    u32 first_action, action_count;
    u32 first_link, link_count;
    u8 carries_player;
    u8 active;
    u8 changed;
};

struct ControllerIdEntry {
    u32 id;
    u32 index;
};

struct ControllerSet {
    Controller *controllers;
    u32 count;
    ControllerAction *actions;
    u32 action_count;
    u32 *links;
    u32 link_count;
    ControllerIdEntry *ids;  // sorted by id
    u32 *queue;              // active controllers; CONTROLLER_FINISHED marks done ones
    u32 queue_count;
    u32 now;
    i32 target[3];  // a trigger record's target, for the moves after it
    u8 target_set;
    f32 player[3];  // written by the caller before an update or trigger
};

struct ControllerSounds {
    u32 count;
    i32 sound[CONTROLLER_SOUND_MAX];
    u32 controller[CONTROLLER_SOUND_MAX];
    u8 player_moved;
};

Status controllers_build(const LevelFile *level, Arena *arena, ControllerSet *set);
// The first controller of that kind and index, -1 none.
i32 controller_find(const ControllerSet *set, u32 kind, u32 index);
// The controller of the thing with that level-file id, -1 none.
i32 controller_find_id(const ControllerSet *set, u32 id);
void controller_trigger(ControllerSet *set, i32 controller, i32 code, u32 now, ControllerSounds *sounds);
void controller_update(ControllerSet *set, u32 now, ControllerSounds *sounds);
// Puts the thing at the end of its moves and rotations, as if they had run.
void controller_apply_end(ControllerSet *set, i32 controller);
// A body standing on a level object rides that object's motion of the
// last update.
void controller_ride(const ControllerSet *set, Body *body);
// Places every moved level object's collision object where its controller is.
void controller_place_collision(const ControllerSet *set, CollisionWorld *world);
