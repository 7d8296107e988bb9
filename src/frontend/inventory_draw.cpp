// Drawing the inventory screen and the pieces other screens borrow from it:
// the paper doll's layers, an item's turning model, an item's description.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/inventory_screen.h"
#include "frontend/ui.h"
#include "gamedata/gx_messages.h"

static constexpr u32 SELECTED_OUTLINE = 0x00C600FFu;
static constexpr i32 OUTLINE_W = 97, OUTLINE_H = 65;
static constexpr i32 DRAG_W = 96, DRAG_H = 64;
static constexpr u32 NAME_MAX = 96;
static constexpr u32 LINE_MAX = 128;
static constexpr u32 TEXT_LINE_MAX = 512;
static constexpr i32 TEXT_X = 80;
static constexpr i32 FIGURES_X = 285, FIGURES_Y = 405, FIGURES_STEP = 11;
static constexpr i32 DAMAGE_X = 283, DAMAGE_Y = 388;
static constexpr i32 DESCRIPTION_X = 325, DESCRIPTION_Y = 450;

struct Box {
    i32 x0, y0, x1, y1;
};

// These boxes and the list positions below repeat the click areas of REGIONS in
// inventory_screen.cpp. Move both together, or clicks no longer match what is drawn.
static const Box SECONDARY_BOX = {16, 400, 112, 464};
static const Box ARROWS_BOX = {128, 400, 224, 464};
static const Box CONTAINER_ROWS[2] = {{320, 32, 416, 96}, {464, 32, 560, 96}};
static const i32 LIST_X[2] = {320, 464};
static const i32 ROW_Y[4] = {112, 192, 272, 352};
static const i32 POINT0_X[2] = {430, 575}, POINT1_X[2] = {429, 575};
static constexpr i32 POINT0_Y = 102, POINT1_Y = 390;

// Digits are read from the sixth character on and atoi stops at the first other character, so
// "abcde012.kvi" gives 12. Names of five characters or fewer count as 0.
static i32 layer_number(const char *picture)
{
    return strlen(picture) > 5 ? atoi(picture + 5) : 0;
}

static const Image *lookup(const ItemContext *ctx, const char *name)
{
    return ctx->image ? ctx->image(ctx->user, name) : nullptr;
}

// The body's own layers and the worn items'; *numbers gets each layer's
// sorting number.
static u32 build_layers(const InventoryScreen *s, const ItemContext *ctx, DollLayer *out, u32 max)
{
    if (!ctx->image) return 0;
    char c = ctx->female ? 'f' : 'm';
    const char *r = ctx->race_code ? ctx->race_code : "";
    char name[32];
    u32 n = 0;
    i32 numbers[INVENTORY_DOLL_LAYERS];
    // Body layers carry item -1, which makes the hit test pass over them. The layer and its number
    // go in at the same index, since the insertion below relies on the two arrays running in step.
    auto push_base = [&](const char *fmt, i32 value) {
        snprintf(name, sizeof name, fmt, c, r, value);
        if (n < max) {
            out[n] = DollLayer{lookup(ctx, name), -1};
            numbers[n++] = layer_number(name);
        }
    };
    push_base("%c%sbd%03d.kvi", 1);
    push_base("%c%sey%03d.kvi", ctx->appearance[1]);
    push_base("%c%smt%03d.kvi", ctx->appearance[2]);
    i32 dragged = s ? s->dragged : -1;
    const ItemStore *store = ctx->items;
    i32 helmet = store ? item_find_worn(store, ITEM_BASE_HELMET) : -1;
    // Hair gives way to a worn helmet, and comes back while that helmet is being dragged off the
    // doll.
    if (helmet < 0 || helmet == dragged) push_base("%c%shr%03d.kvi", ctx->appearance[0]);
    for (u32 i = 0; store && i < store->count && n < max; i++) {
        const ItemRecord *rec = &store->records[i];
        ItemLocationKind k;
        u32 v;
        // A dragged item is left out here because the screen draws it at the cursor instead.
        if (!rec->worn || (i32)i == dragged || !rec->desc.picture[0] || rec->location_kind == ITEM_LOC_NOWHERE ||
            !item_location_resolve(store, i, &k, &v))
            continue;
        snprintf(name, sizeof name, "%s.kvi", rec->desc.picture);
        i32 number = layer_number(rec->desc.picture);
        // After the last layer whose number is not greater.
        u32 at = 0;
        // The scan runs to the end because the numbers need not be in order. With layers 1, 4, 2,
        // 7 a new 3 goes to index 3, after the 2, even though the 4 then lies below it.
        for (u32 j = 0; j < n; j++)
            if (numbers[j] <= number) at = j + 1;
        // Both tails move up one slot to open the gap; the loop's n < max test guarantees the room
        // for it.
        memmove(out + at + 1, out + at, (n - at) * sizeof *out);
        memmove(numbers + at + 1, numbers + at, (n - at) * sizeof *numbers);
        out[at] = DollLayer{lookup(ctx, name), (i32)i};
        numbers[at] = number;
        n++;
    }
    return n;
}

