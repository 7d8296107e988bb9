/*
 * Checks how key and mouse bindings are defaulted, read from settings text, written back, compared
 * for duplicates and matched against SDL events. An action's row has three slots, each a plain
 * number: positive for an SDL scancode, negative for a mouse button, 0 for empty. The tests fill a
 * Controls with a layout's defaults first, because reading changes an existing state rather than
 * building a new one. The round trips then write one Controls out as text and read it into a
 * second.
 */
#include "frontend/controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The arena handed to the INI parser lives for one test, so a test may call read several times and
// everything is freed together in TearDown.
struct ControlsFixture : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    // Reads a [controls] section of the given text into c.
    void read(Controls *c, const std::string &text)
    {
        IniDocument doc;
        // A failed ASSERT leaves only this helper, not the calling test, which would go on with c
        // unchanged.
        ASSERT_EQ(ini_parse(text.data(), text.size(), &arena, &doc, nullptr), STATUS_OK);
        for (u32 i = 0; i < doc.section_count; i++)
            if (std::string(doc.sections[i].name) == "controls") controls_read(c, &doc.sections[i]);
    }
};

TEST_F(ControlsFixture, DefaultsOfBothLayouts)
{
    Controls m, o;
    controls_init(&m, KEY_LAYOUT_MODERN);
    controls_init(&o, KEY_LAYOUT_ORIGINAL);
    EXPECT_EQ(m.bindings[ACTION_FORWARD][0], SDL_SCANCODE_W);
    EXPECT_EQ(m.bindings[ACTION_FORWARD][1], SDL_SCANCODE_UP);
    EXPECT_EQ(m.bindings[ACTION_SELECT][1], -1);
    EXPECT_EQ(m.bindings[ACTION_SWING_WEAPON][0], -2);
    EXPECT_EQ(m.bindings[ACTION_CHAT_ROOM][0], 0);
    EXPECT_EQ(o.bindings[ACTION_JUMP][0], SDL_SCANCODE_LALT);
    EXPECT_EQ(o.bindings[ACTION_JUMP][1], SDL_SCANCODE_RALT);
    EXPECT_EQ(o.bindings[ACTION_DUCK][0], 0);
    EXPECT_EQ(o.bindings[ACTION_TURN_LEFT][0], SDL_SCANCODE_DELETE);
    EXPECT_EQ(m.turn_rate, 128);
    EXPECT_EQ(m.double_click, 8);
    EXPECT_FLOAT_EQ(m.sensitivity_x, 1.0f);
    // 8 ticks at 18.2 a second are 8 * 1000 / 18.2 = 439.56 ms, cut down to 439.
    EXPECT_EQ(controls_double_click_ms(&m), 439u);
    EXPECT_FALSE(controls_any_duplicate(m.bindings));
    EXPECT_FALSE(controls_any_duplicate(o.bindings));
}

TEST_F(ControlsFixture, ReadingRowsAndValues)
{
    Controls c;
    controls_init(&c, KEY_LAYOUT_MODERN);
    read(&c, "[controls]\nforward = W | mouse4 | Up\njump =\nselect = mouse1 | mouse3 | E | F\n"
             "double_click = 40\nsensitivity_x = 0\nsensitivity_y = 2.5\nmouse_reverse = yes\n"
             "movement = cursor\nweapon_swing = Click\nturn_rate = 300\n");
    // The unrecognised mouse4 is dropped without leaving a gap: Up moves into the second slot and
    // the third stays empty.
    EXPECT_EQ(c.bindings[ACTION_FORWARD][0], SDL_SCANCODE_W);
    EXPECT_EQ(c.bindings[ACTION_FORWARD][1], SDL_SCANCODE_UP);
    EXPECT_EQ(c.bindings[ACTION_FORWARD][2], 0);
    EXPECT_EQ(c.bindings[ACTION_JUMP][0], 0);
    EXPECT_EQ(c.bindings[ACTION_SELECT][0], -1);
    EXPECT_EQ(c.bindings[ACTION_SELECT][1], -3);
    EXPECT_EQ(c.bindings[ACTION_SELECT][2], SDL_SCANCODE_E);  // F is a fourth: ignored
    // Out of range values are pulled to the nearest bound: 40 ticks become 18, and a sensitivity
    // of 0 becomes 0.01.
    EXPECT_EQ(c.double_click, 18);
    EXPECT_FLOAT_EQ(c.sensitivity_x, 0.01f);
    EXPECT_FLOAT_EQ(c.sensitivity_y, 2.5f);
    EXPECT_EQ(c.mouse_reverse, 1);
    EXPECT_EQ(c.movement, 1);
    EXPECT_EQ(c.weapon_swing, 0);  // only exactly "click"
    // The turn rate is not clamped but cut to eight bits: 300 - 256 = 44.
    EXPECT_EQ(c.turn_rate, (u8)300);
}

