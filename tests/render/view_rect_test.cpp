/*
 * Checks how a view size and a low-resolution flag turn into a render size and a centred rectangle
 * on a 640 by 480 screen, and how the border around that rectangle is painted into an overlay. One
 * test walks a table of sizes, the other draws and then probes single pixels.
 */
#include "render/view_rect.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ViewRect, EverySizeAtBothResolutions)
{
    // Sizes below 0 count as 0, and from 7 up the view fills the screen. Low resolution renders
    // half of the rectangle's width and height. Halves round down when centring: size 3 leaves 640
    // - 455 = 185 columns, so x is 92.
    struct Case {
        i32 size;
        u8 low;
        i32 rw, rh, x, y, w, h;
    } cases[] = {
        {0, 0, 320, 240, 160, 120, 320, 240}, {1, 0, 365, 274, 137, 103, 365, 274},
        {3, 0, 455, 342, 92, 69, 455, 342},   {6, 0, 590, 444, 25, 18, 590, 444},
        {7, 0, 640, 480, 0, 0, 640, 480},     {9, 0, 640, 480, 0, 0, 640, 480},
        {-3, 0, 320, 240, 160, 120, 320, 240}, {0, 1, 160, 120, 160, 120, 320, 240},
        {1, 1, 182, 137, 138, 103, 364, 274}, {5, 1, 270, 205, 50, 35, 540, 410},
        {6, 1, 292, 222, 28, 18, 584, 444},   {7, 1, 320, 240, 0, 0, 640, 480},
    };
    for (const Case &c : cases) {
        ViewRect r;
        i32 rw, rh;
        view_rect(c.size, c.low, &r, &rw, &rh);
        EXPECT_EQ(rw, c.rw) << c.size << "/" << (int)c.low;
        EXPECT_EQ(rh, c.rh) << c.size << "/" << (int)c.low;
        EXPECT_EQ(r.x, c.x) << c.size << "/" << (int)c.low;
        EXPECT_EQ(r.y, c.y) << c.size << "/" << (int)c.low;
        EXPECT_EQ(r.w, c.w) << c.size << "/" << (int)c.low;
        EXPECT_EQ(r.h, c.h) << c.size << "/" << (int)c.low;
    }
}

TEST(ViewRect, BorderFrameAndBands)
{
    Overlay *o;
    ASSERT_EQ(overlay_create(&o, false), STATUS_OK);
    Image border{};
    border.width = 640;
    border.height = 480;
    border.has_hicl = 1;
    // The pixels all hold index 0, so this one entry makes the whole picture non-zero.
    border.hicl[0] = 0xFFFF;
    std::vector<u8> px(640 * 480, 0);
    border.pixels = px.data();

    view_draw_border(7, 0, &border, o);
    EXPECT_EQ(overlay_get_pixel(o, 0, 0), 0u);  // the whole screen has no border

    view_draw_border(3, 0, &border, o);
    EXPECT_EQ(overlay_get_pixel(o, 92, 69), 0x000000FFu);   // frame's top line from x 92
    EXPECT_EQ(overlay_get_pixel(o, 546, 69), 0x000000FFu);  // to 546
    EXPECT_EQ(overlay_get_pixel(o, 300, 411), 0x000000FFu); // bottom line at y 411
    EXPECT_NE(overlay_get_pixel(o, 10, 10), 0u);            // the border picture in the bands
    EXPECT_NE(overlay_get_pixel(o, 10, 200), 0u);
    EXPECT_EQ(overlay_get_pixel(o, 320, 240), 0u);          // the view itself stays clear
    EXPECT_EQ(o->clip_x1, 640);                             // clip reset afterwards
    overlay_destroy(o);
}
