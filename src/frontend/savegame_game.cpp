/*
 * Carries the running game into a save slot and a saved one back into play. Saving stages the
 * world and the player in a static record, writes that as text and commits it with the thumbnail
 * already held in g_game. Loading goes the other way: bytes to staging record, then the level
 * file, then level entry with a callback that swaps the kept records, then the restored world.
 * Both directions read levels through one callback, so object indexes agree. Each direction reuses
 * its own static record, so a save or a load must not be started inside another of its kind.
 */
#include "frontend/savegame_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/log.h"
#include "core/path.h"
#include "core/strings.h"
#include "frontend/context.h"
#include "frontend/game.h"
#include "frontend/modes.h"
#include "frontend/oldsave_game.h"
#include "frontend/savescreen.h"
#include "render/gl.h"
#include "saves/savegame.h"

// A save holds the index into this table, not the code: stage_player looks the code up and
// savegame_load indexes with the number. Reordering the entries would change the race of existing
// saves; "no" is stored as 2.
static const char *const RACE_CODES[SAVE_RACES] = {"aw", "br", "no", "hi", "dk", "wd"};

// The two staging records: one the save path fills, one the loader fills.
static SaveState g_save_staging;
static SaveState g_load_staging;

static const ItemType *base_item_cb(void *, u32 n)
{
    // The number can come from a save file, so it is checked against the table's size; null stands
    // for an unknown type as well as for tables that are not loaded.
    return g_game.item_catalog.tables && n < GX_ITEM_TYPES ? &g_game.item_tables.item_types[n] : nullptr;
}

static const CreatureKind *creature_kind_cb(void *, u32 n)
{
    return g_game.creatures_loaded && n < GX_CREATURE_KINDS ? &g_game.creatures.kinds[n] : nullptr;
}

static const SaveLookups LOOKUPS = {base_item_cb, creature_kind_cb, nullptr, nullptr};

static const SpellRecord *spell_table()
{
    // Null until the spells are loaded, so that the saves library is not handed an unfilled table.
    return g_game.spells_loaded ? g_game.spells : nullptr;
}

// The first entry whose file matches, letter case ignored; null when the list has none.
static const LevelsTxtEntry *levels_txt_entry_named(const char *name)
{
    for (u32 i = 0; i < g_game.levels_txt.count; i++)
        if (ascii_casecmp(g_game.levels_txt.entries[i].file, name) == 0) return &g_game.levels_txt.entries[i];
    return nullptr;
}

// A level file as its scene reads it: filtered by the same mode (its own
// entry's), so object indexes name the same objects as in play.
static Status read_level_cb(void *, const char *name, Arena *arena, LevelFile *level)
{
    u8 *bytes = nullptr;
    u64 length = 0;
    // Without resources this is an ordinary "not found", which callers pass on like a missing
    // level file. The bytes and the parsed level use the caller's arena and last as long as it
    // does.
    Status st = g_game.resources ? res_read_file(g_game.resources, name, arena, &bytes, &length) : STATUS_NOT_FOUND;
    if (st == STATUS_OK) st = kv6_parse_level(bytes, length, arena, level);
    if (st == STATUS_OK) {
        const LevelsTxtEntry *entry = levels_txt_entry_named(name);
        // The flag is true for a listed level whose kind does not start with 'N'; an 'N' level and
        // an unlisted one both give false.
        kv6_filter_by_mode(level, entry && entry->kind[0] != 'N');
    }
    return st;
}

bool savegame_level_savable(const char *level)
{
    const LevelsTxtEntry *entry = levels_txt_entry_named(level);
    u32 stage = entry ? levels_txt_music_section(entry) : 1;
    // A listed level can have section 0, which fails here just as one above the maximum does.
    return stage >= 1 && stage <= SAVE_LEVEL_NUMBER_MAX;
}

// What prepare_saved_level needs, passed through the void pointer of mode_enter_level_with. Both
// pointers belong to savegame_load, which outlives that call.
struct LoadPrepare {
    const SaveState *state;
    const LevelFile *file;
};

