/*
 * Moves the program between title, video and play, all of it through the shared record g_game.
 * Entering a mode takes the old one down with mode_leave before the new one is set up; a video
 * also carries the name of the level that follows it, and its end leads there or back to the
 * title. Entering a level binds the play world to g_game, loads the scene, starts the level and
 * only then sets the play mode. The static play_ functions are mostly the hooks through which the
 * world posts messages, plays sounds and opens screens. Screens opened over play release the mouse
 * first and give it back when they close.
 */
#include "frontend/modes.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/status.h"
#include "core/strings.h"
#include "frontend/context.h"
#include "frontend/game.h"
#include "frontend/play_dialogue.h"
#include "frontend/ui.h"
#include "frontend/view.h"
#include "world/levelup.h"

// Takes down what the current mode holds but leaves g_game.mode as it is, so the caller must set
// the next mode itself. Under GAME_MODE_QUIT it does nothing, which the level loading relies on.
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
        // The caption was drawn on the same overlay that play draws on, so the next play frame has
        // to redraw it.
        g_game.overlay_dirty = 1;
        break;
    case GAME_MODE_TITLE:
        audio_stop_music(g_game.audio);
        break;
    case GAME_MODE_CREATION:
        audio_stop_music(g_game.audio);
        if (g_game.window) SDL_StopTextInput(g_game.window);
        scene_unload(&g_game.scene);  // the item preview's level
        break;
    case GAME_MODE_PLAY:
        inventory_screen_close(&g_game.inventory_screen);
        // Every screen over play closes with it. The world's part goes
        // before the scene it points into; its clock stands still.
        g_game.thumbnail_request = 0;
        if (g_game.savescreen.open) {
            g_game.savescreen.open = 0;
            if (g_game.window) SDL_StopTextInput(g_game.window);
        }
        {
            DialogueContext ctx;
            context_build_dialogue(&ctx);
            // Called whether or not a conversation is open, and before the level and the scene are
            // taken down.
            talkscreen_end(&g_game.talkscreen, &ctx);
        }
        g_game.spellbook_screen.open = 0;
        g_game.teleport_map_open = 0;
        play_level_end(&g_game.play);
        sound_leave_level(&g_game.sound);
        scene_unload(&g_game.scene);
        // This ends a captured mouse, which is why mode_enter_level_with notes the capture before
        // it calls mode_leave.
        if (g_game.window) SDL_SetWindowRelativeMouseMode(g_game.window, false);
        break;
    default:
        break;
    }
}

// A missing picture only logs a warning and missing music is passed over; the mode becomes the
// title all the same. Failed level loads and videos with no next level end here.
void title_enter()
{
    mode_leave();
    g_game.mode = GAME_MODE_TITLE;
    g_game.play.game_running = 0;  // the next level starts a new game's clock
    const Image *title = g_game.resources ? res_get_image_first(g_game.resources, "mult01.kvi") : nullptr;
    if (!title || picture_upload_image(g_game.picture, title) != STATUS_OK)
        log_message(LOG_WARN, "cannot show %s", "mult01.kvi");
    if (g_game.audio && g_game.title_music) {
        Status st =
            audio_play_music(g_game.audio, g_game.title_music, g_game.title_music_size, 1, g_game.sound.music_volume);
        if (st != STATUS_OK) {
            // Said once: the title goes on silent, also when it is entered again.
            log_message(LOG_WARN, "cannot play the title music (%s: %s)", TITLE_MUSIC_PATH, status_text(st));
            g_game.title_music = nullptr;
        }
    }
}

