#include "world/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "world_fixture.h"

// A spell of one type: duration `units` x 5 s, magnitude exactly m.
static SpellRecord spell(u8 type, u8 element, u8 delivery, i32 m, i32 units = 1, i32 detonation = 0, i32 cost = 10)
{
    SpellRecord s{};
    snprintf(s.name, sizeof s.name, "spell %u", type);
    s.number = type;
    s.element = element;
    s.delivery = delivery;
    s.duration_base = units;
    s.duration_level_div = 1;
    s.magnitude_min = s.magnitude_max = m;
    s.magnitude_level_div = 1;
    s.cost = cost;
    s.detonation = detonation;
    s.cost_skill = -1;
    return s;
}

// A state whose next draw of 1..100 is r.
static RngState seed_for(i32 r)
{
    for (RngState s = 1;; s++) {
        RngState probe = s;
        if (rng_range(&probe, 1, 100) == r) return s;
    }
}

struct Effects : ::testing::Test {
    Character ch{};
    Body body{};
    std::vector<Monster> monsters;
    EffectKind kinds[2]{};
    std::unique_ptr<EffectsState> st{new EffectsState()};
    EffectsWorld w{};
    EffectMessages out{};
    RngState rng = 777;

    void SetUp() override
    {
        player_reset_defaults(&ch);
        ch.health = ch.health_max = 100;
        effects_clear(st.get());
        w.character = &ch;
        w.body = &body;
        w.kinds = kinds;
        w.kind_count = 2;
        w.rng = &rng;
        w.now = 10000;
        kinds[0].level = kinds[1].level = 1;
        monsters.reserve(8);
    }
    i32 monster(f32 x, f32 z, u32 kind = 0)
    {
        Monster m{};
        m.kind = kind;
        m.body.x = x;
        m.body.z = z;
        m.health = m.health_max = 1000;
        m.spell_points = m.spell_points_max = 100;
        m.attributes[ATTR_WILLPOWER] = 50;
        m.visible = 1;
        monsters.push_back(m);
        w.monsters = monsters.data();
        w.monster_count = (u32)monsters.size();
        return (i32)monsters.size() - 1;
    }
    void cast_on_player(const SpellRecord &s, i32 caster = CASTER_PLAYER)
    {
        CastSpell c{s, 10, 0, 0, caster};
        effect_cast_at(&w, st.get(), &c, CASTER_PLAYER, &out);
    }
    void frame(u32 ms)
    {
        w.now += ms;
        effects_update(&w, st.get(), ms, &out);
    }
    i32 hurt(EffectMessageKind kind) const
    {
        i32 sum = 0;
        for (u32 i = 0; i < out.count; i++)
            if (out.list[i].kind == kind) sum += out.list[i].value;
        return sum;
    }
};

TEST_F(Effects, DurationsEndAtTheirTimeAndSumsAreMadeAgainEachFrame)
{
    cast_on_player(spell(5, 0, 0, 3, 2));        // invisible, 10 s
    cast_on_player(spell(EFFECT_STRENGTH, 0, 0, 7, 1));  // 5 s
    frame(0);
    EXPECT_EQ(ch.effect_flags, EFFECT_FLAG_INVISIBLE);
    EXPECT_EQ(ch.bonuses[ATTR_STRENGTH], 7);
    frame(4999);
    EXPECT_EQ(ch.bonuses[ATTR_STRENGTH], 7);
    frame(1);  // the strength has run its 5 s
    EXPECT_EQ(ch.bonuses[ATTR_STRENGTH], 0);
    EXPECT_EQ(ch.effect_flags, EFFECT_FLAG_INVISIBLE);
    // Casting it again extends the time it has left.
    cast_on_player(spell(5, 0, 0, 3, 2));
    frame(9999);
    EXPECT_EQ(ch.effect_flags, EFFECT_FLAG_INVISIBLE);
    frame(5000);
    EXPECT_EQ(ch.effect_flags, EFFECT_FLAG_INVISIBLE);
    frame(5001);
    EXPECT_EQ(ch.effect_flags, 0u);
    for (const ActiveEffect &e : ch.effects) EXPECT_EQ(e.spell, 0);

    // Haste and slow move speed; a poison ticks every second.
    cast_on_player(spell(EFFECT_SLOW, 0, 0, 4, 4));
    cast_on_player(spell(EFFECT_POISON, 0, 0, 10, 4));
    frame(0);
    EXPECT_EQ(ch.bonuses[ATTR_SPEED], -4);
    EXPECT_EQ(ch.effect_flags, EFFECT_FLAG_POISON);
    frame(999);
    EXPECT_EQ(ch.health, 100);
    frame(1);
    EXPECT_EQ(ch.health, 98);
    frame(1000);
    EXPECT_EQ(ch.health, 96);
    // Healing stops at the maximum and says so.
    cast_on_player(spell(EFFECT_HEAL, 0, 0, 50));
    EXPECT_EQ(ch.health, 100);
    ASSERT_GT(out.count, 0u);
    EXPECT_EQ(out.list[out.count - 1].value, 509);
    EXPECT_EQ(out.list[out.count - 1].args[0], 50);
}

