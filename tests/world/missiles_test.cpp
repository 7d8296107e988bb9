/*
 * Checks arrows from the shot to the hit: the limited slots, direction, hit radius, range, walls,
 * luck and damage. Flight holds the slots, the shot, the player's position and the random state,
 * and its fly() fires one arrow and steps it until its slot is free again, gathering the hits of
 * each frame. Tests that need to look at the arrow between steps call missile_fire and
 * missiles_step themselves. Monsters are bare bodies, and only the wall test builds a collision
 * world.
 */
#include "world/missiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "world_fixture.h"

// Everything but the body and visible stays zero, so the monster is neither dead nor removed and
// an arrow can hit it.
static Monster standing_at(f32 x, f32 y, f32 z)
{
    Monster m{};
    f32 p[3] = {x, y, z};
    body_init(&m.body, p, 0);
    m.visible = 1;
    return m;
}

struct Flight {
    Missile missiles[MISSILE_SLOTS];
    MissileShot shot{9, 2, 8, 40, 3, 70};
    RngState rng = 21;
    f32 player[3] = {0, -60, 0};
    Flight() { missiles_clear(missiles); }
    // One arrow along +z from the player, flown in 16 ms frames until it
    // ends; the hits it made.
    std::vector<MissileHit> fly(const CollisionWorld *world, std::vector<Monster> &monsters, u32 frames = 400,
                                f32 walk = 0)
    {
        EXPECT_EQ(missile_fire(missiles, &shot, player, 0, 0, nullptr, 4), 1);
        std::vector<MissileHit> hits;
        // Only slot 0 is watched, so the slots must be empty when fly() is called. With frames = 0
        // the arrow is fired and left unstepped.
        for (u32 f = 0; f < frames && missiles[0].in_use; f++) {
            MissileHits out{};
            player[2] += walk;
            missiles_step(missiles, 16, world, monsters.empty() ? nullptr : monsters.data(),
                          (u32)monsters.size(), player, &rng, &out);
            hits.insert(hits.end(), out.hits, out.hits + out.count);
        }
        return hits;
    }
};

TEST(Missiles, SeventeenthArrowIsNotShot)
{
    Flight f;
    for (u32 i = 0; i < MISSILE_SLOTS; i++) EXPECT_EQ(missile_fire(f.missiles, &f.shot, f.player, 0, i, nullptr, 1), 1);
    // Every slot is taken now, so the shot is refused with 0 and no flying arrow is replaced.
    EXPECT_EQ(missile_fire(f.missiles, &f.shot, f.player, 0, 0, nullptr, 1), 0);
    // The direction is the unit vector of (sin heading, sin pitch, cos heading).
    Missile *m = &f.missiles[4];
    f32 len = m->dir[0] * m->dir[0] + m->dir[1] * m->dir[1] + m->dir[2] * m->dir[2];
    EXPECT_NEAR(len, 1, 1e-5);
    // Emptying the slots makes the next arrow land in slot 0, where the checks below look for it.
    missiles_clear(f.missiles);
    // Pitch comes before heading. 512 acts as a quarter turn and 256 as an eighth, giving (1,
    // 0.7071, 0) before scaling; its length is sqrt(1 + 0.5) = sqrt(1.5), which each part is
    // divided by.
    missile_fire(f.missiles, &f.shot, f.player, 256, 512, nullptr, 1);
    EXPECT_NEAR(f.missiles[0].dir[0], 1 / sqrtf(1.5f), 1e-5);
    EXPECT_NEAR(f.missiles[0].dir[1], 0.70710678f / sqrtf(1.5f), 1e-5);
    EXPECT_NEAR(f.missiles[0].dir[2], 0, 1e-5);
}

TEST(Missiles, HitsAMonsterWithinEightyUnitsOfThePath)
{
    for (f32 side : {0.0f, 79.0f, 81.0f}) {
        SCOPED_TRACE(side);
        Flight f;
        // The monster stands at the arrow's own height, so side alone is its distance from the
        // path.
        std::vector<Monster> monsters = {standing_at(side, -60, 600)};
        std::vector<MissileHit> hits = f.fly(nullptr, monsters);
        if (side < 80) {
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0].monster, 0);
            EXPECT_EQ(hits[0].shot.weapon_kind, 9);
            EXPECT_EQ(hits[0].ammo_material, 4);
            EXPECT_FALSE(f.missiles[0].in_use);
        } else {
            EXPECT_TRUE(hits.empty());
        }
    }
    // Dead, removed or unseen monsters are not in the way.
    for (int which = 0; which < 3; which++) {
        Flight f;
        // The toggle below turns dead or removed on, or visible off, so each pass changes a single
        // flag of a monster that would otherwise be hit.
        std::vector<Monster> monsters = {standing_at(0, -60, 600)};
        (which == 0 ? monsters[0].dead : which == 1 ? monsters[0].removed : monsters[0].visible) ^= 1;
        EXPECT_TRUE(f.fly(nullptr, monsters).empty()) << which;
    }
}

