/*
 * Checks how a set of levels grows from a first level by following the doors in it. Each test
 * writes small levels into an in-memory Library, and the fixture's load() parses the first one,
 * then hands Library::load to level_set_load as its callback. The callback notes the names it is
 * asked for, so a test can check both what entered the set and what was requested. Parsing and the
 * set share one arena, which is freed after each test.
 */
#include "world/levelset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/strings.h"
#include "kv6_writer.h"

typedef std::vector<u8> Bytes;

static DemoKv6Object door(i32 id, const std::string &target)
{
    DemoKv6Object o{};
    o.id = id;
    Bytes data(target.begin(), target.end());
    data.resize(18, 0);  // the name, its NUL, then the arrival point
    o.logic.push_back(DemoKv6Logic{"STRU", STRU_DOOR_TARGET, data, 0});
    return o;
}

static DemoKv6Object thing(i32 id)
{
    DemoKv6Object o{};
    o.id = id;
    return o;
}

// The levels a test offers the loader, by file name.
struct Library {
    std::map<std::string, Bytes> files;
    std::vector<std::string> asked;

    void add(const std::string &name, const std::vector<DemoKv6Object> &objects)
    {
        DemoKv6Level lv{};
        lv.models = {"m"};
        lv.objects = objects;
        files[name] = kv6_write_level(lv);
    }
    static Status load(void *user, const char *name, Arena *arena, LevelFile *level)
    {
        Library *lib = (Library *)user;
        // Noted before the search, so a name that is not found counts as asked for too.
        lib->asked.push_back(name);
        for (auto &f : lib->files) {
            if (ascii_casecmp(f.first.c_str(), name) != 0) continue;
            // The parser gets a copy from the arena, so the stored bytes stay as written and the
            // copy lives as long as the level built from it.
            u8 *copy = (u8 *)arena_memdup(arena, f.second.data(), f.second.size());
            return kv6_parse_level(copy, f.second.size(), arena, level);
        }
        return STATUS_NOT_FOUND;
    }
};

struct LevelSetFixture : ::testing::Test {
    Arena arena;
    Library lib;
    LevelFile first;
    LevelSet set;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    Status load(const char *name)
    {
        EXPECT_EQ(Library::load(&lib, name, &arena, &first), STATUS_OK);
        // The first level came through the same callback; clearing here leaves in asked only what
        // level_set_load requests itself.
        lib.asked.clear();
        return level_set_load(name, &first, Library::load, &lib, &arena, &set);
    }
};

TEST_F(LevelSetFixture, DoorsAreFollowedBreadthFirst)
{
    lib.add("l1.kv6", {thing(50), door(3, "l2"), door(4, "l3")});
    // L1 leads back to the first level in another case and must not add a fifth entry. Depth first
    // would put l4 ahead of l3.
    lib.add("l2.kv6", {thing(20), door(1, "L1"), door(2, "l4")});
    lib.add("l3.kv6", {thing(7)});
    lib.add("l4.kv6", {thing(9)});
    ASSERT_EQ(load("l1.kv6"), STATUS_OK);
    ASSERT_EQ(set.count, 4u);
    const char *order[] = {"l1.kv6", "l2", "l3", "l4"};
    // Only two characters are compared, because the entries carry an extension that the door names
    // lack.
    for (u32 i = 1; i < 4; i++) EXPECT_EQ(ascii_ncasecmp(set.entries[i].name, order[i], 2), 0) << i;
    EXPECT_STREQ(set.entries[1].name, "l2.kv6");
    EXPECT_EQ(set.entries[0].largest_id, 50);
    EXPECT_EQ(set.entries[1].largest_id, 20);
    // Ranges never touch: 0..50, then each level after a gap.
    for (u32 i = 1; i < set.count; i++) {
        EXPECT_GT(set.entries[i].id_base, set.entries[i - 1].id_base + set.entries[i - 1].largest_id);
    }
    EXPECT_GT(set.entries[1].controllers.count, 0u);
}

TEST_F(LevelSetFixture, DoorsBackIntoTheSetAddNothing)
{
    lib.add("l1.kv6", {thing(5), door(1, "l1"), door(2, "L1"), door(3, "")});
    ASSERT_EQ(load("l1.kv6"), STATUS_OK);
    EXPECT_EQ(set.count, 1u);
    EXPECT_TRUE(lib.asked.empty());
}

TEST_F(LevelSetFixture, ThirtyThirdTargetIsNotLoaded)
{
    std::vector<DemoKv6Object> doors;
    for (int i = 0; i < 40; i++) {
        std::string name = "d" + std::to_string(i);
        lib.add(name + ".kv6", {thing(1)});
        doors.push_back(door(i + 1, name));
    }
    lib.add("hub.kv6", doors);
    ASSERT_EQ(load("hub.kv6"), STATUS_OK);
    EXPECT_EQ(set.count, LEVEL_SET_MAX);
    // The hub takes one entry itself, so 31 loads fill the set and the last nine of the 40 doors
    // are never asked for.
    EXPECT_EQ(lib.asked.size(), 31u);
    EXPECT_EQ(level_set_find(&set, 12345), -1);
}

TEST_F(LevelSetFixture, GlobalIdsMapIntoTheirLevel)
{
    // The loader fails for the first door, yet the load as a whole succeeds and l2 still becomes
    // entry 1, with no hole before it.
    lib.add("l1.kv6", {thing(50), door(1, "missing"), door(2, "l2")});
    lib.add("l2.kv6", {thing(30)});
    ASSERT_EQ(load("l1.kv6"), STATUS_OK);
    ASSERT_EQ(set.count, 2u);
    const i32 base = set.entries[1].id_base;
    EXPECT_EQ(level_set_find(&set, base), 1);
    EXPECT_EQ(level_set_find(&set, 0), 0);
    const struct { i32 id; i32 entry; i32 local; } cases[] = {
        {0, 0, 0}, {50, 0, 50}, {51, -1, 0}, {base - 1, -1, 0}, {base, 1, 0}, {base + 30, 1, 30}, {base + 31, -1, 0},
        {-5, -1, 0},
    };
    for (const auto &c : cases) {
        // Starts at a value no case expects, so the 0 wanted for an id outside the levels proves
        // that local is written on failure too.
        i32 local = -7;
        EXPECT_EQ(level_set_find_id(&set, c.id, &local), c.entry) << c.id;
        EXPECT_EQ(local, c.local) << c.id;
    }
}

TEST_F(LevelSetFixture, LongDoorNamesAreCutToFourteen)
{
    lib.add("abcdefghijklmn.kv6", {thing(1)});
    // The library has no file under the full 16 letters, so a second entry shows the name was cut
    // before the loader was asked, and the extension added after the cut.
    lib.add("l1.kv6", {thing(1), door(1, "abcdefghijklmnop")});
    ASSERT_EQ(load("l1.kv6"), STATUS_OK);
    ASSERT_EQ(set.count, 2u);
    EXPECT_STREQ(set.entries[1].name, "abcdefghijklmn.kv6");
}
