/*
 * Feeds small texts to talktable_parse and checks the rows and cells that come out, then searches
 * those tables by name and tests number ranges written in cells. Tables live in the fixture's
 * arena, so they last until the test ends. The final test takes the same path with real data: from
 * a compressed archive entry through the resource manager to the parsed conversation.
 */
#include "gamedata/talktable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fs/vfs.h"
#include "gamedata/kva.h"
#include "gamedata/resources.h"
#include "talktable_writer.h"

struct TalkTableTest : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    TalkTable parse(const std::string &text)
    {
        // The false pointer and count must both be overwritten, even for an empty text. EXPECT is
        // used because ASSERT cannot return from a function that gives back a value.
        TalkTable t = {(TalkRow *)1, 99};
        EXPECT_EQ(talktable_parse(text.data(), text.size(), &arena, &t), STATUS_OK);
        return t;
    }
};

// Every row's cells up to the last non-empty one.
static std::vector<std::vector<std::string>> cells(const TalkTable &t)
{
    std::vector<std::vector<std::string>> out;
    for (u32 r = 0; r < t.row_count; r++) {
        std::vector<std::string> row;
        for (u32 c = 0; c < TALKTABLE_COLUMNS; c++) row.push_back(talktable_cell(&t, r, c));
        while (!row.empty() && row.back().empty()) row.pop_back();
        // A row with only empty cells is kept as an empty list, so the number of rows is still
        // compared.
        out.push_back(row);
    }
    return out;
}

typedef std::vector<std::vector<std::string>> Rows;

TEST_F(TalkTableTest, RowsAndColumns)
{
    // A LF ends a row and does not start another: "\n" is one empty row, "a\tb\r\n" is one row,
    // and an empty text has none.
    struct {
        const char *what;
        std::string text;
        Rows rows;
    } cases[] = {
        {"empty text", "", {}},
        {"CR LF cut", "a\tb\r\n", {{"a", "b"}}},
        {"CR at the very end cut", "a\tb\r", {{"a", "b"}}},
        {"no final LF", "a\nb", {{"a"}, {"b"}}},
        {"empty line inside", "a\n\nb", {{"a"}, {}, {"b"}}},
        {"only a LF", "\n", {{}}},
        {"empty cells kept in place", "\t\tc\n", {{"", "", "c"}}},
        {"CR inside a line stays", "a\rb\n", {{"a\rb"}}},
        {"curly apostrophe", "don\x92t\n", {{"don't"}}},
        {"high bytes kept", "\xE9t\xE9\n", {{"\xE9t\xE9"}}},
    };
    for (auto &c : cases) {
        TalkTable t = parse(c.text);
        EXPECT_EQ(cells(t), c.rows) << c.what;
    }
}

TEST_F(TalkTableTest, SeventeenthFieldIsDropped)
{
    std::string line;
    // Builds "f1" to "f17" with tabs between them. Columns run from 0 to 15, so "f17" has no place
    // and must not spill into a second row.
    for (int i = 1; i <= 17; i++) line += (i > 1 ? "\t" : "") + std::string("f") + std::to_string(i);
    TalkTable t = parse(line + "\r\n");
    ASSERT_EQ(t.row_count, 1u);
    EXPECT_STREQ(talktable_cell(&t, 0, 0), "f1");
    EXPECT_STREQ(talktable_cell(&t, 0, 15), "f16");
    EXPECT_STREQ(talktable_cell(&t, 0, 16), "");
}

TEST_F(TalkTableTest, CellsOutsideTheTableAreEmpty)
{
    TalkTable t = parse("a\tb\n");
    EXPECT_STREQ(talktable_cell(&t, 1, 0), "");
    EXPECT_STREQ(talktable_cell(&t, 0, 2), "");
    // 0xFFFFFFFF is what -1, the answer of a failed search, becomes as a u32.
    EXPECT_STREQ(talktable_cell(&t, 0xFFFFFFFF, 0xFFFFFFFF), "");
    TalkTable empty = parse("");
    EXPECT_STREQ(talktable_cell(&empty, 0, 0), "");
}

TEST_F(TalkTableTest, TheCopyIsTheTablesOwn)
{
    std::string text = "x\tkeep\n";
    TalkTable t = parse(text);
    // Overwrites the text in place, so a cell that still pointed into it would now read as '#'.
    text.assign(text.size(), '#');
    EXPECT_STREQ(talktable_cell(&t, 0, 1), "keep");
}

