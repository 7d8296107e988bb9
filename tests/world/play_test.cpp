/*
 * Plays small levels built in memory through entry, ticks and the Use action, and checks what is
 * left in the world: doors, lifts and boats, kept levels, the clock, death, breath, talk, spells
 * and monsters. A test describes its levels in the fixture's map, enters one and moves time on
 * with run; where the exact millisecond counts it adds to g_clock_ns and calls play_tick itself.
 * The last argument of enter says whether the level being left is kept. Height grows downwards
 * throughout, so a smaller y is higher up.
 */
#include "world/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "monster_fixture.h"
#include "play_fixture.h"

TEST_F(PlayFixture, WalkingIntoADoorOpensItAndTheWayThrough)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 1500, 0);
    // The MOVE numbers are an offset and a time: this door goes up 200 units in 500 ms once its
    // side is touched.
    u32 door = l.object("door", 0, 0, 400,
                        {kv6_ctrl(CONTROLLER_OP_TOUCH_SIDE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -200, 0, 500}, "R")}, 64,
                        -192, 0, 8);
    l.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    // The view is 10 above the floor, so the body first has to fall and come to rest.
    run(500);
    EXPECT_TRUE(world.body.on_ground);
    EXPECT_NEAR(world.body.y, 0.0f, 0.5f);
    input.forward = 1;
    i32 touched = -1;
    while (world.body.z < 300.0f) run(20);
    f32 blocked_z = 0;
    // One short step at a time, so that the first touch is caught and blocked_z is where the body
    // stood at that moment. The limit of 100 steps, 2 seconds, ends the test if the door is never
    // touched.
    for (int i = 0; i < 100 && touched < 0; i++) {
        run(20);
        touched = world.body.touched_object;
        blocked_z = world.body.z;
    }
    EXPECT_EQ(touched, (i32)door);
    EXPECT_LT(blocked_z, 400.0f);
    run(1000);
    EXPECT_NEAR(controller_of(door).position[1], -200.0f, 0.5f);  // ran out of the doorway
    // Forward is still held, so the body goes on by itself once the doorway at 400 is free.
    run(1500);
    EXPECT_GT(world.body.z, 450.0f);  // and the player walked through
}

TEST_F(PlayFixture, UsedDoorWithReversingFlagRunsOutAndBack)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    u32 door =
        l.object("door", 0, 0, 150, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -180, 0, 600}, "R")}, 64,
                 -192, 0, 8);
    // The same door without the "R" flag, 300 to the side with a view of its own, so that the two
    // can be compared.
    u32 plain = l.object("door", 300, 0, 150,
                         {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -180, 0, 600})}, 64, -192, 0, 8);
    l.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    l.file.views.push_back({1, 0, {300, -10, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(300);
    player_use(&world);
    run(300);
    // 300 of the 600 ms have gone, so the door is somewhere between 0 and -180. The wide bounds
    // leave open how evenly it moves.
    f32 half = controller_of(door).position[1];
    EXPECT_LT(half, -20.0f);
    EXPECT_GT(half, -160.0f);
    run(600);
    EXPECT_NEAR(controller_of(door).position[1], -180.0f, 0.5f);
    player_use(&world);  // the ray passes under the raised door
    EXPECT_NEAR(controller_of(door).position[1], -180.0f, 0.5f);

    // The raised door is out of the ray's way now; its panel is used
    // again the way the Use action triggers it.
    play_object_activate(&world, (i32)door, CONTROLLER_OP_USE);
    run(1000);
    EXPECT_NEAR(controller_of(door).position[1], 0.0f, 0.5f);  // and back

    // The door without the flag opens once and stays open.
    ASSERT_TRUE(enter("a.kv6", 1, 0));
    run(300);
    player_use(&world);
    run(1000);
    EXPECT_NEAR(controller_of(plain).position[1], -180.0f, 0.5f);
    // For a door without the flag a second activation changes nothing; the first door ran back at
    // this point.
    play_object_activate(&world, (i32)plain, CONTROLLER_OP_USE);
    run(1000);
    EXPECT_NEAR(controller_of(plain).position[1], -180.0f, 0.5f);
}

// A sound a moving door makes is followed where the door goes; owners that
// are not a controller of this level have no place.
TEST_F(PlayFixture, SoundOwnersAreFoundWhereTheyAreNow)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    u32 door =
        l.object("door", 0, 0, 150, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -180, 0, 600})}, 64,
                 -192, 0, 8);
    l.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    i32 c = controller_find(&world.controllers, CONTROLLER_KIND_OBJECT, door);
    ASSERT_GE(c, 0);
    // An owner is a tag for its kind combined with an index, here that of the controller and not
    // of the object.
    u32 owner = OWNER_CONTROLLER | (u32)c;
    f32 p[3] = {};
    ASSERT_EQ(play_sound_source_position_cb(&world, owner, p), 1);
    f32 start_y = p[1];
    play_object_activate(&world, (i32)door, CONTROLLER_OP_USE);
    run(300);
    ASSERT_EQ(play_sound_source_position_cb(&world, owner, p), 1);
    EXPECT_EQ(p[1], controller_of(door).position[1]);
    EXPECT_LT(p[1], start_y - 20.0f);  // it moved with the door
    EXPECT_EQ(p[2], controller_of(door).position[2]);

    // Four owners that must be refused: an index one past the last controller, a monster while
    // this test has set up none, zero, and a valid index under another tag.
    for (u32 other : {OWNER_CONTROLLER | world.controllers.count, OWNER_MONSTER | 0u, 0u, 0x3000000u | (u32)c}) {
        // Marked values, to show that a refused owner leaves the caller's position as it was.
        f32 q[3] = {7, 8, 9};
        EXPECT_EQ(play_sound_source_position_cb(&world, other, q), 0) << std::hex << other;
        EXPECT_EQ(q[0], 7.0f);
        EXPECT_EQ(q[2], 9.0f);
    }
}

TEST_F(PlayFixture, LiftCarriesThePlayerUpAndDown)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    // The box reaches from 16 above the lift's origin down to the origin, so a rider stands at y
    // -16 at the bottom and at -216 after the 200 units up.
    u32 lift =
        l.object("lift", 0, 0, 0, {kv6_ctrl(CONTROLLER_OP_TOUCH, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -200, 0, 2000}, "RC")},
                 64, -16, 0, 64);
    // The start is above the lift, so the player lands on it and the touch sets it going without a
    // key being pressed.
    l.file.views.push_back({0, 0, {0, -40, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    // As y grows downwards, lowest ends up as the greatest height reached. Both begin beyond every
    // real value so that the first step replaces them.
    f32 lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 250; i++) {  // 5 s
        run(20);
        lowest = fminf(lowest, world.body.y);
        highest = fmaxf(highest, world.body.y);
        // Step 110 ends at 2220 ms, just after the 2000 ms that the way up takes.
        if (i == 110) {
            EXPECT_EQ(world.body.ground_object, (i32)lift);
            EXPECT_LT(world.body.y, -150.0f);  // near the top
        }
    }
    EXPECT_NEAR(lowest, -216.0f, 4.0f);
    EXPECT_GT(highest, -20.0f);  // it came back down with the player
    // The rider keeps the 16 units of the lift's box above its origin, wherever the lift is.
    EXPECT_NEAR(world.body.y - controller_of(lift).position[1], -16.0f, 4.0f);
}

// Level a: a sliding door, a boat to ride and a door to level b; level b:
// an arrival point and a door back to a's second arrival point.
static void two_levels(std::map<std::string, TestLevelDesc> *levels, u32 *slide, u32 *boat)
{
    // Objects are numbered in the order they are added: sliding door 0, boat 1, door to b 2, crate
    // 3, barrier 4. The test uses 3 and 4 as plain numbers, so a new object must go after these.
    TestLevelDesc &a = (*levels)["a.kv6"];
    a.floor(-800, -900, 800, 900, 0);
    *slide = a.object("door", 300, 0, -620,
                      {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -180, 0, 300}, "R")}, 64, -192, 0, 8);
    *boat = a.object("boat", -300, -30, -400, {}, 30, 0, 40, 100);
    a.object("door", -300, 0, 300, {door_to("b", 0)}, 64, -192, 0, 8);
    a.object("crate", 600, 0, 600, {}, 32, -64, 0, 32);    // object 3: taken out of play
    a.object("sigilq", 600, 0, -600, {}, 64, -192, 0, 8);  // object 4: a sigil barrier
    // View, boat and the door to b all lie on x -300, at z -620, -400 and 300, so the whole trip
    // needs only the forward key.
    a.file.views.push_back({0, 0, {-300, -10, -620}, {0, 0, 0}, 64});
    // Far from the view, so that the test can tell an arrival here from a plain start.
    a.arrival_flat(1, 500, -10, 500);
    TestLevelDesc &b = (*levels)["b.kv6"];
    b.floor(-500, -500, 500, 500, 0);
    b.object("door", 0, 0, 150, {door_to("a", 1)}, 64, -192, 0, 8);
    b.arrival_flat(0, 0, -10, 0);
}

