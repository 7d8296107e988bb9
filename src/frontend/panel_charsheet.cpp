// The character sheet: the paper doll, the attributes, health, spell points
// and load, and the skills in a scrolled list; during a level-up the same
// page buys attributes and skills with the points given.
#include <cstdio>
#include <cstring>

#include "frontend/panels.h"
#include "frontend/ui.h"

enum SheetAction : i32 { SHEET_AUTOMAP, SHEET_INVENTORY, SHEET_SCROLL_UP, SHEET_SCROLL_DOWN, SHEET_CLOSE, SHEET_HELP };
// Each row gives left, top, right and bottom in page pixels, then the action that ui_region_at
// reports for a point inside. These are tried only after levelup_press has declined the click.
static const UiRegion SHEET_REGIONS[] = {
    {263, 420, 388, 456, SHEET_AUTOMAP},   {407, 420, 531, 456, SHEET_INVENTORY},
    {522, 115, 543, 156, SHEET_SCROLL_UP}, {522, 247, 543, 288, SHEET_SCROLL_DOWN},
    {583, 425, 632, 475, SHEET_CLOSE},     {616, 2, 637, 22, SHEET_HELP},
};
// Level-up: the attribute bands (the upper half raises) and the skill rows'
// raise and lower columns.
static constexpr i32 ATTR_X0 = 560, ATTR_X1 = 617, ATTR_TOP = 31, ATTR_PITCH = 50, ATTR_BAND = 40;
static constexpr i32 SKILL_RAISE_X0 = 503, SKILL_RAISE_X1 = 518, SKILL_LOWER_X0 = 239, SKILL_LOWER_X1 = 254;
// The span from 126 to 269 is 144 pixels, so at a pitch of 16 a click falls on visible row 0 to 8.
static constexpr i32 SKILL_ROWS_Y0 = 126, SKILL_ROWS_Y1 = 269, SKILL_ROW_PITCH = 16;
static constexpr i32 SHIFT_STEP = 10;
// The skill list: where it is drawn and how tall it may be.
static constexpr i32 LIST_X = 272, LIST_Y = 128, LIST_W = 224, LIST_H = 144;
static constexpr i32 DEFAULT_LINE_HEIGHT = 9;
static constexpr i32 DOLL_DROP = 20;
// A floor for display and for the load limit only; the stored attributes are not changed by it.
static constexpr i32 MIN_STAT = 10;
// Skills that only a class brings onto the sheet.
static bool class_only_skill(u32 s) { return s == SKILL_MEDICAL || s == SKILL_LOCKPICKING || s == SKILL_RUNNING; }

// Sets the state directly instead of calling panel_set_state, because that function clears levelup
// whenever it enters PANEL_CHARSHEET. The fields it would reset are therefore reset here by hand.
void panel_open_levelup(PanelState *p, Character *character, i32 points)
{
    p->state = PANEL_CHARSHEET;
    p->drag = PANEL_DRAG_NONE;
    p->binding_wait = -1;
    p->confirm = PANEL_CONFIRM_NONE;
    p->skill_scroll = 0;
    p->levelup = 1;
    levelup_begin(&p->levelup_state, character, points);
}

// Lists the class skills first in slot order, then the rest by ascending number, and returns how
// many rows were filled. A skill is added at most once, so an array of CHARACTER_SKILLS rows
// cannot overflow. Scrolling, clicking and drawing all build the list here, which keeps their row
// numbers in step.
u32 panel_sheet_skill_rows(const PanelState *p, const Character *c, PanelSkillRow rows[CHARACTER_SKILLS])
{
    u8 listed[CHARACTER_SKILLS] = {};
    u32 n = 0;
    auto add = [&](u32 skill) {
        listed[skill] = 1;
        // Font numbers in a row count from one: 4 marks a skill that differs from its value at the
        // start of the level-up, 3 any other.
        bool changed = p->levelup && c->skills[skill] != p->levelup_state.start_skills[skill];
        rows[n++] = {skill, changed ? 4u : 3u};
    };
    for (u32 slot = 0; slot < CHARACTER_CLASS_SKILLS; slot++) {
        i32 s = c->class_skills[slot];
        // Empty, out-of-range and repeated slots are passed over: slots 5, -1, 5 list skill 5
        // once.
        if (s < 0 || s >= (i32)CHARACTER_SKILLS || listed[s]) continue;
        add((u32)s);
    }
    for (u32 s = 0; s < CHARACTER_SKILLS; s++)
        if (!listed[s] && !class_only_skill(s)) add(s);
    return n;
}

