// The in-game pages on the CPU canvas: their click regions and keys, the
// sliders' rules, the binding rules of the controls page, and what the code
// itself draws (bars, outlines, the automap's point and heading).
#include "frontend/panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "creation_fixture.h"
#include "world/character.h"

namespace {

SDL_Event key(SDL_Keycode k, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = k;
    e.key.scancode = sc;
    return e;
}

SDL_Event button(u32 type)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}

struct Posted {
    std::vector<std::string> texts;
};

void post(void *user, const char *text) { ((Posted *)user)->texts.push_back(text); }

struct PanelFixture : ::testing::Test {
    PanelState panels;
    Controls controls;
    PanelContext ctx{};
    Posted posted;
    // A made-up message table: each text is "m" and its number.
    std::vector<std::string> texts;
    std::vector<const char *> text_ptrs;
    MessageTable messages{};

    void SetUp() override
    {
        panel_init(&panels);
        controls_init(&controls, KEY_LAYOUT_MODERN);
        for (int i = 0; i < 600; i++) texts.push_back("m" + std::to_string(i));
        for (const std::string &t : texts) text_ptrs.push_back(t.c_str());
        messages.strings = text_ptrs.data();
        messages.count = (u32)text_ptrs.size();
        ctx.controls = &controls;
        ctx.messages = &messages;
        ctx.post_message = post;
        ctx.user = &posted;
    }
    PanelCommand press(i32 x, i32 y)
    {
        SDL_Event e = button(SDL_EVENT_MOUSE_BUTTON_DOWN);
        return panel_handle_event(&panels, &ctx, &e, x, y);
    }
    PanelCommand motion(i32 x)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        return panel_handle_event(&panels, &ctx, &e, x, 0);
    }
    PanelCommand release()
    {
        SDL_Event e = button(SDL_EVENT_MOUSE_BUTTON_UP);
        return panel_handle_event(&panels, &ctx, &e, 0, 0);
    }
    PanelCommand press_key(SDL_Keycode k, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN)
    {
        SDL_Event e = key(k, sc);
        return panel_handle_event(&panels, &ctx, &e, 0, 0);
    }
};

struct PressCase {
    i32 page, x, y;
    PanelCommand command;
    i32 state_after;
    i32 confirm_after;
};

TEST_F(PanelFixture, RegionsOfTheOptionsAndScreenSizePages)
{
    const PressCase cases[] = {
        {PANEL_OPTIONS, 52, 389, PANEL_CMD_TOGGLE_HUD, PANEL_OPTIONS, 0},
        {PANEL_OPTIONS, 311, 424, PANEL_CMD_NONE, PANEL_SCREEN_SIZE, 0},
        {PANEL_OPTIONS, 300, 450, PANEL_CMD_NONE, PANEL_CONTROLS, 0},
        {PANEL_OPTIONS, 314, 393, PANEL_CMD_LOAD_SCREEN, PANEL_NONE, 0},
        {PANEL_OPTIONS, 439, 423, PANEL_CMD_SAVE_SCREEN, PANEL_NONE, 0},
        {PANEL_OPTIONS, 500, 400, PANEL_CMD_NONE, PANEL_OPTIONS, PANEL_CONFIRM_END_GAME},
        {PANEL_OPTIONS, 574, 465, PANEL_CMD_NONE, PANEL_OPTIONS, PANEL_CONFIRM_QUIT},
        {PANEL_OPTIONS, 634, 473, PANEL_CMD_RESUME, PANEL_NONE, 0},
        {PANEL_OPTIONS, 9, 455, PANEL_CMD_NONE, PANEL_HELP, 0},
        {PANEL_OPTIONS, 40, 300, PANEL_CMD_NONE, PANEL_OPTIONS, 0},  // nowhere
        {PANEL_SCREEN_SIZE, 317, 179, PANEL_CMD_VIEW_CHANGED, PANEL_SCREEN_SIZE, 0},
        {PANEL_SCREEN_SIZE, 254, 323, PANEL_CMD_SETTINGS_CHANGED, PANEL_OPTIONS, 0},
        {PANEL_AUTOMAP, 590, 427, PANEL_CMD_RESUME, PANEL_NONE, 0},
        {PANEL_AUTOMAP, 589, 427, PANEL_CMD_NONE, PANEL_AUTOMAP, 0},
    };
    for (const PressCase &c : cases) {
        panel_init(&panels);
        panel_set_state(&panels, c.page);
        EXPECT_EQ(press(c.x, c.y), c.command) << c.page << " at " << c.x << "," << c.y;
        EXPECT_EQ(panels.state, c.state_after) << c.page << " at " << c.x << "," << c.y;
        EXPECT_EQ(panels.confirm, c.confirm_after) << c.page << " at " << c.x << "," << c.y;
    }
    // The help opened from the options knows where to go back.
    panel_set_state(&panels, PANEL_OPTIONS);
    press(9, 455);
    EXPECT_EQ(panels.help_first, HELP_PAGE_OPTIONS);
    EXPECT_EQ(panels.previous, PANEL_OPTIONS);
}