TEST_F(PlayFixture, LeftLevelKeepsItsMovedDoorAndRiddenBoat)
{
    u32 slide, boat;
    two_levels(&levels, &slide, &boat);
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    ASSERT_EQ(world.special_count, 1u);
    EXPECT_EQ(world.specials[0].letter, 'q');
    run(300);
    // From here the test changes one thing of each kind that a kept level must remember: an object
    // removed, a barrier opened, a door moved and a boat ridden away.
    play_thing_remove(&world, THING_OBJECT, 3);
    world.specials[0].opened = 1;
    play_object_activate(&world, (i32)slide, CONTROLLER_OP_USE);
    camera.pitch = -0.4f;
    player_use(&world);  // the boat ahead, a little below the eye
    // riding is an index into the platforms, and -1 when the player rides none.
    ASSERT_EQ(world.riding, 0);
    camera.pitch = 0;
    input.forward = 1;
    run(1000);
    input.forward = 0;
    // Noted while the boat is where the ride ended; the level's return is measured against it.
    f32 boat_z = world.platforms[0].z;
    EXPECT_GT(boat_z, -300.0f);
    play_platform_leave(&world);
    EXPECT_EQ(world.riding, -1);
    run(500);
    // Walks on from the boat to z 140, which puts the door at 300 within reach of Use. The loop
    // also ends at 60 seconds of game time, so a blocked way cannot hang the test.
    input.forward = 1;
    while (world.body.z < 140.0f && play_now(&world) < 60000) run(20);
    input.forward = 0;
    player_use(&world);
    ASSERT_EQ(world.transition.kind, TRANSITION_LEVEL);
    EXPECT_STREQ(world.transition.level_name, "b.kv6");
    u32 left_at = play_now(&world);
    ASSERT_TRUE(take_level_change());
    EXPECT_EQ(world.transition.kind, TRANSITION_NONE);
    EXPECT_EQ(world.kept_level_count, 1u);
    EXPECT_STREQ(world.kept_levels[0].name, "a.kv6");
    EXPECT_TRUE(world.kept_levels[0].snapshot.valid);
    // Changing level does not restart the clock.
    EXPECT_GE(play_now(&world), left_at);    // the game's time goes on
    EXPECT_NEAR(world.body.x, 0.0f, 0.01f);  // at b's arrival flat
    EXPECT_NEAR(world.body.z, 0.0f, 0.01f);

    run(300);
    player_use(&world);
    ASSERT_TRUE(take_level_change());
    EXPECT_EQ(world.kept_level_count, 1u);  // b is kept now, a taken out
    EXPECT_STREQ(world.kept_levels[0].name, "b.kv6");
    EXPECT_NEAR(world.body.x, 500.0f, 0.01f);  // a's arrival point 1
    EXPECT_NEAR(controller_of(slide).position[1], -180.0f, 0.5f);
    EXPECT_NEAR(world.platforms[0].z, boat_z, 0.5f);
    // The collision copy must come back at the same place as the platform and the controller, or
    // the player would bump into things where they no longer are.
    EXPECT_NEAR(world.collision.objects[boat].placement.position[2], boat_z, 0.5f);
    EXPECT_NEAR(world.collision.objects[slide].placement.position[1], -180.0f, 0.5f);
    EXPECT_TRUE(world.objects.gone[3]);
    EXPECT_FALSE(world.collision.objects[3].active);
    EXPECT_TRUE(world.specials[0].opened);
    // An opened barrier is out of the collision as well, and a return must not close it again.
    EXPECT_FALSE(world.collision.objects[4].active);

    // Entering without keeping (a new game, a stage jump) forgets them.
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    EXPECT_EQ(world.kept_level_count, 0u);
    EXPECT_NEAR(controller_of(slide).position[1], 0.0f, 0.5f);
    EXPECT_NEAR(world.platforms[0].z, -400.0f, 0.5f);  // the boat is home
    EXPECT_FALSE(world.objects.gone[3]);
    EXPECT_TRUE(world.collision.objects[4].active);
}

TEST_F(PlayFixture, BalloonLeftAwayFromHomeComesBackUnlessStoodOn)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-2000, -2000, 2000, 2000, 0);
    l.object("l8balon1", 0, -200, 0, {}, 64, 0, 16, 64);
    l.file.views.push_back({0, 0, {1000, -10, 1000}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    ASSERT_EQ(world.platform_count, 1u);
    EXPECT_EQ(world.platforms[0].kind, PLATFORM_BALLOON);
    Platform *p = &world.platforms[0];
    // The balloon is moved by hand, so its idle time has to be started by hand too.
    p->x = 800;  // left far from home
    p->idle_since = play_now(&world);
    run(19000);
    EXPECT_FLOAT_EQ(p->y, -200.0f);  // not idle long enough yet
    // Height is negative y, so the highest point is the smallest value seen, starting from 0.
    f32 highest = 0;
    // Up to 80 seconds of steps. It stops only when both x and y are exactly those of home, which
    // cannot be so at the first test because x is still 800.
    for (int i = 0; i < 4000 && !(p->x == 0 && p->y == -200.0f); i++) {
        run(20);
        highest = fminf(highest, p->y);
    }
    EXPECT_LT(highest, -3000.0f);  // it went up out of sight
    EXPECT_EQ(p->x, 0.0f);         // and came down on its home point
    EXPECT_EQ(p->y, -200.0f);
    EXPECT_NEAR(world.collision.objects[0].placement.position[1], -200.0f, 0.01f);

    // Stood on, it never leaves.
    p->x = 800;
    // The top of the balloon's box is at its origin, so a body at y -200 stands on it.
    world.body.x = 800;
    world.body.y = -200;
    world.body.z = 0;
    // Well past the wait after which an empty balloon sets off.
    run(30000);
    EXPECT_EQ(world.body.ground_object, 0);
    EXPECT_EQ(p->x, 800.0f);
}

TEST_F(PlayFixture, ThirtyThreeLeftLevelsKeepThirtyTwo)
{
    // 34 levels, l0 to l33. The walk through them leaves 33, one more than there are slots.
    for (int i = 0; i <= 33; i++) {
        TestLevelDesc &l = levels["l" + std::to_string(i) + ".kv6"];
        l.floor(-500, -500, 500, 500, 0);
        l.object("door", 0, 0, 300, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -100, 0, 100}, "R")}, 64,
                 -192, 0, 8);
    }
    ASSERT_TRUE(enter("l0.kv6", -1, 0));
    for (int i = 1; i <= 33; i++) {
        // Each level's door is opened before it is left, so an open door later means a kept level
        // and a shut one a level made again.
        play_object_activate(&world, 0, CONTROLLER_OP_USE);
        run(200);
        ASSERT_TRUE(enter("l" + std::to_string(i) + ".kv6", -1, 1));
    }
    // l0 to l31 fill the slots. When l32 is left the list is full, so the newest is the one not
    // kept, and no older level makes room for it.
    EXPECT_EQ(world.kept_level_count, KEPT_LEVEL_SLOTS);
    // l32 was not kept: made again; l31 comes back opened.
    ASSERT_TRUE(enter("l32.kv6", -1, 1));
    EXPECT_NEAR(controller_of(0).position[1], 0.0f, 0.5f);
    ASSERT_TRUE(enter("l31.kv6", -1, 1));
    EXPECT_NEAR(controller_of(0).position[1], -100.0f, 0.5f);
}

