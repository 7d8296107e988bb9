/*
 * Runs the inventory screen: two item lists side by side, the worn items, the filters and a reader
 * for texts. Events are turned into layout points, matched against a table of regions, and end in
 * calls that move, wear or use items in the shared store. Each side keeps a stack of places whose
 * top entry decides what its list shows. Rows, clicks and drawing all go through the same list
 * function, so they agree on which item is where. Whatever changes a list or its scroll must be
 * followed by a clamp of the scroll positions. The screen has to be begun before it takes events.
 */
#include "frontend/inventory_screen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "gamedata/gx_messages.h"
#include "render/overlay.h"

static constexpr i32 LAYOUT_W = 640, LAYOUT_H = 480;
static constexpr i32 ROWS_SHOWN = 4;
static constexpr i32 DRAG_START_SQ = 64;
static constexpr i32 SCROLL_SPLIT_Y = 240;
static constexpr i32 WHEEL_SPLIT_X = 457;
static constexpr f32 FLOOR_REACH = 128.0f;
static constexpr u32 MESSAGE_TEXT_MAX = 159;

typedef u32 InventoryAction;
// The gaps in the values leave room for the added side, row or category, and handlers take these
// back out by subtraction. Side 1, row 3 is 2 + 4 + 2 = 8, so a new action must not fall inside
// such a range.
enum : InventoryAction {
    INV_CONTAINER_ROW,  // + side
    INV_ITEM_ROW = 2,   // + side * 4 + row - 1
    INV_SCROLL = 10,    // + side
    INV_FILTER = 12,    // + category
    INV_DOLL = 18,
    INV_SECONDARY,
    INV_ARROWS,
    INV_EXIT,
    INV_TEXT_BACK,
    INV_TEXT_ON,
    INV_NONE,
};

struct InventoryRegion {
    i32 x0, y0, x1, y1;  // inclusive, 640x480
    InventoryAction action;
};

// The first match wins, and the filters must stay ahead of the doll because they overlap it: (280,
// 10) is filter 0. The first ten entries must also keep their order, five to a side, since
// drop_into_list indexes them by side and row.
static const InventoryRegion REGIONS[] = {
    {320, 32, 416, 96, INV_CONTAINER_ROW},
    {320, 112, 416, 176, INV_ITEM_ROW + 0},
    {320, 192, 416, 256, INV_ITEM_ROW + 1},
    {320, 272, 416, 336, INV_ITEM_ROW + 2},
    {320, 352, 416, 416, INV_ITEM_ROW + 3},
    {464, 32, 560, 96, INV_CONTAINER_ROW + 1},
    {464, 112, 560, 176, INV_ITEM_ROW + 4},
    {464, 192, 560, 256, INV_ITEM_ROW + 5},
    {464, 272, 560, 336, INV_ITEM_ROW + 6},
    {464, 352, 560, 416, INV_ITEM_ROW + 7},
    {430, 102, 451, 431, INV_SCROLL},
    {575, 102, 596, 431, INV_SCROLL + 1},
    {272, 8, 327, 26, INV_FILTER + 0},
    {329, 8, 384, 26, INV_FILTER + 1},
    {385, 8, 440, 26, INV_FILTER + 2},
    {441, 8, 496, 26, INV_FILTER + 3},
    {497, 8, 552, 26, INV_FILTER + 4},
    {553, 8, 608, 26, INV_FILTER + 5},
    {1, 1, 299, 389, INV_DOLL},
    {16, 400, 112, 464, INV_SECONDARY},
    {128, 400, 224, 464, INV_ARROWS},
    {582, 424, 630, 474, INV_EXIT},
};

// The reader's own three regions.
static const InventoryRegion TEXT_REGIONS[] = {
    {598, 79, 620, 119, INV_TEXT_BACK},
    {598, 362, 620, 401, INV_TEXT_ON},
    {582, 424, 630, 474, INV_EXIT},
};

// The list columns' drop band: rows and the gaps between them.
static const InventoryRegion LIST_COLUMNS[2] = {{320, 32, 416, 416, INV_NONE}, {464, 32, 560, 416, INV_NONE}};