TEST_F(ControlsFixture, LayoutLinesResetOnlyWhenTheyChangeTheLayout)
{
    Controls c;
    controls_init(&c, KEY_LAYOUT_MODERN);
    read(&c, "[controls]\nforward = K\nlayout = modern\n");
    EXPECT_EQ(c.bindings[ACTION_FORWARD][0], SDL_SCANCODE_K);  // same layout: kept
    c.sensitivity_x = 2.0f;
    read(&c, "[controls]\nlayout = original\n");
    EXPECT_EQ(c.layout, KEY_LAYOUT_ORIGINAL);
    EXPECT_EQ(c.bindings[ACTION_FORWARD][0], SDL_SCANCODE_UP);
    EXPECT_FLOAT_EQ(c.sensitivity_x, 2.0f);  // mouse settings kept
}

TEST_F(ControlsFixture, WrittenSectionReadsBackTheSame)
{
    Controls c, back;
    controls_init(&c, KEY_LAYOUT_ORIGINAL);
    c.bindings[ACTION_CURSOR][2] = -3;
    c.sensitivity_y = 0.5f;
    c.double_click = 12;
    c.movement = 1;
    c.weapon_swing = 1;
    c.mouse_reverse = 1;
    StrBuf b;
    strbuf_init(&b);
    controls_write(&c, &b);
    ASSERT_FALSE(b.failed);
    // The text is copied because strbuf_free releases the buffer that b.data points to.
    std::string text = b.data;
    strbuf_free(&b);
    EXPECT_NE(text.find("cursor = Return | Keypad Enter | mouse3"), std::string::npos) << text;
    EXPECT_NE(text.find("double_click = 12  # ticks of 18.2 a second, 8 .. 18"), std::string::npos) << text;
    // Starting from the other layout makes the text itself carry the change: the switch resets the
    // bindings, yet the customised cursor row must still come out as written.
    controls_init(&back, KEY_LAYOUT_MODERN);
    read(&back, text);
    EXPECT_EQ(memcmp(back.bindings, c.bindings, sizeof c.bindings), 0);
    EXPECT_EQ(back.layout, c.layout);
    EXPECT_FLOAT_EQ(back.sensitivity_y, 0.5f);
    EXPECT_EQ(back.double_click, 12);
    EXPECT_EQ(back.movement, 1);
    EXPECT_EQ(back.weapon_swing, 1);
    EXPECT_EQ(back.mouse_reverse, 1);
}

// Every key SDL knows reads back as itself, first in a row with more after
// it: names that hold the separator ("Keypad |"), names two keys share (the
// second Return) and keys without a name among them.
TEST_F(ControlsFixture, EveryKeyReadsBackThroughTheFile)
{
    // Starts at 1 because 0 means an empty slot. The two bindings after the key would shift if its
    // name were split or dropped. When the key is Up itself, the row holds it twice and both must
    // return.
    for (int code = 1; code < SDL_SCANCODE_COUNT; code++) {
        Controls c, back;
        controls_init(&c, KEY_LAYOUT_MODERN);
        c.bindings[ACTION_CURSOR][0] = (BindingCode)code;
        c.bindings[ACTION_CURSOR][1] = SDL_SCANCODE_UP;
        c.bindings[ACTION_CURSOR][2] = -1;
        StrBuf b;
        strbuf_init(&b);
        controls_write(&c, &b);
        ASSERT_FALSE(b.failed);
        std::string text = b.data;
        strbuf_free(&b);
        controls_init(&back, KEY_LAYOUT_MODERN);
        read(&back, text);
        EXPECT_EQ(back.bindings[ACTION_CURSOR][0], code) << SDL_GetScancodeName((SDL_Scancode)code) << "\n" << text;
        EXPECT_EQ(back.bindings[ACTION_CURSOR][1], SDL_SCANCODE_UP) << code;
        EXPECT_EQ(back.bindings[ACTION_CURSOR][2], -1) << code;
    }
}

