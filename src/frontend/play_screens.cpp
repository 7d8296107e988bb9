// The screens open over play (the inventory, the save screen, the panel
// pages, the spell book): their frames over what stands behind them, and
// their events with what those ask of the rest of the game.
#include <cstdio>
#include <cstring>

#include "core/path.h"
#include "frontend/app.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/main_loop_local.h"
#include "frontend/modes.h"
#include "frontend/play_dialogue.h"
#include "frontend/play_overlay.h"
#include "frontend/savegame_game.h"
#include "frontend/view.h"
#include "render/gl.h"
#include "render/view_rect.h"

static void draw_messages_from(i32 y)
{
    messages_expire(g_game.message_list, &g_game.overlay_dirty, SDL_GetTicks());
    if (g_game.fonts_ok)
        messages_draw_from(g_game.message_list, g_game.overlay, &g_game.fonts[0], &g_game.fonts[2], y);
}

static void draw_messages() { draw_messages_from(MESSAGES_TOP); }

// A page with nothing behind it: the window black.
static void screen_black(int w, int h)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

static u64 key_mix(u64 key, u64 value)
{
    return (key ^ value) * 0x100000001b3ull;
}

bool play_screens_compose(PlayScreenFrame *f, int w, int h, f64 t)
{
    *f = PlayScreenFrame{};
    if (!g_game.overlay) return false;
    // The inventory and the dialogue draw with the GL as they go (turning
    // models, talking heads): drawn every frame.
    if (g_game.inventory_screen.open) {
        f->screen = PLAY_SCREEN_INVENTORY;
        play_clock_stop(&g_game.play);
        return true;
    }
    if (g_game.savescreen.open) {
        f->screen = PLAY_SCREEN_SAVE;
        play_clock_stop(&g_game.play);
        SavescreenContext ctx;
        context_build_savescreen(&ctx);
        overlay_clear(g_game.overlay);
        savescreen_draw(&g_game.savescreen, &ctx, g_game.overlay);
        draw_messages();
    } else if (g_game.talkscreen.open) {
        f->screen = PLAY_SCREEN_DIALOGUE;
        play_clock_stop(&g_game.play);
        return true;
    } else if (g_game.spellbook_screen.open && g_game.panels.state == PANEL_NONE) {
        f->screen = PLAY_SCREEN_SPELLBOOK;
        // The world waits while a spell is chosen, as behind every screen.
        play_clock_stop(&g_game.play);
        g_game.overlay_dirty = 1;
        play_overlay_draw();
        SpellbookContext ctx;
        context_build_spellbook(&ctx);
        spellbook_draw(&g_game.spellbook_screen, &ctx);
        f->view_key = view_key(w, h, t);
    } else if (g_game.panels.state != PANEL_NONE) {
        f->screen = PLAY_SCREEN_PANEL;
        play_clock_stop(&g_game.play);
        PanelContext ctx;
        context_build_panels(&ctx);
        f->backdrop = panel_view_backdrop(&g_game.panels, f->rect);
        overlay_clear(g_game.overlay);
        if (f->backdrop == 1) {
            view_draw_border(g_game.panels.view_size, g_game.panels.low_resolution,
                             g_game.resources ? res_get_image_first(g_game.resources, "backscrn.kvi") : nullptr,
                             g_game.overlay);
            f->view_key = view_key(w, h, t);
        } else if (f->backdrop == 2) {
            // The preview's own small view: its rectangle stands for its size.
            f->view_key = view_key(f->rect[2], f->rect[3], t);
            for (i32 v : f->rect) f->view_key = key_mix(f->view_key, (u32)v);
        }
        panel_draw(&g_game.panels, &ctx, g_game.overlay);
        draw_messages();
    } else {
        return false;
    }
    // Back in play the overlay is drawn again without the screen.
    f->keyed = true;
    f->key = key_mix(key_mix(key_mix(f->view_key, (u64)f->screen), (u64)f->backdrop), overlay_settle(g_game.overlay));
    g_game.overlay_dirty = 1;
    return true;
}

