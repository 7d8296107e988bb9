// Help from the creation screens on the CPU canvas over the demo
// installation: the "?" box or F1 opens the game's help pages over any
// screen (the sheet its own page), they take every event and page through,
// and closing them leaves the screen as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "creation_fixture.h"

namespace {

TEST(CreationHelp, OpensOverEveryScreenPagesAndReturnsToIt)
{
    Demo d;
    struct Case {
        FrontendScreen screen;
        i32 first, count;
    } cases[] = {
        {FRONTEND_MENU, 11, 5},         {FRONTEND_NAME, 11, 5},       {FRONTEND_SEX, 11, 5},
        {FRONTEND_RACE, 11, 5},         {FRONTEND_FACE, 11, 5},       {FRONTEND_CLASS_CHOICE, 11, 5},
        {FRONTEND_CLASS_LIST, 11, 5},   {FRONTEND_LOAD_LIST, 11, 5},  {FRONTEND_SHEET, 16, 1},
    };
    for (const Case &c : cases) {
        for (bool key : {false, true}) {
            PanelState panels;
            panel_init(&panels);
            FrontendState s = on_screen(d, c.screen);
            FrontendContext ctx = d.context();
            ctx.panels = &panels;
            FrontendResult r;
            if (key) {
                SDL_Event f1 = key_event(SDLK_F1);
                r = frontend_handle_event(&s, &ctx, &f1, 0, 0);
            } else {
                r = click(&s, &ctx, 626, 12);
            }
            EXPECT_EQ(r, FRONTEND_NONE);
            EXPECT_EQ(panels.state, PANEL_HELP) << c.screen << (key ? " F1" : " click");
            EXPECT_EQ(panels.help_first, c.first) << c.screen;
            EXPECT_EQ(panels.help_count, c.count) << c.screen;
            EXPECT_EQ(s.screen, c.screen);
        }
    }
    // Just outside the box the screen keeps the click.
    PanelState panels;
    panel_init(&panels);
    FrontendState s = on_screen(d, FRONTEND_MENU);
    FrontendContext ctx = d.context();
    ctx.panels = &panels;
    click(&s, &ctx, 615, 12);
    click(&s, &ctx, 626, 23);
    EXPECT_EQ(panels.state, PANEL_NONE);
}

TEST(CreationHelp, ThePageIsDrawnInPlaceOfTheScreenAndTheScreenKeepsItsState)
{
    Demo d;
    PanelState panels;
    panel_init(&panels);
    FrontendState s = on_screen(d, FRONTEND_FACE);
    FrontendContext ctx = d.context();
    ctx.panels = &panels;
    click(&s, &ctx, 180, 135);  // the next hair
    const i32 hair = s.face_choice[0];
    ASSERT_EQ(hair, 1);
    auto drawn = [&]() {
        overlay_clear(d.overlay);
        frontend_draw(&s, &ctx, d.overlay);
        return canvas(d.overlay);
    };
    std::vector<u8> face = drawn();

    click(&s, &ctx, 626, 12);
    ASSERT_EQ(panels.state, PANEL_HELP);
    std::vector<u8> first = drawn();
    EXPECT_NE(first, face);
    // Each of the demo's help pages has its own title along its top; the
    // view's window in its middle stays clear.
    u32 page = overlay_get_pixel(d.overlay, 3, 300);
    EXPECT_NE(page & 0xFF, 0u);
    auto title = [&]() {
        std::vector<u32> band;
        for (i32 y = 8; y < 27; y++)
            for (i32 x = 160; x < 480; x++) band.push_back(overlay_get_pixel(d.overlay, x, y));
        return band;
    };
    std::vector<u32> first_title = title();
    EXPECT_NE(std::count(first_title.begin(), first_title.end(), page), (long)first_title.size()) << "a title";
    EXPECT_EQ(overlay_get_pixel(d.overlay, 320, 240) & 0xFF, 0u);

    // While help is shown the screen's own boxes and keys do nothing.
    click(&s, &ctx, 80, 135);   // the face screen's previous hair
    click(&s, &ctx, 80, 447);   // its Back
    click(&s, &ctx, 520, 452);  // the help's next page
    EXPECT_EQ(panels.help_page, 1);
    drawn();
    EXPECT_NE(title(), first_title);
    click(&s, &ctx, 420, 452);  // and back
    EXPECT_EQ(panels.help_page, 0);
    click(&s, &ctx, 420, 452);
    EXPECT_EQ(panels.help_page, 0) << "not below the first page";
    EXPECT_EQ(s.screen, FRONTEND_FACE);
    EXPECT_EQ(s.face_choice[0], hair);

    // The help's Back returns to the same screen, drawn as it was.
    click(&s, &ctx, 600, 450);
    EXPECT_EQ(panels.state, PANEL_NONE);
    EXPECT_EQ(s.screen, FRONTEND_FACE);
    EXPECT_EQ(drawn(), face);

    // Escape on the name screen closes the help, not the screen; what is
    // typed meanwhile goes nowhere.
    FrontendState named = on_screen(d, FRONTEND_NAME);
    SDL_Event f1 = key_event(SDLK_F1), esc = key_event(SDLK_ESCAPE), typed = text_event("x");
    frontend_handle_event(&named, &ctx, &f1, 0, 0);
    frontend_handle_event(&named, &ctx, &typed, 0, 0);
    frontend_handle_event(&named, &ctx, &esc, 0, 0);
    EXPECT_EQ(panels.state, PANEL_NONE);
    EXPECT_EQ(named.screen, FRONTEND_NAME);
    EXPECT_STREQ(named.name, "Tess");
}

// The demo's help pages name their buttons: in each, ink of another colour
// than the button's face.
TEST(CreationHelp, TheDemosHelpButtonsAreLabelled)
{
    Demo d;
    for (const char *page : {"help11.kvi", "help16.kvi", "help20.kvi"}) {
        const Image *image = res_get_image_first(d.resources, page);
        ASSERT_NE(image, nullptr) << page;
        overlay_clear(d.overlay);
        overlay_draw_image(d.overlay, image, 0, 0);
        const i32 buttons[3][4] = {{368, 438, 489, 469}, {494, 438, 560, 467}, {567, 436, 634, 467}};
        for (const auto &b : buttons) {
            u32 face = overlay_get_pixel(d.overlay, b[0] + 2, b[1] + 2);
            bool label = false;
            for (i32 y = b[1] + 2; y < b[3] - 1; y++)
                for (i32 x = b[0] + 2; x < b[2] - 1; x++) label |= overlay_get_pixel(d.overlay, x, y) != face;
            EXPECT_TRUE(label) << page << " at " << b[0];
        }
    }
}

}  // namespace
