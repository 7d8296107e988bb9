// What level objects and floors do to the character's health and spell
// points in play: restoring pools stood on, harmful floors under the feet at
// any frame length, and the death that follows.
#include "play_fixture.h"

namespace {

constexpr i32 STRU_POOL_HEALTH = 110;
constexpr i32 STRU_POOL_SPELL = 111;

struct HealthFixture : PlayFixture {
    Character ch{};
    void SetUp() override
    {
        PlayFixture::SetUp();
        player_reset_defaults(&ch);
        ch.health_max = 200;
        ch.spell_points_max = 80;
        ch.health = 50;
        ch.spell_points = 10;
        world.character = &ch;
    }
    // Walks forward (or back) until the body stands on the object (or off
    // it), then stands still a moment.
    void walk_until_on(i32 object, bool on)
    {
        u8 *key = on ? &input.forward : &input.backward;
        *key = 1;
        for (int i = 0; i < 200 && (world.body.ground_object == object) != on; i++) run(20);
        *key = 0;
        run(100);
    }
};

// Level a: the start on plain floor, a low slab 300 ahead holding a pool.
u32 pool_level(TestLevelDesc *l, std::vector<DemoKv6Logic> logic)
{
    l->floor(-500, -500, 500, 800, 0);
    l->file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    return l->object("pool", 0, 0, 300, std::move(logic), 64, -8, 0, 64);
}

TEST_F(HealthFixture, APoolStoodOnRestoresItsKindByItsPercentOnceAMinute)
{
    struct Case {
        std::vector<DemoKv6Logic> logic;
        i32 health, spell_points;  // afterwards
    };
    const Case cases[] = {
        {{kv6_stru(STRU_POOL_HEALTH, {25})}, 100, 10},                                   // 25% of 200
        {{kv6_stru(STRU_POOL_SPELL, {50})}, 50, 50},                                     // 50% of 80
        {{kv6_stru(STRU_POOL_HEALTH, {90}), kv6_stru(STRU_POOL_SPELL, {50})}, 200, 10},  // health wins; capped
        {{kv6_stru(STRU_POOL_SPELL, {-200})}, 50, 0},                                    // a draining pool stops at 0
    };
    for (const Case &c : cases) {
        levels.clear();
        u32 pool = pool_level(&levels["a.kv6"], c.logic);
        ch.health = 50;
        ch.spell_points = 10;
        ASSERT_TRUE(enter("a.kv6", 0, 0));
        run(200);
        EXPECT_EQ(ch.health, 50);
        walk_until_on((i32)pool, true);
        ASSERT_EQ(world.body.ground_object, (i32)pool);
        EXPECT_EQ(ch.health, c.health);
        EXPECT_EQ(ch.spell_points, c.spell_points);
        u32 now = play_now(&world);
        EXPECT_GT(world.objects.usable_again[pool], now);  // used: hidden for a minute
        EXPECT_LE(world.objects.usable_again[pool], now + RESTORE_POOL_MS);
        // Stepping off and on again within the minute restores nothing.
        ch.health = 50;
        ch.spell_points = 10;
        walk_until_on((i32)pool, false);
        walk_until_on((i32)pool, true);
        ASSERT_EQ(world.body.ground_object, (i32)pool);
        EXPECT_EQ(ch.health, 50);
        EXPECT_EQ(ch.spell_points, 10);
    }
}

// Three seconds on lava at each frame length: what the character loses for
// each set of defences, the same loss at every frame length.
TEST_F(HealthFixture, HarmfulFloorHarmsThroughFireResistanceAlikeAtEveryFrameLength)
{
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0, "LAVA00");
    l.file.views.push_back({0, 0, {0, -1, 0}, {0, 0, 0}, 64});
    enum { NONE, WEAK, IMMUNE, SHIELD, RESISTS, LOW, FEEBLE, DEFENCES };
    const f64 frames_ms[] = {20, 1000.0 / 30, 1000.0 / 144, 0.7, 100};
    i32 lost[DEFENCES][5];
    for (int d = 0; d < DEFENCES; d++) {
        for (int f = 0; f < 5; f++) {
            player_reset_defaults(&ch);
            ch.health = ch.health_max = 1000;
            ch.attributes[ATTR_WILLPOWER] = d == FEEBLE ? 3 : 50;  // a floor of 10 counts
            if (d == WEAK) ch.critical_weakness = element_bit(ELEMENT_FIRE);
            if (d == IMMUNE) ch.immune = element_bit(ELEMENT_FIRE);
            if (d == SHIELD) {  // the fire shield, an effect lasting the run
                ch.effects[0].spell = 2;
                ch.effects[0].flags = 1u << EFFECT_FLAG_ELEMENT_SHIELD_SHIFT;
                ch.effects[0].until = 100000000;
            }
            if (d == RESISTS) ch.resists = element_bit(ELEMENT_FIRE);
            if (d == LOW) ch.low_tolerance = element_bit(ELEMENT_FIRE);
            RngState rng = 12345;
            world.rng = &rng;
            ASSERT_TRUE(enter("a.kv6", 0, 0));
            ch.immune |= element_bit(ELEMENT_FIRE);  // landing costs nothing
            run(400);
            ASSERT_TRUE(world.body.on_ground);
            ch.immune = d == IMMUNE ? element_bit(ELEMENT_FIRE) : 0;
            world.floor_damage_rest = 0;
            world.floor_harm_rest = 0;
            ch.health = 1000;
            rng = 777;
            f64 frame = frames_ms[f];
            for (u32 i = 0; i < (u32)std::llround(3000.0 / frame); i++) {
                g_clock_ns += (u64)std::llround(frame * 1e6);
                play_tick(&world, &input, frame / 1000.0);
            }
            lost[d][f] = 1000 - ch.health;
            world.rng = nullptr;
        }
        for (int f = 1; f < 5; f++) EXPECT_EQ(lost[d][f], lost[d][0]) << "defence " << d << ", " << frames_ms[f] << " ms";
    }
    EXPECT_EQ(lost[WEAK][0], 120);  // 2 points each 50 ms, none resisted
    EXPECT_EQ(lost[IMMUNE][0], 0);
    EXPECT_EQ(lost[SHIELD][0], 0);
    EXPECT_GT(lost[NONE][0], 0);  // willpower 50: a chance of 40 to resist
    EXPECT_LT(lost[NONE][0], 120);
    EXPECT_LT(lost[RESISTS][0], lost[NONE][0]);  // the same rolls against a chance of 60
    EXPECT_GT(lost[LOW][0], lost[NONE][0]);      // and of 20
    EXPECT_EQ(lost[FEEBLE][0], lost[LOW][0]);    // willpower 3 counts as 10: 20 too
    EXPECT_FALSE(g_sounds.empty());              // with cries of pain
}

