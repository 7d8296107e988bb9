// The monster population: the creature table's fields as the monsters read
// them, spawning from flats, the guardian, summoning, the view each sprite
// shows, and animation frames.
#include "world/monsters.h"

#include <gtest/gtest.h>

#include "gx_tables_writer.h"
#include "monster_fixture.h"

// Carries one made-up table through writer, reader and mapping. The checks rest on kind 3, whose
// fields hold differing numbers, so a field read from a neighbour's place shows up as a wrong
// value.
TEST(Monsters, CreatureFieldsMeanWhatTheMonstersReadFromThem)
{
    // Written by the table writer, read back by the reader, mapped.
    GxData d{0x10000, {}, {}};
    std::vector<GxCreatureDesc> kinds;
    for (u32 k = 0; k < GX_CREATURE_KINDS; k++) {
        GxCreatureDesc c{};
        c.name = k == 0 ? "Scamp" : k == 1 ? "Skelk" : "Kind" + std::to_string(k);
        // Each value carries its attribute and its kind: for kind 3, attribute 6 is 10 * 6 + 3 =
        // 63, the speed expected below. Reading another attribute of that kind would give a
        // different last-but-one digit.
        for (i32 a = 0; a < 8; a++) c.stats[a] = 10 * a + (i32)k;
        c.values[0] = 33;   // skill
        c.values[1] = 120;  // health
        c.values[2] = 45;   // spell points
        c.values[3] = 7;    // level
        c.values[4] = 5;    // armour
        c.values[5] = 0x8010;
        c.value124 = 90;  // weight
        c.block126[3] = 4;
        c.block126[4] = 11;
        c.codes[0] = "CR";
        c.codes[1] = "x";
        c.bytes[0] = 1;
        c.bytes[3] = 8;
        c.sprite_prefix = k == 0 ? "smpw" : "kind";
        kinds.push_back(c);
    }
    // Four entries to a stage, laid end to end: row 2, column 1 is entry 2 * 4 + 1 = 9, and 9 % 16
    // leaves 9.
    std::vector<u8> by_stage(36);
    for (u32 i = 0; i < 36; i++) by_stage[i] = (u8)(i % 16);
    // Four sounds to a kind: kind 5's sound 3 is entry 5 * 4 + 3 = 23, so its id is 323.
    std::vector<u32> ids(64);
    for (u32 i = 0; i < 64; i++) ids[i] = 300 + i;
    gx_data_creatures(&d, kinds, by_stage, ids);
    CreatureTable table;
    ASSERT_EQ(gx_read_creature_table(d.bytes.data(), d.bytes.size(), nullptr, &table), STATUS_OK);
    CreatureStats s;
    creature_stats_from(&table.kinds[3], &s);
    EXPECT_EQ(s.attributes[MONSTER_SPEED], 63);
    EXPECT_EQ(s.skill, 33);
    EXPECT_EQ(s.health, 120);
    EXPECT_EQ(s.spell_points, 45);
    EXPECT_EQ(s.level, 7);
    EXPECT_EQ(s.armour, 5);
    EXPECT_EQ(s.flags, 0x8010u);
    EXPECT_EQ(s.weight, 90);
    EXPECT_EQ(s.damage_min, 4);
    EXPECT_EQ(s.damage_max, 11);
    EXPECT_EQ(s.elements[0], 1);
    EXPECT_EQ(s.elements[3], 8);
    EXPECT_EQ(s.spells[0][0], 3);  // 'C' is spell 3
    // A letter maps to its place in the alphabet counted from 1, so 'R' is 18 and 0 is left to
    // mean no spell.
    EXPECT_EQ(s.spells[0][1], 18);
    EXPECT_EQ(s.spells[1][0], 0) << "'x' names no spell";

    MonsterSystem ms{};
    monsters_load_tables(&ms, &table, 1);
    EXPECT_EQ(ms.kind_by_stage[2][1], 9);
    EXPECT_EQ(ms.kind_sounds[5][CREATURE_SOUND_DEATH], 300u + 5 * 4 + 3);
    monsters_free(&ms);
}

