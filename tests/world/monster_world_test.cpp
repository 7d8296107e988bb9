// Monsters in a small world, driven through the frame's combat pass: they
// find their way round a wall over the navigation graph, give up and roam
// without one, fight, die and leave their loot and the arrows in them.
#include <gtest/gtest.h>

#include <cmath>

#include "monster_fixture.h"

// A floor with a low wall across it: the monster sees the player over it
// but cannot walk through it, and can walk round either end.
static void walled(MonsterWorld &w)
{
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    w.geometry.box(-300, -48, 0, 300, 0, 40);
    w.file.flats.push_back(spawn_flat(600, 0, -10, -300, 2));
}

static void graph_round_the_wall(MonsterWorld &w)
{
    u32 a = w.node(0, -10, -300), b = w.node(500, -10, -300), c = w.node(500, -10, 300), d = w.node(0, -10, 300);
    w.link(a, b, 500);
    w.link(b, c, 600);
    w.link(c, d, 500);
}

TEST(MonsterWorld, GoesRoundAWallOverTheGraphAndLandsABlow)
{
    MonsterWorld w;
    walled(w);
    graph_round_the_wall(w);
    const f32 at[3] = {0, 0, 300};
    w.start(at, 3.14159265f, true);
    ASSERT_EQ(w.ms.count, 1u);
    bool planned = false, passed_the_end = false;
    u32 frames = 0;
    for (; frames < 1500 && w.character.health == w.character.health_max; frames++) {
        w.frame();
        const Monster &m = w.ms.monsters[0];
        planned |= m.state == MONSTER_AI_APPROACH;
        if (m.body.z > 0 && m.body.z < 40) passed_the_end |= fabsf(m.body.x) > 300;
    }
    EXPECT_TRUE(planned) << "it took the graph";
    EXPECT_TRUE(passed_the_end) << "round the end of the wall, not through it";
    EXPECT_LT(w.character.health, w.character.health_max) << "no blow within " << frames * 20 << " ms";
    EXPECT_LE(w.distance_to_player(0), MONSTER_MELEE_REACH + 20);
}

TEST(MonsterWorld, WithoutAGraphItGivesUpAndRoams)
{
    MonsterWorld w;
    walled(w);
    const f32 at[3] = {0, 0, 300};
    w.start(at, 3.14159265f, false);
    bool roamed = false;
    for (u32 f = 0; f < 300 && !roamed; f++) {
        w.frame();
        roamed = w.ms.monsters[0].state == MONSTER_AI_ROAM;
    }
    EXPECT_TRUE(roamed);
    EXPECT_EQ(w.character.health, w.character.health_max);
    EXPECT_GT(w.distance_to_player(0), 250.0f) << "it never got past the wall";
}

// Swings the wielded weapon down at what stands in front until it is dead.
static bool fight_with_sword(MonsterWorld &w, u32 frames)
{
    for (u32 f = 0; f < frames; f++) {
        if (w.ms.monsters[0].removed) return true;
        // The player keeps facing it, as a player would.
        const Monster &m = w.ms.monsters[0];
        w.ctx.yaw = atan2f(m.body.x - w.player.x, m.body.z - w.player.z);
        bool swing = swing_is_idle(&w.ms.swing) && f % 2 == 0;
        if (swing) combat_swing_motion_add(&w.ms, 0, 160);
        w.frame(swing);
    }
    return w.ms.monsters[0].removed;
}

// A hand moving down steadily over `span` ms while the attack control is
// held, at `fps` frames a second, in whole pixels as the mouse reports
// them; whether a swing (or, bare-handed, a punch) started, and when.
struct MotionRun {
    bool started;
    u32 at_ms;
};

