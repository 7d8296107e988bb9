// The options page (HUD, screen size, controls, load, save, End Game, Quit,
// the two volume sliders) and the screen-size page drawn over it.
#include <cstring>

#include "frontend/panels.h"
#include "frontend/ui.h"

enum OptionsAction : i32 {
    OPTIONS_TOGGLE_HUD,
    OPTIONS_SCREEN_SIZE,
    OPTIONS_CONTROLS,
    OPTIONS_LOAD,
    OPTIONS_SAVE,
    OPTIONS_END_GAME,
    OPTIONS_QUIT,
    OPTIONS_VOLUME_EFFECTS,
    OPTIONS_VOLUME_MUSIC,
    OPTIONS_CLOSE,
    OPTIONS_HELP,
};
static const UiRegion OPTIONS_REGIONS[] = {
    {52, 389, 183, 423, OPTIONS_TOGGLE_HUD},  {189, 391, 311, 424, OPTIONS_SCREEN_SIZE},
    {286, 432, 408, 466, OPTIONS_CONTROLS},   {314, 393, 373, 423, OPTIONS_LOAD},
    {380, 393, 439, 423, OPTIONS_SAVE},       {446, 390, 568, 423, OPTIONS_END_GAME},
    {419, 432, 574, 465, OPTIONS_QUIT},       {120, 439, 253, 446, OPTIONS_VOLUME_EFFECTS},
    {120, 454, 253, 461, OPTIONS_VOLUME_MUSIC}, {590, 427, 634, 473, OPTIONS_CLOSE},
    {9, 455, 32, 477, OPTIONS_HELP},
};

enum ScreenSizeAction : i32 { SIZE_RESOLUTION, SIZE_VIEW, SIZE_BACK };
static const UiRegion SIZE_REGIONS[] = {
    {317, 179, 430, 209, SIZE_RESOLUTION}, {323, 234, 434, 248, SIZE_VIEW}, {254, 287, 389, 323, SIZE_BACK}};
// Seven steps of 16 pixels cover x 323 to 434, the whole width of the SIZE_VIEW region.
static constexpr i32 VIEW_BAR_X = 323, VIEW_STEP = 16, VIEW_SIZES = 7;

// Indexed by the volume drag ids, which also index the volume array in PanelState, so the order
// here has to match those ids.
static const char *const VOLUME_IMAGES[2] = {"optn07.kvi", "optn08.kvi"};
static constexpr i32 VOLUME_X = 120;
static constexpr i32 VOLUME_DEFAULT_WIDTH = 132;
// A bar this short is not drawn at all.
static constexpr i32 VOLUME_SHOWN_FROM = 6;
// The lowest rate the controls page's slider can show.
static constexpr u8 TURN_RATE_MIN = 10;

static i32 volume_from_x(const PanelContext *ctx, i32 slider, i32 x)
{
    const Image *bar = ui_image(ctx->resources, VOLUME_IMAGES[slider]);
    // Falls back to a usual width when the image is missing or has no width, which also avoids
    // dividing by zero. With 132 pixels, x 186 is 66 along and gives half the maximum.
    i32 w = bar && bar->width ? bar->width : VOLUME_DEFAULT_WIDTH;
    i32 v = (x - VOLUME_X) * PANEL_VOLUME_MAX / w;
    // A drag can go beyond either end of the bar.
    return v < 0 ? 0 : v > PANEL_VOLUME_MAX ? PANEL_VOLUME_MAX : v;
}

static PanelCommand confirm_press(PanelState *p, i32 x, i32 y)
{
    i32 a = ui_region_at(UI_SURE_BUTTONS, 2, x, y);
    if (a == UI_SURE_YES) {
        // The confirm value is itself the command to return, so the PANEL_CONFIRM values must
        // equal their commands. It has to be read before confirm is cleared.
        PanelCommand confirmed = (PanelCommand)p->confirm;
        p->confirm = PANEL_CONFIRM_NONE;
        p->state = PANEL_NONE;
        return confirmed;
    }
    // No closes only the question and leaves the options page open; a click outside both buttons
    // changes nothing.
    if (a == UI_SURE_NO) p->confirm = PANEL_CONFIRM_NONE;
    return PANEL_CMD_NONE;
}

