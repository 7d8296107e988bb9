// The overlay canvas drawn without a window: pixels read back from memory.
#include "render/overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

struct CanvasFixture : ::testing::Test {
    Overlay *o = nullptr;
    void SetUp() override { ASSERT_EQ(overlay_create(&o, false), STATUS_OK); }
    void TearDown() override { overlay_destroy(o); }
};

// A font whose glyphs for 'A' and 'B' are 7x2 blocks of one pixel value and
// whose byte 150 and 200 glyphs exist too.
struct TestFont {
    std::vector<FontGlyph> glyphs;
    std::vector<u8> pixels;
    Font font{};
    explicit TestFont(u16 value)
    {
        glyphs.resize(256 - FONT_FIRST_CHAR);
        pixels.resize(7 * 2 * 2);
        for (size_t i = 0; i < pixels.size(); i += 2) {
            pixels[i] = (u8)value;
            pixels[i + 1] = (u8)(value >> 8);
        }
        for (u8 c : {(u8)'A', (u8)'B', (u8)150, (u8)200}) glyphs[c - FONT_FIRST_CHAR] = {7, 2, pixels.data()};
        font = {(u32)glyphs.size(), glyphs.data(), 7, 2};
    }
};

TEST_F(CanvasFixture, ClipRectangles)
{
    struct Case {
        i32 x, y, w, h;
        i32 x0, y0, x1, y1;
    } cases[] = {
        {-10, -10, 20, 20, 0, 0, 10, 10},
        {600, 400, 100, 100, 600, 400, 640, 480},
        {5, 5, 0, 10, 0, 0, 640, 480},
        {5, 5, 10, -1, 0, 0, 640, 480},
        {0x7FFFFFF0, 0, 0x7FFFFFF0, 10, 0x7FFFFFF0, 0, 640, 10},  // no wrap-around
    };
    for (const Case &c : cases) {
        overlay_set_clip(o, c.x, c.y, c.w, c.h);
        EXPECT_EQ(o->clip_x0, c.x0);
        EXPECT_EQ(o->clip_y0, c.y0);
        EXPECT_EQ(o->clip_x1, c.x1);
        EXPECT_EQ(o->clip_y1, c.y1);
    }
}

TEST_F(CanvasFixture, FillsAndOutlinesAreClippedAndReplace)
{
    overlay_fill_rect(o, 630, -5, 100, 10, 0x11223344);
    EXPECT_EQ(overlay_get_pixel(o, 639, 0), 0x11223344u);
    EXPECT_EQ(overlay_get_pixel(o, 640, 0), 0u);  // outside the canvas reads 0
    EXPECT_EQ(overlay_get_pixel(o, 629, 0), 0u);
    EXPECT_EQ(overlay_get_pixel(o, 639, 5), 0u);
    // A half-transparent black box writes its bytes as they are.
    overlay_fill_rect(o, 0, 0, 2, 2, 0x00000080);
    EXPECT_EQ(memcmp(o->pixels, "\0\0\0\x80", 4), 0);

    overlay_clear(o);
    overlay_set_clip(o, 10, 10, 5, 5);
    overlay_draw_rect_outline(o, 8, 8, 10, 4, 0xFF0000FF);
    EXPECT_EQ(overlay_get_pixel(o, 10, 11), 0xFF0000FFu);  // bottom row y = 11
    EXPECT_EQ(overlay_get_pixel(o, 12, 10), 0u);           // the top row y = 8 is clipped
    EXPECT_EQ(overlay_get_pixel(o, 8, 10), 0u);            // the left column is clipped
    // Huge offsets are dropped, never wrapped into the canvas.
    overlay_set_clip(o, 0, 0, 0, 0);
    overlay_fill_rect(o, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF);
    overlay_fill_rect(o, -0x7FFFFFFF, 0, 100, 1, 0xFFFFFFFF);
    for (i32 y = 0; y < 480; y++)
        for (i32 x = 0; x < 640; x++)
            if (overlay_get_pixel(o, x, y) == 0xFFFFFFFFu) FAIL() << x << "," << y;
}

TEST_F(CanvasFixture, TextAdvancesAndGlyphColours)
{
    TestFont white(0x7FFF), dark(0x0421);
    EXPECT_EQ(overlay_text_width(&white.font, "A B"), 21);
    EXPECT_EQ(overlay_text_char_advance(&white.font, 200), 5);  // beyond 160: always a blank
    EXPECT_EQ(overlay_text_char_advance(&white.font, 150), 8);
    EXPECT_EQ(overlay_text_char_advance(&white.font, 'C'), 5);  // no glyph
    EXPECT_EQ(overlay_text_line_height(&white.font), 2);
    EXPECT_EQ(overlay_text_draw(o, &white.font, 10, 20, ""), 0);
    o->dirty = 0;
    EXPECT_EQ(overlay_text_draw(o, &white.font, 10, 20, "A B"), 21);
    EXPECT_EQ(o->dirty, 1);
    EXPECT_EQ(overlay_get_pixel(o, 10, 20), 0xFFFFFFFFu);
    EXPECT_EQ(overlay_get_pixel(o, 16, 21), 0xFFFFFFFFu);
    EXPECT_EQ(overlay_get_pixel(o, 17, 20), 0u);  // the gap after the glyph
    EXPECT_EQ(overlay_get_pixel(o, 23, 20), 0xFFFFFFFFu);  // 'B' after 8 + 5
    overlay_text_draw(o, &dark.font, 100, 100, "A");
    EXPECT_EQ(overlay_get_pixel(o, 100, 100), 0x080808FFu);
}