static MotionRun move_hand(u32 fps, bool armed, u32 span, i32 pixels)
{
    MonsterWorld w;
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    const f32 at[3] = {0, 0, 0};
    w.start(at, 0);
    if (armed) w.wield("2");
    for (u32 f = 0; f < 500 && !swing_is_idle(&w.ms.swing); f++) w.frame();  // the weapon is ready
    size_t sounds = w.sounds.size();
    i32 moved = 0;
    for (u32 k = 1; k * 1000 / fps <= span + 200; k++) {
        u32 t = k * 1000 / fps, dt = t - (k - 1) * 1000 / fps;
        i32 goal = (i32)((i64)pixels * (t < span ? t : span) / span);
        combat_swing_motion_add(&w.ms, 0, (f32)(goal - moved));
        moved = goal;
        w.frame(true, dt);
        if (w.sounds.size() > sounds) return {true, t};  // the swing's or the punch's sound
    }
    return {false, 0};
}

// The motion a swing is chosen from is that of the last 133 ms whatever
// the frame rate: a hand moving 100 pixels within that time swings once the
// motion is done, a slower one never does.
TEST(MonsterWorld, AMotionSwingsAlikeAtEveryFrameRate)
{
    for (u32 fps : {30u, 60u, 144u, 240u}) {
        for (bool armed : {true, false}) {
            MotionRun quick = move_hand(fps, armed, 133, 100);
            EXPECT_TRUE(quick.started) << fps << " fps, armed " << armed;
            EXPECT_GE(quick.at_ms, 125u) << fps << " fps, armed " << armed << ": not before the hand moved";
            EXPECT_LE(quick.at_ms, 133u + 1000 / fps) << fps << " fps, armed " << armed;
            EXPECT_TRUE(move_hand(fps, armed, 100, 120).started) << fps << " fps, armed " << armed;
            EXPECT_FALSE(move_hand(fps, armed, 300, 100).started) << fps << " fps, armed " << armed;
        }
    }
}

TEST(MonsterWorld, KilledBySwordItLeavesItsLoot)
{
    MonsterWorld w;
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    w.file.flats.push_back(spawn_flat(601, 0, -10, 70, 2, {loot(ITEM_BASE_HELMET)}));
    const f32 at[3] = {0, 0, 0};
    w.items_catalog.tables.weapon_kinds[2].damage_min = 4;
    w.items_catalog.tables.weapon_kinds[2].damage_max = 7;
    w.start(at, 0);
    w.wield("2");
    ASSERT_TRUE(fight_with_sword(w, 3000)) << "health left " << w.ms.monsters[0].health;
    const Monster &m = w.ms.monsters[0];
    EXPECT_EQ(w.floor_items_of(ITEM_BASE_HELMET, m.body.x, m.body.z, 1), 1u) << "the loot lies where it fell";
    bool told = false;
    for (const std::string &s : w.messages) told |= s == "Beast1 was killed.";
    EXPECT_TRUE(told);
}

TEST(MonsterWorld, ShotWithArrowsTheLuckyOnesLieWhereItFell)
{
    MonsterWorld w;
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    w.table = test_creatures(60);
    w.file.flats.push_back(spawn_flat(602, 0, -10, 400, 2, {loot(ITEM_BASE_HELMET)}));
    w.items_catalog.tables.weapon_kinds[9].damage_min = 6;
    w.items_catalog.tables.weapon_kinds[9].damage_max = 9;
    const f32 at[3] = {0, 0, 0};
    w.start(at, 0);
    w.character.attributes[ATTR_STRENGTH] = 80;
    w.wield("9,22");
    i32 quiver = item_find_arrows(&w.items);
    ASSERT_GE(quiver, 0);
    w.items.records[quiver].desc.quantity = 60;
    ItemDesc &bow = w.items.records[item_find_wielded_weapon(&w.items)].desc;
    bow.condition = bow.condition_max = 1000;  // the fixture's bow would wear out after three shots
    // It stays put, so that every arrow flies at it.
    w.ms.monsters[0].state = MONSTER_AI_WAIT_TALK;
    u32 most_stuck = 0;
    for (u32 f = 0; f < 6000 && !w.ms.monsters[0].removed; f++) {
        const Monster &m = w.ms.monsters[0];
        w.ctx.yaw = atan2f(m.body.x - w.player.x, m.body.z - w.player.z);
        w.frame(f % 2 == 0);
        if (w.ms.stuck_count > most_stuck) most_stuck = w.ms.stuck_count;
        if (item_find_arrows(&w.items) < 0) break;
    }
    const Monster &m = w.ms.monsters[0];
    ASSERT_TRUE(m.removed) << "health left " << m.health;
    ASSERT_GT(most_stuck, 0u) << "some arrows stuck";
    EXPECT_EQ(w.ms.stuck_count, 0u);
    EXPECT_EQ(w.floor_items_of(ITEM_BASE_ARROWS, m.body.x, m.body.z, 1), most_stuck);
    EXPECT_EQ(w.floor_items_of(ITEM_BASE_HELMET, m.body.x, m.body.z, 1), 1u);
}

