// The automap page: the parts of the level's map the player has seen, and
// the player's point and heading on it.
#include <cmath>
#include <cstdlib>

#include "frontend/panels.h"
#include "frontend/ui.h"

static constexpr i32 CELL = 16;
static constexpr u32 BLINK_MS = 440;
static constexpr u32 POINT_RED = 0xFF0000FFu, POINT_GREEN = 0x00F608FFu;

static void plot(Overlay *o, i32 x, i32 y, u32 colour) { overlay_fill_rect(o, x, y, 1, 1, colour); }

// The map image once per run of seen cells in a row, clipped to the run, so
// what was never seen stays the page's own background.
static void draw_seen(Overlay *o, const Image *map, const u8 *seen)
{
    for (u32 row = 0; row < AUTOMAP_ROWS; row++) {
        u32 col = 0;
        while (col < AUTOMAP_COLUMNS) {
            if (!seen[row * AUTOMAP_COLUMNS + col]) {
                col++;
                continue;
            }
            u32 first = col;
            while (col < AUTOMAP_COLUMNS && seen[row * AUTOMAP_COLUMNS + col]) col++;
            overlay_set_clip(o, (i32)first * CELL, (i32)row * CELL, (i32)(col - first) * CELL, CELL);
            overlay_draw_image(o, map, 0, 0);
        }
    }
    overlay_set_clip(o, 0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
}

// sin and cos in the game's fixed point: 2^28 to one, shifted down to 16
// pixels of length.
static i32 heading_component(f64 v) { return (i32)(llround(v * (f64)(1 << 28)) >> 24); }

void panel_automap_draw(const PanelContext *ctx, Overlay *o)
{
    overlay_draw_image(o, ui_image(ctx->resources, "map030.kvi"), 0, 0);
    if (!ctx->automap) return;
    const Image *map = ui_image(ctx->resources, ctx->automap->map_name);
    if (map && ctx->automap_seen) draw_seen(o, map, ctx->automap_seen);

    i32 x, y;
    automap_table_world_to_map(ctx->automap, ctx->player_x, ctx->player_z, &x, &y);
    x = x < 5 ? 5 : x > 635 ? 635 : x;
    y = y < 5 ? 5 : y > 475 ? 475 : y;
    u32 colour = (ctx->ticks / BLINK_MS) % 2 ? POINT_RED : POINT_GREEN;
    for (i32 dx = -3; dx <= 3; dx++) plot(o, x + dx, y, colour);
    for (i32 dy = -4; dy <= 4; dy++) plot(o, x, y + dy, colour);
    f64 a = (f64)ctx->compass * 2 * M_PI / 2048;
    i32 hx = heading_component(sin(a)), hy = -heading_component(cos(a));
    i32 n = abs(hx) > abs(hy) ? abs(hx) : abs(hy);
    for (i32 i = 1; i <= n; i++) plot(o, x + hx * i / n, y + hy * i / n, colour);
}
