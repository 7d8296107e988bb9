// The load list behind the title's menu: the program's own ten save slots,
// or with Page Down the old game's in the installation; a chosen slot that
// holds a save is handed to the dispatcher to load.
#include <cstring>

#include "frontend/creation.h"
#include "frontend/ui.h"

enum LoadAction : i32 { LOAD_BACK, LOAD_CHOOSE, LOAD_ROWS };
static const UiRegion LOAD_REGIONS[] = {
    {20, 430, 139, 465, LOAD_BACK}, {500, 430, 619, 465, LOAD_CHOOSE}, {100, 80, 539, 379, LOAD_ROWS}};
static constexpr i32 ROW_Y = 80, ROW_H = 30, ROW_TEXT_X = 108, TITLE_X = 100, TITLE_Y = 56;
// Font 1 brings its own shadow, so its letters read over any part of the
// screens' pictures; the dark ink of font 3 vanishes on a dark one.
static constexpr u32 TEXT_FONT = 1;
// Lighter than the lists' own violet, so the chosen row shows at a glance.
static constexpr u32 SELECTED_COLOUR = 0x806CC0FF;
// The bar under the selected row, a little lower than the row's top since
// these rows are taller than the class list's; and the selected save's
// picture right of the list, in the frame the save screen puts round its
// pictures.
static const char SELECTION_PICTURE[] = "slct00.kvi";
static const char PICTURE_FRAME[] = "brdr01.kvi";
static constexpr i32 SELECTION_DROP = 3, THUMB_X = 552, THUMB_Y = 84, THUMB_FRAME_MARGIN = 4;

void load_list_open(FrontendState *s, const FrontendContext *ctx, u8 old_saves)
{
    s->screen = FRONTEND_LOAD_LIST;
    s->load_old = old_saves;
    s->load_selected = -1;
    s->last_click_entry = -1;
    savescreen_list(old_saves ? ctx->install_dir : ctx->saves_dir, !old_saves, s->load_slots);
}

static FrontendResult choose(FrontendState *s)
{
    if (s->load_selected < 0 || !s->load_slots[s->load_selected].exists) return FRONTEND_NONE;
    return FRONTEND_LOAD;
}

FrontendResult load_list_handle_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y)
{
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat) {
        SDL_Keycode k = e->key.key;
        if (k == SDLK_ESCAPE) s->screen = FRONTEND_MENU;
        if (k == SDLK_PAGEDOWN && !s->load_old) load_list_open(s, ctx, 1);
        if (k == SDLK_PAGEUP && s->load_old) load_list_open(s, ctx, 0);
        if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return choose(s);
        return FRONTEND_NONE;
    }
    if (e->type != SDL_EVENT_MOUSE_BUTTON_DOWN || e->button.button != SDL_BUTTON_LEFT) return FRONTEND_NONE;
    switch (ui_region_at(LOAD_REGIONS, sizeof LOAD_REGIONS / sizeof LOAD_REGIONS[0], x, y)) {
    case LOAD_BACK:
        s->screen = FRONTEND_MENU;
        return FRONTEND_NONE;
    case LOAD_CHOOSE:
        return choose(s);
    case LOAD_ROWS: {
        i32 row = (y - ROW_Y) / ROW_H;
        bool twice = row == s->last_click_entry && ctx->ticks - s->last_click_ms <= ctx->double_click_ms;
        s->load_selected = row;
        s->last_click_entry = row;
        s->last_click_ms = ctx->ticks;
        return twice ? choose(s) : FRONTEND_NONE;
    }
    default:
        return FRONTEND_NONE;
    }
}

bool load_list_hover(const FrontendState *, i32 x, i32 y, UiRegion *box)
{
    const UiRegion *r = ui_region_find(LOAD_REGIONS, sizeof LOAD_REGIONS / sizeof LOAD_REGIONS[0], x, y);
    if (!r) return false;
    *box = *r;
    if (r->action == LOAD_ROWS) {
        box->y0 = ROW_Y + (y - ROW_Y) / ROW_H * ROW_H;
        box->y1 = box->y0 + ROW_H - 3;
    }
    return true;
}

void load_list_draw(const FrontendState *s, const FrontendContext *ctx, Overlay *o)
{
    frontend_text(o, ctx, TEXT_FONT, TITLE_X, TITLE_Y, "%s",
                  s->load_old ? "The original game's saves  (Page Up: yours)"
                              : "Your saves  (Page Down: the original game's)");
    for (i32 n = 0; n < (i32)SAVESCREEN_SLOTS; n++) {
        i32 y = ROW_Y + ROW_H * n;
        if (n == s->load_selected && !frontend_picture(o, ctx, SELECTION_PICTURE, 100, y + SELECTION_DROP))
            overlay_fill_rect(o, 100, y, 440, ROW_H - 2, SELECTED_COLOUR);
        const SaveSlotEntry *slot = &s->load_slots[n];
        frontend_text(o, ctx, TEXT_FONT, ROW_TEXT_X, y + 10, "%d - %s", n, slot->exists ? slot->name : "");
    }
    if (s->load_selected < 0 || s->load_selected >= (i32)SAVESCREEN_SLOTS) return;
    const SaveSlotEntry *chosen = &s->load_slots[s->load_selected];
    if (!chosen->exists || !chosen->has_picture) return;
    overlay_draw_rgb(o, chosen->thumbnail, THUMB_WIDTH, THUMB_HEIGHT, THUMB_X, THUMB_Y);
    if (!frontend_picture(o, ctx, PICTURE_FRAME, THUMB_X - THUMB_FRAME_MARGIN, THUMB_Y - THUMB_FRAME_MARGIN))
        overlay_draw_rect_outline(o, THUMB_X - 1, THUMB_Y - 1, THUMB_WIDTH + 2, THUMB_HEIGHT + 2, SELECTED_COLOUR);
}
