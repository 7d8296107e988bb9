/*
 * Turns the swing state and a clock value into an offset and three angles, and builds rotation
 * matrices from a yaw and such angles. The angles from weapon_pose_swing and weapon_pose_bow each
 * fit the matching matrix function, and weapon_offset_rotate turns the offset by the same negated
 * yaw. Angles are 2048ths of a turn, so masking with 2047 wraps them, negatives included.
 */
#include "world/weapon_pose.h"

#include <cmath>

static constexpr f64 UNITS_TO_RADIANS = 0.0030679615757712823;  // 2 pi / 2048
static constexpr f32 TWO_PI_F = 6.2831855f;
static const f32 POSE_BASE[3] = {200.0f, -450.0f, -100.0f};
static const i32 SWING_BEATS[16] = {5, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 5};
static const f32 BOW_OFFSET[3] = {10.0f, -60.0f, -10.0f};

i32 weapon_yaw_units(f32 radians)
{
    // -pi/2 rounds to -512, which the mask wraps to 1536.
    return (i32)lroundf(radians * 2048.0f / TWO_PI_F) & 2047;
}

bool weapon_pose_swing(const SwingState *s, i32 now, WeaponPose *out)
{
    if (s->weapon < 0 || s->missile || s->state < 0 || s->state >= SWING_STATES) return false;
    const i32 *row = SWING_TABLE[s->state];
    i32 t = swing_state_time(s, s->state);
    i32 p = 2048;
    if (t > 0) {
        // The 64-bit difference cannot overflow, and the clamps below hold p to 0..2048: with t
        // 400, 100 ms gives 512.
        i64 e = (i64)now - (i64)(i32)s->state_start;
        if (e < 0) e = 0;
        if (e > t) e = t;
        p = (i32)(e * 2048 / t);
    }
    for (int i = 0; i < 3; i++) {
        i32 amplitude = row[3 + 3 * i], phase = row[4 + 3 * i], travel = row[5 + 3 * i];
        i32 k = (p * travel / 2048 + phase) & 2047;
        // The sine is held in 28-bit fixed point: amplitude 100 at k 512 gives 100, so offset[0]
        // is (100 + 200) / 10 = 30.
        i64 q = llround(sin((f64)k * UNITS_TO_RADIANS) * 268435456.0);
        out->offset[i] = (f32)(((i64)amplitude * q >> 28) + (i64)POSE_BASE[i]) / 10.0f;
    }
    bool mirror = row[2] != 0;
    for (int j = 0; j < 3; j++) {
        i32 start = row[12 + 2 * j], travel = row[13 + 2 * j];
        if (travel == 0) {
            out->angle[j] = 0;
            continue;
        }
        i32 m = p * travel / 2048;
        // Past halfway a mirrored angle runs back: travel 400 with m 300 becomes 400 - 300 = 100,
        // and m 400 becomes 0.
        if (mirror && ((travel > 1 && m > travel / 2) || (travel < -1 && m < travel / 2))) m = (travel / 2) * 2 - m;
        out->angle[j] = (start + m) & 2047;
    }
    out->offset[1] -= 5.0f;
    return true;
}

bool weapon_pose_bow(const SwingState *s, i32 a, WeaponPose *out, u8 *arrow)
{
    *arrow = 0;
    if (s->weapon < 0 || !s->missile || s->delay > 0) return false;
    for (int i = 0; i < 3; i++) out->offset[i] = BOW_OFFSET[i];
    out->angle[0] = (-a) & 2047;
    out->angle[1] = s->bow_angle & 2047;
    out->angle[2] = 0;
    *arrow = s->bow_fired ? 0 : 1;
    return true;
}

i32 weapon_swing_duration(i32 state, i32 weight, i32 skill, i32 strength, i32 speed)
{
    if (state < 0 || state > 15) return 0;
    f32 e = (f32)((f64)(skill + strength / 5 + speed / 5) / 140.0);
    f32 f = (f32)((f64)weight / 30.0);
    // With e and f 0 and 5 beats this is 312.5, cut to 312; weight 30 makes f 1 and gives 468.
    f32 r = (1.0f - 0.5f * e * e * e) * (1.0f + 0.5f * f * f) * (f32)SWING_BEATS[state] * 0.25f * 500.0f * 0.5f;
    return (i32)r;
}

static Mat3 rot_y(i32 a)
{
    f32 r = (f32)((a & 2047) * UNITS_TO_RADIANS);
    f32 c = cosf(r), s = sinf(r);
    return Mat3{{c, 0, -s, 0, 1, 0, s, 0, c}};
}

static Mat3 rot_x(i32 a)
{
    f32 r = (f32)((a & 2047) * UNITS_TO_RADIANS);
    f32 c = cosf(r), s = sinf(r);
    return Mat3{{1, 0, 0, 0, c, -s, 0, s, c}};
}

static Mat3 rot_z(i32 a)
{
    f32 r = (f32)((a & 2047) * UNITS_TO_RADIANS);
    f32 c = cosf(r), s = sinf(r);
    return Mat3{{c, -s, 0, s, c, 0, 0, 0, 1}};
}

void weapon_model_matrix(i32 yaw, const i32 angles[3], Mat3 *out)
{
    *out = rot_y(-yaw);
    Mat3 m = rot_y(angles[1]);
    mat3_multiply(out, &m);
    m = rot_x(angles[0]);
    mat3_multiply(out, &m);
    m = rot_z(angles[2]);
    mat3_multiply(out, &m);
}

void weapon_model_matrix_bow(i32 yaw, const i32 angles[3], Mat3 *out)
{
    *out = rot_y(-yaw);
    // angles[0] goes in before angles[1], the reverse of weapon_model_matrix; angles[2] is
    // ignored, and weapon_pose_bow sets it to 0.
    Mat3 m = rot_x(angles[0]);
    mat3_multiply(out, &m);
    m = rot_y(angles[1]);
    mat3_multiply(out, &m);
}

void weapon_offset_rotate(i32 yaw, const f32 v[3], f32 out[3])
{
    f32 r = (f32)(((-yaw) & 2047) * UNITS_TO_RADIANS);
    f32 c = cosf(r), s = sinf(r);
    // Copying v first lets out be the same array.
    f32 x = v[0], y = v[1], z = v[2];
    out[0] = c * x - s * z;
    out[1] = y;
    out[2] = s * x + c * z;
}
