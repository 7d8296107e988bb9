// The controls page: the key and button of every action, the mouse and
// movement settings, and the rule that leaves no key bound twice.
#include <cstdio>
#include <cstring>

#include "frontend/panels.h"
#include "frontend/ui.h"
#include "gamedata/gx_messages.h"

enum ControlsAction : i32 {
    CONTROLS_MOUSE_REVERSE,
    CONTROLS_SENSITIVITY_X,
    CONTROLS_SENSITIVITY_Y,
    CONTROLS_DOUBLE_CLICK,
    CONTROLS_TURN_RATE,
    CONTROLS_MOVE_VIEW,
    CONTROLS_MOVE_CURSOR,
    CONTROLS_SWING_CLASSIC,
    CONTROLS_SWING_CLICK,
    CONTROLS_DEFAULTS,
    CONTROLS_DONE,
    CONTROLS_HELP,
};
// Corners are inclusive, and the action ends each row. Drawing finds the swing boxes here too,
// through region_of, so moving a row moves both the picture and the click area.
static const UiRegion CONTROLS_REGIONS[] = {
    {592, 80, 624, 96, CONTROLS_MOUSE_REVERSE},   {468, 132, 622, 140, CONTROLS_SENSITIVITY_X},
    {468, 148, 622, 156, CONTROLS_SENSITIVITY_Y}, {452, 196, 620, 204, CONTROLS_DOUBLE_CLICK},
    {452, 244, 620, 252, CONTROLS_TURN_RATE},     {451, 311, 525, 337, CONTROLS_MOVE_VIEW},
    {548, 311, 621, 337, CONTROLS_MOVE_CURSOR},   {451, 370, 525, 396, CONTROLS_SWING_CLASSIC},
    {548, 370, 621, 396, CONTROLS_SWING_CLICK},   {256, 416, 366, 453, CONTROLS_DEFAULTS},
    {576, 416, 639, 479, CONTROLS_DONE},          {616, 2, 637, 22, CONTROLS_HELP},
};
static constexpr u32 CONTROLS_REGION_COUNT = sizeof CONTROLS_REGIONS / sizeof CONTROLS_REGIONS[0];

// The binding boxes: three columns of rows 32 pixels apart, each box 64 x 16
// with a gap of 16 below it.
static constexpr i32 BINDING_COLUMN_X[3] = {176, 368, 560};
static constexpr i32 BINDING_ROWS = 12;
// Two full columns of 12 and a third with only 2 boxes.
static constexpr i32 BINDING_SHOWN = 26;
static constexpr i32 BINDING_TOP = 16, BINDING_PITCH = 32, BINDING_W = 64, BINDING_H = 16;

// The sliders: their ranges in the layout, and the bars drawn over them.
struct Slider {
    // Left and right ends of the track in page pixels.
    i32 x0, x1;
};
static constexpr Slider SENSITIVITY_SLIDER = {468, 622};
static constexpr Slider DOUBLE_CLICK_SLIDER = {452, 620};
static constexpr Slider TURN_RATE_SLIDER = {452, 620};
// The bar's scale runs from 0.01 to 3.00. The slider itself reaches 3.01, which still draws as 155
// pixels after truncation.
static constexpr f32 SENSITIVITY_MIN = 0.01f, SENSITIVITY_SPAN = 2.99f;
static constexpr i32 DOUBLE_CLICK_MIN = 8, DOUBLE_CLICK_SPAN = 10;
static constexpr i32 TURN_RATE_MIN = 10, TURN_RATE_MAX = 255;
// The turn-rate bar is full a little short of the top rate.
static constexpr i32 TURN_RATE_BAR_SPAN = 246;
static constexpr i32 BAR_H = 9;
static constexpr u32 BAR_COLOUR = 0xFF0000FFu;
static constexpr u32 CHOSEN_OUTLINE = 0xC89B3CFFu;
static constexpr u32 WAITING_OUTLINE = 0xA40000FFu;

// The "press a key" prompt, centred across the top of the page.
static constexpr i32 PROMPT_CX = 320, PROMPT_Y = 5;

// Stays silent if there is no message table, no text or no callback; the callers' rules apply all
// the same.
static void post(const PanelContext *ctx, u32 message)
{
    const char *text = ctx->messages ? gx_message(ctx->messages, message) : nullptr;
    if (text && *text && ctx->post_message) ctx->post_message(ctx->user, text);
}

// Whole percent along the track, held to 0 to 100 however far the pointer strays. On the
// sensitivity track x 545 gives 77 * 100 / 154 = 50.
static i32 slider_percent(Slider s, i32 x)
{
    if (x < s.x0) return 0;
    return ((x < s.x1 ? x : s.x1) - s.x0) * 100 / (s.x1 - s.x0);
}