// Between leaving the game in progress and entering the saved level: the
// saved level's own record waits in the kept list, so entry restores its
// monsters, things and items instead of making them anew.
static void prepare_saved_level(void *user)
{
    const LoadPrepare *p = (const LoadPrepare *)user;
    if (g_game.play.items) {
        item_store_free(g_game.play.items);
        // The store itself stays allocated; zeroing it leaves no pointers to what was just freed.
        memset(g_game.play.items, 0, sizeof *g_game.play.items);
    }
    // The kept records of the game being left must go before the next call adds the saved level's,
    // or the two games would mix.
    play_kept_free_all(&g_game.play);
    // Failure here does not stop the load: the level is then entered as if it were new.
    if (savegame_prepare_level(p->state, &g_game.play, p->file, &g_game.levels_txt) != STATUS_OK)
        log_message(LOG_WARN, "load: %s's monsters and objects will be made again", p->state->level);
}

void savegame_take_thumbnail()
{
    int w = 0, h = 0;
    if (g_game.window) SDL_GetWindowSizeInPixels(g_game.window, &w, &h);
    // Cleared before the early returns, so a failed capture gives a black picture and not the one
    // from an earlier save.
    memset(g_game.thumbnail, 0, sizeof g_game.thumbnail);
    if (w <= 0 || h <= 0) return;
    u8 *pixels = (u8 *)malloc((size_t)w * (size_t)h * 3);
    if (!pixels) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The buffer has rows of exactly w * 3 bytes. With GL's default alignment of 4, a window 801
    // wide would write 2404 bytes a row instead of 2403 and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    for (u32 y = 0; y < THUMB_HEIGHT; y++) {
        // GL's rows run bottom up; the thumbnail's top down.
        u32 sy = (u32)h - 1 - (u32)((u64)y * (u64)h / THUMB_HEIGHT);
        for (u32 x = 0; x < THUMB_WIDTH; x++) {
            u32 sx = (u32)((u64)x * (u64)w / THUMB_WIDTH);
            const u8 *p = pixels + ((u64)sy * (u64)w + sx) * 3;
            // Five bits a channel, red highest: white becomes 0x7FFF and the top bit stays clear.
            // The two lines below store the low byte first, whatever the machine's byte order.
            u32 v = ((u32)(p[0] >> 3) << 10) | ((u32)(p[1] >> 3) << 5) | (u32)(p[2] >> 3);
            g_game.thumbnail[(y * THUMB_WIDTH + x) * 2] = (u8)v;
            g_game.thumbnail[(y * THUMB_WIDTH + x) * 2 + 1] = (u8)(v >> 8);
        }
    }
    free(pixels);
}

// The game record's own parts of a save: the player's looks and class limits
// and the automap.
static void stage_player(SaveState *s, const char *name)
{
    snprintf(s->save_name, sizeof s->save_name, "%s", name);
    snprintf(s->player_name, sizeof s->player_name, "%s", g_game.player_name ? g_game.player_name : "");
    s->female = g_game.female;
    // Kept when the code is null or not in RACE_CODES; savegame_load falls back to the same index.
    s->race = 1;
    for (u32 i = 0; g_game.race_code && i < SAVE_RACES; i++)
        if (!strcmp(g_game.race_code, RACE_CODES[i])) s->race = (i32)i;
    s->hair = (u8)g_game.face_parts[0];
    s->eyes = (u8)g_game.face_parts[1];
    s->mouth = (u8)g_game.face_parts[2];
    s->forbidden_weapons = g_game.class_limits[0];
    s->armour = g_game.class_limits[1];
    s->material = g_game.class_limits[2];
    s->table_automap_present = 1;
    memcpy(s->table_automap, g_game.automap_seen, sizeof s->table_automap);
    // Ties the save's text to this very picture: list_slot shows the thumbnail only if its check
    // value matches.
    s->picture_check = thumb_check(g_game.thumbnail);
}

const char *savegame_saves_folder()
{
    // Worked out once and then kept in g_game.saves_dir. SDL's path already ends in a separator,
    // so "saves" is appended directly.
    if (!g_game.saves_dir[0]) {
        char *pref = SDL_GetPrefPath("Velmorane", "Velmorane");
        if (!pref) return nullptr;
        int n = snprintf(g_game.saves_dir, sizeof g_game.saves_dir, "%ssaves", pref);
        SDL_free(pref);
        // A cut-off path would name some other folder, so it is emptied; the caller gets null and
        // the next call tries again.
        if (n <= 0 || (u64)n >= sizeof g_game.saves_dir) g_game.saves_dir[0] = 0;
    }
    return g_game.saves_dir[0] ? g_game.saves_dir : nullptr;
}