static bool inside(const InventoryRegion &r, i32 x, i32 y)
{
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

static InventoryAction action_at(const InventoryRegion *table, u32 count, i32 x, i32 y)
{
    for (u32 i = 0; i < count; i++)
        if (inside(table[i], x, y)) return table[i].action;
    return INV_NONE;
}

// Window pixels to the centred 640x480 layout.
static void to_layout(i32 window_w, i32 window_h, f32 x, f32 y, i32 *out_x, i32 *out_y)
{
    f32 s = std::min((f32)window_w / LAYOUT_W, (f32)window_h / LAYOUT_H);
    // A window without size would otherwise lead to a division by zero.
    if (s <= 0) s = 1;
    *out_x = (i32)((x - (window_w - LAYOUT_W * s) / 2) / s);
    *out_y = (i32)((y - (window_h - LAYOUT_H * s) / 2) / s);
}

static void post_message(const ItemContext *ctx, i32 number)
{
    // A missing table and an empty message look alike from here on, and neither posts anything.
    const char *text = ctx->messages ? gx_message(ctx->messages, (u32)number) : "";
    if (text[0] && ctx->post_message) ctx->post_message(ctx->user, text);
}

static i32 strength_of(const ItemContext *ctx)
{
    const Character *c = ctx->character;
    // With no character the answer is the largest i32, not 0, which would read as having no
    // strength at all.
    if (!c) return INT32_MAX;
    return c->attributes[ATTR_STRENGTH] + c->bonuses[ATTR_STRENGTH];
}

// The category bit an item needs among the filters.
static u8 category_of(const ItemDesc *d)
{
    if (d->base == ITEM_BASE_NUMBERED) return 4;
    if (d->base == ITEM_BASE_SIGIL) return 5;
    // The order of these tests decides the category. A magic weapon falls under 1 and not 0, while
    // numbered items and sigils have already been taken out whatever their magic.
    if (d->magic != 0) return 1;
    if (d->base <= ITEM_BASE_LAST_WEAPON || d->base == ITEM_BASE_ARROWS) return 0;
    if (d->base == ITEM_BASE_MAGIC) return 3;
    return 2;
}

void inventory_screen_reset(InventoryScreen *s)
{
    // The arena must be freed before memset wipes its pointers. Zero is a valid item index, so the
    // selection and the drag need -1 set by hand afterwards.
    arena_free(&s->text_arena);
    memset(s, 0, sizeof *s);
    s->filters = INVENTORY_ALL_FILTERS;
    s->selected = -1;
    s->dragged = -1;
}

// The buffer out must hold INVENTORY_LIST_MAX entries, even if few are kept, because the
// unfiltered list is written there first and then thinned in place. A bad side or an empty stack
// gives 0.
u32 inventory_list(const InventoryScreen *s, const ItemContext *ctx, i32 side, u32 *out)
{
    if (!ctx->items || side < 0 || side > 1 || s->depth[side] < 1) return 0;
    const ItemStore *store = ctx->items;
    const InventoryPlace &at = s->stacks[side][s->depth[side] - 1];
    u32 total = item_list_at(store, at.kind, at.value, out, INVENTORY_LIST_MAX);
    // The total can be larger than what fitted into out, so reading stops at the buffer's size.
    u32 n = std::min(total, INVENTORY_LIST_MAX), kept = 0;
    for (u32 i = 0; i < n; i++) {
        u32 item = out[i];
        const ItemRecord *r = &store->records[item];
        // Dragged, worn and secondary items are drawn elsewhere on the screen and would otherwise
        // show up twice.
        if ((i32)item == s->dragged || r->worn || r->secondary) continue;
        // Floor items out of reach are hidden, apart from the one named by floor_item. Without a
        // body there is nothing to measure from, so they all stay.
        if (at.kind == ITEM_LOC_FLOOR && (i32)item != ctx->floor_item && ctx->body &&
            item_distance_approx(r->x - ctx->body->x, r->y - ctx->body->y, r->z - ctx->body->z) > FLOOR_REACH)
            continue;
        ItemLocationKind k;
        u32 v;
        bool mine = item_location_resolve(store, item, &k, &v);
        bool container = ctx->catalog && item_is_container(ctx->catalog, &r->desc);
        // Containers ignore the filters, so the way into them stays visible. The filters also pass
        // over items whose location does not resolve.
        if (mine && !container && !(s->filters & (1u << category_of(&r->desc)))) continue;
        // kept never runs ahead of i, so writing into the list being read is harmless.
        out[kept++] = item;
    }
    return kept;
}

static void clamp_scrolls(InventoryScreen *s, const ItemContext *ctx)
{
    static u32 lists[INVENTORY_LIST_MAX];
    for (i32 side = 0; side < 2; side++) {
        i32 n = (i32)inventory_list(s, ctx, side, lists);
        // Six items in four rows allow a scroll of 0 to 2; four or fewer allow just 0.
        i32 most = std::max(n - ROWS_SHOWN, 0);
        s->scroll[side] = std::clamp(s->scroll[side], 0, most);
    }
}

u32 inventory_screen_begin(InventoryScreen *s, const ItemContext *ctx, u64 selection)
{
    // The filters are the one setting that lasts from one opening to the next, so they are saved
    // across the memset. The struct must have been reset once before, as its arena is freed here.
    u8 filters = s->filters;
    arena_free(&s->text_arena);
    memset(s, 0, sizeof *s);
    s->filters = filters;
    s->open = 1;
    s->selected = -1;
    s->dragged = -1;
    s->stacks[0][0] = InventoryPlace{ITEM_LOC_CARRIED, 0};
    // The low 32 bits of selection hold the kind and the high 32 the value: 0x0000000500000002
    // means kind 2, value 5. This place becomes the right side's root, and the return value is the
    // length of its list.
    s->stacks[1][0] = InventoryPlace{(ItemLocationKind)(selection & 0xFFFFFFFFu), (u32)(selection >> 32)};
    s->depth[0] = s->depth[1] = 1;
    clamp_scrolls(s, ctx);
    static u32 lists[INVENTORY_LIST_MAX];
    return inventory_list(s, ctx, 1, lists);
}

// The pages were built in the arena, so they are cleared together with it; nothing may read them
// afterwards.
static void close_text(InventoryScreen *s)
{
    arena_free(&s->text_arena);
    s->text_open = 0;
    s->text_pages = TextPages{};
    s->text_page = 0;
}

void inventory_screen_close(InventoryScreen *s)
{
    if (s->text_open) close_text(s);
    s->text_open = 0;
    s->open = 0;
    s->selected = -1;
    s->dragged = -1;
    s->pressed = 0;
}

// The font arrives as the untyped pointer that show_text gives to text_paginate, so it must be a
// Font.
i32 inventory_text_advance_cb(void *font, u8 byte)
{
    return overlay_text_char_advance((const Font *)font, byte);
}

// A message of the table with its first three "%d" filled in.
static void post_use_message(const ItemContext *ctx, const ItemUseMessage *m)
{
    const char *text = ctx->messages ? gx_message(ctx->messages, (u32)m->message) : "";
    char out[MESSAGE_TEXT_MAX + 1];
    u32 n = 0, args = 0;
    for (const char *p = text; *p && n < MESSAGE_TEXT_MAX; p++) {
        // A fourth "%d" has no argument left and is copied as plain text.
        if (p[0] == '%' && p[1] == 'd' && args < 3) {
            n += (u32)snprintf(out + n, sizeof out - n, "%d", m->args[args++]);
            // snprintf returns the length it wanted, not what it wrote. At n = 158 the number 1234
            // would make n 162, past the buffer, so it is pulled back to 159, where the closing
            // zero still fits.
            if (n > MESSAGE_TEXT_MAX) n = MESSAGE_TEXT_MAX;
            p++;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = 0;
    if (out[0] && ctx->post_message) ctx->post_message(ctx->user, out);
}

static void show_text(InventoryScreen *s, const ItemContext *ctx, i32 number)
{
    u64 length = 0;
    const u8 *text = ctx->book_text ? ctx->book_text(ctx->user, number, &length) : nullptr;
    // Without a text or a font the inventory stays as it was, and a page already built is not
    // thrown away.
    if (!text || !ctx->font3) return;
    arena_free(&s->text_arena);
    arena_init(&s->text_arena, 0);
    Status st = text_paginate(text, length, inventory_text_advance_cb, (void *)ctx->font3,
                              overlay_text_line_height(ctx->font3), &s->text_arena, &s->text_pages);
    // A failed pagination may leave part of its work in the arena; closing frees that, and
    // text_open is not set until the pages are complete.
    if (st != STATUS_OK) {
        close_text(s);
        return;
    }
    s->text_open = 1;
    s->text_page = 0;
}

static void use_item(InventoryScreen *s, const ItemContext *ctx, u32 item)
{
    if (!ctx->character) return;
    ItemUseResult r;
    item_use(&r, ctx->items, ctx->catalog, item, ctx->character, ctx->spells, ctx->now);
    // The count is also checked against the array's size, so a larger one cannot read past the
    // messages.
    for (i32 i = 0; i < r.message_count && i < (i32)ITEM_USE_MESSAGES; i++) post_use_message(ctx, &r.messages[i]);
    if (r.action == ITEM_USE_SHOW_TEXT) show_text(s, ctx, r.text);
    if (r.cast_spell && ctx->cast_item_spell) ctx->cast_item_spell(ctx->user, r.cast_spell);
    if (r.action == ITEM_USE_MESSAGES_SHOWN) {
        s->changed = 1;
        // An item that was used up sits nowhere, so its index must not stay selected.
        if (s->selected == (i32)item && ctx->items->records[item].location_kind == ITEM_LOC_NOWHERE) s->selected = -1;
        clamp_scrolls(s, ctx);
    }
}

// A double click on row 0 (the container row) or an item row 1..4.
static void activate_row(InventoryScreen *s, const ItemContext *ctx, i32 side, i32 row)
{
    if (row == 0) {
        // The root place is never popped, which keeps depth - 1 a valid index for the lists.
        if (s->depth[side] > 1) s->depth[side]--;
        s->scroll[side] = 0;
        s->selected = -1;
        return;
    }
    static u32 list[INVENTORY_LIST_MAX];
    u32 n = inventory_list(s, ctx, side, list);
    // Row 1 is the first item row, so with a scroll of 3 it means list entry 3.
    i32 index = row + s->scroll[side] - 1;
    if (index < 0 || (u32)index >= n) return;
    u32 item = list[index];
    if (ctx->catalog && item_is_container(ctx->catalog, &ctx->items->records[item].desc)) {
        // In a full stack the container is not entered, though the scroll and the selection are
        // reset all the same.
        if (s->depth[side] <= (i32)INVENTORY_STACK_DEPTH - 1)
            s->stacks[side][s->depth[side]++] = InventoryPlace{ITEM_LOC_ITEM, item};
        s->scroll[side] = 0;
        s->selected = -1;
        return;
    }
    use_item(s, ctx, item);
}

// The item shown on a row of a list, -1.
static i32 item_on_row(const InventoryScreen *s, const ItemContext *ctx, i32 side, i32 row)
{
    static u32 list[INVENTORY_LIST_MAX];
    u32 n = inventory_list(s, ctx, side, list);
    i32 index = row + s->scroll[side] - 1;
    return index >= 0 && (u32)index < n ? (i32)list[index] : -1;
}

static void report(InventoryScreen *s, const ItemContext *ctx, i32 result)
{
    if (result == ITEM_WEAR_OK) s->changed = 1;
    else if (result == ITEM_WEAR_NOT_ALLOWED) post_message(ctx, MESSAGE_NOT_ALLOWED);
    else if (result == ITEM_WEAR_TOO_HEAVY) post_message(ctx, MESSAGE_TOO_HEAVY);
    else if (result == ITEM_WEAR_NO_ARROWS) post_message(ctx, MESSAGE_NEED_ARROWS);
}

// Opened containers that no longer lie where the stack says are closed.
static void cut_stacks(InventoryScreen *s, const ItemStore *store)
{
    // Entry 0 is a root place and not an opened container, so checking starts at 1.
    for (i32 side = 0; side < 2; side++)
        for (i32 i = 1; i < s->depth[side]; i++) {
            u32 c = s->stacks[side][i].value;
            const InventoryPlace &below = s->stacks[side][i - 1];
            // Carried items are matched by kind alone, other places by their value too. Each
            // container has to lie in the place one step below it in the stack.
            bool there = c < store->count && store->records[c].location_kind == below.kind &&
                         (below.kind == ITEM_LOC_CARRIED || store->records[c].location_value == below.value);
            if (!there) {
                // Whatever was opened inside a missing container goes with it, so the first gap
                // ends the check.
                s->depth[side] = i;
                break;
            }
        }
}

static void drop_into_list(InventoryScreen *s, const ItemContext *ctx, u32 item, i32 side, i32 y)
{
    // The default is the place the list shows at the moment; a container under the cursor replaces
    // it below.
    InventoryPlace target = s->stacks[side][s->depth[side] - 1];
    for (i32 row = 1; row <= ROWS_SHOWN; row++) {
        // The column's own left edge stands in for x, so just the height decides the row.
        if (!inside(REGIONS[(side ? 5 : 0) + row], LIST_COLUMNS[side].x0, y)) continue;
        i32 shown = item_on_row(s, ctx, side, row);
        // The item itself is ruled out so that a container is not moved into itself.
        if (shown >= 0 && (u32)shown != item && ctx->catalog &&
            item_is_container(ctx->catalog, &ctx->items->records[shown].desc))
            target = InventoryPlace{ITEM_LOC_ITEM, (u32)shown};
    }
    i32 r = item_move(ctx->items, ctx->catalog, item, target.kind, target.value, ctx->drop, strength_of(ctx));
    if (r == ITEM_MOVE_MOVED) {
        s->changed = 1;
        if (target.kind == ITEM_LOC_FLOOR) {
            // The item's record tells where it really came to lie, which need not be the place
            // asked for. The side starts again from there with a stack of one.
            const ItemRecord *rec = &ctx->items->records[item];
            s->stacks[side][0] = InventoryPlace{rec->location_kind, rec->location_value};
            s->depth[side] = 1;
        }
    } else if (r == ITEM_MOVE_MERGED) {
        s->changed = 1;
        // After a merge the quantity lives on in another record, so this index is dropped from the
        // selection.
        if (s->selected == (i32)item) s->selected = -1;
        post_message(ctx, MESSAGE_STACKED);
    } else if (r == ITEM_MOVE_TOO_HEAVY) {
        post_message(ctx, MESSAGE_TOO_HEAVY);
    }
    // The moved item may itself have been an open container on either side.
    cut_stacks(s, ctx->items);
}

static void button_up(InventoryScreen *s, const ItemContext *ctx, i32 x, i32 y)
{
    s->pressed = 0;
    if (s->dragged < 0) return;
    u32 item = (u32)s->dragged;
    // Ending the drag first means that each way out of this function leaves no drag behind, and
    // that the lists built below include the item again.
    s->dragged = -1;
    if (item >= ctx->items->count) return;
    const ItemDesc *d = &ctx->items->records[item].desc;
    InventoryAction a = action_at(REGIONS, sizeof REGIONS / sizeof REGIONS[0], x, y);
    bool handled = true;
    if (a == INV_SECONDARY) {
        // Anything that is not a weapon is ignored here without a message, but the drop still
        // counts as handled.
        if (d->base <= ITEM_BASE_LAST_WEAPON) report(s, ctx, item_set_secondary(ctx->items, item));
    } else if (a == INV_ARROWS) {
        if (d->base == ITEM_BASE_ARROWS)
            report(s, ctx, item_wear(ctx->items, ctx->catalog, item, ctx->class_limits, strength_of(ctx)));
    } else if (a == INV_DOLL) {
        report(s, ctx, item_wear(ctx->items, ctx->catalog, item, ctx->class_limits, strength_of(ctx)));
    } else if (inside(LIST_COLUMNS[0], x, y) || inside(LIST_COLUMNS[1], x, y)) {
        drop_into_list(s, ctx, item, inside(LIST_COLUMNS[0], x, y) ? 0 : 1, y);
    } else {
        handled = false;
    }
    // Outside all targets the item was never moved in the store, so ending the drag is enough to
    // put it back.
    if (!handled) return;
    if (item_unwield_empty_bow(ctx->items)) s->changed = 1;
    clamp_scrolls(s, ctx);
}

// The 0 it returns is the closed answer of inventory_screen_handle_event, so callers can pass it
// straight on.
static u8 close_screen(InventoryScreen *s)
{
    if (s->text_open) close_text(s);
    s->open = 0;
    s->selected = s->dragged = -1;
    s->pressed = 0;
    return 0;
}

static void button_down(InventoryScreen *s, const ItemContext *ctx, i32 x, i32 y, bool double_click, u8 *open,
                        bool only_this_filter)
{
    s->press_x = x;
    s->press_y = y;
    InventoryAction a = action_at(REGIONS, sizeof REGIONS / sizeof REGIONS[0], x, y);
    if (a == INV_CONTAINER_ROW || a == INV_CONTAINER_ROW + 1) {
        if (double_click) activate_row(s, ctx, (i32)(a - INV_CONTAINER_ROW), 0);
        else s->pressed = 0;
    } else if (a >= INV_ITEM_ROW && a < INV_ITEM_ROW + 8) {
        // Action 8 gives 8 - 2 = 6, so side 6 / 4 = 1 and row 6 % 4 + 1 = 3.
        i32 side = (i32)(a - INV_ITEM_ROW) / 4, row = (i32)(a - INV_ITEM_ROW) % 4 + 1;
        if (double_click) {
            activate_row(s, ctx, side, row);
        } else {
            i32 item = item_on_row(s, ctx, side, row);
            // A click on an empty row keeps the old selection but clears pressed; otherwise moving
            // the mouse would start dragging that old item.
            if (item >= 0) s->selected = item;
            s->pressed = item >= 0;
        }
    } else if (a == INV_DOLL || a == INV_SECONDARY || a == INV_ARROWS) {
        if (double_click) return;
        i32 item = a == INV_DOLL ? inventory_doll_hit(s, ctx, x, y)
                   : a == INV_SECONDARY ? item_find_secondary(ctx->items)
                                        : item_find_arrows(ctx->items);
        if (item >= 0) {
            s->selected = item;
            s->pressed = 1;
        }
    } else if (a == INV_EXIT) {
        *open = close_screen(s);
    } else if (a == INV_SCROLL || a == INV_SCROLL + 1) {
        // The upper part of the bar scrolls up a row and the lower part down one; the clamp takes
        // care of the ends.
        s->scroll[a - INV_SCROLL] += y < SCROLL_SPLIT_Y ? -1 : 1;
        clamp_scrolls(s, ctx);
    } else if (a >= INV_FILTER && a < INV_FILTER + 6) {
        u8 bit = (u8)(1u << (a - INV_FILTER));
        // With Shift or Ctrl held this category becomes the sole one shown. Otherwise its bit
        // flips: 111111 with category 2 becomes 111011.
        s->filters = only_this_filter ? bit : (u8)(s->filters ^ bit);
        clamp_scrolls(s, ctx);
    }
}

static void text_event(InventoryScreen *s, const SDL_Event *e, i32 x, i32 y)
{
    u32 pages = s->text_pages.page_count;
    auto back = [&] {
        if (s->text_page > 0) s->text_page--;
    };
    auto on = [&] {
        // Stops on the last page, and does nothing when there are no pages.
        if (s->text_page + 1 < pages) s->text_page++;
    };
    if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN && e->button.button == SDL_BUTTON_LEFT) {
        InventoryAction a = action_at(TEXT_REGIONS, sizeof TEXT_REGIONS / sizeof TEXT_REGIONS[0], x, y);
        if (a == INV_TEXT_BACK) back();
        else if (a == INV_TEXT_ON) on();
        else if (a == INV_EXIT) close_text(s);
    } else if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat) {
        SDL_Keycode k = e->key.key;
        if (k == SDLK_ESCAPE) close_text(s);
        else if (k == SDLK_PAGEUP || k == SDLK_LEFT || k == SDLK_UP) back();
        else if (k == SDLK_PAGEDOWN || k == SDLK_DOWN || k == SDLK_SPACE || k == SDLK_RIGHT) on();
    }
}

u8 inventory_screen_handle_event(InventoryScreen *s, const ItemContext *ctx, const SDL_Event *e, i32 window_w,
                                 i32 window_h)
{
    if (!s->open) return 0;
    if (!ctx->items) return 1;
    // Events without a position, such as keys and the wheel, keep the last known mouse point.
    i32 x = s->mouse_x, y = s->mouse_y;
    if (e->type == SDL_EVENT_MOUSE_MOTION) to_layout(window_w, window_h, e->motion.x, e->motion.y, &x, &y);
    if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || e->type == SDL_EVENT_MOUSE_BUTTON_UP)
        to_layout(window_w, window_h, e->button.x, e->button.y, &x, &y);
    if (s->text_open) {
        // The reader takes every event while it is open. The answer is 1 even when the event
        // closes it, because the inventory behind it is still open.
        text_event(s, e, x, y);
        return 1;
    }
    u8 open = 1;
    switch (e->type) {
    case SDL_EVENT_KEY_DOWN:
        if (e->key.repeat) break;
        if (e->key.key == SDLK_ESCAPE) return close_screen(s);
        if (e->key.key == SDLK_PAGEDOWN) s->scroll[0] += 4;
        else if (e->key.key == SDLK_PAGEUP) s->scroll[0] -= 4;
        else if (e->key.key == SDLK_DOWN) s->scroll[0] += 1;
        else if (e->key.key == SDLK_UP) s->scroll[0] -= 1;
        // The keys add and subtract freely: page up from row 1 gives -3, which becomes 0 here.
        clamp_scrolls(s, ctx);
        break;
    case SDL_EVENT_MOUSE_MOTION: {
        s->mouse_x = x;
        s->mouse_y = y;
        i32 dx = x - s->press_x, dy = y - s->press_y;
        // A drag begins once the mouse is more than 8 layout units from the press point: a move of
        // (8, 0) gives 64 and is not enough, (6, 6) gives 72 and is. Smaller moves remain clicks.
        if (s->pressed && s->dragged < 0 && s->selected != -1 && dx * dx + dy * dy > DRAG_START_SQ)
            s->dragged = s->selected;
        break;
    }
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        if (e->button.button != SDL_BUTTON_LEFT) break;
        button_down(s, ctx, x, y, e->button.clicks > 1, &open, (SDL_GetModState() & (SDL_KMOD_SHIFT | SDL_KMOD_CTRL)) != 0);
        break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
        if (e->button.button != SDL_BUTTON_LEFT) break;
        s->mouse_x = x;
        s->mouse_y = y;
        button_up(s, ctx, x, y);
        break;
    case SDL_EVENT_MOUSE_WHEEL:
        // A positive wheel y means scrolling up, hence the subtraction. The side is chosen by the
        // last mouse position, split between the two columns.
        s->scroll[s->mouse_x > WHEEL_SPLIT_X ? 1 : 0] -= (i32)e->wheel.y;
        clamp_scrolls(s, ctx);
        break;
    default:
        break;
    }
    return open;
}

u32 inventory_item_model_names(const ItemTables *tables, char out[][16])
{
    for (u32 i = 0; i < GX_ITEM_MODELS; i++) snprintf(out[i], 16, "%s", tables ? tables->model_names[i] : "");
    // The sigil models follow the table's models, lettered from "sigila.3d" on, so out needs
    // ITEM_MODEL_COUNT entries. Without tables the first part is filled with empty names and the
    // sigils keep their places.
    for (u32 i = 0; i < ITEM_SIGIL_MODELS; i++) snprintf(out[GX_ITEM_MODELS + i], 16, "sigil%c.3d", 'a' + i);
    return ITEM_MODEL_COUNT;
}

i32 inventory_screen_item_model(const ItemContext *ctx, i32 item)
{
    // Any caller may pass -1 for no item. A missing renderer or unloaded models also answer -1,
    // which the drawing code takes as nothing to draw.
    if (!ctx->items || item < 0 || (u32)item >= ctx->items->count || !ctx->renderer || ctx->first_item_model < 0)
        return -1;
    return item_model_object(ctx->catalog, &ctx->items->records[item].desc, ctx->first_item_model);
}