// Converts a pointer position to a setting without storing it; slider_set does the storing. The
// pressed flag matters only to the double-click slider.
f32 panel_controls_slider_value(i32 drag, i32 x, bool pressed)
{
    switch (drag) {
    case PANEL_DRAG_SENSITIVITY_X:
    case PANEL_DRAG_SENSITIVITY_Y:
        // At 50 percent this gives 50 * 3 / 100 + 0.01 = 1.51.
        return (f32)slider_percent(SENSITIVITY_SLIDER, x) * 3 / 100 + SENSITIVITY_MIN;
    case PANEL_DRAG_DOUBLE_CLICK: {
        // A press comes from inside the region, so its formula needs no upper limit: x 620 gives
        // 168 * 100 / 1680 + 8 = 18. A drag may run past the end and relies on the clamp in
        // slider_percent. At x 536 both give 13.
        i32 ticks = pressed ? (x - DOUBLE_CLICK_SLIDER.x0) * 100 / 1680 + DOUBLE_CLICK_MIN
                            : slider_percent(DOUBLE_CLICK_SLIDER, x) / 10 + DOUBLE_CLICK_MIN;
        return (f32)(ticks < DOUBLE_CLICK_MIN ? DOUBLE_CLICK_MIN : ticks);
    }
    case PANEL_DRAG_TURN_RATE: {
        i32 x1 = TURN_RATE_SLIDER.x1;
        // The middle, x 536, gives 84 * 256 / 168 = 128. The right end gives 256 and is cut to
        // 255, so the result fits the u8 that slider_set stores; points left of the track end at
        // 10.
        i32 rate = ((x < x1 ? x : x1) - TURN_RATE_SLIDER.x0) * 256 / (x1 - TURN_RATE_SLIDER.x0);
        return (f32)(rate < TURN_RATE_MIN ? TURN_RATE_MIN : rate > TURN_RATE_MAX ? TURN_RATE_MAX : rate);
    }
    default:
        return 0;
    }
}

static void slider_set(Controls *c, i32 drag, i32 x, bool pressed)
{
    f32 v = panel_controls_slider_value(drag, x, pressed);
    switch (drag) {
    case PANEL_DRAG_SENSITIVITY_X:
        c->sensitivity_x = v;
        break;
    case PANEL_DRAG_SENSITIVITY_Y:
        c->sensitivity_y = v;
        break;
    case PANEL_DRAG_DOUBLE_CLICK:
        c->double_click = (i32)v;
        break;
    case PANEL_DRAG_TURN_RATE:
        c->turn_rate = (u8)v;
        break;
    default:
        break;
    }
}

// The action of the binding box under a point, -1 for none: a gap between
// boxes and a point below a column's last box select nothing.
static i32 binding_at(i32 x, i32 y)
{
    i32 dy = y - BINDING_TOP;
    // Negative offsets must be refused here, since their remainder would not exceed the box
    // height. In the first row y 16 to 32 hits a box and 33 to 47 is gap.
    if (dy < 0 || dy % BINDING_PITCH > BINDING_H) return -1;
    i32 row = dy / BINDING_PITCH;
    for (i32 column = 0; column < 3; column++) {
        i32 x0 = BINDING_COLUMN_X[column];
        if (x < x0 || x > x0 + BINDING_W) continue;
        // Actions run down the columns, so column 1, row 3 is action 15.
        i32 action = column * BINDING_ROWS + row;
        // The third column stops at action 25. Its next row would lie at y 80, over the
        // mouse-reverse button, and returning -1 there lets the click reach that button.
        i32 last = column < 2 ? column * BINDING_ROWS + BINDING_ROWS - 1 : BINDING_SHOWN - 1;
        return row < BINDING_ROWS && action <= last ? action : -1;
    }
    return -1;
}

// Both Done and Escape leave through here. A duplicate binding keeps the player on the page with a
// message; otherwise the options page opens and the caller is told that the controls changed.
PanelCommand panel_controls_leave(PanelState *p, const PanelContext *ctx)
{
    if (ctx->controls && controls_any_duplicate(ctx->controls->bindings)) {
        post(ctx, MESSAGE_KEY_BOUND_TWICE);
        return PANEL_CMD_NONE;
    }
    panel_set_state(p, PANEL_OPTIONS);
    return PANEL_CMD_CONTROLS_CHANGED;
}

