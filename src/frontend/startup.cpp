/*
 * Fills the shared record g_game from the mounted game files, taking the memory for the data it
 * reads from g_game.data_arena. GAME.EXE comes first, because the table step works on the bytes
 * and size that step leaves in g_game. Inside the table step the order is fixed too: the loaded
 * image, then the item records, then the catalog and whatever is looked up by item or model name.
 * Where a part is missing, its field is left empty, null or false, and later code tests that
 * instead of an error code. The command-line spells and items come after the tables, since both
 * are looked up in them.
 */
#include "frontend/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "frontend/game.h"

// GAME.EXE whole, kept for the front end; without it there are no items,
// messages, texts or fonts.
bool startup_read_game_exe()
{
    u8 *bytes = nullptr;
    u64 size = 0;
    Status st = vfs_read_all(&g_game.vfs, "GAME.EXE", &g_game.data_arena, &bytes, &size);
    if (st != STATUS_OK) {
        log_message(LOG_WARN, "cannot read GAME.EXE: %s: no items or messages", status_text(st));
        return false;
    }
    // The bytes are kept, not just parsed once: the spell, creature, item and automap readers each
    // scan this same buffer later.
    g_game.game_exe = bytes;
    g_game.game_exe_size = size;
    return true;
}

// A font read into the string pool, where its glyphs point.
static bool read_font(const char *path, Font *font)
{
    u8 *bytes = nullptr;
    u64 size = 0;
    // The && order matters: font_parse runs only once the read has filled bytes and size.
    return vfs_read_all(&g_game.vfs, path, &g_game.data_arena, &bytes, &size) == STATUS_OK &&
           font_parse(bytes, size, &g_game.data_arena, font) == STATUS_OK;
}

// TEXT.RSC and the ten fonts; messages show only with FONT0001, FONT0003
// and FONT0008.
void startup_read_texts_and_fonts()
{
    u8 *bytes = nullptr;
    u64 size = 0;
    if (vfs_read_all(&g_game.vfs, "GAMEDATA/TEXT.RSC", &g_game.data_arena, &bytes, &size) != STATUS_OK ||
        textrsc_parse(bytes, size, &g_game.data_arena, &g_game.text_rsc) != STATUS_OK) {
        // A parse that fails midway may have written part of the record, so it is put back to
        // empty.
        g_game.text_rsc = TextResource{};
        log_message(LOG_WARN, "cannot read TEXT.RSC");
    }
    for (u32 i = 0; i < GAME_FONT_COUNT; i++) {
        char path[32];
        // Files count from 1 and the array from 0, so i = 0 reads FONT0001.FNT and i = 7 reads
        // FONT0008.FNT.
        snprintf(path, sizeof path, "GAMEDATA/FONT%04u.FNT", i + 1);
        g_game.font_loaded[i] = read_font(path, &g_game.fonts[i]);
        if (!g_game.font_loaded[i]) g_game.fonts[i] = Font{};
    }
    // Indexes 0, 2 and 7 are FONT0001, FONT0003 and FONT0008. Another font may be missing without
    // clearing fonts_ok; it only gets its own warning below.
    g_game.fonts_ok = g_game.font_loaded[0] && g_game.font_loaded[2] && g_game.font_loaded[7];
    if (!g_game.fonts_ok) log_message(LOG_WARN, "cannot read the fonts: no messages");
    for (u32 i = 0; i < GAME_FONT_COUNT; i++)
        if (!g_game.font_loaded[i]) log_message(LOG_WARN, "cannot read GAMEDATA/FONT%04u.FNT", i + 1);
}

