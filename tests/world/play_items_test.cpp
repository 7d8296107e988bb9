// Items in play: a level's items made at entry from its objects, kept with
// the level when it is left and back when it is entered again; the Use
// action opening the inventory on what it finds; the character's slow tick;
// sigil stones opening their barriers.
#include <gtest/gtest.h>

#include <memory>

#include "item_fixture.h"
#include "play_fixture.h"

// The hooks are plain functions that ignore their context pointer, so what they record goes into
// globals. These outlive a single test, and SetUp clears both vectors so that the counts start
// from zero.
static std::vector<std::pair<u64, i32>> g_opened;
static std::vector<u32> g_rose;

static void hook_open(void *, u64 place, i32 item)
{
    g_opened.push_back({place, item});
}

static void hook_rose(void *, u32 skill)
{
    g_rose.push_back(skill);
}

// Builds the key that hook_open is expected to receive: the kind in the low 32 bits, the value in
// the high 32. The value 5 adds 5 x 2^32 to the kind. It is widened before the shift, since
// shifting a 32-bit number by 32 is undefined.
static u64 place(ItemLocationKind kind, u32 value)
{
    return (u64)kind | ((u64)value << 32);
}

// Lends the world a store, a character, a catalog and a random state that are members here, so the
// fixture owns them and the world only points to them. Level a has a chest ahead of the start, a
// sword to its right and a door to level b on its left; level b is bare floor.
struct ItemsInPlay : PlayFixture {
    ItemFixture f;
    ItemStore store{};
    Character character{};
    RngState rng = 99;
    f32 scales[ITEM_MODEL_COUNT]{};
    u32 chest = 0, sword = 0;

    void SetUp() override
    {
        PlayFixture::SetUp();
        g_opened.clear();
        g_rose.clear();
        player_reset_defaults(&character);
        world.items = &store;
        world.character = &character;
        world.catalog = &f.catalog;
        world.rng = &rng;
        world.item_model_scales = scales;
        world.hooks.open_inventory = hook_open;
        world.hooks.post_skill_rose = hook_rose;

        TestLevelDesc &a = levels["a.kv6"];
        a.floor(-1000, -1000, 1000, 1000, 0);
        // The second number of a 116 record is the item type: the tests find a 17 and a 15 in the
        // chest, in this order. The chest stands at +z and the sword at +x, a quarter turn apart,
        // so that each can be faced alone.
        chest = a.object("chest", 0, 0, 150,
                         {kv6_stru(116, {10000, 17, 0, 0}), kv6_stru(116, {40, 15, 0, 0})}, 32, -120, 0, 20);
        sword = a.object("lsword", 150, 0, 0, {kv6_stru(105, {2, 0, 0, 10000})}, 8, -120, 0, 24);
        a.object("door", -300, 0, 0, {kv6_ctrl(CONTROLLER_OP_USE, {}), door_to("b", 0)}, 64, -192, 0, 8);
        a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
        TestLevelDesc &b = levels["b.kv6"];
        b.floor(-500, -500, 500, 500, 0);
        b.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    }
    void TearDown() override
    {
        // The world still points to the store while the base class tears down, so the store's
        // memory is released only after that.
        PlayFixture::TearDown();
        item_store_free(&store);
    }
    // Gives the number of items at a place; the indices themselves are dropped. The buffer of 16
    // is well above the two items that a place holds in these tests.
    u32 count_at(ItemLocationKind kind, u32 value)
    {
        u32 out[16];
        return item_list_at(&store, kind, value, out, 16);
    }
};

