// The spell book: a strip at the bottom of the play overlay where the player
// picks a known spell, changes its icon, delivery, element and detonation,
// gives it a hot key and casts it. Its state is a small record in the game
// record; everything else comes through the SpellbookContext.
#pragma once

#include <SDL3/SDL.h>

#include "gamedata/font.h"
#include "gamedata/gx_strings.h"
#include "gamedata/kvi.h"
#include "render/overlay.h"
#include "world/character.h"

constexpr u32 SPELLBOOK_ICONS = 27;
constexpr u32 SPELLBOOK_DELIVERIES = 5;
constexpr u32 SPELLBOOK_ELEMENTS = 5;

struct SpellbookScreen {
    u8 open;
    i32 selected;  // spell number 1..31
    i32 scroll;    // first known spell shown
};

struct SpellbookContext {
    Character *character;
    i32 stage;
    Overlay *overlay;
    const Font *font1, *font3;
    const MessageTable *messages;
    const ImageSet *menu;  // spmenu.kvi
    const Image *icons[SPELLBOOK_ICONS];
    const Image *deliveries[SPELLBOOK_DELIVERIES];
    const Image *elements[SPELLBOOK_ELEMENTS];
    void (*post_message)(void *user, const char *text);
    void (*cast)(void *user, const SpellRecord *spell);
    void *user;
};

// 1 when the book opened; with no spell known it posts message 81 and stays
// closed.
int spellbook_open(SpellbookScreen *book, const SpellbookContext *ctx);
// x, y: the event's layout point (buttons). 1 the book stays open, 0 closed.
int spellbook_handle_event(SpellbookScreen *book, const SpellbookContext *ctx, const SDL_Event *event, i32 x, i32 y);
void spellbook_draw(const SpellbookScreen *book, const SpellbookContext *ctx);
// The list's row height and rows shown, by font 3.
i32 spellbook_row_height(const SpellbookContext *ctx);
i32 spellbook_rows_shown(const SpellbookContext *ctx);
