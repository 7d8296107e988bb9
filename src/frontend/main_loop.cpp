#include "frontend/main_loop.h"

#include <vector>

#include "core/log.h"
#include "frontend/app.h"
#include "frontend/creation_mode.h"
#include "frontend/game.h"
#include "frontend/main_loop_local.h"
#include "frontend/modes.h"
#include "frontend/play_dialogue.h"
#include "frontend/play_overlay.h"
#include "frontend/title_screen.h"
#include "frontend/view.h"
#include "render/picture.h"

// After this long the --screenshot picture is taken and the program ends.
static constexpr u64 SCREENSHOT_DELAY_NS = 3000000000ull;

static constexpr u32 VIDEO_FIRST_SKIPPABLE_FRAME = 11;

void quit_game()
{
    mode_leave();
    g_game.mode = GAME_MODE_QUIT;
}

bool is_key_press(const SDL_Event *e)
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

static constexpr i32 MIN_AIR_S = 10;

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
    if (err != STATUS_OK) log_message(LOG_WARN, "%s: %s", g_game.video_path, status_text(err));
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

static u64 key_mix(u64 key, u64 value)
{
    return (key ^ value) * 0x100000001b3ull;
}

// What a frame will show, found before it is drawn.
struct FrameCompose {
    bool keyed;              // key tells what the frame shows; false: always drawn
    u64 key;
    bool key_covers_events;  // what an event changes shows in the key
    PlayScreenFrame screen;  // in play, the screen open over it
};

// The frame's work before drawing: in play the sound, then the open screen
// or the world's tick with the models, messages and HUD on the canvas.
static FrameCompose frame_compose(int w, int h, f64 t, f64 dt)
{
    FrameCompose f{};
    f.keyed = screen_is_still();
    f.key = key_mix(key_mix(key_mix(0xcbf29ce484222325ull, (u64)g_game.mode), (u32)w), (u32)h);
    if (g_game.mode != GAME_MODE_PLAY) return f;
    play_sound_frame(dt);
    f.key_covers_events = true;
    if (play_screens_compose(&f.screen, w, h, t)) {
        f.keyed = f.screen.keyed;
        f.key = key_mix(f.key, f.screen.key);
    } else {
        play_frame(dt);
        // Play may have ended in its tick: the next mode's frame is drawn.
        if (g_game.mode != GAME_MODE_PLAY) {
            f.keyed = false;
            return f;
        }
        play_models_show(&g_game.play);
        if (g_game.overlay) {
            // Expiry first: a message that just ran out makes this
            // frame's redraw, which leaves it out.
            messages_expire(g_game.message_list, &g_game.overlay_dirty, SDL_GetTicks());
            play_overlay_draw();
            f.key = key_mix(f.key, overlay_settle(g_game.overlay));
        }
        f.key = key_mix(f.key, view_key(w, h, t));
        f.key = key_mix(f.key, render_red_tint_due(g_game.play.hit_time, play_now(&g_game.play)));
        f.keyed = true;
    }
    // A save's thumbnail is read back from the next frame drawn.
    if (g_game.thumbnail_request) f.keyed = false;
    return f;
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
        f64 t = (f64)(now - start) / 1e9, dt = (f64)(now - prev) / 1e9;

        play_cursor_arrow_update(g_game.panels.state != PANEL_NONE || g_game.spellbook_screen.open ||
                                 g_game.inventory_screen.open || g_game.savescreen.open || g_game.teleport_map_open ||
                                 play_dialogue_open());

        // First what the frame will show, before any of it is drawn: play
        // ticks the world (or the screen over it) and draws the canvas, and
        // a frame that would show what the window shows already is not
        // drawn again. A still screen waits for an event; play waits out
        // the frame, its world and sound ticking on.
        FrameCompose frame = frame_compose(w, h, t, dt);
        bool shot_due = g_game.screenshot_path && now - start > SCREENSHOT_DELAY_NS;
        if (pacing_screen_unchanged(&g_game.pacing, frame.keyed && !shot_due, frame.key,
                                    events && !frame.key_covers_events)) {
            bool ticking = g_game.mode == GAME_MODE_PLAY;
            pacing_idle_wait(&g_game.pacing, now, g_game.frame_rate_cap, ticking);
            prev = ticking ? now : SDL_GetTicksNS();
            continue;
        }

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
            if (frame.screen.screen != PLAY_SCREEN_NONE) {
                play_screens_present(&frame.screen, w, h, t);
                break;
            }
            // Play is entered only with its level loaded into the scene.
            view_draw(w, h, t);
            if (g_game.overlay) overlay_present(g_game.overlay, w, h);
            // The red flash of a hit, over the whole finished frame, HUD too.
            if (render_red_tint_due(g_game.play.hit_time, play_now(&g_game.play))) render_red_tint(w, h);
            play_thumbnail_frame_done();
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
