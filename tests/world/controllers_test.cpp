/*
 * Drives the level controllers through their public calls on small levels made in memory. A test
 * describes objects and their logic records, writes them as a level file, parses that and builds
 * the controller set, then triggers controllers and steps them at chosen millisecond times. The
 * controllers, the queue of running ones and the carried player position sit in the shared set,
 * while sounds come back in a separate list. One test breaks a parsed record to see the build
 * refuse it, and another moves a body over a collision world in step with the controllers.
 */
#include "world/controllers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kv6_writer.h"
#include "world_fixture.h"

typedef std::vector<u8> Bytes;


// The id is the target object's id from the level data, not its index. Type 1 is an ordinary
// start; CarriesThePlayer passes 2 to get a target that carries the player.
static DemoKv6Logic link(i32 id, i32 type = 1)
{
    return DemoKv6Logic{"LINK", id, {}, type};
}

// Call add for the objects first, then build once, then use and run: build writes out the objects
// present at that moment, so a later add would not reach the set.
struct ControllerFixture : ::testing::Test {
    Arena arena;
    DemoKv6Level demo{};
    Bytes bytes;
    LevelFile level;
    ControllerSet set;
    ControllerSounds sounds;

    void SetUp() override
    {
        arena_init(&arena, 0);
        demo.models = {"door"};
    }
    void TearDown() override { arena_free(&arena); }
    // Returns the object's index, which the tests also use as its controller index. The id is
    // separate: the first object may have id 7 and index 0.
    u32 add(i32 id, std::vector<DemoKv6Logic> logic, i32 x = 0, i32 y = 0, i32 z = 0)
    {
        DemoKv6Object o{};
        o.id = id;
        o.pos[0] = x;
        o.pos[1] = y;
        o.pos[2] = z;
        o.logic = std::move(logic);
        demo.objects.push_back(o);
        return (u32)demo.objects.size() - 1;
    }
    // A failed ASSERT here leaves build but not the calling test, which then runs on with a set
    // that was not built.
    void build()
    {
        bytes = kv6_write_level(demo);
        ASSERT_EQ(kv6_parse_level(bytes.data(), bytes.size(), &arena, &level), STATUS_OK);
        ASSERT_EQ(controllers_build(&level, &arena, &set), STATUS_OK);
    }
    void use(u32 c, u32 now) { controller_trigger(&set, (i32)c, CONTROLLER_OP_USE, now, &sounds); }
    // Updates every 10 ms from `from` up to and including `to`.
    void run(u32 from, u32 to)
    {
        for (u32 t = from; t <= to; t += 10) controller_update(&set, t, &sounds);
    }
    f32 x(u32 c) const { return set.controllers[c].position[0]; }
};

TEST_F(ControllerFixture, DoorWithoutReversingFlagOpensOnce)
{
    // The move record holds x, y and z offsets and then a duration in milliseconds, so this is 100
    // units along x in 1000 ms. Record 121 carries the sound number, 55.
    u32 door = add(7, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {100, 0, 0, 1000}), kv6_stru(121, {55})});
    build();
    use(door, 0);
    ASSERT_EQ(sounds.count, 1u);
    EXPECT_EQ(sounds.sound[0], 55);
    EXPECT_TRUE(set.controllers[door].active);
    run(10, 500);
    // 500 of 1000 ms gives half of 100. The tolerance allows for rounding midway, while the end
    // position below must be exact.
    EXPECT_NEAR(x(door), 50, 0.5);
    EXPECT_NE(set.controllers[door].motion[0], 0);
    run(510, 1000);
    EXPECT_EQ(x(door), 100);
    EXPECT_FALSE(set.controllers[door].active);
    EXPECT_EQ(set.queue_count, 0u);
    use(door, 2000);
    // The sound list does not add up over calls: it held one entry after the first use and is
    // empty after this refused one.
    EXPECT_EQ(sounds.count, 0u);
    EXPECT_FALSE(set.controllers[door].active);
    run(2000, 3000);
    EXPECT_EQ(x(door), 100);
}

