/*
 * Routes input and drawing to whichever page PanelState names as open. panel_handle_event passes
 * an event to that page's handler and returns a PanelCommand for the caller to carry out, while
 * panel_draw paints the same page onto the overlay. The pages share the state, confirm, drag and
 * binding_wait fields, and panel_set_state resets the last three on a change of page. Help is the
 * exception: it remembers the page it was opened from and goes back without that reset. panel_init
 * must run before anything else uses the state.
 */
#include "frontend/panels.h"

#include <cstdio>
#include <cstring>

#include "frontend/ui.h"

// The help page's buttons and its view preview.
enum HelpAction : i32 { HELP_POPUPS_ON, HELP_POPUPS_OFF, HELP_PREVIOUS, HELP_NEXT, HELP_BACK };
static const UiRegion HELP_REGIONS[] = {
    {275, 451, 294, 462, HELP_POPUPS_ON}, {301, 451, 318, 462, HELP_POPUPS_OFF}, {368, 438, 489, 469, HELP_PREVIOUS},
    {494, 438, 560, 467, HELP_NEXT},      {567, 436, 634, 467, HELP_BACK},
};
// Left, top, width and height, unlike the regions, which hold two corners.
static constexpr i32 HELP_PREVIEW[4] = {160, 121, 320, 240};
static const UiRegion AUTOMAP_CLOSE = {590, 427, 634, 473, 0};

// Clears everything, then sets the fields whose starting value is not zero. binding_wait needs -1
// because 0 is a valid action.
void panel_init(PanelState *p)
{
    memset(p, 0, sizeof *p);
    p->help_popups = 1;
    p->view_size = 7;
    p->low_resolution = 1;
    p->drag = PANEL_DRAG_NONE;
    p->binding_wait = -1;
    p->volume[0] = PANEL_VOLUME_MAX;
    p->volume[1] = PANEL_VOLUME_MAX;
}

// Changes page and drops any question, drag or key wait belonging to the old one. Opening the
// sheet this way always means an ordinary visit, so levelup is cleared; previous is left alone.
void panel_set_state(PanelState *p, i32 state)
{
    p->state = state;
    p->confirm = PANEL_CONFIRM_NONE;
    p->drag = PANEL_DRAG_NONE;
    p->binding_wait = -1;
    if (state == PANEL_CHARSHEET) {
        p->skill_scroll = 0;
        p->levelup = 0;
    }
}

i32 panel_help(PanelState *p, i32 first, i32 count)
{
    // Opening help from within help keeps the first origin, otherwise Back would lead to help
    // itself.
    if (p->state != PANEL_HELP) p->previous = p->state;
    p->state = PANEL_HELP;
    p->help_first = first;
    // At least one page, so that page 0 is always within the count.
    p->help_count = count > 0 ? count : 1;
    p->help_page = 0;
    return 1;
}

// Only the help page fills rect, and it returns 2; with 1 or 0 the caller's array is left
// untouched.
i32 panel_view_backdrop(const PanelState *p, i32 rect[4])
{
    switch (p->state) {
    case PANEL_HELP:
        memcpy(rect, HELP_PREVIEW, sizeof HELP_PREVIEW);
        return 2;
    case PANEL_NONE:
    case PANEL_OPTIONS:
    case PANEL_SCREEN_SIZE:
        return 1;
    default:
        return 0;
    }
}

// Halves the colour of every pixel in a rectangle with inclusive corners. It trims to the overlay
// itself, because it writes to the pixels directly and does not look at the clip.
void panel_darken_rect(Overlay *o, i32 x0, i32 y0, i32 x1, i32 y1)
{
    if (y1 < y0 || x1 < x0) return;
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 >= OVERLAY_WIDTH ? OVERLAY_WIDTH - 1 : x1;
    y1 = y1 >= OVERLAY_HEIGHT ? OVERLAY_HEIGHT - 1 : y1;
    for (i32 y = y0; y <= y1; y++)
        for (i32 x = x0; x <= x1; x++) {
            // Four bytes to a pixel, row after row. The fourth is left alone, so opacity does not
            // change.
            u8 *px = o->pixels + ((u64)y * OVERLAY_WIDTH + x) * 4;
            px[0] >>= 1;
            px[1] >>= 1;
            px[2] >>= 1;
        }
    // Direct writes bypass the overlay's drawing calls, so the change has to be flagged here.
    o->dirty = 1;
}