// The magic-item texts, the item catalog and the names of KVI.KVA's entries.
static void read_item_data()
{
    static const char *const MAGIC_FILES[2] = {"MG0_GEN.TXT", "MG2_SPC.TXT"};
    MagicItemDefs *magic[2] = {&g_game.magic_general, &g_game.magic_special};
    for (int i = 0; i < 2; i++) {
        u8 *bytes = nullptr;
        u64 size = 0;
        Status st = res_read_file(g_game.resources, MAGIC_FILES[i], &g_game.data_arena, &bytes, &size);
        // st carries on from the read, so a failed read skips the parse and both failures end in
        // the same reset and warning.
        if (st == STATUS_OK) st = mgtxt_parse((const char *)bytes, size, &g_game.data_arena, magic[i]);
        if (st != STATUS_OK) {
            *magic[i] = MagicItemDefs{};
            log_message(LOG_WARN, "cannot read %s", MAGIC_FILES[i]);
        }
    }
    // The catalog holds pointers into g_game, so a magic file that failed is seen as an empty set,
    // not as null. The image names stay null with count 0 unless the archive below opens. Setting
    // the tables pointer here is also what lets startup_give_items work.
    g_game.item_catalog = ItemCatalog{&g_game.item_tables, &g_game.magic_general, &g_game.magic_special,
                                      nullptr, 0, 0};
    KvaArchive *kvi = nullptr;
    if (kva_open_path(&g_game.vfs, "GAMEDATA/KVI.KVA", &kvi) == STATUS_OK) {
        // The extra element keeps the request above zero bytes for an archive with no entries.
        char **names = (char **)arena_alloc(&g_game.data_arena, ((u64)kvi->entry_count + 1) * sizeof(char *), 8);
        if (names) {
            for (u32 i = 0; i < kvi->entry_count; i++) {
                char name[16];
                // The name is cut to 15 characters and then at its last dot, so "abc.kvi" is
                // stored as "abc". The work is done on a local copy, leaving the archive's entry
                // as it was.
                snprintf(name, sizeof name, "%s", kvi->entries[i].name);
                char *dot = strrchr(name, '.');
                if (dot) *dot = 0;
                names[i] = arena_strdup(&g_game.data_arena, name);
            }
            g_game.item_catalog.image_names = names;
            g_game.item_catalog.image_name_count = kvi->entry_count;
        }
        // The archive can be closed here because the catalog holds arena copies of the names, not
        // pointers into its entries.
        kva_close(kvi);
    }
    g_game.class_limits[0] = 0;
    g_game.class_limits[1] = 3;
    g_game.class_limits[2] = 9;
    g_game.item_catalog.female = g_game.female;
}

// A run of names found by the string that begins it; false unless at least
// `wanted` of them are there.
static bool read_names(const char *anchor, u32 wanted, const char **out)
{
    // Nothing is written to out unless the whole run is there, so on false the caller's array
    // keeps what it had.
    GxStringTable t{};
    if (gx_find_string_table(&g_game.exe, anchor, wanted, &g_game.data_arena, &t) != STATUS_OK || t.count < wanted)
        return false;
    for (u32 i = 0; i < wanted; i++) out[i] = t.strings[i];
    return true;
}

