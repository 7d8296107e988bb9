// The player's arrows in flight: up to 16 at a time, each flying straight
// at a fixed speed, tested against the level and, in sub-steps, against the
// monsters, ending on the first monster hit, on a wall or far from the
// player. The caller owns the Missile array; hits come back as a list the
// combat code turns into damage with missile_damage.
#pragma once

#include "core/mat3.h"
#include "core/rng.h"
#include "core/types.h"
#include "world/collision.h"
#include "world/monster.h"

constexpr u32 MISSILE_SLOTS = 16;
constexpr u32 MISSILE_HITS_MAX = 8;
constexpr f32 MISSILE_RANGE = 3072.0f;
constexpr f32 MISSILE_SPEED = 1.6f;      // units a millisecond
constexpr f32 MISSILE_HIT_RADIUS = 80.0f;
constexpr f32 MISSILE_RAISE = 30.0f;     // the level test runs this far above the arrow
constexpr u32 MISSILE_SUBSTEPS = 10;

// Everything the damage of one arrow needs, fixed when it leaves the bow:
// the bow kind (15 none), its damage range, the missile skill as a damage
// percent, the bow's material as the damage base, and the strength that
// drew it.
struct MissileShot {
    i32 weapon_kind;
    i32 damage_min, damage_max;
    i32 percent;
    i32 base;
    i32 draw;
};

struct Missile {
    u8 in_use;
    MissileShot shot;
    f32 pos[3];
    f32 dir[3];  // unit length
    Mat3 rotation;  // the arrow model's, as it left the bow
    i32 ammo_material;
};

struct MissileHit {
    u32 missile;  // the slot the arrow flew in (free again now)
    i32 monster;
    u8 lucky;     // the arrow stays in the monster and can be picked up later
    MissileShot shot;
    i32 ammo_material;
};

struct MissileHits {
    MissileHit hits[MISSILE_HITS_MAX];
    u32 count;
};

void missiles_clear(Missile *missiles);
// pitch and heading in 2048ths; pitch grows downward (y down). The arrow's
// direction is the unit vector of (sin heading, sin pitch, cos heading).
// 0 when all 16 fly.
int missile_fire(Missile *missiles, const MissileShot *shot, const f32 start[3], i32 pitch, i32 heading,
                 const Mat3 *rotation, i32 ammo_material);
// Moves every arrow dt ms. world and monsters may be null.
void missiles_step(Missile *missiles, u32 dt, const CollisionWorld *world, const Monster *monsters,
                   u32 monster_count, const f32 player[3], RngState *rng, MissileHits *out);
// The harm of one hit against the armour at the hit location; 0 or less
// does none.
i32 missile_damage(const MissileShot *shot, i32 ammo_material, i32 armour, RngState *rng);