TEST_F(ControlsFixture, DuplicatesReservedKeysAndNames)
{
    Controls c;
    controls_init(&c, KEY_LAYOUT_MODERN);
    c.bindings[ACTION_LANTERN][1] = SDL_SCANCODE_W;  // second bindings never count
    EXPECT_FALSE(controls_any_duplicate(c.bindings));
    c.bindings[ACTION_DUCK][0] = SDL_SCANCODE_L;  // row 26 is not checked
    EXPECT_FALSE(controls_any_duplicate(c.bindings));
    // Now three rows start with L, but only Sneak and Lantern clash; Duck neither reports a
    // duplicate nor causes one.
    c.bindings[ACTION_SNEAK][0] = SDL_SCANCODE_L;
    EXPECT_TRUE(controls_binding_duplicate(c.bindings, ACTION_SNEAK));
    EXPECT_TRUE(controls_binding_duplicate(c.bindings, ACTION_LANTERN));
    EXPECT_FALSE(controls_binding_duplicate(c.bindings, ACTION_DUCK));

    for (i32 sc : {SDL_SCANCODE_F1, SDL_SCANCODE_F8, SDL_SCANCODE_ESCAPE}) EXPECT_TRUE(controls_key_reserved(sc));
    for (i32 sc : {SDL_SCANCODE_F9, SDL_SCANCODE_A}) EXPECT_FALSE(controls_key_reserved(sc));

    // In scan code set 1 the arrow differs from keypad 8 only by its E0 prefix, so the two are
    // equal only with that prefix left out.
    EXPECT_EQ(controls_scancode_to_set1(SDL_SCANCODE_KP_8), controls_scancode_to_set1(SDL_SCANCODE_UP));
    EXPECT_EQ(controls_scancode_to_set1(SDL_SCANCODE_Q), 16);
    EXPECT_EQ(controls_scancode_to_set1(SDL_SCANCODE_F12), 88);
    char name[32];
    controls_key_display_name(-2, nullptr, name, sizeof name);
    EXPECT_STREQ(name, "M2");
    controls_key_display_name(SDL_SCANCODE_PAGEUP, nullptr, name, sizeof name);
    EXPECT_STREQ(name, "PAGEUP");
    controls_key_display_name(0, nullptr, name, sizeof name);
    EXPECT_STREQ(name, "");
}

TEST(ControlsEvents, KeyPressesButtonsAndRepeats)
{
    Controls c;
    controls_init(&c, KEY_LAYOUT_MODERN);
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    // Up is Forward's second binding, so a match has to look past the first slot.
    e.key.scancode = SDL_SCANCODE_UP;
    EXPECT_TRUE(controls_event_matches(&c, ACTION_FORWARD, &e));
    e.key.repeat = true;
    EXPECT_FALSE(controls_event_matches(&c, ACTION_FORWARD, &e));
    SDL_Event b{};
    b.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    // SDL numbers the middle button 2 and the right one 3, while the binding codes have right as
    // -2 and middle as -3, so the two swap. Button 4 has no code and gives 0.
    b.button.button = 3;
    EXPECT_EQ(controls_event_code(&b), -2);
    EXPECT_TRUE(controls_event_matches(&c, ACTION_SWING_WEAPON, &b));
    b.button.button = 2;
    EXPECT_EQ(controls_event_code(&b), -3);
    b.button.button = 4;
    EXPECT_EQ(controls_event_code(&b), 0);
}