// Plays the video at path. A null next_level is stored as an empty name, which mode_video_finished
// reads as the way back to the title. With wait_for_key set, the last frame stays until a key is
// pressed.
void mode_enter_video(const char *path, const char *next_level, i32 caption, u8 wait_for_key)
{
    mode_leave();
    g_game.mode = GAME_MODE_VIDEO;
    snprintf(g_game.video_next_level, sizeof g_game.video_next_level, "%s", next_level ? next_level : "");
    snprintf(g_game.video_path, sizeof g_game.video_path, "%s", path);
    g_game.video_wait_key = wait_for_key;
    g_game.video_caption[0] = 0;
    // The caption is the number of a text record and must fit 16 bits; a negative number, such as
    // the -1 of a stage jump, means no caption. Without an overlay or fonts the video runs without
    // one.
    if (caption >= 0 && caption <= 0xFFFF && g_game.overlay && g_game.fonts_ok) {
        const TextRecord *record = textrsc_find(&g_game.text_rsc, (u16)caption);
        if (record) {
            // A longer text is cut to the buffer less one byte, which holds the terminating zero.
            u64 n = record->length < sizeof g_game.video_caption - 1 ? record->length : sizeof g_game.video_caption - 1;
            memcpy(g_game.video_caption, record->data, n);
            g_game.video_caption[n] = 0;
        }
        if (g_game.video_caption[0]) mode_video_caption_draw(g_game.overlay, &g_game.fonts[0], g_game.video_caption);
    }
    arena_init(&g_game.video_arena, 0);
    u8 *data = nullptr;
    u64 size = 0;
    Status st = vfs_read_all(&g_game.vfs, path, &g_game.video_arena, &data, &size);
    if (st == STATUS_OK) st = video_open(g_game.audio, data, size, &g_game.video);
    if (st != STATUS_OK) {
        // A video that cannot be opened ends at once.
        g_game.video = nullptr;
        log_message(LOG_WARN, "%s: %s", path, status_text(st));
        // The mode is still GAME_MODE_VIDEO here, so the mode_leave reached through this call
        // frees the arena. Whatever was to follow the video, a level or the title, still follows.
        mode_video_finished();
        return;
    }
    // Opening the video resumed a device the 'm' key had paused.
    g_game.music_off = 0;
}

static constexpr i32 CAPTION_CENTRE_X = 320;
static constexpr i32 CAPTION_WIDTH = 600;
static constexpr i32 CAPTION_BOTTOM = 470;

void mode_video_caption_draw(Overlay *overlay, const Font *font, const char *text)
{
    overlay_clear(overlay);
    i32 line = overlay_text_line_height(font);
    if (line <= 0) return;  // a font without lines draws nothing
    i32 last = ui_text_wrapped(nullptr, font, text, CAPTION_CENTRE_X, 0, CAPTION_WIDTH);
    ui_text_wrapped(overlay, font, text, CAPTION_CENTRE_X, CAPTION_BOTTOM - line * (last / line + 1), CAPTION_WIDTH);
}

// Goes on to what was stored for after the video. The level name and the points are copied out and
// cleared first, so neither can be used a second time by a later video.
void mode_video_finished()
{
    char next[sizeof g_game.video_next_level];
    memcpy(next, g_game.video_next_level, sizeof next);
    g_game.video_next_level[0] = 0;
    i32 points = g_game.pending_levelup;
    g_game.pending_levelup = 0;
    if (next[0] == 0) {
        title_enter();
        return;
    }
    // A level that fails to load grants nothing.
    if (mode_enter_level(next, -1, 0) && points != 0 && g_game.play.character) {
        // Only the first screen to open may remember the mouse: a second call would find it
        // already released and record that it need not be captured again.
        if (g_game.panels.state == PANEL_NONE) mouse_remember_release();
        panel_set_state(&g_game.panels, PANEL_CHARSHEET);
        g_game.overlay_dirty = 1;
        panel_open_levelup(&g_game.panels, g_game.play.character, points);
    }
}

// The level list's entry of a level file, or null.
static const LevelsTxtEntry *levels_txt_entry_of(const char *name)
{
    // File names are compared without regard to case, and the first match wins. A level missing
    // from the list gives null, which the callers in this file accept.
    for (u32 i = 0; i < g_game.levels_txt.count; i++)
        if (ascii_casecmp(g_game.levels_txt.entries[i].file, name) == 0) return &g_game.levels_txt.entries[i];
    return nullptr;
}

// The unnamed first parameter is ignored here and in the other hooks, since they all work on
// g_game.
static void play_post_message(void *, i32 message)
{
    const char *text = gx_message(&g_game.messages, (u32)message);
    if (text[0]) game_post_message(text);
}

// An object's inscription, shown only when the messages' fonts are there.
static void play_post_text(void *, i32 text_id)
{
    const TextRecord *record = textrsc_find(&g_game.text_rsc, (u16)text_id);
    if (!record || !g_game.fonts_ok) return;
    messages_post_wrapped(g_game.message_list, &g_game.overlay_dirty, record->data, record->length, &g_game.fonts[0],
                          SDL_GetTicks());
}

static void play_sound(void *, i32 sound, u32 owner, const f32 position[3])
{
    const f32 listener[3] = {g_game.camera.x, g_game.camera.y, g_game.camera.z};
    sound_play(&g_game.sound, (u32)sound, owner, position, listener, g_game.camera.yaw);
}

