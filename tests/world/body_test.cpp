/*
 * Drives a body through small levels built on the spot and checks where it ends up. A test lays
 * shapes in a TestLevel, builds the world from them, sets a Mover's input and calls run, which
 * passes the time through body_move in frames of fixed length; it then reads the body and the
 * counts run gathered. BodyFixture owns one arena, level and world; tests that need several levels
 * build their own on local arenas. y grows downward, so a floor at -100 is higher than one at 0.
 * Many cases repeat at several frame lengths, because the outcome must not depend on the frame
 * rate.
 */
#include "world/body.h"

#include <gtest/gtest.h>

#include <cmath>

#include "world_fixture.h"

// A body driven at a fixed frame step, counting what the steps reported.
struct Mover {
    Body body;
    MoverStats stats{50, 50, 0, 0, 0};
    // Kept from one run to the next: a key set here stays held until the test clears it, which is
    // how a jump is charged in one run and let go in another.
    MoveInput in{};
    // These add up over all runs of the Mover, not just the last, so landed == 1 means one landing
    // in the whole test.
    u32 jumped = 0, landed = 0, splashed = 0, slow_fall = 0, blocked = 0, left_ground = 0;
    i32 landing_speed = 0;

    explicit Mover(f32 x = 0, f32 y = 0, f32 z = 0, f32 yaw = 0)
    {
        f32 p[3] = {x, y, z};
        body_init(&body, p, yaw);
        // Tests that start a body falling or swimming clear this before their first run.
        body.on_ground = 1;
    }
    void run(const CollisionWorld *world, u32 total_ms, u32 step_ms)
    {
        // Whole steps only, so the time is rounded up: 1000 ms in steps of 16 takes 63 steps, 1008
        // ms. The step must not be 0, or the loop would never end.
        for (u32 t = 0; t < total_ms; t += step_ms) {
            BodyMoveResult r;
            // Read before the move, since body_move changes on_ground; comparing the two finds the
            // step on which the body left the floor.
            u8 was_on_ground = body.on_ground;
            body_move(&body, &stats, world, &in, step_ms, &r);
            jumped += r.jumped;
            landed += r.landed;
            splashed += r.splashed;
            slow_fall += r.slow_fall_began;
            blocked += r.blocked;
            // Kept from the step that landed, because later steps report no landing and the body
            // is at rest when the test looks.
            if (r.landed) landing_speed = r.landing_speed;
            if (was_on_ground && !body.on_ground) left_ground++;
        }
    }
};

struct BodyFixture : ::testing::Test {
    Arena arena;
    CollisionWorld world;
    TestLevel level;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    // The shapes have to be in the level before this call; the world is made from what it holds at
    // that moment.
    void build() { ASSERT_EQ(level.build(&arena, &world), STATUS_OK); }
};

struct StepCase {
    f32 height;
    u32 frame_ms;
    bool climbs;
};

// Two seconds at 212 a second is about 424 units, so a body that climbs ends on top of the box
// well past z 300, and one that can't is held before its front at z 100 with its feet still at y
// 0. Heights 31 and 40 close in on the limit from both sides.
TEST_F(BodyFixture, StepsClimbedAlikeAtEveryFrameRate)
{
    const StepCase cases[] = {
        {20, 16, true}, {20, 100, true}, {30, 1, true},   {30, 16, true},   {30, 100, true},
        {31, 16, true}, {31, 100, true}, {40, 16, false}, {40, 100, false}, {40, 1, false},
    };
    for (const StepCase &sc : cases) {
        TestLevel lv;
        lv.floor(-500, -500, 500, 2000, 0);
        lv.box(-500, -sc.height, 100, 500, 0, 2000);
        Arena a;
        arena_init(&a, 0);
        CollisionWorld w;
        ASSERT_EQ(lv.build(&a, &w), STATUS_OK);
        Mover m;
        m.in.forward = 1;
        m.run(&w, 2000, sc.frame_ms);
        if (sc.climbs) {
            EXPECT_NEAR(m.body.y, -sc.height, 0.01) << sc.height << " at " << sc.frame_ms << " ms";
            EXPECT_GT(m.body.z, 300) << sc.height << " at " << sc.frame_ms << " ms";
            EXPECT_TRUE(m.body.on_ground);
        } else {
            EXPECT_NEAR(m.body.y, 0, 0.01) << sc.height << " at " << sc.frame_ms << " ms";
            EXPECT_LT(m.body.z, 100) << sc.height << " at " << sc.frame_ms << " ms";
        }
        arena_free(&a);
    }
}

