/*
 * Drives the on-screen message list through a plain slot array and a dirty flag, with every time
 * passed in by the test, so no clock is involved. Posting fills slots, expiry removes old ones and
 * closes the gap, and drawing puts the lines on a canvas held in memory. Long texts go through the
 * wrapping variant, which turns one text into several slots.
 */
#include "render/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct MessagesFixture : ::testing::Test {
    MessageSlot slots[MESSAGE_SLOTS] = {};
    u8 dirty = 0;
    // An empty text marks a free slot, so the count needs no separate length.
    u32 used() const
    {
        u32 n = 0;
        for (const MessageSlot &s : slots) n += s.text[0] != 0;
        return n;
    }
};

TEST_F(MessagesFixture, MappingLengthAndDuplicates)
{
    // Byte 0xE9 (233) becomes 0x82 (130), 0x92 (146) becomes an apostrophe, and 0x80, which has no
    // counterpart, becomes a question mark.
    messages_post(slots, &dirty, "caf\xE9 \x92 \x80", 0);
    EXPECT_EQ(std::string(slots[0].text), "caf\x82 ' ?");
    EXPECT_EQ(dirty, 1);
    std::string longer(100, 'x');
    messages_post(slots, &dirty, longer.c_str(), 1);
    EXPECT_EQ(std::string(slots[1].text), std::string(79, 'x'));
    dirty = 0;
    // A repeat neither renews the posted time, which stays 0, nor sets the flag.
    messages_post(slots, &dirty, "caf\xE9 \x92 \x80", 2);  // the same text is ignored
    EXPECT_EQ(used(), 2u);
    EXPECT_EQ(slots[0].posted, 0u);
    EXPECT_EQ(dirty, 0);
    struct Case {
        u8 in, out;
    } map[] = {{65, 65}, {145, 39}, {146, 39}, {147, 34}, {148, 34}, {150, 45}, {151, 45},
               {224, 133}, {232, 138}, {233, 130}, {128, 63}, {255, 63}};
    for (const Case &c : map) EXPECT_EQ(messages_map_byte(c.in), c.out) << (int)c.in;
}

TEST_F(MessagesFixture, ExpiryKeepsOrderAndFullListsDropMessages)
{
    messages_post(slots, &dirty, "first", 0);
    messages_post(slots, &dirty, "second", 5000);
    dirty = 0;
    // The limit is exclusive: at an age of exactly 10000 the message stays, and one tick more
    // removes it.
    messages_expire(slots, &dirty, 10000);
    EXPECT_EQ(used(), 2u);
    EXPECT_EQ(dirty, 0);
    messages_expire(slots, &dirty, 10001);
    EXPECT_EQ(std::string(slots[0].text), "second");
    EXPECT_EQ(slots[0].posted, 5000u);
    EXPECT_EQ(slots[1].text[0], 0);
    EXPECT_EQ(dirty, 1);
    messages_post(slots, &dirty, "first", 10002);  // shown again after expiry
    EXPECT_EQ(std::string(slots[1].text), "first");

    // Two slots are taken, so m0 to m13 fill the other 14 and m14 onwards are dropped without
    // pushing older messages out.
    for (int i = 0; i < 20; i++) messages_post(slots, &dirty, ("m" + std::to_string(i)).c_str(), 10003);
    EXPECT_EQ(used(), 16u);
    EXPECT_EQ(std::string(slots[15].text), "m13");
}

TEST_F(MessagesFixture, DrawingPlacesBoxesAndNeedsFonts)
{
    Overlay *o;
    ASSERT_EQ(overlay_create(&o, false), STATUS_OK);
    std::vector<u8> px(2 * 10 * 2, 0xFF);
    std::vector<FontGlyph> glyphs(256 - FONT_FIRST_CHAR);
    glyphs['x' - FONT_FIRST_CHAR] = {2, 10, px.data()};
    Font font{(u32)glyphs.size(), glyphs.data(), 2, 10};
    messages_post(slots, &dirty, "x", 0);
    messages_post(slots, &dirty, "xx", 0);
    messages_draw(slots, o, &font, nullptr);  // no shadow font: nothing drawn
    EXPECT_EQ(overlay_get_pixel(o, 316, 4), 0u);
    messages_draw(slots, o, &font, &font);
    // "x" is 3 wide: box from 316 - 1 at y 4; the second line's box at y 16.
    EXPECT_EQ(overlay_get_pixel(o, 315, 4), 0x00000080u);
    EXPECT_EQ(overlay_get_pixel(o, 315, 3), 0u);
    EXPECT_EQ(overlay_get_pixel(o, 313, 16), 0x00000080u);  // "xx" is 6 wide: 316 - 3
    EXPECT_EQ(overlay_get_pixel(o, 319, 5), 0xFFFFFFFFu);  // the text at 320 - 1
    overlay_destroy(o);
}

TEST_F(MessagesFixture, LongTextsArePostedAsWrappedLines)
{
    // Every glyph 9 wide with its gap: 600 pixels hold 60 characters.
    std::vector<u8> px(8 * 2 * 2, 0xFF);
    std::vector<FontGlyph> glyphs(256 - FONT_FIRST_CHAR);
    // All glyphs can share one pixel buffer because only their widths matter here.
    for (auto &g : glyphs) g = {8, 2, px.data()};
    Font font{(u32)glyphs.size(), glyphs.data(), 8, 2};
    // Byte 0xFC ends a line, 0xFA vanishes together with the byte after it, and runs of spaces
    // shrink to one.
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Here lies\xFC the warden", {"Here lies", "the warden"}},
        {"skip\xFA\x41 this  and\x01 that", {"skip this and that"}},
        {std::string(100, 'w'), {std::string(79, 'w')}},
        // 61 x 9 + 5 (the space) + 6 x 9 = 608 pixels pass 600: a new line.
        {std::string(61, 'a') + " bbbbbb", {std::string(61, 'a'), "bbbbbb"}},
        {std::string(50, 'a') + " bbbbb", {std::string(50, 'a') + " bbbbb"}},
    };
    for (const Case &c : cases) {
        // New slots for each case keep earlier lines from counting as duplicates or using up room.
        MessageSlot fresh[MESSAGE_SLOTS] = {};
        messages_post_wrapped(fresh, &dirty, (const u8 *)c.text.data(), c.text.size(), &font, 0);
        std::vector<std::string> got;
        for (const MessageSlot &m : fresh)
            if (m.text[0]) got.push_back(m.text);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}
