// The world into a save and back in a headless world: games with carried,
// worn and nested items, a chest's item, a moved floor item, kept levels, a
// running lift and a reversed door, story variables and an effect, monsters
// (one dead) with the items they hold in the current and a kept level, an
// opened sigil and a ridden boat are saved, loaded the way the program
// loads, and saved again: the two texts are the same but for the clock.
#include <gtest/gtest.h>

#include "../world/item_fixture.h"
#include "../world/monster_fixture.h"
#include "../world/play_fixture.h"
#include "saves/savegame.h"

namespace {

std::map<std::string, TestLevelDesc> *g_levels;

// The level files as the saves read them again.
Status read_level(void *, const char *name, Arena *arena, LevelFile *level)
{
    auto it = g_levels->find(name);
    if (it == g_levels->end()) return STATUS_NOT_FOUND;
    Bytes bytes = kv6_write_level(it->second.file);
    u8 *copy = (u8 *)arena_memdup(arena, bytes.data(), bytes.size());
    return kv6_parse_level(copy, bytes.size(), arena, level);
}

std::string without_clock(const std::string &text)
{
    size_t at = text.find("\nclock = ");
    if (at == std::string::npos) return text;
    size_t end = text.find('\n', at + 1);
    return text.substr(0, at) + text.substr(end);
}

struct SaveRoundTrip : PlayFixture {
    ItemFixture f;
    ItemStore store{};
    Character character{};
    RngState rng = 7;
    f32 scales[ITEM_MODEL_COUNT]{};
    u32 chest = 0, sword = 0, lift = 0, gate = 0;
    Arena arena;
    std::unique_ptr<SaveState> state{new SaveState()};

    void SetUp() override
    {
        PlayFixture::SetUp();
        arena_init(&arena, 0);
        g_levels = &levels;
        player_reset_defaults(&character);
        world.items = &store;
        world.character = &character;
        world.catalog = &f.catalog;
        world.rng = &rng;
        world.item_model_scales = scales;

        TestLevelDesc &a = levels["a.kv6"];
        a.floor(-1000, -1000, 1000, 1000, 0);
        chest = a.object("chest", 0, 0, 150, {kv6_stru(116, {10000, 17, 0, 0}), kv6_stru(116, {40, 15, 0, 0})}, 32,
                         -120, 0, 20);
        sword = a.object("lsword", 150, 0, 0, {kv6_stru(105, {2, 0, 0, 10000})}, 8, -120, 0, 24);
        a.object("door", -300, 0, 0, {kv6_ctrl(CONTROLLER_OP_USE, {}), door_to("b", 0)}, 64, -192, 0, 8);
        a.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
        TestLevelDesc &b = levels["b.kv6"];
        b.floor(-500, -500, 500, 500, 0);
        lift = b.object("lift", 200, 0, 200,
                        {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -200, 0, 2000}, "R")}, 32,
                        -16, 0, 32);
        gate = b.object("gate", -200, 0, 200,
                        {kv6_ctrl(CONTROLLER_OP_USE, {}), kv6_ctrl(CONTROLLER_OP_MOVE, {0, -180, 0, 300}, "R")}, 64,
                        -192, 0, 8);
        b.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    }
    void TearDown() override
    {
        PlayFixture::TearDown();
        item_store_free(&store);
        arena_free(&arena);
    }
    // What loading does: the game in progress left, the saved level's
    // record put in the kept list, the level entered, the rest restored.
    bool load(const SaveState *s)
    {
        play_level_leave(&world, 0);
        item_store_free(&store);
        store = ItemStore{};
        LevelFile file;
        if (read_level(nullptr, s->level, &arena, &file) != STATUS_OK) return false;
        if (savegame_prepare_level(s, &world, &file, nullptr) != STATUS_OK) return false;
        arena_free(&scene.arena);
        scene_from(&scene, s->level, levels.at(s->level));
        const char *failed = "";
        if (play_level_start(&world, s->level, -1, 0, nullptr, 0, &failed) != STATUS_OK) return false;
        savegame_restore_world(s, &world, read_level, nullptr, nullptr);
        return true;
    }
    std::string save()
    {
        EXPECT_EQ(savegame_stage_world(state.get(), &world, read_level, nullptr, &arena), STATUS_OK);
        char *text = nullptr;
        u64 length = 0;
        EXPECT_EQ(savegame_write(state.get(), nullptr, &text, &length), STATUS_OK);
        std::string out(text ? text : "", (size_t)length);
        free(text);
        return out;
    }
};

}  // namespace