TEST_F(BodyFixture, StairsAndRampAreWalkedUp)
{
    level.floor(-500, -500, 500, 3000, 0);
    // Box i has its top at -20 x (i + 1) and its front at 100 + 40 x i, so the last begins at z
    // 260 with its top at -100. Each runs on beneath the next, leaving no gap between steps.
    for (int i = 0; i < 5; i++) level.box(-500, -20.0f * (i + 1), 100.0f + 40 * i, -100, 0, 3000);  // stairs, x < -100
    // A ramp at x > 100 rising 100 over 300 units, then a landing.
    f32 r0[3] = {100, 0, 100}, r1[3] = {500, 0, 100}, r2[3] = {500, -100, 400}, r3[3] = {100, -100, 400};
    level.quad(r0, r1, r2, r3);
    level.floor(100, 400, 500, 3000, -100);
    build();
    for (u32 frame : {16u, 100u}) {
        Mover stairs(-300, 0, 0), ramp(300, 0, 0);
        stairs.in.forward = ramp.in.forward = 1;
        stairs.run(&world, 3000, frame);
        ramp.run(&world, 3000, frame);
        EXPECT_NEAR(stairs.body.y, -100, 0.01) << frame;
        EXPECT_GT(stairs.body.z, 400) << frame;
        EXPECT_NEAR(ramp.body.y, -100, 0.01) << frame;
        EXPECT_GT(ramp.body.z, 450) << frame;
        // The slope is about 18 degrees. Neither on it nor over the edge at its top may the body
        // lose the ground for a single frame.
        EXPECT_EQ(ramp.left_ground, 0u) << frame;
    }
}

// At yaw 0 forward is +z and a positive strafe is +x. A hundred steps of 10 ms make exactly one
// second, so the end position can be read as the speed; sneaking halves 212 to 106.
TEST_F(BodyFixture, WalkingSpeedsAndSneaking)
{
    level.floor(-5000, -5000, 5000, 5000, 0);
    build();
    struct { f32 forward, strafe; u8 sneak; f32 dx, dz; } cases[] = {
        {1, 0, 0, 0, 212},  // speed 50: base 84, forward 212 a second
        {1, 0, 1, 0, 106},
        {-1, 0, 0, 0, -142},
        {0, 1, 0, 184, 0},
    };
    for (const auto &c : cases) {
        Mover m;
        m.in.forward = c.forward;
        m.in.strafe = c.strafe;
        m.in.sneak = c.sneak;
        m.run(&world, 1000, 10);
        EXPECT_NEAR(m.body.x, c.dx, 0.5);
        EXPECT_NEAR(m.body.z, c.dz, 0.5);
        EXPECT_TRUE(m.body.moved);
    }
}

// Both bodies finish on the lower floor, so the height alone can't tell a step down from a fall.
// The counts do: a drop of 20 keeps the body on the ground throughout, one of 30 leaves it once
// and lands once.
TEST_F(BodyFixture, LedgeOf20StepsDownAnd30Falls)
{
    level.floor(-500, -500, 500, 100, 0);
    level.floor(-500, 100, 500, 1000, 20);
    level.floor(-500, -500, 500, 100, -1000);  // unrelated ceiling far up
    build();
    Mover down;
    down.in.forward = 1;
    down.run(&world, 1000, 16);
    EXPECT_NEAR(down.body.y, 20, 0.01);
    EXPECT_EQ(down.left_ground, 0u);

    TestLevel deep;
    deep.floor(-500, -500, 500, 100, 0);
    deep.floor(-500, 100, 500, 1000, 30);
    Arena a;
    arena_init(&a, 0);
    CollisionWorld w;
    ASSERT_EQ(deep.build(&a, &w), STATUS_OK);
    Mover fall;
    fall.in.forward = 1;
    fall.run(&w, 1000, 16);
    EXPECT_NEAR(fall.body.y, 30, 0.01);
    EXPECT_EQ(fall.left_ground, 1u);
    EXPECT_EQ(fall.landed, 1u);
    arena_free(&a);
}

TEST_F(BodyFixture, FallSpeedLimits)
{
    // The floor is far out of reach in five seconds, so no landing resets the speed before it
    // settles at its limit.
    level.floor(-500, -500, 500, 500, 100000);
    build();
    Mover m(0, 0, 0);
    m.body.on_ground = 0;
    m.run(&world, 5000, 16);
    EXPECT_EQ(m.body.vertical_speed, BODY_MAX_FALL_SPEED);
    Mover slow(0, 0, 0);
    slow.body.on_ground = 0;
    slow.in.slow_fall = 1;
    slow.run(&world, 2000, 16);
    EXPECT_EQ(slow.body.vertical_speed, BODY_SLOW_FALL_SPEED);
    // The slow fall is held for all 125 steps, but its beginning is reported once.
    EXPECT_EQ(slow.slow_fall, 1u);
    EXPECT_LT(slow.body.y, 150);  // about 60 units a second
}

