#include "frontend/main_loop.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "core/path.h"
#include "frontend/app.h"
#include "frontend/creation_mode.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/modes.h"
#include "frontend/play_dialogue.h"
#include "frontend/play_overlay.h"
#include "frontend/savegame_game.h"
#include "frontend/title_screen.h"
#include "frontend/view.h"
#include "render/gl.h"
#include "render/view_rect.h"
#include "render/picture.h"

// After this long the --screenshot picture is taken and the program ends.
static constexpr u64 SCREENSHOT_DELAY_NS = 3000000000ull;

static constexpr SDL_Keycode KEY_ESCAPE = SDLK_ESCAPE;
static constexpr SDL_Keycode KEY_MUSIC = SDLK_M;
static constexpr u32 VIDEO_FIRST_SKIPPABLE_FRAME = 11;

static void quit_game()
{
    mode_leave();
    g_game.mode = GAME_MODE_QUIT;
}

static bool is_key_press(const SDL_Event *e)
{
    // A held key's repeats never act again.
    return e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat;
}

// What a title event means, with its point in the title picture's pixels.
static void title_event(const SDL_Event *e)
{
    i32 px = 0, py = 0;
    bool has_point = false;
    if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GetWindowSizeInPixels(g_game.window, &w, &h);
        SDL_GetWindowSize(g_game.window, &ww, &wh);
        f32 x = e->button.x, y = e->button.y;
        if (ww > 0 && wh > 0) {
            x = x * (f32)w / (f32)ww;
            y = y * (f32)h / (f32)wh;
        }
        has_point = picture_window_to_image(g_game.picture, w, h, x, y, &px, &py);
    }
    switch (title_screen_handle_event(e, has_point, px, py)) {
    case TITLE_NEW_GAME:
        creation_enter();
        break;
    case TITLE_MULTIPLAYER:
        log_message(LOG_INFO, "multiplayer is not implemented");
        break;
    case TITLE_QUIT:
        quit_game();
        break;
    default:
        break;
    }
}

static void draw_messages()
{
    messages_expire(g_game.message_list, &g_game.overlay_dirty, SDL_GetTicks());
    if (g_game.fonts_ok) messages_draw(g_game.message_list, g_game.overlay, &g_game.fonts[0], &g_game.fonts[2]);
}

static constexpr SDL_Keycode KEY_CLASSIC = SDLK_G;
static constexpr i32 CURSOR_ZONE_CENTRE = 4;
static constexpr i32 MIN_AIR_S = 10;
static constexpr f32 MOUSE_LOOK_SCALE = 0.0025f;

static bool relative_mouse()
{
    return g_game.window && SDL_GetWindowRelativeMouseMode(g_game.window);
}

static bool play_action(const SDL_Event *e, u32 action)
{
    return controls_event_matches(&g_game.controls, action, e);
}

// What the player holds this frame, for the play tick.
static void play_input_read(PlayInput *in)
{
    const Controls *c = &g_game.controls;
    *in = PlayInput{};
    in->forward = controls_action_held(c, ACTION_FORWARD);
    in->backward = controls_action_held(c, ACTION_BACKWARD);
    in->left = controls_action_held(c, ACTION_LEFT);
    in->right = controls_action_held(c, ACTION_RIGHT);
    in->jump = controls_action_held(c, ACTION_JUMP);
    in->duck = controls_action_held(c, ACTION_DUCK);
    in->special_moves = controls_action_held(c, ACTION_SPECIAL_MOVES);
    in->turn_right = controls_action_held(c, ACTION_TURN_RIGHT);
    in->turn_left = controls_action_held(c, ACTION_TURN_LEFT);
    in->look_up = controls_action_held(c, ACTION_LOOK_UP);
    in->look_down = controls_action_held(c, ACTION_LOOK_DOWN);
    in->move_up = controls_action_held(c, ACTION_MOVE_UP);
    in->move_down = controls_action_held(c, ACTION_MOVE_DOWN);
    in->swing_weapon = controls_action_held(c, ACTION_SWING_WEAPON) && relative_mouse();
    in->shift = (SDL_GetModState() & SDL_KMOD_SHIFT) != 0;
    in->turn_rate = controls_turn_rate_radians(c);
    in->cursor_turn_setting = c->turn_rate;
    // Cursor movement: the left button held over a zone of the view.
    if (c->movement && g_game.window && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
        f32 strength = 0;
        i32 zone = input_mouse_zone(g_game.window, hud_top(&g_game.hud), &strength, nullptr, nullptr);
        if (zone >= 0 && zone < (i32)DIRECTION_IMAGES) {
            in->cursor_active = 1;
            in->cursor_zone = zone;
            in->cursor_factor = strength;
        }
    }
}

