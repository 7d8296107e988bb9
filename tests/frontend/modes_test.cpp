// The video caption on the CPU canvas: where its lines fall; leaving play
// closes every screen opened over it.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/game.h"
#include "frontend/modes.h"
#include "gamedata/font.h"
#include "render/overlay.h"

namespace {

// The rows of the canvas holding a drawn pixel, and their leftmost and
// rightmost columns.
struct Ink {
    i32 top = -1, bottom = -1, left = 640, right = -1;
};

Ink ink_of(const Overlay *o)
{
    Ink k;
    for (i32 y = 0; y < OVERLAY_HEIGHT; y++)
        for (i32 x = 0; x < OVERLAY_WIDTH; x++) {
            if (!overlay_get_pixel(o, x, y)) continue;
            if (k.top < 0) k.top = y;
            k.bottom = y;
            k.left = std::min(k.left, x);
            k.right = std::max(k.right, x);
        }
    return k;
}

TEST(VideoCaption, LastLineEndsAboveTheBottomCentredAndTheCanvasClearedFirst)
{
    std::vector<u8> px(4 * 8 * 2, 0xFF);
    std::vector<FontGlyph> glyphs(256 - FONT_FIRST_CHAR, FontGlyph{4, 8, px.data()});
    Font font{(u32)glyphs.size(), glyphs.data(), 4, 8};  // lines of 8
    Overlay *o;
    ASSERT_EQ(overlay_create(&o, false), STATUS_OK);
    struct Case {
        const char *text;
        i32 top;  // the first line's first row; the last line always ends at 469
    } cases[] = {
        {"abc", 462},
        {"abc$def", 454},
        {"abc$def$ghi", 446},
        {"a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k l m n o p q r s t u v w x y z "
         "a b c d e f g h i j k l m n o p q r s t u v w x y z",
         454},  // wider than 600 pixels: two lines
    };
    for (const Case &c : cases) {
        overlay_fill_rect(o, 0, 0, 10, 10, 0xFF0000FFu);  // what the play overlay held
        mode_video_caption_draw(o, &font, c.text);
        Ink k = ink_of(o);
        EXPECT_EQ(k.top, c.top) << c.text;
        EXPECT_EQ(k.bottom, 469) << c.text;
        EXPECT_NEAR((k.left + k.right) / 2, 320, 3) << c.text;
        EXPECT_GE(k.left, 20) << c.text;
        EXPECT_LE(k.right, 620) << c.text;
    }
    // A font without lines leaves only the cleared canvas.
    Font flat{(u32)glyphs.size(), glyphs.data(), 4, 0};
    overlay_fill_rect(o, 0, 0, 10, 10, 0xFF0000FFu);
    mode_video_caption_draw(o, &flat, "abc");
    EXPECT_EQ(ink_of(o).top, -1);
    overlay_destroy(o);
}

TEST(ModeLeave, LeavingPlayClosesEveryScreenOverIt)
{
    g_game.mode = GAME_MODE_PLAY;
    g_game.savescreen.open = 1;
    g_game.spellbook_screen.open = 1;
    g_game.teleport_map_open = 1;
    mode_leave();
    EXPECT_EQ(g_game.savescreen.open, 0);
    EXPECT_EQ(g_game.spellbook_screen.open, 0);
    EXPECT_EQ(g_game.teleport_map_open, 0);
    g_game.mode = GAME_MODE_QUIT;
}

}  // namespace