TEST_F(SaveRoundTrip, SaveLoadSaveGivesTheSameText)
{
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    u32 in_chest[4];
    ASSERT_EQ(item_list_at(&store, ITEM_LOC_OBJECT, chest, in_chest, 4), 2u);
    u32 satchel = in_chest[0], potion = in_chest[1];
    i32 blade = item_find_on_object(&store, (i32)sword);
    ASSERT_GE(blade, 0);
    // The sword carried and worn, the satchel carried with the potion in it.
    ASSERT_EQ(item_move(&store, &f.catalog, (u32)blade, ITEM_LOC_CARRIED, 0, nullptr, 50), ITEM_MOVE_MOVED);
    store.records[blade].worn = 1;
    ASSERT_EQ(item_move(&store, &f.catalog, satchel, ITEM_LOC_CARRIED, 0, nullptr, 50), ITEM_MOVE_MOVED);
    ASSERT_EQ(item_move(&store, &f.catalog, potion, ITEM_LOC_ITEM, satchel, nullptr, 50), ITEM_MOVE_MOVED);
    ASSERT_TRUE(enter("b.kv6", 0, 1));  // a is kept, with nothing of the player's
    ASSERT_EQ(world.kept_level_count, 1u);

    // In b: the lift set going, the gate run to its end and so reversed.
    play_object_activate(&world, (i32)gate, CONTROLLER_OP_USE);
    run(3000);
    play_object_activate(&world, (i32)lift, CONTROLLER_OP_USE);
    run(100);
    story_var_set(&world.story, "gate_open", 3);
    character.known_spells = 1u << 4;
    character.spells[4].number = 5;
    character.effects[0].spell = 5;
    character.effects[0].until = 90000;
    character.level = 4;
    world.body.x += 40;
    camera.yaw = 1.0f;
    camera.pitch = -0.25f;
    run(20);

    std::string first = save();
    ASSERT_NE(first, "");
    EXPECT_NE(first.find("other_level = a.kv6"), std::string::npos);
    EXPECT_NE(first.find("where = item "), std::string::npos);
    EXPECT_NE(first.find("worn = yes"), std::string::npos);
    EXPECT_NE(first.find("running = yes"), std::string::npos);
    EXPECT_NE(first.find("reversed = yes"), std::string::npos);

    // Loading: the text read back, the level entered as its file makes it
    // (a new game's entry), the save restored over it.
    std::unique_ptr<SaveState> loaded(new SaveState());
    char error[SAVE_ERROR_SIZE];
    ASSERT_EQ(savegame_read(first.data(), first.size(), nullptr, nullptr, &arena, loaded.get(), error), STATUS_OK)
        << error;
    world.game_running = 0;
    character = Character{};
    g_clock_ns += 5000000000ull;
    ASSERT_TRUE(load(loaded.get()));

    EXPECT_EQ(character.level, 4);
    EXPECT_EQ(character.effects[0].until, 90000u);
    EXPECT_EQ(story_var_get(&world.story, "gate_open"), 3);
    ASSERT_EQ(world.kept_level_count, 1u);
    EXPECT_STREQ(world.kept_levels[0].name, "a.kv6");
    EXPECT_EQ(world.kept_levels[0].items.count, 0u) << "a's items all left with the player";
    EXPECT_EQ(store.count, 3u);
    EXPECT_NEAR(camera.yaw, 1.0f, 0.002f);
    EXPECT_NEAR(camera.pitch, -0.25f, 0.002f);
    EXPECT_TRUE(controller_of(lift).active) << "the lift is still in motion";
    EXPECT_NEAR(controller_of(gate).position[1], -180.0f, 0.5f) << "the gate stays where it ran to";

    std::string second = save();
    EXPECT_EQ(without_clock(second), without_clock(first));
    EXPECT_NE(second.find("clock = "), std::string::npos);
}