u32 inventory_doll_layers(const InventoryScreen *s, const ItemContext *ctx, DollLayer out[INVENTORY_DOLL_LAYERS])
{
    return build_layers(s, ctx, out, INVENTORY_DOLL_LAYERS);
}

// With no screen passed, nothing counts as dragged, so this is the doll at rest. An entry can be
// null where the lookup found no image.
u32 inventory_doll_images(const ItemContext *ctx, const Image **out, u32 max)
{
    DollLayer layers[INVENTORY_DOLL_LAYERS];
    u32 n = build_layers(nullptr, ctx, layers, INVENTORY_DOLL_LAYERS), k = 0;
    for (u32 i = 0; i < n && k < max; i++) out[k++] = layers[i].image;
    return k;
}

// The name must stay the same as the eye layer's in build_layers, or the face shown here differs
// from the doll's.
const Image *inventory_face_eyes_image(const ItemContext *ctx)
{
    char name[32];
    snprintf(name, sizeof name, "%c%sey%03d.kvi", ctx->female ? 'f' : 'm', ctx->race_code ? ctx->race_code : "",
             ctx->appearance[1]);
    return lookup(ctx, name);
}

// Layers are tried from last to first, the reverse of the drawing order, so the topmost item under
// the point wins.
i32 inventory_doll_hit(const InventoryScreen *s, const ItemContext *ctx, i32 x, i32 y)
{
    DollLayer layers[INVENTORY_DOLL_LAYERS];
    u32 n = inventory_doll_layers(s, ctx, layers);
    for (u32 i = n; i-- > 0;) {
        const Image *img = layers[i].image;
        if (layers[i].item < 0 || !img || !img->pixels) continue;
        i32 px = x - img->x_offset, py = y - img->y_offset;
        if (px < 0 || py < 0 || px >= img->width || py >= img->height) continue;
        // In these images pixel 0 lets the click through to the layer beneath, so an item is hit
        // by its shape and not by its rectangle.
        if (img->kind3 && img->pixels[(u64)py * img->width + px] == 0) continue;
        return layers[i].item;
    }
    return -1;
}

void inventory_draw_item_model(const ItemContext *ctx, i32 item, i32 x0, i32 y0, i32 x1, i32 y1, i32 window_w,
                               i32 window_h, u64 ticks)
{
    // The answer is an object number counted from first_item_model, which has to be taken off
    // again to index model_scales. No model, no scales or a scale of zero or less draws nothing.
    i32 model = inventory_screen_item_model(ctx, item);
    if (model < 0 || !ctx->model_scales) return;
    f32 scale = ctx->model_scales[model - ctx->first_item_model];
    if (scale <= 0) return;
    // This angle wraps every 4096 ticks. Weapons also turn on the third axis at twice that rate:
    // tick 1000 gives 500 and 1000.
    i32 o = (i32)((ticks / 2) % 2048);
    u16 base = ctx->items->records[item].desc.base;
    i32 angles[3] = {0, o, 0};
    if (base <= ITEM_BASE_LAST_WEAPON) angles[0] = o, angles[2] = (i32)(ticks % 2048);
    else if (base >= 25 && base <= 30) angles[0] = o;
    const f32 position[3] = {0, scale / 4, 4 * scale};
    // The box goes from layout units to window units, bands included. In a 1280x720 window the
    // scale is 1.5 and the left band 160, so a 96x64 box at (16, 400) lands at (184, 600) and
    // measures 144x96.
    f32 s = (f32)window_w / 640.0f < (f32)window_h / 480.0f ? (f32)window_w / 640.0f : (f32)window_h / 480.0f;
    i32 x = (i32)((window_w - 640 * s) / 2) + (i32)(x0 * s);
    i32 y = (i32)((window_h - 480 * s) / 2) + (i32)(y0 * s);
    render_draw_object_inset(ctx->renderer, (u32)model, angles, position, 1.8f, 2.0f, x, y, (i32)((x1 - x0) * s),
                             (i32)((y1 - y0) * s), window_h);
}