TEST_F(Effects, ThirtyThirdEffectIsLostAndDispelEndsOnlyDiseases)
{
    for (u8 i = 0; i < CHARACTER_EFFECTS; i++) {
        CastSpell c{spell(5, 0, 0, 1), 0, 5000, 1, CASTER_PLAYER};
        c.spell.number = (u8)(100 + i);  // 32 different types
        ASSERT_EQ(effect_add(&w, &c, 0), (i32)i);
    }
    CastSpell extra{spell(6, 0, 0, 1), 0, 5000, 1, CASTER_PLAYER};
    EXPECT_EQ(effect_add(&w, &extra, 64), -1);
    for (ActiveEffect &e : ch.effects) e = ActiveEffect{};

    cast_on_player(spell(EFFECT_DISEASE, 0, 0, 10, 4));
    cast_on_player(spell(EFFECT_POISON, 0, 0, 10, 4));
    cast_on_player(spell(EFFECT_DISPEL, 0, 0, 1));
    frame(0);
    EXPECT_EQ(ch.effect_flags, EFFECT_FLAG_POISON);
}

TEST_F(Effects, ShieldAndAbsorbPoolsPayOutOfTheirEffectUntilTheyRunOut)
{
    SpellRecord table[GX_SPELLS];
    for (u8 i = 0; i < GX_SPELLS; i++) table[i] = spell((u8)(i + 1), ELEMENT_MAGIC, DELIVERY_TOUCH, 30, 1, 0, 18);
    i32 cost = spell_point_cost(&table[EFFECT_DAMAGE - 1], 0);
    ASSERT_EQ(cost, 17);
    struct Case {
        u8 type;
        i32 *pool;
        i32 sp_gain;  // spell points each absorbed spell gives
    } cases[] = {{EFFECT_SPELL_SHIELD, &ch.spell_shield_pool, 0}, {EFFECT_ABSORB, &ch.spell_absorb_pool, 17}};
    for (const Case &c : cases) {
        SetUp();
        monsters.clear();
        ch.spell_points = 10;
        ch.spell_points_max = 1000;
        cast_on_player(spell(c.type, 0, 0, 4, 10));  // a pool of 40
        frame(0);
        ASSERT_EQ(*c.pool, 40);
        i32 m = monster(0, 60);
        for (int i = 0; i < 3; i++) {
            out.count = 0;
            effect_monster_cast(&w, st.get(), table, m, EFFECT_DAMAGE, ELEMENT_MAGIC, DELIVERY_TOUCH, &out);
            frame(0);
            if (i < 2) {
                EXPECT_EQ(hurt(EFFECT_MESSAGE_PLAYER_HURT), 0) << (int)c.type << " " << i;
                EXPECT_EQ(*c.pool, 40 - cost * (i + 1)) << (int)c.type << " " << i;
            } else {
                // 6 left is below the cost: the spell gets through.
                EXPECT_EQ(*c.pool, 40 - 2 * cost);
                EXPECT_EQ(ch.health, 100 - hurt(EFFECT_MESSAGE_PLAYER_HURT)) << (int)c.type;
            }
        }
        EXPECT_EQ(ch.spell_points, 10 + 2 * c.sp_gain) << (int)c.type;
    }
}

