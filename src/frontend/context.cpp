/*
 * Fills the context records that the panels, spell book, save screen, inventory and dialogue work
 * from, and supplies the callbacks those records carry. Each builder zeroes its target, then
 * stores pointers into the global game record beside values sampled at that moment, such as ticks
 * and position, so a context is a snapshot to be built afresh before use. Callbacks reach the game
 * either through their user pointer or through the same global record. Book texts and spoken lines
 * each have an arena of their own, and loading the next one frees the bytes of the last.
 */
#include "frontend/context.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/wav.h"
#include "core/log.h"
#include "core/strings.h"
#include "frontend/game.h"
#include "frontend/inventory_screen.h"
#include "frontend/savegame_game.h"

static constexpr i32 BOOK_NUMBER_LIMIT = 1000;
// y grows downwards here, so subtracting this lifts the drop point off the ground.
static constexpr f32 DROP_ABOVE_GROUND = 4.0f;
// The probe starts above the body's y so that ground level with it still lies on the ray.
static constexpr f32 DROP_PROBE_ABOVE = 32.0f;
static constexpr f32 DROP_PROBE_BELOW = 4000.0f;

static void post_to(void *user, const char *text)
{
    Game *g = (Game *)user;
    messages_post(g->message_list, &g->overlay_dirty, text, SDL_GetTicks());
}

void messages_post_cb(void *user, const char *text)
{
    post_to(user, text);
}

void messages_post_cb_creation(void *user, const char *text)
{
    post_to(user, text);
}

void messages_post_cb_items(void *user, const char *text)
{
    post_to(user, text);
}

void messages_post_cb_dialogue(void *user, const char *text)
{
    post_to(user, text);
}

void context_build_savescreen(SavescreenContext *ctx)
{
    memset(ctx, 0, sizeof *ctx);
    ctx->resources = g_game.resources;
    // Both limits are needed, as the two font arrays have their own sizes. A font that is not
    // loaded is null, and so is a slot past the game's fonts, from the memset.
    for (u32 i = 0; i < SAVESCREEN_FONTS && i < GAME_FONT_COUNT; i++)
        ctx->fonts[i] = g_game.font_loaded[i] ? &g_game.fonts[i] : nullptr;
    ctx->saves_folder = savegame_saves_folder();
    // An empty folder name becomes null, so the record has one way to say there is none.
    ctx->install_folder = g_game.install.folder[0] ? g_game.install.folder : nullptr;
    ctx->ticks_ms = SDL_GetTicks();
    ctx->double_click_ms = controls_double_click_ms(&g_game.controls);
    ctx->post_message = messages_post_cb;
    ctx->user = &g_game;
}

void game_post_message(const char *text)
{
    post_to(&g_game, text);
}

// The automap area of the level in play.
static i32 automap_area()
{
    // -1 stands for no level, and callers use the result as an index, so they check both ends of
    // its range first.
    if (!g_game.scene.loaded) return -1;
    return panel_automap_area(&g_game.automap_table, g_game.scene.file_name, g_game.play.body.y);
}

void context_build_panels(PanelContext *ctx)
{
    memset(ctx, 0, sizeof *ctx);
    ctx->resources = g_game.resources;
    for (u32 i = 0; i < GAME_FONT_COUNT && i < PANEL_FONT_COUNT; i++)
        ctx->fonts[i] = g_game.font_loaded[i] ? &g_game.fonts[i] : nullptr;
    ctx->character = g_game.play.character;
    ctx->player_name = g_game.player_name;
    // inventory_doll_images works on an item context, so a temporary one is built here; in play
    // that also runs its probe for the ground.
    ItemContext items;
    context_build_items(&items);
    ctx->doll_count = (i32)inventory_doll_images(&items, ctx->doll, PANEL_DOLL_LAYERS);
    ctx->carried_weight = g_game.item_catalog.tables ? item_carried_weight(&g_game.items, &g_game.item_catalog) : 0;
    ctx->stat_names = g_game.stat_names;
    i32 area = automap_area();
    // Outside this range both automap pointers stay null from the memset.
    if (area >= 0 && area < (i32)AUTOMAP_LEVELS) {
        ctx->automap = &g_game.automap_table.levels[area];
        ctx->automap_seen = g_game.automap_seen[area];
    }
    ctx->player_x = g_game.play.body.x;
    ctx->player_z = g_game.play.body.z;
    // Radians become 2048 units a turn, and the mask wraps negative and full turns into 0 .. 2047:
    // a yaw of minus a quarter turn gives -512, which becomes 1536.
    ctx->compass = (i32)lroundf(g_game.play.body.yaw * 2048.0f / 6.2831855f) & 0x7FF;
    ctx->hud_hidden = g_game.hud.hidden;
    ctx->ticks = SDL_GetTicks();
    ctx->controls = &g_game.controls;
    ctx->key_names = &g_game.key_names;
    ctx->messages = &g_game.messages;
    ctx->post_message = messages_post_cb;
    ctx->user = &g_game;
}

