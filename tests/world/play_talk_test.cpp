// A chosen reply's actions carried out on the world: items given, dropped
// and taken (numbers from talk files checked), the weapon put down, the
// player hurt, doors worked by the talk, the speaker sent away now or
// later, a cut-scene; the speaker monster commanded, on the player's side,
// rallying its kind, and summons and commands of a whole kind.
#include <gtest/gtest.h>

#include "item_fixture.h"
#include "monster_fixture.h"
#include "play_fixture.h"

namespace {

struct TalkActions : PlayFixture {
    ItemFixture f;
    ItemStore store{};
    Character character{};
    RngState rng = 99;
    f32 scales[ITEM_MODEL_COUNT]{};
    MonsterSystem monsters{};
    CreatureTable table = test_creatures();
    u32 door = 0;
    u32 keeper = 0;  // the talking flat

    void SetUp() override
    {
        PlayFixture::SetUp();
        player_reset_defaults(&character);
        world.items = &store;
        world.character = &character;
        world.catalog = &f.catalog;
        world.rng = &rng;
        world.item_model_scales = scales;
        monsters_load_tables(&monsters, &table, 1);
        world.monsters = &monsters;
        TestLevelDesc &a = levels["a.kv6"];
        a.floor(-1500, -1500, 1500, 1500, 0);
        a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
        door = a.object("door", 300, 0, 0, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -100, 0, 500})},
                        64, -192, 0, 8);
        a.file.flats.push_back({700, "keeper", {0, 0, 150}, 256, 255, 0, {}});
        keeper = (u32)a.file.flats.size() - 1;
        ASSERT_TRUE(enter("a.kv6", 0, 0));
        run(100);
    }
    void TearDown() override
    {
        PlayFixture::TearDown();
        item_store_free(&store);
        monsters_free(&monsters);
    }
    bool act(std::vector<DialogueAction> actions, u32 kind = THING_FLAT, u32 index = 0)
    {
        return play_talk_actions(&world, kind, kind == THING_FLAT && index == 0 ? keeper : index, actions.data(),
                                 (u32)actions.size());
    }
    u32 carried()
    {
        u32 out[64];
        return item_list_at(&store, ITEM_LOC_CARRIED, 0, out, 64);
    }
    u32 on_floor_under(f32 x, f32 z)
    {
        u32 out[64];
        return item_list_at(&store, ITEM_LOC_FLOOR, item_grid_cell(store.grid_cell_size, x, z), out, 64);
    }
    Monster *spawn(u32 kind, f32 x, f32 z)
    {
        const f32 p[3] = {x, -10, z};
        return monster_create(&monsters, kind, p, &world.collision);
    }
};

TEST_F(TalkActions, ItemsAreGivenDroppedAndTakenAndBadNumbersRefused)
{
    act({{DLG_ACT_PUT, 2, 0, -1}, {DLG_ACT_PUT, -1, 0, -1}, {DLG_ACT_PUT, (i32)GX_ITEM_TYPES, 0, -1}});
    ASSERT_EQ(carried(), 1u);
    EXPECT_EQ(store.records[0].desc.base, 2);
    // Dropped where the speaker stands.
    act({{DLG_ACT_DROP, 22, 0, -1}, {DLG_ACT_DROP, -5, 0, -1}});
    EXPECT_EQ(on_floor_under(0, 150), 1u);
    EXPECT_EQ(carried(), 1u);
    // Taking wants the magic value asked for, or any with 10000.
    store.records[0].desc.magic = 3001;
    act({{DLG_ACT_TAKE, 2, 3002, -1}, {DLG_ACT_TAKE, -2, 10000, -1}});
    EXPECT_EQ(carried(), 1u);
    act({{DLG_ACT_TAKE, 2, 3001, -1}});
    EXPECT_EQ(carried(), 0u);
    act({{DLG_ACT_PUT, 2, 0, -1}, {DLG_ACT_PUT, 2, 0, -1}, {DLG_ACT_TAKE, 2, 10000, -1}});
    EXPECT_EQ(carried(), 1u);
    // Without item tables nothing is made.
    world.catalog = nullptr;
    act({{DLG_ACT_PUT, 2, 0, -1}});
    EXPECT_EQ(carried(), 1u);
}

TEST_F(TalkActions, TheWeaponInHandGoesDownAndHealthIsHalved)
{
    ItemDesc sword = item_of(2);
    i32 i = item_store_add(&store, &sword, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0);
    const u8 limits[3] = {0, 9, 9};
    ASSERT_EQ(item_wear(&store, &f.catalog, (u32)i, limits, 50), ITEM_WEAR_OK);
    ASSERT_EQ(item_find_wielded_weapon(&store), i);
    character.health = 31;
    act({{DLG_ACT_DROPREADYWEAPON, 0, 0, -1}, {DLG_ACT_HEALTHHALF, 0, 0, -1}});
    EXPECT_EQ(item_find_wielded_weapon(&store), -1);
    EXPECT_EQ(on_floor_under(world.body.x, world.body.z), 1u);
    EXPECT_EQ(g_messages, 508);
    EXPECT_EQ(character.health, 15);
    // Nothing in hand: no message.
    g_messages = 0;
    act({{DLG_ACT_DROPREADYWEAPON, 0, 0, -1}});
    EXPECT_EQ(g_messages, 0);
}