TEST_F(Effects, LifeDrainHealsTheCaster)
{
    kinds[0].elements[3] = ELEMENT_BIT_MAGIC;  // critically weak: the whole drain lands
    i32 m = monster(0, 100);
    monsters[m].health = 500;
    ch.health = 40;
    CastSpell drain{spell(EFFECT_LIFE_DRAIN, ELEMENT_MAGIC, DELIVERY_TOUCH, 25), 10, 0, 25, CASTER_PLAYER};
    f32 at[3] = {0, -50, 100};
    effect_apply(&w, st.get(), &drain, m, at, &out);
    EXPECT_EQ(ch.health, 65);
    EXPECT_EQ(monsters[m].health, 475);
    // A monster draining the player heals itself, not the player.
    ch.critical_weakness = ELEMENT_BIT_MAGIC;
    drain.caster = m;
    effect_apply(&w, st.get(), &drain, CASTER_PLAYER, at, &out);
    EXPECT_EQ(ch.health, 40);
    EXPECT_EQ(monsters[m].health, 500);
}

TEST_F(Effects, ElementsBeyondTheFiveMeetNoSetAndNoShield)
{
    // Raw element bytes from old saves and class files: an element shield
    // of element 7 or the self-cast marker would shift past the word.
    for (u8 element : {(u8)5, (u8)7, (u8)31, (u8)ELEMENT_SELF}) {
        SetUp();
        cast_on_player(spell(EFFECT_ELEMENT_SHIELD, element, 0, 1, 2));
        frame(0);
        EXPECT_EQ(ch.effect_flags, 0u) << (int)element;
        EXPECT_EQ(element_bit(element), 0) << (int)element;
        EXPECT_EQ(effect_resist_percent(element, 0xffffffffu, 0, 0xff, 0, 0, 50, &rng), 100) << (int)element;
    }
    cast_on_player(spell(EFFECT_ELEMENT_SHIELD, ELEMENT_COLD, 0, 1, 2));
    frame(0);
    EXPECT_EQ(ch.effect_flags, 1u << 28);
    f32 at[3] = {};
    effect_damage(&w, CASTER_PLAYER, 50, ELEMENT_COLD, at, &out);
    EXPECT_EQ(ch.health, 100);  // the cold shield holds
}

// Each element against each set, over many draws of a fixed seed: how
// often a blow of 100 does nothing, and how often it lands whole.
TEST_F(Effects, ResistanceOfEachElementForMonstersAndThePlayer)
{
    struct Case {
        const char *what;
        u8 set;      // 0 resists, 1 immune, 2 low tolerance, 3 critical weakness, 4 none
        bool resist2;  // low tolerance as well as resistance
        f64 none, whole;  // expected shares
    } monster_cases[] = {
        {"plain", 4, false, 0.09, 0.71}, {"resists", 0, false, 0.24, 0.56}, {"resists, low", 0, true, 0.01, 0.79},
        {"low", 2, false, 0.0, 0.85},    {"immune", 1, false, 1.0, 0.0},    {"weak", 3, false, 0.0, 1.0},
    };
    for (u8 e = 0; e < ELEMENT_COUNT; e++) {
        for (const Case &c : monster_cases) {
            SetUp();
            monsters.clear();
            i32 m = monster(0, 0, 1);
            kinds[1] = EffectKind{};
            if (c.set < 4) kinds[1].elements[c.set] = element_bit(e);
            if (c.resist2) kinds[1].elements[2] = element_bit(e);
            const int N = 10000;
            int none = 0, whole = 0;
            for (int i = 0; i < N; i++) {
                monsters[m].health = 1000;
                effect_damage(&w, m, 100, e, nullptr, nullptr);
                none += monsters[m].health == 1000;
                whole += monsters[m].health == 900;
            }
            EXPECT_NEAR((f64)none / N, c.none, 0.02) << c.what << " element " << (int)e;
            EXPECT_NEAR((f64)whole / N, c.whole, 0.02) << c.what << " element " << (int)e;
        }
    }
    // The player of willpower 50 resists by 40 in 100: resistance raises it
    // by half, low tolerance halves it. (A draw 20 below the chance lets
    // the whole blow through too.)
    struct PlayerCase {
        u8 *set;
        f64 none, whole;
    } player_cases[] = {{nullptr, 0.19, 0.61}, {&ch.resists, 0.39, 0.41}, {&ch.low_tolerance, 0.0, 0.80},
                        {&ch.immune, 1.0, 0.0}, {&ch.critical_weakness, 0.0, 1.0}};
    for (const PlayerCase &c : player_cases) {
        SetUp();
        if (c.set) *c.set = ELEMENT_BIT_SHOCK;
        const int N = 10000;
        int none = 0, whole = 0;
        for (int i = 0; i < N; i++) {
            ch.health = 1000;
            effect_damage(&w, CASTER_PLAYER, 100, ELEMENT_SHOCK, nullptr, nullptr);
            none += ch.health == 1000;
            whole += ch.health == 900;
        }
        EXPECT_NEAR((f64)none / N, c.none, 0.02) << (c.set ? (int)(c.set - &ch.resists) : -1);
        EXPECT_NEAR((f64)whole / N, c.whole, 0.02) << (c.set ? (int)(c.set - &ch.resists) : -1);
    }
}

