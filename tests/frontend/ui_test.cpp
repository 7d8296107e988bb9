// The screens' shared text helpers: the game's accented and typographic
// bytes reach the fonts the same way in messages, single lines and wrapped
// text.
#include "frontend/ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/messages.h"

namespace {

// A font whose glyphs all have pixels, '?' wide and the accented letters'
// places narrow, so a letter mapped to '?' shows in every width.
struct WideQuestionFont {
    std::vector<u8> pixels = std::vector<u8>(40 * 8 * 2, 0xFF);
    std::vector<FontGlyph> glyphs = std::vector<FontGlyph>(256 - FONT_FIRST_CHAR, FontGlyph{4, 8, nullptr});
    Font font{};
    WideQuestionFont()
    {
        for (FontGlyph &g : glyphs) g.pixels = pixels.data();
        glyphs['?' - FONT_FIRST_CHAR].width = 30;
        font = Font{(u32)glyphs.size(), glyphs.data(), 30, 8};
    }
};

TEST(UiText, EveryPathMapsTheGameBytesByTheMessagesTable)
{
    WideQuestionFont f;
    // a-grave, e-grave, e-acute, curly quotes, a dash, and a byte no font holds.
    const char text[] = "\xE0 \xE8 \xE9 \x93q\x94 \x96 \xC3";
    char mapped[64];
    u32 n = ui_text_map(text, mapped, sizeof mapped);
    ASSERT_EQ(n, strlen(text));
    for (u32 i = 0; i < n; i++) EXPECT_EQ((u8)mapped[i], messages_map_byte((u8)text[i])) << i;
    EXPECT_EQ((u8)mapped[0], 133);
    EXPECT_EQ((u8)mapped[2], 138);
    EXPECT_EQ((u8)mapped[n - 1], '?');

    // The width a message slot's text takes is the width a screen draws.
    MessageSlot slots[MESSAGE_SLOTS] = {};
    u8 dirty = 0;
    messages_post(slots, &dirty, text, 0);
    const i32 width = overlay_text_width(&f.font, slots[0].text);
    EXPECT_EQ(ui_text_width(&f.font, text), width);

    // Wrapped to exactly that width the text stays on one line; with the
    // accented letters shown as wide question marks it would not fit.
    EXPECT_EQ(ui_text_wrapped(nullptr, &f.font, text, 320, 100, width), 100);
    EXPECT_GT(ui_text_wrapped(nullptr, &f.font, text, 320, 100, width - 1), 100);
}

TEST(UiText, MappingStopsAtTheBufferAndTakesNoText)
{
    char out[4];
    EXPECT_EQ(ui_text_map("abcdef", out, sizeof out), 3u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(ui_text_map(nullptr, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ui_text_width(nullptr, "abc"), 0);
}

}  // namespace