TEST_F(TalkActions, DoorsOfTheLinkedIdRunAndAnEndFrameAsksForItsVideo)
{
    const Controller &c = controller_of(door);
    EXPECT_FALSE(c.active);
    EXPECT_FALSE(act({{DLG_ACT_DIALOGLINK, 10 + (i32)door, 0, -1}, {DLG_ACT_DIALOGLINK, 9999, 0, -1}}));
    EXPECT_TRUE(controller_of(door).active);
    EXPECT_TRUE(act({{DLG_ACT_ENDFRAME, 1058, 0, -1}}));
    PendingTransition t;
    ASSERT_TRUE(play_transition_take(&world, &t));
    EXPECT_EQ(t.kind, (u32)TRANSITION_VIDEO);
    EXPECT_STREQ(t.video_path, "VIDEOS/CHOP2.SMK");
    EXPECT_EQ(t.caption, 1058);
    EXPECT_EQ(t.wait_for_key, 1);
}

TEST_F(TalkActions, TheSpeakerLeavesNowOrLaterAndAtMostEightWait)
{
    act({{DLG_ACT_TELEPORT, 2, 0, -1}});
    EXPECT_EQ(world.objects.flat_gone[keeper], 0);
    run(1900);
    EXPECT_EQ(world.objects.flat_gone[keeper], 0);
    run(200);
    EXPECT_EQ(world.objects.flat_gone[keeper], 1);
    // A huge delay is held to an hour, and the list keeps eight.
    for (int i = 0; i < 10; i++) act({{DLG_ACT_TELEPORT, 2000000000, 0, -1}}, THING_OBJECT, door);
    EXPECT_EQ(world.scheduled_count, LEAVING_SLOTS);
    EXPECT_LE(world.scheduled[0].due, play_now(&world) + 3600u * 1000u);
    act({{DLG_ACT_TELEPORT, 0, 0, -1}}, THING_OBJECT, door);
    EXPECT_EQ(world.objects.gone[door], 1);
}

TEST_F(TalkActions, MonstersAreCommandedRalliedAndSummonedWithinBounds)
{
    Monster *m = spawn(1, 0, 300);
    spawn(1, 400, 300);
    spawn(2, -400, 300);
    ASSERT_EQ(monsters.count, 3u);
    // Commands reach only a speaker that is a monster.
    act({{DLG_ACT_COMMAND, 13, 13, -1}, {DLG_ACT_PCTEAM, 0, 0, -1}});
    EXPECT_NE(monsters.monsters[0].state, 13);
    EXPECT_EQ(monsters.monsters[0].ally, 0);
    act({{DLG_ACT_COMMAND, 1, DLG_STATE_WAIT, 1}, {DLG_ACT_PCTEAM, 0, 0, -1}}, THING_MONSTER, 0);
    m = &monsters.monsters[0];
    EXPECT_EQ(m->state, DLG_STATE_WAIT);
    EXPECT_EQ(m->ally, 1);
    // A rally brings its own kind around it.
    act({{DLG_ACT_MONSTERRALLY, DLG_RALLY_COUNT, 0, -1}}, THING_MONSTER, 0);
    ASSERT_EQ(monsters.count, 3u + DLG_RALLY_COUNT);
    EXPECT_EQ(monsters.monsters[3].kind, 1u);
    EXPECT_EQ(monsters.monsters[3].summoned, 1);
    // Summons of a kind: none for a negative count or an unknown kind, at
    // most sixteen for any count.
    u32 before = monsters.count;
    act({{DLG_ACT_SUMMON, 2, -3, 2}, {DLG_ACT_SUMMON, -1, 5, -1}});
    EXPECT_EQ(monsters.count, before);
    act({{DLG_ACT_SUMMON, 2, 1000000, 2}});
    EXPECT_EQ(monsters.count, before + 16);
    // Every monster of a kind is commanded.
    act({{DLG_ACT_COMMANDALL, 2, DLG_STATE_ROAM, 2}});
    for (u32 k = 0; k < monsters.count; k++) {
        const Monster &o = monsters.monsters[k];
        if (o.kind == 2) EXPECT_EQ(o.state, DLG_STATE_ROAM) << k;
        else EXPECT_NE(o.state, DLG_STATE_ROAM) << k;
    }
    // Sent away, the speaker monster is removed.
    act({{DLG_ACT_TELEPORT, 0, 0, -1}}, THING_MONSTER, 0);
    EXPECT_EQ(monsters.monsters[0].removed, 1);
}

TEST_F(TalkActions, AKillingReplyRemovesTheSpeakerAndADeadlyOneKillsThePlayer)
{
    play_talk_ended(&world, THING_FLAT, keeper, 0, "kep");
    EXPECT_EQ(world.objects.flat_gone[keeper], 0);
    play_talk_ended(&world, THING_FLAT, keeper, 1, "kep");
    EXPECT_EQ(world.objects.flat_gone[keeper], 1);
    run(5000);
    EXPECT_EQ(world.dead, 0);
    // "ZZ": dead three seconds on, the death video two seconds after.
    play_talk_ended(&world, THING_OBJECT, door, 0, "ZZa");
    run(2900);
    EXPECT_EQ(world.dead, 0);
    run(200);
    EXPECT_EQ(world.dead, 1);
    PendingTransition t;
    EXPECT_FALSE(play_transition_take(&world, &t));
    run(2100);
    ASSERT_TRUE(play_transition_take(&world, &t));
    EXPECT_EQ(t.kind, (u32)TRANSITION_VIDEO);
}

}  // namespace
