// A message posted in play shows at the top of the window in the demo
// installation's own fonts, drawn through the overlay on a real window.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "render/gl.h"
#include "support/gl_window.h"
#include "render/messages.h"
#include "support/temp_dir.h"

TEST(MessagesOnScreen, APostedMessageShowsInTheDemoFont)
{
    Arena arena;
    arena_init(&arena, 0);
    Font fonts[2];
    const char *files[2] = {"FONT0001.FNT", "FONT0003.FNT"};
    std::string bytes[2];
    for (int i = 0; i < 2; i++) {
        bytes[i] = read_file(std::string(VM_DEMO_DIR) + "/GAMEDATA/" + files[i]);
        ASSERT_FALSE(bytes[i].empty()) << files[i];
        ASSERT_EQ(font_parse((const u8 *)bytes[i].data(), bytes[i].size(), &arena, &fonts[i]), STATUS_OK);
    }

    GlWindow gl;
    gl_window_open(&gl, 640, 480);
    int w = gl.w, h = gl.h;

    Overlay *o = nullptr;
    ASSERT_EQ(overlay_create(&o), STATUS_OK);
    MessageSlot slots[MESSAGE_SLOTS] = {};
    u8 dirty = 0;
    messages_post(slots, &dirty, "The gate is barred.", 0);
    overlay_clear(o);
    messages_draw(slots, o, &fonts[0], &fonts[1]);

    // FONT0003 is the message's shadow, drawn two pixels off under the main
    // font: every letter advances as far in both and starts on the same row
    // of its glyph (however tall FONT0003's lines are), so the shadow stays
    // just under its letter, and it is dark, so no coloured ghost shows
    // beside the text.
    auto first_inked_row = [](const FontGlyph *g) {
        for (int y = 0; g && g->pixels && y < g->height; y++)
            for (int x = 0; x < g->width; x++)
                if (font_glyph_pixel(g, (u32)x, (u32)y)) return y;
        return -1;
    };
    for (int c = 33; c < 127; c++) {
        char one[2] = {(char)c, 0};
        EXPECT_EQ(overlay_text_width(&fonts[1], one), overlay_text_width(&fonts[0], one)) << (char)c;
        EXPECT_EQ(first_inked_row(font_glyph(&fonts[1], (u8)c)), first_inked_row(font_glyph(&fonts[0], (u8)c))) << (char)c;
    }
    int ghost = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 200; x < 440; x++) {
            const u8 *p = o->pixels + ((size_t)y * 640 + x) * 4;
            if (p[3] && p[0] > 150 && p[1] > 120 && p[2] < 110) ghost++;
        }
    EXPECT_EQ(ghost, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    overlay_present(o, w, h);

    // The message's box darkens the white window at the top centre, the
    // glyphs differ from the box, and below the line the window stays white.
    i32 lh = overlay_text_line_height(&fonts[0]);
    i32 tw = overlay_text_width(&fonts[0], slots[0].text);
    std::vector<u8> px((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    auto at = [&](int x, int y) { return px.data() + ((size_t)(h - 1 - y) * w + x) * 4; };
    int box = 0, glyph = 0;
    for (int y = 5; y < 5 + lh; y++)
        for (int x = 320 - tw / 2; x < 320 + tw / 2; x++) {
            const u8 *p = at(x, y);
            if (p[0] > 110 && p[0] < 145 && p[1] > 110 && p[1] < 145) box++;
            else glyph++;
        }
    EXPECT_GT(box, 0);
    EXPECT_GT(glyph, tw / 4);  // enough drawn pixels for 19 letters
    EXPECT_EQ(at(320, 5 + lh + 8)[0], 255);
    EXPECT_EQ(at(10, 10)[1], 255);  // outside the box

    overlay_destroy(o);
    gl_window_close(&gl);
    arena_free(&arena);
}