TEST(Monsters, SpawnFlatsMakeTheirKindsAndRefuseOthers)
{
    MonsterWorld w;
    // Up is negative y. The floor's upper face is at y = 0, so the flats at y = -10 start 10 above
    // it and their monsters have to be set down.
    w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    // The last number is the kind plus one: 3 makes kind 2, while 17 and 0 fall just outside the
    // range at either end and make nothing.
    w.file.flats.push_back(spawn_flat(1, 0, -10, 300, 3));   // kind 2
    w.file.flats.push_back(spawn_flat(2, 100, -10, 300, 17));  // kind 16: none
    w.file.flats.push_back(spawn_flat(3, 200, -10, 300, 0));   // kind -1: none
    w.file.flats.push_back(spawn_flat(4, 300, -10, 300, 11));  // kind 10
    DemoKv6Flat plain{};
    plain.id = 5;
    plain.image = "torch";
    w.file.flats.push_back(plain);
    // This flat carries its own values instead of a kind mark. Slot 4 becomes both the health and
    // its maximum, slot 7 the flags and slot 8 the first spell.
    std::vector<i32> v(SPAWN_VALUES, 0);
    v[0] = 2;
    v[4] = 77;  // health
    v[7] = 0x10;
    v[8] = 12;
    DemoKv6Flat set = spawn_flat(6, 400, -10, 300, -1, {kv6_stru(106, v), kv6_stru(108, {0x6b7331})});
    w.file.flats.push_back(set);
    const f32 at[3] = {0, 0, 0};
    w.start(at, 0);
    ASSERT_EQ(w.ms.count, 3u);
    EXPECT_EQ(w.ms.monsters[0].kind, 2u);
    EXPECT_EQ(w.ms.monsters[1].kind, 10u);
    EXPECT_FALSE(w.ms.monsters[1].guardian) << "only on stage 5";
    const Monster &m = w.ms.monsters[2];
    EXPECT_EQ(m.health, 77);
    EXPECT_EQ(m.health_max, 77);
    EXPECT_EQ(m.flags & 0x10u, 0x10u);
    EXPECT_EQ(m.spells[0], 12);
    EXPECT_TRUE(m.talks);
    // Counts spawn flats from 0 in file order. The two refused flats still take up numbers 1 and
    // 2, but the torch takes none, so the sixth flat is point 4.
    EXPECT_EQ(m.spawn_point, 4);
    EXPECT_NEAR(m.body.y, -4.0f, 0.01f) << "feet set on the ground, 4 above it";

    // On stage 5 a kind 10 is the guardian, reflecting every spell.
    MonsterWorld g;
    g.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
    g.file.flats.push_back(spawn_flat(1, 0, -10, 300, 11));
    g.ctx.stage = 5;
    g.start(at, 0);
    g.ms.monsters[0] = Monster{};  // start set stage 1: spawn again on stage 5
    g.ctx.stage = 5;
    // A second level start replaces the population instead of adding to it, which is why the count
    // below is still 1.
    monsters_level_start(&g.ms, &g.ctx, nullptr, &g.arena, true);
    ASSERT_EQ(g.ms.count, 1u);
    EXPECT_TRUE(g.ms.monsters[0].guardian);
    EXPECT_TRUE(g.ms.monsters[0].flags & 0x8000u);
    EXPECT_GE(g.ms.monsters[0].pools[2], 1000000);
}

TEST(Monsters, UnmarkedSpawnPointsFollowTheDensity)
{
    // The two ends of the density's range: 100 can be checked exactly, while 0 still lets a rare
    // spawn through, so it only gets an upper bound of 3 in 40.
    for (i32 density : {0, 100}) {
        MonsterWorld w;
        w.geometry.box(-4000, 0, -4000, 4000, 16, 4000);
        for (i32 i = 0; i < 40; i++) w.file.flats.push_back(spawn_flat(i + 1, i * 60, -10, 500, -1));
        const f32 at[3] = {0, 0, 0};
        w.start(at, 0);
        // Density 100 always spawns; 0 only on the rare draw of 0.
        LevelsTxtEntry entry{};
        entry.kind[0] = 'N';
        entry.values[2] = density;
        // Starts the level over with the entry that holds the density. The earlier population is
        // dropped, so forty points give at most forty monsters.
        monsters_level_start(&w.ms, &w.ctx, &entry, &w.arena, true);
        if (density == 100)
            EXPECT_EQ(w.ms.count, 40u);
        else
            EXPECT_LE(w.ms.count, 3u);
        for (u32 i = 0; i < w.ms.count; i++) EXPECT_LT(w.ms.monsters[i].kind, 4u) << "the stage's choices";
    }
}