TEST_F(BodyFixture, FastFallDoesNotPassThroughAFloor)
{
    level.floor(-500, -500, 500, 500, 0);
    build();
    Mover m(0, -3000, 0);
    m.body.on_ground = 0;
    // Starting at the top speed with frames of 100 ms makes each frame's drop as long as it gets,
    // the case where testing just the end of a move could skip the floor.
    m.body.vertical_speed = BODY_MAX_FALL_SPEED;
    m.run(&world, 4000, 100);
    EXPECT_NEAR(m.body.y, 0, 0.01);
    EXPECT_TRUE(m.body.on_ground);
    EXPECT_EQ(m.landing_speed, BODY_MAX_FALL_SPEED);
}

// The ledge is 60 up, more than walking can climb, so the jump has to do it. 400 ms is 25 frames
// of 16 or 4 of 100, which gives both rates the same charge and makes the landing places
// comparable.
TEST_F(BodyFixture, ChargedJumpReachesALedge)
{
    level.floor(-500, -500, 500, 60, 0);
    level.box(-500, -60, 60, 500, 0, 1000);
    build();
    f32 landed_z[2];
    int i = 0;
    for (u32 frame : {16u, 100u}) {
        Mover m;
        m.stats = {100, 100, 50, 0, 0};
        m.in.jump = 1;
        m.run(&world, 400, frame);
        EXPECT_TRUE(m.body.charging);
        f32 target[3];
        EXPECT_TRUE(body_jump_target(&m.body, target));
        // Letting the key go launches the jump. There is a target while the charge is held, and
        // none any more after the landing.
        m.in.jump = 0;
        m.run(&world, 2000, frame);
        EXPECT_EQ(m.jumped, 1u);
        EXPECT_EQ(m.landed, 1u);
        EXPECT_TRUE(m.body.on_ground);
        EXPECT_NEAR(m.body.y, -60, 0.01) << frame;
        EXPECT_FALSE(body_jump_target(&m.body, target));
        landed_z[i++] = m.body.z;
    }
    EXPECT_GT(landed_z[0], 60);
    EXPECT_NEAR(landed_z[0], landed_z[1], 12);  // the same arc at both frame rates
}

TEST_F(BodyFixture, FullChargeMarkerIsTheSameStandingAndMoving)
{
    level.floor(-5000, -5000, 5000, 5000, 0);
    build();
    Mover standing, moving, longer;
    standing.in.jump = moving.in.jump = longer.in.jump = 1;
    // One second, the shortest of these runs, already fills the charge. Holding on longer or
    // walking meanwhile must add nothing, hence the exact comparison of distances.
    standing.run(&world, 2000, 20);
    longer.run(&world, 3000, 20);
    moving.in.forward = 1;
    moving.run(&world, 1000, 20);
    EXPECT_TRUE(moving.body.moved);
    EXPECT_GT(standing.body.jump_distance, 64);
    EXPECT_EQ(standing.body.jump_distance, moving.body.jump_distance);
    EXPECT_EQ(standing.body.jump_distance, longer.body.jump_distance);
}

// Standing is 72 and ducked 35, so 37 units in 500 ms is 0.074 a millisecond: after 400 ms the
// height has changed by 29.6, to 42.4 going down and 64.6 coming up. Each frame length used
// divides both 400 and 100, so no run overshoots.
TEST_F(BodyFixture, DuckingTakesHalfASecondAtAnyFrameRate)
{
    level.floor(-500, -500, 500, 500, 0);
    build();
    for (u32 frame : {1u, 4u, 20u, 100u}) {
        Mover m;
        m.in.duck = 1;
        m.run(&world, 400, frame);
        EXPECT_NEAR(m.body.height, 72 - 29.6, 0.05) << frame;
        m.run(&world, 100, frame);
        EXPECT_NEAR(m.body.height, BODY_DUCK_HEIGHT, 0.01) << frame;
        m.in.duck = 0;
        m.run(&world, 400, frame);
        EXPECT_NEAR(m.body.height, 35 + 29.6, 0.05) << frame;
        m.run(&world, 100, frame);
        EXPECT_NEAR(m.body.height, BODY_STAND_HEIGHT, 0.01) << frame;
    }
}

// The 50 units under the box are too few for a standing body of 72 and enough for a ducked one of
// 35.
TEST_F(BodyFixture, DuckingThroughALowPassage)
{
    level.floor(-500, -500, 500, 2000, 0);
    level.box(-500, -1000, 200, 500, -50, 400);  // its underside 50 above the floor
    build();
    Mover standing;
    standing.in.forward = 1;
    standing.run(&world, 2000, 16);
    EXPECT_LT(standing.body.z, 200);

    Mover ducked;
    ducked.in.duck = 1;
    ducked.in.forward = 1;
    // 82 frames of 16 ms at 212 a second bring it to about z 278, between the box's ends at 200
    // and 400.
    ducked.run(&world, 1300, 16);  // well under the passage
    ASSERT_GT(ducked.body.z, 220);
    ASSERT_LT(ducked.body.z, 380);
    ducked.in.duck = 0;
    ducked.in.forward = 0;
    ducked.run(&world, 1000, 16);
    EXPECT_LT(ducked.body.height, 50);  // does not stand up into the ceiling
    ducked.in.forward = 1;
    ducked.run(&world, 2000, 16);
    EXPECT_GT(ducked.body.z, 450);
    // The duck key has been up since the middle of the passage; the body straightens by itself
    // once there is room above it.
    EXPECT_NEAR(ducked.body.height, BODY_STAND_HEIGHT, 0.01);
}

