// The weapon in the player's hand as a small state machine: readying, idle
// standing and walking, the lead-in, the swings a mouse motion chooses, the
// recovery, lowering at a wall and putting away; a bow runs a machine of its
// own in the same record. The caller owns the SwingState and steps it every
// frame with the frame's input; the machine reports strikes, arrows and a
// weapon put away as flags.
#pragma once

#include "core/types.h"

constexpr i32 SWING_STATES = 15;
constexpr i32 SWING_ROW = 18;
constexpr i32 SWING_WEAPON_KINDS = 15;  // kinds 0..14; 15 is bare hands

typedef i32 SwingStateId;
enum : SwingStateId {
    SWING_IDLE = 0,
    SWING_WALK = 1,
    SWING_READY = 2,
    SWING_PUT_AWAY = 3,
    SWING_LEAD_IN = 4,
    SWING_SLASH_RIGHT = 5,
    SWING_RECOVER = 6,
    SWING_CHOP = 7,
    SWING_SLASH_DOWN = 8,
    SWING_THRUST = 9,
    SWING_SLASH_LEFT = 10,
    SWING_SLASH_UP = 11,
    SWING_LOWER = 12,
    SWING_RAISE = 13,
    SWING_HELD_LOW = 14,
};

// The state table's "next" column beyond the plain state numbers.
constexpr i32 SWING_NEXT_AWAY = 100;
constexpr i32 SWING_NEXT_QUEUED = 101;
constexpr i32 SWING_NEXT_HOLD = 102;

// What the machine reports from a step.
constexpr u32 SWING_STRIKE = 1;
constexpr u32 SWING_AWAY = 2;
constexpr u32 SWING_ARROW = 4;

// The bow's pose angle, 2048 a turn: the lowest it sinks after a shot.
constexpr i32 BOW_LOW_ANGLE = 1336;

struct SwingState {
    i32 weapon;  // kind in hand 0..14, -1 none
    SwingStateId state;
    u32 state_start;
    u8 cut_short;     // the state ends at the next step whatever its time
    i32 queued;       // 3 put away, 4 lead-in, 12 lower; -1 none
    i32 delay;        // ms added to the state; a bow's wait before it may act
    u8 strike_done;   // the state has passed its half
    i32 power[SWING_STATES];  // a queued swing's duration by state
    i32 queued_swing;         // the swing after the lead-in, -1 none
    u32 last_time;
    u8 missile;  // a missile weapon (kinds 8..10) is in hand
    i32 bow_angle;
    i32 bow_phase;  // -1 sinking, 1 rising, 0 at rest
    u8 bow_fired;
    i32 bow_remainder;
};

struct SwingInput {
    u8 moved;     // the player's position changed since the last frame
    u8 blocked;   // a wall lies right in front of the weapon
    u8 fire;      // the attack control went down this frame
    u8 pacified;  // the player may not attack
    i32 speed;    // speed with bonus, at least 10
};

// One row of the state table: duration, next, mirror flag, three offset
// triples (amplitude, phase, travel), three angle pairs (start, travel).
extern const i32 SWING_TABLE[SWING_STATES][SWING_ROW];

void swing_reset(SwingState *s);
// Readies a weapon kind 0..14 (anything else readies nothing); the swing
// powers survive.
void swing_ready(SwingState *s, i32 kind, u32 now, i32 extra_ms);
// Starts putting the weapon away to switch to the target kind: 1 when it
// goes away, 0 when there is nothing to do, 2 when the target is a missile
// weapon and no arrows are carried (nothing changes).
i32 swing_put_away(SwingState *s, i32 target_kind, bool arrows_carried, u32 now);
bool swing_is_idle(const SwingState *s);
// Queues a swing (5, 7..11) with its duration in ms when the machine is
// idle; whether it was queued.
bool swing_queue(SwingState *s, i32 swing_state, i32 power_ms);
// SWING_STRIKE, SWING_AWAY and SWING_ARROW flags.
u32 swing_step(SwingState *s, u32 now, const SwingInput *input);
// The state's full time in ms: its table duration (or the queued power for
// a swing) plus the delay.
i32 swing_state_time(const SwingState *s, i32 state);
