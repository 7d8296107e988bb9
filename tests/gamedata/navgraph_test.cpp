/*
 * Builds navigation graph files with the shared writer, damages chosen bytes and checks what
 * navgraph_parse makes of them. A good file must give back its nodes and links out of the
 * fixture's arena, while a bad one must be refused as malformed. The rules for graph names and
 * their paths under GAMEDATA are checked without an arena, and the demo level's own graph is
 * parsed last.
 */
#include "gamedata/navgraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/path.h"
#include "navgraph_writer.h"

typedef std::vector<u8> Bytes;

struct NavGraphTest : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
};

// Stores the lowest byte first, as the file does: 65537 becomes 01 00 01 00. The four bytes must
// already exist, because nothing here grows or checks the buffer.
static void set32(Bytes &b, size_t at, u32 v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (u8)(v >> (8 * i));
}

// The middle node has no links, so the third is read correctly only if each record's own length is
// followed. 65535 is the largest cost that 16 bits can hold.
static const std::vector<DemoNavNode> THREE = {
    {1.5f, -2.0f, 300.25f, 7, 0xDEADBEEF, 0xBEEF, {{10, 1}, {20, 2}}},
    {0, 0, 0, 0, 1, 2, {}},
    {-4, 5, 6, 8, 9, 10, {{65535, 0}}},
};

TEST_F(NavGraphTest, NodesAndLinksFromTheWriter)
{
    Bytes file = navgraph_write(THREE);
    NavGraph g;
    ASSERT_EQ(navgraph_parse(file.data(), file.size(), &arena, &g), STATUS_OK);
    ASSERT_EQ(g.node_count, 3u);
    const NavNode &a = g.nodes[0];
    EXPECT_EQ(a.x, 1.5f);
    EXPECT_EQ(a.y, -2.0f);
    EXPECT_EQ(a.z, 300.25f);
    EXPECT_EQ(a.w, 7u);
    EXPECT_EQ(a.value32, 0xDEADBEEFu);
    EXPECT_EQ(a.value16, 0xBEEF);
    ASSERT_EQ(a.link_count, 2);
    EXPECT_EQ(a.links[0].cost, 10);
    EXPECT_EQ(a.links[0].target, 1);
    EXPECT_EQ(a.links[1].target, 2);
    EXPECT_EQ(g.nodes[1].link_count, 0);
    EXPECT_EQ(g.nodes[2].links[0].cost, 65535);
    EXPECT_EQ(g.nodes[2].links[0].target, 0);
}

TEST_F(NavGraphTest, ZeroCountIsAnEmptyGraph)
{
    Bytes file = {0, 0, 0, 0};
    // Starts with a false pointer and count, so the parser has to write both even when there is
    // nothing to read.
    NavGraph g = {(NavNode *)1, 9};
    ASSERT_EQ(navgraph_parse(file.data(), file.size(), &arena, &g), STATUS_OK);
    EXPECT_EQ(g.node_count, 0u);
    EXPECT_EQ(g.nodes, nullptr);
}