TEST_F(Effects, SmallPartialDamageRoundsToNothing)
{
    // A draw one below the monster's chance of 30 lets 5 % through: 19 x 5
    // is below 100, so nothing; 20 x 5 is one point.
    i32 m = monster(0, 0);
    for (i32 amount : {19, 20}) {
        rng = seed_for(29);
        monsters[m].health = 1000;
        effect_damage(&w, m, amount, ELEMENT_FIRE, nullptr, nullptr);
        EXPECT_EQ(1000 - monsters[m].health, amount == 19 ? 0 : 1);
    }
    // The same rule as a percentage, at chosen draws.
    struct Case {
        i32 chance;
        u8 immune, weak, low, resists;
        u32 shields;
        i32 draw, percent;
    } cases[] = {
        {50, ELEMENT_BIT_FIRE, 0, 0, 0, 0, 1, 0},    {50, 0, ELEMENT_BIT_FIRE, 0, 0, 0, 1, 100},
        {50, 0, 0, 0, 0, 1u << 27, 1, 0},            {50, 0, 0, 0, 0, 1u << 28, 60, 100},
        {50, 0, 0, 0, 0, 0, 29, 0},                  {50, 0, 0, 0, 0, 0, 30, 100},
        {50, 0, 0, 0, 0, 0, 40, 50},                 {50, 0, 0, ELEMENT_BIT_FIRE, 0, 0, 20, 25},
        {50, 0, 0, 0, ELEMENT_BIT_FIRE, 0, 70, 25},  {50, 0, 0, 0, ELEMENT_BIT_FIRE, 0, 76, 100},
        {500, 0, 0, 0, 0, 0, 74, 0},                 {500, 0, 0, 0, 0, 0, 80, 75},  // at most 95
        {500, 0, 0, 0, 0, 0, 96, 100},               {-100, 0, 0, 0, 0, 0, 3, 10},  // at least 5
        {-100, 0, 0, 0, 0, 0, 6, 100},
    };
    for (const Case &c : cases) {
        rng = seed_for(c.draw);
        EXPECT_EQ(effect_resist_percent(ELEMENT_FIRE, c.shields, c.low, c.immune, c.weak, c.resists, c.chance, &rng),
                  c.percent)
            << c.chance << " draw " << c.draw;
    }
}