// What the world shows this frame besides the level: the monsters, blood
// and arrows as sprites, the weapon in hand and arrows in flight as models.
static void play_world_to_renderer()
{
    Renderer *r = g_game.scene.renderer;
    if (!r) return;
    const f32 camera[3] = {g_game.camera.x, g_game.camera.y, g_game.camera.z};
    MonsterSystem *ms = &g_game.monsters;
    // The monsters' sprites, then the spells in flight and their explosions.
    static std::vector<RenderSprite> sprites;
    bool ok = monsters_build_sprites(ms, camera, play_now(&g_game.play)) == STATUS_OK;
    sprites.assign(ms->sprites, ms->sprites + (ok ? ms->sprite_count : 0));
    RenderSprite spells[SPELL_SPRITES_MAX];
    u32 n = play_spell_sprites(&g_game.play, spells, SPELL_SPRITES_MAX);
    sprites.insert(sprites.end(), spells, spells + n);
    if (!ok || render_set_sprites(r, sprites.data(), (u32)sprites.size()) != STATUS_OK)
        log_message(LOG_WARN, "cannot draw the monsters");
    play_models_show(&g_game.play);
}

// A frame of play: the sound update every frame, then the world unless a
// screen stops it.
static void play_sound_frame(f64 dt)
{
    g_game.sound.wide_range = g_game.character.acute_hearing;
    const f32 listener[3] = {g_game.camera.x, g_game.camera.y, g_game.camera.z};
    sound_update(&g_game.sound, listener, g_game.camera.yaw, dt);
}

// The open panel page over what stands behind it; true when a page was
// drawn, which stops the world and its clock for the frame.
static bool play_screens_frame(int w, int h, f64 t)
{
    if (!g_game.overlay) return false;
    if (g_game.inventory_screen.open) {
        play_clock_stop(&g_game.play);
        ItemContext items;
        context_build_items(&items);
        inventory_screen_draw(&g_game.inventory_screen, &items, w, h, SDL_GetTicks());
        draw_messages();
        overlay_present(g_game.overlay, w, h);
        g_game.overlay_dirty = 1;
        return true;
    }
    if (g_game.savescreen.open) {
        play_clock_stop(&g_game.play);
        SavescreenContext ctx;
        context_build_savescreen(&ctx);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        overlay_clear(g_game.overlay);
        savescreen_draw(&g_game.savescreen, &ctx, g_game.overlay);
        draw_messages();
        overlay_present(g_game.overlay, w, h);
        g_game.overlay_dirty = 1;
        return true;
    }
    if (play_dialogue_frame(w, h)) {
        draw_messages();
        overlay_present(g_game.overlay, w, h);
        g_game.overlay_dirty = 1;
        return true;
    }
    if (g_game.spellbook_screen.open && g_game.panels.state == PANEL_NONE) {
        // The world waits while a spell is chosen, as behind every screen.
        play_clock_stop(&g_game.play);
        view_draw(w, h, t);
        g_game.overlay_dirty = 1;
        play_overlay_draw();
        SpellbookContext ctx;
        context_build_spellbook(&ctx);
        spellbook_draw(&g_game.spellbook_screen, &ctx);
        overlay_present(g_game.overlay, w, h);
        g_game.overlay_dirty = 1;
        return true;
    }
    if (g_game.panels.state == PANEL_NONE) return false;
    play_clock_stop(&g_game.play);
    PanelContext ctx;
    context_build_panels(&ctx);
    i32 rect[4];
    i32 backdrop = panel_view_backdrop(&g_game.panels, rect);
    if (backdrop == 1) {
        view_draw(w, h, t);
        overlay_clear(g_game.overlay);
        view_draw_border(g_game.panels.view_size, g_game.panels.low_resolution,
                         g_game.resources ? res_get_image_first(g_game.resources, "backscrn.kvi") : nullptr,
                         g_game.overlay);
    } else if (backdrop == 2 && g_game.scene.loaded && g_game.scene.renderer) {
        render_draw_view_preview(g_game.scene.renderer, &g_game.camera, &g_game.render_settings, w, h, t, rect[0],
                                 rect[1], rect[2], rect[3]);
        overlay_clear(g_game.overlay);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        overlay_clear(g_game.overlay);
    }
    panel_draw(&g_game.panels, &ctx, g_game.overlay);
    draw_messages();
    overlay_present(g_game.overlay, w, h);
    // Back in play the overlay is drawn again without the page.
    g_game.overlay_dirty = 1;
    return true;
}