TEST(Monsters, SummonedRingsAroundAPoint)
{
    MonsterWorld w;
    const f32 at[3] = {0, 0, 0};
    w.start(at, 0);
    const f32 centre[3] = {1000, -4, 1000};
    monsters_summon(&w.ms, &w.ctx, 3, centre, 5);
    ASSERT_EQ(w.ms.count, 5u);
    // Four monsters fill a ring, a quarter turn apart, beginning at +z and then +x. The first ring
    // has radius 96 (1000 + 96 = 1096) and the next 144, so the fifth monster is back at +z, at
    // 1144.
    EXPECT_NEAR(w.ms.monsters[0].body.z, 1096, 0.01);
    EXPECT_NEAR(w.ms.monsters[1].body.x, 1096, 0.01);
    EXPECT_NEAR(w.ms.monsters[4].body.z, 1144, 0.01) << "the fifth on the second ring at angle 0";
    EXPECT_NEAR(w.ms.monsters[4].body.x, 1000, 0.01);
    EXPECT_TRUE(w.ms.monsters[4].summoned);
}

// A full turn is 2048 units, split into eight sectors of 256. Views 0 to 4 run from front to back,
// and the other side reuses views 1 to 3 mirrored: 1792 is 256 short of a full turn, so it shows
// view 1 mirrored.
TEST(Monsters, SpriteViewFollowsTheAngleToTheCamera)
{
    MonsterSystem ms{};
    CreatureTable t = test_creatures();
    monsters_load_tables(&ms, &t, 1);
    Image img{};
    img.width = img.height = 8;
    // One image serves every slot, because the choice of view depends on which slots are filled
    // and not on what is in them.
    for (u32 i = 0; i < GX_CREATURE_SPRITES; i++) ms.kind_images[0].images[i] = &img;
    ms.kind_images[0].loaded = 1;
    f32 p[3] = {0, 0, 0};
    Monster *m = monster_create(&ms, 0, p, nullptr);
    m->anim = MONSTER_ANIM_STAND;
    struct Case {
        i32 angle;
        f32 cx, cz;
        i32 image;
        u8 mirrored;
    };
    const Case cases[] = {
        {0, 0, 100, 0, 0},       // facing the camera
        {512, 0, 100, 2, 0},     // a quarter turn: its side
        {1024, 0, 100, 4, 0},    // its back
        {1536, 0, 100, 2, 1},    // the other side: mirrored
        {1792, 0, 100, 1, 1},
        {0, 100, 0, 2, 1},       // the camera to its right
        // Straight ahead counts as the mirrored half's edge, 2047: the
        // front's sector ends one unit early.
        {126, 0, 100, 0, 0},
        {127, 0, 100, 1, 0},
    };
    for (const Case &c : cases) {
        m->angle = c.angle;
        f32 cam[3] = {c.cx, -60, c.cz};
        // 9 is neither of the two valid answers, so a call that leaves the flag unwritten fails
        // the check.
        u8 mirrored = 9;
        EXPECT_EQ(monster_image_index(&ms, m, cam, &mirrored), c.image) << c.angle << " " << c.cx;
        EXPECT_EQ(mirrored, c.mirrored) << c.angle << " " << c.cx;
    }
    // Straight above it: direction 0.
    m->angle = 0;
    f32 above[3] = {0, -500, 0};
    u8 mirrored;
    EXPECT_EQ(monster_image_index(&ms, m, above, &mirrored), 0);
    // Animations pick their own images; a missing one falls back to image 0;
    // none at all draws nothing.
    m->anim = MONSTER_ANIM_WALK;
    f32 front[3] = {0, -60, 100};
    EXPECT_EQ(monster_image_index(&ms, m, front, &mirrored), 40);
    m->anim = MONSTER_ANIM_DEATH;
    EXPECT_EQ(monster_image_index(&ms, m, front, &mirrored), 45);
    // Emptying the slots one by one walks the fallback chain: 45 gives way to 0, and with 0 gone
    // as well the answer is -1. The monster still exists then, yet it adds no sprite.
    ms.kind_images[0].images[45] = nullptr;
    EXPECT_EQ(monster_image_index(&ms, m, front, &mirrored), 0);
    ms.kind_images[0].images[0] = nullptr;
    EXPECT_EQ(monster_image_index(&ms, m, front, &mirrored), -1);
    ASSERT_EQ(monsters_build_sprites(&ms, front, 0), STATUS_OK);
    EXPECT_EQ(ms.sprite_count, 0u);
    monsters_free(&ms);
}