TEST_F(PanelFixture, TheQuestionIsAnsweredByButtonOrKey)
{
    struct Answer {
        i32 question;
        bool by_key;
        SDL_Keycode k;
        i32 x, y;
        PanelCommand command;
        i32 state_after;
    } answers[] = {
        {PANEL_CONFIRM_END_GAME, false, 0, 209, 217, PANEL_CMD_TITLE, PANEL_NONE},
        {PANEL_CONFIRM_QUIT, false, 0, 278, 243, PANEL_CMD_QUIT, PANEL_NONE},
        {PANEL_CONFIRM_QUIT, false, 0, 342, 217, PANEL_CMD_NONE, PANEL_OPTIONS},
        {PANEL_CONFIRM_END_GAME, true, SDLK_Y, 0, 0, PANEL_CMD_TITLE, PANEL_NONE},
        {PANEL_CONFIRM_QUIT, true, SDLK_N, 0, 0, PANEL_CMD_NONE, PANEL_OPTIONS},
        {PANEL_CONFIRM_QUIT, true, SDLK_ESCAPE, 0, 0, PANEL_CMD_NONE, PANEL_OPTIONS},
        {PANEL_CONFIRM_QUIT, true, SDLK_A, 0, 0, PANEL_CMD_NONE, PANEL_OPTIONS},
        // While asking, the other buttons do nothing.
        {PANEL_CONFIRM_QUIT, false, 0, 52, 389, PANEL_CMD_NONE, PANEL_OPTIONS},
    };
    for (const Answer &a : answers) {
        panel_set_state(&panels, PANEL_OPTIONS);
        panels.confirm = a.question;
        PanelCommand got = a.by_key ? press_key(a.k) : press(a.x, a.y);
        EXPECT_EQ(got, a.command) << a.question << " " << a.k << " " << a.x;
        EXPECT_EQ(panels.state, a.state_after) << a.question << " " << a.k << " " << a.x;
        bool still_asking = a.by_key && a.k == SDLK_A;
        bool kept = !a.by_key && a.x == 52;
        EXPECT_EQ(panels.confirm, still_asking || kept ? a.question : 0) << a.question << " " << a.k;
    }
}

TEST_F(PanelFixture, EscapeLeavesEachPageItsOwnWay)
{
    // Help from the options goes back to them; help from play closes.
    panel_set_state(&panels, PANEL_OPTIONS);
    panel_help(&panels, HELP_PAGE_OPTIONS, 1);
    EXPECT_EQ(press_key(SDLK_ESCAPE), PANEL_CMD_NONE);
    EXPECT_EQ(panels.state, PANEL_OPTIONS);
    panel_set_state(&panels, PANEL_NONE);
    panel_help(&panels, 11, 5);
    EXPECT_EQ(press_key(SDLK_ESCAPE), PANEL_CMD_RESUME);
    EXPECT_EQ(panels.state, PANEL_NONE);

    panel_set_state(&panels, PANEL_SCREEN_SIZE);
    EXPECT_EQ(press_key(SDLK_ESCAPE), PANEL_CMD_SETTINGS_CHANGED);
    EXPECT_EQ(panels.state, PANEL_OPTIONS);
    EXPECT_EQ(press_key(SDLK_ESCAPE), PANEL_CMD_RESUME);
    panel_set_state(&panels, PANEL_AUTOMAP);
    EXPECT_EQ(press_key(SDLK_F11), PANEL_CMD_RESUME);
    // A held key's repeats do nothing.
    panel_set_state(&panels, PANEL_OPTIONS);
    SDL_Event repeat = key(SDLK_ESCAPE);
    repeat.key.repeat = true;
    EXPECT_EQ(panel_handle_event(&panels, &ctx, &repeat, 0, 0), PANEL_CMD_NONE);
    EXPECT_EQ(panels.state, PANEL_OPTIONS);
}

