#include "frontend/main_loop.h"

#include "core/log.h"
#include "frontend/app.h"
#include "frontend/game.h"
#include "frontend/modes.h"
#include "frontend/view.h"
#include "render/gl.h"

// After this long the --screenshot picture is taken and the program ends.
static constexpr u64 SCREENSHOT_DELAY_NS = 3000000000ull;

static constexpr SDL_Keycode KEY_RETURN = SDLK_RETURN;
static constexpr SDL_Keycode KEY_KEYPAD_ENTER = SDLK_KP_ENTER;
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

static void creation_enter()
{
    g_game.mode = GAME_MODE_CREATION;
    // The creation screens are set up here once they exist.
    SDL_StartTextInput(g_game.window);
}

// The title picture's buttons: New Game, the idle multiplayer, and the exit
// corner, in the picture's own pixels.
static void title_click(const SDL_Event *e)
{
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(g_game.window, &w, &h);
    SDL_GetWindowSize(g_game.window, &ww, &wh);
    f32 x = e->button.x, y = e->button.y;
    if (ww > 0 && wh > 0) {
        x = x * (f32)w / (f32)ww;
        y = y * (f32)h / (f32)wh;
    }
    i32 px, py;
    if (!picture_window_to_image(g_game.picture, w, h, x, y, &px, &py)) return;
    if (px >= 195 && px <= 426) {
        if (py >= 258 && py <= 286)
            creation_enter();
        else if (py >= 295 && py <= 323)
            log_message(LOG_INFO, "multiplayer is not implemented");
    } else if (px >= 576 && px <= 639 && py >= 416 && py <= 479) {
        quit_game();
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
        if (is_key_press(e)) {
            if (e->key.key == KEY_RETURN || e->key.key == KEY_KEYPAD_ENTER)
                creation_enter();
            else if (e->key.key == KEY_ESCAPE)
                quit_game();
        }
        if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN && e->button.button == SDL_BUTTON_LEFT) title_click(e);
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
        // The open screens and the play controls come first here as they
        // arrive; these keys are the ones every layout shares.
        if (is_key_press(e) && e->key.key == KEY_MUSIC && g_game.audio) {
            g_game.music_off = !g_game.music_off;
            audio_set_paused(g_game.audio, g_game.music_off);
        }
        break;
    default:
        // Creation hands its events to screens that are not part of this
        // build.
        break;
    }
}

// A frame of a mode that has nothing of its own to show yet: the window
// cleared to black.
static void draw_blank(int w, int h)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

static void draw_messages()
{
    messages_expire(g_game.message_list, &g_game.overlay_dirty, SDL_GetTicks());
    if (g_game.fonts_ok) messages_draw(g_game.message_list, g_game.overlay, &g_game.fonts[0], &g_game.fonts[2]);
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

void main_loop_run()
{
    u64 start = SDL_GetTicksNS();
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) event_dispatch(&e);

        // In play the pending transition (stage jump, level change,
        // cut-scene video) is taken here.

        u64 now = SDL_GetTicksNS();
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(g_game.window, &w, &h);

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
            // The creation screens' background, item preview and drawing go
            // here once they exist.
            picture_present(g_game.picture, w, h);
            if (g_game.overlay) {
                overlay_clear(g_game.overlay);
                draw_messages();
                overlay_present(g_game.overlay, w, h);
            }
            break;
        case GAME_MODE_PLAY:
            // The sound update, the open screens and the play tick go here
            // once the world exists; then the 3-D view.
            if (g_game.scene.loaded)
                view_draw(w, h, (f64)(now - start) / 1e9);
            else
                draw_blank(w, h);
            if (g_game.overlay) {
                if (g_game.overlay_dirty) overlay_clear(g_game.overlay);
                draw_messages();
                g_game.overlay_dirty = 0;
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
    }
}