// The air the character can hold under water, in seconds.
static f32 character_air_s(const Character *c)
{
    if (!c) return 0;
    i32 endurance = c->attributes[ATTR_ENDURANCE] + c->bonuses[ATTR_ENDURANCE];
    return (f32)(endurance > MIN_AIR_S ? endurance : MIN_AIR_S);
}

static void play_frame(f64 dt)
{
    play_clock_go(&g_game.play);
    g_game.play.breath_air_s = character_air_s(g_game.play.character);
    PlayInput in;
    play_input_read(&in);
    play_tick(&g_game.play, &in, dt);
    context_mark_automap_seen();
    play_world_to_renderer();
    play_teleport_map_request();
    if (g_game.play.overlay_dirty) {
        g_game.overlay_dirty = 1;
        g_game.play.overlay_dirty = 0;
    }
}

// What play asked for in the last frame.
static void transition_run(const PendingTransition *t)
{
    switch (t->kind) {
    case TRANSITION_STAGE_JUMP: {
        i32 stage = g_game.play.stage.level_number;
        const char *next = "";
        if (stage >= 1 && stage <= 7) {
            u32 target = stage == 6 ? 8 : (u32)stage + 1;
            for (u32 i = 0; i < g_game.levels_txt.count; i++) {
                const LevelsTxtEntry *entry = &g_game.levels_txt.entries[i];
                if (entry->kind[0] == 'N' && levels_txt_music_section(entry) == target) {
                    next = entry->file;
                    break;
                }
            }
        }
        // The stage's points are spent on the level-up page after the jump.
        g_game.pending_levelup = levelup_points(stage);
        mode_enter_video("VIDEOS/JUMP.SMK", next, -1, 0);
        break;
    }
    case TRANSITION_LEVEL:
        mode_enter_level(t->level_name, t->arrival, 1);
        break;
    case TRANSITION_VIDEO:
        if (g_game.window) SDL_SetWindowTitle(g_game.window, "Velmorane");
        mode_enter_video(t->video_path, nullptr, t->caption, t->wait_for_key);
        break;
    default:
        break;
    }
}

// The attack control's press: a ranged spell's release, a click-mode
// swing or a punch.
static void play_attack()
{
    MonsterContext ctx;
    play_monster_context(&g_game.play, &ctx);
    combat_action_release(&g_game.monsters, &ctx);
}

// The Use action: a waiting touch spell, a monster or a talking flat along
// the view; otherwise the world's Use.
static void play_use()
{
    if (play_use_thing(&g_game.play)) return;
    player_use(&g_game.play);
}