TEST_F(SaveRoundTrip, KeptLevelItemsAndAMovedFloorItem)
{
    ASSERT_TRUE(enter("a.kv6", 0, 0));
    u32 in_chest[4];
    ASSERT_EQ(item_list_at(&store, ITEM_LOC_OBJECT, chest, in_chest, 4), 2u);
    // The satchel put down elsewhere; the sword stays where the level put it.
    const f32 spot[3] = {-200, 0, 300};
    ASSERT_EQ(item_move(&store, &f.catalog, in_chest[0], ITEM_LOC_FLOOR, 0, spot, 50), ITEM_MOVE_MOVED);
    ASSERT_TRUE(enter("b.kv6", 0, 1));
    ASSERT_EQ(world.kept_levels[0].items.count, 3u);

    std::string text = save();
    std::unique_ptr<SaveState> loaded(new SaveState());
    char error[SAVE_ERROR_SIZE];
    ASSERT_EQ(savegame_read(text.data(), text.size(), nullptr, nullptr, &arena, loaded.get(), error), STATUS_OK)
        << error;
    // The sword keeps its level object's id; the satchel got a number.
    u32 placed = 0, numbered = 0;
    for (u32 i = 0; i < loaded->item_count; i++) {
        placed += loaded->items[i].id == 11;
        numbered += loaded->items[i].id >= SAVE_ITEM_ID_FIRST;
        EXPECT_EQ(loaded->items[i].level, 0);
    }
    EXPECT_EQ(placed, 1u);
    EXPECT_EQ(numbered, 2u);

    world.game_running = 0;
    ASSERT_TRUE(load(loaded.get()));
    ASSERT_EQ(world.kept_level_count, 1u);
    // Entering a again takes its items back from the kept level, not made anew.
    ASSERT_TRUE(enter("a.kv6", 0, 1));
    ASSERT_EQ(store.count, 3u);
    EXPECT_GE(item_find_on_object(&store, (i32)sword), 0) << "the sword is the level object's again";
    EXPECT_EQ(item_list_at(&store, ITEM_LOC_OBJECT, chest, in_chest, 4), 1u);
    i32 moved = -1;
    for (u32 i = 0; i < store.count; i++)
        if (store.records[i].desc.base == 17) moved = (i32)i;
    ASSERT_GE(moved, 0);
    EXPECT_EQ(store.records[moved].location_kind, ITEM_LOC_FLOOR);
    EXPECT_EQ(store.records[moved].level_object, -1);
    EXPECT_EQ(store.records[moved].x, -200);
}