static Status save_into(i32 slot, const char *name)
{
    // The call also fills g_game.saves_dir, which the code below reads directly.
    if (!g_game.play.level_ready || !savegame_saves_folder()) return STATUS_NOT_FOUND;
    char folder[PATH_BUFFER_SIZE];
    if (!savescreen_slot_folder(g_game.saves_dir, slot, folder, sizeof folder)) return STATUS_INVALID_ARGUMENT;
    Status st = path_make_dirs(folder);
    if (st != STATUS_OK) return st;
    Arena arena;
    arena_init(&arena, 0);
    st = savegame_stage_world(&g_save_staging, &g_game.play, read_level_cb, nullptr, &arena);
    char *text = nullptr;
    u64 length = 0;
    if (st == STATUS_OK) {
        // Adds the looks, names, automap and picture check to the record the world was staged in;
        // it has to run before the record is written as text.
        stage_player(&g_save_staging, name);
        st = savegame_write(&g_save_staging, &LOOKUPS, &text, &length);
    }
    if (st == STATUS_OK)
        st = savegame_commit(folder, text, length, g_game.thumbnail, sizeof g_game.thumbnail, spell_table(), &LOOKUPS,
                             nullptr);
    // Still null when staging failed, which free accepts.
    free(text);
    arena_free(&arena);
    if (st == STATUS_OK) log_message(LOG_INFO, "saved %s", folder);
    return st;
}

void savegame_save(i32 slot, const char *name)
{
    Status st = save_into(slot, name);
    if (st != STATUS_OK) log_message(LOG_WARN, "save into slot %d: %s", slot, status_text(st));
    game_post_message(st == STATUS_OK ? "Game saved." : "The game cannot be saved.");
}

// The saved game's entry in the level list: the campaign's (when set) or the
// level's by name; with no level, the main level of the stage. Null is
// allowed for a named level.
static const LevelsTxtEntry *saved_entry(const SaveState *s)
{
    const char *name = s->campaign[0] ? s->campaign : s->level;
    for (u32 i = 0; name[0] && i < g_game.levels_txt.count; i++)
        if (ascii_casecmp(g_game.levels_txt.entries[i].file, name) == 0) return &g_game.levels_txt.entries[i];
    // A name that is not listed ends the search here; falling through to the stage number would
    // pair the save with an unrelated entry.
    if (s->level[0] || s->campaign[0]) return nullptr;
    for (u32 i = 0; i < g_game.levels_txt.count; i++) {
        const LevelsTxtEntry *e = &g_game.levels_txt.entries[i];
        if (e->kind[0] == 'N' && levels_txt_music_section(e) == s->level_number) return e;
    }
    return nullptr;
}

static void print_failure(const char *path, Status st)
{
    fprintf(stderr, "velmorane: cannot load the saved game in %s: %s\n", path, status_text(st));
}