// The play controls; the first that matches ends the event.
static void play_controls(const SDL_Event *e)
{
    PlayWorld *p = &g_game.play;
    const Controls *c = &g_game.controls;
    if (play_action(e, ACTION_SPELLBOOK)) {
        play_spellbook_open();
        return;
    }
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat && e->key.key >= SDLK_F1 && e->key.key <= SDLK_F8) {
        play_cast_hotkey(p, (u32)(e->key.key - SDLK_F1));
        return;
    }
    if (c->movement) {
        if (play_action(e, ACTION_SELECT) &&
            input_mouse_zone(g_game.window, hud_top(&g_game.hud), nullptr, nullptr, nullptr) == CURSOR_ZONE_CENTRE) {
            play_use();
            return;
        }
        if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN && e->button.button == SDL_BUTTON_RIGHT &&
            !play_action(e, ACTION_SWING_WEAPON)) {
            play_use();
            return;
        }
        if (play_action(e, ACTION_SWING_WEAPON)) {
            if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || is_key_press(e)) play_attack();
            return;
        }
    } else {
        if (play_action(e, ACTION_SELECT) && (e->type == SDL_EVENT_KEY_DOWN || relative_mouse())) {
            play_use();
            return;
        }
        if (play_action(e, ACTION_SWING_WEAPON) && relative_mouse()) {
            if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || is_key_press(e)) play_attack();
            return;
        }
    }
    if (play_action(e, ACTION_SNEAK)) {
        p->sneak = !p->sneak;
        return;
    }
    if (play_action(e, ACTION_INVENTORY)) {
        inventory_open_on_floor();
        return;
    }
    if (play_action(e, ACTION_FLY)) {
        p->free_flight = !p->free_flight;
        return;
    }
    if (play_action(e, ACTION_EXIT_VEHICLE) && p->riding >= 0) {
        play_platform_leave(p);
        return;
    }
    if (play_action(e, ACTION_CHAR_SHEET)) {
        panel_open(PANEL_CHARSHEET);
        return;
    }
    if (play_action(e, ACTION_AUTOMAP)) {
        panel_open(PANEL_AUTOMAP);
        return;
    }
    if (play_action(e, ACTION_SWITCH_WEAPON)) {
        if (is_key_press(e) || e->type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
            MonsterContext ctx;
            play_monster_context(p, &ctx);
            combat_switch_weapon(&g_game.monsters, &ctx);
        }
        return;
    }
    if (play_action(e, ACTION_FULLSCREEN)) {
        g_game.hud.hidden = !g_game.hud.hidden;
        g_game.overlay_dirty = 1;
        return;
    }
    if (play_action(e, ACTION_LANTERN)) {
        g_game.render_settings.player_light = !g_game.render_settings.player_light;
        return;
    }
    if (play_action(e, ACTION_CURSOR) && relative_mouse()) {
        g_game.cursor_held = 1;
        SDL_SetWindowRelativeMouseMode(g_game.window, false);
        return;
    }
    if (g_game.cursor_held && (e->type == SDL_EVENT_KEY_UP || e->type == SDL_EVENT_MOUSE_BUTTON_UP) &&
        !controls_action_held(c, ACTION_CURSOR)) {
        g_game.cursor_held = 0;
        SDL_SetWindowRelativeMouseMode(g_game.window, true);
        return;
    }
    if (is_key_press(e)) {
        if (e->key.key == KEY_ESCAPE) {
            panel_open(PANEL_OPTIONS);
        } else if (e->key.key == KEY_CLASSIC) {
            g_game.render_settings.classic = !g_game.render_settings.classic;
        } else if (e->key.key == KEY_MUSIC && g_game.audio) {
            g_game.music_off = !g_game.music_off;
            audio_set_paused(g_game.audio, g_game.music_off);
        }
        return;
    }
    if (e->type == SDL_EVENT_MOUSE_MOTION && (c->movement || relative_mouse())) {
        if (controls_action_held(c, ACTION_SPECIAL_MOVES) && e->motion.yrel > 0) {
            p->duck_latch = 1;
            return;
        }
        if (controls_action_held(c, ACTION_SWING_WEAPON)) {
            // The swing follows the mouse: its motion chooses the blow.
            combat_swing_motion_add(&g_game.monsters, e->motion.xrel, e->motion.yrel);
            return;
        }
        if (c->movement) return;
        Camera *cam = &g_game.camera;
        cam->yaw += e->motion.xrel * MOUSE_LOOK_SCALE * c->sensitivity_x;
        f32 dy = e->motion.yrel * MOUSE_LOOK_SCALE * c->sensitivity_y;
        cam->pitch += c->mouse_reverse ? dy : -dy;
        if (cam->pitch < -PITCH_LIMIT) cam->pitch = -PITCH_LIMIT;
        if (cam->pitch > PITCH_LIMIT) cam->pitch = PITCH_LIMIT;
        return;
    }
    if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
        i32 x, y;
        input_window_to_virtual(g_game.window, e->button.x, e->button.y, &x, &y);
        if (play_hud_press(e, x, y)) return;
        if (!c->movement && g_game.window) SDL_SetWindowRelativeMouseMode(g_game.window, true);
    }
}

