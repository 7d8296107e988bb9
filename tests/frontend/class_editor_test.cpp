// The class editor on the CPU canvas over the demo installation: a listed
// class is fixed and says so, Back asks before a changed new class is thrown
// away, and the kit page lists the potions at their own price, holds at most
// 32 items and describes the candidate pointed at, wrapped under the preview.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "creation_fixture.h"

namespace {

// A new class, its name typed, on the sheet.
FrontendState named_class(Demo &d)
{
    FrontendState s = on_screen(d, FRONTEND_CLASS_CHOICE);
    FrontendContext ctx = d.context();
    click(&s, &ctx, 320, 275);  // New Class
    SDL_Event t = text_event("Ranger");
    frontend_handle_event(&s, &ctx, &t, 0, 0);
    SDL_Event ret = key_event(SDLK_RETURN);
    frontend_handle_event(&s, &ctx, &ret, 0, 0);
    return s;
}

TEST(ClassEditor, AListedClassIsFixedAndShowsIt)
{
    Demo d;
    FrontendState s = on_screen(d, FRONTEND_CLASS_LIST);
    FrontendContext ctx = d.context();
    class_list_build(&s, &ctx);
    s.class_selected = 1;
    ASSERT_EQ(class_sheet_open_selected(&s, &ctx), STATUS_OK);
    ClassDefinition before = s.class_def;
    // Every control that would change it answers instead, on each page.
    const struct {
        i32 page, x, y;
    } controls[] = {{0, 235, 75}, {0, 210, 75}, {0, 400, 80}, {0, 200, 30}, {1, 100, 65}, {2, 300, 64}};
    for (const auto &c : controls) {
        s.sheet_page = c.page;
        d.posted.clear();
        click(&s, &ctx, c.x, c.y);
        ASSERT_EQ(d.posted.size(), 1u) << c.page << " at " << c.x << "," << c.y;
        EXPECT_EQ(d.posted[0], "A listed class can't be changed: make a new class for that.");
    }
    EXPECT_EQ(memcmp(&before, &s.class_def, sizeof before), 0);
    EXPECT_EQ(s.kit.chosen[1][0], 1);
    d.posted.clear();
    click(&s, &ctx, 400, 447);  // Save
    ASSERT_EQ(d.posted.size(), 1u);
    EXPECT_EQ(d.posted[0], "The class can't be saved here.");
    // Its plate stands over the Save button; a new class shows none.
    s.sheet_page = 0;
    draw(d, s);
    EXPECT_TRUE(shows_picture(d.overlay, d.resources, "exist0.kvi"));
    draw(d, named_class(d));
    EXPECT_FALSE(shows_picture(d.overlay, d.resources, "exist0.kvi"));
    // Back leaves a listed class without asking.
    click(&s, &ctx, 80, 447);
    EXPECT_EQ(s.screen, FRONTEND_CLASS_LIST);
}

TEST(ClassEditor, BackAsksBeforeAChangedClassIsThrownAway)
{
    Demo d;
    FrontendContext ctx = d.context();
    // Nothing changed yet: Back leaves at once.
    FrontendState s = on_screen(d, FRONTEND_CLASS_CHOICE);
    click(&s, &ctx, 320, 275);
    SDL_Event ret = key_event(SDLK_RETURN), esc = key_event(SDLK_ESCAPE);
    frontend_handle_event(&s, &ctx, &ret, 0, 0);  // the name left empty
    click(&s, &ctx, 80, 447);
    EXPECT_EQ(s.screen, FRONTEND_CLASS_CHOICE);

    s = named_class(d);
    click(&s, &ctx, 235, 75);  // strength up
    i32 strength = s.class_def.attributes[0];
    for (int road = 0; road < 3; road++) {
        // Back by the button or by Escape: the box asks, the class stays.
        if (road == 1) frontend_handle_event(&s, &ctx, &esc, 0, 0);
        else click(&s, &ctx, 80, 447);
        ASSERT_EQ(s.screen, FRONTEND_SHEET) << road;
        ASSERT_EQ(s.confirm_leave, 1) << road;
        EXPECT_EQ(d.posted.back(), "The class is not saved. Leave it?");
        draw(d, s);
        EXPECT_TRUE(shows_picture(d.overlay, d.resources, "sure00.kvi")) << road;
        // While it asks, the sheet takes nothing.
        click(&s, &ctx, 235, 75);
        EXPECT_EQ(s.class_def.attributes[0], strength);
        if (road == 0) click(&s, &ctx, 370, 230);  // No
        else if (road == 1) frontend_handle_event(&s, &ctx, &esc, 0, 0);
        if (road < 2) {
            EXPECT_EQ(s.confirm_leave, 0) << road;
            EXPECT_EQ(s.screen, FRONTEND_SHEET) << road;
            draw(d, s);
            EXPECT_FALSE(shows_picture(d.overlay, d.resources, "sure00.kvi")) << road;
        }
    }
    click(&s, &ctx, 240, 230);  // Yes
    EXPECT_EQ(s.screen, FRONTEND_CLASS_CHOICE);
    EXPECT_EQ(s.confirm_leave, 0);
    // The keys answer too: N and Escape no, Y and Return yes.
    SDL_Event n = key_event(SDLK_N), y = key_event(SDLK_Y);
    for (SDL_Event *yes : {&ret, &y}) {
        s = named_class(d);
        click(&s, &ctx, 80, 447);
        frontend_handle_event(&s, &ctx, &n, 0, 0);
        EXPECT_EQ(s.confirm_leave, 0);
        click(&s, &ctx, 80, 447);
        frontend_handle_event(&s, &ctx, yes, 0, 0);
        EXPECT_EQ(s.screen, FRONTEND_CLASS_CHOICE);
    }
}

// A stand-in for the inventory's describing: a name and a line of figures
// far too long for the column under the preview.
void describe(void *, const ItemDesc *item, char *line1, char *line2, u32 size)
{
    snprintf(line1, size, "Item of base %u", item->base);
    snprintf(line2, size, "Damage 2 - 9  Condition 100%%  Weight 3.5  and a great deal more to say of it");
}

TEST(ClassEditor, TheKitPageListsDescribesAndCapsTheKit)
{
    Demo d;
    FrontendState s = named_class(d);
    FrontendContext ctx = d.context();
    // Ten potions close the first list, each at the potion's price.
    ASSERT_EQ(s.kit.count[0], 32u);
    for (u32 e = 22; e < 32; e++) {
        EXPECT_EQ(s.kit.entries[0][e].base, ITEM_BASE_NUMBERED) << e;
        EXPECT_EQ(classdef_kit_price(0, &s.kit.entries[0][e]), 60) << e;
    }
    for (u32 e = 0; e < s.kit.count[1]; e++) EXPECT_NE(s.kit.entries[1][e].base, ITEM_BASE_NUMBERED) << e;
    s.sheet_page = 2;
    // The last potion's row is on the page and chosen by a click.
    i32 points = s.class_def.points;
    click(&s, &ctx, 100, 60 + 11 * 31 + 4);
    EXPECT_EQ(s.kit.chosen[0][31], 1);
    EXPECT_EQ(s.class_def.points, points - 60);

    // The candidate pointed at is described under the preview, each line
    // wrapped within the preview's width.
    frontend_hover(&s, 100, 64);
    ASSERT_EQ(s.kit_pointed, 0);
    ctx.describe_item = describe;
    overlay_clear(d.overlay);
    frontend_draw(&s, &ctx, d.overlay);
    EXPECT_TRUE(ink_in(d.overlay, 440, 248, 619, 258)) << "the name";
    i32 line = overlay_text_line_height(&d.fonts[0]);
    EXPECT_TRUE(ink_in(d.overlay, 440, 248 + 3 * line, 619, 248 + 4 * line)) << "the figures, on more than one line";
    EXPECT_FALSE(ink_in(d.overlay, 621, 248, 639, 420)) << "nothing past the preview's column";
    EXPECT_FALSE(ink_in(d.overlay, 425, 248, 438, 420));
    // Without the describing, the name alone.
    ctx.describe_item = nullptr;
    overlay_clear(d.overlay);
    frontend_draw(&s, &ctx, d.overlay);
    EXPECT_TRUE(ink_in(d.overlay, 440, 248, 619, 258));
    EXPECT_FALSE(ink_in(d.overlay, 440, 248 + 2 * line, 619, 248 + 4 * line));

    // At most 32 chosen across both lists; the 33rd is refused and said.
    s.class_def.points = 100000;
    u32 chosen = classdef_kit_chosen(&s.kit);
    for (u32 list = 0; list < 2; list++)
        for (u32 e = 0; e < s.kit.count[list] && chosen < 32; e++)
            if (!s.kit.chosen[list][e]) {
                click(&s, &ctx, list ? 300 : 100, 60 + 11 * (i32)e + 4);
                chosen++;
            }
    ASSERT_EQ(classdef_kit_chosen(&s.kit), 32u);
    u32 list = s.kit.count[1] > 0 && !s.kit.chosen[1][s.kit.count[1] - 1] ? 1 : 0;
    u32 e = s.kit.count[list] - 1;
    while (s.kit.chosen[list][e] && e > 0) e--;
    ASSERT_EQ(s.kit.chosen[list][e], 0);
    points = s.class_def.points;
    click(&s, &ctx, list ? 300 : 100, 60 + 11 * (i32)e + 4);
    EXPECT_EQ(s.kit.chosen[list][e], 0);
    EXPECT_EQ(s.class_def.points, points);
    EXPECT_EQ(d.posted.back(), "The kit holds at most 32 items.");
}

// The armour limit by its name, kept before the row's buttons.
TEST(ClassEditor, TheArmourLimitShowsItsName)
{
    Demo d;
    FrontendState s = named_class(d);
    const char *names[4] = {"No armor allowed", "Leather only", "Chain or lighter", "Any armor at all, and more words"};
    FrontendContext ctx = d.context();
    overlay_clear(d.overlay);
    frontend_draw(&s, &ctx, d.overlay);
    std::vector<u8> by_number = canvas(d.overlay);
    ctx.armour_class_names = names;
    overlay_clear(d.overlay);
    frontend_draw(&s, &ctx, d.overlay);
    EXPECT_NE(canvas(d.overlay), by_number);
    i32 row = 70 + 26 * 10;
    EXPECT_TRUE(ink_in(d.overlay, 40, row, 195, row + 19));
    EXPECT_FALSE(ink_in(d.overlay, 197, row + 2, 199, row + 17)) << "the words end before the - button";
}

}  // namespace
