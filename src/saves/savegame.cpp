// GAME.KVS as a whole: the sections in the writer's order, and the reader's
// passes over a parsed text.
#include "saves/kvs_local.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>

void savegame_defaults(SaveState *state)
{
    // The clearing has to come first, because the character and story resets write into this same
    // record. It also leaves the array pointers null and the counts 0, so a fresh state holds no
    // elements.
    memset(state, 0, sizeof *state);
    player_reset_defaults(&state->character);
    dialogue_vars_clear(&state->story_vars);
    state->forbidden_weapons = 0;
    state->armour = 3;
    state->material = 9;
    state->controllers_present = 1;
}

// What a read settles after the last section; the writer settles the same
// first, so what it writes reads back as itself.
static void savegame_settle(Character *c)
{
    if (c->spell_points > c->spell_points_max) c->spell_points = c->spell_points_max;
    for (u8 &h : c->hotkeys) {
        // A hotkey holds a spell number counted from 1, with 0 for an empty key, so spell h is bit
        // h - 1: a key of 3 stays only if bit 2 (value 4) is set. The range test stands first so
        // that a number past GX_SPELLS never reaches the shift.
        if (h > GX_SPELLS || (h && !(c->known_spells & (1u << (h - 1))))) h = 0;
    }
}

Status savegame_write(const SaveState *state, const SaveLookups *lookups, char **text, u64 *length)
{
    *text = nullptr;
    *length = 0;
    // The state is const and settling changes it, so the sections are written from a copy. The
    // copy is shallow: its element arrays are still the caller's, and freeing it later frees the
    // record alone.
    SaveState *settled = (SaveState *)malloc(sizeof *settled);
    if (!settled) return STATUS_OUT_OF_MEMORY;
    memcpy(settled, state, sizeof *settled);
    savegame_settle(&settled->character);
    StrBuf b;
    strbuf_init(&b);
    KvsWriteContext w = {&b, settled, lookups, 0};
    strbuf_appendf(&b, "%s\n", KVS_FIRST_LINE);
    kvs_write_save(&w);
    kvs_write_player(&w);
    kvs_write_effects(&w);
    kvs_write_world(&w);
    kvs_write_story(&w);
    strbuf_appendf(&b, "\n%s\n", KVS_LAST_LINE);
    free(settled);
    // The section writers return nothing; a fault stays noted in the buffer or the context and is
    // looked at once, here. When both are set, the refusal is the one reported.
    if (b.failed || w.refused) {
        strbuf_free(&b);
        return w.refused ? STATUS_INVALID_ARGUMENT : STATUS_OUT_OF_MEMORY;
    }
    *text = b.data;
    *length = b.length;
    return STATUS_OK;
}

// The last line that is not blank must be the closing comment.
static bool kvs_has_last_line(const char *text, u64 length)
{
    u64 end = length;
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' || text[end - 1] == '\t'))
        end--;
    u64 n = strlen(KVS_LAST_LINE);
    // The length is tested before the subtraction, since end - n is unsigned and would wrap on a
    // text shorter than the closing line.
    if (end < n || memcmp(text + end - n, KVS_LAST_LINE, (size_t)n) != 0) return false;
    // The comment must fill its line from the start, so it stands either at the very beginning of
    // the text or right after a newline.
    return end == n || text[end - n - 1] == '\n';
}

typedef void (*KvsSectionReader)(KvsReadContext *r, const IniSection *section);

// Sections whose readers take no running number. The four kinds that fill arrays by index are
// handled by name in kvs_read_sections.
static const struct {
    const char *name;
    KvsSectionReader read;
} SECTION_READERS[] = {
    {"player", kvs_read_player},   {"spell", kvs_read_spell},         {"effect", kvs_read_effect},
    {"sigils", kvs_read_sigils},   {"automap", kvs_read_automap},     {"dialogue", kvs_read_dialogue},
    {"variables", kvs_read_variables}, {"locals", kvs_read_locals},
};

static void kvs_read_sections(KvsReadContext *r, const IniDocument *doc)
{
    // These numbers run in document order, as the counting pass in savegame_read did, so each
    // index stays below the size its array was given.
    u32 items = 0, monsters = 0, objects = 0, controllers = 0;
    for (u32 i = 0; i < doc->section_count && !r->failed; i++) {
        const IniSection *section = &doc->sections[i];
        // Cleared for each section, so that a key of the section before is not still the current
        // one when this section reports an error.
        r->current_key = nullptr;
        // Already read: savegame_read goes through the [save] sections before it calls this.
        if (!strcmp(section->name, "save")) continue;
        // A first section without keys is passed over whatever its name; with keys in it, it needs
        // a known name like the others.
        if (i == 0 && section->key_count == 0) continue;
        if (!strcmp(section->name, "item")) {
            kvs_read_item(r, section, items++);
        } else if (!strcmp(section->name, "monster")) {
            kvs_read_monster(r, section, monsters++);
        } else if (!strcmp(section->name, "object")) {
            kvs_read_object(r, section, objects++);
        } else if (!strcmp(section->name, "controller")) {
            kvs_read_controller(r, section, controllers++);
        } else {
            KvsSectionReader reader = nullptr;
            for (const auto &entry : SECTION_READERS) {
                if (!strcmp(entry.name, section->name)) reader = entry.read;
            }
            if (reader) reader(r, section);
            else kvs_error_plain(r, "line %d: no section [%.40s]", section->line, section->name);
        }
    }
}