// The layout point of a motion or button event, (0, 0) for others.
static void event_layout_point(const SDL_Event *e, i32 *x, i32 *y)
{
    *x = *y = 0;
    if (e->type == SDL_EVENT_MOUSE_MOTION)
        input_window_to_virtual(g_game.window, e->motion.x, e->motion.y, x, y);
    else if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || e->type == SDL_EVENT_MOUSE_BUTTON_UP)
        input_window_to_virtual(g_game.window, e->button.x, e->button.y, x, y);
}

// The save screen over play; the mouse stays free while it is open. Its
// thumbnail is the view as it stands, drawn again without the page.
static void savescreen_enter(SavescreenMode mode)
{
    if (!g_game.overlay) {
        mouse_restore();
        return;
    }
    if (mode == SAVESCREEN_SAVE) {
        int w = 0, h = 0;
        if (g_game.window) SDL_GetWindowSizeInPixels(g_game.window, &w, &h);
        if (w > 0 && h > 0) view_draw(w, h, (f64)SDL_GetTicksNS() / 1e9);
        savegame_take_thumbnail();
        if (g_game.window) SDL_StartTextInput(g_game.window);
    }
    SavescreenContext ctx;
    context_build_savescreen(&ctx);
    savescreen_open(&g_game.savescreen, &ctx, mode);
    g_game.overlay_dirty = 1;
}

static void savescreen_event(const SDL_Event *e)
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
        else savescreen_slot_dir(ctx.saves_folder ? ctx.saves_folder : "", g_game.savescreen.selected, text, sizeof text);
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
static void panel_event(const SDL_Event *e)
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
static bool spellbook_event(const SDL_Event *e)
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
static void inventory_event(const SDL_Event *e)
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

void event_dispatch(const SDL_Event *e)
{
    if (e->type == SDL_EVENT_QUIT) {
        quit_game();
        return;
    }
    switch (g_game.mode) {
    case GAME_MODE_TITLE:
        title_event(e);
        break;
    case GAME_MODE_CREATION:
        creation_event(e);
        break;
    case GAME_MODE_VIDEO:
        if (g_game.video_waiting) {
            if (is_key_press(e)) mode_video_finished();
        } else if (is_key_press(e) || e->type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
            // The first frames cannot be skipped, so a key still held from
            // before does not end the video at once.
            if (!(g_game.video && video_current_frame(g_game.video) < VIDEO_FIRST_SKIPPABLE_FRAME)) mode_video_finished();
        }
        break;
    case GAME_MODE_PLAY:
        // The open screens take their events first (the inventory, the
        // save screen, the dialogue, the panel page, the teleport map, the
        // spell book); then the play controls.
        if (g_game.inventory_screen.open) {
            inventory_event(e);
            break;
        }
        if (g_game.savescreen.open) {
            savescreen_event(e);
            break;
        }
        if (play_dialogue_open()) {
            play_dialogue_event(e);
            break;
        }
        if (g_game.panels.state != PANEL_NONE) {
            panel_event(e);
            break;
        }
        if (g_game.teleport_map_open) {
            i32 x, y;
            event_layout_point(e, &x, &y);
            play_teleport_map_event(e, x, y);
            break;
        }
        if (g_game.spellbook_screen.open && !spellbook_event(e)) break;
        play_controls(e);
        break;
    default:
        break;
    }
}

// The running video's next frame to the picture layer, and its end.
static void video_frame()
{
    u8 finished = 0;
    const u8 *rgba = g_game.video ? video_next_frame(g_game.video, &finished) : nullptr;
    if (rgba) picture_upload_rgba(g_game.picture, rgba, video_width(g_game.video), video_height(g_game.video));
    if (!g_game.video || !finished) return;
    Status err = video_error(g_game.video);
    if (err != STATUS_OK) log_message(LOG_WARN, "video: %s", status_text(err));
    if (g_game.video_wait_key)
        g_game.video_waiting = 1;
    else
        mode_video_finished();
}

