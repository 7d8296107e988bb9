#include "frontend/modes.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/status.h"
#include "frontend/game.h"

void mode_leave()
{
    switch (g_game.mode) {
    case GAME_MODE_VIDEO:
        // The video player and its arena go here once videos play.
        g_game.video_caption[0] = 0;
        g_game.video_wait_key = 0;
        g_game.video_waiting = 0;
        g_game.overlay_dirty = 1;
        break;
    case GAME_MODE_TITLE:
        audio_stop_music(g_game.audio);
        break;
    case GAME_MODE_CREATION:
        audio_stop_music(g_game.audio);
        if (g_game.window) SDL_StopTextInput(g_game.window);
        // The item-preview level is unloaded here once the scene exists.
        break;
    case GAME_MODE_PLAY:
        // Open screens are closed, the level's sounds and scene dropped here
        // once play exists.
        if (g_game.window) SDL_SetWindowRelativeMouseMode(g_game.window, false);
        break;
    default:
        break;
    }
}

void title_enter()
{
    mode_leave();
    g_game.mode = GAME_MODE_TITLE;
    const Image *title = g_game.resources ? res_get_image_first(g_game.resources, "mult01.kvi") : nullptr;
    if (!title || picture_upload_image(g_game.picture, title) != STATUS_OK)
        log_message(LOG_WARN, "cannot show %s", "mult01.kvi");
    if (g_game.audio && g_game.title_music &&
        audio_play_music(g_game.audio, g_game.title_music, g_game.title_music_size, 1, g_game.sound.music_volume) !=
            STATUS_OK)
        log_message(LOG_WARN, "cannot play the title music");
}

void mode_enter_video(const char *path, const char *next_level, i32 caption, u8 wait_for_key)
{
    (void)caption;  // drawn on the overlay once it exists
    mode_leave();
    g_game.mode = GAME_MODE_VIDEO;
    snprintf(g_game.video_next_level, sizeof g_game.video_next_level, "%s", next_level ? next_level : "");
    g_game.video_wait_key = wait_for_key;
    // No video decoder yet: the video cannot be opened, which the game
    // treats as a video that ended at once.
    log_message(LOG_WARN, "%s: %s", path, status_text(STATUS_UNSUPPORTED));
    mode_video_finished();
}

void mode_video_finished()
{
    char next[sizeof g_game.video_next_level];
    memcpy(next, g_game.video_next_level, sizeof next);
    g_game.video_next_level[0] = 0;
    g_game.pending_levelup = 0;
    if (next[0] == 0) {
        title_enter();
        return;
    }
    mode_enter_level(next, -1, 0);
}

int mode_enter_level(const char *name, i32 arrival, u8 keep_current)
{
    (void)arrival;
    (void)keep_current;
    // Level entry comes with the game world; until then no level can be
    // loaded, and the game goes back to the title as for any level that
    // fails to load.
    fprintf(stderr, "velmorane: cannot load %s: %s\n", name, status_text(STATUS_UNSUPPORTED));
    title_enter();
    return 0;
}
