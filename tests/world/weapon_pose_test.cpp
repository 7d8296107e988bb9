#include "world/weapon_pose.h"

#include <gtest/gtest.h>

#include <cmath>

static SwingState in_state(i32 state, u32 start)
{
    SwingState s;
    swing_reset(&s);
    s.weapon = 2;
    s.state = state;
    s.state_start = start;
    return s;
}

TEST(WeaponPose, SwingPosesFromTheStateTable)
{
    struct Case {
        i32 state;
        i32 elapsed;
        f32 offset[3];
        i32 angle[3];
    };
    const Case cases[] = {
        // Standing: the base offset, y swaying by at most a tenth.
        {SWING_IDLE, 0, {20.0f, -50.0f, -10.0f}, {0, 0, 0}},
        // Readying: the first angle goes from 1536 round to 0.
        {SWING_READY, 0, {20.0f, -50.0f, -10.0f}, {1536, 0, 0}},
        {SWING_READY, 1000, {20.0f, -50.0f, -10.0f}, {0, 0, 0}},
        {SWING_READY, 1500, {20.0f, -50.0f, -10.0f}, {0, 0, 0}},  // past its end: p is 2048
        {SWING_READY, -50, {20.0f, -50.0f, -10.0f}, {1536, 0, 0}},  // before its start: p is 0
        // Walking mirrors its angle: out to half the travel and back.
        {SWING_WALK, 500, {20.0f, -50.0f, -10.0f}, {30, 0, 0}},
        {SWING_WALK, 1000, {20.0f, -50.0f, -10.0f}, {0, 0, 0}},
        // A slash at its middle: x = (-300 sin(1024 units) + 200) / 10.
        {SWING_SLASH_RIGHT, 150, {20.0f, -60.0f, 0.0f}, {0, (1818 + 230) & 2047, 1536}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " at " << c.elapsed);
        SwingState s = in_state(c.state, 1000);
        WeaponPose pose;
        ASSERT_TRUE(weapon_pose_swing(&s, 1000 + c.elapsed, &pose));
        for (int i = 0; i < 3; i++) EXPECT_NEAR(pose.offset[i], c.offset[i], 0.11f) << i;
        for (int j = 0; j < 3; j++) EXPECT_EQ(pose.angle[j], c.angle[j]) << j;
    }
}

TEST(WeaponPose, NoSwingPoseWithoutASword)
{
    WeaponPose pose{{1, 2, 3}, {4, 5, 6}};
    SwingState s = in_state(SWING_IDLE, 0);
    s.weapon = -1;
    EXPECT_FALSE(weapon_pose_swing(&s, 10, &pose));
    s = in_state(SWING_IDLE, 0);
    s.missile = 1;
    EXPECT_FALSE(weapon_pose_swing(&s, 10, &pose));
    s = in_state(15, 0);
    EXPECT_FALSE(weapon_pose_swing(&s, 10, &pose));
    EXPECT_EQ(pose.offset[0], 1.0f) << "untouched";
}

TEST(WeaponPose, BowPoseWaitsForItsDelayAndShowsTheArrow)
{
    SwingState s;
    swing_reset(&s);
    swing_ready(&s, 9, 0, 2000);
    WeaponPose pose;
    u8 arrow = 7;
    EXPECT_FALSE(weapon_pose_bow(&s, 100, &pose, &arrow));
    EXPECT_EQ(arrow, 0);
    s.delay = 0;
    s.bow_angle = 1400;
    ASSERT_TRUE(weapon_pose_bow(&s, 100, &pose, &arrow));
    EXPECT_EQ(arrow, 1);
    EXPECT_EQ(pose.angle[0], 2048 - 100);
    EXPECT_EQ(pose.angle[1], 1400);
    EXPECT_EQ(pose.offset[1], -60.0f);
    s.bow_fired = 1;
    weapon_pose_bow(&s, 0, &pose, &arrow);
    EXPECT_EQ(arrow, 0) << "the arrow has left";
}

TEST(WeaponPose, SwingDuration)
{
    EXPECT_EQ(weapon_swing_duration(5, 0, 0, 0, 0), 312);
    EXPECT_EQ(weapon_swing_duration(5, 0, 140, 0, 0), 156);
    EXPECT_EQ(weapon_swing_duration(1, 0, 0, 0, 0), 250);
    EXPECT_EQ(weapon_swing_duration(16, 0, 0, 0, 0), 0);
    // A heavier weapon swings slower; more strength and speed, faster.
    EXPECT_GT(weapon_swing_duration(7, 30, 40, 50, 50), weapon_swing_duration(7, 10, 40, 50, 50));
    EXPECT_LT(weapon_swing_duration(7, 10, 40, 90, 90), weapon_swing_duration(7, 10, 40, 50, 50));
}

TEST(WeaponPose, MatricesAndOffsetFollowTheYaw)
{
    f32 out[3];
    const f32 v[3] = {1, 2, 3};
    weapon_offset_rotate(0, v, out);
    EXPECT_FLOAT_EQ(out[0], 1);
    EXPECT_FLOAT_EQ(out[2], 3);
    const f32 x[3] = {1, 0, 0};
    weapon_offset_rotate(512, x, out);
    EXPECT_NEAR(out[0], 0, 1e-6);
    EXPECT_NEAR(out[2], -1, 1e-6);
    EXPECT_EQ(weapon_yaw_units(3.14159265f), 1024);
    EXPECT_EQ(weapon_yaw_units(-0.0031f), 2047);

    // The model matrix at yaw 0 with one angle is that angle's rotation; the
    // yaw turns it as the offset turns.
    const i32 only_x[3] = {512, 0, 0};
    Mat3 m;
    weapon_model_matrix(0, only_x, &m);
    EXPECT_NEAR(m.m[4], 0, 1e-6);   // cos
    EXPECT_NEAR(m.m[5], -1, 1e-6);  // -sin
    EXPECT_NEAR(m.m[7], 1, 1e-6);
    const i32 none[3] = {0, 0, 0};
    weapon_model_matrix(512, none, &m);
    f32 col0[3] = {m.m[0], m.m[3], m.m[6]};
    EXPECT_NEAR(col0[0], 0, 1e-6);
    EXPECT_NEAR(col0[2], -1, 1e-6);
    // The bow turns by pitch (x) before its own angle (y); the sword the
    // other way round.
    const i32 both[3] = {256, 256, 0};
    Mat3 sword, bow;
    weapon_model_matrix(0, both, &sword);
    weapon_model_matrix_bow(0, both, &bow);
    EXPECT_GT(fabsf(sword.m[1] - bow.m[1]) + fabsf(sword.m[3] - bow.m[3]), 0.1f);
}