// Left (or saved) while two monsters are still dying and a third has an
// arrow in it: what the dying leave is placed at once, the arrow goes with
// the living one as an item it holds, and when that one dies the arrow
// drops without keeping its spawn point's loot from it.
TEST(MonsterWorld, LeftWhileMonstersDieNothingTheyLeaveIsLost)
{
    MonsterWorld w;
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    w.file.flats.push_back(spawn_flat(605, 0, -10, 600, 2, {loot(ITEM_BASE_HELMET)}));
    w.file.flats.push_back(spawn_flat(606, 300, -10, 600, 2));
    w.file.flats.push_back(spawn_flat(607, -300, -10, 600, 2, {loot(ITEM_BASE_HELMET)}));
    const f32 at[3] = {0, 0, 0};
    w.start(at, 0);
    ASSERT_EQ(w.ms.count, 3u);
    ItemDesc sword{};
    sword.base = 2;
    sword.quantity = 1;
    ASSERT_GE(item_store_add(&w.items, &sword, ITEM_LOC_MONSTER, 1, -1, 300, 0, 600), 0);
    ItemDesc arrow{};
    arrow.base = ITEM_BASE_ARROWS;
    arrow.quantity = 1;
    w.ms.stuck_arrows[w.ms.stuck_count++] = StuckArrow{2, arrow};
    for (u32 i : {0u, 1u}) {
        w.ms.monsters[i].dead = 1;
        monster_set_anim(&w.ms, &w.ms.monsters[i], w.now, MONSTER_ANIM_DEATH);
    }

    EXPECT_TRUE(combat_leave_level(&w.ms, &w.ctx));
    EXPECT_TRUE(w.ms.monsters[0].removed && w.ms.monsters[1].removed);
    EXPECT_FALSE(w.ms.monsters[2].removed);
    const Monster &m0 = w.ms.monsters[0], &m1 = w.ms.monsters[1];
    EXPECT_EQ(w.floor_items_of(ITEM_BASE_HELMET, m0.body.x, m0.body.z, 1), 1u) << "the spawn point's loot";
    EXPECT_EQ(w.floor_items_of(2, m1.body.x, m1.body.z, 1), 1u) << "the sword it held";
    EXPECT_EQ(w.ms.stuck_count, 0u);
    u32 held = 0;
    for (u32 i = 0; i < w.items.count; i++)
        held += w.items.records[i].location_kind == ITEM_LOC_MONSTER && w.items.records[i].location_value == 2 &&
                w.items.records[i].desc.base == ITEM_BASE_ARROWS;
    EXPECT_EQ(held, 1u);

    // Dying later, it leaves the arrow and its spawn point's helmet.
    w.ms.monsters[2].dead = 1;
    for (u32 f = 0; f < 500 && !w.ms.monsters[2].removed; f++) w.frame();
    const Monster &m2 = w.ms.monsters[2];
    ASSERT_TRUE(m2.removed);
    EXPECT_EQ(w.floor_items_of(ITEM_BASE_ARROWS, m2.body.x, m2.body.z, 1), 1u);
    EXPECT_EQ(w.floor_items_of(ITEM_BASE_HELMET, m2.body.x, m2.body.z, 1), 1u);
}