// A message's text with its first "%d" (or the "%s", "%s", "%d" of the
// spell potion's) filled in; "" when the pattern is not there.
static bool fill_d(const char *text, i32 q, char *out, u32 size)
{
    // The message is copied in pieces around the pattern and never used as a format string itself,
    // so other percent signs in it come through unchanged. On failure out is left untouched for
    // the caller's fallback.
    const char *d = strstr(text, "%d");
    if (!d) return false;
    snprintf(out, size, "%.*s%d%s", (int)(d - text), text, q, d + 2);
    return true;
}

// The three patterns must come in this order, as each search starts after the one before. A
// missing one returns false before anything is written.
static bool fill_ssd(const char *text, const char *a, const char *b, i32 q, char *out, u32 size)
{
    const char *s1 = strstr(text, "%s");
    const char *s2 = s1 ? strstr(s1 + 2, "%s") : nullptr;
    const char *d = s2 ? strstr(s2 + 2, "%d") : nullptr;
    if (!d) return false;
    snprintf(out, size, "%.*s%s%.*s%s%.*s%d%s", (int)(s1 - text), text, a, (int)(s2 - s1 - 2), s1 + 2, b,
             (int)(d - s2 - 2), s2 + 2, q, d + 2);
    return true;
}

// Both buffers must hold size bytes. They are emptied first, so a bad item index leaves two empty
// strings, and longer text is cut to fit.
void inventory_item_text(const ItemContext *ctx, i32 item, char *line1, char *line2, u32 size)
{
    if (size == 0) return;
    line1[0] = line2[0] = 0;
    if (!ctx->items || item < 0 || (u32)item >= ctx->items->count) return;
    const ItemDesc *d = &ctx->items->records[item].desc;
    const MessageTable *m = ctx->messages;
    auto msg = [&](i32 n) { return m ? gx_message(m, (u32)n) : ""; };
    char name[NAME_MAX];
    item_display_name(ctx->catalog, d, name, sizeof name);
    i32 w = item_weight(ctx->catalog, d);
    // The quantity is multiplied in here for numbered items alone; for other kinds the figure from
    // item_weight is used as it comes.
    if (d->base == ITEM_BASE_NUMBERED && d->quantity > 1) w *= d->quantity;
    char weight[64];
    // Weight is counted in halves, so 7 prints as 3.5 and 8 as 4.0.
    snprintf(weight, sizeof weight, "%s %d.%d", msg(MESSAGE_WEIGHT), w / 2, w % 2 ? 5 : 0);
    // 30 of 40 gives 75. A maximum of zero or less counts as 100, which also avoids dividing by
    // zero, and the 64-bit product keeps the multiplication from overflowing.
    i32 p = d->condition_max <= 0 ? 100 : (i32)((i64)d->condition * 100 / d->condition_max);
    if (d->base <= ITEM_BASE_LAST_WEAPON) {
        const WeaponKindRecord *k =
            ctx->catalog && ctx->catalog->tables ? &ctx->catalog->tables->weapon_kinds[d->base] : nullptr;
        // Material 1 adds nothing and each step above adds one to both ends: a 2 to 8 weapon of
        // material 3 shows 4 - 10.
        i32 lo = (k ? k->damage_min : 0) + d->material - 1, hi = (k ? k->damage_max : 0) + d->material - 1;
        snprintf(line1, size, "%s", name);
        snprintf(line2, size, "%s %d - %d  %s %d%%  %s", msg(MESSAGE_DAMAGE), lo, hi, msg(MESSAGE_CONDITION), p, weight);
    } else if (d->base == ITEM_BASE_ARROWS) {
        char *paren = strrchr(name, '(');
        // The name is cut at the space before its last parenthesis, because the second line gives
        // the quantity: "Arrows (12)" becomes "Arrows".
        if (paren && paren > name + 1 && paren[-1] == ' ') paren[-1] = 0;
        snprintf(line1, size, "%s", name);
        snprintf(line2, size, "%s %d  %s %d%%  %s", msg(MESSAGE_QUANTITY), d->quantity, msg(MESSAGE_CONDITION), p,
                 weight);
    } else if (d->base != ITEM_BASE_NUMBERED) {
        snprintf(line1, size, "%s", name);
        snprintf(line2, size, "%s %d%%  %s", msg(MESSAGE_CONDITION), p, weight);
    } else {
        i32 q = d->quantity < 1 ? 1 : d->quantity;
        i32 n = d->number;
        bool done = false;
        if (n == 39 || n == 40) {
            const char *t = msg(n == 39 ? MESSAGE_WATER_POTION : MESSAGE_SP_POTION);
            // A message without "%d" is shown as it stands, so the quantity is then missing but
            // the line is not empty.
            if (!fill_d(t, q, line1, size)) snprintf(line1, size, "%s", t);
            done = true;
        } else if (n >= 1 && n <= (i32)GX_SPELLS && ctx->spells) {
            // Numbers start at 1 and the spell table at 0. If the message lacks its patterns, done
            // stays false and the plain name with its quantity is used.
            done = fill_ssd(msg(MESSAGE_SPELL_POTION), name, ctx->spells[n - 1].name, q, line1, size);
        }
        if (!done) snprintf(line1, size, "%s (%d)", name, q);
        snprintf(line2, size, "%s", weight);
    }
}