TEST_F(PanelFixture, HelpPagesTurnWithinTheirCount)
{
    panel_help(&panels, 11, 3);
    press(368, 438);  // previous, already at the first
    EXPECT_EQ(panels.help_page, 0);
    for (int i = 0; i < 5; i++) press(494, 438);
    EXPECT_EQ(panels.help_page, 2);
    press(301, 451);
    EXPECT_EQ(panels.help_popups, 0);
    press(275, 451);
    EXPECT_EQ(panels.help_popups, 1);
    EXPECT_EQ(press(567, 436), PANEL_CMD_RESUME);
}

TEST_F(PanelFixture, ViewSizeAndVolumeFollowTheClick)
{
    panel_set_state(&panels, PANEL_SCREEN_SIZE);
    const struct {
        i32 x, size;
    } sizes[] = {{323, 1}, {338, 1}, {339, 2}, {418, 6}, {419, 7}, {434, 7}};
    for (auto s : sizes) {
        press(s.x, 240);
        EXPECT_EQ(panels.view_size, s.size) << s.x;
    }
    // Without the bar's picture the volume spans 132 pixels from x 120.
    panel_set_state(&panels, PANEL_OPTIONS);
    EXPECT_EQ(press(120, 439), PANEL_CMD_VOLUME);
    EXPECT_EQ(panels.volume[0], 0);
    EXPECT_EQ(panels.drag, PANEL_DRAG_VOLUME_EFFECTS);
    EXPECT_EQ(motion(186), PANEL_CMD_VOLUME);
    EXPECT_EQ(panels.volume[0], 66 * 127 / 132);
    EXPECT_EQ(motion(400), PANEL_CMD_VOLUME);
    EXPECT_EQ(panels.volume[0], 127);
    release();
    EXPECT_EQ(motion(130), PANEL_CMD_NONE);
    EXPECT_EQ(panels.volume[0], 127);
    press(253, 454);
    EXPECT_EQ(panels.volume[1], 127);
}

TEST_F(PanelFixture, ControlsSlidersStayWithinTheirRanges)
{
    panel_set_state(&panels, PANEL_CONTROLS);
    press(620, 248);  // turn rate
    EXPECT_EQ(panels.drag, PANEL_DRAG_TURN_RATE);
    motion(700);
    EXPECT_EQ(controls.turn_rate, 255);
    motion(452);
    EXPECT_EQ(controls.turn_rate, 10);
    motion(300);
    EXPECT_EQ(controls.turn_rate, 10);
    release();
    press(622, 135);  // sensitivity x at its right end
    EXPECT_FLOAT_EQ(controls.sensitivity_x, 3.01f);
    motion(100);
    EXPECT_FLOAT_EQ(controls.sensitivity_x, 0.01f);
    release();
    press(452, 200);  // double-click time at its left end
    EXPECT_EQ(controls.double_click, 8);
    motion(620);
    EXPECT_EQ(controls.double_click, 18);
    // Coming from the options raises a turn rate below the slider's floor.
    controls.turn_rate = 3;
    panel_set_state(&panels, PANEL_OPTIONS);
    press(300, 450);
    EXPECT_EQ(controls.turn_rate, 10);
}

TEST_F(PanelFixture, BindingBoxesWaitForAKeyAndRefuseReservedOnes)
{
    panel_set_state(&panels, PANEL_CONTROLS);
    const struct {
        i32 x, y, action;
    } boxes[] = {
        {176, 16, 0},  {240, 32, 0},   {200, 48, 1},  {200, 40, -1},  // a gap between rows
        {200, 368, 11}, {200, 400, -1},  // below the last row
        {400, 20, 12}, {432, 380, 23}, {580, 20, 24}, {580, 50, 25},  // every box shown
        {580, 90, -1}, {300, 20, -1},
    };
    for (auto b : boxes) {
        panels.binding_wait = -1;
        press(b.x, b.y);
        EXPECT_EQ(panels.binding_wait, b.action) << b.x << "," << b.y;
    }
    panels.binding_wait = ACTION_JUMP;
    posted.texts.clear();
    press_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    press_key(SDLK_F1, SDL_SCANCODE_F1);
    EXPECT_EQ(panels.binding_wait, ACTION_JUMP);
    EXPECT_EQ(posted.texts, (std::vector<std::string>{"m92", "m92"}));
    press_key(SDLK_J, SDL_SCANCODE_J);
    EXPECT_EQ(panels.binding_wait, -1);
    EXPECT_EQ(controls.bindings[ACTION_JUMP][0], SDL_SCANCODE_J);
}

