// The overlay and the picture layer on a real window of 1920x1080: both are
// letterboxed to 4:3 from x = 240, the right way up.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include "render/gl.h"
#include "support/gl_window.h"
#include "render/overlay.h"
#include "render/picture.h"

struct PresentFixture : GlWindowTest<1920, 1080> {
    int w = 1920, h = 1080;
    void clear_white()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(PresentFixture, OverlayIsLetterboxedAndBlended)
{
    Overlay *o = nullptr;
    ASSERT_EQ(overlay_create(&o), STATUS_OK);
    overlay_fill_rect(o, 0, 0, 1, 1, 0xFF0000FF);        // opaque red, top left
    overlay_fill_rect(o, 100, 100, 10, 10, 0x00000080);  // half-transparent black
    clear_white();
    overlay_present(o, w, h);
    EXPECT_EQ(pixel(240, 0), 0xFF0000u);
    EXPECT_EQ(pixel(239, 0), 0xFFFFFFu);  // left of the 4:3 area
    EXPECT_EQ(pixel(241, 1), 0xFF0000u);  // one canvas pixel is 2.25 window pixels
    EXPECT_EQ(pixel(242, 0), 0xFFFFFFu);
    EXPECT_EQ(pixel(250, 10), 0xFFFFFFu); // transparent canvas shows what is below
    u32 grey = pixel(240 + 105 * 1440 / 640, 105 * 1080 / 480);
    EXPECT_NEAR((int)(grey >> 16), 127, 2);
    EXPECT_NEAR((int)(grey & 0xFF), 127, 2);
    overlay_destroy(o);
}

// Only the box around what the canvas shows is blended, so its corners
// must still reach the window; an emptied canvas leaves the window as it is.
TEST_F(PresentFixture, OnlyWhatTheCanvasShowsIsDrawn)
{
    Overlay *o = nullptr;
    ASSERT_EQ(overlay_create(&o), STATUS_OK);
    struct Corner {
        i32 x, y;       // canvas
        int wx, wy;     // window, from the top
    } corners[] = {{0, 0, 240, 0}, {639, 0, 1679, 0}, {0, 479, 240, 1079}, {639, 479, 1679, 1079}};
    for (const Corner &c : corners) overlay_fill_rect(o, c.x, c.y, 1, 1, 0x0000FFFF);
    clear_white();
    overlay_present(o, w, h);
    for (const Corner &c : corners) EXPECT_EQ(pixel(c.wx, c.wy), 0x0000FFu) << c.x << "," << c.y;
    EXPECT_EQ(pixel(960, 540), 0xFFFFFFu);

    overlay_clear(o);
    overlay_fill_rect(o, 300, 200, 4, 4, 0x00FF00FF);  // a box far from the corners
    clear_white();
    overlay_present(o, w, h);
    EXPECT_EQ(pixel(240 + 301 * 1440 / 640, 201 * 1080 / 480), 0x00FF00u);
    for (const Corner &c : corners) EXPECT_EQ(pixel(c.wx, c.wy), 0xFFFFFFu) << "cleared corner " << c.x;

    overlay_clear(o);
    clear_white();
    overlay_present(o, w, h);
    EXPECT_EQ(pixel(240 + 301 * 1440 / 640, 201 * 1080 / 480), 0xFFFFFFu) << "an empty canvas draws nothing";
    overlay_destroy(o);
}

TEST_F(PresentFixture, PictureIsTheRightWayUpAndMapsBack)
{
    PictureLayer *p = nullptr;
    ASSERT_EQ(picture_create(&p), STATUS_OK);
    clear_white();
    picture_present(p, w, h);  // nothing uploaded: only black
    EXPECT_EQ(pixel(960, 540), 0x000000u);
    i32 px, py;
    EXPECT_FALSE(picture_window_to_image(p, w, h, 960, 540, &px, &py));

    // 4x3: the top row red, the rest blue.
    u8 rgba[4 * 3 * 4];
    for (int i = 0; i < 12; i++) {
        bool top = i < 4;
        rgba[i * 4 + 0] = top ? 255 : 0;
        rgba[i * 4 + 1] = 0;
        rgba[i * 4 + 2] = top ? 0 : 255;
        rgba[i * 4 + 3] = 255;
    }
    ASSERT_EQ(picture_upload_rgba(p, rgba, 4, 3), STATUS_OK);
    picture_present(p, w, h);
    EXPECT_EQ(pixel(240, 0), 0xFF0000u);
    EXPECT_EQ(pixel(239, 0), 0x000000u);
    EXPECT_EQ(pixel(240, 1079), 0x0000FFu);
    EXPECT_EQ(pixel(1679, 1079), 0x0000FFu);
    EXPECT_EQ(pixel(1680, 500), 0x000000u);
    ASSERT_TRUE(picture_window_to_image(p, w, h, 240.0f, 0.0f, &px, &py));
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    ASSERT_TRUE(picture_window_to_image(p, w, h, 1679.9f, 1079.9f, &px, &py));
    EXPECT_EQ(px, 3);
    EXPECT_EQ(py, 2);
    EXPECT_FALSE(picture_window_to_image(p, w, h, 239.0f, 10.0f, &px, &py));

    // Sizes outside 1..8192 are refused and change nothing.
    EXPECT_EQ(picture_upload_rgba(p, rgba, 8193, 10), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(picture_upload_rgba(p, rgba, 0, 10), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(p->width, 4u);
    picture_destroy(p);
}

TEST_F(PresentFixture, RedTintLeavesOnlyRed)
{
    clear_white();
    render_red_tint(w, h);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(1919, 1079), 0xFF0000u);
    EXPECT_TRUE(render_red_tint_due(1000, 1000));
    EXPECT_TRUE(render_red_tint_due(1000, 1250));
    EXPECT_FALSE(render_red_tint_due(1000, 1251));
    EXPECT_FALSE(render_red_tint_due(1000, 999));
    EXPECT_FALSE(render_red_tint_due(0, 100));
}