TEST_F(ControllerFixture, ReversingDoorRunsBackAndForth)
{
    u32 door = add(7, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {100, 0, -40, 1000}, "r")});
    build();
    // Uses come at 0, 2000, 4000 and 6000 ms, and each run lasts 1500 ms, so the 1000 ms move is
    // over before the next use reverses it.
    const f32 after[] = {100, 0, 100, 0};
    for (u32 i = 0; i < 4; i++) {
        use(door, i * 2000);
        run(i * 2000 + 10, i * 2000 + 1500);
        EXPECT_EQ(x(door), after[i]) << "use " << i;
        EXPECT_EQ(set.controllers[door].position[2], after[i] ? -40 : 0);
    }
}

TEST_F(ControllerFixture, TriggerNeedsOneOfItsOps)
{
    u32 plate = add(1, {kv6_ctrl(CONTROLLER_OP_TOUCH, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, 10, 0, 100})});
    build();
    // The plate lists Touch as its trigger, so Use leaves it idle although it has a move to run.
    use(plate, 0);
    EXPECT_FALSE(set.controllers[plate].active);
    controller_trigger(&set, (i32)plate, CONTROLLER_OP_TOUCH, 0, &sounds);
    EXPECT_TRUE(set.controllers[plate].active);
    controller_trigger(&set, 99, CONTROLLER_OP_TOUCH, 0, &sounds);  // out of range: ignored
}

TEST_F(ControllerFixture, LinksStartWithTheControllerOrAfterItsChain)
{
    // The lever's link starts the door at once, without waiting for the lever's own 100 ms move.
    // The door needs no trigger record for this.
    u32 lever = add(1, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, 0, 10, 100}), link(2)});
    u32 door = add(2, {kv6_ctrl(CONTROLLER_OP_MOVE, {100, 0, 0, 1000})});
    // The chain record's second value delays the link by 2000 ms: the target is still idle at 1990
    // and active at 2000, then needs 1000 ms more to arrive.
    u32 slow = add(3, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_CHAIN, {0, 2000}), link(4)});
    u32 far = add(4, {kv6_ctrl(CONTROLLER_OP_MOVE, {100, 0, 0, 1000})});
    build();
    use(lever, 0);
    use(slow, 0);
    EXPECT_TRUE(set.controllers[door].active);
    EXPECT_FALSE(set.controllers[far].active);
    run(10, 1990);
    EXPECT_EQ(x(door), 100);
    EXPECT_FALSE(set.controllers[far].active);
    run(2000, 2000);
    EXPECT_TRUE(set.controllers[far].active);
    run(2010, 3500);
    EXPECT_EQ(x(far), 100);
    EXPECT_FALSE(set.controllers[slow].active);
}

TEST_F(ControllerFixture, SpentDoorDoesNotRunItsLinksAgain)
{
    u32 lever = add(1, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, 0, 10, 100}), link(2)});
    // The gate has the reversing flag, so a second start would send it from 100 back to 0. Staying
    // at 100 proves that the spent lever did not pass the trigger on.
    u32 gate = add(2, {kv6_ctrl(CONTROLLER_OP_MOVE, {100, 0, 0, 500}, "R")});
    build();
    use(lever, 0);
    run(10, 1000);
    EXPECT_EQ(x(gate), 100);
    use(lever, 2000);  // the lever has run its once: the gate stays open
    EXPECT_FALSE(set.controllers[gate].active);
    run(2010, 3000);
    EXPECT_EQ(x(gate), 100);
}

TEST_F(ControllerFixture, LoopingLiftGoesUpAndDown)
{
    u32 lift = add(5, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -100, 0, 1000}, "C")});
    build();
    use(lift, 0);
    // One leg takes 1000 ms, so 1500 is halfway back and 2000 is the start again. Being active at
    // both ends shows that the loop needs no new trigger.
    const struct { u32 t; f32 y; } at[] = {{500, -50}, {1000, -100}, {1500, -50}, {2000, 0}, {2500, -50}, {3000, -100}};
    u32 from = 10;
    for (const auto &a : at) {
        run(from, a.t);
        // Continuing one step after the last time keeps the updates 10 ms apart and repeats none.
        from = a.t + 10;
        EXPECT_NEAR(set.controllers[lift].position[1], a.y, 0.5) << a.t;
        EXPECT_TRUE(set.controllers[lift].active);
    }
}