TEST_F(PanelFixture, AKeyBoundTwiceKeepsThePlayerOnTheControlsPage)
{
    panel_set_state(&panels, PANEL_CONTROLS);
    controls.bindings[ACTION_JUMP][0] = controls.bindings[ACTION_FORWARD][0];
    EXPECT_EQ(press_key(SDLK_ESCAPE), PANEL_CMD_NONE);
    EXPECT_EQ(panels.state, PANEL_CONTROLS);
    EXPECT_EQ(posted.texts.back(), "m90");
    EXPECT_EQ(press(600, 450), PANEL_CMD_NONE);  // Done refuses the same way
    press(300, 430);                             // the layout's defaults
    EXPECT_EQ(press(600, 450), PANEL_CMD_CONTROLS_CHANGED);
    EXPECT_EQ(panels.state, PANEL_OPTIONS);
}

TEST(PanelAutomap, SecondPageHoldsTheLowerFloor)
{
    AutomapTable table{};
    table.count = 3;
    strcpy(table.levels[0].level_name, "l2.kv6");
    strcpy(table.levels[1].level_name, "l3.kv6");
    strcpy(table.levels[2].level_name, "l3.kv6");
    EXPECT_EQ(panel_automap_area(&table, "L3.KV6", 700.0f), 1);
    EXPECT_EQ(panel_automap_area(&table, "L3.KV6", 701.0f), 2);
    EXPECT_EQ(panel_automap_area(&table, "l2.kv6", 5000.0f), 0);
    EXPECT_EQ(panel_automap_area(&table, "l9.kv6", 0.0f), -1);
}

struct PanelCanvas : PanelFixture {
    Overlay *overlay = nullptr;
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_EQ(overlay_create(&overlay, false), STATUS_OK);
    }
    void TearDown() override { overlay_destroy(overlay); }
};

TEST_F(PanelCanvas, TheAutomapPointAndHeadingInEveryDirection)
{
    AutomapLevel area{};
    strcpy(area.level_name, "l1.kv6");
    strcpy(area.map_name, "none.kvi");
    i32 bounds[4] = {0, 1000, 1000, 0};
    i32 rect[4] = {0, 0, 600, 400};
    memcpy(area.bounds, bounds, sizeof bounds);
    memcpy(area.rect, rect, sizeof rect);
    ctx.automap = &area;
    ctx.player_x = 500;
    ctx.player_z = 500;  // the map's middle: (300, 200)
    const struct {
        i32 compass, dx, dy;
    } headings[] = {{0, 0, -1}, {512, 1, 0}, {1024, 0, 1}, {1536, -1, 0}, {256, 1, -1}, {1792, -1, -1}};
    for (auto h : headings) {
        overlay_clear(overlay);
        ctx.compass = h.compass;
        ctx.ticks = 0;  // green
        panel_set_state(&panels, PANEL_AUTOMAP);
        panel_draw(&panels, &ctx, overlay);
        EXPECT_EQ(overlay_get_pixel(overlay, 300, 200), 0x00F608FFu) << h.compass;
        // Ten pixels along the heading, beyond the cross's arms (a pixel of
        // slack for the diagonals' rounding), and nothing the other way.
        auto green_near = [&](i32 x, i32 y) {
            for (i32 dy = -1; dy <= 1; dy++)
                for (i32 dx = -1; dx <= 1; dx++)
                    if (overlay_get_pixel(overlay, x + dx, y + dy) == 0x00F608FFu) return true;
            return false;
        };
        EXPECT_TRUE(green_near(300 + h.dx * 10, 200 + h.dy * 10)) << h.compass;
        EXPECT_FALSE(green_near(300 - h.dx * 10, 200 - h.dy * 10)) << h.compass;
    }
    ctx.ticks = 440;  // the point blinks red
    panel_draw(&panels, &ctx, overlay);
    EXPECT_EQ(overlay_get_pixel(overlay, 303, 200), 0xFF0000FFu);
}