i32 panel_automap_area(const AutomapTable *table, const char *level_name, f32 body_y)
{
    return automap_table_level_index(table, level_name, body_y);
}

// Marks the player's cell and its neighbours as seen; nothing is cleared here. The array must hold
// AUTOMAP_ROWS * AUTOMAP_COLUMNS cells.
void automap_screen_mark_seen(u8 *cells, const AutomapLevel *entry, f32 x, f32 z)
{
    if (!cells || !entry) return;
    i32 px, py;
    automap_table_world_to_map(entry, x, z, &px, &py);
    i32 c = px / 16, r = py / 16;
    // The centre is kept at 1 or more so that c - 1 cannot go below zero, as the loops check only
    // the upper edge. A px of 5 gives cell 0, moved to 1, and columns 0 to 2 are marked.
    c = c < 1 ? 1 : c > (i32)AUTOMAP_COLUMNS - 1 ? (i32)AUTOMAP_COLUMNS - 1 : c;
    r = r < 1 ? 1 : r > (i32)AUTOMAP_ROWS - 1 ? (i32)AUTOMAP_ROWS - 1 : r;
    for (i32 row = r - 1; row <= r + 1 && row <= (i32)AUTOMAP_ROWS - 1; row++)
        for (i32 col = c - 1; col <= c + 1 && col <= (i32)AUTOMAP_COLUMNS - 1; col++)
            cells[row * AUTOMAP_COLUMNS + col] = 1;
}

// ---- events ----------------------------------------------------------------

static PanelCommand close_page(PanelState *p)
{
    p->state = PANEL_NONE;
    p->previous = PANEL_NONE;
    return PANEL_CMD_RESUME;
}

static PanelCommand help_back(PanelState *p)
{
    if (p->previous == PANEL_NONE) return close_page(p);
    // Restores the page directly, since panel_set_state would end a level-up and reset the skill
    // scroll.
    p->state = p->previous;
    p->previous = PANEL_NONE;
    return PANEL_CMD_NONE;
}

static PanelCommand key_down(PanelState *p, const PanelContext *ctx, SDL_Keycode key)
{
    // An open question takes every key: Y confirms, N and Escape dismiss it, and the others are
    // swallowed.
    if (p->confirm != PANEL_CONFIRM_NONE) {
        if (key == SDLK_ESCAPE || key == SDLK_N) {
            p->confirm = PANEL_CONFIRM_NONE;
        } else if (key == SDLK_Y) {
            PanelCommand confirmed = (PanelCommand)p->confirm;
            p->confirm = PANEL_CONFIRM_NONE;
            p->state = PANEL_NONE;
            return confirmed;
        }
        return PANEL_CMD_NONE;
    }
    if (key == SDLK_ESCAPE) {
        switch (p->state) {
        case PANEL_HELP:
            return help_back(p);
        case PANEL_SCREEN_SIZE:
            panel_set_state(p, PANEL_OPTIONS);
            return PANEL_CMD_SETTINGS_CHANGED;
        case PANEL_CONTROLS:
            // This may refuse to close and leave the page open, if a key is bound twice.
            return panel_controls_leave(p, ctx);
        case PANEL_CHARSHEET:
            return panel_charsheet_close(p, ctx);
        case PANEL_AUTOMAP:
        case PANEL_OPTIONS:
            return close_page(p);
        default:
            return PANEL_CMD_NONE;
        }
    }
    // Not during a level-up, because close_page would skip the handling of unspent points in
    // panel_charsheet_close.
    if (key == SDLK_F9 && p->state == PANEL_CHARSHEET && !p->levelup) return close_page(p);
    if (key == SDLK_F11 && p->state == PANEL_AUTOMAP) return close_page(p);
    if (p->state == PANEL_CHARSHEET && (key == SDLK_UP || key == SDLK_DOWN))
        panel_charsheet_scroll(p, ctx, key == SDLK_UP ? -1 : 1);
    return PANEL_CMD_NONE;
}

static PanelCommand help_press(PanelState *p, i32 x, i32 y)
{
    switch (ui_region_at(HELP_REGIONS, sizeof HELP_REGIONS / sizeof HELP_REGIONS[0], x, y)) {
    case HELP_POPUPS_ON:
        p->help_popups = 1;
        return PANEL_CMD_NONE;
    case HELP_POPUPS_OFF:
        p->help_popups = 0;
        return PANEL_CMD_NONE;
    case HELP_PREVIOUS:
        // The page number stays between 0 and help_count - 1; at either end the buttons do
        // nothing.
        if (p->help_page > 0) p->help_page--;
        return PANEL_CMD_NONE;
    case HELP_NEXT:
        if (p->help_page < p->help_count - 1) p->help_page++;
        return PANEL_CMD_NONE;
    case HELP_BACK:
        return help_back(p);
    default:
        return PANEL_CMD_NONE;
    }
}