TEST_F(TalkTableTest, FindRowByFirstWord)
{
    // A cell matches when it begins with the search word, whatever the case of its ASCII letters.
    // So "talk" finds TALKCHECK in row 0, and row 5 only when the search starts later. The word
    // ends at the first space and loses its quotes; if nothing is left, no row matches. A word
    // longer than the cell, such as "KP001ab" against "KP001a", fails.
    TalkTable t = parse(talktable_write({{"", "TALKCHECK"},
                                         {"", "visit1", "KP001"},
                                         {"", "kp001"},
                                         {"", "KP001a"},
                                         {"", "\xE9l\xE9ment"},
                                         {"", "talk"}}));
    struct {
        const char *name;
        u32 start, column;
        i32 row;
    } cases[] = {
        {"talk", 0, 1, 0},
        {"TALK", 1, 1, 5},
        {"talk to me", 0, 1, 0},
        {"\"talk\"", 0, 1, 0},
        {"\"\"", 0, 1, -1},
        {" talk", 0, 1, -1},
        {"", 0, 1, -1},
        {"KP001", 0, 1, 2},
        {"KP001", 3, 1, 3},
        {"KP001", 0, 2, 1},
        {"KP001a", 0, 1, 3},
        {"KP001ab", 0, 1, -1},
        {"\xE9l\xE9", 0, 1, 4},
        {"\xC9l\xE9", 0, 1, -1},  // only ASCII letters fold
        {"talk", 6, 1, -1},
        {"talk", 0, 16, -1},
        {"nothing", 0, 1, -1},
    };
    for (auto &c : cases) EXPECT_EQ(talktable_find_row(&t, c.start, c.column, c.name), c.row) << c.name << " " << c.start;
    EXPECT_EQ(talktable_find_row(&t, 0, 1, nullptr), -1);
}

TEST_F(TalkTableTest, SearchWordStopsAtSixtyThreeCharacters)
{
    // Uncut, these 70 characters would be longer than the cell and could not match it.
    std::string word(70, 'w');
    TalkTable t = parse("" "\t" + std::string(63, 'w') + "\n");
    EXPECT_EQ(talktable_find_row(&t, 0, 1, word.c_str()), 0);
}

// A high end of 0 or a missing one counts as 100: "10-0" holds 50 and 100 but neither 9 nor 101.
// "51-100" is read as 51 to 10, a reversed range that holds neither 51 nor 100. A lone number
// without a dash is no range, so "50" does not hold even 50.
TEST(TalkRange, Contains)
{
    struct {
        const char *cell;
        i32 value;
        bool in;
    } cases[] = {
        {"10-0", 50, true},  {"10-0", 100, true}, {"10-0", 9, false}, {"10-0", 101, false},
        {" 5-9", 5, true},   {" 5-9", 9, true},   {" 5-9", 4, false}, {" 5-9", 10, false},
        {"1-50", 1, true},   {"51-100", 100, false},  // only two characters of each end are read
        {"51-100", 51, false}, {"51-10", 10, false}, {"01-10", 10, true},
        {"50", 50, false},   {"", 0, false},      {"  ", 0, false},   {"-", 0, false},
        {"5-", 100, true},   {"5-", 4, false},
    };
    for (auto &c : cases) EXPECT_EQ(talktable_range_contains(c.cell, c.value), c.in) << c.cell << " " << c.value;
    EXPECT_FALSE(talktable_range_contains(nullptr, 0));
}

TEST_F(TalkTableTest, DemoConversationReadFromCompressedArchiveEntry)
{
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
    ResourceManager *res = nullptr;
    ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
    // The text table lies compressed in TXT.KVA, not loose in GAMEDATA.
    EXPECT_NE(vfs_exists(&vfs, "GAMEDATA/kepB.txt"), STATUS_OK);
    KvaArchive *kva = res_archive_for(res, "kepB.txt");
    ASSERT_NE(kva, nullptr);
    const KvaEntry *entry = kva_find_name(kva, "KEPB.TXT");
    ASSERT_NE(entry, nullptr);
    // Makes sure that the read below really has to unpack the entry.
    EXPECT_TRUE(entry->flags & KVA_ENTRY_LZSS);

    u8 *text = nullptr;
    u64 length = 0;
    ASSERT_EQ(res_read_file(res, "kepB.txt", &arena, &text, &length), STATUS_OK);
    TalkTable t = parse(std::string((const char *)text, length));
    // The manager goes before the Vfs it was created over. The table stays usable, since its cells
    // are in the fixture's arena.
    res_manager_free(res);
    vfs_free(&vfs);

    i32 node = talktable_find_row(&t, 0, 1, "KP001");
    ASSERT_GE(node, 0);
    EXPECT_STREQ(talktable_cell(&t, node, 2), "Halt, traveller. Nobody passes the gate after dark.");
    // Column 3 of a reply row carries the name that its node row has in column 1, so the search
    // goes on from the row after the node.
    i32 reply = talktable_find_row(&t, node + 1, 3, "KP001");
    ASSERT_GE(reply, 0);
    EXPECT_STREQ(talktable_cell(&t, reply, 7), "Who are you?");
    EXPECT_STREQ(talktable_cell(&t, reply, 8), "KP002");
    // Every row ends without a CR left in its last cell.
    for (u32 r = 0; r < t.row_count; r++) {
        for (u32 c = 0; c < TALKTABLE_COLUMNS; c++) EXPECT_EQ(strchr(talktable_cell(&t, r, c), '\r'), nullptr);
    }
}