void play_screens_present(const PlayScreenFrame *f, int w, int h, f64 t)
{
    switch (f->screen) {
    case PLAY_SCREEN_INVENTORY: {
        ItemContext items;
        context_build_items(&items);
        inventory_screen_draw(&g_game.inventory_screen, &items, w, h, SDL_GetTicks());
        draw_messages();
        break;
    }
    case PLAY_SCREEN_DIALOGUE:
        play_dialogue_frame(w, h);
        // The talk's own line stands where messages begin: they go under it.
        draw_messages_from(g_game.talkscreen.text_bottom);
        break;
    case PLAY_SCREEN_SAVE:
        screen_black(w, h);
        break;
    case PLAY_SCREEN_SPELLBOOK:
        view_draw(w, h, t);
        break;
    case PLAY_SCREEN_PANEL:
        if (f->backdrop == 1)
            view_draw(w, h, t);
        else if (f->backdrop == 2 && g_game.scene.loaded && g_game.scene.renderer)
            render_draw_view_preview(g_game.scene.renderer, &g_game.camera, &g_game.render_settings, w, h, t,
                                     f->rect[0], f->rect[1], f->rect[2], f->rect[3]);
        else
            screen_black(w, h);
        break;
    default:
        return;
    }
    overlay_present(g_game.overlay, w, h);
    g_game.overlay_dirty = 1;
}

// The layout point of a motion or button event, (0, 0) for others.
void event_layout_point(const SDL_Event *e, i32 *x, i32 *y)
{
    *x = *y = 0;
    if (e->type == SDL_EVENT_MOUSE_MOTION)
        input_window_to_virtual(g_game.window, e->motion.x, e->motion.y, x, y);
    else if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || e->type == SDL_EVENT_MOUSE_BUTTON_UP)
        input_window_to_virtual(g_game.window, e->button.x, e->button.y, x, y);
}

// The save screen over play; the mouse stays free while it is open. The
// save's thumbnail is the next play frame as the player sees it, HUD and
// all, so the save screen opens only once that frame is drawn.
static void savescreen_enter(SavescreenMode mode)
{
    if (!g_game.overlay) {
        mouse_restore();
        return;
    }
    if (mode == SAVESCREEN_SAVE) {
        g_game.thumbnail_request = 1;
        return;
    }
    SavescreenContext ctx;
    context_build_savescreen(&ctx);
    savescreen_open(&g_game.savescreen, &ctx, mode);
    g_game.overlay_dirty = 1;
}

void play_thumbnail_frame_done()
{
    if (!g_game.thumbnail_request) return;
    g_game.thumbnail_request = 0;
    savegame_take_thumbnail();
    if (g_game.window) SDL_StartTextInput(g_game.window);
    SavescreenContext ctx;
    context_build_savescreen(&ctx);
    savescreen_open(&g_game.savescreen, &ctx, SAVESCREEN_SAVE);
    g_game.overlay_dirty = 1;
}

void savescreen_event(const SDL_Event *e)
{
    i32 x, y;
    event_layout_point(e, &x, &y);
    SavescreenContext ctx;
    context_build_savescreen(&ctx);
    SavescreenResult r = savescreen_handle_event(&g_game.savescreen, &ctx, e, x, y);
    g_game.overlay_dirty = 1;
    if (g_game.savescreen.open) return;
    if (g_game.window) SDL_StopTextInput(g_game.window);
    mouse_restore();
    if (r == SAVESCREEN_DO_SAVE) {
        savegame_save(g_game.savescreen.selected, g_game.savescreen.typed_name);
    } else if (r == SAVESCREEN_DO_LOAD) {
        char text[PATH_BUFFER_SIZE];
        if (g_game.savescreen.old_saves) snprintf(text, sizeof text, "%d", g_game.savescreen.selected);
        else savescreen_slot_folder(ctx.saves_folder ? ctx.saves_folder : "", g_game.savescreen.selected, text, sizeof text);
        if (!savegame_load(text)) game_post_message("The saved game cannot be loaded.");
    }
}