PanelCommand panel_options_press(PanelState *p, const PanelContext *ctx, i32 x, i32 y)
{
    // While the question is up, the page beneath it takes no clicks.
    if (p->confirm != PANEL_CONFIRM_NONE) return confirm_press(p, x, y);
    i32 action = ui_region_at(OPTIONS_REGIONS, sizeof OPTIONS_REGIONS / sizeof OPTIONS_REGIONS[0], x, y);
    switch (action) {
    case OPTIONS_TOGGLE_HUD:
        return PANEL_CMD_TOGGLE_HUD;
    case OPTIONS_SCREEN_SIZE:
        panel_set_state(p, PANEL_SCREEN_SIZE);
        return PANEL_CMD_NONE;
    case OPTIONS_CONTROLS:
        panel_set_state(p, PANEL_CONTROLS);
        // A rate below the slider's range would give its bar a negative width, so it is raised on
        // the way in.
        if (ctx->controls && ctx->controls->turn_rate < TURN_RATE_MIN) ctx->controls->turn_rate = TURN_RATE_MIN;
        return PANEL_CMD_NONE;
    case OPTIONS_LOAD:
        p->state = PANEL_NONE;
        return PANEL_CMD_LOAD_SCREEN;
    case OPTIONS_SAVE:
        p->state = PANEL_NONE;
        return PANEL_CMD_SAVE_SCREEN;
    case OPTIONS_END_GAME:
        // This only asks. The command comes later, from confirm_press or from the Y key in
        // key_down.
        p->confirm = PANEL_CONFIRM_END_GAME;
        return PANEL_CMD_NONE;
    case OPTIONS_QUIT:
        p->confirm = PANEL_CONFIRM_QUIT;
        return PANEL_CMD_NONE;
    case OPTIONS_VOLUME_EFFECTS:
    case OPTIONS_VOLUME_MUSIC: {
        i32 slider = action == OPTIONS_VOLUME_EFFECTS ? PANEL_DRAG_VOLUME_EFFECTS : PANEL_DRAG_VOLUME_MUSIC;
        // Remembers the slider so that later motion events reach panel_options_drag, and applies
        // the clicked position at once.
        p->drag = slider;
        p->volume[slider] = volume_from_x(ctx, slider, x);
        return PANEL_CMD_VOLUME;
    }
    case OPTIONS_CLOSE:
        p->state = PANEL_NONE;
        p->previous = PANEL_NONE;
        return PANEL_CMD_RESUME;
    case OPTIONS_HELP:
        panel_help(p, HELP_PAGE_OPTIONS, 1);
        return PANEL_CMD_NONE;
    default:
        return PANEL_CMD_NONE;
    }
}

PanelCommand panel_options_drag(PanelState *p, const PanelContext *ctx, i32 x)
{
    // Besides ignoring other drags, this keeps the index into the volume array valid.
    if (p->drag != PANEL_DRAG_VOLUME_EFFECTS && p->drag != PANEL_DRAG_VOLUME_MUSIC) return PANEL_CMD_NONE;
    p->volume[p->drag] = volume_from_x(ctx, p->drag, x);
    return PANEL_CMD_VOLUME;
}

// Each change is reported at once as PANEL_CMD_VIEW_CHANGED; leaving by Back reports
// PANEL_CMD_SETTINGS_CHANGED, as Escape does in key_down.
PanelCommand panel_screen_size_press(PanelState *p, i32 x, i32 y)
{
    switch (ui_region_at(SIZE_REGIONS, sizeof SIZE_REGIONS / sizeof SIZE_REGIONS[0], x, y)) {
    case SIZE_RESOLUTION:
        p->low_resolution = !p->low_resolution;
        return PANEL_CMD_VIEW_CHANGED;
    case SIZE_VIEW: {
        // Sizes count from 1: x 323 gives 1, x 370 gives 47 / 16 + 1 = 3 and x 434 gives 7.
        i32 size = (x - VIEW_BAR_X) / VIEW_STEP + 1;
        p->view_size = size < 1 ? 1 : size > VIEW_SIZES ? VIEW_SIZES : size;
        return PANEL_CMD_VIEW_CHANGED;
    }
    case SIZE_BACK:
        panel_set_state(p, PANEL_OPTIONS);
        return PANEL_CMD_SETTINGS_CHANGED;
    default:
        return PANEL_CMD_NONE;
    }
}

// A bar image showing only its right-hand `shown` pixels in its own place:
// how the volumes and the view size fill from the left.
static void draw_bar(Overlay *o, const Image *bar, i32 shown)
{
    if (!bar || shown <= 0) return;
    // The clip covers the first `shown` pixels of the bar's place, and the image is shifted left
    // beneath it. With a width of 132 and 33 shown it moves by -99, so its last 33 columns appear
    // at the left end.
    overlay_set_clip(o, bar->x_offset, bar->y_offset, shown, bar->height);
    overlay_draw_image(o, bar, -(bar->width - shown), 0);
    overlay_set_clip(o, 0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
}

void panel_options_draw(const PanelState *p, const PanelContext *ctx, Overlay *o)
{
    overlay_draw_image(o, ui_image(ctx->resources, "options.kvi"), 0, 0);
    if (ctx->hud_hidden) overlay_draw_image(o, ui_image(ctx->resources, "optnon00.kvi"), 0, 0);
    for (i32 n = 0; n < 2; n++) {
        if (p->volume[n] < VOLUME_SHOWN_FROM) continue;
        const Image *bar = ui_image(ctx->resources, VOLUME_IMAGES[n]);
        if (bar) draw_bar(o, bar, p->volume[n] * bar->width / PANEL_VOLUME_MAX);
    }
    // Drawn last so that the question lies over the page and its bars.
    if (p->confirm != PANEL_CONFIRM_NONE) overlay_draw_image(o, ui_image(ctx->resources, "sure00.kvi"), 0, 0);
}

void panel_screen_size_draw(const PanelState *p, const PanelContext *ctx, Overlay *o)
{
    // The options page is painted first as the background, since this page's images go on top of
    // it.
    panel_options_draw(p, ctx, o);
    overlay_draw_image(o, ui_image(ctx->resources, "screen00.kvi"), 0, 0);
    // The base image stands for low resolution; this one is added for the other setting.
    if (!p->low_resolution) overlay_draw_image(o, ui_image(ctx->resources, "screen01.kvi"), 0, 0);
    const Image *bar = ui_image(ctx->resources, "screen02.kvi");
    // Size 7 shows the full bar and size 3 shows three sevenths of it.
    if (bar && p->view_size > 0) draw_bar(o, bar, p->view_size * bar->width / VIEW_SIZES);
}