// What needs the item tables: spells, creatures, the conversation and
// talking-head archives, the models of every level, the stat and class
// names, the automap.
static void read_item_dependents()
{
    g_game.spells_loaded = spell_table_read(g_game.game_exe, g_game.game_exe_size, g_game.spells) == STATUS_OK;
    g_game.creatures_loaded =
        gx_read_creature_table(g_game.game_exe, g_game.game_exe_size, &g_game.exe, &g_game.creatures) == STATUS_OK;
    if (!g_game.creatures_loaded) log_message(LOG_WARN, "no creature tables in GAME.EXE: no monsters");
    // This is called with or without creatures; a null table tells it that none were read.
    monsters_load_tables(&g_game.monsters, g_game.creatures_loaded ? &g_game.creatures : nullptr,
                         g_game.monsters_enabled);
    if (!g_game.spells_loaded) log_message(LOG_WARN, "no spell table in GAME.EXE");
    if (kva_open_path(&g_game.vfs, "GAMEDATA/TXT.KVA", &g_game.txt_archive) != STATUS_OK) {
        g_game.txt_archive = nullptr;
        log_message(LOG_WARN, "cannot open TXT.KVA: no books or conversations");
    }
    // The codes are set from the creatures first; the archive's entry names are then applied to
    // the same talk_codes, and only if TXT.KVA opened. Unlike KVI.KVA, this archive and FLC.KVA
    // stay open in g_game.
    talk_codes_from_creatures(&g_game.play.talk_codes, g_game.creatures_loaded ? &g_game.creatures : nullptr);
    if (g_game.txt_archive) {
        std::vector<const char *> names;
        for (u32 i = 0; i < g_game.txt_archive->entry_count; i++) names.push_back(g_game.txt_archive->entries[i].name);
        talk_codes_stage_variants(&g_game.play.talk_codes, names.data(), (u32)names.size());
    }
    if (kva_open_path(&g_game.vfs, "GAMEDATA/FLC.KVA", &g_game.flc_archive) != STATUS_OK) {
        g_game.flc_archive = nullptr;
        log_message(LOG_WARN, "cannot open FLC.KVA: no talking heads");
    }
    inventory_item_model_names(&g_game.item_tables, g_game.item_model_names);
    if (gx_read_weapon_models_extra(&g_game.exe, &g_game.item_tables) == STATUS_OK) {
        // Slots from ITEM_MODEL_WEAPON_FIRST up to the one before ITEM_MODEL_ARROW take
        // model_names[40], [41] and so on. The arrow slot has no entry there and gets its fixed
        // name below.
        for (u32 i = 0; i < ITEM_MODEL_ARROW - ITEM_MODEL_WEAPON_FIRST; i++)
            snprintf(g_game.item_model_names[ITEM_MODEL_WEAPON_FIRST + i], 16, "%s",
                     g_game.item_tables.model_names[40 + i]);
    } else {
        log_message(LOG_WARN, "no weapon models in GAME.EXE: no weapon in hand");
    }
    snprintf(g_game.item_model_names[ITEM_MODEL_ARROW], 16, "%s", "earrow.3d");
    // The two runs share one array: 21 names at indexes 0 to 20, then 8 more at 21 to 28, so
    // stat_names needs room for at least 29.
    read_names("Medical", 21, g_game.stat_names);
    read_names("STR", 8, g_game.stat_names + 21);
    read_names("No armor allowed", ARMOUR_CLASS_NAME_COUNT, g_game.armour_class_names);
    if (automap_table_find(g_game.game_exe, g_game.game_exe_size, &g_game.automap_table) != STATUS_OK) {
        g_game.automap_table = AutomapTable{};
        log_message(LOG_WARN, "no automap table in GAME.EXE: no automap");
    }
    // This has to follow all the naming above, since models are looked up by these names. The
    // stored scale counts in 256ths: 256 becomes 1.0 and 128 becomes 0.5. A slot with no name or
    // no model gets 0.0.
    for (u32 i = 0; i < ITEM_MODEL_SLOTS; i++) {
        const Model *m = g_game.item_model_names[i][0] ? res_get_model(g_game.resources, g_game.item_model_names[i])
                                                        : nullptr;
        g_game.item_model_scales[i] = m ? (f32)m->scale / 256.0f : 0.0f;
    }
    g_game.inventory_background = res_get_image_first(g_game.resources, "char12.kvi");
    // Images 0 to 5 are filt00.kvi to filt05.kvi; the two pointer images follow at 6 and 7.
    for (u32 i = 0; i < 6; i++) {
        char name[16];
        snprintf(name, sizeof name, "filt%02u.kvi", i);
        g_game.inventory_images[i] = res_get_image_first(g_game.resources, name);
    }
    g_game.inventory_images[6] = res_get_image_first(g_game.resources, "point0.kvi");
    g_game.inventory_images[7] = res_get_image_first(g_game.resources, "point1.kvi");
    if (!g_game.inventory_background) log_message(LOG_WARN, "no char12.kvi: no inventory screen");
    // The other screens' images (spell book, HUD, cursor arrows) are looked
    // up here as those screens arrive.
}

u32 startup_spell_mask(const char *list)
{
    // "3,5" sets bits 2 and 4 and gives 20; "3,,5" stops at the empty item and gives 4. A null
    // list gives 0. Text that is no number reads as 0 through atoi and is ignored. An item
    // beginning "all" ends the parse at once with every spell's bit set; the 64-bit shift keeps
    // that sum defined even for a count of 32.
    u32 mask = 0;
    for (const char *p = list; p && *p && *p != ',';) {
        if (strncmp(p, "all", 3) == 0) return mask | (u32)((1ull << GX_SPELLS) - 1);
        i32 n = atoi(p);
        if (n >= 1 && n <= (i32)GX_SPELLS) mask |= 1u << (n - 1);
        const char *comma = strchr(p, ',');
        if (!comma) break;
        p = comma + 1;  // an empty item after the comma ends the list
    }
    return mask;
}