TEST_F(CanvasFixture, ImageFramesOffsetsAndTransparency)
{
    Image img{};
    img.width = 2;
    img.height = 1;
    img.frame_count = 2;
    img.x_offset = 1;
    img.y_offset = 2;
    img.has_hicl = 1;
    // Index 0 and 1 share HICL entry 0 (white), 2 and 3 entry 1 (red).
    img.hicl[0] = 0xFFFF;
    img.hicl[1] = 0xF800;
    u8 pixels[4] = {0, 2, 2, 0};  // frame 0: [0, 2]; frame 1: [2, 0]
    img.pixels = pixels;
    u8 white[3], red[3];
    kvi_hicolor_rgb(&img, 0, white);
    kvi_hicolor_rgb(&img, 2, red);
    u32 white_px = (u32)white[0] << 24 | (u32)white[1] << 16 | (u32)white[2] << 8 | 255;
    u32 red_px = (u32)red[0] << 24 | (u32)red[1] << 16 | (u32)red[2] << 8 | 255;
    ASSERT_NE(white_px, red_px);

    overlay_draw_image_frame(o, &img, 5, 0, 0);  // frame 5 of 2 is frame 1
    EXPECT_EQ(overlay_get_pixel(o, 1, 2), red_px);
    EXPECT_EQ(overlay_get_pixel(o, 2, 2), white_px);  // index 0 drawn: not a transparent kind
    overlay_clear(o);
    img.kind3 = 1;
    overlay_draw_image(o, &img, 10, 10);
    EXPECT_EQ(overlay_get_pixel(o, 11, 12), 0u);  // index 0 skipped
    EXPECT_EQ(overlay_get_pixel(o, 12, 12), red_px);
    // A frame count of 0 still has one frame.
    overlay_clear(o);
    img.frame_count = 0;
    overlay_draw_image_frame(o, &img, 7, 10, 10);
    EXPECT_EQ(overlay_get_pixel(o, 12, 12), red_px);
    // No pixels: nothing, the dirty flag untouched.
    o->dirty = 0;
    img.pixels = nullptr;
    overlay_draw_image(o, &img, 0, 0);
    EXPECT_EQ(o->dirty, 0);
}

// A canvas drawn again to the pixels it held is no change; any pixel that
// differs, or a clear of a drawn canvas, is one.
TEST_F(CanvasFixture, SettlingCountsOnlyRealChanges)
{
    u32 start = overlay_settle(o);
    EXPECT_EQ(overlay_settle(o), start) << "nothing drawn";
    overlay_fill_rect(o, 10, 10, 4, 4, 0xFF0000FFu);
    u32 drawn = overlay_settle(o);
    EXPECT_EQ(drawn, start + 1);
    overlay_clear(o);
    overlay_fill_rect(o, 10, 10, 4, 4, 0xFF0000FFu);
    EXPECT_EQ(overlay_settle(o), drawn) << "the same picture drawn again";
    overlay_fill_rect(o, 13, 13, 1, 1, 0xFF0001FFu);
    EXPECT_EQ(overlay_settle(o), drawn + 1) << "one pixel one level off";
    overlay_clear(o);
    EXPECT_EQ(overlay_settle(o), drawn + 2);
}

// The boxes a settled canvas is blended in, and the window rows its opaque
// bottom band covers: a message at the top and the HUD at the bottom are two
// boxes; a see-through well in the HUD leaves only the rows below it
// covered; a window wider than 4:3, or no HUD, covers none.
TEST_F(CanvasFixture, ShownBoxesAndTheRowsAnOpaqueBandCovers)
{
    const u32 HUD = 0x402060FFu, MESSAGE = 0xFFFFFF80u;
    struct Case {
        const char *name;
        bool message, hud, well;
        int w, h;
        u32 boxes;
        i32 covered;
    } cases[] = {
        {"message and HUD", true, true, false, 1280, 960, 2, 200 - 1},
        {"HUD alone at 640x480", false, true, false, 640, 480, 1, 100 - 1},
        {"a see-through well", true, true, true, 1280, 960, 3, 2 * 20 - 1},
        {"a wide window", true, true, false, 1600, 900, 2, 0},
        {"a tall window", false, true, false, 1280, 1200, 1, 0},
        {"no HUD", true, false, false, 1280, 960, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        overlay_clear(o);
        if (c.message) overlay_fill_rect(o, 10, 4, 300, 12, MESSAGE);
        if (c.hud) overlay_fill_rect(o, 0, 380, OVERLAY_WIDTH, 100, HUD);
        if (c.well) overlay_fill_rect(o, 40, 380, 100, 80, 0x00000000u);
        overlay_settle(o);
        EXPECT_EQ(o->shown_count, c.boxes);
        EXPECT_EQ(overlay_covered_rows(o, c.w, c.h), c.covered);
    }
    // The HUD's box is the band itself.
    overlay_clear(o);
    overlay_fill_rect(o, 0, 380, OVERLAY_WIDTH, 100, HUD);
    overlay_settle(o);
    ASSERT_EQ(o->shown_count, 1u);
    EXPECT_EQ(o->shown[0].y0, 380);
    EXPECT_EQ(o->shown[0].y1, 480);
    EXPECT_EQ(o->shown[0].opaque, 1);
}