TEST_F(BodyFixture, SlidesAlongAWall)
{
    level.floor(-500, -500, 500, 2000, 0);
    level.box(50, -200, -500, 100, 0, 2000);  // a wall at x = 50
    build();
    for (u32 frame : {16u, 100u}) {
        // Heading 45 degrees into the wall, the body would cover 300 units along each axis in two
        // seconds. The wall takes the x part and must leave the z part nearly whole.
        Mover m(0, 0, 0, 0.7853982f);  // heading +x +z
        m.in.forward = 1;
        m.run(&world, 2000, frame);
        EXPECT_LT(m.body.x, 50 - 6) << frame;
        EXPECT_GT(m.body.x, 20) << frame;
        EXPECT_GT(m.body.z, 250) << frame;
    }
}

struct PoolFixture : BodyFixture {
    void SetUp() override
    {
        BodyFixture::SetUp();
        // Ground at y 0 before z 200 and after z 600; between them a pool
        // 400 deep whose surface lies 20 below the ground.
        level.floor(-500, -500, 500, 200, 0);
        level.floor(-500, 600, 500, 2000, 0);
        level.floor(-500, 200, 500, 600, 400);
        // The pool's end walls, from the banks at y 0 down to the bottom at y 400.
        f32 a[3] = {-500, 0, 200}, b[3] = {500, 0, 200}, c[3] = {500, 400, 200}, d[3] = {-500, 400, 200};
        level.quad(a, b, c, d);
        f32 e[3] = {-500, 0, 600}, f[3] = {500, 0, 600}, g[3] = {500, 400, 600}, h[3] = {-500, 400, 600};
        level.quad(e, f, g, h);
        build();
    }
    void water(Mover *m)
    {
        // The input reports water everywhere, over the banks too. The body has to tell from its
        // own height whether it is in it: a bank at y 0 lies above the surface at y 20.
        m->in.water = 1;
        m->in.water_level = 20;
        m->stats.swimming = 20;
    }
};

TEST_F(PoolFixture, SwimsAcrossAndClimbsOut)
{
    for (u32 frame : {16u, 100u}) {
        Mover m(0, 0, 100);
        water(&m);
        m.in.forward = 1;
        // The bank ends at z 200, about half a second's walk away, so by now the body has dropped
        // in and settled with its feet at y 70, 50 below the surface.
        m.run(&world, 1200, frame);
        EXPECT_TRUE(m.body.swimming) << frame;
        EXPECT_NEAR(m.body.y, 70, 0.01) << frame;
        EXPECT_EQ(m.splashed, 1u);
        // The far bank is 70 above the floating feet, higher than a step, so swimming against it
        // must lift the body out.
        m.run(&world, 4000, frame);
        EXPECT_FALSE(m.body.swimming) << frame;
        EXPECT_TRUE(m.body.on_ground) << frame;
        EXPECT_NEAR(m.body.y, 0, 0.01) << frame;
        EXPECT_GT(m.body.z, 600) << frame;
    }
}

TEST_F(PoolFixture, DivesToTheDepthLimitAndRises)
{
    Mover m(0, 70, 400);
    water(&m);
    m.body.swimming = 1;
    m.body.on_ground = 0;
    // Counted from the surface: 20 + 256 is y 276, well short of the bottom at 400, so it is the
    // limit that stops the dive and not the floor.
    m.in.depth_limit = 256;
    m.in.sink = 1;
    m.run(&world, 5000, 16);
    EXPECT_NEAR(m.body.y, 20 + 256, 0.01);
    EXPECT_TRUE(m.body.swimming);
    m.in.sink = 0;
    m.in.rise = 1;
    m.run(&world, 5000, 16);
    EXPECT_NEAR(m.body.y, 70, 0.01);
    EXPECT_TRUE(m.body.swimming);
}

TEST_F(PoolFixture, SwimmingSpeedFollowsTheSkill)
{
    struct { i32 skill; f32 per_second; } cases[] = {{0, 100}, {10, 200}, {20, 200}};
    for (const auto &c : cases) {
        for (u32 frame : {1u, 10u, 100u}) {
            Mover m(0, 70, 300);
            water(&m);
            // Has to follow water(), which sets the skill to 20. The speed doubles from skill 0 to
            // 10 and gains nothing more by 20.
            m.stats.swimming = c.skill;
            m.body.swimming = 1;
            m.body.on_ground = 0;
            m.body.yaw = 1.5707964f;  // along +x, where the pool is long
            m.in.forward = 1;
            m.run(&world, 1000, frame);
            EXPECT_NEAR(m.body.x, c.per_second, 1.0) << c.skill << " at " << frame;
            EXPECT_NEAR(m.body.z, 300, 0.01);
        }
    }
}