// Receives every event while a box waits, so Escape does not reach key_down then. binding_wait
// must hold a valid action on entry.
PanelCommand panel_controls_bind(PanelState *p, const PanelContext *ctx, const SDL_Event *e)
{
    if (!ctx->controls) return PANEL_CMD_NONE;
    // A key still held from earlier must not be taken as the choice.
    if (e->type == SDL_EVENT_KEY_DOWN && e->key.repeat) return PANEL_CMD_NONE;
    BindingCode code = controls_event_code(e);
    // Code 0 means the event names no key or button, pointer motion for instance, and the wait
    // goes on.
    if (code == 0) return PANEL_CMD_NONE;
    // Only positive codes are checked against the reserved keys. A refusal leaves binding_wait
    // set, so the player can try another.
    if (code > 0 && controls_key_reserved(code)) {
        post(ctx, MESSAGE_KEY_RESERVED);
        return PANEL_CMD_NONE;
    }
    // A key already used elsewhere is accepted here; panel_controls_leave does the checking, which
    // lets two actions swap keys in either order.
    ctx->controls->bindings[p->binding_wait][0] = code;
    p->binding_wait = -1;
    return PANEL_CMD_NONE;
}

PanelCommand panel_controls_press(PanelState *p, const PanelContext *ctx, i32 x, i32 y)
{
    Controls *c = ctx->controls;
    if (!c) return PANEL_CMD_NONE;
    // Boxes are tested before the regions, so a box wins where the two meet, as at the corner of
    // the help button.
    i32 binding = binding_at(x, y);
    if (binding >= 0) {
        // From now on panel_handle_event passes events to panel_controls_bind until a code is
        // accepted.
        p->binding_wait = binding;
        post(ctx, MESSAGE_CHOOSE_KEY);
        return PANEL_CMD_NONE;
    }
    switch (ui_region_at(CONTROLS_REGIONS, CONTROLS_REGION_COUNT, x, y)) {
    case CONTROLS_MOUSE_REVERSE:
        c->mouse_reverse = !c->mouse_reverse;
        break;
    case CONTROLS_SENSITIVITY_X:
        // The slider stays grabbed until the left button is released; the press itself already
        // sets the value.
        p->drag = PANEL_DRAG_SENSITIVITY_X;
        slider_set(c, p->drag, x, true);
        break;
    case CONTROLS_SENSITIVITY_Y:
        p->drag = PANEL_DRAG_SENSITIVITY_Y;
        slider_set(c, p->drag, x, true);
        break;
    case CONTROLS_DOUBLE_CLICK:
        p->drag = PANEL_DRAG_DOUBLE_CLICK;
        slider_set(c, p->drag, x, true);
        break;
    case CONTROLS_TURN_RATE:
        p->drag = PANEL_DRAG_TURN_RATE;
        slider_set(c, p->drag, x, true);
        break;
    case CONTROLS_MOVE_VIEW:
        c->movement = 0;
        break;
    case CONTROLS_MOVE_CURSOR:
        c->movement = 1;
        break;
    case CONTROLS_SWING_CLASSIC:
        c->weapon_swing = 0;
        break;
    case CONTROLS_SWING_CLICK:
        c->weapon_swing = 1;
        break;
    case CONTROLS_DEFAULTS:
        controls_reset_layout(c);
        break;
    case CONTROLS_DONE:
        return panel_controls_leave(p, ctx);
    case CONTROLS_HELP:
        panel_help(p, HELP_PAGE_CONTROLS, 1);
        break;
    default:
        break;
    }
    return PANEL_CMD_NONE;
}

void panel_controls_drag(PanelState *p, const PanelContext *ctx, i32 x)
{
    // Volume drags and no drag at all are numbered below the first slider of this page. Only x
    // counts, so the pointer may wander off the bar vertically.
    if (ctx->controls && p->drag >= PANEL_DRAG_SENSITIVITY_X) slider_set(ctx->controls, p->drag, x, false);
}

// ---- drawing ---------------------------------------------------------------

static void draw_at_top_left(Overlay *o, const Image *image, i32 x, i32 y)
{
    // overlay_draw_image places an image at its own stored offset, so that offset is taken off to
    // put the corner at x, y.
    if (image) overlay_draw_image(o, image, x - image->x_offset, y - image->y_offset);
}

static void text_centred(Overlay *o, const Font *font, i32 cx, i32 y, const char *text)
{
    if (font && text) ui_text(o, font, cx - ui_text_width(font, text) / 2, y, text);
}

// The page's own reddish marks, copied from one place on the canvas to
// another row by row.
static void copy_reddish(Overlay *o, i32 x0, i32 x1, i32 to_x)
{
    for (i32 y = 304; y <= 321; y++)
        for (i32 x = x0; x <= x1; x++) {
            u32 c = overlay_get_pixel(o, x, y);
            // Pixels are packed with red in the top byte and blue in the second lowest.
            u32 r = c >> 24, b = (c >> 8) & 0xFF;
            // Copies only pixels whose red is above 0x50 and beats blue by more than 30, leaving
            // the rest of the target as it was. Rows 304 to 321 land on 347 to 364.
            if (r > 0x50 && r > b + 30) overlay_fill_rect(o, to_x + (x - x0), y + 43, 1, 1, c);
        }
}