TEST_F(ControllerFixture, SeventeenthSoundIsDropped)
{
    std::vector<DemoKv6Logic> main = {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {1, 0, 0, 10}),
                                      kv6_stru(121, {1})};
    // The links name ids 100 to 115, whose sounds are 2 to 17. With the first controller's sound 1
    // that makes 17 for 16 places, so sound 17 is lost and the last kept is 16.
    for (i32 i = 0; i < 16; i++) main.push_back(link(100 + i));
    u32 first = add(1, main);
    for (i32 i = 0; i < 16; i++) add(100 + i, {kv6_ctrl(CONTROLLER_OP_MOVE, {1, 0, 0, 10}), kv6_stru(121, {2 + i})});
    build();
    use(first, 0);
    ASSERT_EQ(sounds.count, CONTROLLER_SOUND_MAX);
    EXPECT_EQ(sounds.sound[0], 1);
    EXPECT_EQ(sounds.sound[15], 16);
    EXPECT_EQ(set.queue_count, 17u);  // all of them run; only the sound is dropped
}

TEST_F(ControllerFixture, StartsAtItsEndAndRotationsWrap)
{
    // Record 120 puts the object at the far end of its move when the set is built: z is 0 in the
    // file and 64 here. It is marked as changed before any update has run.
    u32 shut = add(1, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, 0, 64, 100}, "R"),
                       kv6_stru(120, {})}, 10, 0, 0);
    u32 wheel = add(2, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_ROTATE, {0, 1536, 0, 1000}, "R")});
    build();
    EXPECT_EQ(set.controllers[shut].position[2], 64);
    EXPECT_TRUE(set.controllers[shut].changed);
    use(shut, 0);  // runs back to the file position
    run(10, 200);
    EXPECT_EQ(set.controllers[shut].position[2], 0);
    use(wheel, 0);
    run(10, 1000);
    EXPECT_EQ(set.controllers[wheel].angles[1], 1536);
    use(wheel, 2000);
    run(2010, 2500);
    // 500 of the 1000 ms back from 1536 leaves 768.
    EXPECT_EQ(set.controllers[wheel].angles[1], 768);
    run(2510, 3000);
    EXPECT_EQ(set.controllers[wheel].angles[1], 0);
    EXPECT_EQ(controller_find(&set, CONTROLLER_KIND_OBJECT, wheel), (i32)wheel);
    EXPECT_EQ(controller_find_id(&set, 2), (i32)wheel);
    EXPECT_EQ(controller_find_id(&set, 3), -1);
}

TEST_F(ControllerFixture, CarriesThePlayer)
{
    // The link's type 2 is what makes its target carry the player.
    u32 pad = add(1, {kv6_ctrl(CONTROLLER_OP_USE, {}), link(2, 2)});
    u32 beam = add(2, {kv6_ctrl(CONTROLLER_OP_MOVE, {0, 0, 500, 1000})}, 100, 0, 100);
    (void)pad;
    build();
    ASSERT_TRUE(set.controllers[beam].carries_player);
    set.player[0] = 3;
    set.player[1] = 4;
    set.player[2] = 5;
    controller_trigger(&set, (i32)beam, CONTROLLER_OP_USE, 0, &sounds);  // no Use op of its own
    EXPECT_FALSE(set.controllers[beam].active);
    use(pad, 0);
    EXPECT_TRUE(set.controllers[beam].active);
    EXPECT_TRUE(sounds.player_moved);
    // Starting the beam puts the player at the beam's own place at once, x going from 3 to 100.
    // From z 100 the 500 unit move then ends at 600.
    EXPECT_EQ(set.player[0], 100);
    run(10, 1000);
    EXPECT_EQ(set.player[2], 600);
    EXPECT_EQ(set.controllers[beam].position[2], 100);  // the thing itself stays
}

TEST_F(ControllerFixture, MalformedLogicFailsTheBuild)
{
    demo.objects.push_back(DemoKv6Object{});
    DemoKv6Logic broken{"LINK", 1, {}, 0};
    demo.objects.back().logic.push_back(broken);
    Bytes raw = kv6_write_level(demo);
    // Cut the LINK's IDNB to two bytes by hand: the record is then invalid.
    LevelFile lf;
    ASSERT_EQ(kv6_parse_level(raw.data(), raw.size(), &arena, &lf), STATUS_OK);
    Bytes bad = kv6_chunk("LINK", kv6_chunk("IDNB", {1, 0}));
    // The record now points into bad, so bad has to live until the build has returned.
    lf.objects[0].raw.data = bad.data();
    lf.objects[0].raw.length = (u32)bad.size();
    EXPECT_EQ(controllers_build(&lf, &arena, &set), STATUS_MALFORMED_DATA);
}