// The sums below place the bow's sphere 90 ahead of the body with a radius of 35, so the boat
// stops just short of z 400 - 90 - 35 = 275.
TEST_F(BodyFixture, BoatTouchingAWallDoesNotMoveIntoIt)
{
    level.box(-500, -200, 400, 500, 100, 450);  // a wall across the way
    build();
    Mover m(0, 0, 0);
    m.in.platform_kind = PLATFORM_BOAT;
    m.in.platform_heading = 0;
    m.in.forward = 1;
    m.run(&world, 300, 16);  // still clear
    EXPECT_GT(m.body.z, 10);
    EXPECT_EQ(m.blocked, 0u);
    m.run(&world, 2000, 16);
    f32 z = m.body.z;
    EXPECT_GT(m.blocked, 0u);
    EXPECT_GT(z, 400 - 90 - 35 - 5);  // the bow's sphere stops at the wall
    EXPECT_LT(z, 400 - 90 - 35);
    m.run(&world, 500, 16);
    // Exact on purpose: pushing on against the wall must not creep forward by even a fraction.
    EXPECT_EQ(m.body.z, z);
    EXPECT_EQ(m.body.ground_object, -1);
}

TEST(BodyHelpers, CursorZones)
{
    // 128 x 4 is 512 turn units a second; half a second gives 256 of the 2048 in a full circle, an
    // eighth of a turn or 0.785 radians.
    const f32 w = 0.5f * (128 * 4) * 6.2831855f / 2048;
    // Zones 0 to 2 walk forward, the outer two also turning; 3 and 5 turn on the spot; 6 and 8
    // strafe and 7 backs away. Zone 4 and numbers outside 0 to 8 give no motion.
    struct { i32 zone; f32 turn, forward, strafe; } cases[] = {
        {0, -w, 250, 0}, {1, 0, 250, 0}, {2, w, 250, 0},    {3, -w, 0, 0}, {4, 0, 0, 0},
        {5, w, 0, 0},    {6, 0, 0, -150}, {7, 0, -150, 0},  {8, 0, 0, 150}, {9, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        f32 out[3];
        body_cursor_motion(out, c.zone, 0.5f, 50, 128);
        EXPECT_FLOAT_EQ(out[0], c.turn) << c.zone;
        EXPECT_FLOAT_EQ(out[1], c.forward) << c.zone;
        EXPECT_FLOAT_EQ(out[2], c.strafe) << c.zone;
    }
}

TEST(BodyHelpers, HarmfulFloorsAndTheirClock)
{
    // Letter case is ignored, but the whole name has to match: one digit fewer or more is another
    // floor.
    EXPECT_TRUE(floor_is_harmful("LAVA00"));
    EXPECT_TRUE(floor_is_harmful("mud00"));
    EXPECT_FALSE(floor_is_harmful("lava0"));
    EXPECT_FALSE(floor_is_harmful("lava000"));
    EXPECT_FALSE(floor_is_harmful(""));
    // Every full 50 ms costs 2 points and the remainder is carried in rest, so short frames lose
    // nothing: 49 + 1 gives 2, and 160 gives 3 x 2 with 10 left over.
    u32 rest = 0;
    EXPECT_EQ(floor_damage_accumulate(&rest, 49), 0u);
    EXPECT_EQ(rest, 49u);
    EXPECT_EQ(floor_damage_accumulate(&rest, 1), 2u);
    EXPECT_EQ(rest, 0u);
    EXPECT_EQ(floor_damage_accumulate(&rest, 160), 6u);
    EXPECT_EQ(rest, 10u);
}

TEST(BodyHelpers, InitAndEye)
{
    Body b;
    f32 p[3] = {1, 2, 3}, eye[3];
    body_init(&b, p, 0.5f);
    EXPECT_EQ(b.height, 72);
    EXPECT_EQ(b.ground_object, -1);
    EXPECT_EQ(b.touched_object, -1);
    body_eye(&b, eye);
    // The eye is a full body height above the feet, and up is negative: 2 - 72 = -70.
    EXPECT_FLOAT_EQ(eye[1], 2 - 72);
}

TEST_F(BodyFixture, LowCeilingStopsAJump)
{
    level.floor(-500, -500, 500, 500, 0);
    level.floor(-500, -500, 500, 500, -100);  // a ceiling 100 above the floor
    build();
    Mover m;
    m.stats = {100, 100, 50, 0, 0};
    m.in.jump = 1;
    m.run(&world, 200, 16);
    m.in.jump = 0;
    f32 highest = 0;
    // Run frame by frame to catch the top of the arc, which the end position no longer shows. The
    // smallest y is the highest point, and a body of 72 under a ceiling at 100 can rise less than
    // 28.
    for (int i = 0; i < 200; i++) {
        m.run(&world, 16, 16);
        highest = std::fmin(highest, m.body.y);
    }
    EXPECT_EQ(m.jumped, 1u);
    EXPECT_LT(highest, -10);
    EXPECT_GT(highest, -100 + 72);  // the head never went through
    EXPECT_TRUE(m.body.on_ground);
    EXPECT_NEAR(m.body.y, 0, 0.01);
}

TEST_F(BodyFixture, WalkingIntoADoorTouchesIt)
{
    level.floor(-500, -500, 500, 1000, 0);
    u32 door = level.object(0, 0, 200);
    // The box is given around the object's own place at z 200, so the door's near side is at z
    // 190.
    level.box(-100, -150, -10, 100, 0, 10, 0, (i32)door);
    build();
    Mover m;
    m.in.forward = 1;
    u32 changes = 0;
    // Calls body_move directly because run does not count touched_changed. The body leans on the
    // door for many frames, yet the change is reported once, at the first touch.
    for (int i = 0; i < 100; i++) {
        BodyMoveResult r;
        body_move(&m.body, &m.stats, &world, &m.in, 16, &r);
        changes += r.touched_changed;
    }
    EXPECT_EQ(m.body.touched_object, (i32)door);
    EXPECT_EQ(changes, 1u);
    EXPECT_LT(m.body.z, 190);
    collision_object_disable(&world, (i32)door);  // the door left: walk on through
    m.run(&world, 1000, 16);
    EXPECT_GT(m.body.z, 250);
    EXPECT_EQ(m.body.touched_object, -1);
}

// The frame lengths every frame-rate test runs at: 1000 down to 10 frames a
// second, with odd lengths that do not divide the solver's own step.
static const u32 FRAME_LENGTHS[] = {1, 4, 7, 16, 33, 100};

// Whole frames covering at least ms.
static u32 frames_for(u32 ms, u32 frame)
{
    // Rounds up in integers: 2000 ms in frames of 7 is 286 frames, 2002 ms. Callers that check a
    // speed have to divide by this total, not by the time they asked for. The frame must not be 0.
    return (ms + frame - 1) / frame * frame;
}

TEST_F(BodyFixture, WalkingSpeedIsTheSameAtEveryFrameLength)
{
    level.floor(-5000, -5000, 5000, 5000, 0);
    build();
    for (u32 frame : FRAME_LENGTHS) {
        Mover m;
        m.in.forward = 1;
        u32 total = frames_for(2000, frame);
        m.run(&world, total, frame);
        EXPECT_NEAR(m.body.z / (total / 1000.0f), 212.0f, 2.12f) << frame;  // speed 50: 212 a second
        EXPECT_NEAR(m.body.y, 0, 0.01) << frame;
    }
}

// A ramp of the given slope rising 150 along +z from z = 100 to a landing.
static void ramp(TestLevel *lv, f32 degrees)
{
    // The run follows from the slope: 150 units at 45 degrees, about 412 at 20 and 13 at 85. The
    // landing has to start exactly where the slope ends.
    const f32 rise = 150, run = rise / std::tan(degrees * 3.14159265f / 180.0f);
    lv->floor(-500, -500, 500, 3000, 0);
    f32 a[3] = {-500, 0, 100}, b[3] = {500, 0, 100}, c[3] = {500, -rise, 100 + run}, d[3] = {-500, -rise, 100 + run};
    lv->quad(a, b, c, d);
    lv->floor(-500, 100 + run, 500, 3000, -rise);
}

// 49 and 51 degrees bracket the limit. One world serves all frame lengths, since moving a body
// only reads it.
TEST_F(BodyFixture, SlopesUpToTheLimitAreWalkedAndSteeperOnesAreWalls)
{
    const struct { f32 degrees; bool walkable; } cases[] = {
        {20, true}, {35, true}, {45, true}, {49, true}, {51, false}, {60, false}, {74, false}, {85, false},
    };
    for (const auto &c : cases) {
        TestLevel lv;
        ramp(&lv, c.degrees);
        Arena a;
        arena_init(&a, 0);
        CollisionWorld w;
        ASSERT_EQ(lv.build(&a, &w), STATUS_OK);
        for (u32 frame : FRAME_LENGTHS) {
            Mover m;
            m.in.forward = 1;
            f32 highest = 0;
            // The highest point is followed frame by frame, because a body that crept up a steep
            // face and slid back would look right at the end.
            for (u32 t = 0; t < 4000; t += frame) {
                m.run(&w, frame, frame);
                highest = std::fmin(highest, m.body.y);
            }
            if (c.walkable) {
                EXPECT_NEAR(m.body.y, -150, 0.01) << c.degrees << " degrees at " << frame << " ms";
                EXPECT_TRUE(m.body.on_ground) << c.degrees << " degrees at " << frame << " ms";
            } else {
                // Held at the foot: never up the face, never into it.
                EXPECT_GT(highest, -5) << c.degrees << " degrees at " << frame << " ms";
                EXPECT_LT(m.body.z, 110) << c.degrees << " degrees at " << frame << " ms";
                EXPECT_TRUE(m.body.on_ground) << c.degrees << " degrees at " << frame << " ms";
            }
        }
        arena_free(&a);
    }
}

TEST_F(BodyFixture, SteepFaceIsSlidDownNotStoodOn)
{
    ramp(&level, 70);
    build();
    for (u32 frame : FRAME_LENGTHS) {
        // At z 130 a face of 70 degrees is about 82 high, so the body starts some 18 above it and
        // must slide off towards z 100.
        Mover m(0, -100, 130);  // dropped onto the face, 100 above the floor
        m.body.on_ground = 0;
        m.run(&world, 3000, frame);
        EXPECT_TRUE(m.body.on_ground) << frame;
        EXPECT_NEAR(m.body.y, 0, 0.01) << frame;  // on the floor at its foot
        EXPECT_LT(m.body.z, 100) << frame;
    }
}

TEST_F(BodyFixture, ThinWallsAreNeverCrossedAtAnyFrameLength)
{
    // One sheet of triangles across the way, its lower edge this far up:
    // lower than the body's top (81 standing, 39 ducked), so no frame may
    // carry it through.
    struct Edge {
        f32 lower_edge;
        bool ducked;
    };
    const Edge edges[] = {{0, false},  {40, false}, {45, false}, {50, false}, {60, false}, {66, false},
                          {70, false}, {75, false}, {80, false}, {20, true},  {35, true},  {38, true}};
    for (const Edge &e : edges) {
        const f32 lower_edge = e.lower_edge;
        TestLevel lv;
        lv.floor(-500, -500, 500, 3000, 0);
        f32 a[3] = {-500, -lower_edge, 200}, b[3] = {500, -lower_edge, 200}, c[3] = {500, -400, 200},
            d[3] = {-500, -400, 200};
        lv.quad(a, b, c, d);
        Arena ar;
        arena_init(&ar, 0);
        CollisionWorld w;
        ASSERT_EQ(lv.build(&ar, &w), STATUS_OK);
        for (u32 frame : FRAME_LENGTHS) {
            // At 1500 a second a frame of 100 ms covers 150 units, far more than the body's own
            // size, so the sheet has to be found along the way.
            for (f32 speed : {212.0f, 1500.0f}) {
                Mover m;
                // Starts fully ducked instead of spending half a second shrinking; the key below
                // keeps it down.
                if (e.ducked) m.body.height = BODY_DUCK_HEIGHT;
                m.in.duck = e.ducked;
                m.in.forward = 1;
                m.in.speed_override = speed;
                m.run(&w, frames_for(3000, frame), frame);
                EXPECT_LT(m.body.z, 200) << lower_edge << " up at " << frame << " ms, " << speed << " a second"
                                         << (e.ducked ? ", ducked" : "");
                // Shows that the body really came up to the sheet and was not stopped long before
                // it.
                EXPECT_GT(m.body.z, 150) << lower_edge << " up at " << frame << " ms, " << speed << " a second"
                                         << (e.ducked ? ", ducked" : "");
            }
        }
        arena_free(&ar);
    }
}

TEST_F(BodyFixture, APlatformNeverSinksIntoAGentleRise)
{
    // A floor rising ever so slightly ahead (y grows downward), starting
    // just out of the platform's reach below it (a boat's spheres reach 25
    // below its feet, a balloon's to its feet).
    for (PlatformKind kind : {PLATFORM_BOAT, PLATFORM_BALLOON}) {
        for (f32 degrees : {0.3f, 0.5f, 2.0f}) {
            // Either start leaves 5 units between the platform's lowest reach and the floor. At
            // 0.3 degrees the floor closes that after about 955 units, at 2 degrees after 143.
            const f32 slope = std::tan(degrees * 3.14159265f / 180.0f), start = kind == PLATFORM_BOAT ? 30.0f : 5.0f;
            TestLevel lv;
            f32 a[3] = {-500, start + 500 * slope, -500}, b[3] = {500, start + 500 * slope, -500},
                c[3] = {500, start - 20000 * slope, 20000}, d[3] = {-500, start - 20000 * slope, 20000};
            lv.quad(a, b, c, d);
            Arena ar;
            arena_init(&ar, 0);
            CollisionWorld w;
            ASSERT_EQ(lv.build(&ar, &w), STATUS_OK);
            for (u32 frame : FRAME_LENGTHS) {
                Mover m(0, 0, 0);
                m.in.platform_kind = kind;
                m.in.platform_heading = 0;
                m.in.forward = 1;
                m.run(&w, frames_for(30000, frame), frame);
                // The floor's height under the body, from the same line the quad was laid on. Feet
                // at or above it have a y no greater than this.
                const f32 floor_y = start - m.body.z * slope;
                EXPECT_GT(m.blocked, 0u) << kind << " " << degrees << " degrees, " << frame << " ms";
                EXPECT_LE(m.body.y, floor_y) << kind << " " << degrees << " degrees, " << frame << " ms: at "
                                              << m.body.z;
            }
            arena_free(&ar);
        }
    }
}

// A strong jumper: the highest and longest jumps the figures allow.
static void strong(Mover *m)
{
    m->stats = {100, 100, 100, 0, 1};
    m->in.fast = 1;
    m->in.jump_boost = 1;
}

TEST_F(BodyFixture, ThinCeilingStopsEveryJump)
{
    level.floor(-5000, -5000, 5000, 5000, 0);
    f32 a[3] = {-5000, -150, -5000}, b[3] = {5000, -150, -5000}, c[3] = {5000, -150, 5000}, d[3] = {-5000, -150, 5000};
    level.quad(a, b, c, d);  // one sheet, 150 above the floor
    build();
    for (u32 frame : FRAME_LENGTHS) {
        for (f32 forward : {0.0f, 1.0f}) {
            Mover m;
            strong(&m);
            m.in.forward = forward;
            m.in.jump = 1;
            m.run(&world, frames_for(1000, frame), frame);
            m.in.jump = 0;
            f32 highest = 0;
            for (u32 t = 0; t < 3000; t += frame) {
                m.run(&world, frame, frame);
                highest = std::fmin(highest, m.body.y);
            }
            EXPECT_EQ(m.jumped, 1u) << frame;
            // The top of the body is 72 above its feet, so the feet may rise less than 78.
            EXPECT_GT(highest - 72, -150) << frame << " ms, forward " << forward;  // the head stays under
            EXPECT_NEAR(m.body.y, 0, 0.01) << frame << " ms, forward " << forward;
        }
    }
}

TEST_F(BodyFixture, JumpLandsWhereItsMarkerShowed)
{
    level.floor(-10000, -10000, 10000, 10000, 0);
    build();
    for (u32 frame : FRAME_LENGTHS) {
        for (bool moving : {false, true}) {
            for (u32 charge : {300u, 2000u, 0u}) {
                Mover m;
                m.stats = {60, 50, 30, 0, 0};
                // 0 stands for the strong jumper. charge is the loop's own copy, so setting it to
                // 2000 does not touch the list.
                if (charge == 0) {  // the strongest jump the figures allow
                    strong(&m);
                    charge = 2000;
                }
                m.in.forward = moving ? 1 : 0;
                m.in.jump = 1;
                m.run(&world, frames_for(charge, frame), frame);
                f32 marker[3];
                // Has to be read before the key is let go, as the target belongs to the charge.
                ASSERT_TRUE(body_jump_target(&m.body, marker));
                m.in.jump = 0;
                // Forward is released too; otherwise the body would walk on after landing and its
                // last position would not be where it came down.
                m.in.forward = 0;
                m.run(&world, 4000, frame);
                ASSERT_EQ(m.landed, 1u);
                f32 off = std::hypot(m.body.x - marker[0], m.body.z - marker[2]);
                EXPECT_LT(off, 4.0f) << frame << " ms, moving " << moving << ", charge " << charge << ": marker "
                                     << marker[2] << ", landed " << m.body.z;
            }
        }
    }
}

TEST_F(BodyFixture, BalloonBesideAWallRisesAndMovesAlongIt)
{
    level.floor(-5000, -5000, 5000, 5000, 0);
    level.box(300, -3000, -5000, 400, 0, 5000);  // a wall 300 to the side
    build();
    for (u32 frame : FRAME_LENGTHS) {
        Mover m(0, 0, 0);
        m.in.platform_kind = PLATFORM_BALLOON;
        m.in.rise = 1;
        const u32 t = frames_for(1000, frame);
        m.run(&world, t, frame);
        EXPECT_NEAR(m.body.y, -160.0f * t / 1000, 0.5) << frame;  // 160 a second
        m.in.rise = 0;
        m.in.forward = 1;  // along the wall
        m.run(&world, t, frame);
        EXPECT_NEAR(m.body.z, 106.0f * t / 1000, 1.0) << frame;  // half the walking speed
        m.body.yaw = 1.5707964f;  // toward the wall
        f32 x = m.body.x;
        m.run(&world, 1000, frame);
        // At x 0 the balloon is already as near the wall as it may come, so turning to it gives no
        // movement at all, although rising and gliding past went at full speed.
        EXPECT_EQ(m.body.x, x) << frame;
        EXPECT_GT(m.blocked, 0u) << frame;
        m.body.yaw = -1.5707964f;  // and away from it again
        m.run(&world, 500, frame);
        EXPECT_LT(m.body.x, x - 40) << frame;
    }
}
