// The inventory screen: the player's items on the left, the other side (the
// floor, a chest or shop, an opened container) on the right, the paper doll
// wearing the worn items, the secondary weapon and arrow boxes, the armour
// and damage figures, the selected item's description and a reader for
// books. One InventoryScreen lives in the game record; everything else
// comes through the ItemContext built right before each call. The doll,
// model and description operations serve the HUD, the floor items and the
// creation screens too.
#pragma once

#include <SDL3/SDL.h>

#include "frontend/context.h"
#include "render/text_layout.h"

constexpr u32 INVENTORY_STACK_DEPTH = 16;
constexpr u32 INVENTORY_LIST_MAX = 512;
constexpr u32 INVENTORY_DOLL_LAYERS = 32;
constexpr u8 INVENTORY_ALL_FILTERS = 63;

struct InventoryPlace {
    ItemLocationKind kind;
    u32 value;
};

struct InventoryScreen {
    u8 open;
    InventoryPlace stacks[2][INVENTORY_STACK_DEPTH];  // 0 the player's list, 1 the other side
    i32 depth[2];
    i32 scroll[2];
    u8 filters;  // item categories shown, bits 0..5
    i32 selected;
    i32 dragged;
    u8 pressed;
    i32 press_x, press_y;
    i32 mouse_x, mouse_y;
    u8 changed;  // an item moved or was used up: the floor items are rebuilt
    u8 text_open;
    TextPages text_pages;
    Arena text_arena;
    u32 text_page;
};

struct DollLayer {
    const Image *image;
    i32 item;  // -1 for the body's own layers
};

// ---- inventory_screen.cpp

void inventory_screen_reset(InventoryScreen *screen);
// Opens on a place (ItemLocationKind low, value high) as the right list;
// returns the right list's count.
u32 inventory_screen_begin(InventoryScreen *screen, const ItemContext *ctx, u64 selection);
void inventory_screen_close(InventoryScreen *screen);
// 1 while the screen stays open. Positions are window pixels.
u8 inventory_screen_handle_event(InventoryScreen *screen, const ItemContext *ctx, const SDL_Event *event, i32 window_w,
                                 i32 window_h);
u32 inventory_list(const InventoryScreen *screen, const ItemContext *ctx, i32 side, u32 *out);
// The 66 item model names: the 40 of the tables, then the sigils a..z.
u32 inventory_item_model_names(const ItemTables *tables, char out[][16]);
i32 inventory_screen_item_model(const ItemContext *ctx, i32 item);
i32 inventory_text_advance_cb(void *font, u8 byte);

// ---- inventory_draw.cpp

void inventory_screen_draw(InventoryScreen *screen, const ItemContext *ctx, i32 window_w, i32 window_h, u64 ticks_ms);
u32 inventory_doll_layers(const InventoryScreen *screen, const ItemContext *ctx, DollLayer out[INVENTORY_DOLL_LAYERS]);
u32 inventory_doll_images(const ItemContext *ctx, const Image **out, u32 max);
const Image *inventory_face_eyes_image(const ItemContext *ctx);
// The topmost worn item under a 640x480 point, -1.
i32 inventory_doll_hit(const InventoryScreen *screen, const ItemContext *ctx, i32 x, i32 y);
void inventory_draw_item_model(const ItemContext *ctx, i32 item, i32 x0, i32 y0, i32 x1, i32 y1, i32 window_w,
                               i32 window_h, u64 ticks_ms);
void inventory_item_text(const ItemContext *ctx, i32 item, char *line1, char *line2, u32 size);
