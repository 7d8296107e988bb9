/*
 * Checks a hash map from names to pointers that ignores ASCII letter case: the hash itself,
 * replacement and null values, and growth of the slot array over 5000 insertions. The fixture
 * starts each test with an empty map and frees it afterwards. Some checks read count, capacity and
 * slots directly, so they depend on the map's layout as well as its functions.
 */
#include "core/namemap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

struct NameMapFixture : ::testing::Test {
    NameMap map;
    void SetUp() override { namemap_init(&map); }
    void TearDown() override { namemap_free(&map); }
};

TEST(NameMapHash, FnvOneAOfTheFoldedName)
{
    // Published FNV-1a 32-bit test vectors.
    struct Case {
        const char *name;
        u32 hash;
    } cases[] = {
        {"", 2166136261u},
        {"a", 0xE40C292Cu},
        {"foobar", 0xBF9CF968u},
        {"FOOBAR", 0xBF9CF968u},
        {"FooBar", 0xBF9CF968u},
    };
    for (const Case &c : cases) EXPECT_EQ(namemap_hash(c.name), c.hash) << c.name;
    // The two bytes differ only in bit 0x20, as "A" and "a" do, so folding by setting that bit
    // without a range check would make them collide.
    EXPECT_NE(namemap_hash("\xC9"), namemap_hash("\xE9"));  // only A-Z fold
}

TEST_F(NameMapFixture, NamesMatchInAnyCase)
{
    void *v = (void *)1;
    EXPECT_FALSE(namemap_get(&map, "anything", &v));  // never filled
    int a = 1, b = 2;
    ASSERT_EQ(namemap_put(&map, "Wall01.Kvi", &a), STATUS_OK);
    EXPECT_TRUE(namemap_get(&map, "WALL01.KVI", &v));
    EXPECT_EQ(v, &a);
    EXPECT_TRUE(namemap_get(&map, "wall01.kvi", nullptr));
    EXPECT_FALSE(namemap_get(&map, "wall01.kv", nullptr));

    // A second spelling replaces the value and keeps the first spelling.
    ASSERT_EQ(namemap_put(&map, "WALL01.KVI", &b), STATUS_OK);
    EXPECT_EQ(map.count, 1u);
    EXPECT_TRUE(namemap_get(&map, "Wall01.kvi", &v));
    EXPECT_EQ(v, &b);
    const char *stored = nullptr;
    // An unused slot has a null name; with one entry in the map, the scan finds just that one.
    for (u64 i = 0; i < map.capacity; i++) {
        if (map.slots[i].name) stored = map.slots[i].name;
    }
    EXPECT_STREQ(stored, "Wall01.Kvi");

    // A null value is remembered (a cached failure) and still counts as present.
    ASSERT_EQ(namemap_put(&map, "missing.3d", nullptr), STATUS_OK);
    // Made non-null first, so the null seen below must have been written by the lookup.
    v = (void *)1;
    EXPECT_TRUE(namemap_get(&map, "MISSING.3D", &v));
    EXPECT_EQ(v, nullptr);
}

TEST_F(NameMapFixture, GrowthKeepsEveryNameFindable)
{
    // The slot array doubles when 4 x count + 4 > 3 x capacity: a 64-slot
    // map holds 48 names and the 49th insertion grows it.
    std::vector<std::string> names;
    for (int i = 0; i < 5000; i++) {
        char buf[32];
        snprintf(buf, sizeof buf, "%s%04d.KVI", i % 2 ? "Tex" : "spr", i);
        names.push_back(buf);
    }
    // Sized in full before the loop, because the map holds pointers to its elements and a
    // reallocation would move them.
    std::vector<int> values(names.size());
    for (size_t i = 0; i < names.size(); i++) {
        // The growth rule looks at the state before the insertion. At the 48th, count is 47 and
        // 4*47 + 4 = 192 does not exceed 3*64 = 192; at the 49th, 196 does. An empty map has
        // capacity 0 and goes straight to 64.
        u64 count_before = map.count;
        u64 capacity_before = map.capacity;
        ASSERT_EQ(namemap_put(&map, names[i].c_str(), &values[i]), STATUS_OK);
        u64 expected = capacity_before;
        if (4 * count_before + 4 > 3 * capacity_before) expected = capacity_before ? capacity_before * 2 : 64;
        ASSERT_EQ(map.capacity, expected) << "insertion " << i + 1;
        if (i + 1 == 48) {
            EXPECT_EQ(map.capacity, 64u);
        }
        if (i + 1 == 49) {
            EXPECT_EQ(map.capacity, 128u);
        }
    }
    EXPECT_EQ(map.count, names.size());
    EXPECT_EQ(map.capacity & (map.capacity - 1), 0u);
    for (size_t i = 0; i < names.size(); i++) {
        std::string upper = names[i];
        // The cast matters because toupper is undefined for negative values other than EOF.
        for (char &c : upper) c = (char)toupper((unsigned char)c);
        void *v = nullptr;
        ASSERT_TRUE(namemap_get(&map, upper.c_str(), &v)) << upper;
        EXPECT_EQ(v, &values[i]) << upper;
    }
    EXPECT_FALSE(namemap_get(&map, "spr5000.KVI", nullptr));

    // Freed and used again from scratch.
    namemap_free(&map);
    EXPECT_EQ(map.slots, nullptr);
    EXPECT_EQ(map.count, 0u);
    EXPECT_FALSE(namemap_get(&map, names[0].c_str(), nullptr));
    namemap_init(&map);
    ASSERT_EQ(namemap_put(&map, "again", nullptr), STATUS_OK);
    EXPECT_TRUE(namemap_get(&map, "AGAIN", nullptr));
}