TEST_F(PlayFixture, DoorToAnArrivalOfTheSameLevelMovesThePlayer)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    l.object("door", 0, 0, 150, {door_to("a", 3)}, 64, -192, 0, 8);
    l.arrival_flat(3, -400, -10, -400);
    ASSERT_TRUE(enter("a.kv6", 3, 0));
    EXPECT_NEAR(world.body.x, -400.0f, 0.01f);
    // Put back before the door by hand, so that a second arrival at -400 can only come from the
    // door.
    world.body.x = 0;
    world.body.z = 0;
    run(300);
    face(0);
    player_use(&world);
    // A door to its own level moves the player at once; no level change is asked for and nothing
    // is loaded.
    EXPECT_EQ(world.transition.kind, TRANSITION_NONE);
    EXPECT_NEAR(world.body.x, -400.0f, 0.01f);
    EXPECT_NEAR(world.body.z, -400.0f, 0.01f);
}

TEST_F(PlayFixture, UseWithNothingInReachAndMissingArrival)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    l.object("door", 0, 0, 400, {door_to("b", 0)}, 64, -192, 0, 8);
    l.file.views.push_back({0, 0, {10, -10, 20}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 7, 0));  // no arrival 7: the level's start
    // The level's one view is at x 10, so this shows that a missing arrival does not fall back on
    // that view.
    EXPECT_NE(world.body.x, 10.0f);
    world.body.x = 0;
    world.body.z = 0;
    run(300);
    player_use(&world);  // 400 away: out of reach
    EXPECT_EQ(world.transition.kind, TRANSITION_NONE);
}

