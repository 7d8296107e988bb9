// Movement bodies: the player's and each monster's feet, heading and height,
// and the solver that moves one by a step of game milliseconds against the
// collision world (walking, running, sneaking, ducking, charged jumps,
// gravity, swimming, steps, sliding, riding a boat or balloon). Bodies are
// plain records the caller owns; nothing here allocates.
#pragma once

#include "core/types.h"
#include "world/collision.h"

constexpr f32 BODY_STAND_HEIGHT = 72.0f;
constexpr f32 BODY_DUCK_HEIGHT = 35.0f;
constexpr f32 BODY_STEP_HEIGHT = 32.0f;       // climbed without a jump
constexpr f32 BODY_SWIM_STEP_HEIGHT = 110.0f;  // climbed out of water at the surface
constexpr f32 BODY_WATER_DEPTH = 50.0f;       // feet below the surface while swimming
constexpr i32 BODY_MAX_FALL_SPEED = 256000;    // 1/256 units a second
constexpr i32 BODY_SLOW_FALL_SPEED = 15360;
// Faces steeper than this (from the horizontal) are walls: never stood on,
// walked up or climbed as a step.
constexpr f32 BODY_MAX_SLOPE_DEGREES = 50.0f;
// The longest step the solver takes at once; a longer move is cut into
// steps of about this length (a frame at 60 a second is one step).
constexpr u32 BODY_MAX_STEP_MS = 17;

enum PlatformKind : i32 {
    PLATFORM_NONE = 0,
    PLATFORM_BOAT = 1,
    PLATFORM_BALLOON = 2,
};

// Position is the feet; y grows downward. Yaw 0 looks along +z.
struct Body {
    f32 x, y, z;
    f32 yaw, pitch;
    i32 vertical_speed;  // 1/256 units a second, positive downward
    i32 gravity_carry;   // what the whole 1/256 steps of gravity left over, in 1/125 of one
    f32 height;          // eye height above the feet
    u8 on_ground;
    u8 in_jump;
    u8 charging;
    u32 charge_ms;
    u8 moved;
    f32 jump_distance;
    f32 air_speed;
    f32 air_heading;
    i32 ground_object;   // level object stood on, -1 none
    i32 touched_object;  // level object touched sideways, -1 none
    u8 swimming;
};

struct MoverStats {
    i32 speed;
    i32 strength;
    i32 jumping;
    i32 swimming;
    u8 fast_level;  // the level is not a normal one: everyone walks faster
};

struct BodyMoveResult {
    u8 ground_changed;
    u8 touched_changed;
    u8 jumped;
    u8 landed;
    i32 landing_speed;
    u8 splashed;
    u8 slow_fall_began;
    u8 blocked;  // a ridden platform hit something
};

// What the mover wants this step (built each frame by the play tick or the
// monster code).
struct MoveInput {
    f32 forward;  // -1, 0 or 1
    f32 strafe;
    u8 jump;      // held: charge; released: jump
    u8 duck;
    u8 sneak;
    u8 fast;
    u8 jump_boost;
    u8 slow_fall;
    f32 speed_override;  // forward speed when above 0
    u8 rise;
    u8 sink;
    u8 water;
    f32 water_level;
    f32 depth_limit;  // how far below the surface a swimmer may sink, 0 no limit
    u8 burdened;
    i32 platform_kind;
    f32 platform_heading;
    f32 cursor_forward;
    f32 cursor_strafe;
};

void body_init(Body *body, const f32 position[3], f32 yaw);
void body_eye(const Body *body, f32 out[3]);
void body_move(Body *body, const MoverStats *stats, const CollisionWorld *world, const MoveInput *input, u32 ms,
               BodyMoveResult *result);
// Where a charged jump would land; false when no jump is being charged.
bool body_jump_target(const Body *body, f32 out[3]);
// Turn rate (radians a second), forward and strafe speed for a cursor
// movement zone 0..8 (a 3 x 3 grid over the view).
void body_cursor_motion(f32 out[3], i32 zone, f32 factor, i32 speed, i32 turn_rate);
bool floor_is_harmful(const char *texture_name);
// Adds ms to the harmful-floor remainder (kept below 50); returns the
// points of damage the whole 50 ms periods are worth, 2 each.
u32 floor_damage_accumulate(u32 *remainder, u32 ms);

// The most negative dot product of the horizontal move with a contact's
// horizontal normal at the wanted feet position (0 when none), that
// normal, whether the line 30 above the feet from the body to the wanted
// point is blocked, and the object touched.
f32 body_wall_contact(const CollisionWorld *world, const Body *body, const f32 wanted[3], const f32 move[2],
                      f32 normal[2], bool *blocked, i32 *touched);
// Contacts of the body's three spheres standing at point (for a body of
// the given eye height), at most max; object = first contact's object 0 or
// more, else -1.
u32 body_contacts(const CollisionWorld *world, const f32 point[3], f32 height, CollisionContact *contacts, u32 max,
                  i32 *object);
