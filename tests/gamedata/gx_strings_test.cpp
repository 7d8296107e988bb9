// String tables found by content in loaded images built with the writers:
// anchors standing alone, pointer runs, the key-name rule, and the demo's.
#include "gamedata/gx_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx_tables_writer.h"
#include "le_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr u32 DATA_BASE = 0x30000;

struct Exe {
    Arena arena;
    GameExe exe;
    std::vector<u8> bytes;
    Exe() { arena_init(&arena, 0); }
    ~Exe() { arena_free(&arena); }
};

// A code object, then the data object with its pointers fixed up.
void build(Exe *e, const GxData &data)
{
    LeImageDesc image{};
    image.page_size = 4096;
    image.objects.push_back({0, 0x10000, 0, std::vector<u8>(100, 0xAA), 0, {}});
    image.objects.push_back({0, DATA_BASE, 0, data.bytes, 0, {}});
    gx_data_add_fixups(data, 2, &image);
    e->bytes = le_write(image, nullptr);
    ASSERT_EQ(gx_load_le(e->bytes.data(), e->bytes.size(), &e->arena, &e->exe), STATUS_OK);
}

std::vector<std::string> texts(const GxStringTable &t)
{
    std::vector<std::string> out;
    for (u32 i = 0; i < t.count; i++) out.push_back(t.strings[i]);
    return out;
}

}  // namespace

TEST(GxStrings, AnchorMustStandAsAWholeString)
{
    GxData d{DATA_BASE, {}, {}};
    d.bytes = {'X'};
    u32 inside = gx_data_bytes(&d, {'S', 'e', 'e', ' ', 'S', 'T', 'R', 0});  // "STR" ends a longer string
    u32 longer = gx_data_string(&d, "STRONG");
    u32 real = gx_data_string(&d, "STR");
    (void)inside;
    (void)longer;
    Exe e;
    build(&e, d);
    u32 address;
    ASSERT_TRUE(gx_find_anchor(&e.exe, "STR", &address));
    EXPECT_EQ(address, DATA_BASE + real);
    EXPECT_FALSE(gx_find_anchor(&e.exe, "MISSING", &address));
    EXPECT_EQ(address, 0u);
}

TEST(GxStrings, ResolvesAddressesInsideObjectsOnly)
{
    GxData d{DATA_BASE, {}, {}};
    u32 at = gx_data_string(&d, "Lantern");
    u32 unterminated = (u32)d.bytes.size();
    d.bytes.resize(4096, 'Z');  // runs to the buffer's end without a NUL
    Exe e;
    build(&e, d);
    const GameExeObject &data = e.exe.objects[1];
    struct Case {
        u32 address;
        const char *expected;
    } cases[] = {
        {DATA_BASE + at, "Lantern"},
        {DATA_BASE + at + 4, "ern"},  // the middle of a string is its tail
        {DATA_BASE + unterminated, nullptr},
        {DATA_BASE + data.size, nullptr},
        {DATA_BASE - 1, nullptr},
        {0, nullptr},
    };
    for (const Case &c : cases) {
        const char *s = gx_resolve_string(&e.exe, c.address);
        if (!c.expected) {
            EXPECT_EQ(s, nullptr) << std::hex << c.address;
        } else {
            EXPECT_STREQ(s, c.expected);
        }
    }
}

TEST(GxStrings, TakesTheFirstRunOfAtLeastTwo)
{
    GxData d{DATA_BASE, {}, {}};
    u32 first = gx_data_string(&d, "Exit the Automap.");
    u32 second = gx_data_string(&d, "You feel rested.");
    u32 word = gx_data_string(&d, "Wordy text");
    // A lone pointer to the anchor, then one outside every object.
    gx_data_pointer_table(&d, {first});
    gx_data_u32(&d, 0x7FFF0000);
    // The real table; its third entry points into the middle of a string.
    gx_data_pointer_table(&d, {first, second, word + 6});
    gx_data_u32(&d, 0);
    // A later, longer run is not looked at.
    gx_data_pointer_table(&d, {first, second, second, second});
    gx_data_u32(&d, 0);
    Exe e;
    build(&e, d);

    MessageTable t;
    ASSERT_EQ(gx_read_messages(&e.exe, &e.arena, &t), STATUS_OK);
    EXPECT_EQ(texts(t), (std::vector<std::string>{"Exit the Automap.", "You feel rested.", "text"}));
    EXPECT_STREQ(gx_message(&t, 2), "text");
    EXPECT_STREQ(gx_message(&t, 3), "");
    EXPECT_STREQ(gx_message(nullptr, 0), "");

    GxStringTable capped;
    ASSERT_EQ(gx_find_string_table(&e.exe, "Exit the Automap.", 2, &e.arena, &capped), STATUS_OK);
    EXPECT_EQ(capped.count, 2u);
    EXPECT_EQ(gx_find_string_table(&e.exe, "Wordy", 10, &e.arena, &capped), STATUS_NOT_FOUND);
    EXPECT_EQ(capped.count, 0u);
    EXPECT_EQ(capped.strings, nullptr);
}