TEST(Missiles, FliesItsRangeFromThePlayerEvenWhenFollowed)
{
    for (f32 walk : {0.0f, 10.0f}) {
        Flight f;
        std::vector<Monster> none;
        u32 frames = 0;
        f.fly(nullptr, none, 0);  // fired, not stepped
        f32 last_z = 0;
        while (f.missiles[0].in_use && frames < 2000) {
            // Read before the step, so after the loop it holds where the arrow was when its final
            // step began.
            last_z = f.missiles[0].pos[2];
            f.player[2] += walk;
            MissileHits out{};
            missiles_step(f.missiles, 16, nullptr, nullptr, 0, f.player, &f.rng, &out);
            frames++;
        }
        EXPECT_FALSE(f.missiles[0].in_use);
        // The range is measured from where the player is now, not from where the arrow was fired.
        // last_z misses the final step and the player's last walk, hence a tolerance of one 16 ms
        // step plus walk.
        EXPECT_NEAR(last_z - f.player[2], MISSILE_RANGE, 16 * MISSILE_SPEED + walk) << walk;
    }
}

// The step that would carry an arrow past its range ends there: a monster
// just beyond what an arrow at the range can reach is never hit, however
// long the frames.
TEST(Missiles, TheLastStepStopsAtTheRange)
{
    for (u32 dt : {16u, 100u}) {
        Flight f;
        // Five units beyond the reach of an arrow that stops exactly at the range; a final step of
        // full length, above all at 100 ms, could come close enough to hit.
        std::vector<Monster> monsters = {standing_at(0, -60, MISSILE_RANGE + MISSILE_HIT_RADIUS + 5)};
        ASSERT_EQ(missile_fire(f.missiles, &f.shot, f.player, 0, 0, nullptr, 4), 1);
        f32 farthest = 0;
        u32 hits = 0;
        for (u32 frames = 0; f.missiles[0].in_use && frames < 2000; frames++) {
            MissileHits out{};
            missiles_step(f.missiles, dt, nullptr, monsters.data(), 1, f.player, &f.rng, &out);
            hits += out.count;
            // Positions count only while the arrow flies; the final step is covered by the check
            // on hits. The half unit allowed below is for rounding.
            if (f.missiles[0].in_use) farthest = std::max(farthest, f.missiles[0].pos[2]);
        }
        EXPECT_EQ(hits, 0u) << dt;
        EXPECT_LE(farthest, MISSILE_RANGE + 0.5f) << dt;
        EXPECT_FALSE(f.missiles[0].in_use) << dt;
    }
}

TEST(Missiles, WallEndsTheFlightAndTheLuckyOnesStay)
{
    Arena arena;
    arena_init(&arena, 0);
    TestLevel level;
    // The wall's near face is at z = 800 and spans the arrow's line at x = 0, y = -60, with the
    // monster 200 units behind that face.
    level.box(-200, -300, 800, 200, 0, 820);
    CollisionWorld world;
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    Flight f;
    std::vector<Monster> beyond = {standing_at(0, -60, 1000)};
    EXPECT_TRUE(f.fly(&world, beyond).empty());
    EXPECT_FALSE(f.missiles[0].in_use);
    // The slot is free by now but still holds the position where the flight ended.
    EXPECT_LT(f.missiles[0].pos[2], 800) << "stopped short of the wall";
    arena_free(&arena);

    // Roughly half the arrows that hit are lucky.
    i32 lucky = 0, hits = 0;
    for (int i = 0; i < 400; i++) {
        Flight g;
        // A seed of its own for each arrow; with the default one, all 400 would draw the same
        // luck.
        g.rng = (RngState)(i + 1);
        std::vector<Monster> m = {standing_at(0, -60, 200)};
        for (const MissileHit &h : g.fly(nullptr, m)) {
            hits++;
            lucky += h.lucky;
        }
    }
    // Each arrow must hit exactly once, or the share below would be taken over the wrong number.
    ASSERT_EQ(hits, 400);
    // Passes for 164 to 228 lucky arrows out of 400.
    EXPECT_NEAR(lucky / 400.0, 0.49, 0.08);
}

TEST(Missiles, DamageOfAHit)
{
    struct Case {
        MissileShot shot;
        i32 material, armour, want;
    };
    // The draw bonus is (80 - 70) / 5 = 2 for kind 9 and (80 - 60) / 5 = 4 for kind 8. Armour
    // comes off last and the result is not held at zero: 14 - 20 = -6.
    const Case cases[] = {
        // base 3 + 5 x 140 / 100 + 4 - 2 = 12, the long bow's draw (80 - 70) / 5 adds 2.
        {{9, 5, 5, 40, 3, 80}, 4, 0, 14},
        {{8, 5, 5, 40, 3, 80}, 4, 0, 16},   // the short bow counts from 60
        {{15, 5, 5, 40, 3, 80}, 4, 0, 12},  // no bow: no draw
        {{9, 5, 5, 40, 3, 80}, 4, 20, -6},  // armour swallows it
    };
    for (const Case &c : cases) {
        // Seeded afresh, so no case depends on the draws of the one before it.
        RngState rng = 1;
        EXPECT_EQ(missile_damage(&c.shot, c.material, c.armour, &rng), c.want) << c.shot.weapon_kind;
    }
}