void context_mark_automap_seen()
{
    i32 area = automap_area();
    if (area < 0 || area >= (i32)AUTOMAP_LEVELS) return;
    automap_screen_mark_seen(g_game.automap_seen[area], &g_game.automap_table.levels[area], g_game.play.body.x,
                             g_game.play.body.z);
}

// The user pointer goes unused; the spell is cast in the global play state.
static void spellbook_cast_cb(void *, const SpellRecord *spell)
{
    play_cast_spell(&g_game.play, spell);
}

void context_build_spellbook(SpellbookContext *ctx)
{
    memset(ctx, 0, sizeof *ctx);
    ctx->character = g_game.play.character;
    ctx->stage = g_game.play.stage.level_number;
    ctx->overlay = g_game.overlay;
    // Font names count from 1 and the array from 0, so font3 is fonts[2]. One flag vouches for the
    // whole set here, not one flag a font as in the panels.
    ctx->font1 = g_game.fonts_ok ? &g_game.fonts[0] : nullptr;
    ctx->font3 = g_game.fonts_ok ? &g_game.fonts[2] : nullptr;
    ctx->messages = &g_game.messages;
    ctx->menu = g_game.spellbook_menu;
    // The sizes of these three copies are the destinations', so the game's arrays must be at least
    // as large.
    memcpy(ctx->icons, g_game.spell_icons, sizeof ctx->icons);
    memcpy(ctx->deliveries, g_game.delivery_images, sizeof ctx->deliveries);
    memcpy(ctx->elements, g_game.element_images, sizeof ctx->elements);
    ctx->post_message = messages_post_cb;
    ctx->cast = spellbook_cast_cb;
    ctx->user = &g_game;
}

const Image *context_image_cb(void *user, const char *name)
{
    Game *g = (Game *)user;
    return g->resources ? res_get_image_first(g->resources, name) : nullptr;
}

// A book's text: the first TXT.KVA entry named "BK??%03d.TXT" (11
// characters), read into the book arena, which holds one book at a time.
const u8 *context_book_text_cb(void *user, i32 number, u64 *length)
{
    Game *g = (Game *)user;
    *length = 0;
    if (!g->txt_archive || number < 0 || number >= BOOK_NUMBER_LIMIT) return nullptr;
    char wanted[16];
    snprintf(wanted, sizeof wanted, "%03d.TXT", number);
    for (u32 i = 0; i < g->txt_archive->entry_count; i++) {
        const KvaEntry *e = &g->txt_archive->entries[i];
        // Book 7 wants "007.TXT", so "BKAB007.TXT" matches, in either case. The length test comes
        // first, which keeps the reads at 0, 1 and 4 inside the name.
        if (strlen(e->name) != 11 || ascii_fold((u8)e->name[0]) != 'b' || ascii_fold((u8)e->name[1]) != 'k' ||
            ascii_casecmp(e->name + 4, wanted) != 0)
            continue;
        // Done only after a match, so asking for a book that is not there leaves the earlier text
        // readable. From here on the pointer returned for the earlier book is dead, even if the
        // read fails.
        arena_free(&g->book_arena);
        arena_init(&g->book_arena, 0);
        u8 *bytes = nullptr;
        if (kva_read(g->txt_archive, e, &g->book_arena, &bytes, length) != STATUS_OK) return nullptr;
        return bytes;
    }
    log_message(LOG_WARN, "no book %d", number);
    return nullptr;
}