static void panel_command(PanelCommand command)
{
    switch (command) {
    case PANEL_CMD_RESUME:
        mouse_restore();
        break;
    case PANEL_CMD_INVENTORY:
        inventory_open_on_floor();
        break;
    case PANEL_CMD_TOGGLE_HUD:
        g_game.hud.hidden = !g_game.hud.hidden;
        break;
    case PANEL_CMD_VOLUME:
        g_game.sound.music_volume = (f32)g_game.panels.volume[1] / PANEL_VOLUME_MAX;
        g_game.sound.effects_volume = (f32)g_game.panels.volume[0] / PANEL_VOLUME_MAX;
        if (g_game.audio) audio_set_music_gain(g_game.audio, g_game.sound.music_volume);
        break;
    case PANEL_CMD_TITLE:
        if (g_game.window) SDL_SetWindowTitle(g_game.window, "Velmorane");
        title_enter();
        break;
    case PANEL_CMD_QUIT:
        quit_game();
        break;
    case PANEL_CMD_LOAD_SCREEN:
    case PANEL_CMD_SAVE_SCREEN:
        savescreen_enter(command == PANEL_CMD_SAVE_SCREEN ? SAVESCREEN_SAVE : SAVESCREEN_LOAD);
        break;
    case PANEL_CMD_SETTINGS_CHANGED:
    case PANEL_CMD_CONTROLS_CHANGED:
        app_settings_write();
        app_double_click_hint();
        break;
    default:
        break;
    }
}

// An event for the open panel page; rows the player rebinds are marked, so
// that with --keys only they replace what settings.ini held.
void panel_event(const SDL_Event *e)
{
    i32 x, y;
    event_layout_point(e, &x, &y);
    PanelContext ctx;
    context_build_panels(&ctx);
    BindingCode before[CONTROL_ACTION_COUNT][CONTROL_BINDINGS];
    memcpy(before, g_game.controls.bindings, sizeof before);
    PanelCommand command = panel_handle_event(&g_game.panels, &ctx, e, x, y);
    for (u32 row = 0; row < CONTROL_ACTION_COUNT; row++)
        if (memcmp(before[row], g_game.controls.bindings[row], sizeof before[row]) != 0) g_game.bindings_changed[row] = 1;
    g_game.overlay_dirty = 1;
    panel_command(command);
}

// An event while the spell book is open: presses, the wheel and keys go to
// the book. False when the event is done; true when the play controls
// should see it too (a key other than Escape, the book's own and F1..F8).
bool spellbook_event(const SDL_Event *e)
{
    bool press = e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || e->type == SDL_EVENT_MOUSE_WHEEL;
    bool key = is_key_press(e);
    if (!press && !key) return true;
    i32 x, y;
    event_layout_point(e, &x, &y);
    SpellbookContext ctx;
    context_build_spellbook(&ctx);
    if (!spellbook_handle_event(&g_game.spellbook_screen, &ctx, e, x, y)) mouse_restore();
    g_game.overlay_dirty = 1;
    if (!key) return false;
    SDL_Keycode k = e->key.key;
    return k != KEY_ESCAPE && !(k >= SDLK_F1 && k <= SDLK_F8) && !play_action(e, ACTION_SPELLBOOK);
}

// The open inventory's events, their window points turned into pixels;
// the inventory key closes it.
void inventory_event(const SDL_Event *e)
{
    SDL_Event scaled = *e;
    f32 k = g_game.window ? SDL_GetWindowPixelDensity(g_game.window) : 1.0f;
    if (scaled.type == SDL_EVENT_MOUSE_MOTION) {
        scaled.motion.x *= k;
        scaled.motion.y *= k;
        scaled.motion.xrel *= k;
        scaled.motion.yrel *= k;
    } else if (scaled.type == SDL_EVENT_MOUSE_BUTTON_DOWN || scaled.type == SDL_EVENT_MOUSE_BUTTON_UP) {
        scaled.button.x *= k;
        scaled.button.y *= k;
    }
    int w = 0, h = 0;
    if (g_game.window) SDL_GetWindowSizeInPixels(g_game.window, &w, &h);
    ItemContext ctx;
    context_build_items(&ctx);
    InventoryScreen *s = &g_game.inventory_screen;
    if (!play_action(e, ACTION_INVENTORY) && inventory_screen_handle_event(s, &ctx, &scaled, w, h)) {
        if (s->changed) {
            s->changed = 0;
            play_floor_items_rebuild(&g_game.play);
        }
        return;
    }
    inventory_screen_leave();
}
