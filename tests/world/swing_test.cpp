/*
 * Checks the state machine that times weapon swings, bow shots and the readying and putting away
 * of weapons. Driver owns the machine, its input and a clock; a test readies a weapon, changes the
 * input or queues a swing, then steps the clock on and looks at the state and at the times of the
 * flags. Input changes take effect at the next step, so tests often advance by a single
 * millisecond to see the reaction.
 */
#include "world/swing.h"

#include <gtest/gtest.h>

#include <vector>

// Steps the machine one millisecond at a time and notes when each flag came.
struct Driver {
    SwingState s;
    SwingInput in{0, 0, 0, 0, 50};
    u32 now = 0;
    std::vector<u32> strikes, aways, arrows;

    // The machine has to be reset before the first step or ready call.
    Driver() { swing_reset(&s); }
    // Runs up to and including t and returns the flags of all steps together; a t not after now
    // does nothing. The fine steps make the noted times exact to the millisecond.
    u32 step_to(u32 t)
    {
        u32 all = 0;
        while (now < t) {
            now++;
            u32 f = swing_step(&s, now, &in);
            if (f & SWING_STRIKE) strikes.push_back(now);
            if (f & SWING_AWAY) aways.push_back(now);
            if (f & SWING_ARROW) arrows.push_back(now);
            all |= f;
        }
        return all;
    }
    // Readies a sword and waits until it stands idle.
    void ready_sword(i32 kind = 2)
    {
        // Readying is over well within this second. A failed ASSERT here leaves just this helper,
        // not the test that called it.
        swing_ready(&s, kind, now, 0);
        step_to(now + 1000);
        ASSERT_EQ(s.state, SWING_IDLE);
    }
};

TEST(Swing, SwingStrikesOnceJustPastItsHalf)
{
    struct Case {
        i32 power, delay;
    };
    for (Case c : {Case{300, 0}, Case{400, 0}, Case{300, 100}}) {
        SCOPED_TRACE(c.power);
        Driver d;
        d.ready_sword();
        ASSERT_TRUE(swing_queue(&d.s, SWING_CHOP, c.power));
        EXPECT_FALSE(swing_queue(&d.s, SWING_THRUST, 300)) << "a second swing while one is queued";
        // The idle state runs out, then the 75 ms lead-in.
        while (d.s.state != SWING_CHOP) d.step_to(d.now + 1);
        // The first millisecond in which the swing's state is seen, from which the strike is
        // counted.
        u32 start = d.now;
        // The delay stretches the swing already running: 300 + 100 strikes at 400 / 2 + 1 = 201
        // ms, as a plain 400 does, and not at 151.
        d.s.delay = c.delay;
        i32 total = c.power + c.delay;
        d.step_to(start + (u32)total + 10);
        ASSERT_EQ(d.strikes.size(), 1u);
        EXPECT_EQ(d.strikes[0], start + (u32)total / 2 + 1);
        EXPECT_EQ(d.s.state, SWING_RECOVER);
    }
}

TEST(Swing, OneLongStepStrikesAndRecoversAtOnce)
{
    Driver d;
    d.ready_sword();
    swing_queue(&d.s, SWING_SLASH_RIGHT, 300);
    while (d.s.state != SWING_SLASH_RIGHT) d.step_to(d.now + 1);
    // A single step of 450 ms passes both the middle and the end of a 300 ms swing. The strike
    // must still be reported, and the next step must not repeat it. Calling swing_step directly
    // leaves d.now where it was.
    u32 f = swing_step(&d.s, d.now + 450, &d.in);
    EXPECT_EQ(f, SWING_STRIKE);
    EXPECT_EQ(d.s.state, SWING_RECOVER);
    EXPECT_EQ(swing_step(&d.s, d.now + 451, &d.in), 0u);
}

// Walking is cut short by a queued swing, whereas standing idle first runs to its end.
TEST(Swing, QueuedFromWalkingTheLeadInStartsAtTheNextStep)
{
    Driver d;
    d.ready_sword();
    d.in.moved = 1;
    d.step_to(d.now + 5);
    ASSERT_EQ(d.s.state, SWING_WALK);
    ASSERT_TRUE(swing_queue(&d.s, SWING_THRUST, 400));
    EXPECT_TRUE(d.s.cut_short);
    d.step_to(d.now + 1);
    EXPECT_EQ(d.s.state, SWING_LEAD_IN);
}

// The weapon stays down for as long as the input says blocked, and starts to rise one step after
// that clears.
TEST(Swing, WallLowersHoldsAndRaisesTheWeapon)
{
    Driver d;
    d.ready_sword();
    d.in.blocked = 1;
    d.step_to(d.now + 1);
    EXPECT_EQ(d.s.state, SWING_LOWER);
    d.step_to(d.now + 2000);
    EXPECT_EQ(d.s.state, SWING_HELD_LOW) << "held while the wall stays";
    d.in.blocked = 0;
    d.step_to(d.now + 1);
    EXPECT_EQ(d.s.state, SWING_RAISE);
    d.step_to(d.now + 200);
    EXPECT_EQ(d.s.state, SWING_IDLE);
    EXPECT_TRUE(d.strikes.empty());
}