// Every box is darkened once for its label; the one not chosen is darkened again over the label,
// leaving about a quarter of its brightness there.
static void draw_choice(Overlay *o, const PanelContext *ctx, const UiRegion *box, const char *label, bool chosen)
{
    panel_darken_rect(o, box->x0, box->y0, box->x1, box->y1);
    const Font *font = ctx->fonts[1];
    if (font) {
        i32 cx = (box->x0 + box->x1) / 2;
        // The fixed 383 is the middle of the swing boxes, y 370 to 396, so this helper suits only
        // boxes in that row.
        text_centred(o, font, cx, 383 - overlay_text_line_height(font) / 2, label);
    }
    if (chosen)
        overlay_draw_rect_outline(o, box->x0, box->y0, box->x1 - box->x0 + 1, box->y1 - box->y0 + 1, CHOSEN_OUTLINE);
    else
        panel_darken_rect(o, box->x0, box->y0, box->x1, box->y1);
}

static const UiRegion *region_of(i32 action)
{
    for (u32 i = 0; i < CONTROLS_REGION_COUNT; i++)
        if (CONTROLS_REGIONS[i].action == action) return &CONTROLS_REGIONS[i];
    return nullptr;
}

void panel_controls_draw(const PanelState *p, const PanelContext *ctx, Overlay *o)
{
    overlay_draw_image(o, ui_image(ctx->resources, "controls.kvi"), 0, 0);
    const Controls *c = ctx->controls;
    if (!c) return;
    // A sensitivity of 1.51 fills 1.5 / 2.99 * 155, or 77 pixels; at the minimum there is no bar.
    if (c->sensitivity_x != SENSITIVITY_MIN)
        overlay_fill_rect(o, 468, 132, (i32)((c->sensitivity_x - SENSITIVITY_MIN) / SENSITIVITY_SPAN * 155), BAR_H, BAR_COLOUR);
    if (c->sensitivity_y != SENSITIVITY_MIN)
        overlay_fill_rect(o, 468, 148, (i32)((c->sensitivity_y - SENSITIVITY_MIN) / SENSITIVITY_SPAN * 155), BAR_H, BAR_COLOUR);
    if (c->double_click != DOUBLE_CLICK_MIN)
        overlay_fill_rect(o, 452, 196, (c->double_click - DOUBLE_CLICK_MIN) * 169 / DOUBLE_CLICK_SPAN, BAR_H, BAR_COLOUR);
    if (c->turn_rate != TURN_RATE_MIN)
        overlay_fill_rect(o, 452, 244, (c->turn_rate - TURN_RATE_MIN) * 169 / TURN_RATE_BAR_SPAN, BAR_H, BAR_COLOUR);
    if (c->movement)
        draw_at_top_left(o, ui_image(ctx->resources, "cursor.kvi"), 548, 311);
    else
        draw_at_top_left(o, ui_image(ctx->resources, "view.kvi"), 451, 311);
    // Reads back from the canvas, so the page image must already be drawn.
    copy_reddish(o, 80, 147, 474);
    copy_reddish(o, 17, 68, 553);
    draw_choice(o, ctx, region_of(CONTROLS_SWING_CLASSIC), "Classic", c->weapon_swing == 0);
    draw_choice(o, ctx, region_of(CONTROLS_SWING_CLICK), "Click", c->weapon_swing == 1);

    for (i32 action = 0; action < BINDING_SHOWN; action++) {
        // The inverse of binding_at: action 14 is column 1, row 2, drawn at 368, 80.
        i32 x = BINDING_COLUMN_X[action / BINDING_ROWS < 2 ? action / BINDING_ROWS : 2];
        i32 y = BINDING_TOP + BINDING_PITCH * (action % BINDING_ROWS);
        // The waiting box shows its outline in place of the old key's name.
        if (action == p->binding_wait) {
            overlay_draw_rect_outline(o, x, y, BINDING_W, BINDING_H, WAITING_OUTLINE);
            continue;
        }
        char name[32];
        controls_key_display_name(c->bindings[action][0], ctx->key_names, name, sizeof name);
        // Duplicates stand out in fonts[2], showing the player which boxes keep the page from
        // closing.
        bool twice = controls_binding_duplicate(c->bindings, (u32)action);
        text_centred(o, ctx->fonts[twice ? 2 : 1], x + BINDING_W / 2, y, name);
    }
    if (c->mouse_reverse) overlay_draw_image(o, ui_image(ctx->resources, "mrev00.kvi"), 0, 0);
    if (p->binding_wait >= 0 && ctx->messages)
        text_centred(o, ctx->fonts[0], PROMPT_CX, PROMPT_Y, gx_message(ctx->messages, MESSAGE_PRESS_A_KEY));
}