TEST_F(Effects, PlayerCastingPaysOrRefuses)
{
    SpellRecord fire = spell(EFFECT_DAMAGE, ELEMENT_FIRE, DELIVERY_MISSILE, 20, 1, 1, 20);
    ch.spell_points = 5;
    EXPECT_EQ(effect_cast_player(&w, st.get(), &fire, &out), 0);
    EXPECT_EQ(out.list[out.count - 1].value, 80);
    EXPECT_EQ(ch.spell_points, 5);
    ch.spell_points = 50;
    ch.effect_flags = EFFECT_FLAG_UNTOUCHABLE;
    EXPECT_EQ(effect_cast_player(&w, st.get(), &fire, &out), 0);
    EXPECT_EQ(out.list[out.count - 1].value, 507);
    ch.effect_flags = 0;
    ASSERT_EQ(effect_cast_player(&w, st.get(), &fire, &out), 1);
    EXPECT_EQ(ch.spell_points, 50 - spell_point_cost(&fire, 0));
    EXPECT_EQ(effects_pending(st.get()), 0);
    effect_release_ranged(&w, st.get(), &out);
    EXPECT_EQ(effects_pending(st.get()), 1);
    u32 flying = 0;
    for (const SpellMissile &m : st->missiles) flying += m.active;
    EXPECT_EQ(flying, 1u);
    // A spell on oneself takes effect at once.
    SpellRecord haste = spell(EFFECT_HASTE, ELEMENT_MAGIC, DELIVERY_SELF, 6, 1);
    ASSERT_EQ(effect_cast_player(&w, st.get(), &haste, &out), 1);
    frame(0);
    EXPECT_EQ(ch.bonuses[ATTR_SPEED], 6);
    EXPECT_TRUE(st->hand_active);
}

TEST_F(Effects, MarkAndRecall)
{
    body.x = 10;
    body.y = -20;
    body.z = 30;
    EXPECT_EQ(effect_mark_recall(&ch, &body, 0), 85);
    EXPECT_EQ(effect_mark_recall(&ch, &body, 1), 84);
    body.x = 500;
    body.vertical_speed = 9;
    EXPECT_EQ(effect_mark_recall(&ch, &body, 0), 0);
    EXPECT_EQ(body.x, 10);
    EXPECT_EQ(body.vertical_speed, 0);
}

TEST_F(Effects, DelayedBlastWaitsForSomeoneNearAndSummonsExpire)
{
    i32 m = monster(0, 1000);
    kinds[0].elements[3] = ELEMENT_BIT_FIRE;
    CastSpell blast{spell(EFFECT_DELAYED_BLAST, ELEMENT_FIRE, DELIVERY_TOUCH, 30, 2), 10, 0, 0, CASTER_PLAYER};
    effect_cast_at(&w, st.get(), &blast, m, &out);
    // The blast waits where it was cast until someone comes within reach.
    monsters[m].body.z = 2000;
    frame(20);
    EXPECT_TRUE(st->blasts[0].active);
    EXPECT_EQ(monsters[m].health, 1000);
    monsters[m].body.z = 1000;
    frame(20);
    EXPECT_FALSE(st->blasts[0].active);
    EXPECT_EQ(monsters[m].health, 970);
    // Nobody comes: it is gone when its time is up.
    effect_cast_at(&w, st.get(), &blast, m, &out);
    monsters[m].body.z = 2000;
    frame(9999);
    EXPECT_TRUE(st->blasts[0].active);
    frame(1);
    EXPECT_FALSE(st->blasts[0].active);
    monsters[m].body.z = 1000;
    frame(20);
    EXPECT_EQ(monsters[m].health, 970);

    auto summon = [](void *user, u8 ally) {
        std::vector<Monster> *list = (std::vector<Monster> *)user;
        Monster s{};
        s.ally = ally;
        s.health = 10;
        list->push_back(s);
        return (i32)list->size() - 1;
    };
    w.user = &monsters;
    w.summon = summon;
    CastSpell call{spell(EFFECT_SUMMON, 0, 0, 1, 1), 10, 0, 0, CASTER_PLAYER};
    effect_cast_at(&w, st.get(), &call, CASTER_PLAYER, &out);
    w.monsters = monsters.data();
    w.monster_count = (u32)monsters.size();
    ASSERT_EQ(st->summon_count, 1u);
    EXPECT_EQ(monsters.back().ally, 1);
    frame(4999);
    EXPECT_FALSE(monsters.back().removed);
    frame(1);
    EXPECT_TRUE(monsters.back().removed);
    EXPECT_EQ(st->summon_count, 0u);
}

