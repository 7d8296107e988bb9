#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every byte 10 pixels wide.
static i32 ten(void *, u8)
{
    return 10;
}

struct LayoutFixture : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    std::vector<std::string> lines(const std::string &text, i32 height = 20, TextPages *out = nullptr)
    {
        TextPages pages;
        EXPECT_EQ(text_paginate((const u8 *)text.data(), text.size(), ten, nullptr, height, &arena, &pages),
                  STATUS_OK);
        std::vector<std::string> v;
        for (u32 i = 0; i < pages.line_count; i++) v.push_back(pages.lines[i]);
        if (out) *out = pages;
        return v;
    }
};

TEST_F(LayoutFixture, LineBreaks)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(lines("one$two^three"), (V{"one", "two", "three"}));
    // An end byte inside the text is only a space.
    EXPECT_EQ(lines("a\xFF" "b"), (V{"a b"}));
    // A line that begins with CR or '$' is empty and takes its next byte along.
    EXPECT_EQ(lines("$\nx"), (V{"", "x"}));
    EXPECT_EQ(lines("\r\ny\r"), (V{"", "y\r"}));
    // A word of 60 bytes at 10 pixels passes 480 at its 48th byte; the 49th is lost.
    std::string word(60, 'w');
    EXPECT_EQ(lines(word), (V{std::string(48, 'w'), std::string(11, 'w')}));
    // A line breaks at its last space, which is lost.
    std::string words = std::string(30, 'a') + " " + std::string(30, 'b');
    EXPECT_EQ(lines(words), (V{std::string(30, 'a'), std::string(30, 'b')}));
    // CR LF CR LF makes an empty line; single CRs and control bytes take no room.
    EXPECT_EQ(lines("abc\r\n\r\ndef"), (V{"abc", "", "def"}));
    EXPECT_EQ(lines("\x01\x02xy"), (V{"\x01\x02xy"}));
}

TEST_F(LayoutFixture, TheBufferIsNeverReadBeforeItsStart)
{
    // A CR as the second byte: two places back lies before the text.
    using V = std::vector<std::string>;
    EXPECT_EQ(lines("a\rb"), (V{"a\rb"}));
    EXPECT_EQ(lines("\n\rz"), (V{"\n\rz"}));
}

TEST_F(LayoutFixture, PagesAndTheirLines)
{
    std::string text;
    for (int i = 0; i < 40; i++) text += "l$";
    TextPages pages;
    std::vector<std::string> all = lines(text, 20, &pages);
    EXPECT_EQ(all.size(), 40u);
    ASSERT_EQ(pages.page_count, 3u);  // 17 lines a page at line height 20
    u32 first;
    EXPECT_EQ(text_page_lines(&pages, 0, &first), 17u);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(text_page_lines(&pages, 2, &first), 6u);
    EXPECT_EQ(first, 34u);
    EXPECT_EQ(text_page_lines(&pages, 3, &first), 0u);

    EXPECT_TRUE(lines("").empty());
    EXPECT_EQ(pages.page_count, 3u);
    lines("", 20, &pages);
    EXPECT_EQ(pages.page_count, 0u);
    EXPECT_EQ(text_page_lines(&pages, 0, &first), 0u);
}

TEST_F(LayoutFixture, LineHeightsThatCannotFitAreRefused)
{
    TextPages pages;
    for (i32 h : {0, -1, 357, 1000})
        EXPECT_EQ(text_paginate((const u8 *)"x", 1, ten, nullptr, h, &arena, &pages), STATUS_INVALID_ARGUMENT) << h;
    EXPECT_EQ(text_paginate((const u8 *)"x", 1, ten, nullptr, 356, &arena, &pages), STATUS_OK);
    EXPECT_EQ(pages.line_count, 1u);
}

TEST(TextNames, TokensAreFilledIn)
{
    struct Case {
        const char *line;
        const char *player, *p1, *p2;
        u64 size;
        const char *out;
    } cases[] = {
        {"%PCF, welcome", "Ann Lee", nullptr, nullptr, 64, "Ann, welcome"},
        {"I am %PCN.", "Ann Lee", nullptr, nullptr, 64, "I am Ann Lee."},
        {"%APF and %APS", "Ann", nullptr, "Bo", 64, "%APF and Bo"},
        {"%XYZ\rnext\x01", "Ann", nullptr, nullptr, 64, "%XYZ next"},
        {"stop\xFFhidden", "Ann", nullptr, nullptr, 64, "stop"},
        {"Hi %PCN!", "Ann Lee", nullptr, nullptr, 8, "Hi Ann "},
    };
    for (const Case &c : cases) {
        char out[64];
        text_substitute_names(c.line, c.player, c.p1, c.p2, out, c.size);
        EXPECT_STREQ(out, c.out) << c.line;
    }
    char untouched = 'q';
    text_substitute_names("x", "a", nullptr, nullptr, &untouched, 0);
    EXPECT_EQ(untouched, 'q');
}