// A lift carrying a body up, ridden the way the play tick rides it: the
// body takes the lift's motion, moves, then the lift updates and its
// collision object follows.
TEST_F(ControllerFixture, BodyRidesALiftAndAPlatform)
{
    // Negative y is up, so this lift rises 200 units in 2000 ms.
    u32 lift = add(1, {kv6_ctrl(CONTROLLER_OP_TOUCH, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -200, 0, 2000}, "R")}, 0, 0, 0);
    u32 raft = add(2, {kv6_ctrl(CONTROLLER_OP_TOUCH, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {300, 0, 0, 1500})}, 0, 0, 500);
    build();
    TestLevel tl;
    tl.floor(-1000, -1000, 1000, 1000, 100);  // the ground, 100 below both
    // Collision objects are numbered in the order they are added, and the last box argument picks
    // one. They must follow the controllers' order, lift 0 and raft 1, for ground_object to match.
    tl.object(0, 0, 0);
    tl.object(0, 0, 500);
    tl.box(-60, 0, -60, 60, 100, 60, 0, 0);  // the lift's slab, top at 0
    tl.box(-60, 0, -60, 60, 100, 60, 0, 1);
    CollisionWorld world;
    ASSERT_EQ(tl.build(&arena, &world), STATUS_OK);

    for (u32 which : {lift, raft}) {
        Body body;
        f32 start[3] = {0, -1, which == lift ? 0.0f : 500.0f};
        body_init(&body, start, 0);
        MoverStats stats{50, 50, 0, 0, 0};
        MoveInput in{};
        BodyMoveResult r;
        // The raft's clock starts at 10000, after the lift's last update at 2500, so time in the
        // shared set never runs backwards.
        u32 now = which == lift ? 0 : 10000;
        // The body starts 1 unit above the slab. This first move settles it there and sets
        // ground_object, which controller_ride depends on in the loop.
        body_move(&body, &stats, &world, &in, 10, &r);
        ASSERT_EQ(body.ground_object, (i32)which);
        controller_trigger(&set, (i32)which, CONTROLLER_OP_TOUCH, now, &sounds);
        for (u32 t = 10; t <= 2500; t += 10) {
            controller_ride(&set, &body);
            body_move(&body, &stats, &world, &in, 10, &r);
            controller_update(&set, now + t, &sounds);
            controller_place_collision(&set, &world);
        }
        EXPECT_EQ(body.ground_object, (i32)which);
        EXPECT_TRUE(body.on_ground);
        if (which == lift) {
            EXPECT_NEAR(body.y, -200, 1.0);
            EXPECT_NEAR(body.z, 0, 0.01);
        } else {
            EXPECT_NEAR(body.x, 300, 1.0);
            EXPECT_NEAR(body.y, 0, 0.5);
        }
    }
}

TEST_F(ControllerFixture, TriggerRecordTargetSendsTheMoveThere)
{
    // The Use record's values are a place to go to, not an offset. They replace the move's 999,
    // and the move still supplies the 1000 ms.
    u32 mover = add(1, {kv6_ctrl(CONTROLLER_OP_USE, {40, -20, 300}), kv6_ctrl(CONTROLLER_OP_MOVE, {999, 0, 0, 1000})}, 10, 0, 0);
    u32 plain = add(2, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {30, 0, 0, 1000})}, 10, 0, 0);
    build();
    use(mover, 0);
    use(plain, 0);
    run(10, 500);
    EXPECT_NEAR(x(mover), 25, 0.5);  // halfway from 10 to 40
    run(510, 1000);
    EXPECT_EQ(x(mover), 40);
    EXPECT_EQ(set.controllers[mover].position[1], -20);
    EXPECT_EQ(set.controllers[mover].position[2], 300);
    // Without a target the offset counts from the start: 10 + 30 = 40.
    EXPECT_EQ(x(plain), 40);  // an all-zero trigger record sets no target
}