// Going forward and back over n frames takes 2 * (n - 1) steps before it repeats: 6 for four
// frames, but 0 for a single one, which must never become a divisor.
TEST(Monsters, WalkPlaysForwardAndBackAndOneFrameNeverDivides)
{
    MonsterSystem ms{};
    CreatureTable t = test_creatures();
    monsters_load_tables(&ms, &t, 1);
    Image img{};
    ms.kind_images[0].images[40] = &img;
    ms.kind_images[0].frame_ms[40] = 100;
    f32 p[3] = {0, 0, 0};
    Monster *m = monster_create(&ms, 0, p, nullptr);
    for (u32 frames : {4u, 1u}) {
        ms.kind_images[0].frames[40] = frames;
        // Makes the next call count as a change of animation, so it starts afresh at time 1000.
        // Without it the second pass would find the walk already running from the first pass.
        m->anim = -1;
        monster_set_anim(&ms, m, 1000, MONSTER_ANIM_WALK);
        std::vector<i32> seen;
        bool done = false;
        for (u32 t = 1000; t < 1600; t += 100) {
            // The same call also advances a running animation: asked again for the walk, it works
            // out the frame from the time elapsed, one step per 100 ms here.
            monster_set_anim(&ms, m, t, MONSTER_ANIM_WALK);
            seen.push_back(m->frame);
            done |= m->anim_done;
        }
        if (frames == 4)
            EXPECT_EQ(seen, (std::vector<i32>{0, 1, 2, 3, 2, 1}));
        else
            EXPECT_EQ(seen, (std::vector<i32>{0, 0, 0, 0, 0, 0}));
        // A single-frame animation has to report that it is done at some point. For four frames
        // the flag is left unchecked.
        EXPECT_TRUE(done || frames == 4);
    }
    monsters_free(&ms);
}

TEST(Monsters, ASummonsTakesAFreeSpawnPointWithinItsRing)
{
    MonsterSystem ms{};
    SpawnPoint points[4]{};
    const f32 places[4][3] = {{100, 0, 0}, {300, 0, 0}, {0, 0, 600}, {0, 0, -400}};
    for (u32 i = 0; i < 4; i++) memcpy(points[i].pos, places[i], sizeof places[i]);
    ms.spawn_points = points;
    ms.spawn_count = 4;
    Monster standing{};
    standing.body.x = 0;
    standing.body.z = -420;  // 20 from the last point
    // The monster and the spawn points are locals of this test that the system only points at, so
    // they are not handed to monsters_free.
    ms.monsters = &standing;
    ms.count = 1;
    const f32 player[3] = {0, 0, 0};
    RngState rng = 99;
    // Too near (100), too far (600) and taken (a monster 20 away): only 300.
    for (int i = 0; i < 20; i++) EXPECT_EQ(monsters_summon_place(&ms, player, &rng), 1);
    standing.dead = 1;  // a dead monster frees its point
    bool last_chosen = false;
    // Points 1 and 3 both qualify now, so one draw proves nothing. Over fifty draws point 3 has to
    // come up at least once.
    for (int i = 0; i < 50; i++) last_chosen |= monsters_summon_place(&ms, player, &rng) == 3;
    EXPECT_TRUE(last_chosen);
    // Leaves only the point at distance 100, which is too near, so no place remains and the answer
    // is -1.
    ms.spawn_count = 1;
    EXPECT_EQ(monsters_summon_place(&ms, player, &rng), -1);
}

TEST(Monsters, ACastIsPaidAtTheChosenDeliveryAndNeverBelowZero)
{
    // Cost 50 at skill 10 before the delivery's factor: touch 90 % (45),
    // missile 100 % (50).
    SpellRecord spell{};
    spell.cost = 50;
    // A delivery that no case passes: the price has to follow the delivery given in the call, not
    // the one in the spell's record.
    spell.delivery = DELIVERY_SELF;
    struct Case {
        i32 points, delivery;
        bool casts;
        i32 left;
    } cases[] = {
        {50, DELIVERY_MISSILE, true, 0},  // covers the cost once: casts, twice the cost taken down to 0
        {120, DELIVERY_MISSILE, true, 20},
        {45, DELIVERY_TOUCH, true, 0},
        {49, DELIVERY_MISSILE, false, 0},  // short of the cost: pays it, down to 0, no cast
        {100, DELIVERY_TOUCH, true, 10},
    };
    for (const Case &c : cases) {
        i32 points = c.points;
        // A cast needs the cost once but takes it twice, stopping at 0: 120 points by missile
        // leave 120 - 100 = 20, and 100 by touch leave 100 - 90 = 10.
        EXPECT_EQ(monster_spell_pay(&points, &spell, 10, c.delivery), c.casts) << c.points << " " << c.delivery;
        EXPECT_EQ(points, c.left) << c.points << " " << c.delivery;
    }
}
