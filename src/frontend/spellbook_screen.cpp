/*
 * Runs the spell book strip: opens it, turns clicks, wheel and keys into changes, and paints it.
 * Opening needs a character with a known spell, and settles the selection and scroll kept in the
 * screen record. Events then move that selection and scroll, or write straight into the
 * character's own spell records and hot keys, which drawing reads back. List rows are positions in
 * a list of known spells rebuilt at each use, so a row must go through that list to become a spell
 * number. Spell numbers count from 1, and their records sit at number minus one.
 */
#include "frontend/spellbook_screen.h"

#include <cstdio>
#include <cstring>

#include "frontend/ui.h"
#include "gamedata/gx_messages.h"

static constexpr i32 LIST_X = 20, LIST_Y = 396, LIST_H = 72, LIST_TEXT_W = 178;
static constexpr i32 DEFAULT_ROW_H = 10;
static constexpr u32 SELECTED_ROW = 0x00000050u;
static constexpr i32 DETONATIONS = 3;
static constexpr i32 ICON_X = 252, ICON_Y = 391, DELIVERY_X = 307, ELEMENT_X = 363, PICTURE_Y = 391;
// Where the selected spell's figures and words are written.
static constexpr i32 FIGURES_Y = 450, COST_X = 318, DURATION_X = 375, MAGNITUDE_X = 463;
static constexpr i32 DETONATION_X = 452, DETONATION_Y = 420, HOTKEY_X = 498, HOTKEY_Y = 395;
static constexpr i32 SELECTED_ROW_W = 181;
// The buttons that change the spell act only right of the list.
static constexpr i32 SPELL_BUTTONS_FROM_X = 256;

// The order matters: press takes BOOK_ICON to BOOK_NAME as one range of actions that need a
// selected spell.
enum BookAction : i32 {
    BOOK_LIST,
    BOOK_SCROLL_UP,
    BOOK_SCROLL_DOWN,
    BOOK_ICON,
    BOOK_DELIVERY,
    BOOK_ELEMENT,
    BOOK_DETONATION,
    BOOK_NAME,
    BOOK_CAST,
    BOOK_CLOSE,
};
// Each entry is left, top, right, bottom and action. The list's box repeats LIST_Y and LIST_H (396
// + 72 = 468), so they must change together.
static const UiRegion BOOK_REGIONS[] = {
    {20, 396, 197, 468, BOOK_LIST},        {218, 381, 238, 406, BOOK_SCROLL_UP}, {218, 460, 238, 479, BOOK_SCROLL_DOWN},
    {256, 396, 287, 425, BOOK_ICON},       {311, 395, 344, 427, BOOK_DELIVERY},  {367, 397, 396, 423, BOOK_ELEMENT},
    {411, 415, 576, 438, BOOK_DETONATION}, {412, 389, 554, 411, BOOK_NAME},      {563, 389, 631, 414, BOOK_CAST},
    {590, 427, 634, 473, BOOK_CLOSE},
};

// Spell n is bit n - 1: a mask of binary 101 means spells 1 and 3. The range test comes first so
// that the shift is never negative.
static bool known(const Character *c, i32 n) { return n >= 1 && n <= (i32)GX_SPELLS && (c->known_spells >> (n - 1) & 1); }

// The known spells in ascending number; their count.
static i32 known_list(const Character *c, i32 out[GX_SPELLS])
{
    i32 n = 0;
    for (i32 s = 1; s <= (i32)GX_SPELLS; s++)
        if (known(c, s)) out[n++] = s;
    return n;
}

i32 spellbook_row_height(const SpellbookContext *ctx)
{
    return ctx->font3 ? overlay_text_line_height(ctx->font3) + 1 : DEFAULT_ROW_H;
}

// Whole rows only: at the default height of 10, 72 / 10 gives 7 rows and 2 pixels are left over.
i32 spellbook_rows_shown(const SpellbookContext *ctx) { return LIST_H / spellbook_row_height(ctx); }

static void clamp_scroll(SpellbookScreen *b, const SpellbookContext *ctx)
{
    i32 list[GX_SPELLS];
    i32 most = known_list(ctx->character, list) - spellbook_rows_shown(ctx);
    // The upper limit goes first because it can be negative: 3 spells in 7 rows give -4, which the
    // second test brings back to 0.
    if (b->scroll > most) b->scroll = most;
    if (b->scroll < 0) b->scroll = 0;
}

static void post(const SpellbookContext *ctx, u32 message)
{
    const char *text = ctx->messages ? gx_message(ctx->messages, message) : "";
    if (*text && ctx->post_message) ctx->post_message(ctx->user, text);
}

int spellbook_open(SpellbookScreen *b, const SpellbookContext *ctx)
{
    i32 list[GX_SPELLS];
    if (!ctx->character || known_list(ctx->character, list) == 0) {
        post(ctx, MESSAGE_NO_SPELLS);
        return 0;
    }
    // An earlier selection is kept while it is still known; otherwise, as with a selection of 0,
    // the lowest known spell is taken.
    if (!known(ctx->character, b->selected)) b->selected = list[0];
    b->open = 1;
    clamp_scroll(b, ctx);
    return 1;
}