int savegame_load(const char *text)
{
    char path[PATH_BUFFER_SIZE];
    // Exactly one digit means a slot: "3" becomes SAVE3 in the install folder, while "12" or "./3"
    // is taken as a path.
    if (text[0] >= '0' && text[0] <= '9' && text[1] == 0) {
        char slot_name[8] = {'S', 'A', 'V', 'E', text[0], 0};
        // When nothing resolves, the plain joined path is kept, so that the failure message below
        // can name it.
        if (path_resolve(g_game.install.folder, slot_name, path, sizeof path) != STATUS_OK &&
            !path_join(path, sizeof path, g_game.install.folder, slot_name)) {
            print_failure(text, STATUS_INVALID_ARGUMENT);
            return 0;
        }
    } else if (snprintf(path, sizeof path, "%s", text) >= (int)sizeof path) {
        print_failure(text, STATUS_INVALID_ARGUMENT);
        return 0;
    }
    Arena arena;
    arena_init(&arena, 0);
    u8 *bytes = nullptr;
    u64 length = 0;
    Status st = STATUS_NOT_FOUND;
    bool old = false;
    // The file at fault is named with its fault: a GAME.KVS that is a
    // folder, a FIFO or a device is not "not found".
    const char *failed_file = nullptr;
    if (path_is_dir(path)) {
        st = save_read_in_folder(path, "GAME.KVS", &arena, &bytes, &length);
        // The older format is tried only when GAME.KVS is absent. One that exists but cannot be
        // read is reported, not passed over for SAVETREE.DAT.
        if (st == STATUS_NOT_FOUND) {
            st = save_read_in_folder(path, "SAVETREE.DAT", &arena, &bytes, &length);
            old = true;
            if (st != STATUS_OK && st != STATUS_NOT_FOUND) failed_file = "SAVETREE.DAT";
        } else if (st != STATUS_OK) {
            failed_file = "GAME.KVS";
        }
    } else {
        // A path that is not a folder is read as GAME.KVS text, whatever its name, since old stays
        // false.
        st = file_read_all(path, &arena, &bytes, &length);
    }
    if (failed_file) {
        fprintf(stderr, "velmorane: cannot load the saved game in %s: %s: %s\n", path, failed_file, status_text(st));
        arena_free(&arena);
        return 0;
    }
    char error[SAVE_ERROR_SIZE] = "";
    if (st == STATUS_OK && old) {
        st = oldsave_game_stage(path, bytes, length, read_level_cb, &arena, &g_load_staging);
    } else if (st == STATUS_OK) {
        st = savegame_read((const char *)bytes, length, spell_table(), &LOOKUPS, &arena, &g_load_staging, error);
        if (st == STATUS_MALFORMED_DATA) fprintf(stderr, "velmorane: %s: %s\n", path, error);
    }
    const SaveState *s = &g_load_staging;
    const LevelsTxtEntry *entry = nullptr;
    if (st == STATUS_OK) {
        entry = saved_entry(s);
        // A save that names its level can do without a list entry; one that gives just a stage
        // number cannot, as the entry supplies the file.
        if (!s->level[0] && !entry) {
            fprintf(stderr, "velmorane: the saved game's level %u isn't in LEVELS.TXT\n", s->level_number);
            arena_free(&arena);
            return 0;
        }
    }
    // The level must read before the game in progress is dropped.
    const char *level = s->level[0] ? s->level : (entry ? entry->file : "");
    LevelFile file;
    if (st == STATUS_OK) st = read_level_cb(nullptr, level, &arena, &file);
    if (st != STATUS_OK) {
        print_failure(path, st);
        arena_free(&arena);
        return 0;
    }
    log_message(LOG_INFO, "loading %s: %u items, %u monsters", level, s->item_count, s->monster_count);

    // The checks above have passed; from here on the game record is overwritten. The name is
    // copied, at most 31 characters, so player_name does not point into the staging record, which
    // the next load reuses.
    snprintf(g_game.player_name_buf, sizeof g_game.player_name_buf, "%.31s", s->player_name);
    g_game.player_name = g_game.player_name_buf;
    g_game.female = s->female;
    // The number comes from the file, so anything outside the table becomes index 1.
    g_game.race_code = RACE_CODES[s->race >= 0 && (u32)s->race < SAVE_RACES ? s->race : 1];
    g_game.face_parts[0] = s->hair;
    g_game.face_parts[1] = s->eyes;
    g_game.face_parts[2] = s->mouth;
    g_game.class_limits[0] = s->forbidden_weapons;
    g_game.class_limits[1] = s->armour;
    g_game.class_limits[2] = s->material;

    // A level of a campaign (its main level's entry is another) is entered
    // keeping, as when its door was taken: the campaign's entry stays the
    // stage's, for the title, the music and the items made.
    u8 keep = entry && ascii_casecmp(entry->file, level) != 0;
    // Set before the entry below, so it is in place while the level is being set up.
    if (keep) g_game.play.campaign_entry = entry;
    LoadPrepare prepare = {s, &file};
    if (!mode_enter_level_with(level, -1, keep, prepare_saved_level, &prepare)) {
        arena_free(&arena);
        return 0;
    }
    // Comes after the entry, because it works on the level that call has just set up in
    // g_game.play.
    savegame_restore_world(s, &g_game.play, read_level_cb, nullptr, &g_game.levels_txt);
    // The pieces already placed in the stage's counter show on it.
    play_counter_restore(&g_game.play);
    // Without this, a save carrying neither form of automap would show what was explored in the
    // game just left.
    memset(g_game.automap_seen, 0, sizeof g_game.automap_seen);
    if (s->table_automap_present) {
        memcpy(g_game.automap_seen, s->table_automap, sizeof g_game.automap_seen);
    } else if (s->level_automap_present) {
        // The single-level form holds one map without its table index, so the row is found by the
        // level's name.
        for (u32 a = 0; a < g_game.automap_table.count && a < AUTOMAP_LEVELS; a++)
            if (ascii_casecmp(g_game.automap_table.levels[a].level_name, level) == 0)
                memcpy(g_game.automap_seen[a], s->level_automap, sizeof g_game.automap_seen[a]);
    }
    // Freed last: the level file read into it is used by prepare_saved_level during the entry, and
    // the staging record was read with it too.
    arena_free(&arena);
    return 1;
}