TEST_F(ItemsInPlay, LevelItemsAreMadeOnceAndKeptWithTheLevel)
{
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    // Two from the chest's records and one from the sword's.
    ASSERT_EQ(store.count, 3u);
    EXPECT_EQ(count_at(ITEM_LOC_OBJECT, chest), 2u);
    i32 on_floor = item_find_on_object(&store, (i32)sword);
    ASSERT_GE(on_floor, 0);
    EXPECT_EQ(store.records[on_floor].desc.base, 2);
    EXPECT_TRUE(item_store_is_holder(&store, chest));
    // Only the sword, an item lying about as an object, is listed as a floor holder. The chest
    // holds items too but is not in this list.
    ASSERT_EQ(world.floor_item_holder_count, 1u);
    EXPECT_EQ(world.floor_item_holders[0], sword);

    // The potion is taken, the satchel put down elsewhere.
    u32 in_chest[4];
    // The list gives record indices, here in the order of the chest's records. Both are read
    // before either item moves, so the test relies on a move leaving records at their index.
    item_list_at(&store, ITEM_LOC_OBJECT, chest, in_chest, 4);
    u32 satchel = in_chest[0], potion = in_chest[1];
    ASSERT_EQ(store.records[satchel].desc.base, 17);
    ASSERT_EQ(item_move(&store, &f.catalog, potion, ITEM_LOC_CARRIED, 0, nullptr, 50), ITEM_MOVE_MOVED);
    const f32 spot[3] = {-200, 0, 300};
    ASSERT_EQ(item_move(&store, &f.catalog, satchel, ITEM_LOC_FLOOR, 0, spot, 50), ITEM_MOVE_MOVED);

    // The last argument of enter is 1 to keep the level being left; the 0 of the first entry makes
    // the level afresh and keeps nothing.
    ASSERT_TRUE(enter("b.kv6", 0, 1));
    ASSERT_EQ(store.count, 1u) << "only the player's potion comes along";
    EXPECT_EQ(store.records[0].desc.base, 15);
    ASSERT_EQ(world.kept_level_count, 1u);
    // The sword and the satchel on the floor. The potion was carried, so it is not among them.
    EXPECT_EQ(world.kept_levels[0].items.count, 2u);

    ASSERT_TRUE(enter("a.kv6", 0, 1));
    EXPECT_EQ(store.count, 3u) << "the kept items, not a second making";
    EXPECT_EQ(count_at(ITEM_LOC_OBJECT, chest), 0u);
    EXPECT_EQ(count_at(ITEM_LOC_CARRIED, 0), 1u);
    // The store has been emptied and refilled since the satchel was moved, so the old index means
    // nothing now and the item is searched for by its type.
    i32 put = -1;
    for (u32 i = 0; i < store.count; i++)
        if (store.records[i].desc.base == 17) put = (i32)i;
    ASSERT_GE(put, 0);
    EXPECT_EQ(store.records[put].location_kind, ITEM_LOC_FLOOR);
    EXPECT_EQ(store.records[put].location_value, item_grid_cell(2048, -200, 300));
    // A moved item is no longer tied to a level object.
    EXPECT_EQ(store.records[put].level_object, -1);
    EXPECT_EQ(store.records[put].x, -200);
    EXPECT_EQ(store.records[put].z, 300);
    EXPECT_TRUE(item_store_is_holder(&store, chest)) << "the holder list came back with the items";
    EXPECT_EQ(world.kept_level_count, 1u) << "b is kept now, a taken out";

    // A new game's entry makes the level afresh; the player's items stay.
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    EXPECT_EQ(world.kept_level_count, 0u);
    // The carried potion and the three items made anew. The satchel left on the floor is forgotten
    // with the kept level, and the chest has its own again.
    EXPECT_EQ(store.count, 4u);
    EXPECT_EQ(count_at(ITEM_LOC_OBJECT, chest), 2u);
}