TEST_F(NavGraphTest, BrokenGraphsAreMalformed)
{
    // A record's size leaves out its own 4 bytes and is 37 plus 4 per link: 45 for node 0, 37 for
    // node 1. The file is thus 4 + 49 + 41 = 94 bytes. Claiming 3 nodes fails because three bare
    // records need 123 bytes and only 90 follow the count.
    Bytes two = navgraph_write({{0, 0, 0, 0, 0, 0, {{1, 1}, {1, 0}}}, {0, 0, 0, 0, 0, 0, {}}});
    // Node 0 starts at 4: size at 4, link count at 4 + 40, links from 4 + 41.
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"count cut", Bytes{0, 0}},
        {"zero count and one more byte", Bytes{0, 0, 0, 0, 0}},
        {"count above 65536", [] { Bytes b(4, 0); set32(b, 0, 65537); return b; }()},
        {"too few bytes for the count", [&] { Bytes b = two; set32(b, 0, 3); return b; }()},
        {"record size 44 for 2 links", [&] { Bytes b = two; set32(b, 4, 44); return b; }()},
        {"record size 49 for 2 links", [&] { Bytes b = two; set32(b, 4, 49); return b; }()},
        {"record size below 37", [&] { Bytes b = two; set32(b, 4, 36); return b; }()},
        {"record size past the file", [&] { Bytes b = two; set32(b, 4, 0x7FFFFFFF); return b; }()},
        {"target equals the count", [&] { Bytes b = two; b[4 + 41 + 2] = 2; return b; }()},
        {"target far beyond", [&] { Bytes b = two; b[4 + 41 + 3] = 0xFF; return b; }()},
        {"link count beyond the record", [&] { Bytes b = two; b[4 + 40] = 3; return b; }()},
        {"a byte left after the last node", [&] { Bytes b = two; b.push_back(0); return b; }()},
        {"record larger than its links", [] {
             Bytes b = navgraph_write({{0, 0, 0, 0, 0, 0, {}}});
             set32(b, 4, 41);  // 0 links, but 4 more bytes inside the record
             // Growing the file by the same 4 bytes keeps the record inside it, which leaves the
             // mismatch between size and link count as the only fault.
             b.resize(b.size() + 4, 0);
             return b;
         }()},
        {"last node cut", Bytes(two.begin(), two.end() - 1)},
    };
    for (const Case &c : cases) {
        // Dirty again for each case: a failed parse must also clear the graph, not just return an
        // error.
        NavGraph g = {(NavNode *)1, 9};
        EXPECT_EQ(navgraph_parse(c.file.data(), c.file.size(), &arena, &g), STATUS_MALFORMED_DATA) << c.what;
        EXPECT_EQ(g.nodes, nullptr) << c.what;
        EXPECT_EQ(g.node_count, 0u) << c.what;
    }
}

TEST_F(NavGraphTest, HugeCountIsRefusedBeforeAllocating)
{
    // 65,536 nodes claimed over a file with room for one: refused on size.
    Bytes b = navgraph_write({{0, 0, 0, 0, 0, 0, {}}});
    // Even bare records would need 65536 * 41 = 2,686,976 bytes, and only 41 follow the count.
    set32(b, 0, 65536);
    NavGraph g;
    EXPECT_EQ(navgraph_parse(b.data(), b.size(), &arena, &g), STATUS_MALFORMED_DATA);
    EXPECT_EQ(arena.head, nullptr);
}

TEST(NavGraphName, OnlyPlainNamesInsideGamedata)
{
    struct {
        const char *name;
        bool ok;
    } cases[] = {
        {"l1.nav", true},     {"L1NAV.DAT", true},   {"a.b.c", true},         {"\xE9t\xE9.nav", true},
        {"", false},          {"../GAME.EXE", false}, {"..", false},          {"x..y", false},
        {"sub/l1.nav", false}, {"sub\\l1.nav", false}, {"/etc/passwd", false}, {"\\l1.nav", false},
        {"nav/", false},
    };
    for (auto &c : cases) EXPECT_EQ(navgraph_name_ok(c.name), c.ok) << c.name;
    EXPECT_FALSE(navgraph_name_ok(nullptr));
    EXPECT_TRUE(navgraph_name_ok(std::string(63, 'n').c_str()));
    EXPECT_FALSE(navgraph_name_ok(std::string(64, 'n').c_str()));

    char path[PATH_BUFFER_SIZE];
    ASSERT_EQ(navgraph_path("l1.nav", path, sizeof path), STATUS_OK);
    EXPECT_STREQ(path, "GAMEDATA/l1.nav");
    // The buffer still holds the good path from above, so the empty string below proves that a
    // refusal clears it.
    EXPECT_EQ(navgraph_path("../l1.nav", path, sizeof path), STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(path, "");
    // "GAMEDATA/l1.nav" takes 15 characters and a NUL, twice what fits here.
    char small[8];
    EXPECT_EQ(navgraph_path("l1.nav", small, sizeof small), STATUS_INVALID_ARGUMENT);
}

TEST_F(NavGraphTest, DemoLevelGraphParses)
{
    Arena files;
    arena_init(&files, 0);
    u8 *data = nullptr;
    u64 size = 0;
    ASSERT_EQ(file_read_all(VM_DEMO_DIR "/GAMEDATA/l1.nav", &files, &data, &size), STATUS_OK);
    NavGraph g;
    ASSERT_EQ(navgraph_parse(data, size, &arena, &g), STATUS_OK);
    EXPECT_GE(g.node_count, 2u);
    // The parser accepts nodes without links, so this is a demand on the demo's data and not on
    // the format.
    for (u32 i = 0; i < g.node_count; i++) EXPECT_GT(g.nodes[i].link_count, 0) << i;
    arena_free(&files);
}