void context_item_spell_cb(void *, i32 spell)
{
    play_cast_on_player(&g_game.play, spell);
}

void context_build_items(ItemContext *ctx)
{
    Game *g = &g_game;
    memset(ctx, 0, sizeof *ctx);
    ctx->items = &g->items;
    ctx->catalog = g->item_catalog.tables ? &g->item_catalog : nullptr;
    const Body *b = &g->play.body;
    ctx->body = b;
    // The fallback drop point, just above the body's own y; it stands when no level is in play or
    // the probe meets nothing.
    ctx->drop[0] = b->x;
    ctx->drop[1] = b->y - DROP_ABOVE_GROUND;
    ctx->drop[2] = b->z;
    if (g->mode == GAME_MODE_PLAY && g->play.level_ready) {
        const f32 from[3] = {b->x, b->y - DROP_PROBE_ABOVE, b->z}, to[3] = {b->x, b->y + DROP_PROBE_BELOW, b->z};
        f32 fraction = 1;
        i32 object = -1;
        // The fraction is the hit's share of the way from start to end. With the body at y 100 the
        // ray runs from 68 to 4100; ground at 200 gives 132/4032, so the item lands at 68 + 132 -
        // 4 = 196.
        if (collision_line_of_sight(&g->play.collision, from, to, &fraction, &object))
            ctx->drop[1] = from[1] + (to[1] - from[1]) * fraction - DROP_ABOVE_GROUND;
    }
    ctx->renderer = g->scene.loaded ? g->scene.renderer : nullptr;
    ctx->first_item_model = g->scene.loaded ? g->scene.first_item_object : -1;
    ctx->model_scales = g->item_model_scales;
    ctx->overlay = g->overlay;
    ctx->picture = g->picture;
    ctx->font8 = g->fonts_ok ? &g->fonts[7] : nullptr;
    ctx->messages = &g->messages;
    for (u32 i = 0; i < INVENTORY_IMAGE_COUNT; i++) ctx->images[i] = g->inventory_images[i];
    ctx->post_message = messages_post_cb_items;
    ctx->user = g;
    memcpy(ctx->class_limits, g->class_limits, sizeof ctx->class_limits);
    ctx->female = g->female;
    ctx->race_code = g->race_code;
    for (u32 i = 0; i < FACE_PART_COUNT; i++) ctx->appearance[i] = g->face_parts[i];
    // Slot 3 belongs to the skill, so the face parts copied above must stay within slots 0 to 2.
    ctx->appearance[3] = g->character.skills[SKILL_HAND_TO_HAND];
    ctx->image = context_image_cb;
    ctx->character = &g->character;
    ctx->spells = g->spells_loaded ? g->spells : nullptr;
    // The campaign's entry goes before the scene's own; with neither, the section is 1.
    const LevelsTxtEntry *rules = g->play.campaign_entry ? g->play.campaign_entry : g->scene.entry;
    ctx->levels_section = rules ? (i32)levels_txt_music_section(rules) : 1;
    ctx->now = play_now(&g->play);
    ctx->rng = &g->rng;
    ctx->player_name = g->player_name;
    ctx->font3 = g->fonts_ok ? &g->fonts[2] : nullptr;
    ctx->book_text = context_book_text_cb;
    ctx->cast_item_spell = context_item_spell_cb;
    ctx->floor_item = g->inventory_floor_item;
}

VoiceHandle context_ui_sound_cb(void *user, u32 sound)
{
    Game *g = (Game *)user;
    return sound_play(&g->sound, sound, 0, nullptr, nullptr, 0);
}

void context_item_describe_cb(void *, const ItemDesc *item, char *line1, char *line2, u32 size)
{
    ItemContext ctx;
    context_build_items(&ctx);
    // The item is described from a store of its own, so it is never taken
    // for one of the player's.
    ItemRecord record{};
    record.desc = *item;
    ItemStore one{};
    one.records = &record;
    one.count = one.capacity = 1;
    // Replaces the player's store, which context_build_items has just set; the rest of the context
    // stays the player's. The record and store live on this stack frame, so the context must not
    // outlast the call.
    ctx.items = &one;
    inventory_item_text(&ctx, 0, line1, line2, size);
}