Status savegame_read(const char *text, u64 length, const SpellRecord *spells, const SaveLookups *lookups,
                     Arena *arena, SaveState *state, char *error)
{
    savegame_defaults(state);
    if (error) error[0] = 0;
    IniDocument doc;
    u32 line = 0;
    Status st = ini_parse(text, length, arena, &doc, &line);
    if (st != STATUS_OK) {
        if (error) snprintf(error, SAVE_ERROR_SIZE, "line %u: not a [section], key = value or # comment", line);
        return st;
    }
    KvsReadContext r = {};
    r.error_text = error;
    r.lookups = lookups;
    r.spells = spells;
    r.state = state;

    // The first pass only counts, so that each array can be allocated once at its exact size
    // before a reader fills it.
    u32 items = 0, monsters = 0, objects = 0, controllers = 0;
    bool has_save = false, has_player = false;
    for (u32 i = 0; i < doc.section_count; i++) {
        const char *name = doc.sections[i].name;
        if (!strcmp(name, "item")) items++;
        else if (!strcmp(name, "monster")) monsters++;
        else if (!strcmp(name, "object")) objects++;
        else if (!strcmp(name, "controller")) controllers++;
        else if (!strcmp(name, "save")) has_save = true;
        else if (!strcmp(name, "player")) has_player = true;
    }
    if (!has_save || !has_player) {
        kvs_error_plain(&r, "no [save] or [player]: not a saved game");
        return STATUS_MALFORMED_DATA;
    }
    // A text cut off between two lines still parses, so only the closing line shows that the end
    // is there.
    if (!kvs_has_last_line(text, length)) {
        kvs_error_plain(&r, "the file ends before its last line ('%s'): it was cut short", KVS_LAST_LINE);
        return STATUS_MALFORMED_DATA;
    }

    state->items = items ? (SaveItem *)arena_alloc(arena, (u64)items * sizeof(SaveItem), 8) : nullptr;
    state->monsters = monsters ? (KeptMonster *)arena_alloc(arena, (u64)monsters * sizeof(KeptMonster), 8) : nullptr;
    state->objects = objects ? (KeptObject *)arena_alloc(arena, (u64)objects * sizeof(KeptObject), 8) : nullptr;
    state->controllers =
        controllers ? (KeptController *)arena_alloc(arena, (u64)controllers * sizeof(KeptController), 8) : nullptr;
    // Scratch for each item, kept beside the items array while reading; it lives in the arena but
    // is no part of the state.
    r.item_refs = items ? (u32 *)arena_alloc(arena, (u64)items * sizeof(u32), 8) : nullptr;
    r.item_where = items ? (const IniKey **)arena_alloc(arena, (u64)items * sizeof(IniKey *), 8) : nullptr;
    // A null pointer is a failure only where the count is not 0, since empty arrays are null on
    // purpose.
    if ((items && (!state->items || !r.item_refs || !r.item_where)) || (monsters && !state->monsters) ||
        (objects && !state->objects) || (controllers && !state->controllers))
        return STATUS_OUT_OF_MEMORY;
    state->item_count = items;
    state->monster_count = monsters;
    state->object_count = objects;
    state->controller_count = controllers;
    state->controllers_present = 1;

    // [save] is read ahead of the rest wherever it stands in the text, so its values are in the
    // state before another section is looked at.
    for (u32 i = 0; i < doc.section_count && !r.failed; i++) {
        if (!strcmp(doc.sections[i].name, "save")) kvs_read_save(&r, &doc.sections[i]);
    }
    r.current_key = nullptr;
    // The defaults left 0 here, and 0 is no valid stage, so it serves as the sign that the key was
    // not given.
    if (!r.failed && state->level_number == 0) kvs_error_plain(&r, "[save] has no level_number");
    if (!r.failed) kvs_read_sections(&r, &doc);
    // Runs after the last section, when the whole items array is filled and an item may refer to a
    // later one.
    if (!r.failed) kvs_resolve_items(&r);
    if (r.failed) return STATUS_MALFORMED_DATA;

    savegame_settle(&state->character);
    return STATUS_OK;
}

u32 savegame_bring_into_range(SaveState *state)
{
    // Both clamps run whatever the first one finds, and their counts add up: 2 and 3 changes
    // return 5.
    return kvs_clamp_player(state) + kvs_clamp_world(state);
}
