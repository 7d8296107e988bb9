// Any bytes as the game's executable: the loader and every table reader over
// its result, and the raw-byte readers over the input itself. Each must end
// cleanly, and what it accepts must hold what its reader promises.
#include <cstdlib>
#include <cstring>

#include "gamedata/automap.h"
#include "gamedata/creatures.h"
#include "gamedata/gameexe.h"
#include "gamedata/gx_strings.h"
#include "gamedata/item_tables.h"
#include "gamedata/spells.h"

static void check_table(const GxStringTable *t, u32 minimum, u32 maximum)
{
    if (t->count < minimum || t->count > maximum) abort();
    for (u32 i = 0; i < t->count; i++)
        if (!t->strings[i]) abort();
}

static constexpr u64 MAX_IMAGE = 256u << 10;
static constexpr u64 MAX_SEARCHED = 64u << 10;

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    // A copy of exactly the input's size, so reading one byte past it is caught.
    u8 *bytes = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(bytes, data, size);
    Arena arena;
    arena_init(&arena, 1 << 16);

    // An image of a few pages is enough to reach every path of the loader
    // and the readers; a header claiming megabytes of empty objects would
    // only make the run slow.
    GameExe exe;
    bool loaded = gx_load_le_within(bytes, size, MAX_IMAGE, &arena, &exe) == STATUS_OK;
    if (loaded) {
        if (exe.object_count < 1 || exe.object_count > GX_MAX_OBJECTS) abort();
        u64 total = 0;
        for (u32 i = 0; i < exe.object_count; i++) total += exe.objects[i].size;
        for (u32 i = 0; i < exe.object_count; i++) {
            const GameExeObject *o = &exe.objects[i];
            if (!o->data || o->size < o->loaded_size || o->size < o->virtual_size) abort();
            if (o->size) {
                // Touch the whole buffer: it must be as large as it says.
                volatile u8 sink = o->data[o->size - 1];
                (void)sink;
            }
        }
        // The table searches scan every byte; on huge, mostly empty images
        // they would only slow the fuzzer down.
        ItemTables *models = (ItemTables *)calloc(1, sizeof(ItemTables));
        if (total <= MAX_SEARCHED) {
            GxStringTable t;
            if (gx_read_messages(&exe, &arena, &t) == STATUS_OK) check_table(&t, 2, GX_MESSAGES_MAX);
            if (gx_read_key_names(&exe, &arena, &t) == STATUS_OK)
                check_table(&t, GX_KEY_NAMES_MIN, GX_KEY_NAMES_MAX);
            if (gx_find_string_table(&exe, "STR", 8, &arena, &t) == STATUS_OK) check_table(&t, 2, 8);
            gx_read_weapon_models(&exe, models);
            gx_read_weapon_models_extra(&exe, models);
        }
        for (const auto &name : models->model_names)
            if (!memchr(name, 0, sizeof name)) abort();
        free(models);
    }

    ItemTables *items = (ItemTables *)calloc(1, sizeof(ItemTables));
    if (gx_read_item_tables(bytes, size, items) == STATUS_OK) {
        char out[GX_NAME_SLOT];
        for (u32 type = 0; type < GX_ITEM_TYPES; type++) gx_item_model_name(items, type, 9001, out);
    }
    free(items);
    CreatureTable *creatures = (CreatureTable *)calloc(1, sizeof(CreatureTable));
    if (gx_read_creature_table(bytes, size, loaded ? &exe : nullptr, creatures) == STATUS_OK) {
        for (const CreatureKind &k : creatures->kinds)
            if (!k.name[0] || !k.codes[0][0] || !k.codes[1][0]) abort();
    }
    free(creatures);
    SpellRecord spells[GX_SPELLS];
    if (spell_table_read(bytes, size, spells) == STATUS_OK) {
        for (u32 i = 0; i < GX_SPELLS; i++)
            if (spells[i].number != i + 1) abort();
    }
    AutomapTable automap;
    if (automap_table_find(bytes, size, &automap) == STATUS_OK) {
        i32 x, y;
        for (u32 i = 0; i < automap.count; i++) automap_table_world_to_map(&automap.levels[i], 1e30f, -1e30f, &x, &y);
    }

    arena_free(&arena);
    free(bytes);
    return 0;
}