// Turns the result of a level-up adjustment into a posted message; message 0 means there is
// nothing to say.
void panel_post_rule_message(const PanelContext *ctx, LevelUpResult r)
{
    if (r.message == 0 || !ctx->messages || !ctx->post_message) return;
    char text[512];
    // This message ends with an attribute's name, found by adding r.arg to the first attribute
    // name's number.
    if (r.message == MESSAGE_ABOVE_ATTRIBUTE)
        snprintf(text, sizeof text, "%s %s.", gx_message(ctx->messages, (u32)r.message),
                 gx_message(ctx->messages, (u32)(MESSAGE_ATTRIBUTE_NAMES + r.arg)));
    else
        snprintf(text, sizeof text, "%s", gx_message(ctx->messages, (u32)r.message));
    if (text[0]) ctx->post_message(ctx->user, text);
}

// Measures fonts[2], the font of unchanged skill rows. Scrolling and drawing both use it, so they
// agree on how many rows fit.
static i32 line_height(const PanelContext *ctx)
{
    i32 h = ctx->fonts[2] ? overlay_text_line_height(ctx->fonts[2]) : 0;
    return h > 0 ? h : DEFAULT_LINE_HEIGHT;
}

void panel_charsheet_scroll(PanelState *p, const PanelContext *ctx, i32 by)
{
    if (!ctx->character) return;
    PanelSkillRow rows[CHARACTER_SKILLS];
    i32 count = (i32)panel_sheet_skill_rows(p, ctx->character, rows);
    // With the default height of 9, 144 / 9 = 16 rows fit: 20 skills give a top of 4, while 12
    // give -4. The clamp to zero must come last, since a short list makes top negative.
    i32 top = count - LIST_H / line_height(ctx);
    i32 s = p->skill_scroll + by;
    p->skill_scroll = s > top ? top : s;
    if (p->skill_scroll < 0) p->skill_scroll = 0;
}

PanelCommand panel_charsheet_close(PanelState *p, const PanelContext *ctx)
{
    // This must run before levelup is cleared, as the flag is what tells a level-up from an
    // ordinary visit to the sheet.
    if (p->levelup && ctx->character) levelup_set_unspent(&p->levelup_state, ctx->character);
    p->levelup = 0;
    p->state = PANEL_NONE;
    p->previous = PANEL_NONE;
    return PANEL_CMD_RESUME;
}

// A level-up click on an attribute band or a skill row; true when it hit one.
static bool levelup_press(PanelState *p, const PanelContext *ctx, i32 x, i32 y)
{
    // The caller has already checked that the character exists.
    Character *c = ctx->character;
    i32 step = (SDL_GetModState() & SDL_KMOD_SHIFT) ? SHIFT_STEP : 1;
    if (x >= ATTR_X0 && x <= ATTR_X1) {
        for (u32 n = 0; n < CHARACTER_ATTRIBUTES; n++) {
            i32 top = ATTR_TOP + ATTR_PITCH * (i32)n;
            // Bands are 40 pixels high at a pitch of 50, so the first covers y 31 to 70, the
            // second starts at 81, and the gap between them hits nothing.
            if (y < top || y > top + ATTR_BAND - 1) continue;
            // In the first band y 31 to 49 raises and 50 to 70 lowers.
            u8 raise = y < top + ATTR_BAND / 2 - 1;
            panel_post_rule_message(ctx, levelup_adjust_attribute(&p->levelup_state, c, n, raise, step));
            return true;
        }
    }
    bool raise = x >= SKILL_RAISE_X0 && x <= SKILL_RAISE_X1;
    bool lower = x >= SKILL_LOWER_X0 && x <= SKILL_LOWER_X1;
    if ((raise || lower) && y >= SKILL_ROWS_Y0 && y <= SKILL_ROWS_Y1) {
        PanelSkillRow rows[CHARACTER_SKILLS];
        i32 count = (i32)panel_sheet_skill_rows(p, c, rows);
        // With a scroll of 3, a click at y 160 gives (160 - 126) / 16 = 2, and so row 5 of the
        // list.
        i32 row = (y - SKILL_ROWS_Y0) / SKILL_ROW_PITCH + p->skill_scroll;
        if (row >= 0 && row < count) {
            // One of the two columns was hit, so raise being false means lower.
            panel_post_rule_message(ctx, levelup_adjust_skill(&p->levelup_state, c, rows[row].skill, raise, step));
            return true;
        }
    }
    return false;
}