// The last points of health go without a cry, and death follows: the death
// video two seconds after the health ran out.
TEST_F(HealthFixture, AHarmfulFloorKillsAndTheDeathVideoFollows)
{
    MonsterSystem monsters{};
    world.monsters = &monsters;
    TestLevelDesc &l = levels["a.kv6"];
    l.floor(-500, -500, 500, 500, 0, "lava01");
    l.file.views.push_back({0, 0, {0, -1, 0}, {0, 0, 0}, 64});
    ch.critical_weakness = element_bit(ELEMENT_FIRE);
    ch.health = 5;
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    u32 died = 0;
    for (int i = 0; i < 100 && !world.dead; i++) {
        run(20);
        died = play_now(&world);
    }
    ASSERT_TRUE(world.dead);
    EXPECT_EQ(ch.health, 0);
    EXPECT_EQ(world.death_time, monsters.death_time);
    EXPECT_LE(world.death_time, died);
    g_clock_ns += (u64)(world.death_time + DEATH_VIDEO_DELAY_MS - 1 - died) * 1000000ull;
    play_tick(&world, &input, 0.0);
    EXPECT_EQ(world.transition.kind, TRANSITION_NONE);
    g_clock_ns += 1000000ull;
    play_tick(&world, &input, 0.0);
    EXPECT_EQ(world.transition.kind, TRANSITION_VIDEO);
    EXPECT_TRUE(combat_death_timer(&monsters, play_now(&world)));
    world.monsters = nullptr;
    monsters_free(&monsters);
}

}  // namespace