// ---- the dialogue screen and the voice of its lines

void context_voice_stop_cb(void *user)
{
    Game *g = (Game *)user;
    if (g->audio && g->voice) audio_voice_stop(g->audio, g->voice);
    // Cleared even without an audio device, as 0 is what the other voice callbacks take for no
    // voice.
    g->voice = 0;
}

u8 context_voice_playing_cb(void *user)
{
    Game *g = (Game *)user;
    return g->audio && g->voice ? audio_voice_is_playing(g->audio, g->voice) : 0;
}

u8 context_voice_play_cb(void *user, const char *name)
{
    Game *g = (Game *)user;
    if (!g->audio) {
        g->voice = 0;
        return 0;
    }
    // Comes before any check of the new line, so the old one is stopped even when the new one
    // cannot play, and before its bytes are freed below.
    context_voice_stop_cb(user);
    if (!g->waves_tried) {
        // Set before the open, so a failed open is not repeated for each line; the archive stays
        // null and later calls return 0.
        g->waves_tried = 1;
        Status st = kva_open_path(&g->vfs, "WAVES.KVA", &g->waves_archive);
        if (st != STATUS_OK) {
            g->waves_archive = nullptr;
            // An installation without spoken lines is no fault; one whose
            // archive cannot be read is.
            if (st != STATUS_NOT_FOUND) log_message(LOG_WARN, "cannot open WAVES.KVA: %s: no spoken lines", status_text(st));
        }
    }
    if (!g->waves_archive || !name) return 0;
    char entry_name[TALKSCREEN_VOICE_NAME_MAX + 8];
    talkscreen_voice_file(name, entry_name, sizeof entry_name);
    const KvaEntry *entry = kva_find_name(g->waves_archive, entry_name);
    if (!entry) return 0;
    // The bytes stay in this arena after the return, while the voice plays, and are released here
    // once the next line's entry is found.
    arena_free(&g->voice_arena);
    arena_init(&g->voice_arena, 0);
    u8 *bytes = nullptr;
    u64 length = 0;
    WavSound wav;
    Status st = kva_read(g->waves_archive, entry, &g->voice_arena, &bytes, &length);
    if (st == STATUS_OK) st = wav_parse(bytes, length, &wav);
    if (st != STATUS_OK) {
        log_message(LOG_WARN, "WAVES.KVA: %s: %s", entry_name, status_text(st));
        return 0;
    }
    SampleFormat format{wav.bits, wav.channels, (i32)wav.rate};
    // Spoken lines follow the effects volume. A handle of 0 means that nothing started.
    g->voice = audio_play_sample(g->audio, wav.data, wav.byte_length, &format, g->sound.effects_volume, 0, 0);
    return g->voice != 0;
}

void context_build_dialogue(DialogueContext *ctx)
{
    memset(ctx, 0, sizeof *ctx);
    ctx->overlay = g_game.overlay;
    ctx->picture = g_game.picture;
    for (u32 i = 0; i < TALKSCREEN_FONTS && i < GAME_FONT_COUNT; i++)
        ctx->fonts[i] = g_game.font_loaded[i] ? &g_game.fonts[i] : nullptr;
    ctx->resources = g_game.resources;
    ctx->messages = &g_game.messages;
    ctx->txt_archive = g_game.txt_archive;
    ctx->flc_archive = g_game.flc_archive;
    ctx->ticks_ms = SDL_GetTicks();
    ctx->rng = &g_game.rng;
    // The voice callbacks below cast this pointer back to the game record, so it must point to
    // nothing else.
    ctx->user = &g_game;
    ctx->post_message = messages_post_cb_dialogue;
    ctx->voice_play = context_voice_play_cb;
    ctx->voice_playing = context_voice_playing_cb;
    ctx->voice_stop = context_voice_stop_cb;
}