void startup_give_spells(const char *list)
{
    if (!g_game.spells_loaded) return;
    u32 mask = startup_spell_mask(list);
    for (u32 i = 0; i < GX_SPELLS; i++)
        if (mask >> i & 1) spellbook_add(&g_game.character, &g_game.spells[i]);
}

void startup_give_items(const char *list)
{
    // The tables pointer is set in read_item_data, which is reached only when the item records and
    // weapon models were read.
    if (!list || !list[0] || !g_game.item_catalog.tables) return;
    item_give_list(&g_game.items, &g_game.item_catalog, list, g_game.class_limits, &g_game.rng);
}

void startup_read_game_tables()
{
    if (gx_load_le(g_game.game_exe, g_game.game_exe_size, &g_game.data_arena, &g_game.exe) != STATUS_OK) {
        log_message(LOG_WARN, "no messages in GAME.EXE");
        // The item records lie in the raw file too; without a loaded image
        // their model names cannot be found, so items stay off.
        ItemTables unused;
        gx_read_item_tables(g_game.game_exe, g_game.game_exe_size, &unused);
        log_message(LOG_WARN, "no item tables in GAME.EXE: no items");
        return;
    }
    // Messages and key names fail independently: each is emptied and the next step still runs. A
    // failure of the item tables below is different and returns, which also skips spells,
    // creatures, archives and the automap.
    if (gx_read_messages(&g_game.exe, &g_game.data_arena, &g_game.messages) != STATUS_OK) {
        g_game.messages = MessageTable{};
        log_message(LOG_WARN, "no messages in GAME.EXE");
    }
    if (gx_read_key_names(&g_game.exe, &g_game.data_arena, &g_game.key_names) != STATUS_OK) {
        g_game.key_names = KeyNameTable{};
        log_message(LOG_WARN, "no key names in GAME.EXE");
    }
    if (gx_read_item_tables(g_game.game_exe, g_game.game_exe_size, &g_game.item_tables) != STATUS_OK ||
        gx_read_weapon_models(&g_game.exe, &g_game.item_tables) != STATUS_OK) {
        log_message(LOG_WARN, "no item tables in GAME.EXE: no items");
        return;
    }
    read_item_data();
    read_item_dependents();
}

static const Image *image_named(const char *format, u32 n)
{
    // The format must take exactly one unsigned number, and the result must fit 15 characters:
    // "dlvr%02u.kvi" with 3 gives "dlvr03.kvi".
    char name[16];
    snprintf(name, sizeof name, format, n);
    return g_game.resources ? res_get_image_first(g_game.resources, name) : nullptr;
}

void startup_read_play_images()
{
    g_game.spellbook_menu = g_game.resources ? res_get_image_set(g_game.resources, "spmenu.kvi") : nullptr;
    if (!g_game.spellbook_menu) log_message(LOG_WARN, "no spmenu.kvi: no spell book");
    for (u32 i = 0; i < SPELLBOOK_DELIVERIES; i++) g_game.delivery_images[i] = image_named("dlvr%02u.kvi", i);
    for (u32 i = 0; i < SPELLBOOK_ELEMENTS; i++) g_game.element_images[i] = image_named("elmt%02u.kvi", i);
    for (u32 i = 0; i < SPELLBOOK_ICONS; i++) g_game.spell_icons[i] = image_named("symb%02u.kvi", i);
    for (u32 i = 0; i < CAST_HAND_IMAGES; i++) g_game.cast_hands[i] = image_named("cast%02u.kvi", i);
    hud_load(&g_game.hud, g_game.resources);
    for (u32 i = 0; i < DIRECTION_IMAGES; i++) g_game.direction_images[i] = image_named("direc%u.kvi", i);
    g_game.teleport_image = g_game.resources ? res_get_image_first(g_game.resources, "teleport.kvi") : nullptr;
    g_game.cursor_zone = -1;
}
