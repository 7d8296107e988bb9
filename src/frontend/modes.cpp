#include "frontend/modes.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/status.h"
#include "core/strings.h"
#include "frontend/game.h"

void mode_leave()
{
    switch (g_game.mode) {
    case GAME_MODE_VIDEO:
        // The player first: the file's bytes live in its arena.
        video_close(g_game.video);
        g_game.video = nullptr;
        arena_free(&g_game.video_arena);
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
    mode_leave();
    g_game.mode = GAME_MODE_VIDEO;
    snprintf(g_game.video_next_level, sizeof g_game.video_next_level, "%s", next_level ? next_level : "");
    g_game.video_wait_key = wait_for_key;
    // A caption (a text id of 0 or more) is drawn on the overlay here once
    // the front end's wrapped text exists.
    (void)caption;
    arena_init(&g_game.video_arena, 0);
    u8 *data = nullptr;
    u64 size = 0;
    Status st = vfs_read_all(&g_game.vfs, path, &g_game.video_arena, &data, &size);
    if (st == STATUS_OK) st = video_open(g_game.audio, data, size, &g_game.video);
    if (st != STATUS_OK) {
        // A video that cannot be opened ends at once.
        g_game.video = nullptr;
        log_message(LOG_WARN, "%s: %s", path, status_text(st));
        mode_video_finished();
        return;
    }
    // Opening the video resumed a device the 'm' key had paused.
    g_game.music_off = 0;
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

// The level list's entry of a level file, or null.
static const LevelsTxtEntry *levels_txt_entry_of(const char *name)
{
    for (u32 i = 0; i < g_game.levels_txt.count; i++)
        if (ascii_casecmp(g_game.levels_txt.entries[i].file, name) == 0) return &g_game.levels_txt.entries[i];
    return nullptr;
}

int mode_enter_level(const char *name, i32 arrival, u8 keep_current)
{
    (void)keep_current;
    // The game world's part of level entry (bodies, controllers, items,
    // monsters, sounds) joins here with the world; this loads the level
    // into the scene and renderer and places the camera.
    mode_leave();
    const LevelsTxtEntry *entry = levels_txt_entry_of(name);
    const char *extras[ITEM_MODEL_SLOTS];
    u32 extra_count = 0;
    if (g_game.item_catalog.tables) {
        for (u32 i = 0; i < ITEM_MODEL_SLOTS; i++) extras[i] = g_game.item_model_names[i];
        extra_count = ITEM_MODEL_SLOTS;
    }
    Status st = g_game.resources ? scene_load_level(&g_game.scene, g_game.resources, &g_game.vfs, name, entry, 0,
                                                    &g_game.render_settings, extras, extra_count)
                                 : STATUS_NOT_FOUND;
    if (st != STATUS_OK) {
        fprintf(stderr, "velmorane: cannot load %s: %s\n", name, status_text(st));
        title_enter();
        return 0;
    }
    scene_start_position(&g_game.scene, arrival, &g_game.camera);
    g_game.mode = GAME_MODE_PLAY;
    char title[128];
    snprintf(title, sizeof title, "Velmorane - %s", entry && entry->title[0] ? entry->title : g_game.scene.file_name);
    if (g_game.window) SDL_SetWindowTitle(g_game.window, title);
    return 1;
}