// Cries of pain on a harmful floor never overlap: a new one waits for
// the last to end.
static void play_hurt_cry(void *, i32 sound)
{
    if (g_game.audio && g_game.hurt_voice && audio_voice_is_playing(g_game.audio, g_game.hurt_voice)) return;
    const f32 at[3] = {g_game.camera.x, g_game.camera.y, g_game.camera.z};
    // The cry is placed at the listener's own position, and its voice is kept for the check above
    // on the next call.
    g_game.hurt_voice = sound_play(&g_game.sound, (u32)sound, 0, at, at, g_game.camera.yaw);
}

// A conversation with a thing in play: the dialogue screen.
static void play_start_talk(void *, const TalkSpeaker *speaker, i32 speaker_id, u32 kind, u32 index)
{
    play_dialogue_start(speaker, speaker_id, kind, index);
}

// Opens the inventory with place as the right list: the ItemLocationKind in the low 32 bits, its
// value in the high ones. The early returns come before the mouse or the clock is touched, so a
// screen that cannot be shown leaves play running as it was.
void inventory_screen_open(u64 place, i32 item)
{
    if (!g_game.overlay || !g_game.inventory_background) return;
    if (picture_upload_image(g_game.picture, g_game.inventory_background) != STATUS_OK) return;
    mouse_remember_release();
    g_game.inventory_floor_item = item;
    ItemContext ctx;
    context_build_items(&ctx);
    inventory_screen_begin(&g_game.inventory_screen, &ctx, place);
    g_game.inventory_screen.selected = item;
    // No call here starts the clock again: the next play_frame does, once no screen is open.
    play_clock_stop(&g_game.play);
}

// Undoes inventory_screen_open while play goes on. The floor items are rebuilt because items may
// have been moved to or from the floor. Leaving the level uses only inventory_screen_close, as the
// world is taken down anyway.
void inventory_screen_leave()
{
    inventory_screen_close(&g_game.inventory_screen);
    mouse_restore();
    g_game.inventory_floor_item = -1;
    g_game.overlay_dirty = 1;
    play_floor_items_rebuild(&g_game.play);
}

static void play_open_inventory(void *, u64 place, i32 item)
{
    inventory_screen_open(place, item);
}

// Message 88 with the skill's name for its "%s".
static void play_post_skill_rose(void *, u32 skill)
{
    const char *text = gx_message(&g_game.messages, MESSAGE_SKILL_ROSE);
    // A skill out of range or without a loaded name gives an empty string, so the message still
    // appears without it.
    const char *name = skill < CHARACTER_SKILLS && g_game.stat_names[skill] ? g_game.stat_names[skill] : "";
    const char *at = strstr(text, "%s");
    char line[160];
    // The text is spliced by hand around its "%s": for "Your %s rose" the first 5 characters are
    // copied, then the name, then what follows the two characters of the mark.
    if (at)
        snprintf(line, sizeof line, "%.*s%s%s", (int)(at - text), text, name, at + 2);
    else
        snprintf(line, sizeof line, "%s", text);
    if (line[0]) game_post_message(line);
}

// The game's message with its "%d" filled from the numbers in order; the
// text is data, so it never reaches printf as a format.
static void play_post_message_args(void *, i32 message, const i32 args[3])
{
    const char *format = gx_message(&g_game.messages, (u32)message);
    if (!format[0]) return;
    char text[512];
    u32 n = 0, used = 0;
    // The longest number, -2147483648, takes 11 characters and a terminating zero, so 12 free
    // bytes are enough for any step. n is at most 499 when a step begins and 510 after it, so it
    // never passes the buffer; longer messages are cut.
    for (const char *p = format; *p && n + 12 < sizeof text; p++) {
        if (p[0] == '%' && p[1] == 'd') {
            // With the numbers 3 and 7, "%d of %d" becomes "3 of 7". A fourth "%d" and later ones
            // print 0, as there are only three numbers.
            n += (u32)snprintf(text + n, sizeof text - n, "%d", used < 3 ? args[used] : 0);
            used++;
            p++;
        } else if (p[0] == '%' && p[1] == '%') {
            text[n++] = '%';
            p++;
        } else {
            text[n++] = *p;
        }
    }
    text[n] = 0;
    game_post_message(text);
}

static const char *play_message_text(void *, i32 message)
{
    return gx_message(&g_game.messages, (u32)message);
}