TEST_F(PlayFixture, FrameStepIsClampedAndPitchLimited)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-5000, -5000, 5000, 5000, 0);
    l.file.views.push_back({0, 0, {0, -1, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(500);
    input.forward = 1;
    f32 z0 = world.body.z;
    play_tick(&world, &input, 0.1);
    f32 step = world.body.z - z0;
    z0 = world.body.z;
    // A frame of a quarter of a second counts as a tenth, so the body goes just as far as in the
    // tick before it.
    play_tick(&world, &input, 0.25);
    EXPECT_NEAR(world.body.z - z0, step, 0.01f);
    // Without this, two ticks that moved nothing would also pass as equal.
    EXPECT_GT(step, 1.0f);
    input.look_up = 1;
    // Five seconds of looking up, enough to reach the limit; the pitch must then be exactly the
    // limit and not a step beyond it.
    for (int i = 0; i < 50; i++) play_tick(&world, &input, 0.1);
    EXPECT_FLOAT_EQ(camera.pitch, PITCH_LIMIT);
}

TEST_F(PlayFixture, HarmfulFloorRemainderClearsOffIt)
{
    TestLevelDesc &l = levels["a.kv6"];
    // Two floors that meet at x 0, so a change of x alone takes the body from one to the other.
    l.floor(-500, -500, 0, 500, 0, "LAVA00");
    l.floor(0, -500, 500, 500, 0, "FLOOR");
    l.file.views.push_back({0, 0, {-100, -1, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(400);
    ASSERT_TRUE(world.body.on_ground);
    // Settling has already left some time on the lava, so the count is cleared before it is
    // measured.
    world.floor_damage_rest = 0;
    // Floor harm comes in steps of 50 ms. 49 ms is one short of a step, so all of it must stay as
    // the remainder. The clock and the frame time are moved by the same amount.
    g_clock_ns += 49000000ull;
    play_tick(&world, &input, 0.049);
    EXPECT_EQ(world.floor_damage_rest, 49u);
    world.body.x = 100;
    play_tick(&world, &input, 0.01);
    // Time spent on the lava must not be saved up for the next visit.
    EXPECT_EQ(world.floor_damage_rest, 0u);
}

TEST_F(PlayFixture, ClockStandsStillWhileStoppedAndCarriesAcrossAStageJump)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    ASSERT_TRUE(enter("a.kv6", -1, 0));
    EXPECT_EQ(play_now(&world), 0u);  // a new game starts at 0
    // The clock counts nanoseconds and play_now milliseconds: 1500000000 ns are 1500 ms.
    g_clock_ns += 1500000000ull;
    EXPECT_EQ(play_now(&world), 1500u);
    play_clock_stop(&world);
    g_clock_ns += 9000000000ull;
    // The 9 seconds that pass while stopped do not count. After play_clock_go time goes on from
    // 1500, and half a second more gives 2000.
    EXPECT_EQ(play_now(&world), 1500u);
    play_clock_go(&world);
    g_clock_ns += 500000000ull;
    EXPECT_EQ(play_now(&world), 2000u);
    // game_running is still set from the first entry, so the time carries on although the level is
    // made afresh.
    ASSERT_TRUE(enter("a.kv6", -1, 0));  // a stage jump
    EXPECT_EQ(play_now(&world), 2000u);
    world.game_running = 0;  // back at the title: the next game is new
    ASSERT_TRUE(enter("a.kv6", -1, 0));
    EXPECT_EQ(play_now(&world), 0u);
}

TEST_F(PlayFixture, DeathAtTimeZeroLeadsToTheDeathVideoAfterTwoSeconds)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    ASSERT_TRUE(enter("a.kv6", -1, 0));
    world.dead = 1;
    // Zero is a proper time of death. The dead flag says whether there was one, so the time must
    // not be tested for being non-zero.
    world.death_time = 0;
    // 1999 ms after the death nothing may happen yet; the one millisecond added below makes the
    // full 2000.
    g_clock_ns += 1999000000ull;
    play_tick(&world, &input, 0.02);
    EXPECT_EQ(world.transition.kind, TRANSITION_NONE);
    g_clock_ns += 1000000ull;
    play_tick(&world, &input, 0.02);
    ASSERT_EQ(world.transition.kind, TRANSITION_VIDEO);
    EXPECT_STREQ(world.transition.video_path, "VIDEOS/CHOP2.SMK");
    EXPECT_EQ(world.transition.caption, 1058);
}

TEST_F(PlayFixture, TimerDeathOnlyStrictlyBeforeNowAndLeavingThingsGo)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    u32 a = l.object("door", 0, 0, 300, {}, 64, -192, 0, 8);
    u32 b = l.object("door", 200, 0, 300, {}, 64, -192, 0, 8);
    ASSERT_TRUE(enter("a.kv6", -1, 0));
    u32 now = play_now(&world);
    // Two things due at the same moment must both go in the same tick: taking the first off the
    // list must not make the walk through it pass over the second.
    world.scheduled[0] = {THING_OBJECT, a, now + 10};
    world.scheduled[1] = {THING_OBJECT, b, now + 10};
    world.scheduled_count = 2;
    // The tick comes at exactly now + 20. A captive dies only when the set moment is earlier than
    // the present one, so he lives through this tick and dies in the one a millisecond later.
    world.captive_at = now + 20;
    g_clock_ns += 20000000ull;  // now + 20
    play_tick(&world, &input, 0.02);
    EXPECT_EQ(world.scheduled_count, 0u);
    EXPECT_TRUE(world.objects.gone[a]);
    EXPECT_TRUE(world.objects.gone[b]);
    EXPECT_FALSE(world.collision.objects[a].active);
    EXPECT_FALSE(world.dead);
    g_clock_ns += 1000000ull;
    play_tick(&world, &input, 0.001);
    EXPECT_TRUE(world.dead);
}

TEST(PlayBreath, CountsDownWithSignedArithmetic)
{
    // The bar shows one unit for each whole 500 ms of air left. After 10 of 30 seconds 20000 ms
    // remain, which is 40 units; 500 ms left is 1, and 499 is 0 and drowns. In the case with the
    // late moment a plain unsigned 100 - 4000000000 would come to 294967396 ms used and drown the
    // player at once.
    struct Case {
        u32 air_s, now, since;
        u8 under;
        u32 bar;
        u8 drowned;
    } cases[] = {
        {30, 1000, 1000, 0, 0, 0},         // head above: the moment is now, no bar
        {30, 1000, 5000, 0, 60, 0},        // water breathing in force: full
        {30, 1000, 1000, 1, 60, 0},        // just went under: full
        {30, 11000, 1000, 1, 40, 0},       // 10 s of 30 used
        {30, 31000 - 500, 1000, 1, 1, 0},  // 500 ms left
        {30, 31000 - 499, 1000, 1, 0, 1},  // 499 left: drowns
        {30, 100, 4000000000u, 1, 60, 0},  // clock behind the moment: never wraps
        {300, 1000, 1000, 1, 0, 0},        // more than 250499 ms of air shows no bar
    };
    for (const Case &c : cases) {
        // Handed over by pointer, so each case works on a copy of its own.
        u32 since = c.since;
        // Neither 0 nor 1, so a call that did not write the answer would show.
        u8 drowned = 9;
        EXPECT_EQ(play_breath_bar(c.air_s, c.now, c.under, &since, &drowned), c.bar) << c.now;
        EXPECT_EQ(drowned, c.drowned) << c.now;
    }
}

TEST_F(PlayFixture, LaterTransitionOverwritesAndTakingClearsIt)
{
    play_request_level(&world, "x.kv6", 2);
    // There is room for one pending transition only, so the video takes the place of the level
    // asked for before it.
    play_request_video(&world, "VIDEOS/JUMP.SMK", -1, 0);
    PendingTransition t;
    ASSERT_TRUE(play_transition_take(&world, &t));
    EXPECT_EQ(t.kind, TRANSITION_VIDEO);
    EXPECT_STREQ(t.video_path, "VIDEOS/JUMP.SMK");
    EXPECT_FALSE(play_transition_take(&world, &t));
}

TEST_F(PlayFixture, UnderWaterTheFogClosesInAndTheBreathRunsOut)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 400);  // the pool's bottom, far below the surface at 0
    l.water = true;
    l.water_height = 0;
    l.file.views.push_back({0, 0, {0, -100, 0}, {0, 0, 0}, 64});
    // The level's own fog, which the water must replace for a time and then give back.
    settings.fog_start = 100;
    settings.fog_end = 900;
    Character ch;
    player_reset_defaults(&ch);
    world.character = &ch;
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    // Ten seconds of air make a full bar of 20 units.
    world.breath_air_s = 10;
    run(100);
    EXPECT_FLOAT_EQ(settings.fog_start, 100.0f);  // the head is above the water
    EXPECT_EQ(world.breath_bar, 0u);
    input.move_down = 1;  // dive
    // The surface is at 0 and y grows downwards, so the eye is under water once camera.y is above
    // 0. The diving stops after 6 seconds at the latest.
    for (int i = 0; i < 300 && camera.y <= 0; i++) run(20);
    ASSERT_GT(camera.y, 0.0f);
    run(100);
    EXPECT_FLOAT_EQ(settings.fog_start, 24.0f);
    EXPECT_FLOAT_EQ(settings.fog_end, 3072.0f);
    // A short time under water has used up less than 1000 ms, which costs one unit of the 20 at
    // most.
    EXPECT_GE(world.breath_bar, 19u);
    run(11000);
    EXPECT_TRUE(world.dead);  // 10 s of air
    world.body.y = -300;      // lifted out: the fog comes back
    // Cleared by hand so that play goes on and the next tick, with the head out of the water, can
    // bring the fog back.
    world.dead = 0;
    run(20);
    EXPECT_FLOAT_EQ(settings.fog_start, 100.0f);
    EXPECT_FLOAT_EQ(settings.fog_end, 900.0f);
    // The character is a local of this test, so the world must let go of it before it goes.
    world.character = nullptr;
}

// The potion's time is the character's: under water the bar stays full
// until it runs out, and only then does the air start to go.
TEST_F(PlayFixture, AWaterBreathingPotionKeepsTheDiverAlive)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 400);
    l.water = true;
    l.water_height = 0;
    l.file.views.push_back({0, 0, {0, -100, 0}, {0, 0, 0}, 64});
    Character ch;
    player_reset_defaults(&ch);
    world.character = &ch;
    ItemStore store{};
    ItemDesc potion{};
    // With this base the potion's number says what it does, and it can be used below with no item
    // tables at all.
    potion.base = ITEM_BASE_NUMBERED;
    potion.number = NUMBERED_WATER_BREATHING;
    potion.quantity = 1;
    i32 item = item_store_add(&store, &potion, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0);
    ASSERT_GE(item, 0);
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    world.breath_air_s = 10;
    run(100);
    ItemUseResult r;
    item_use(&r, &store, nullptr, (u32)item, &ch, nullptr, play_now(&world));
    ASSERT_EQ(r.messages[0].message, 432);
    input.move_down = 1;
    for (int i = 0; i < 300 && camera.y <= 0; i++) run(20);
    ASSERT_GT(camera.y, 0.0f);
    run(60000);  // a minute down: far past 10 s of air
    EXPECT_FALSE(world.dead);
    EXPECT_EQ(world.breath_bar, 20u);  // full
    // The potion began more than a minute ago, so this run outlasts it by more than the 10 seconds
    // of air that follow.
    run(WATER_BREATHING_MS);  // the potion runs out, then the air
    EXPECT_TRUE(world.dead);
    world.character = nullptr;
    item_store_free(&store);
}

TEST_F(PlayFixture, LockedDoorNeitherOpensNorLeads)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    // Record 103 locks the object. The same door also opens and leads to b, so the lock has to
    // hold back both.
    u32 door = l.object("door", 0, 0, 150,
                        {kv6_stru(103, {1}), kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -180, 0, 300}, "R"),
                         door_to("b", 0)},
                        64, -192, 0, 8);
    l.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    EXPECT_TRUE(world.objects.locked[door]);
    run(300);
    player_use(&world);
    run(500);
    EXPECT_EQ(world.transition.kind, TRANSITION_NONE);
    EXPECT_NEAR(controller_of(door).position[1], 0.0f, 0.01f);
    world.objects.locked[door] = 0;  // unlocked: now it opens and leads on
    player_use(&world);
    // With the flag cleared a single Use does both: it asks for the level and starts the door
    // moving.
    EXPECT_EQ(world.transition.kind, TRANSITION_LEVEL);
    run(500);
    EXPECT_NEAR(controller_of(door).position[1], -180.0f, 0.5f);
}

