/*
 * Checks how the text of a level list becomes entries, by parsing strings built in memory and
 * comparing the fields. Some text comes from the demo's writer and must read back as it went in,
 * apart from placeholders; the rest is written by hand around the limits of a single line. A line
 * that cannot be an entry does not fail the parse, so the tests look at the list of bad line
 * numbers as well as the status. The music section lookup is then tried on made-up entries and on
 * the demo's own level list.
 */
#include "gamedata/levels_txt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "levels_txt_writer.h"

struct LevelsTxtFixture : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    Status parse(const std::string &t, LevelsTxt *list)
    {
        return levels_txt_parse(t.data(), t.size(), &arena, list);
    }
};

// The "xxxx" in the navgraph field is a placeholder that reads back as an empty string, as it does
// for the image. "none" in the haze field gets no such treatment and comes back as written.
static const DemoLevelLine GATE = {"l1.kv6", "GATE", 0, "N", "sky1", "none", 1500, "xxxx", {0, 256, -3},
                                   "The Gatehouse"};

TEST_F(LevelsTxtFixture, ReadsTheWritersLines)
{
    DemoLevelLine cellar = {"l3b.kv6", "CELLAR", 2400, "NYC", "xxxx", "blue", 900, "l3b.nav", {1, 128, 2},
                            "The Flooded Cellar"};
    // The empty line, the line of blanks ending in CR and the final 0x1A line must add no entries,
    // so the count stays at the two written levels.
    std::string text = "\n   \r\n" + levels_txt_write({GATE, cellar}) + "\x1a\r\n";
    LevelsTxt list;
    ASSERT_EQ(parse(text, &list), STATUS_OK);
    ASSERT_EQ(list.count, 2u);
    const LevelsTxtEntry &a = list.entries[0];
    EXPECT_STREQ(a.file, "l1.kv6");
    EXPECT_STREQ(a.label, "GATE");
    EXPECT_EQ(a.number, 0);
    EXPECT_STREQ(a.kind, "N");
    EXPECT_STREQ(a.image, "sky1");
    EXPECT_STREQ(a.haze, "none");
    EXPECT_EQ(a.ambient, 1500);
    EXPECT_STREQ(a.navgraph, "");
    EXPECT_EQ(a.values[2], -3);
    EXPECT_STREQ(a.title, "The Gatehouse");
    const LevelsTxtEntry &b = list.entries[1];
    EXPECT_STREQ(b.kind, "NYC");
    EXPECT_STREQ(b.image, "");
    EXPECT_STREQ(b.navgraph, "l3b.nav");
    EXPECT_EQ(b.number, 2400);
    EXPECT_EQ(b.values[1], 128);
    EXPECT_STREQ(b.title, "The Flooded Cellar");
}

