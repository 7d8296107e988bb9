// The HUD's gauges, compass and buttons.
#include "frontend/hud.h"
#include "frontend/game.h"
#include "frontend/play_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creation_fixture.h"

namespace {

TEST(Hud, GaugeAndCompassFrames)
{
    const struct {
        i32 value, maximum;
        u32 frame;
    } gauges[] = {{50, 50, 0}, {0, 50, 31}, {-5, 50, 31}, {10, 0, 31}, {25, 50, 16}, {49, 50, 0}, {1, 50, 31}, {100, 50, 0}};
    for (auto g : gauges) EXPECT_EQ(hud_gauge_frame(g.value, g.maximum), g.frame) << g.value << "/" << g.maximum;
    const struct {
        i32 compass;
        u32 frame;
    } compasses[] = {{0, 0}, {56, 0}, {57, 1}, {2047, 36}, {2048, 0}, {2048 + 57, 1}, {-1, 36}};
    for (auto c : compasses) EXPECT_EQ(hud_compass_frame(c.compass), c.frame) << c.compass;
}

TEST(Hud, ButtonsAndTheViewLineShownAndHidden)
{
    Hud hud{};
    const struct {
        i32 x, y;
        HudRegion region;
    } points[] = {
        {33, 380, HUD_REGION_FACE},         {167, 479, HUD_REGION_FACE},      {229, 429, HUD_REGION_SPELLBOOK},
        {229, 430, HUD_REGION_AUTOMAP},     {417, 428, HUD_REGION_INVENTORY}, {330, 429, HUD_REGION_NONE},
        {330, 430, HUD_REGION_OPTIONS},     {500, 380, HUD_REGION_COMPASS},   {20, 460, HUD_REGION_HELP},
        {200, 400, HUD_REGION_NONE},        {100, 379, HUD_REGION_NONE},
    };
    for (auto p : points) EXPECT_EQ(hud_region(&hud, p.x, p.y), p.region) << p.x << "," << p.y;
    EXPECT_TRUE(hud_contains(&hud, 0, 380));
    EXPECT_FALSE(hud_contains(&hud, 0, 379));
    EXPECT_EQ(hud_top(&hud), 380);
    hud.hidden = 1;
    EXPECT_EQ(hud_region(&hud, 100, 400), HUD_REGION_NONE);
    EXPECT_FALSE(hud_contains(&hud, 100, 479));
    EXPECT_EQ(hud_top(&hud), 479);
}

TEST(Hud, FaceSitsByItsEyes)
{
    Hud hud{};
    Image eyes{}, layer{};
    eyes.x_offset = 90;
    eyes.y_offset = 40;
    const Image *layers[2] = {&layer, &eyes};
    hud_set_face(&hud, layers, 2, &eyes);
    EXPECT_EQ(hud.face_count, 2);
    EXPECT_EQ(hud.face_x, -20);
    EXPECT_EQ(hud.face_y, 375);
    eyes.x_offset = 10;
    eyes.y_offset = 0;
    hud_set_face(&hud, layers, 2, &eyes);
    EXPECT_EQ(hud.face_x, 0);
    EXPECT_EQ(hud.face_y, 380);
    hud_set_face(&hud, layers, 2, nullptr);  // no eyes: no face
    EXPECT_EQ(hud.face_count, 0);
}

// A gauge whose frame f is filled with colour f + 1, so the frame drawn shows
// in the pixel's colour.
TEST(Hud, GaugesDrawTheirFrameAndMoveLeftWhenHidden)
{
    Overlay *o = nullptr;
    ASSERT_EQ(overlay_create(&o, false), STATUS_OK);
    std::vector<u8> pixels(4 * 2 * HUD_GAUGE_FRAMES);
    for (u32 f = 0; f < HUD_GAUGE_FRAMES; f++)
        for (u32 i = 0; i < 8; i++) pixels[f * 8 + i] = (u8)(2 * (f + 1));
    Image bar{};
    bar.width = 4;
    bar.height = 2;
    bar.frame_count = HUD_GAUGE_FRAMES;
    bar.x_offset = 300;
    bar.y_offset = 400;
    bar.has_hicl = 1;
    for (u32 k = 0; k < 128; k++) bar.hicl[k] = (u16)(0x8421 * k + 0x1234);
    bar.pixels = pixels.data();
    Hud hud{};
    hud.health_bar = &bar;
    Character c{};
    c.health = 25;
    c.health_max = 50;
    hud_draw(&hud, o, &c, 0);
    u32 shown = overlay_get_pixel(o, 300, 400);
    hud.hidden = 1;
    overlay_clear(o);
    hud_draw(&hud, o, &c, 0);
    EXPECT_EQ(overlay_get_pixel(o, 300, 400), 0u);
    EXPECT_EQ(overlay_get_pixel(o, 10, 400), shown);
    overlay_clear(o);
    c.health = 50;
    hud_draw(&hud, o, &c, 0);
    EXPECT_NE(overlay_get_pixel(o, 10, 400), shown);  // another frame
    overlay_destroy(o);
}

// The demo's panel art is drawn over the face, so its well must let the
// face through: the eyes and mouth show whole, the face fills what the
// panel leaves open (the view never shows through the well), with a helmet
// as with hair, for both sexes.
TEST(HudOnTheDemo, TheFaceShowsThroughThePanelsWell)
{
    Demo d;
    Hud hud{};
    hud_load(&hud, d.resources);
    ASSERT_NE(hud.panel, nullptr);
    Character c{};
    player_reset_defaults(&c);
    for (char sex : {'m', 'f'})
        for (const char *top : {"brhr000", "helm012"}) {
            std::string at = std::string(1, sex) + " " + top;
            const char *stems[] = {"brbd001", "brey001", "brmt001", top};
            const Image *layers[4];
            for (u32 i = 0; i < 4; i++) {
                layers[i] = ui_image(d.resources, (std::string(1, sex) + stems[i] + ".kvi").c_str());
                ASSERT_NE(layers[i], nullptr) << at << " " << stems[i];
            }
            hud_set_face(&hud, layers, 4, layers[1]);
            overlay_clear(d.overlay);
            hud_draw(&hud, d.overlay, &c, 0);
            for (u32 feature : {1u, 2u}) {  // the eyes, the mouth
                const Image *im = layers[feature];
                u8 rgb[3];
                kvi_hicolor_rgb(im, im->pixels[im->width * (im->height / 2) + im->width / 2], rgb);
                u32 colour = (u32)rgb[0] << 24 | (u32)rgb[1] << 16 | (u32)rgb[2] << 8 | 0xFF;
                i32 x0 = hud.face_x + im->x_offset, y0 = hud.face_y + im->y_offset;
                for (i32 y = 1; y + 1 < im->height; y++)
                    for (i32 x = 1; x + 1 < im->width; x++)
                        ASSERT_EQ(overlay_get_pixel(d.overlay, x0 + x, y0 + y), colour)
                            << at << " feature " << feature << " at " << x0 + x << "," << y0 + y;
            }
            for (i32 y = HUD_TOP; y < OVERLAY_HEIGHT; y++)
                for (i32 x = 33; x <= 167; x++)
                    ASSERT_EQ(overlay_get_pixel(d.overlay, x, y) & 0xFF, 0xFFu) << at << " a hole at " << x << "," << y;
        }
}

TEST(TeleportMap, MarkAndRecallButtons)
{
    const struct {
        i32 x, y;
        TeleportChoice choice;
    } points[] = {{166, 182, TELEPORT_MARK}, {300, 213, TELEPORT_MARK}, {301, 200, TELEPORT_NONE},
                  {313, 182, TELEPORT_RECALL}, {447, 213, TELEPORT_RECALL}, {400, 214, TELEPORT_NONE}};
    for (auto p : points) EXPECT_EQ(teleport_map_choice(p.x, p.y), p.choice) << p.x << "," << p.y;
}

// Icons of the active effects run in rows from the top left; the shield's
// blinks while it is low; the casting hand shows its frames, then stops.
TEST(PlayStatus, EffectIconsRowsShieldAndHand)
{
    Overlay *o = nullptr;
    ASSERT_EQ(overlay_create(&o, false), STATUS_OK);
    std::vector<u8> pixels(300 * 10, 2);  // colour 1 everywhere
    Image icon{};
    icon.width = 300;
    icon.height = 10;
    icon.has_hicl = 1;
    icon.hicl[1] = 0xFFFE;
    icon.pixels = pixels.data();
    Character c;
    player_reset_defaults(&c);
    c.effects[0].spell = 4;
    c.effects[0].icon = 3;
    c.effects[1].spell = 9;
    c.effects[1].icon = 3;
    c.effects[2].spell = 0;  // a free slot draws nothing
    c.effects[2].icon = 7;
    g_game.spell_icons[3] = &icon;
    g_game.spell_icons[25] = &icon;
    g_game.play.character = &c;
    g_game.play.monsters = nullptr;
    EXPECT_TRUE(play_status_draw(o, 1000));
    u32 lit = overlay_get_pixel(o, 5, 5);
    EXPECT_NE(lit, 0u);
    EXPECT_EQ(overlay_get_pixel(o, 304, 5), lit);        // the second icon beside the first
    EXPECT_EQ(overlay_get_pixel(o, 5, 5 + 10 + 20), 0u);  // no third row yet
    // A low shield blinks: shown in the second half of a second only.
    c.shield = 10;
    overlay_clear(o);
    play_status_draw(o, 2700);
    EXPECT_EQ(overlay_get_pixel(o, 5, 35), lit);  // the third icon starts a new row
    overlay_clear(o);
    play_status_draw(o, 2200);
    EXPECT_EQ(overlay_get_pixel(o, 5, 35), 0u);
    g_game.play.character = nullptr;
    g_game.spell_icons[3] = g_game.spell_icons[25] = nullptr;
    overlay_destroy(o);
}

}  // namespace