TEST_F(PlayFixture, UsingAnObjectWithAnInscriptionPostsIt)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0);
    u32 plain = l.object("post", 0, 0, 150, {kv6_ctrl(CONTROLLER_OP_USE, {})}, 64, -192, 0, 8);
    // The number in record 114 is that of the text to post, and the hook receives just this
    // number. The post has no such record.
    l.object("sign", 300, 0, 150, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_stru(114, {7})}, 64, -192, 0, 8);
    l.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    (void)plain;
    run(100);
    player_use(&world);  // the post ahead has no text
    EXPECT_TRUE(g_texts.empty());
    // Only the body is moved; the view still looks along +z, where the sign is.
    world.body.x = 300;  // now facing the sign
    run(100);
    player_use(&world);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0], 7);
}

TEST_F(PlayFixture, MovementTakesTheRealTimeAtEveryFrameRate)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-5000, -5000, 5000, 5000, 0);
    l.file.views.push_back({0, 0, {0, -1, -4000}, {0, 0, 0}, 64});
    // From 10 to 2000 frames a second, whole and fractional milliseconds.
    const f64 frames_ms[] = {1, 4, 7, 16, 33, 100, 1000.0 / 60, 1000.0 / 144, 1000.0 / 240, 0.5};
    for (f64 frame : frames_ms) {
        ASSERT_TRUE(enter("a.kv6", 0, 0));
        run(500);  // settle on the floor
        input.forward = 1;
        f32 z0 = world.body.z;
        // Rounded up, so the walk may last a little over 2 seconds: 286 frames of 7 ms make 2002
        // ms. The speed is therefore worked out from the time really walked.
        u32 frames = (u32)std::ceil(2000.0 / frame);
        for (u32 i = 0; i < frames; i++) {
            // Many of these frames are not whole milliseconds, so the clock is moved in
            // nanoseconds and the tick gets the same length in seconds.
            g_clock_ns += (u64)(frame * 1e6);
            play_tick(&world, &input, frame / 1000.0);
        }
        input.forward = 0;
        // The character's speed floor of 10 walks 144 units a second.
        f64 seconds = frames * frame / 1000.0;
        // One in a hundred of 144 is allowed either way.
        EXPECT_NEAR((world.body.z - z0) / seconds, 144.0, 1.44) << frame << " ms frames";
        EXPECT_NEAR(world.body.y, 0.0f, 0.01f) << frame << " ms frames";
    }
}

// A level with a boat turned 300 2048ths on its floor, before the view, and
// a door to a second level that leads back.
static u32 boat_levels(std::map<std::string, TestLevelDesc> *levels, bool locked)
{
    TestLevelDesc &a = (*levels)["a.kv6"];
    a.floor(-3000, -3000, 3000, 3000, 0);
    std::vector<DemoKv6Logic> logic;
    // Record 103 again: the boat can be made locked, for the test that rides it in that state.
    if (locked) logic.push_back(kv6_stru(103, {}));
    u32 boat = a.object("boat", 0, -30, 150, logic, 30, 0, 40, 100);
    // Turned away from the view's direction, so that a ride which ignored the boat's heading would
    // go the wrong way.
    a.file.objects[boat].angles[1] = 300;
    a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    // Far from the boat, so that coming back does not put the player on or against it.
    a.arrival_flat(1, -1000, -10, -1000);
    TestLevelDesc &b = (*levels)["b.kv6"];
    b.floor(-500, -500, 500, 500, 0);
    b.arrival_flat(0, 0, -10, 0);
    return boat;
}

TEST_F(PlayFixture, RiddenBoatGoesWhereThePlayerLooks)
{
    boat_levels(&levels, false);
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(300);
    camera.pitch = -0.4f;
    player_use(&world);
    ASSERT_EQ(world.riding, 0);
    camera.pitch = 0;
    // Boarding turns the view to the boat's heading. The boat's angle runs the other way round
    // from the yaw: 300 becomes 1747 of 2048 parts of a circle, about 5.36 radians.
    EXPECT_NEAR(camera.yaw, (2047 - 300) * 6.2831855f / 2048, 1e-4f);
    f32 x0 = world.body.x, z0 = world.body.z;
    input.forward = 1;
    run(1000);
    f32 dx = world.body.x - x0, dz = world.body.z - z0, len = std::hypot(dx, dz);
    // Also keeps the division below from being one by zero.
    ASSERT_GT(len, 50.0f);
    // The share of the motion that lies along the view, with yaw 0 along +z. Above 0.9999 means
    // less than one degree apart.
    EXPECT_GT((dx * std::sin(camera.yaw) + dz * std::cos(camera.yaw)) / len, 0.9999f);
    // Turning the boat turns the view with it, and the motion follows.
    input.forward = 0;
    // On a boat this key turns it; on foot it would step sideways.
    input.right = 1;
    run(500);
    input.right = 0;
    input.forward = 1;
    x0 = world.body.x;
    z0 = world.body.z;
    run(1000);
    dx = world.body.x - x0;
    dz = world.body.z - z0;
    len = std::hypot(dx, dz);
    ASSERT_GT(len, 50.0f);
    EXPECT_GT((dx * std::sin(camera.yaw) + dz * std::cos(camera.yaw)) / len, 0.9999f);
}

TEST_F(PlayFixture, RiddenLockedBoatKeepsItsPlaceInAKeptLevel)
{
    u32 boat = boat_levels(&levels, true);
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    ASSERT_TRUE(world.objects.locked[boat]);
    run(300);
    camera.pitch = -0.4f;
    player_use(&world);
    // The lock does not stop the player from boarding.
    ASSERT_EQ(world.riding, 0);
    input.forward = 1;
    run(1500);
    input.forward = 0;
    // A copy by value: the entry in the world is overwritten when the next level is loaded.
    const Platform left = world.platforms[0];
    ASSERT_GT(std::hypot(left.x - 0.0f, left.z - 150.0f), 100.0f);
    play_platform_leave(&world);
    play_request_level(&world, "b.kv6", 0);
    ASSERT_TRUE(take_level_change());
    play_request_level(&world, "a.kv6", 1);
    ASSERT_TRUE(take_level_change());
    EXPECT_NEAR(world.platforms[0].x, left.x, 0.5f);
    EXPECT_NEAR(world.platforms[0].z, left.z, 0.5f);
    // The heading must come back as the angle the boat had when it was left, to within half of a
    // 2048th.
    EXPECT_NEAR(world.platforms[0].heading, (f32)left.angles[1], 0.5f);
    EXPECT_NEAR(world.collision.objects[boat].placement.position[2], left.z, 0.5f);
    EXPECT_TRUE(world.objects.locked[boat]);  // and still locked
}