// A line that is no entry is skipped and its number kept; the others stay.
TEST_F(LevelsTxtFixture, LineRules)
{
    struct Case {
        const char *what;
        std::string text;
        u32 count;
        bool bad;  // the one line is skipped as no entry
    };
    // Starts with a blank so that a file name can be put directly in front. The title cases cut
    // off the last 5 characters, so the text must go on ending in a five-letter title.
    const std::string tail = " L 0 N xxxx h 0 xxxx 1 2 3 Title";
    // The length cases come in pairs around a limit: a file name of 15 characters passes and one
    // of 16 does not, and a title passes at 63 and fails at 64. After blanks, 0x1A makes the rest
    // of that line blank too, but parsing goes on with the next line.
    const std::vector<Case> cases = {
        {"empty", "", 0, false},
        {"tabs and a last line without LF", "a.kv6\tL\t0\tN\txxxx\th\t0\txxxx\t1\t2\t3\tT  ", 1, false},
        {"0x1A after blanks is a blank line", "  \x1a junk\n" + std::string("a.kv6") + tail, 1, false},
        {"15-character file name", std::string(15, 'f') + tail, 1, false},
        {"16-character file name", std::string(16, 'f') + tail, 0, true},
        {"8-character label", "a.kv6 LLLLLLLL 0 N xxxx h 0 xxxx 1 2 3 T", 0, true},
        {"4-character kind", "a.kv6 L 0 NYCX xxxx h 0 xxxx 1 2 3 T", 0, true},
        {"number not a number", "a.kv6 L 1x N xxxx h 0 xxxx 1 2 3 T", 0, true},
        {"a lone sign", "a.kv6 L - N xxxx h 0 xxxx 1 2 3 T", 0, true},
        {"number past i32", "a.kv6 L 2147483648 N xxxx h 0 xxxx 1 2 3 T", 0, true},
        {"smallest i32", "a.kv6 L -2147483648 N xxxx h 0 xxxx 1 2 3 T", 1, false},
        {"no title", "a.kv6 L 0 N xxxx h 0 xxxx 1 2 3   \r", 0, true},
        {"too few fields", "a.kv6 L 0 N", 0, true},
        {"63-character title", "a" + tail.substr(0, tail.size() - 5) + std::string(63, 't'), 1, false},
        {"64-character title", "a" + tail.substr(0, tail.size() - 5) + std::string(64, 't'), 0, true},
        {"a byte-order mark", "\xEF\xBB\xBF" "a.kv6" + tail, 1, false},
    };
    for (const Case &c : cases) {
        LevelsTxt list;
        EXPECT_EQ(parse(c.text, &list), STATUS_OK) << c.what;
        EXPECT_EQ(list.count, c.count) << c.what;
        // Stops the test on a mismatch, because bad_lines[0] is read next and means something only
        // if a bad line was recorded.
        ASSERT_EQ(list.bad_line_count, c.bad ? 1u : 0u) << c.what;
        if (c.bad) {
            EXPECT_EQ(list.bad_lines[0], 1u) << c.what;
        }
    }

    // Bad lines among good ones: each is numbered (blank lines count) and
    // the entries around them are kept in order.
    LevelsTxt list;
    std::string text = "\xEF\xBB\xBF" + levels_txt_write({GATE}) + "\ngarbage\n" + "b.kv6" + tail + "\n\x01\x02\n" +
                       "c.kv6" + tail + "\n";
    ASSERT_EQ(parse(text, &list), STATUS_OK);
    ASSERT_EQ(list.count, 3u);
    EXPECT_STREQ(list.entries[0].file, "l1.kv6");
    EXPECT_STREQ(list.entries[1].file, "b.kv6");
    EXPECT_STREQ(list.entries[2].file, "c.kv6");
    ASSERT_EQ(list.bad_line_count, 2u);
    EXPECT_EQ(list.bad_lines[0], 3u);
    EXPECT_EQ(list.bad_lines[1], 5u);
}

TEST_F(LevelsTxtFixture, TitleKeepsInnerBlanks)
{
    LevelsTxt list;
    // Blanks and tabs before the title and the blank and CR after it are dropped; the double blank
    // and the tab inside stay. The text is a temporary that is gone after this statement, so the
    // title must not point into it.
    ASSERT_EQ(parse("a.kv6 L 0 N xxxx h 0 xxxx 1 2 3 \t The  Old\tMill \r\n", &list), STATUS_OK);
    EXPECT_STREQ(list.entries[0].title, "The  Old\tMill");
}

TEST(LevelsTxtMusic, SectionFromKindAndName)
{
    struct Case {
        const char *file;
        const char *kind;
        u32 section;
    };
    // With an N in the kind, the character after the "l" decides: 2 gives section 3, 3 gives 2 and
    // 7 gives 8, while a letter or a missing character gives 0. Without an N the result is 4, even
    // for l2.kv6, which gives 3 under kind N.
    const std::vector<Case> cases = {
        {"l1.kv6", "N", 1}, {"l2.kv6", "N", 3}, {"l3.kv6", "NY", 2}, {"l7a.kv6", "N", 8},
        {"l9.kv6", "N", 9}, {"lx.kv6", "N", 0}, {"l2.kv6", "X", 4},  {"l1.kv6", "", 4},
        {"l", "N", 0},
    };
    for (const Case &c : cases) {
        LevelsTxtEntry e = {};
        snprintf(e.file, sizeof e.file, "%s", c.file);
        snprintf(e.kind, sizeof e.kind, "%s", c.kind);
        EXPECT_EQ(levels_txt_music_section(&e), c.section) << c.file << " " << c.kind;
    }
}

// A level of stage 0 cannot be saved and is never a stage's first level, so
// every level the demo lists must take a stage from its file name.
TEST_F(LevelsTxtFixture, EveryDemoLevelHasAStage)
{
    Arena files;
    arena_init(&files, 0);
    u8 *data = nullptr;
    u64 size = 0;
    ASSERT_EQ(file_read_all(VM_DEMO_DIR "/GAMEDATA/LEVELS.TXT", &files, &data, &size), STATUS_OK);
    LevelsTxt list;
    ASSERT_EQ(levels_txt_parse((const char *)data, size, &arena, &list), STATUS_OK);
    // Keeps the loop below from passing on an empty list.
    EXPECT_GE(list.count, 2u);
    for (u32 i = 0; i < list.count; i++) EXPECT_GE(levels_txt_music_section(&list.entries[i]), 1u) << list.entries[i].file;
    arena_free(&files);
}
