// The automap table over raw bytes made with the table writer, the level
// lookup with its second page, and world-to-map conversion.
#include "gamedata/automap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx_tables_writer.h"
#include "support/temp_dir.h"

namespace {

// Describes 29 areas for 28 levels: indexes 0 to 2 are l1 to l3, and from 3 on the number equals
// the index, so index 3 is l3 again, that level's second page. Map names follow the index,
// map000.kvi to map028.kvi. Bounds, rectangle and offset are the same everywhere, so a test may
// check them at any index.
std::vector<GxAutomapDesc> areas()
{
    std::vector<GxAutomapDesc> out;
    for (u32 i = 0; i < 29; i++) {
        u32 level = i < 3 ? i + 1 : i;
        char map[16];
        snprintf(map, sizeof map, "map%03u.kvi", i);
        out.push_back({"l" + std::to_string(level) + ".kv6", map, {0, 1000, 2000, -1000}, {10, 20, 410, 320}, {3, 4}});
    }
    return out;
}

// Puts 20 zero bytes in front of the table, so that it has to be searched for and is not simply
// read from the start of the file.
std::vector<u8> automap_file(const std::vector<GxAutomapDesc> &a = areas())
{
    std::vector<u8> file(20, 0);
    std::vector<u8> t = gx_write_automap(a);
    file.insert(file.end(), t.begin(), t.end());
    file.push_back(0);  // the search wants a byte beyond the table
    return file;
}

}  // namespace

TEST(Automap, FindsTheTable)
{
    std::vector<u8> file = automap_file();
    AutomapTable t;
    ASSERT_EQ(automap_table_find(file.data(), file.size(), &t), STATUS_OK);
    EXPECT_EQ(t.count, 29u);
    EXPECT_STREQ(t.levels[0].level_name, "l1.kv6");
    EXPECT_STREQ(t.levels[28].map_name, "map028.kvi");
    EXPECT_EQ(t.levels[5].bounds[3], -1000);
    EXPECT_EQ(t.levels[5].rect[2], 410);
    EXPECT_EQ(t.levels[5].offset[1], 4);
}

TEST(Automap, FaultsAndAbsence)
{
    std::vector<GxAutomapDesc> no_kv6 = areas();
    // The extension check is strict about case, unlike the level lookup, which accepts L2.KV6 for
    // l2.kv6.
    no_kv6[7].level = "l7.KV6";
    std::vector<GxAutomapDesc> no_map = areas();
    no_map[8].map = "pic008.kvi";
    std::vector<GxAutomapDesc> long_names = areas();
    long_names[9].level = "levelnine.kv6";  // 13 characters: 12 kept, ".kv" left
    std::vector<u8> cut = automap_file();
    // 1914 bytes after the 20 in front are one too few for the search, so the result is "not
    // found" and not "malformed". The exact file at the end of this test has 1915 and is accepted.
    cut.resize(20 + 1914);
    struct Case {
        const char *what;
        std::vector<u8> file;
        Status expected;
    } cases[] = {
        {"an upper-case extension", automap_file(no_kv6), STATUS_MALFORMED_DATA},
        {"a map not named map", automap_file(no_map), STATUS_MALFORMED_DATA},
        {"a name cut to 12", automap_file(long_names), STATUS_MALFORMED_DATA},
        {"a table one byte short", cut, STATUS_NOT_FOUND},
        {"no table", std::vector<u8>(3000, 0), STATUS_NOT_FOUND},
    };
    for (const Case &c : cases) {
        AutomapTable t;
        // A count left over from before must not survive a failure: callers would read levels that
        // were never filled in.
        t.count = 99;
        EXPECT_EQ(automap_table_find(c.file.data(), c.file.size(), &t), c.expected) << c.what;
        EXPECT_EQ(t.count, 0u) << c.what;
    }
    std::vector<u8> exact = automap_file();
    exact.resize(20 + 1915);
    AutomapTable t;
    EXPECT_EQ(automap_table_find(exact.data(), exact.size(), &t), STATUS_OK);
}