TEST_F(ItemsInPlay, UseOpensTheInventoryOnWhatItFinds)
{
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    run(300);
    face(0);  // +z: the chest
    player_use(&world);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].first, place(ITEM_LOC_OBJECT, chest));
    // For a container no single item is picked out, so the item is -1.
    EXPECT_EQ(g_opened[0].second, -1);

    face(1.5707964f);  // +x: the sword lying as an object
    player_use(&world);
    ASSERT_EQ(g_opened.size(), 2u);
    i32 item = item_find_on_object(&store, (i32)sword);
    // An item shown by an object is reported by the floor cell it lies in, together with its
    // index, and not by the object as the chest is.
    EXPECT_EQ(g_opened[1].first, place(ITEM_LOC_FLOOR, store.records[item].location_value));
    EXPECT_EQ(g_opened[1].second, item);

    // Picked up, the object that showed it goes.
    ASSERT_EQ(item_move(&store, &f.catalog, (u32)item, ITEM_LOC_CARRIED, 0, nullptr, 50), ITEM_MOVE_MOVED);
    // The test moved the item in the store directly, so it also has to ask for the rebuild that
    // takes away the object showing it.
    play_floor_items_rebuild(&world);
    player_use(&world);
    EXPECT_EQ(g_opened.size(), 2u) << "nothing there now";

    // A loose item (one with a model in the level) in front of the player
    // is found before the chest behind it.
    scene.first_item_object = 0;
    snprintf(f.tables.model_names[2], GX_NAME_SLOT, "lsword.3d");
    scales[2] = 0;  // the radius is then 16
    // At eye height, 80 ahead and 8 to the side: a level ray along +z passes within the radius of
    // 16, and reaches the item well before the chest at 150.
    const f32 drop[3] = {8, camera.y, 80};
    ASSERT_EQ(item_move(&store, &f.catalog, (u32)item, ITEM_LOC_FLOOR, 0, drop, 50), ITEM_MOVE_MOVED);
    face(0);
    camera.pitch = 0;
    player_use(&world);
    ASSERT_EQ(g_opened.size(), 3u);
    EXPECT_EQ(g_opened[2].second, item);
    EXPECT_EQ(g_opened[2].first, place(ITEM_LOC_FLOOR, item_grid_cell(2048, 8, 80)));
}

TEST_F(ItemsInPlay, SlowTickPracticesAndRaisesSkills)
{
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    character.skill_uses[SKILL_AXE] = 0;
    character.attributes[ATTR_STRENGTH] = 60;
    character.skill_uses[SKILL_LONG_BLADE] = 21;  // above 50 x 2 / 5
    character.regenerate_health = 1;
    character.health = 10;
    world.sneak = 1;
    // Ticks fall at 5 and 10 seconds and the third would be at 15, so health goes from 10 to 12.
    // Only one rise is expected although two ticks pass: uses left at 21 would still be above 51 x
    // 2 / 5 = 20 and could raise the skill again.
    run(11000);
    ASSERT_EQ(g_rose.size(), 1u);
    EXPECT_EQ(g_rose[0], (u32)SKILL_LONG_BLADE);
    EXPECT_EQ(character.skills[SKILL_LONG_BLADE], 51);
    EXPECT_EQ(character.health, 12) << "two five-second ticks";
    EXPECT_EQ(character.skill_uses[SKILL_STEALTH], 0) << "sneaking without moving";
}

TEST_F(ItemsInPlay, ASigilStoneOpensItsBarrierByItsNumber)
{
    TestLevelDesc &c = levels["c.kv6"];
    c.floor(-1000, -1000, 1000, 1000, 0);
    // The letter after "sigil" names the barrier, here e, which the test pairs with a stone
    // numbered 9005.
    c.object("sigile", 0, 0, 250, {}, 64, -192, 0, 8);
    c.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    ASSERT_TRUE(enter("c.kv6", 0, 0));
    ASSERT_EQ(world.special_count, 1u);
    run(100);
    EXPECT_FALSE(world.specials[0].opened);
    // No definition has the stone's id: its magic is 0, its number the sigil's.
    RngState r = 5;
    ItemDesc stone;
    const u32 spec[4] = {31, 0, 0, 9005};
    ASSERT_EQ(item_from_spec(&f.catalog, 0, spec, 1, 0, &r, &stone), 1);
    stone.magic = 0;
    item_store_add(&store, &stone, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0);
    // Nothing is used here: carrying the stone is enough, and the ticks find it.
    run(100);
    EXPECT_TRUE(world.specials[0].opened);
}

TEST_F(ItemsInPlay, TheCharacterMovesTheBody)
{
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    struct Case {
        i32 speed, bonus, strength, jumping;
        i32 want_speed, want_strength;
    } cases[] = {{90, 0, 60, 70, 90, 60}, {40, 15, 3, 5, 55, 10}, {2, -5, 50, 0, 10, 50}};
    // Speed is the attribute plus its bonus, and speed and strength are raised to at least 10: 40
    // + 15 gives 55, 2 - 5 gives -3 and so 10, strength 3 gives 10. Jumping has no such floor, and
    // 5 and 0 pass unchanged.
    for (const Case &c : cases) {
        character.attributes[ATTR_SPEED] = c.speed;
        character.bonuses[ATTR_SPEED] = c.bonus;
        character.attributes[ATTR_STRENGTH] = c.strength;
        character.skills[SKILL_JUMPING] = c.jumping;
        // The mover's numbers are taken from the character during a tick, so a change shows only
        // after one.
        run(20);
        EXPECT_EQ(world.mover_stats.speed, c.want_speed);
        EXPECT_EQ(world.mover_stats.strength, c.want_strength);
        EXPECT_EQ(world.mover_stats.jumping, c.jumping);
    }
}