TEST_F(PlayFixture, APlayerAtAClosedBarrierCanWalkAway)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-2000, -2000, 2000, 2000, 0);
    l.object("sigilq", 0, 0, 0, {}, 64, -192, 0, 8);
    l.file.views.push_back({0, 0, {0, -1, -100}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(300);
    ASSERT_NEAR(world.body.z, -100.0f, 0.5f);  // within its 120 units
    input.forward = 1;
    // The barrier stops only movement that brings the body nearer. If it stopped all movement
    // inside its zone, a player who came this close could not get away again.
    run(1000);  // toward it: held where it is
    EXPECT_NEAR(world.body.z, -100.0f, 0.5f);
    input.forward = 0;
    input.left = 1;  // along it, getting no nearer
    run(500);
    EXPECT_LT(world.body.x, -40.0f);
    input.left = 0;
    input.backward = 1;  // and away
    run(1000);
    EXPECT_LT(world.body.z, -150.0f);
}

// Record 108 carries the speaker's code as text; the + 1 takes in the closing zero byte.
static DemoKv6Logic talk_code(const char *code)
{
    return DemoKv6Logic{"STRU", 108, Bytes(code, code + strlen(code) + 1), 0};
}

TEST_F(PlayFixture, TalkingThingsStartTheirSpeakersAndTheStoryOutlivesTheLevel)
{
    TestLevelDesc &a = levels["a.kv6"];
    a.floor(-1000, -1000, 1000, 1000, 0);
    a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    // The order gives the flats their indices: 0 the keeper in reach, 1 the same keeper far off, 2
    // one drawn as a monster. The object behind the player has a code of its own.
    a.file.flats.push_back({700, "keeper", {0, 0, 150}, 256, 255, 0, {talk_code("kep")}});
    a.file.flats.push_back({701, "keeper", {600, 0, 400}, 256, 255, 0, {talk_code("kep")}});
    a.file.flats.push_back({702, "monster1", {-600, 0, 150}, 256, 255, 0, {talk_code("kep")}});
    u32 sage = a.object("post", 0, 0, -150, {kv6_ctrl(CONTROLLER_OP_USE, {}), talk_code("sag")}, 64, -192, 0, 8);
    TestLevelDesc &b = levels["b.kv6"];
    b.floor(-500, -500, 500, 500, 0);
    b.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(100);

    // The keeper ahead, then the one far off to the right: too far to talk.
    ASSERT_TRUE(play_use_talking_flat(&world));
    ASSERT_EQ(g_talks.size(), 1u);
    EXPECT_EQ(g_talks[0].speaker, "kep");
    EXPECT_EQ(g_talks[0].speaker_id, 700);
    EXPECT_EQ(g_talks[0].creature, -1);
    EXPECT_EQ(g_talks[0].kind, (u32)THING_FLAT);
    EXPECT_EQ(g_talks[0].index, 0u);
    // x comes first because yaw 0 looks along +z. This keeper is about 720 units away.
    face(atan2f(600, 400 - world.body.z));
    run(20);
    // True although no talk starts: the flat was found, and message 1 is posted in its place.
    EXPECT_TRUE(play_use_talking_flat(&world));
    EXPECT_EQ(g_talks.size(), 1u);
    EXPECT_EQ(g_messages, 1);
    // A flat drawn as a monster is never picked; behind, the object talks on Use.
    face(-1.5707964f);
    run(20);
    EXPECT_FALSE(play_use_talking_flat(&world));
    face(3.1415927f);
    run(20);
    // This call looks at flats only; the object behind is found by player_use.
    EXPECT_FALSE(play_use_talking_flat(&world));
    player_use(&world);
    ASSERT_EQ(g_talks.size(), 2u);
    EXPECT_EQ(g_talks[1].speaker, "sag");
    EXPECT_EQ(g_talks[1].kind, (u32)THING_OBJECT);
    EXPECT_EQ(g_talks[1].index, sage);

    // What a conversation sets stays with the game across levels.
    Arena arena;
    arena_init(&arena, 0);
    // The rows are tried in order: part B once Met is set, and otherwise part A, whose condition
    // is always true. The reply in part A sets Met, so the first line spoken shows whether the
    // story was kept.
    std::string ctl = talktable_write({{"", "talkcheck"}, {"", "&Met", "B"}, {"", "true", "A"}, {""}});
    std::string txt = talktable_write({{"", "A0001", "Who are you?"},
                                       {"", "A0001a", "", "A0001", "", "", "", "A friend.", "end", "", "Met"},
                                       {"", "B0002", "Welcome back."}});
    TalkTable control{}, text{};
    ASSERT_EQ(talktable_parse(ctl.data(), ctl.size(), &arena, &control), STATUS_OK);
    ASSERT_EQ(talktable_parse(txt.data(), txt.size(), &arena, &text), STATUS_OK);
    Conversation c;
    ASSERT_EQ(dialogue_start(&c, &world.story, nullptr, &control, &text, 700, -1, nullptr, nullptr, 0), DIALOGUE_OPEN);
    EXPECT_STREQ(dialogue_node_text(&c), "Who are you?");
    DialogueAction acts[8];
    dialogue_choose(&c, 0, nullptr, acts, 8);
    // A second variable set directly, so that plain values are checked apart from what a reply
    // sets.
    story_var_set(&world.story, "Gate", 4);
    ASSERT_TRUE(enter("b.kv6", 0, 1));
    ASSERT_TRUE(enter("a.kv6", 0, 1));
    EXPECT_EQ(story_var_get(&world.story, "Gate"), 4);
    ASSERT_EQ(dialogue_start(&c, &world.story, nullptr, &control, &text, 700, -1, nullptr, nullptr, 0), DIALOGUE_OPEN);
    EXPECT_STREQ(dialogue_node_text(&c), "Welcome back.");
    // A new game starts the story afresh.
    world.game_running = 0;
    // The level is the same as before, so only the new game can have cleared the variable.
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    EXPECT_EQ(story_var_get(&world.story, "Gate"), 0);
    arena_free(&arena);
}

TEST_F(PlayFixture, HotKeysCastThePlayersSpellsIntoTheLevel)
{
    TestLevelDesc &a = levels["a.kv6"];
    a.floor(-1000, -1000, 1000, 1000, 0);
    // Across the line of flight at z 400, so that the missile has something to burst on.
    a.boxes.push_back({{-300, -300, 400}, {300, 16, 416}, "WALL", -1});  // a wall ahead
    a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    Character ch;
    player_reset_defaults(&ch);
    ch.spell_points = ch.spell_points_max = 100;
    ch.health = ch.health_max = 100;
    SpellRecord bolt{}, haste{};
    bolt.number = 18;  // damage, by missile
    bolt.delivery = DELIVERY_MISSILE;
    bolt.detonation = 0;  // it bursts on the wall
    bolt.magnitude_min = bolt.magnitude_max = 10;
    bolt.magnitude_level_div = 1;
    bolt.cost = 10;
    bolt.cost_skill = -1;
    // Copied while the bolt is complete, so only what differs has to be set afterwards. Both
    // spells go by number, and the hot keys hold those numbers.
    haste = bolt;
    haste.number = 29;  // speed up, on oneself
    haste.delivery = DELIVERY_SELF;
    haste.duration_base = 1;  // 5 s
    spellbook_add(&ch, &bolt);
    spellbook_add(&ch, &haste);
    ch.hotkeys[0] = 18;
    ch.hotkeys[1] = 29;
    ch.hotkeys[2] = 5;  // not known
    world.character = &ch;
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(100);

    // A key whose spell is not in the book and index 8 both cast nothing; they must not cost
    // points either, as the sum below shows.
    EXPECT_EQ(play_cast_hotkey(&world, 2), 0);
    EXPECT_EQ(play_cast_hotkey(&world, 8), 0);
    ASSERT_EQ(play_cast_hotkey(&world, 1), 1);  // at once
    run(20);
    EXPECT_EQ(ch.bonuses[ATTR_SPEED], 10);
    ASSERT_EQ(play_cast_hotkey(&world, 0), 1);  // waits for its release
    // The missile is paid for when it is cast, not when it is released, so both costs are already
    // gone.
    EXPECT_EQ(ch.spell_points, 100 - spell_point_cost(&haste, 0) - spell_point_cost(&bolt, 0));
    EXPECT_EQ(play_cast_hotkey(&world, 0), 0);  // not while the hand still casts
    run(1000);
    EXPECT_EQ(play_cast_hotkey(&world, 1), 0);  // another spell waits
    // Emptied so that the first sound in the list is the one of the release.
    g_sounds.clear();
    EXPECT_EQ(play_cast_hotkey(&world, 0), 1);  // its own key releases it
    ASSERT_FALSE(g_sounds.empty());
    EXPECT_EQ(g_sounds[0], 404);
    bool flying = false;
    for (const SpellMissile &m : world.effects.missiles) flying |= m.active != 0;
    EXPECT_TRUE(flying);
    run(1000);
    for (const SpellMissile &m : world.effects.missiles) EXPECT_FALSE(m.active);
    bool struck = false;
    for (i32 snd : g_sounds) struck |= snd == 409;
    EXPECT_TRUE(struck);
    bool at_wall = false;
    // The wall's near face is at z 400. The burst has to be there and not at the player.
    for (const Explosion &e : world.effects.explosions) at_wall |= e.active && e.pos[2] > 300 && e.pos[2] < 420;
    EXPECT_TRUE(at_wall);
    // Without pictures the explosions have nothing to show and end when drawn.
    RenderSprite sprites[SPELL_SPRITES_MAX];
    // Asking for the sprites is more than a query: it ends the explosions that have no picture.
    EXPECT_EQ(play_spell_sprites(&world, sprites, SPELL_SPRITES_MAX), 0u);
    for (const Explosion &e : world.effects.explosions) EXPECT_FALSE(e.active);
    EXPECT_FALSE(play_release_spell(&world));  // nothing waits now
    // With the 2 seconds since the haste was cast this makes about 6, past its 5.
    run(4000);
    EXPECT_EQ(ch.bonuses[ATTR_SPEED], 0);  // the haste ran its time
    // Leaving the level takes its spells away.
    ASSERT_EQ(play_cast_hotkey(&world, 0), 1);
    ASSERT_TRUE(enter("a.kv6", 0, 1));
    // effects_pending reads the other way from its name: 1 when nothing waits, 0 while a spell
    // does.
    EXPECT_EQ(effects_pending(&world.effects), 1);
}

// The book's Cast while a spell waits for its release neither pays nor
// loses the waiting one, as a hot key does not.
TEST_F(PlayFixture, CastingWhileASpellWaitsIsRefused)
{
    TestLevelDesc &a = levels["a.kv6"];
    a.floor(-1000, -1000, 1000, 1000, 0);
    a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    Character ch;
    player_reset_defaults(&ch);
    ch.spell_points = ch.spell_points_max = 100;
    SpellRecord bolt{}, other{};
    bolt.number = 18;
    bolt.delivery = DELIVERY_MISSILE;
    bolt.magnitude_min = bolt.magnitude_max = 10;
    bolt.magnitude_level_div = 1;
    bolt.cost = 10;
    bolt.cost_skill = -1;
    other = bolt;
    // Differs in number and delivery, so the check on the pending spell can tell which of the two
    // is waiting.
    other.number = 9;
    other.delivery = DELIVERY_TOUCH;
    world.character = &ch;
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(100);
    ASSERT_EQ(play_cast_spell(&world, &bolt), 1);
    // Taken after the bolt was paid for, so the refused casts must leave exactly this much.
    i32 paid = ch.spell_points;
    EXPECT_EQ(play_cast_spell(&world, &other), 0);
    EXPECT_EQ(play_cast_spell(&world, &bolt), 0);
    EXPECT_EQ(ch.spell_points, paid);
    EXPECT_EQ(world.effects.pending.spell.number, 18);
    EXPECT_TRUE(play_release_spell(&world));
    EXPECT_EQ(play_cast_spell(&world, &other), 1);  // once it has gone
    EXPECT_LT(ch.spell_points, paid);
    world.character = nullptr;
}

// A mark-and-recall spell on the player asks for the map once, with or
// without monsters in the level; other spells and casts that fail do not.
TEST_F(PlayFixture, TheMarkAndRecallSpellAsksForItsMap)
{
    TestLevelDesc &a = levels["a.kv6"];
    a.floor(-1000, -1000, 1000, 1000, 0);
    a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    Character ch;
    player_reset_defaults(&ch);
    ch.spell_points = ch.spell_points_max = 100;
    SpellRecord recall{};
    recall.number = 25;
    recall.delivery = DELIVERY_SELF;
    recall.cost = 10;
    recall.cost_skill = -1;
    SpellRecord other = recall;
    other.number = 14;
    world.character = &ch;
    MonsterSystem monsters{};
    CreatureTable table = test_creatures();
    monsters_load_tables(&monsters, &table, 1);
    // The same steps in a level without a monster system and in one with it.
    for (bool with_monsters : {false, true}) {
        world.monsters = with_monsters ? &monsters : nullptr;
        ASSERT_TRUE(enter("a.kv6", 0, 0));
        run(100);
        // The last round ended with no points, and the character is not renewed by the entry.
        ch.spell_points = 100;
        ASSERT_EQ(play_cast_spell(&world, &other), 1);
        run(50);
        EXPECT_EQ(world.teleport_map_request, 0) << "another spell: no map";
        ASSERT_EQ(play_cast_spell(&world, &recall), 1);
        // The request comes with the ticks after the cast, so a little time has to pass before it
        // is looked for.
        run(50);
        EXPECT_EQ(world.teleport_map_request, 1) << with_monsters;
        world.teleport_map_request = 0;  // what the front end does when it opens the map
        run(50);
        EXPECT_EQ(world.teleport_map_request, 0) << "asked once";
        ch.spell_points = 0;
        EXPECT_EQ(play_cast_spell(&world, &recall), 0);
        run(50);
        EXPECT_EQ(world.teleport_map_request, 0) << "too few spell points";
    }
    monsters_free(&monsters);
    world.monsters = nullptr;
}

TEST_F(PlayFixture, ReenteredLevelHasTheSameMonstersNoneDoubled)
{
    MonsterSystem monsters{};
    CreatureTable table = test_creatures();
    monsters_load_tables(&monsters, &table, 1);
    world.monsters = &monsters;
    TestLevelDesc &a = levels["a.kv6"];
    a.floor(-1500, -1500, 1500, 1500, 0);
    a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    for (i32 i = 0; i < 3; i++) a.file.flats.push_back(spawn_flat(700 + i, -600 + 600 * i, -10, 1200, 3));
    TestLevelDesc &b = levels["b.kv6"];
    b.floor(-500, -500, 500, 500, 0);
    b.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});

    ASSERT_TRUE(enter("a.kv6", 0, 0));
    ASSERT_EQ(monsters.count, 3u);
    run(200);
    // Both flags, the state of a monster that is dead and already taken out of play.
    monsters.monsters[1].dead = monsters.monsters[1].removed = 1;  // killed before leaving
    monsters.monsters[2].health = 7;
    f32 x0 = monsters.monsters[0].body.x, z2 = monsters.monsters[2].body.z;
    // The second round shows that leaving and returning again neither adds monsters nor loses more
    // of them.
    for (int round = 0; round < 2; round++) {
        ASSERT_TRUE(enter("b.kv6", 0, 1));
        EXPECT_EQ(monsters.count, 0u) << "the other level has none";
        ASSERT_TRUE(enter("a.kv6", 0, 1));
        // The removed monster is not brought back, so the one that was at index 2 is now at 1. The
        // checks below follow it there by its place, health and spawn flat.
        ASSERT_EQ(monsters.count, 2u) << "round " << round;
        EXPECT_FLOAT_EQ(monsters.monsters[0].body.x, x0);
        EXPECT_FLOAT_EQ(monsters.monsters[1].body.z, z2);
        EXPECT_EQ(monsters.monsters[1].health, 7);
        EXPECT_EQ(monsters.monsters[1].spawn_point, 2) << "it keeps its spawn flat";
    }
    // Entered anew (a new game), the level file's spawn comes back whole.
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    EXPECT_EQ(monsters.count, 3u);
    // A monster the level's logic takes out of play is gone, and stays so.
    play_thing_remove(&world, THING_MONSTER, 2);
    EXPECT_TRUE(monsters.monsters[2].removed);
    // The indices run from 0 to 2, so 3 is the first one past the end.
    play_thing_remove(&world, THING_MONSTER, 3);  // no such monster: nothing
    run(100);
    EXPECT_TRUE(monsters.monsters[2].removed);
    monsters_free(&monsters);
    world.monsters = nullptr;
}