static void draw_text_page(const InventoryScreen *s, const ItemContext *ctx)
{
    const Image *back = lookup(ctx, "textbk.kvi");
    // The negated offsets cancel the image's own, which puts the background's corner at the
    // layout's origin.
    if (back) overlay_draw_image(ctx->overlay, back, -back->x_offset, -back->y_offset);
    if (!ctx->font3) return;
    u32 first = 0;
    u32 lines = text_page_lines(&s->text_pages, s->text_page, &first);
    i32 height = overlay_text_line_height(ctx->font3);
    const char *partner1 = ctx->female ? "Mirrel" : "Ilvenna", *partner2 = ctx->female ? "Tosk" : "Corvane";
    for (u32 i = 0; i < lines; i++) {
        char filled[TEXT_LINE_MAX];
        // Names go into a local copy on each draw, so the stored lines keep their placeholders.
        text_substitute_names(s->text_pages.lines[first + i], ctx->player_name ? ctx->player_name : "", partner1,
                              partner2, filled, sizeof filled);
        ui_text(ctx->overlay, ctx->font3, TEXT_X, TEXT_PAGE_TOP + (i32)i * height, filled);
    }
}

static void model_in(const ItemContext *ctx, i32 item, const Box &b, i32 ww, i32 wh, u64 ticks)
{
    inventory_draw_item_model(ctx, item, b.x0, b.y0, b.x1, b.y1, ww, wh, ticks);
}