// A blast laid on a target that stands still, with its caster beside it,
// does not go off at once: it arms when both have moved clear, and goes off
// when one of them comes back within 120 units.
TEST_F(Effects, ADelayedBlastArmsOnlyOnceEveryoneIsClear)
{
    i32 m = monster(0, 60);  // near the player too
    kinds[0].elements[3] = ELEMENT_BIT_FIRE;
    CastSpell blast{spell(EFFECT_DELAYED_BLAST, ELEMENT_FIRE, DELIVERY_TOUCH, 30, 2), 10, 0, 0, CASTER_PLAYER};
    effect_cast_at(&w, st.get(), &blast, m, &out);
    for (int f = 0; f < 50; f++) frame(20);  // a second of both standing there
    EXPECT_TRUE(st->blasts[0].active);
    EXPECT_EQ(monsters[m].health, 1000);
    EXPECT_EQ(ch.health, 100);
    monsters[m].body.z = 500;  // the target walks off; the player still stands by
    frame(20);
    EXPECT_TRUE(st->blasts[0].active);
    body.z = -300;  // and now the player too
    frame(20);
    EXPECT_TRUE(st->blasts[0].active);
    EXPECT_EQ(monsters[m].health, 1000);
    monsters[m].body.z = 100;  // coming back sets it off
    frame(20);
    EXPECT_FALSE(st->blasts[0].active);
    EXPECT_EQ(monsters[m].health, 970);
}

// ---------------------------------------------------------- in a level

struct EffectsLevel : Effects {
    Arena arena;
    CollisionWorld world{};
    TestLevel level;
    void SetUp() override
    {
        Effects::SetUp();
        arena_init(&arena, 0);
        level.floor(-2000, -2000, 2000, 2000, 0);
    }
    void TearDown() override { arena_free(&arena); }
    void build()
    {
        ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
        w.collision = &world;
    }
    // The player casts the ranged spell along the view and time runs.
    void cast_ranged(const SpellRecord &s, u32 ms)
    {
        ch.spell_points = 100;
        ASSERT_EQ(effect_cast_player(&w, st.get(), &s, &out), 1);
        effect_release_ranged(&w, st.get(), &out);
        for (u32 t = 0; t < ms; t += 20) frame(20);
    }
};

TEST_F(EffectsLevel, MissileAtAWallHurtsTheMonsterBehindItAndThePlayerInTheBlast)
{
    level.box(-300, -300, 120, 300, 0, 130);  // a thin wall ahead
    build();
    i32 m = monster(0, 290);  // beyond the wall, within the blast
    i32 far = monster(0, 600);
    ch.attributes[ATTR_WILLPOWER] = 5;  // resists nothing outright
    SpellRecord fire = spell(EFFECT_DAMAGE, ELEMENT_FIRE, DELIVERY_MISSILE, 40, 1, 0);
    cast_ranged(fire, 600);
    for (const SpellMissile &s : st->missiles) EXPECT_FALSE(s.active);
    i32 to_monster = 0, to_player = hurt(EFFECT_MESSAGE_PLAYER_HURT);
    for (u32 i = 0; i < out.count; i++)
        if (out.list[i].kind == EFFECT_MESSAGE_MONSTER_HURT) {
            EXPECT_EQ(out.list[i].monster, m);
            to_monster += out.list[i].value;
        }
    EXPECT_GT(to_monster, 0);  // this seed's draws let some through
    EXPECT_GT(to_player, 0);
    EXPECT_EQ(1000 - monsters[m].health, to_monster);
    EXPECT_EQ(monsters[far].health, 1000);
    EXPECT_EQ(100 - ch.health, to_player);
    // A fire-immune monster in the same place takes nothing; a critically
    // weak one the whole 40, as does a player weak to fire.
    // The character and effects start afresh; the level and its arena stay.
    Effects::SetUp();
    monsters.clear();
    w.collision = &world;
    m = monster(0, 290, 1);
    kinds[1].elements[1] = ELEMENT_BIT_FIRE;
    ch.critical_weakness = ELEMENT_BIT_FIRE;
    cast_ranged(fire, 600);
    EXPECT_EQ(monsters[m].health, 1000);
    EXPECT_EQ(ch.health, 60);
    // The explosion marks the wall.
    bool near_wall = false;
    for (const Explosion &e : st->explosions) near_wall |= e.active && std::fabs(e.pos[2] - 120) < 20;
    EXPECT_TRUE(near_wall);
}