TEST_F(PlayFixture, ARouteOfTurnsWalksAndJumpsEndsAlikeAtEveryFrameRate)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-5000, -5000, 5000, 5000, 0);
    // 40 units higher than the floor and laid over its far part, so the route has a change of
    // height in it.
    l.floor(-5000, 1200, 5000, 5000, -40);  // a ledge to jump onto
    l.file.views.push_back({0, 0, {0, -1, 0}, {0, 0, 0}, 64});
    // What is held over the route's time, in ms.
    auto hold = [](u32 t, PlayInput *in) {
        in->forward = t >= 200 && t < 5200;
        in->turn_right = t >= 1000 && t < 1700;
        in->turn_left = t >= 2500 && t < 3200;
        in->jump = t >= 3600 && t < 4300;
        in->left = t >= 5200 && t < 6000;
    };
    const f64 frames_ms[] = {1000.0 / 30, 1000.0 / 60, 1000.0 / 144, 1000.0 / 240, 0.7};
    f32 end[5][2];
    int k = 0;
    for (f64 frame : frames_ms) {
        ASSERT_TRUE(enter("a.kv6", 0, 0));
        run(500);
        // The input is wiped at the end of each round, so the rate has to be set again.
        input.turn_rate = 1.0f;
        u32 frames = (u32)std::ceil(7000.0 / frame);
        for (u32 i = 0; i < frames; i++) {
            hold((u32)(i * frame), &input);
            g_clock_ns += (u64)(frame * 1e6);
            play_tick(&world, &input, frame / 1000.0);
        }
        input = PlayInput{};
        // Time to land and come to rest before the place is noted.
        run(1000);
        EXPECT_TRUE(world.body.on_ground) << frame;
        end[k][0] = world.body.x;
        end[k][1] = world.body.z;
        k++;
    }
    EXPECT_GT(end[0][1], 500.0f);  // it went somewhere
    // The sounds of all five rounds are counted together: a key held for 700 ms must give one jump
    // and not one for every landing.
    EXPECT_EQ(std::count(g_sounds.begin(), g_sounds.end(), SOUND_JUMP), 5);  // and jumped once each time
    // Each rate is compared with the first, 30 frames a second.
    for (int i = 1; i < 5; i++) {
        EXPECT_NEAR(end[i][0], end[0][0], 4.0f) << frames_ms[i] << " ms frames";
        EXPECT_NEAR(end[i][1], end[0][1], 4.0f) << frames_ms[i] << " ms frames";
    }
}