TEST_F(PanelCanvas, SeenCellsAroundThePlayer)
{
    AutomapLevel area{};
    i32 bounds[4] = {0, 1000, 1000, 0};
    i32 rect[4] = {0, 0, 640, 480};
    memcpy(area.bounds, bounds, sizeof bounds);
    memcpy(area.rect, rect, sizeof rect);
    u8 cells[AUTOMAP_CELLS] = {};
    automap_screen_mark_seen(cells, &area, 0, 1000);  // the top-left corner: cells 0..1 of rows 0..1
    u32 seen = 0;
    for (u8 c : cells) seen += c;
    EXPECT_EQ(seen, 9u);  // the column and row clamp to 1, so a 3x3 block
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[2 * AUTOMAP_COLUMNS + 2], 1);
    EXPECT_EQ(cells[3], 0);
    memset(cells, 0, sizeof cells);
    automap_screen_mark_seen(cells, &area, 1000, 0);  // the far corner
    EXPECT_EQ(cells[AUTOMAP_CELLS - 1], 1);
    EXPECT_EQ(cells[28 * AUTOMAP_COLUMNS + 38], 1);
}

TEST_F(PanelCanvas, ControlsPageBarsAndTheAwaitedBox)
{
    panel_set_state(&panels, PANEL_CONTROLS);
    controls.sensitivity_x = 3.01f;
    controls.sensitivity_y = 0.01f;
    controls.turn_rate = 255;
    panels.binding_wait = 13;
    panel_draw(&panels, &ctx, overlay);
    EXPECT_EQ(overlay_get_pixel(overlay, 468, 132), 0xFF0000FFu);
    EXPECT_EQ(overlay_get_pixel(overlay, 622, 136), 0xFF0000FFu);
    EXPECT_EQ(overlay_get_pixel(overlay, 468, 150), 0u);  // at its minimum: no bar
    EXPECT_EQ(overlay_get_pixel(overlay, 619, 248), 0xFF0000FFu);
    // Action 13 is column 1, row 1.
    EXPECT_EQ(overlay_get_pixel(overlay, 368, 48), 0xA40000FFu);
    EXPECT_EQ(overlay_get_pixel(overlay, 431, 63), 0xA40000FFu);
}

TEST_F(PanelCanvas, DarkeningHalvesColourAndKeepsAlpha)
{
    overlay_fill_rect(overlay, 10, 10, 4, 4, 0xC8642880u);
    panel_darken_rect(overlay, 10, 10, 11, 13);
    EXPECT_EQ(overlay_get_pixel(overlay, 10, 10), 0x64321480u);
    EXPECT_EQ(overlay_get_pixel(overlay, 12, 10), 0xC8642880u);
    panel_darken_rect(overlay, 12, 13, 13, 12);  // y1 < y0: nothing
    EXPECT_EQ(overlay_get_pixel(overlay, 12, 13), 0xC8642880u);
}

struct SheetFixture : PanelFixture {
    Character c;
    void SetUp() override
    {
        PanelFixture::SetUp();
        player_reset_defaults(&c);
        ctx.character = &c;
    }
};

TEST_F(SheetFixture, SkillRowsListClassSkillsFirstAndKeepClassOnlySkillsOff)
{
    i8 slots[CHARACTER_CLASS_SKILLS] = {SKILL_LOCKPICKING, SKILL_AXE, 30, SKILL_AXE, -1, SKILL_STEALTH, -1, -1, -1, -1, -1, -1};
    memcpy(c.class_skills, slots, sizeof slots);
    PanelSkillRow rows[CHARACTER_SKILLS];
    u32 n = panel_sheet_skill_rows(&panels, &c, rows);
    ASSERT_GE(n, 3u);
    EXPECT_EQ(rows[0].skill, (u32)SKILL_LOCKPICKING);
    EXPECT_EQ(rows[1].skill, (u32)SKILL_AXE);
    EXPECT_EQ(rows[2].skill, (u32)SKILL_STEALTH);
    // Medical and running come only with a class; lockpicking came with it.
    EXPECT_EQ(n, CHARACTER_SKILLS - 2);
    for (u32 i = 0; i < n; i++) {
        EXPECT_NE(rows[i].skill, (u32)SKILL_MEDICAL);
        EXPECT_NE(rows[i].skill, (u32)SKILL_RUNNING);
        EXPECT_EQ(rows[i].font, 3u);
    }
}