// At the wall the input stays blocked throughout, so the wish to lower the weapon competes with
// the put-away, which has to win.
TEST(Swing, PutAwayEndsWithTheAwayFlagAndIsNeverLostAtAWall)
{
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall);
        Driver d;
        d.ready_sword();
        if (wall) {
            d.in.blocked = 1;
            d.step_to(d.now + 600);
            ASSERT_EQ(d.s.state, SWING_HELD_LOW);
        }
        ASSERT_EQ(swing_put_away(&d.s, 5, false, d.now), 1);
        d.step_to(d.now + 1);
        EXPECT_EQ(d.s.queued == SWING_PUT_AWAY || d.s.state == SWING_PUT_AWAY, true)
            << "the lowering never replaces a put-away";
        d.step_to(d.now + 1700);
        // The flag comes once and leaves the hand empty; readying the next weapon is a separate
        // call.
        ASSERT_EQ(d.aways.size(), 1u);
        EXPECT_EQ(d.s.weapon, -1);
        // Readying clears the queue but keeps the swing powers.
        d.s.power[SWING_CHOP] = 280;
        swing_ready(&d.s, 5, d.now, 0);
        EXPECT_EQ(d.s.queued, -1);
        EXPECT_EQ(d.s.power[SWING_CHOP], 280);
    }
}

// A refusal, whether it returns 0 or 2, leaves the queue at -1 and the sword in hand.
TEST(Swing, PutAwayRefusals)
{
    Driver d;
    EXPECT_EQ(swing_put_away(&d.s, 3, true, 0), 0) << "nothing in hand";
    d.ready_sword();
    EXPECT_EQ(swing_put_away(&d.s, 9, false, d.now), 2) << "a bow without arrows";
    EXPECT_EQ(swing_put_away(&d.s, 9, true, d.now), 0);
    EXPECT_EQ(swing_put_away(&d.s, -1, true, d.now), 0);
    EXPECT_EQ(d.s.queued, -1);
    swing_ready(&d.s, -1, d.now, 0);
    EXPECT_EQ(d.s.weapon, -1) << "readying -1 readies nothing";
}

TEST(Swing, BowWaitsShootsSinksAndRisesAtTheSpeedsRate)
{
    struct Case {
        i32 speed;
        u32 low_ms;   // 711 units down at 512 per r ms
        u32 next_ms;  // below the low mark, then 712 units up at 512 a second
    };
    // Speed shortens just the sinking: 711 * 1000 / 512 = 1388.7 gives 1389 ms at speed 50, and
    // with 500 in place of 1000, 694.3 gives 695 at speed 100. The rise takes about 1392 ms in
    // both.
    for (Case c : {Case{50, 1389, 2782}, Case{100, 695, 2087}}) {
        SCOPED_TRACE(c.speed);
        Driver d;
        d.in.speed = c.speed;
        swing_ready(&d.s, 9, 0, 2000);
        ASSERT_TRUE(d.s.missile);
        // Fire stays held to the end, so the second arrow leaves as soon as the bow is ready
        // again.
        d.in.fire = 1;
        d.step_to(2000);
        EXPECT_TRUE(d.arrows.empty()) << "nothing while the extra time runs";
        d.step_to(2001);
        ASSERT_EQ(d.arrows.size(), 1u);
        u32 shot = d.now;
        EXPECT_EQ(d.s.bow_angle, 2047);
        while (d.s.bow_angle != BOW_LOW_ANGLE) d.step_to(d.now + 1);
        // The wait above ends on an exact match, so the sinking angle must stop at the low mark
        // and not step past it.
        EXPECT_EQ(d.now - shot, c.low_ms);
        d.step_to(d.now + 3000);
        ASSERT_GE(d.arrows.size(), 2u);
        EXPECT_EQ(d.arrows[1] - shot, c.next_ms);
    }
}

// Fire is held during the wall part and released before the wall goes, so a press remembered from
// the wall would show up as an arrow.
TEST(Swing, BowAtAWallWaitsLowAndShootsOnlyOnAPress)
{
    Driver d;
    swing_ready(&d.s, 8, 0, 0);
    d.in.blocked = 1;
    d.in.fire = 1;
    d.step_to(3000);
    EXPECT_TRUE(d.arrows.empty());
    EXPECT_EQ(d.s.bow_angle, BOW_LOW_ANGLE);
    d.in.blocked = 0;
    d.in.fire = 0;
    d.step_to(6000);
    EXPECT_EQ(d.s.bow_angle, 0) << "back at rest";
    EXPECT_TRUE(d.arrows.empty()) << "no press, no shot";
    d.in.pacified = 1;
    d.in.fire = 1;
    // Ten milliseconds are enough: a bow at rest that may shoot does so on its first step.
    d.step_to(6010);
    EXPECT_TRUE(d.arrows.empty()) << "pacified";
}