static SpellRecord *selected_spell(const SpellbookScreen *b, const SpellbookContext *ctx)
{
    // The pointer leads into the character's own record, so what press changes through it lasts
    // after the book closes.
    if (b->selected < 1 || b->selected > (i32)GX_SPELLS) return nullptr;
    return &ctx->character->spells[b->selected - 1];
}

static void give_hotkey(const SpellbookScreen *b, Character *c, u32 key)
{
    // A spell keeps one key at most, so its old one is cleared first. With spell 5 on F2, pressing
    // F4 sets hotkeys[1] to 0 and hotkeys[3] to 5, replacing whatever F4 held.
    for (u32 k = 0; k < CHARACTER_HOTKEYS; k++)
        if (c->hotkeys[k] == (u8)b->selected) c->hotkeys[k] = 0;
    c->hotkeys[key] = (u8)b->selected;
}

static int press(SpellbookScreen *b, const SpellbookContext *ctx, i32 x, i32 y)
{
    SpellRecord *spell = selected_spell(b, ctx);
    i32 action = ui_region_at(BOOK_REGIONS, sizeof BOOK_REGIONS / sizeof BOOK_REGIONS[0], x, y);
    bool changes = action >= BOOK_ICON && action <= BOOK_NAME;
    // Past this line the cases from BOOK_ICON to BOOK_NAME may use spell without a null test;
    // BOOK_CAST lies outside the range and makes its own.
    if (changes && (x < SPELL_BUTTONS_FROM_X || !spell)) return 1;
    switch (action) {
    case BOOK_LIST: {
        i32 list[GX_SPELLS];
        i32 count = known_list(ctx->character, list);
        // The list box runs below the last whole row shown; a click there
        // points at no spell the player can see.
        i32 shown_row = (y - LIST_Y) / spellbook_row_height(ctx);
        // With scroll 3, rows 10 high and y 421, (421 - 396) / 10 is 2, so the click means
        // list[5], the sixth known spell.
        i32 row = b->scroll + shown_row;
        if (shown_row < spellbook_rows_shown(ctx) && row >= 0 && row < count) b->selected = list[row];
        return 1;
    }
    case BOOK_SCROLL_UP:
        b->scroll--;
        clamp_scroll(b, ctx);
        return 1;
    case BOOK_SCROLL_DOWN:
        b->scroll++;
        clamp_scroll(b, ctx);
        return 1;
    case BOOK_ICON:
        spell->icon = (u8)((spell->icon + 1) % SPELLBOOK_ICONS);
        return 1;
    case BOOK_DELIVERY:
        spell->delivery = (u8)spell_delivery_next(spell, spell->delivery);
        return 1;
    case BOOK_ELEMENT:
        spell->element = (u8)((spell->element + 1) % SPELLBOOK_ELEMENTS);
        return 1;
    case BOOK_DETONATION:
        spell->detonation = (spell->detonation + 1) % DETONATIONS;
        return 1;
    case BOOK_NAME:
        post(ctx, MESSAGE_NAME_LINE);
        return 1;
    case BOOK_CAST:
        if (!spell) return 1;
        // Closed before the callback runs, so code called from there already finds the book shut.
        b->open = 0;
        if (ctx->cast) ctx->cast(ctx->user, spell);
        return 0;
    case BOOK_CLOSE:
        b->open = 0;
        return 0;
    default:
        return 1;
    }
}

int spellbook_handle_event(SpellbookScreen *b, const SpellbookContext *ctx, const SDL_Event *e, i32 x, i32 y)
{
    if (!ctx->character) return b->open;
    switch (e->type) {
    case SDL_EVENT_KEY_DOWN: {
        if (e->key.repeat) return 1;
        SDL_Keycode k = e->key.key;
        if (k == SDLK_ESCAPE || k == SDLK_F12) {
            b->open = 0;
            return 0;
        }
        // The codes of F1 to F8 are consecutive, so the difference is a key index of 0..7.
        if (k >= SDLK_F1 && k <= SDLK_F8 && selected_spell(b, ctx)) give_hotkey(b, ctx->character, (u32)(k - SDLK_F1));
        return 1;
    }
    case SDL_EVENT_MOUSE_WHEEL:
        // One row per event, however large the wheel's movement.
        b->scroll += e->wheel.y > 0 ? -1 : e->wheel.y < 0 ? 1 : 0;
        clamp_scroll(b, ctx);
        return 1;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        if (e->button.button != SDL_BUTTON_LEFT) return 1;
        return press(b, ctx, x, y);
    default:
        return 1;
    }
}

static void text(const SpellbookContext *ctx, const Font *font, i32 x, i32 y, const char *s)
{
    if (font && s) ui_text(ctx->overlay, font, x, y, s);
}