// The frame-rate cap: a frame that took less than its share of a second
// waits out the rest after the swap. The one place the program paces its
// frames: the cap of settings.ini, else the display's rate where the
// driver's vsync does not hold the frames (frontend/pacing.h).
static void frame_cap_wait(u64 frame_start_ns)
{
    pacing_frame_done(&g_game.pacing, frame_start_ns, g_game.frame_rate_cap);
}

// Screens that show the same picture until something happens: the title,
// and a finished video waiting for its key.
static bool screen_is_still()
{
    return g_game.mode == GAME_MODE_TITLE || (g_game.mode == GAME_MODE_VIDEO && g_game.video_waiting);
}

void main_loop_run()
{
    u64 start = SDL_GetTicksNS();
    u64 prev = start;
    for (;;) {
        SDL_Event e;
        bool events = false;
        while (SDL_PollEvent(&e)) {
            event_dispatch(&e);
            events = true;
        }

        // In play the pending transition (stage jump, level change,
        // cut-scene video) is taken here, between frames.
        PendingTransition transition;
        if (g_game.mode == GAME_MODE_PLAY && play_transition_take(&g_game.play, &transition))
            transition_run(&transition);

        u64 now = SDL_GetTicksNS();
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(g_game.window, &w, &h);

        // A still screen that shows what it would draw is not drawn again:
        // the loop sleeps until an event comes (a due screenshot draws).
        bool shot_due = g_game.screenshot_path && now - start > SCREENSHOT_DELAY_NS;
        if (pacing_screen_unchanged(&g_game.pacing, screen_is_still() && !shot_due, g_game.mode, w, h, events)) {
            SDL_WaitEventTimeout(nullptr, (Sint32)PACING_STILL_WAIT_MS);
            prev = SDL_GetTicksNS();
            continue;
        }

        play_cursor_arrow_update(g_game.panels.state != PANEL_NONE || g_game.spellbook_screen.open ||
                                 g_game.inventory_screen.open || g_game.savescreen.open || g_game.teleport_map_open ||
                                 play_dialogue_open());

        switch (g_game.mode) {
        case GAME_MODE_VIDEO:
            if (!g_game.video_waiting) video_frame();
            picture_present(g_game.picture, w, h);
            if (g_game.mode == GAME_MODE_VIDEO && g_game.video_caption[0] && g_game.overlay)
                overlay_present(g_game.overlay, w, h);
            break;
        case GAME_MODE_TITLE:
            picture_present(g_game.picture, w, h);
            break;
        case GAME_MODE_CREATION:
            creation_draw(w, h);
            break;
        case GAME_MODE_PLAY:
            play_sound_frame((f64)(now - prev) / 1e9);
            if (play_screens_frame(w, h, (f64)(now - start) / 1e9)) break;
            play_frame((f64)(now - prev) / 1e9);
            if (g_game.mode != GAME_MODE_PLAY) break;
            play_models_show(&g_game.play);
            // Play is entered only with its level loaded into the scene.
            view_draw(w, h, (f64)(now - start) / 1e9);
            // The red flash of a hit, over the view.
            if (render_red_tint_due(g_game.play.hit_time, play_now(&g_game.play))) render_red_tint(w, h);
            if (g_game.overlay) {
                // Expiry first: a message that just ran out makes this
                // frame's redraw, which leaves it out.
                messages_expire(g_game.message_list, &g_game.overlay_dirty, SDL_GetTicks());
                play_overlay_draw();
                overlay_present(g_game.overlay, w, h);
            }
            break;
        default:
            break;
        }

        if (g_game.screenshot_path && now - start > SCREENSHOT_DELAY_NS) {
            if (app_screenshot_write(g_game.screenshot_path, w, h) != STATUS_OK) g_game.exit_code = APP_EXIT_FATAL;
            g_game.screenshot_path = nullptr;
            quit_game();
        }

        SDL_GL_SwapWindow(g_game.window);
        if (g_game.mode == GAME_MODE_QUIT) break;
        frame_cap_wait(now);
        prev = now;
    }
}
