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
        input.forward = 1;
        for (int i = 0; i < 200 && world.body.ground_object != (i32)pool; i++) run(20);
        input.forward = 0;
        ASSERT_EQ(world.body.ground_object, (i32)pool);
        run(100);
        EXPECT_EQ(ch.health, c.health);
        EXPECT_EQ(ch.spell_points, c.spell_points);
        u32 now = play_now(&world);
        EXPECT_GT(world.objects.usable_again[pool], now);  // used: hidden for a minute
        EXPECT_LE(world.objects.usable_again[pool], now + RESTORE_POOL_MS);
        // Stepping off and on again within the minute restores nothing.
        ch.health = 50;
        ch.spell_points = 10;
        input.backward = 1;
        for (int i = 0; i < 200 && world.body.ground_object == (i32)pool; i++) run(20);
        input.backward = 0;
        input.forward = 1;
        for (int i = 0; i < 200 && world.body.ground_object != (i32)pool; i++) run(20);
        input.forward = 0;
        run(100);
        EXPECT_EQ(ch.health, 50);
        EXPECT_EQ(ch.spell_points, 10);
    }
}

}  // namespace