void spellbook_draw(const SpellbookScreen *b, const SpellbookContext *ctx)
{
    Overlay *o = ctx->overlay;
    if (!b->open || !o || !ctx->character) return;
    const Character *c = ctx->character;
    if (ctx->menu && ctx->menu->count > 0) {
        // The set's last image is the backdrop and goes down first; the others are laid over it in
        // order.
        overlay_draw_image(o, &ctx->menu->images[ctx->menu->count - 1], 0, 0);
        for (u32 i = 0; i + 1 < ctx->menu->count; i++) overlay_draw_image(o, &ctx->menu->images[i], 0, 0);
    }
    i32 list[GX_SPELLS];
    i32 count = known_list(c, list);
    i32 d = spellbook_row_height(ctx);
    for (i32 row = 0; row < spellbook_rows_shown(ctx) && b->scroll + row < count; row++) {
        i32 n = list[b->scroll + row];
        const SpellRecord *s = &c->spells[n - 1];
        // A cost_skill outside the skill table counts as skill 0 and is not used as an index.
        i32 skill = s->cost_skill >= 0 && s->cost_skill < (i32)CHARACTER_SKILLS ? c->skills[s->cost_skill] : 0;
        char line[96];
        snprintf(line, sizeof line, "%d - %s", spell_point_cost(s, skill), s->name);
        // Cut from the end until the line fits beside the scroll buttons.
        for (u64 len = strlen(line); ctx->font3 && len > 0 && ui_text_width(ctx->font3, line) >= LIST_TEXT_W;)
            line[--len] = 0;
        i32 y = LIST_Y + row * d;
        // The bar is painted before the text, which would otherwise be covered.
        if (n == b->selected) overlay_fill_rect(o, LIST_X - 2, y - 1, SELECTED_ROW_W, d, SELECTED_ROW);
        text(ctx, ctx->font3, LIST_X, y, line);
    }
    const SpellRecord *s = b->selected >= 1 && b->selected <= (i32)GX_SPELLS ? &c->spells[b->selected - 1] : nullptr;
    if (!s) return;
    if (s->icon < SPELLBOOK_ICONS) overlay_draw_image(o, ctx->icons[s->icon], ICON_X, ICON_Y);
    if (s->delivery < SPELLBOOK_DELIVERIES) overlay_draw_image(o, ctx->deliveries[s->delivery], DELIVERY_X, PICTURE_Y);
    if (s->element < SPELLBOOK_ELEMENTS) overlay_draw_image(o, ctx->elements[s->element], ELEMENT_X, PICTURE_Y);
    char buf[64];
    i32 skill = s->cost_skill >= 0 && s->cost_skill < (i32)CHARACTER_SKILLS ? c->skills[s->cost_skill] : 0;
    snprintf(buf, sizeof buf, "%d", spell_point_cost(s, skill));
    text(ctx, ctx->font1, COST_X, FIGURES_Y, buf);
    const char *none = ctx->messages ? gx_message(ctx->messages, MESSAGE_NONE) : "";
    if (s->duration_base != 0) {
        i32 div = s->duration_level_div > 1 ? s->duration_level_div : 1;
        // The division drops its remainder before the step is applied: base 10, level 8, divisor 3
        // and step 2 give 10 + 2 * 2 = 14. A divisor below 1 counts as 1.
        snprintf(buf, sizeof buf, "%d", s->duration_base + c->level / div * s->duration_step);
        text(ctx, ctx->font1, DURATION_X, FIGURES_Y, buf);
    } else {
        text(ctx, ctx->font1, DURATION_X, FIGURES_Y, none);
    }
    // A divisor of 0 shows the "none" text and is never divided by. Otherwise growth follows
    // stage, not level: stage 7 and divisor 3 make 2 steps, so a 2-8 spell with steps of 1 and 2
    // reads "2-8 + 2-4".
    if (s->magnitude_level_div != 0) {
        i32 steps = ctx->stage / s->magnitude_level_div;
        snprintf(buf, sizeof buf, "%d-%d + %d-%d", s->magnitude_min, s->magnitude_max, steps * s->magnitude_step_min,
                 steps * s->magnitude_step_max);
        text(ctx, ctx->font1, MAGNITUDE_X, FIGURES_Y, buf);
    } else {
        text(ctx, ctx->font1, MAGNITUDE_X, FIGURES_Y, none);
    }
    if (s->detonation >= 0 && s->detonation < DETONATIONS && ctx->messages)
        text(ctx, ctx->font1, DETONATION_X, DETONATION_Y,
             gx_message(ctx->messages, (u32)(MESSAGE_DETONATION + s->detonation)));
    // Kept one higher than the index so that 0 can mean no key. The selection is at least 1 here,
    // so empty hot keys, which hold 0, never match.
    i32 key = 0;
    for (u32 k = 0; k < CHARACTER_HOTKEYS; k++)
        if (c->hotkeys[k] == (u8)b->selected) key = (i32)k + 1;
    if (key) {
        snprintf(buf, sizeof buf, "F%d", key);
        text(ctx, ctx->font1, HOTKEY_X, HOTKEY_Y, buf);
    } else if (ctx->messages) {
        text(ctx, ctx->font1, HOTKEY_X, HOTKEY_Y, gx_message(ctx->messages, MESSAGE_NO_HOTKEY));
    }
}