TEST_F(SaveRoundTrip, MonstersTheirItemsASigilAndARideComeBackOnce)
{
    MonsterSystem monsters{};
    CreatureTable table = test_creatures();
    monsters_load_tables(&monsters, &table, 1);
    world.monsters = &monsters;
    TestLevelDesc &c = levels["c.kv6"];
    c.floor(-1500, -1500, 1500, 1500, 0);
    c.file.views.push_back({0, 0, {0, -10, 0}, {0, 0, 0}, 64});
    for (i32 i = 0; i < 3; i++) c.file.flats.push_back(spawn_flat(700 + i, -600 + 600 * i, -10, 1200, 3));
    c.object("sigile", 0, 0, 250, {}, 64, -192, 0, 8);
    u32 boat = c.object("boat", -300, -30, -400, {}, 30, 0, 40, 100);
    ASSERT_TRUE(enter("c.kv6", 0, 0));
    ASSERT_EQ(monsters.count, 3u);
    run(200);
    monsters.monsters[1].dead = monsters.monsters[1].removed = 1;
    monsters.monsters[2].health = 7;
    f32 z2 = monsters.monsters[2].body.z;
    // The third monster holds a sword; a sigil stone opens the barrier.
    ItemDesc sword{};
    sword.base = 2;
    sword.quantity = 1;
    i32 held = item_store_add(&store, &sword, ITEM_LOC_MONSTER, 2, -1, 0, 0, 0);
    ASSERT_GE(held, 0);
    RngState r = 5;
    ItemDesc stone;
    const u32 spec[4] = {31, 0, 0, 9005};
    ASSERT_EQ(item_from_spec(&f.catalog, 0, spec, 1, 0, &r, &stone), 1);
    stone.magic = 0;
    item_store_add(&store, &stone, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0);
    run(100);
    ASSERT_EQ(world.special_count, 1u);
    ASSERT_TRUE(world.specials[0].opened);
    i32 platform = -1;
    for (u32 p = 0; p < world.platform_count; p++)
        if (world.platforms[p].object == (i32)boat) platform = (i32)p;
    ASSERT_GE(platform, 0);
    // Riding the boat, as boarding puts the player: on it.
    world.riding = platform;
    world.body.x = world.platforms[platform].x;
    world.body.y = world.platforms[platform].y;
    world.body.z = world.platforms[platform].z;

    // The third monster was sent away by a reply: due to leave in 5 s.
    world.scheduled_count = 0;
    world.scheduled[world.scheduled_count++] = LeavingEntry{THING_MONSTER, 2, play_now(&world) + 5000};
    const u32 due = world.scheduled[0].due;

    std::string first = save();
    EXPECT_NE(first.find("leaving = 702 " + std::to_string(due)), std::string::npos) << "by its spawn flat's id";
    EXPECT_EQ(monsters.count, 3u) << "saving leaves the live monsters alone";
    EXPECT_EQ(store.records[held].location_kind, ITEM_LOC_MONSTER);
    EXPECT_EQ(store.records[held].location_value, 2u) << "and the items they hold";
    EXPECT_NE(first.find("[sigils]\ngone = 10"), std::string::npos);
    EXPECT_NE(first.find("ride = 11"), std::string::npos);
    std::unique_ptr<SaveState> loaded(new SaveState());
    char error[SAVE_ERROR_SIZE];
    ASSERT_EQ(savegame_read(first.data(), first.size(), nullptr, nullptr, &arena, loaded.get(), error), STATUS_OK)
        << error;
    ASSERT_EQ(loaded->monster_count, 2u);
    world.game_running = 0;
    ASSERT_TRUE(load(loaded.get()));
    ASSERT_EQ(monsters.count, 2u) << "restored, not spawned again on top";
    EXPECT_EQ(monsters.monsters[1].health, 7);
    EXPECT_FLOAT_EQ(monsters.monsters[1].body.z, z2);
    i32 sword_at = -1;
    for (u32 i = 0; i < store.count; i++)
        if (store.records[i].location_kind == ITEM_LOC_MONSTER) sword_at = (i32)i;
    ASSERT_GE(sword_at, 0);
    EXPECT_EQ(store.records[sword_at].location_value, 1u) << "held by the same monster, now second";
    ASSERT_EQ(world.scheduled_count, 1u) << "the monster is still due to leave";
    EXPECT_EQ(world.scheduled[0].kind, (u32)THING_MONSTER);
    EXPECT_EQ(world.scheduled[0].index, 1u);
    EXPECT_EQ(world.scheduled[0].due, due);
    ASSERT_EQ(world.special_count, 1u);
    EXPECT_TRUE(world.specials[0].opened);
    EXPECT_EQ(world.riding, platform);
    EXPECT_FLOAT_EQ(world.body.x, world.platforms[platform].x);
    EXPECT_EQ(without_clock(save()), without_clock(first));

    // Kept with its monsters, the level's held item follows them there.
    world.riding = -1;
    ASSERT_TRUE(enter("b.kv6", 0, 1));
    std::string kept = save();
    EXPECT_NE(kept.find("other_level = c.kv6 monsters"), std::string::npos);
    ASSERT_EQ(savegame_read(kept.data(), kept.size(), nullptr, nullptr, &arena, loaded.get(), error), STATUS_OK)
        << error;
    world.game_running = 0;
    ASSERT_TRUE(load(loaded.get()));
    EXPECT_EQ(monsters.count, 0u);
    ASSERT_TRUE(enter("c.kv6", 0, 1));
    EXPECT_EQ(monsters.count, 2u);
    sword_at = -1;
    for (u32 i = 0; i < store.count; i++)
        if (store.records[i].location_kind == ITEM_LOC_MONSTER) sword_at = (i32)i;
    ASSERT_GE(sword_at, 0);
    EXPECT_EQ(store.records[sword_at].location_value, 1u);
    monsters_free(&monsters);
    world.monsters = nullptr;
}

TEST(SaveStageKept, TheSixtyFifthSigilIsDropped)
{
    std::unique_ptr<SaveState> s(new SaveState());
    savegame_defaults(s.get());
    KeptObject objects[1];
    KeptController controllers[1];
    s->objects = objects;
    s->controllers = controllers;
    KeptSnapshot k{};
    k.opened_sigil_count = KEPT_SIGILS_MAX;
    for (u32 i = 0; i < KEPT_SIGILS_MAX; i++) k.opened_sigils[i] = 100 + i;
    savegame_stage_kept_level(s.get(), &k, -1);
    k.opened_sigil_count = 1;
    savegame_stage_kept_level(s.get(), &k, 2);
    EXPECT_EQ(s->sigil_count, SAVE_SIGILS);
    EXPECT_EQ(s->sigil_levels[63], -1);
    EXPECT_EQ(s->sigil_ids[63], 163u);
}