TEST_F(PlayFixture, UseTalksToAMonsterThroughItsCreatureCodeAndLaysATouchSpellOnIt)
{
    TestLevelDesc &a = levels["a.kv6"];
    a.floor(-2000, -2000, 2000, 2000, 0);
    a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    CreatureTable table{};
    // Every kind gets a name and a sprite name, since the talk codes are built from the whole
    // table; kind 1 is then given the one that goes with the sk1 talk files.
    for (u32 k = 0; k < GX_CREATURE_KINDS; k++) {
        snprintf(table.kinds[k].name, sizeof table.kinds[k].name, "Kind%u", k);
        snprintf(table.kinds[k].sprite_names[0], GX_CREATURE_SPRITE_NAME, "k%02u00.kvi", k);
        table.kinds[k].values[1] = 500;
    }
    snprintf(table.kinds[1].sprite_names[0], GX_CREATURE_SPRITE_NAME, "sklk00.kvi");
    talk_codes_from_creatures(&world.talk_codes, &table);
    const char *files[] = {"sk1T.txt", "sk1B.txt"};
    talk_codes_stage_variants(&world.talk_codes, files, 2);
    MonsterSystem ms{};
    monsters_load_tables(&ms, &table, 1);
    world.monsters = &ms;
    // The far monster is made first, so index 1 is the near one: Use must choose by distance and
    // not by order.
    const f32 near_at[3] = {0, 0, 200}, far_at[3] = {0, 0, 600};
    ASSERT_NE(monster_create(&ms, 1, far_at, &world.collision), nullptr);
    ASSERT_NE(monster_create(&ms, 1, near_at, &world.collision), nullptr);
    run(20);

    ASSERT_TRUE(play_use_thing(&world));
    ASSERT_EQ(g_talks.size(), 1u);
    EXPECT_EQ(g_talks[0].speaker, "sk1");
    EXPECT_EQ(g_talks[0].creature, 1);
    EXPECT_EQ(g_talks[0].kind, (u32)THING_MONSTER);
    EXPECT_EQ(g_talks[0].index, 1u);
    EXPECT_EQ(g_talks[0].speaker_id, 100001);
    // One with nowhere to speak from and no talk files of its kind says nothing.
    table.kinds[2].values[1] = 500;
    ASSERT_NE(monster_create(&ms, 2, far_at, &world.collision), nullptr);
    play_talk_start(&world, THING_MONSTER, 2);
    // Started right after the silent monster, so a single new entry with index 1 proves that the
    // first call added nothing.
    play_talk_start(&world, THING_MONSTER, 1);
    ASSERT_EQ(g_talks.size(), 2u);
    EXPECT_EQ(g_talks[1].index, 1u);
    ms.monsters[2].removed = 1;
    // The nearer one gone, the other is too far to talk to.
    ms.monsters[1].removed = 1;
    // The monster at 600 is found, so the call is true, but only the message that it is too far
    // comes.
    EXPECT_TRUE(play_use_thing(&world));
    EXPECT_EQ(g_talks.size(), 2u);
    EXPECT_EQ(g_messages, 1);

    // A waiting touch spell goes onto the monster in reach instead.
    ms.monsters[1].removed = 0;
    Character ch;
    player_reset_defaults(&ch);
    ch.spell_points = ch.spell_points_max = 100;
    world.character = &ch;
    SpellRecord touch{};
    touch.number = 18;
    touch.element = ELEMENT_MAGIC;
    touch.delivery = DELIVERY_TOUCH;
    touch.magnitude_min = touch.magnitude_max = 40;
    touch.magnitude_level_div = 1;
    touch.cost = 5;
    touch.cost_skill = -1;
    ASSERT_EQ(play_cast_spell(&world, &touch), 1);
    // Beyond the touch's reach it stays waiting and Use talks instead.
    EXPECT_TRUE(play_use_thing(&world));
    // At 200 the monster is near enough to talk to but too far to touch, so the talk happens and
    // the spell is neither spent nor lost.
    EXPECT_EQ(g_talks.size(), 3u);
    EXPECT_EQ(effects_pending(&world.effects), 0);
    // Brought within the touch's reach: the same Use now spends the spell, and no talk is added.
    ms.monsters[1].body.z = 150;
    i32 before = ms.monsters[1].health;
    EXPECT_TRUE(play_use_thing(&world));
    EXPECT_EQ(effects_pending(&world.effects), 1);
    EXPECT_LE(ms.monsters[1].health, before);
    EXPECT_EQ(g_talks.size(), 3u);
    // The world must let go of the monsters and the character, both locals here, before they are
    // freed or go out of scope.
    world.monsters = nullptr;
    world.character = nullptr;
    monsters_free(&ms);
}