// l3.kv6 has two entries and x decides between them: 700 still gives index 2, 701 gives 3. For
// l2.kv6 even x = 5000 changes nothing. An unknown level, an empty table and a null table all give
// -1.
TEST(Automap, LevelIndex)
{
    std::vector<u8> file = automap_file();
    AutomapTable t;
    ASSERT_EQ(automap_table_find(file.data(), file.size(), &t), STATUS_OK);
    AutomapTable empty{};
    struct Case {
        const AutomapTable *table;
        const char *level;
        f32 x;
        i32 expected;
    } cases[] = {
        {&t, "l1.kv6", 0, 0},        {&t, "L2.KV6", 5000, 1},  {&t, "L3.KV6", 701, 3}, {&t, "l3.kv6", 700, 2},
        {&t, "l28.kv6", 900, 28},    {&t, "nowhere.kv6", 0, -1}, {&empty, "l1.kv6", 0, -1}, {nullptr, "l1.kv6", 0, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(automap_table_level_index(c.table, c.level, c.x), c.expected) << c.level;
}

TEST(Automap, WorldToMap)
{
    // The rectangle is 400 wide and 300 high, and the offsets 3 and 4 count double, as 6 and 8.
    // For the point (1000, 0) both percentages are 50, so x = 10 + 6 + 400 * 50 / 100 = 216 and y
    // = 20 + 8 + 300 * 50 / 100 = 178.
    AutomapLevel a{"l1.kv6", "map000.kvi", {0, 1000, 2000, -1000}, {10, 20, 410, 320}, {3, 4}};
    // Bounds without width or height would mean a division by zero. The expected result is the
    // left and bottom edge of the rectangle, as for 0 and 100 percent, wherever the point lies.
    AutomapLevel flat = a;
    flat.bounds[2] = flat.bounds[0];
    flat.bounds[1] = flat.bounds[3];
    // The sums need more than 32 bits before they are clamped. For y = 0 the percentage is 100,
    // and -2147483648 + 4294967295 - 4294967296 = -2147483649, one below the smallest i32, so
    // INT32_MIN is expected.
    AutomapLevel wild{"l1.kv6", "map000.kvi", {0, 1, 1, 0}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                      {INT32_MIN, INT32_MIN}};
    struct Case {
        const AutomapLevel *entry;
        f32 x, y;
        i32 map_x, map_y;
    } cases[] = {
        // px = x * 100 / 2000, py = 100 - (y + 1000) * 100 / 2000
        {&a, 0, -1000, 10 + 6, 20 + 8 + 300},
        {&a, 2000, 1000, 10 + 6 + 400, 20 + 8},
        {&a, 1000, 0, 10 + 6 + 200, 20 + 8 + 150},
        {&a, 39.9f, -1000, 10 + 6 + 4, 20 + 8 + 300},  // 39 * 100 / 2000 = 1, then 400 * 1 / 100 = 4
        {&a, -100.5f, -1000, 10 + 6 - 20, 20 + 8 + 300},
        {&flat, 12345, 678, 10 + 6, 20 + 8 + 300},
        // A damaged table: bounds one unit apart, the widest rectangle and
        // offsets. Far positions end at the edge of what a map pixel can be
        // instead of overflowing on the way.
        {&wild, 1e30f, -1e30f, INT32_MAX, INT32_MAX},
        {&wild, -1e30f, 1e30f, INT32_MIN, INT32_MIN},
        {&wild, 0, 0, INT32_MIN, INT32_MIN},
    };
    for (const Case &c : cases) {
        i32 mx, my;
        automap_table_world_to_map(c.entry, c.x, c.y, &mx, &my);
        EXPECT_EQ(mx, c.map_x) << c.x << "," << c.y;
        EXPECT_EQ(my, c.map_y) << c.x << "," << c.y;
    }
}

TEST(Automap, TheDemoExecutableHasTheTable)
{
    std::string file = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
    AutomapTable t;
    ASSERT_EQ(automap_table_find((const u8 *)file.data(), file.size(), &t), STATUS_OK);
    // Index 3 at x = 800 shows that the demo's table also carries the second page of l3.kv6.
    EXPECT_EQ(automap_table_level_index(&t, "l3.kv6", 800), 3);
}