TEST(MonsterWorld, WithMonstersOffTheLootLiesAtTheSpawnPoints)
{
    MonsterWorld w;
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    w.file.flats.push_back(spawn_flat(603, 100, -10, 200, 2, {loot(ITEM_BASE_HELMET)}));
    w.file.flats.push_back(spawn_flat(604, -100, -10, 200, -1));  // an unmarked point without loot
    const f32 at[3] = {0, 0, 0};
    w.start(at, 0, false, 0);
    EXPECT_EQ(w.ms.count, 0u);
    EXPECT_EQ(w.floor_items_of(ITEM_BASE_HELMET, 100, 200, 1), 1u);
}

// A monster's spell that strikes a monster at once (here its own, cast on
// itself) makes the same pain and death as a blow: the events it causes are
// run with the rest of the frame's.
TEST(MonsterWorld, AMonstersOwnSpellCriesOutAndKills)
{
    MonsterWorld w;
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    w.file.flats.push_back(spawn_flat(602, 0, -10, 600, 2));
    const f32 at[3] = {0, 0, 0};
    w.start(at, 0);
    ASSERT_EQ(w.ms.count, 1u);
    std::vector<SpellRecord> spells(GX_SPELLS);
    SpellRecord &harm = spells[EFFECT_DAMAGE - 1];
    harm.number = EFFECT_DAMAGE;
    harm.element = ELEMENT_MAGIC;
    harm.delivery = DELIVERY_SELF;
    harm.magnitude_min = harm.magnitude_max = 12;
    harm.magnitude_level_div = 1;
    EffectsState effects{};
    w.ctx.spells = spells.data();
    w.ctx.effects = &effects;
    u32 kind = w.ms.monsters[0].kind;
    w.ms.stats[kind].elements[3] = 1;  // weak to magic: no draw spares it
    w.ms.kind_sounds[kind][CREATURE_SOUND_PAIN] = 71;
    w.ms.kind_sounds[kind][CREATURE_SOUND_DEATH] = 72;
    w.ms.monsters[0].health = 20;
    for (i32 cast = 0; cast < 2; cast++) {
        CombatEvents events{};
        events.list[events.count++] = {COMBAT_EVENT_CAST, 0, EFFECT_DAMAGE | ELEMENT_MAGIC << 8 | DELIVERY_SELF << 16};
        bool dropped = false;
        combat_run_events(&w.ms, &w.ctx, &events, &dropped);
    }
    EXPECT_TRUE(w.ms.monsters[0].dead);
    std::vector<i32> cries;
    for (i32 s : w.sounds)
        if (s == 71 || s == 72) cries.push_back(s);
    EXPECT_EQ(cries, (std::vector<i32>{71, 72}));
}

// A kept summons comes back with the rest of its time and ends when it is
// up; one whose time has passed, or is not known (a saved game keeps none),
// is not brought back.
TEST(MonsterWorld, KeptSummonsComeBackOnlyForTheRestOfTheirTime)
{
    MonsterWorld w;
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    const f32 at[3] = {0, 0, 0};
    w.start(at, 0);
    ASSERT_EQ(w.ms.count, 0u);
    EffectsState effects{};
    w.ctx.effects = &effects;
    KeptMonster kept[4] = {};
    const u32 until[4] = {w.now + 5000, w.now - 1, 0, 0};
    for (u32 i = 0; i < 4; i++) {
        kept[i].spawn_id = SPAWN_NO_KIND + i;
        kept[i].kind = 1;
        kept[i].x = 200.0f * i;
        kept[i].z = 500;
        kept[i].health = kept[i].health_max = 30;
        kept[i].summoned = i < 3;
        kept[i].summon_until = until[i];
        kept[i].level = -1;
    }
    monsters_restore(&w.ms, &w.ctx, kept, 4);
    ASSERT_EQ(w.ms.count, 2u);  // the summons with time left and the monster that was never one
    EXPECT_EQ(w.ms.monsters[0].summoned, 1);
    EXPECT_EQ(w.ms.monsters[1].summoned, 0);
    ASSERT_EQ(effects.summon_count, 1u);
    EXPECT_EQ(effects.summons[0], 0);
    EXPECT_EQ(effects.summon_until[0], w.now + 5000);
}
