// The spell book's rules: opening, picking, changing and casting a spell,
// hot keys and the list's scrolling.
#include "frontend/spellbook_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    std::vector<std::string> posted;
    std::vector<i32> cast;
};

void post(void *user, const char *text) { ((Seen *)user)->posted.push_back(text); }
void cast(void *user, const SpellRecord *spell) { ((Seen *)user)->cast.push_back(spell->number); }

struct BookFixture : ::testing::Test {
    Character c;
    SpellbookScreen book{};
    SpellbookContext ctx{};
    Seen seen;
    std::vector<std::string> texts;
    std::vector<const char *> ptrs;
    MessageTable messages{};

    void SetUp() override
    {
        player_reset_defaults(&c);
        for (u32 n = 1; n <= GX_SPELLS; n++) {
            c.spells[n - 1].number = (u8)n;
            c.spells[n - 1].delivery_flags = 1;
            c.spells[n - 1].cost_skill = -1;
        }
        for (int i = 0; i < 500; i++) texts.push_back("m" + std::to_string(i));
        for (const std::string &t : texts) ptrs.push_back(t.c_str());
        messages.strings = ptrs.data();
        messages.count = (u32)ptrs.size();
        ctx.character = &c;
        ctx.messages = &messages;
        ctx.post_message = post;
        ctx.cast = cast;
        ctx.user = &seen;
    }
    int click(i32 x, i32 y)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        e.button.button = SDL_BUTTON_LEFT;
        return spellbook_handle_event(&book, &ctx, &e, x, y);
    }
    int key(SDL_Keycode k)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = k;
        return spellbook_handle_event(&book, &ctx, &e, 0, 0);
    }
};

TEST_F(BookFixture, NoSpellKnownKeepsTheBookShut)
{
    EXPECT_EQ(spellbook_open(&book, &ctx), 0);
    EXPECT_EQ(book.open, 0);
    EXPECT_EQ(seen.posted, (std::vector<std::string>{"m81"}));
}

TEST_F(BookFixture, OpensOnAKnownSpellAndScrollsWithinTheList)
{
    for (i32 n : {3, 5, 6, 9, 10, 12, 20, 31}) c.known_spells |= 1u << (n - 1);
    book.selected = 4;  // not known
    book.scroll = 9;
    ASSERT_EQ(spellbook_open(&book, &ctx), 1);
    EXPECT_EQ(book.selected, 3);
    // Eight spells, rows of 10 pixels: seven show, so one step of scroll.
    EXPECT_EQ(spellbook_rows_shown(&ctx), 7);
    EXPECT_EQ(book.scroll, 1);
    click(220, 385);
    EXPECT_EQ(book.scroll, 0);
    click(220, 385);
    EXPECT_EQ(book.scroll, 0);
    click(100, 396 + 10 * 2);  // the third row
    EXPECT_EQ(book.selected, 6);
    // Below the seventh row the box has room for part of an eighth, which is
    // not shown: a click there picks nothing.
    click(100, 396 + 10 * 7);
    EXPECT_EQ(book.selected, 6);
    click(100, 396 + 10 * 6 + 9);
    EXPECT_EQ(book.selected, 20);
    click(220, 470);
    click(100, 396 + 10 * 6);  // scrolled: the seventh row is the eighth spell
    EXPECT_EQ(book.selected, 31);
}

TEST_F(BookFixture, ChangesHotKeysAndCasting)
{
    c.known_spells = 1u << 4;  // spell 5
    ASSERT_EQ(spellbook_open(&book, &ctx), 1);
    SpellRecord *s = &c.spells[4];
    s->icon = 26;
    s->element = 4;
    s->detonation = 2;
    s->delivery = 4;
    click(260, 400);
    EXPECT_EQ(s->icon, 0);
    click(370, 400);
    EXPECT_EQ(s->element, 0);
    click(500, 420);
    EXPECT_EQ(s->detonation, 0);
    click(320, 400);
    EXPECT_EQ(s->delivery, spell_delivery_next(s, 4));
    // F1 then F3: the spell keeps only the later key.
    c.hotkeys[1] = 5;
    key(SDLK_F1);
    key(SDLK_F3);
    EXPECT_EQ(c.hotkeys[0], 0);
    EXPECT_EQ(c.hotkeys[1], 0);
    EXPECT_EQ(c.hotkeys[2], 5);
    EXPECT_EQ(click(600, 400), 0);  // Cast closes and casts
    EXPECT_EQ(book.open, 0);
    EXPECT_EQ(seen.cast, (std::vector<i32>{5}));
    ASSERT_EQ(spellbook_open(&book, &ctx), 1);
    EXPECT_EQ(key(SDLK_F12), 0);
    ASSERT_EQ(spellbook_open(&book, &ctx), 1);
    EXPECT_EQ(click(600, 450), 0);  // Close
    EXPECT_EQ(seen.cast.size(), 1u);
}

TEST_F(BookFixture, SpellButtonsNeedASelectedSpell)
{
    c.known_spells = 1u;
    ASSERT_EQ(spellbook_open(&book, &ctx), 1);
    book.selected = 0;
    c.spells[0].icon = 3;
    click(260, 400);
    EXPECT_EQ(c.spells[0].icon, 3);
    EXPECT_EQ(click(600, 400), 1);  // no spell: Cast does nothing
    EXPECT_TRUE(seen.cast.empty());
}

}  // namespace