TEST_F(SheetFixture, LevelUpBuysWithClicksAndKeepsWhatIsLeft)
{
    c.points = 0;
    panel_open_levelup(&panels, &c, 600);
    ASSERT_EQ(panels.levelup_state.points, 600);
    i32 strength = c.attributes[ATTR_STRENGTH];
    press(580, 35);  // strength's upper half: raise
    EXPECT_EQ(c.attributes[ATTR_STRENGTH], strength + 1);
    i32 left = panels.levelup_state.points;
    EXPECT_EQ(left, 600 - levelup_attribute_cost(strength));
    press(580, 60);  // its lower half: back down
    EXPECT_EQ(c.attributes[ATTR_STRENGTH], strength);
    // A skill row: the first row's raise column; it then shows in font 4.
    PanelSkillRow rows[CHARACTER_SKILLS];
    panel_sheet_skill_rows(&panels, &c, rows);
    u32 first = rows[0].skill;
    c.attributes[SKILL_GOVERNOR[first]] = 90;
    press(510, 130);
    EXPECT_EQ(c.skills[first], 51);
    panel_sheet_skill_rows(&panels, &c, rows);
    EXPECT_EQ(rows[0].font, 4u);
    // Raising past the governing attribute is refused with its message.
    c.attributes[SKILL_GOVERNOR[first]] = 51;
    posted.texts.clear();
    press(510, 130);
    ASSERT_EQ(posted.texts.size(), 1u);
    EXPECT_EQ(posted.texts[0], "m" + std::to_string(MESSAGE_ABOVE_ATTRIBUTE) + " m" +
                                   std::to_string(527 + (i32)SKILL_GOVERNOR[first]) + ".");
    // F9 does not leave a level-up; Escape does, keeping the points.
    EXPECT_EQ(press_key(SDLK_F9), PANEL_CMD_NONE);
    EXPECT_EQ(panels.state, PANEL_CHARSHEET);
    i32 unspent = panels.levelup_state.points;
    EXPECT_EQ(press_key(SDLK_ESCAPE), PANEL_CMD_RESUME);
    EXPECT_EQ(c.points, unspent);
    EXPECT_EQ(panels.levelup, 0);
}

TEST_F(SheetFixture, SheetButtonsAndScrolling)
{
    panel_set_state(&panels, PANEL_CHARSHEET);
    EXPECT_EQ(press(407, 420), PANEL_CMD_INVENTORY);
    EXPECT_EQ(panels.state, PANEL_NONE);
    panel_set_state(&panels, PANEL_CHARSHEET);
    press(263, 456);
    EXPECT_EQ(panels.state, PANEL_AUTOMAP);
    panel_set_state(&panels, PANEL_CHARSHEET);
    // 18 rows (no class skills), 16 shown with the default line height.
    for (int i = 0; i < 10; i++) press(530, 250);
    EXPECT_EQ(panels.skill_scroll, 18 - 144 / 9);
    SDL_Event wheel{};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    wheel.wheel.y = 1;
    panel_handle_event(&panels, &ctx, &wheel, 0, 0);
    EXPECT_EQ(panels.skill_scroll, 18 - 144 / 9 - 1);
    for (int i = 0; i < 10; i++) press_key(SDLK_UP);
    EXPECT_EQ(panels.skill_scroll, 0);
    EXPECT_EQ(press_key(SDLK_F9), PANEL_CMD_RESUME);
}

}  // namespace


// How often each colour shows in the character sheet's skill list.
static std::map<u32, u32> skill_list_colours(const Overlay *o)
{
    std::map<u32, u32> seen;
    for (i32 y = 128; y < 272; y++)
        for (i32 x = 272; x < 496; x++) seen[overlay_get_pixel(o, x, y)]++;
    return seen;
}

static u32 most_seen(const std::map<u32, u32> &seen)
{
    u32 colour = 0, most = 0;
    for (const auto &[c, n] : seen)
        if (n > most) colour = c, most = n;
    return colour;
}