static void play_post_string(void *, const char *text)
{
    if (text[0]) game_post_message(text);
}

// The spells' pictures, through the resource manager's cache.
static void play_load_spell_images()
{
    PlayWorld *p = &g_game.play;
    if (!g_game.resources) return;
    char name[16];
    for (u32 e = 0; e < ELEMENT_COUNT; e++) {
        // The element's index is written with two digits, so element 3 reads spel03.kvi and
        // expl03.kvi.
        snprintf(name, sizeof name, "spel%02u.kvi", e);
        p->spell_images[e] = res_get_image_first(g_game.resources, name);
        snprintf(name, sizeof name, "expl%02u.kvi", e);
        p->explosion_images[e] = res_get_image_first(g_game.resources, name);
    }
    p->twinkle_image = res_get_image_first(g_game.resources, "twinkle.kvi");
}

static u64 play_ticks_ns()
{
    return SDL_GetTicksNS();
}

// The world works on the game record's scene, camera and render settings.
static void play_bind()
{
    // Done again at each level entry, so values copied here rather than pointed to, such as
    // weapon_swing, follow changes made since the last level.
    PlayWorld *p = &g_game.play;
    p->scene = &g_game.scene;
    p->camera = &g_game.camera;
    p->render_settings = &g_game.render_settings;
    // The hooks are matched by position, so their order must follow the fields of PlayHooks.
    // Several share one signature, play_post_message and play_post_text among them, and swapping
    // those would still compile.
    p->hooks = PlayHooks{nullptr,         play_post_message,   play_post_text,       play_sound,
                         play_start_talk, play_open_inventory, play_post_skill_rose, play_post_message_args,
                         play_message_text, play_post_string,    play_hurt_cry};
    p->character = &g_game.character;
    p->items = &g_game.items;
    p->monsters = &g_game.monsters;
    p->resources = g_game.resources;
    p->vfs = &g_game.vfs;
    p->rng = &g_game.rng;
    p->spells = g_game.spells_loaded ? g_game.spells : nullptr;
    p->weapon_swing = g_game.controls.weapon_swing;
    p->catalog = &g_game.item_catalog;
    p->item_model_scales = g_game.item_model_scales;
    // Without the item tables mode_load_scene adds no item models to the scene, so both model
    // numbers are -1 instead of pointing at models that are not there.
    p->weapon_model_first = g_game.item_catalog.tables ? (i32)ITEM_MODEL_WEAPON_FIRST : -1;
    p->arrow_model = g_game.item_catalog.tables ? (i32)ITEM_MODEL_ARROW : -1;
    p->ticks_ns = play_ticks_ns;
}

// Loads the level's scene with the item models as extras behind it. The extras are pointers to the
// names in g_game, and without the item tables their count stays 0, so the unfilled array is not
// used.
Status mode_load_scene(const char *name)
{
    if (!g_game.resources) return STATUS_NOT_FOUND;
    const LevelsTxtEntry *entry = levels_txt_entry_of(name);
    const char *extras[ITEM_MODEL_SLOTS];
    u32 extra_count = 0;
    if (g_game.item_catalog.tables) {
        for (u32 i = 0; i < ITEM_MODEL_SLOTS; i++) extras[i] = g_game.item_model_names[i];
        extra_count = ITEM_MODEL_SLOTS;
    }
    return scene_load_level(&g_game.scene, g_game.resources, &g_game.vfs, name, entry, 0, &g_game.render_settings,
                            extras, extra_count);
}

int mode_enter_level(const char *name, i32 arrival, u8 keep_current)
{
    return mode_enter_level_with(name, arrival, keep_current, nullptr, nullptr);
}

