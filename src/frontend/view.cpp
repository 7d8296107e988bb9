#include "frontend/view.h"

#include "frontend/game.h"
#include "frontend/play_overlay.h"
#include "render/gl.h"
#include "render/picture.h"
#include "render/view_rect.h"

void view_draw(int w, int h, f64 t)
{
    if (!g_game.scene.loaded || !g_game.scene.renderer) return;
    ViewRect rect;
    i32 render_w = 0, render_h = 0;
    view_rect(g_game.panels.view_size, g_game.panels.low_resolution, &rect, &render_w, &render_h);
    // What the canvas covers opaquely (the HUD) is not shaded under it.
    g_game.scene.renderer->covered_rows = g_game.overlay ? overlay_covered_rows(g_game.overlay, w, h) : 0;
    // A shrunken view, and the classic look at any size, go through the
    // view rectangle; the enhanced whole screen fills the window.
    if (g_game.panels.view_size < VIEW_SIZE_FULL || g_game.render_settings.classic)
        render_draw_view(g_game.scene.renderer, &g_game.camera, &g_game.render_settings, w, h, t, rect.x, rect.y,
                         rect.w, rect.h, render_w, render_h);
    else
        render_draw_view_full(g_game.scene.renderer, &g_game.camera, &g_game.render_settings, w, h, t);
}

u64 view_key(int w, int h, f64 t)
{
    if (!g_game.scene.loaded || !g_game.scene.renderer) return 0;
    ViewRect rect;
    i32 render_w = 0, render_h = 0;
    view_rect(g_game.panels.view_size, g_game.panels.low_resolution, &rect, &render_w, &render_h);
    // The size the view is drawn at, as view_draw draws it, so that the
    // flats in view are those the picture shows.
    i32 vw = w, vh = h;
    if (g_game.render_settings.classic) {
        vw = render_w;
        vh = render_h;
    } else if (g_game.panels.view_size < VIEW_SIZE_FULL) {
        RenderRect r;
        render_layout_rect(w, h, rect.x, rect.y, rect.w, rect.h, &r);
        vw = r.w;
        vh = r.h;
    }
    u64 key = render_view_key(g_game.scene.renderer, &g_game.camera, &g_game.render_settings, vw, vh, t);
    const i32 layout[4] = {w, h, g_game.panels.view_size, g_game.panels.low_resolution};
    for (i32 v : layout) key = (key ^ (u64)(u32)v) * 0x100000001b3ull;
    return key;
}

void view_warm(int w, int h)
{
    if (!g_game.scene.loaded || !g_game.scene.renderer || w <= 0 || h <= 0) return;
    // What a play frame draws, into the back buffer, waited for and then
    // cleared: the driver compiles each state's code on its first use, so
    // that happens here, during the load, and not in the first frame shown.
    view_draw(w, h, 0);
    if (g_game.overlay) {
        // The HUD on the canvas, so that its blending is drawn too.
        g_game.overlay_dirty = 1;
        play_overlay_draw();
        overlay_present(g_game.overlay, w, h);
        g_game.overlay_dirty = 1;
    }
    render_red_tint(w, h);
    // Reading a pixel back waits for the drawing to be done.
    u8 pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