PanelCommand panel_charsheet_press(PanelState *p, const PanelContext *ctx, i32 x, i32 y)
{
    if (p->levelup && ctx->character && levelup_press(p, ctx, x, y)) return PANEL_CMD_NONE;
    switch (ui_region_at(SHEET_REGIONS, sizeof SHEET_REGIONS / sizeof SHEET_REGIONS[0], x, y)) {
    case SHEET_AUTOMAP:
        // The map and inventory buttons do nothing during a level-up, so the page is not left
        // without panel_charsheet_close handling the unspent points.
        if (!p->levelup) panel_set_state(p, PANEL_AUTOMAP);
        return PANEL_CMD_NONE;
    case SHEET_INVENTORY:
        if (p->levelup) return PANEL_CMD_NONE;
        p->state = PANEL_NONE;
        return PANEL_CMD_INVENTORY;
    case SHEET_SCROLL_UP:
        panel_charsheet_scroll(p, ctx, -1);
        return PANEL_CMD_NONE;
    case SHEET_SCROLL_DOWN:
        panel_charsheet_scroll(p, ctx, 1);
        return PANEL_CMD_NONE;
    case SHEET_CLOSE:
        return panel_charsheet_close(p, ctx);
    case SHEET_HELP:
        // Help keeps a level-up alive: neither panel_help nor the way back from it goes through
        // panel_set_state.
        panel_help(p, HELP_PAGE_CHARSHEET, 1);
        return PANEL_CMD_NONE;
    default:
        return PANEL_CMD_NONE;
    }
}

static void text_at(Overlay *o, const Font *font, i32 x, i32 y, const char *text)
{
    ui_text(o, font, x, y, text);
}

void panel_charsheet_draw(const PanelState *p, const PanelContext *ctx, Overlay *o)
{
    overlay_draw_image(o, ui_image(ctx->resources, p->levelup ? "cscr01.kvi" : "cscr00.kvi"), 0, 0);
    // Layers are painted in index order, so a later one covers those before it; null layers are
    // skipped.
    for (i32 i = 0; i < ctx->doll_count && i < (i32)PANEL_DOLL_LAYERS; i++)
        if (ctx->doll[i]) overlay_draw_image(o, ctx->doll[i], 0, DOLL_DROP);
    if (ctx->player_name) text_at(o, ctx->fonts[0], 256, 34, ctx->player_name);
    const Character *c = ctx->character;
    if (!c) return;
    char text[96];
    // Health, spell points and load are drawn in whatever font the last attribute ended up with.
    const Font *last_font = ctx->fonts[0];
    for (u32 n = 0; n < CHARACTER_ATTRIBUTES; n++) {
        i32 base = c->attributes[n];
        i32 v = base + c->bonuses[n];
        if (v < MIN_STAT) v = MIN_STAT;
        // The comparison follows the floor, so a base of 8 with no bonus shows as 10 in fonts[3].
        // A base of 50 with a bonus of -10 shows 40 in fonts[1].
        const Font *font = v < base ? ctx->fonts[1] : v > base ? ctx->fonts[3] : ctx->fonts[0];
        snprintf(text, sizeof text, "%d", v);
        text_at(o, font, 576, 50 + 50 * (i32)n, text);
        last_font = font;
    }
    snprintf(text, sizeof text, "%d/%d", c->health, c->health_max);
    text_at(o, last_font, 368, 354, text);
    snprintf(text, sizeof text, "%d/%d", c->spell_points, c->spell_points_max);
    text_at(o, last_font, 424, 322, text);
    i32 strength = c->attributes[ATTR_STRENGTH] + c->bonuses[ATTR_STRENGTH];
    // Weight is counted in halves and the limit is twice the strength: a weight of 7 with strength
    // 40 prints "3.5 / 80".
    snprintf(text, sizeof text, "%d.%d / %d", ctx->carried_weight / 2, ctx->carried_weight % 2 ? 5 : 0,
             2 * (strength > MIN_STAT ? strength : MIN_STAT));
    text_at(o, last_font, 424, 386, text);
    if (p->levelup && ctx->fonts[0]) {
        snprintf(text, sizeof text, "%d", p->levelup_state.points);
        text_at(o, ctx->fonts[0], 416 - overlay_text_width(ctx->fonts[0], text) / 2, 416, text);
    }

    PanelSkillRow rows[CHARACTER_SKILLS];
    u32 count = panel_sheet_skill_rows(p, c, rows);
    i32 lh = line_height(ctx);
    overlay_set_clip(o, LIST_X, LIST_Y, LIST_W, LIST_H);
    for (i32 i = 0; i < LIST_H / lh && p->skill_scroll + i < (i32)count; i++) {
        const PanelSkillRow *row = &rows[p->skill_scroll + i];
        const char *name = ctx->stat_names ? ctx->stat_names[row->skill] : nullptr;
        // The name table holds the skills first and the attributes after them, hence the offset of
        // CHARACTER_SKILLS.
        const char *abbreviation = ctx->stat_names ? ctx->stat_names[CHARACTER_SKILLS + SKILL_GOVERNOR[row->skill]] : nullptr;
        snprintf(text, sizeof text, "%s [%s]: %d", name ? name : "", abbreviation ? abbreviation : "",
                 c->skills[row->skill]);
        text_at(o, ctx->fonts[row->font - 1], LIST_X, LIST_Y + i * lh, text);
    }
    // The clip is shared overlay state, so it is opened again for whatever is drawn next.
    overlay_set_clip(o, 0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
}