TEST(GxStrings, PointersAtAnyByteOffset)
{
    GxData d{DATA_BASE, {}, {}};
    u32 a = gx_data_string(&d, "STR");
    u32 b = gx_data_string(&d, "INT");
    gx_data_align(&d, 4);
    d.bytes.push_back(0xFF);  // the table starts one byte past a multiple of 4
    for (u32 target : {a, b}) {
        d.pointers.push_back({(u32)d.bytes.size(), target});
        d.bytes.insert(d.bytes.end(), 4, 0);
    }
    Exe e;
    build(&e, d);
    GxStringTable t;
    ASSERT_EQ(gx_find_string_table(&e.exe, "STR", 8, &e.arena, &t), STATUS_OK);
    EXPECT_EQ(texts(t), (std::vector<std::string>{"STR", "INT"}));
}

TEST(GxStrings, NoAnchorOrNoTableIsNotFound)
{
    GxData d{DATA_BASE, {}, {}};
    gx_data_string(&d, "Exit the Automap.");
    Exe e;
    build(&e, d);
    MessageTable m;
    EXPECT_EQ(gx_read_messages(&e.exe, &e.arena, &m), STATUS_NOT_FOUND);
    KeyNameTable k;
    EXPECT_EQ(gx_read_key_names(&e.exe, &e.arena, &k), STATUS_NOT_FOUND);
}

TEST(GxStrings, KeyNamesNeedSixteenEntriesWithTheAnchorAtFourteen)
{
    struct Case {
        u32 entries;       // the run's length
        u32 anchor_entry;  // where "BCKSPC" stands in it
        Status expected;
        u32 count;
    } cases[] = {
        {16, 14, STATUS_OK, 16},
        {15, 14, STATUS_NOT_FOUND, 0},
        {89, 14, STATUS_OK, 89},
        {95, 14, STATUS_OK, 89},
        {20, 0, STATUS_NOT_FOUND, 0},
    };
    for (const Case &c : cases) {
        GxData d{DATA_BASE, {}, {}};
        u32 anchor = gx_data_string(&d, "BCKSPC");
        u32 other = gx_data_string(&d, "KEY");
        std::vector<u32> targets(c.entries, other);
        targets[c.anchor_entry] = anchor;
        gx_data_pointer_table(&d, targets);
        gx_data_u32(&d, 0);
        Exe e;
        build(&e, d);
        KeyNameTable t;
        EXPECT_EQ(gx_read_key_names(&e.exe, &e.arena, &t), c.expected) << c.entries;
        EXPECT_EQ(t.count, c.count) << c.entries;
        if (t.count) {
            EXPECT_STREQ(t.strings[14], "BCKSPC");
        }
    }
}

TEST(GxStrings, TheDemoExecutableHasEveryTable)
{
    std::string file = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
    Exe e;
    ASSERT_EQ(gx_load_le((const u8 *)file.data(), file.size(), &e.arena, &e.exe), STATUS_OK);
    MessageTable m;
    ASSERT_EQ(gx_read_messages(&e.exe, &e.arena, &m), STATUS_OK);
    EXPECT_GE(m.count, 500u);
    EXPECT_STREQ(gx_message(&m, 0), "Exit the Automap.");
    EXPECT_NE(std::string(gx_message(&m, 115)).find("%s"), std::string::npos);
    // The words the inventory's description lines, the spell book's labels
    // and the item and class editor's messages show are words of their own,
    // not the filler that stands for every other number.
    for (u32 id : {58u, 59u, 60u, 81u, 82u, 83u, 90u, 92u, 106u, 134u, 240u, 241u, 243u, 244u, 245u, 246u, 247u, 251u, 254u,
                   420u, 430u, 431u, 432u, 433u, 510u, 511u, 512u, 514u, 515u, 519u, 520u, 565u})
        EXPECT_EQ(std::string(gx_message(&m, id)).rfind("Message ", 0), std::string::npos) << id;
    // And they say what the program posts them for.
    EXPECT_NE(std::string(gx_message(&m, 80)).find("spell points"), std::string::npos);
    for (u32 id : {106u, 108u}) EXPECT_NE(std::string(gx_message(&m, id)).find("arrows"), std::string::npos) << id;
    EXPECT_NE(std::string(gx_message(&m, 1)).find("too far"), std::string::npos);
    EXPECT_NE(std::string(gx_message(&m, 240)).find("%d"), std::string::npos);
    EXPECT_NE(std::string(gx_message(&m, 241)).find("%d"), std::string::npos);
    EXPECT_NE(std::string(gx_message(&m, 134)).find("%d"), std::string::npos);
    // The controls page's prompt while it waits for a key asks for one.
    EXPECT_NE(std::string(gx_message(&m, 89)).find("key"), std::string::npos);
    KeyNameTable k;
    ASSERT_EQ(gx_read_key_names(&e.exe, &e.arena, &k), STATUS_OK);
    EXPECT_EQ(k.count, 89u);
    EXPECT_STREQ(k.strings[14], "BCKSPC");
    struct Table {
        const char *anchor;
        u32 wanted;
    } tables[] = {{"Medical", 21}, {"STR", 8}, {"No armor allowed", 4}, {"bataxe.3d", 40}, {"edagger.3d", 15}};
    for (const Table &t : tables) {
        GxStringTable s;
        ASSERT_EQ(gx_find_string_table(&e.exe, t.anchor, t.wanted, &e.arena, &s), STATUS_OK) << t.anchor;
        EXPECT_EQ(s.count, t.wanted) << t.anchor;
        EXPECT_STREQ(s.strings[0], t.anchor);
    }
}