TEST_F(EffectsLevel, ReflectingMonsterSendsTheMissileBackAtThePlayer)
{
    build();
    i32 m = monster(0, 500);
    monsters[m].flags = EFFECT_FLAG_REFLECT;
    monsters[m].pools[POOL_REFLECT] = 100;
    ch.critical_weakness = ELEMENT_BIT_COLD;
    SpellRecord frost = spell(EFFECT_DAMAGE, ELEMENT_COLD, DELIVERY_MISSILE, 25, 1, 1);
    cast_ranged(frost, 2000);
    EXPECT_EQ(monsters[m].health, 1000);
    EXPECT_EQ(monsters[m].pools[POOL_REFLECT], 100 - spell_point_cost(&frost, 0));
    EXPECT_EQ(ch.health, 75);
    for (const SpellMissile &s : st->missiles) EXPECT_FALSE(s.active);
}

// Only a missile that bursts on contact (detonation 0) ends at a wall; the
// others come back off it, and only the bouncing kind (2) slows and falls.
TEST_F(EffectsLevel, MissilesThatDoNotBurstReboundOffAWall)
{
    level.box(-300, -300, 300, 300, 0, 310);
    build();
    struct Case {
        i32 detonation;
        bool flies_on, slows;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, false}};
    for (const Case &c : cases) {
        effects_clear(st.get());
        ch.health = 100;
        out.count = 0;
        cast_ranged(spell(EFFECT_DAMAGE, ELEMENT_SHOCK, DELIVERY_MISSILE, 10, 1, c.detonation), 400);
        const SpellMissile &s = st->missiles[0];
        EXPECT_EQ((bool)s.active, c.flies_on) << c.detonation;
        EXPECT_EQ(ch.health, 100) << c.detonation << ": nothing burst near the player";
        if (!c.flies_on) continue;
        EXPECT_LT(s.dir[2], 0) << "it comes back";
        EXPECT_LT(s.pos[2], 300);
        if (c.slows) {
            EXPECT_LT(s.speed, 900.0f);
            EXPECT_GT(s.pos[1], -45.0f) << "it falls";
        } else {
            EXPECT_FLOAT_EQ(s.speed, 900.0f) << c.detonation;
            EXPECT_NEAR(s.pos[1], -50.0f, 0.5f) << c.detonation << ": level as it left";
        }
    }
}

// A spell missile flies 3072 units from its caster and not a step further:
// a monster standing just past the range is never struck, whatever the
// frame length.
TEST_F(EffectsLevel, AMissilesLastStepStopsAtItsRange)
{
    build();
    for (u32 dt : {20u, 100u}) {
        effects_clear(st.get());
        monsters.clear();
        i32 m = monster(0, 3072 + 160);  // a strike reaches 150: only from a step past the range
        SpellRecord bolt = spell(EFFECT_DAMAGE, ELEMENT_SHOCK, DELIVERY_MISSILE, 10, 1, 0);
        ch.spell_points = 100;
        ASSERT_EQ(effect_cast_player(&w, st.get(), &bolt, &out), 1);
        effect_release_ranged(&w, st.get(), &out);
        f32 farthest = 0;
        for (u32 t = 0; t < 5000; t += dt) {
            frame(dt);
            for (const SpellMissile &s : st->missiles)
                if (s.active) farthest = std::max(farthest, s.pos[2]);
        }
        EXPECT_LE(farthest, 3072.5f) << dt;
        EXPECT_GT(farthest, 3000.0f) << dt;
        EXPECT_EQ(monsters[m].health, 1000) << dt;
        for (const SpellMissile &s : st->missiles) EXPECT_FALSE(s.active) << dt;
    }
}