PanelCommand panel_handle_event(PanelState *p, const PanelContext *ctx, const SDL_Event *e, i32 x, i32 y)
{
    // Must come before the switch, so that the key being chosen is not also acted on as a page key
    // or click.
    if (p->state == PANEL_CONTROLS && p->binding_wait >= 0) return panel_controls_bind(p, ctx, e);
    switch (e->type) {
    case SDL_EVENT_KEY_DOWN:
        if (e->key.repeat) return PANEL_CMD_NONE;
        return key_down(p, ctx, e->key.key);
    case SDL_EVENT_MOUSE_WHEEL:
        // Turning the wheel up moves one row towards the top of the list.
        if (p->state == PANEL_CHARSHEET) panel_charsheet_scroll(p, ctx, e->wheel.y > 0 ? -1 : 1);
        return PANEL_CMD_NONE;
    case SDL_EVENT_MOUSE_BUTTON_UP:
        // Releasing the left button ends a drag wherever the pointer is.
        if (e->button.button == SDL_BUTTON_LEFT) p->drag = PANEL_DRAG_NONE;
        return PANEL_CMD_NONE;
    case SDL_EVENT_MOUSE_MOTION:
        // Negative means no slider is held, so plain pointer motion costs nothing more.
        if (p->drag < 0) return PANEL_CMD_NONE;
        if (p->state == PANEL_OPTIONS) return panel_options_drag(p, ctx, x);
        if (p->state == PANEL_CONTROLS) panel_controls_drag(p, ctx, x);
        return PANEL_CMD_NONE;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        if (e->button.button != SDL_BUTTON_LEFT) return PANEL_CMD_NONE;
        switch (p->state) {
        case PANEL_HELP:
            return help_press(p, x, y);
        case PANEL_CHARSHEET:
            return panel_charsheet_press(p, ctx, x, y);
        case PANEL_AUTOMAP:
            return ui_region_contains(&AUTOMAP_CLOSE, x, y) ? close_page(p) : PANEL_CMD_NONE;
        case PANEL_OPTIONS:
            return panel_options_press(p, ctx, x, y);
        case PANEL_SCREEN_SIZE:
            return panel_screen_size_press(p, x, y);
        case PANEL_CONTROLS:
            return panel_controls_press(p, ctx, x, y);
        default:
            return PANEL_CMD_NONE;
        }
    default:
        return PANEL_CMD_NONE;
    }
}

// ---- drawing ---------------------------------------------------------------

static void help_draw(const PanelState *p, const PanelContext *ctx, Overlay *o)
{
    char name[32];
    // A first page of 3 with help_page at 2 loads "help05.kvi".
    snprintf(name, sizeof name, "help%02d.kvi", p->help_first + p->help_page);
    overlay_draw_image(o, ui_image(ctx->resources, name), 0, 0);
    // Transparent, so the view preview drawn behind shows through.
    overlay_fill_rect(o, HELP_PREVIEW[0], HELP_PREVIEW[1], HELP_PREVIEW[2], HELP_PREVIEW[3], 0);
    overlay_draw_image(o, ui_image(ctx->resources, p->help_popups ? "hyes00.kvi" : "hno000.kvi"), 0, 0);
}

void panel_draw(PanelState *p, const PanelContext *ctx, Overlay *o)
{
    switch (p->state) {
    case PANEL_HELP:
        help_draw(p, ctx, o);
        break;
    case PANEL_CHARSHEET:
        panel_charsheet_draw(p, ctx, o);
        break;
    case PANEL_AUTOMAP:
        panel_automap_draw(ctx, o);
        break;
    case PANEL_OPTIONS:
        panel_options_draw(p, ctx, o);
        break;
    case PANEL_SCREEN_SIZE:
        panel_screen_size_draw(p, ctx, o);
        break;
    case PANEL_CONTROLS:
        panel_controls_draw(p, ctx, o);
        break;
    default:
        break;
    }
    // Whatever clip a page left behind is opened to the full overlay for the next thing drawn.
    overlay_set_clip(o, 0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
}