// Returns 1 with the level in play, or 0 after falling back to the title. before_entry runs once
// the old mode is down and before anything of the new level is loaded, so a caller can replace
// game state there without it being saved as part of the level left.
int mode_enter_level_with(const char *name, i32 arrival, u8 keep_current, void (*before_entry)(void *), void *user)
{
    play_bind();
    // A player looking around with the captured mouse goes on doing so in
    // the level entered from play, through a level link or a game loaded
    // from the save screen (whose mouse comes back before the load).
    bool captured = g_game.mode == GAME_MODE_PLAY && g_game.window &&
                    (SDL_GetWindowRelativeMouseMode(g_game.window) || g_game.restore_mouse);
    // The level being left is kept before its scene goes.
    u32 start_ms = play_level_leave(&g_game.play, keep_current);
    mode_leave();
    if (before_entry) before_entry(user);
    // If loading fails, the mode_leave inside title_enter finds this mode and takes nothing down,
    // so the old mode's parts are not released twice.
    g_game.mode = GAME_MODE_QUIT;  // while loading
    const LevelsTxtEntry *entry = levels_txt_entry_of(name);
    // A level entered with keep_current set keeps the earlier entry: going from level A through a
    // link to B leaves A as the campaign entry, and A then gives the window title and is passed to
    // the sound. A fresh entry replaces it.
    if (!keep_current || !g_game.play.campaign_entry) g_game.play.campaign_entry = entry;
    Status st = mode_load_scene(name);
    if (st != STATUS_OK) {
        fprintf(stderr, "velmorane: cannot load %s: %s\n", name, status_text(st));
        title_enter();
        return 0;
    }
    // What was said on the level left is no news on the next one.
    memset(g_game.message_list, 0, sizeof g_game.message_list);
    const LevelsTxtEntry *stage_entry = g_game.play.campaign_entry ? g_game.play.campaign_entry : entry;
    const char *failed = "";
    st = play_level_start(&g_game.play, name, arrival, keep_current, stage_entry, start_ms, &failed);
    if (st != STATUS_OK) {
        fprintf(stderr, "velmorane: %s: %s: %s\n", name, failed, status_text(st));
        // The mode is not GAME_MODE_PLAY yet, so mode_leave would not clean this up. The world
        // goes before the scene it points into, as it does there.
        play_level_end(&g_game.play);
        scene_unload(&g_game.scene);
        title_enter();
        return 0;
    }
    scene_read_haze(&g_game.scene, &g_game.vfs, "666", g_game.play.fog_water);
    inventory_screen_reset(&g_game.inventory_screen);
    g_game.overlay_dirty = 1;
    g_game.mode = GAME_MODE_PLAY;
    sound_enter_level(&g_game.sound, stage_entry);
    play_load_spell_images();
    if (g_game.window) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(g_game.window, &w, &h);
        view_warm(w, h);
    }
    char title[128];
    snprintf(title, sizeof title, "Velmorane - %s",
             stage_entry && stage_entry->title[0] ? stage_entry->title : g_game.scene.file_name);
    if (g_game.window) SDL_SetWindowTitle(g_game.window, title);
    if (g_game.controls.turn_rate == 0) g_game.controls.turn_rate = 128;
    // Reached only on success, so after a failed load the mouse stays free for the title.
    if (captured) SDL_SetWindowRelativeMouseMode(g_game.window, true);
    return 1;
}

// Call this once when a screen opens over play, and mouse_restore when it closes. A cursor already
// held free counts as captured, so the capture comes back after the screen.
void mouse_remember_release()
{
    bool captured = g_game.window && SDL_GetWindowRelativeMouseMode(g_game.window);
    g_game.restore_mouse = captured || g_game.cursor_held;
    g_game.cursor_held = 0;
    if (g_game.window) SDL_SetWindowRelativeMouseMode(g_game.window, false);
}

void mouse_restore()
{
    if (g_game.restore_mouse && g_game.window) SDL_SetWindowRelativeMouseMode(g_game.window, true);
    // The flag is cleared, so a further call without a new mouse_remember_release changes nothing.
    g_game.restore_mouse = 0;
}

void panel_open(i32 page)
{
    // Changing pages while a panel is open must not overwrite the remembered mouse state.
    if (g_game.panels.state == PANEL_NONE) mouse_remember_release();
    panel_set_state(&g_game.panels, page);
    g_game.overlay_dirty = 1;
}

void play_spellbook_open()
{
    if (g_game.spellbook_screen.open || !g_game.spellbook_menu) return;
    SpellbookContext ctx;
    context_build_spellbook(&ctx);
    // The mouse is released only after the book has opened, so a refusal leaves the controls
    // untouched.
    if (!spellbook_open(&g_game.spellbook_screen, &ctx)) return;
    mouse_remember_release();
    g_game.overlay_dirty = 1;
}

void inventory_open_on_floor()
{
    const Body *b = &g_game.play.body;
    // The cell is widened to 64 bits before the shift, as a 32-bit value cannot be shifted by 32.
    // Cell 5 gives 5 in the high half and ITEM_LOC_FLOOR in the low one; the -1 means no item is
    // selected.
    inventory_screen_open(((u64)item_grid_cell(g_game.items.grid_cell_size, b->x, b->z) << 32) | ITEM_LOC_FLOOR, -1);
}
