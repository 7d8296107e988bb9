// The weapon in hand as the view shows it: the swing machine's state turned
// into a small offset and three rotation angles, the pose turned into the
// model's rotation and world offset, and a swing's duration from the weapon
// and the player's attributes. Stateless: everything comes from the
// SwingState and the clock each frame.
#pragma once

#include "core/mat3.h"
#include "core/types.h"
#include "world/swing.h"

struct WeaponPose {
    f32 offset[3];  // from the player's feet, before turning by the yaw; y down
    i32 angle[3];   // 2048ths, each 0..2047
};

// The player's yaw (radians) in 2048ths, rounded, & 2047.
i32 weapon_yaw_units(f32 radians);
// false (pose untouched) without a weapon, with a missile weapon or a state
// past the table.
bool weapon_pose_swing(const SwingState *s, i32 now, WeaponPose *out);
// a: the view pitch in 2048ths. false while the bow waits out its delay or
// no bow is in hand; *arrow says an arrow lies on the bow (0 when false).
bool weapon_pose_bow(const SwingState *s, i32 a, WeaponPose *out, u8 *arrow);
// The swing's duration in ms; 0 for a state index above 15.
i32 weapon_swing_duration(i32 state, i32 weight, i32 skill, i32 strength, i32 speed);
void weapon_model_matrix(i32 yaw, const i32 angles[3], Mat3 *out);
void weapon_model_matrix_bow(i32 yaw, const i32 angles[3], Mat3 *out);
void weapon_offset_rotate(i32 yaw, const f32 offset[3], f32 out[3]);