// The demo's sheet: its skill rows, in the dark ink the sheet uses for
// them, stand out from the box they are listed in.
TEST(SheetOnTheDemo, SkillRowsCanBeRead)
{
    Demo d;
    Character c{};
    player_reset_defaults(&c);
    PanelState panels;
    panel_init(&panels);
    panel_set_state(&panels, PANEL_CHARSHEET);
    PanelContext ctx{};
    ctx.resources = d.resources;
    for (u32 i = 0; i < PANEL_FONT_COUNT && i < FRONTEND_FONTS; i++) ctx.fonts[i] = &d.fonts[i];
    ctx.character = &c;
    overlay_clear(d.overlay);
    panel_draw(&panels, &ctx, d.overlay);
    auto brightness = [](u32 p) { return ((i32)(p >> 24) * 3 + (i32)((p >> 16) & 0xFF) * 6 + (i32)((p >> 8) & 0xFF)) / 10; };
    // The box's own colour is the one most of it shows; the ink is what
    // differs from it most.
    std::map<u32, u32> seen = skill_list_colours(d.overlay);
    u32 box = most_seen(seen);
    i32 best = 0;
    for (const auto &[colour, n] : seen) best = std::max(best, std::abs(brightness(colour) - brightness(box)));
    ASSERT_GT(seen.size(), 1u) << "the rows are drawn";
    EXPECT_GE(best, 70);
}

// The demo's level-up page: each skill row is listed where its raise and
// lower buttons are hit, so a click beside a row's words changes that row's
// skill and no other. The rows' words are found on the canvas (the lines of
// ink in the list), and the picture's buttons beside them.
TEST(SheetOnTheDemo, EachLevelUpRowIsChangedWhereItIsDrawn)
{
    Demo d;
    Character c{};
    player_reset_defaults(&c);
    for (i32 &a : c.attributes) a = 90;  // no skill is held back by its attribute
    PanelState panels;
    panel_init(&panels);
    panel_open_levelup(&panels, &c, 100000);
    PanelContext ctx{};
    ctx.resources = d.resources;
    for (u32 i = 0; i < PANEL_FONT_COUNT && i < FRONTEND_FONTS; i++) ctx.fonts[i] = &d.fonts[i];
    ctx.character = &c;
    auto press = [&](i32 x, i32 y) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        e.button.button = SDL_BUTTON_LEFT;
        panel_handle_event(&panels, &ctx, &e, x, y);
    };
    overlay_clear(d.overlay);
    panel_draw(&panels, &ctx, d.overlay);
    // The list's own colour is the one most of it shows; a line of words is
    // a run of canvas rows holding anything else.
    u32 list = most_seen(skill_list_colours(d.overlay));
    std::vector<i32> middles;
    for (i32 y = 128, top = -1; y <= 272; y++) {
        bool ink = false;
        for (i32 x = 272; x < 496 && y < 272; x++) ink = ink || overlay_get_pixel(d.overlay, x, y) != list;
        if (ink && top < 0) top = y;
        if (!ink && top >= 0) {
            middles.push_back((top + y - 1) / 2);
            top = -1;
        }
    }
    PanelSkillRow rows[CHARACTER_SKILLS];
    u32 count = panel_sheet_skill_rows(&panels, &c, rows);
    ASSERT_EQ(middles.size(), 9u) << "nine rows listed apart";
    ASSERT_GE(count, 9u);
    const u32 page = overlay_get_pixel(d.overlay, 150, 300);
    for (u32 k = 0; k < middles.size(); k++) {
        i32 y = middles[k];
        EXPECT_NE(overlay_get_pixel(d.overlay, 503, y), page) << "a raise button beside row " << k;
        EXPECT_NE(overlay_get_pixel(d.overlay, 239, y), page) << "a lower button beside row " << k;
        i32 before[CHARACTER_SKILLS];
        memcpy(before, c.skills, sizeof before);
        press(510, y);
        for (u32 s = 0; s < CHARACTER_SKILLS; s++)
            EXPECT_EQ(c.skills[s], before[s] + (s == rows[k].skill ? 1 : 0)) << "raised row " << k << ", skill " << s;
        press(246, y);
        for (u32 s = 0; s < CHARACTER_SKILLS; s++) EXPECT_EQ(c.skills[s], before[s]) << "lowered row " << k;
    }
}