TEST_F(ItemsInPlay, StoryFlagsFollowTheCarriedItems)
{
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    std::unique_ptr<StoryVars> vars(new StoryVars());
    story_vars_from_inventory(vars.get(), 0, play_story_has_item, &world);
    EXPECT_EQ(story_var_get(vars.get(), "Dagger"), 0);
    ItemDesc dagger{};
    dagger.base = 0;  // the fixture's "Dagger"
    i32 lying = item_store_add(&store, &dagger, ITEM_LOC_FLOOR, 0, -1, 0, 0, 0);
    ASSERT_GE(lying, 0);
    story_vars_from_inventory(vars.get(), 0, play_story_has_item, &world);
    EXPECT_EQ(story_var_get(vars.get(), "Dagger"), 0) << "one on the floor is not carried";
    ASSERT_GE(item_store_add(&store, &dagger, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0), 0);
    // The third set of checks passes 1 as the second argument, which comes back as PCFemale.
    story_vars_from_inventory(vars.get(), 1, play_story_has_item, &world);
    EXPECT_EQ(story_var_get(vars.get(), "Dagger"), 1);
    EXPECT_EQ(story_var_get(vars.get(), "PCFemale"), 1);
    // Names are compared without regard to case.
    EXPECT_TRUE(play_story_has_item(&world, "dagger", 0));
    EXPECT_FALSE(play_story_has_item(&world, "Dagger", 5));  // no such magic value
}

// Using the beam without the whole armour holds the player fast: message 5,
// and death two seconds later. In all six pieces it only carries him on.
TEST_F(ItemsInPlay, TheBeamIsATrapWithoutTheWholeArmour)
{
    // The whole armour is types 24 to 29; these four join the two that the loop below also uses.
    f.type(26, "Gauntlets", "gaun", 4);
    f.type(27, "Greaves", "grev", 8);
    f.type(28, "Boots", "boot", 4);
    f.type(29, "Round Shield", "shld", 12);
    TestLevelDesc &c = levels["c.kv6"];
    c.floor(-1000, -1000, 1000, 1000, 0);
    c.object("l8tbeam1", 0, 0, 120, {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -40, 0, 400})},
             32, -160, 0, 16);
    c.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});

    ASSERT_TRUE(enter("c.kv6", 0, 0));
    run(200);
    for (u16 base = 24; base <= 28; base++) {  // all but the shield
        ItemDesc piece = item_of(base);
        ASSERT_GE(item_store_add(&store, &piece, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0), 0);
    }
    g_messages = 0;
    player_use(&world);
    EXPECT_EQ(g_messages, MESSAGE_BEAM_TRAP);
    EXPECT_TRUE(world.beamed);
    // No time passes between the Use and this check, so the moment can be compared exactly.
    EXPECT_EQ(world.captive_at, play_now(&world) + BEAM_TRAP_MS);
    EXPECT_EQ(story_var_get(&world.story, "Armor"), 0);
    // 1900 ms and then 200 more lie on either side of the two seconds.
    run(1900);
    EXPECT_FALSE(world.dead);
    run(200);
    EXPECT_TRUE(world.dead);

    // A new game, the shield added: the beam lets him be.
    world.game_running = 0;
    world.dead = 0;
    ASSERT_TRUE(enter("c.kv6", 0, 0));
    EXPECT_FALSE(world.beamed);
    ItemDesc shield = item_of(29);
    ASSERT_GE(item_store_add(&store, &shield, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0), 0);
    run(200);
    g_messages = 0;
    player_use(&world);
    EXPECT_TRUE(world.beamed);
    // Zero means that no death is set.
    EXPECT_EQ(world.captive_at, 0u);
    EXPECT_NE(g_messages, MESSAGE_BEAM_TRAP);
    EXPECT_EQ(story_var_get(&world.story, "Armor"), 1);
    run(3000);
    EXPECT_FALSE(world.dead);
}