void inventory_screen_draw(InventoryScreen *s, const ItemContext *ctx, i32 ww, i32 wh, u64 ticks)
{
    if (!s->open || !ctx->overlay) return;
    // The background picture comes first and the overlay is emptied before anything is added to
    // it. An open text page then replaces the whole inventory.
    if (ctx->picture) picture_present(ctx->picture, ww, wh);
    overlay_clear(ctx->overlay);
    if (s->text_open) {
        draw_text_page(s, ctx);
        return;
    }
    Overlay *o = ctx->overlay;
    DollLayer layers[INVENTORY_DOLL_LAYERS];
    u32 n = inventory_doll_layers(s, ctx, layers);
    for (u32 i = 0; i < n; i++)
        if (layers[i].image) overlay_draw_image(o, layers[i].image, 0, 0);
    const ItemStore *store = ctx->items;
    i32 secondary = store ? item_find_secondary(store) : -1;
    i32 arrows = store ? item_find_arrows(store) : -1;
    if (secondary >= 0 && secondary != s->dragged) model_in(ctx, secondary, SECONDARY_BOX, ww, wh, ticks);
    if (arrows >= 0 && arrows != s->dragged) model_in(ctx, arrows, ARROWS_BOX, ww, wh, ticks);
    // Without the test for a negative selection, an empty slot (-1) would equal no selection (-1)
    // and get an outline.
    if (s->selected >= 0 && s->selected == secondary)
        overlay_draw_rect_outline(o, SECONDARY_BOX.x0, SECONDARY_BOX.y0, OUTLINE_W, OUTLINE_H, SELECTED_OUTLINE);
    if (s->selected >= 0 && s->selected == arrows)
        overlay_draw_rect_outline(o, ARROWS_BOX.x0, ARROWS_BOX.y0, OUTLINE_W, OUTLINE_H, SELECTED_OUTLINE);
    if (ctx->font8 && store) {
        i32 armour[ITEM_ARMOUR_SLOTS];
        item_armor_by_slot(store, armour);
        char text[32];
        for (u32 i = 0; i < ITEM_ARMOUR_SLOTS; i++) {
            snprintf(text, sizeof text, "%d", armour[i]);
            overlay_text_draw(o, ctx->font8, FIGURES_X, FIGURES_Y + FIGURES_STEP * (i32)i, text);
        }
        i32 hand = ctx->appearance[3];
        // Integer division gives steps of seven: 15 / 7 is 2, so the text is "4-6".
        snprintf(text, sizeof text, "%d-%d", hand / 7 + 2, hand / 7 + 4);
        overlay_text_draw(o, ctx->font8, DAMAGE_X, DAMAGE_Y, text);
    }
    // One static buffer serves both sides, so each side's list must be drawn before the next call
    // refills it.
    static u32 list[INVENTORY_LIST_MAX];
    for (i32 side = 0; side < 2; side++) {
        // A stack of depth 0 reads its first slot instead of index -1.
        const InventoryPlace &top = s->stacks[side][s->depth[side] > 0 ? s->depth[side] - 1 : 0];
        if (top.kind == ITEM_LOC_ITEM) model_in(ctx, (i32)top.value, CONTAINER_ROWS[side], ww, wh, ticks);
        u32 count = inventory_list(s, ctx, side, list);
        for (i32 row = 0; row < 4; row++) {
            i32 index = s->scroll[side] + row;
            if (index >= (i32)count) break;
            Box b = {LIST_X[side], ROW_Y[row], LIST_X[side] + 96, ROW_Y[row] + 64};
            model_in(ctx, (i32)list[index], b, ww, wh, ticks);
            if ((i32)list[index] == s->selected)
                overlay_draw_rect_outline(o, b.x0, b.y0, OUTLINE_W, OUTLINE_H, SELECTED_OUTLINE);
        }
        if (s->scroll[side] == 0 && ctx->images[6]) overlay_draw_image(o, ctx->images[6], POINT0_X[side], POINT0_Y);
        // The cast keeps count - 4 signed. Three items give -1, so a list shorter than the window
        // shows both end marks at scroll 0.
        if (s->scroll[side] >= (i32)count - 4 && ctx->images[7])
            overlay_draw_image(o, ctx->images[7], POINT1_X[side], POINT1_Y);
    }
    for (u32 i = 0; i < 6; i++)
        if ((s->filters & (1u << i)) && ctx->images[i]) overlay_draw_image(o, ctx->images[i], 0, 0);
    if (ctx->font8 && s->selected >= 0) {
        char l1[LINE_MAX], l2[LINE_MAX];
        inventory_item_text(ctx, s->selected, l1, l2, sizeof l1);
        ui_text(o, ctx->font8, DESCRIPTION_X, DESCRIPTION_Y, l1);
        ui_text(o, ctx->font8, DESCRIPTION_X, DESCRIPTION_Y + 1 + overlay_text_line_height(ctx->font8), l2);
    }
    if (s->dragged >= 0) {
        i32 x = s->mouse_x - DRAG_W / 2, y = s->mouse_y - DRAG_H / 2;
        // The limits 544 and 416 are 640 - 96 and 480 - 64, which keep the whole dragged box
        // inside the layout.
        x = x < 0 ? 0 : x > 544 ? 544 : x;
        y = y < 0 ? 0 : y > 416 ? 416 : y;
        inventory_draw_item_model(ctx, s->dragged, x, y, x + DRAG_W, y + DRAG_H, ww, wh, ticks);
    }
}
