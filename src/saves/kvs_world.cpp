// The world's sections: [item], [monster], [object], [controller],
// [sigils] and [automap], each writer beside its reader.
#include "saves/kvs_local.h"

#include "core/log.h"

#include <cstring>

// The index is the stored kind, for writer and reader alike, so a new order would change what
// existing text means.
static const char *const THING_KINDS[] = {"object", "flat", "light"};

static void write_vec3(KvsWriteContext *w, const char *key, const f32 *v)
{
    char a[32], b[32], c[32];
    for (u32 i = 0; i < 3; i++) {
        // A bad component is formatted as "0", so the refused flag is the only trace of it.
        if (!kvs_float_writable(v[i])) w->refused = 1;
    }
    kvs_format_float(v[0], a);
    kvs_format_float(v[1], b);
    kvs_format_float(v[2], c);
    ini_write_keyf(w->out, key, nullptr, "%s %s %s", a, b, c);
}

static void write_thing_kind(KvsWriteContext *w, u32 kind)
{
    // Kind 0 is left out, since the readers' memset already gives "object"; above 2 there is no
    // word to write.
    if (kind > 2) w->refused = 1;
    else if (kind) ini_write_keyf(w->out, "kind", nullptr, "%s", THING_KINDS[kind]);
}

static u32 parse_thing_kind(KvsReadContext *r, const char *value)
{
    for (u32 i = 0; i < 3; i++) {
        if (!strcmp(value, THING_KINDS[i])) return i;
    }
    kvs_error(r, "kind: '%.40s' isn't object, flat or light", value);
    return 0;
}

// ---- [item]

#define ITEM_KEY(m, key, kind, when, low, high) KVS_FIELD(SaveItem, m, key, kind, when, low, high, nullptr, nullptr)

// Gives the order of the keys in the text and the ranges for reading, writing and clamping. A key
// under KVS_IF_SET or KVS_IF_NOT_ONE may be missing, so kvs_read_item has to preset the same
// value. The picture's upper bound is a length and leaves one byte for the closing zero.
static const KvsField ITEM_FIELDS[] = {
    ITEM_KEY(id, "id", KVS_UINT, KVS_ALWAYS, 0, KVS_U32_MAX),
    KVS_CUSTOM_KEY("base"),
    ITEM_KEY(desc.material, "material", KVS_UINT, KVS_IF_SET, 0, 65535),
    ITEM_KEY(desc.magic, "magic", KVS_INT, KVS_IF_SET, KVS_I32_MIN, KVS_I32_MAX),
    ITEM_KEY(desc.number, "number", KVS_INT, KVS_IF_SET, KVS_I32_MIN, KVS_I32_MAX),
    ITEM_KEY(desc.quantity, "quantity", KVS_INT, KVS_IF_NOT_ONE, 1, 1000000),
    ITEM_KEY(desc.condition, "condition", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX),
    ITEM_KEY(desc.condition_max, "condition_max", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX),
    ITEM_KEY(desc.picture, "picture", KVS_STRING, KVS_IF_SET, 0, SAVE_PICTURE_SIZE - 1),
    KVS_CUSTOM_KEY("where"),
    KVS_CUSTOM_KEY("pos"),
    ITEM_KEY(worn, "worn", KVS_BOOL, KVS_IF_SET, 0, 1),
    ITEM_KEY(secondary, "secondary", KVS_BOOL, KVS_IF_SET, 0, 1),
    KVS_CUSTOM_KEY("level"),
};
static const KvsTable ITEM_TABLE = {"item", ITEM_FIELDS, sizeof ITEM_FIELDS / sizeof ITEM_FIELDS[0]};

// Indexed by SaveItemWhere when writing and cast back to it when reading, so the words must stay
// in the order of that enum.
static const char *const WHERE_WORDS[] = {"carried", "item", "floor", "object", "monster", "nowhere"};

// What `where` names as it will be written: a reference that resolves to
// nothing (or to the item itself) is written as nowhere, so the reader
// always finds what the text names.
static SaveItemWhere item_write_where(const SaveState *s, const SaveItem *item, u32 *ref)
{
    *ref = 0;
    // The subtraction gives the item's index only if item points into s->items; a copy of an item
    // can't be passed here.
    u32 self = (u32)(item - s->items);
    switch (item->where) {
    case SAVE_WHERE_CARRIED:
    case SAVE_WHERE_FLOOR: return item->where;
    // An object is already named by its id and not by an index, so it goes out unchecked, and
    // kvs_resolve_items takes it back the same way.
    case SAVE_WHERE_OBJECT: *ref = item->where_value; return item->where;
    case SAVE_WHERE_ITEM:
        // In memory the container is an index, in the text an id: with where_value 3 and
        // items[3].id 120 the line reads "where = item 120".
        if (item->where_value >= s->item_count || item->where_value == self) return SAVE_WHERE_NOWHERE;
        *ref = s->items[item->where_value].id;
        return item->where;
    case SAVE_WHERE_MONSTER:
        // The same step from index to id, through the monster's spawn_id.
        if (item->where_value >= s->monster_count) return SAVE_WHERE_NOWHERE;
        *ref = s->monsters[item->where_value].spawn_id;
        return item->where;
    default: return SAVE_WHERE_NOWHERE;
    }
}

static void item_write_custom(KvsWriteContext *w, const void *record, const KvsField *f)
{
    const SaveItem *item = (const SaveItem *)record;
    u32 ref;
    // Worked out for each custom key, because pos depends on the place as it will be written and
    // not on item->where alone.
    SaveItemWhere where = item_write_where(w->state, item, &ref);
    if (!strcmp(f->key, "base")) {
        if (item->desc.base >= SAVE_ITEM_BASES) w->refused = 1;
        // The name is only a comment for people who read the text; the number before it is the
        // value. Without lookups the comment is left off.
        const ItemType *type = w->lookups && w->lookups->base_item ? w->lookups->base_item(w->lookups->user, item->desc.base)
                                                                   : nullptr;
        kvs_write_comment_key(w, "base", type ? type->name : nullptr, "%u", item->desc.base);
    } else if (!strcmp(f->key, "where")) {
        if (where == SAVE_WHERE_ITEM || where == SAVE_WHERE_OBJECT || where == SAVE_WHERE_MONSTER) {
            ini_write_keyf(w->out, "where", nullptr, "%s %u", WHERE_WORDS[where], ref);
        } else {
            ini_write_keyf(w->out, "where", nullptr, "%s", WHERE_WORDS[where]);
        }
    } else if (!strcmp(f->key, "pos")) {
        // Elsewhere the position isn't written, and it reads back as zeros.
        if (where == SAVE_WHERE_FLOOR) write_vec3(w, "pos", item->pos);
    } else {
        kvs_write_level(w, item->level);
    }
}

// Takes a number or, for text written by hand, an item's name in any case. The number is tried
// first, so a name that is itself a number can't be used; of two equal names the lower base wins.
static u16 item_parse_base(KvsReadContext *r, const char *value)
{
    i64 v;
    // Parsed a second time so that kvs_parse_range can check the bounds and report the error; the
    // cast to u16 follows that check.
    if (kvs_parse_integer(value, &v)) return (u16)kvs_parse_range(r, value, 0, SAVE_ITEM_BASES - 1);
    const SaveLookups *l = r->lookups;
    for (u32 n = 0; l && l->base_item && n < SAVE_ITEM_BASES; n++) {
        const ItemType *type = l->base_item(l->user, n);
        if (type && type->name[0] && !strcasecmp(type->name, value)) return (u16)n;
    }
    kvs_error(r, "base: no item '%.40s'", value);
    return 0;
}

// Reads the place and, for an item, object or monster, notes the id that follows. The id can't be
// turned into an index yet, as the section it names may come later; kvs_resolve_items does that.
static void item_read_where(KvsReadContext *r, SaveItem *item, u32 index, const char *value)
{
    const char *cursor = value;
    const char *word = value;
    u32 n = 0;
    kvs_next_word(&cursor, &word, &n);
    i32 found = -1;
    for (u32 i = 0; i < 6 && found < 0; i++) {
        // The word isn't closed by a zero, so length and bytes are compared: in "item 120" n is 4.
        // An empty value leaves n at 0 and matches nothing, and a value starting with a blank
        // fails on word == value.
        if (strlen(WHERE_WORDS[i]) == n && !memcmp(WHERE_WORDS[i], word, n) && word == value) found = (i32)i;
    }
    if (found < 0) {
        kvs_error(r, "where: '%.40s' isn't carried, floor, nowhere, item ID, object ID or monster ID", value);
        return;
    }
    item->where = (SaveItemWhere)found;
    while (*cursor == ' ' || *cursor == '\t') cursor++;
    if (found == SAVE_WHERE_ITEM || found == SAVE_WHERE_OBJECT || found == SAVE_WHERE_MONSTER) {
        // The rest of the value must be one number, so "item" alone or "item 5 6" is an error.
        r->item_refs[index] = (u32)kvs_parse_range(r, cursor, 0, KVS_U32_MAX);
        // The key is kept so that an error found while resolving can still give its line; the
        // sections must therefore live until then.
        r->item_where[index] = r->current_key;
    } else if (*cursor) {
        kvs_error(r, "where: nothing goes after '%s'", WHERE_WORDS[found]);
    }
}

static void item_read_custom(KvsReadContext *r, void *record, const KvsField *f, const char *value)
{
    // The callback gets no index of its own, so item_read_where is given r->element, which
    // kvs_read_item sets.
    SaveItem *item = (SaveItem *)record;
    if (!strcmp(f->key, "base")) item->desc.base = item_parse_base(r, value);
    else if (!strcmp(f->key, "where")) item_read_where(r, item, r->element, value);
    else if (!strcmp(f->key, "pos")) kvs_parse_vec3(r, value, item->pos);
    else item->level = kvs_parse_level(r, value);
}

void kvs_read_item(KvsReadContext *r, const IniSection *section, u32 index)
{
    SaveItem *item = &r->state->items[index];
    memset(item, 0, sizeof *item);
    // These presets stand for keys the writer leaves out: a quantity of 1 and no level. Level
    // needs its -1, because the 0 from memset would mean the first of the other levels.
    item->desc.quantity = 1;
    item->level = -1;
    item->where = SAVE_WHERE_CARRIED;
    // Without a base the zero from memset would pass for a real item type, so the section is
    // turned down before any key is read.
    if (!kvs_find_key(section, "base")) {
        kvs_error_plain(r, "[item] at line %d has no base", section->line);
        return;
    }
    // Has to be set before the table is read, since the "where" key files its reference under this
    // index.
    r->element = index;
    kvs_read_table(r, &ITEM_TABLE, section, item, item_read_custom);
}

// Turns the ids noted by item_read_where into indexes into the item and monster arrays. It must
// run once the items and monsters have been read, for a reference may point forward.
void kvs_resolve_items(KvsReadContext *r)
{
    SaveState *s = r->state;
    for (u32 i = 0; i < s->item_count && !r->failed; i++) {
        SaveItem *item = &s->items[i];
        u32 ref = r->item_refs[i];
        // Puts the "where" key back as the current one, so that an error names its line and not
        // the last line read.
        r->current_key = r->item_where[i];
        if (item->where == SAVE_WHERE_OBJECT) {
            item->where_value = ref;
        } else if (item->where == SAVE_WHERE_ITEM) {
            i32 found = -1;
            // Ids may occur twice on different levels, so the first pass wants the same level and
            // the second takes any. If items 2 and 5 both have id 7, on levels -1 and 0, then an
            // item on level 0 that names 7 goes into item 5.
            for (u32 pass = 0; pass < 2 && found < 0; pass++) {
                for (u32 j = 0; j < s->item_count && found < 0; j++) {
                    // j != i keeps an item from being found as its own container, the case
                    // item_write_where turns into nowhere.
                    if (j != i && s->items[j].id == ref && (pass == 1 || s->items[j].level == item->level)) found = (i32)j;
                }
            }
            if (found < 0) kvs_error(r, "item %u is in item %u, which isn't there", item->id, ref);
            else item->where_value = (u32)found;
        } else if (item->where == SAVE_WHERE_MONSTER) {
            i32 found = -1;
            // The same two passes for the holder: a monster on the item's level first, then any
            // with that spawn id.
            for (u32 pass = 0; pass < 2 && found < 0; pass++) {
                for (u32 j = 0; j < s->monster_count && found < 0; j++) {
                    if (s->monsters[j].spawn_id == ref && (pass == 1 || s->monsters[j].level == item->level))
                        found = (i32)j;
                }
            }
            if (found < 0) kvs_error(r, "item %u is held by monster %u, which isn't there", item->id, ref);
            else item->where_value = (u32)found;
        }
    }
}

// ---- [monster]

#define MONSTER_KEY(m, key, kind, when, low, high, comment) \
    KVS_FIELD(KeptMonster, m, key, kind, when, low, high, comment, nullptr)

// "creature", "pos" and "level" are custom as they need a name comment, three separate floats or a
// level name. The flags are written in hexadecimal, which kvs_parse_integer reads back through its
// 0x prefix.
static const KvsField MONSTER_FIELDS[] = {
    MONSTER_KEY(spawn_id, "id", KVS_UINT, KVS_ALWAYS, 0, KVS_U32_MAX, "a spawned one's is its spawn point's flat's KV6 id"),
    KVS_CUSTOM_KEY("creature"),
    KVS_CUSTOM_KEY("pos"),
    MONSTER_KEY(angle, "angle", KVS_INT, KVS_ALWAYS, 0, 2047, nullptr),
    MONSTER_KEY(health, "health", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, nullptr),
    MONSTER_KEY(health_max, "health_max", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, nullptr),
    MONSTER_KEY(spell_points, "spell_points", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, nullptr),
    MONSTER_KEY(spell_points_max, "spell_points_max", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, nullptr),
    MONSTER_KEY(attributes, "attributes", KVS_LIST, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, "strength .. luck"),
    MONSTER_KEY(skill, "skill", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, nullptr),
    MONSTER_KEY(flags, "flags", KVS_HEX, KVS_ALWAYS, 0, KVS_U32_MAX, nullptr),
    MONSTER_KEY(state, "state", KVS_INT, KVS_ALWAYS, 0, 31, "the AI state: 0 attack, 9 idle, 13 waits to talk ..."),
    MONSTER_KEY(greeted, "greeted", KVS_BOOL, KVS_IF_SET, 0, 1, nullptr),
    MONSTER_KEY(summoned, "summoned", KVS_BOOL, KVS_IF_SET, 0, 1, nullptr),
    MONSTER_KEY(ally, "ally", KVS_BOOL, KVS_IF_SET, 0, 1, nullptr),
    KVS_CUSTOM_KEY("level"),
};
static const KvsTable MONSTER_TABLE = {"monster", MONSTER_FIELDS, sizeof MONSTER_FIELDS / sizeof MONSTER_FIELDS[0]};

static void monster_write_custom(KvsWriteContext *w, const void *record, const KvsField *f)
{
    const KeptMonster *m = (const KeptMonster *)record;
    if (!strcmp(f->key, "creature")) {
        // The reader accepts the same range, so a kind beyond it would make a text that can't be
        // loaded; on import drop_unknown_monsters has removed such monsters first.
        if (m->kind >= SAVE_CREATURE_KINDS) w->refused = 1;
        const CreatureKind *kind =
            w->lookups && w->lookups->creature_kind ? w->lookups->creature_kind(w->lookups->user, m->kind) : nullptr;
        kvs_write_comment_key(w, "creature", kind ? kind->name : nullptr, "%u", m->kind);
    } else if (!strcmp(f->key, "pos")) {
        // The coordinates are separate members, so they are gathered into an array for write_vec3;
        // monster_read_custom spreads them out again.
        const f32 pos[3] = {m->x, m->y, m->z};
        write_vec3(w, "pos", pos);
    } else {
        kvs_write_level(w, m->level);
    }
}

static void monster_read_custom(KvsReadContext *r, void *record, const KvsField *f, const char *value)
{
    KeptMonster *m = (KeptMonster *)record;
    if (!strcmp(f->key, "creature")) {
        // Unlike an item's base, the creature is taken by number alone.
        m->kind = (u32)kvs_parse_range(r, value, 0, SAVE_CREATURE_KINDS - 1);
    } else if (!strcmp(f->key, "pos")) {
        f32 pos[3];
        // On an error pos comes back as zeros, so the copies below never take unset floats.
        kvs_parse_vec3(r, value, pos);
        m->x = pos[0];
        m->y = pos[1];
        m->z = pos[2];
    } else {
        m->level = kvs_parse_level(r, value);
    }
}

void kvs_read_monster(KvsReadContext *r, const IniSection *section, u32 index)
{
    KeptMonster *m = &r->state->monsters[index];
    memset(m, 0, sizeof *m);
    // An absent level means -1; the 0 left by memset would place the monster on the first of the
    // other levels.
    m->level = -1;
    kvs_read_table(r, &MONSTER_TABLE, section, m, monster_read_custom);
}

// ---- [object]

static const KvsField OBJECT_FIELDS[] = {
    KVS_FIELD(KeptObject, id, "id", KVS_UINT, KVS_ALWAYS, 0, KVS_U32_MAX, nullptr, nullptr),
    KVS_CUSTOM_KEY("kind"),
    KVS_CUSTOM_KEY("pos"),
    KVS_FIELD(KeptObject, angles, "angles", KVS_LIST, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, nullptr, nullptr),
    KVS_CUSTOM_KEY("locked"),
    KVS_FIELD(KeptObject, usable_again, "gem_until", KVS_UINT, KVS_IF_SET, 0, KVS_U32_MAX, "a used gem comes back",
              nullptr),
    KVS_FIELD(KeptObject, active, "active", KVS_BOOL, KVS_IF_SET, 0, 1, nullptr, nullptr),
    KVS_FIELD(KeptObject, gone, "gone", KVS_BOOL, KVS_IF_SET, 0, 1, "a speaker that has left", nullptr),
    KVS_CUSTOM_KEY("level"),
};
// The element count is taken from the array itself, so a row added to the fields needs no change
// here.
static const KvsTable OBJECT_TABLE = {"object", OBJECT_FIELDS, sizeof OBJECT_FIELDS / sizeof OBJECT_FIELDS[0]};

static void object_write_custom(KvsWriteContext *w, const void *record, const KvsField *f)
{
    const KeptObject *o = (const KeptObject *)record;
    if (!strcmp(f->key, "kind")) {
        write_thing_kind(w, o->kind);
    } else if (!strcmp(f->key, "pos")) {
        const f32 pos[3] = {o->x, o->y, o->z};
        write_vec3(w, "pos", pos);
    } else if (!strcmp(f->key, "locked")) {
        // Of the flags, the locked bit is the one that reaches the text, and it is written only
        // when set; other bits don't survive a save.
        if (o->flags & KEPT_OBJECT_LOCKED) ini_write_keyf(w->out, "locked", nullptr, "yes");
    } else {
        kvs_write_level(w, o->level);
    }
}

static void object_read_custom(KvsReadContext *r, void *record, const KvsField *f, const char *value)
{
    KeptObject *o = (KeptObject *)record;
    if (!strcmp(f->key, "kind")) {
        o->kind = parse_thing_kind(r, value);
    } else if (!strcmp(f->key, "pos")) {
        f32 pos[3];
        kvs_parse_vec3(r, value, pos);
        o->x = pos[0];
        o->y = pos[1];
        o->z = pos[2];
    } else if (!strcmp(f->key, "locked")) {
        // Replaces the whole of flags, which is zero at this point unless "locked" came twice.
        o->flags = kvs_parse_bool(r, value) ? KEPT_OBJECT_LOCKED : 0;
    } else {
        o->level = kvs_parse_level(r, value);
    }
}

void kvs_read_object(KvsReadContext *r, const IniSection *section, u32 index)
{
    KeptObject *o = &r->state->objects[index];
    memset(o, 0, sizeof *o);
    // As for monsters, -1 has to replace the zero, which is a valid index of another level.
    o->level = -1;
    kvs_read_table(r, &OBJECT_TABLE, section, o, object_read_custom);
}

// ---- [controller]

static const KvsField CONTROLLER_FIELDS[] = {
    KVS_FIELD(KeptController, id, "object", KVS_UINT, KVS_ALWAYS, 0, KVS_U32_MAX, nullptr, nullptr),
    KVS_CUSTOM_KEY("kind"),
    KVS_FIELD(KeptController, action, "index", KVS_UINT, KVS_ALWAYS, 0, 255, nullptr, nullptr),
    KVS_FIELD(KeptController, reversed, "reversed", KVS_BOOL, KVS_ALWAYS, 0, 1, nullptr, nullptr),
    KVS_FIELD(KeptController, running, "running", KVS_BOOL, KVS_IF_SET, 0, 1, nullptr, nullptr),
    KVS_CUSTOM_KEY("start_ms"),
    KVS_CUSTOM_KEY("start"),
    KVS_CUSTOM_KEY("level"),
};
// Under this table a controller's id has the key "object" and its action the key "index", so
// messages about them use those words.
static const KvsTable CONTROLLER_TABLE = {"controller", CONTROLLER_FIELDS,
                                          sizeof CONTROLLER_FIELDS / sizeof CONTROLLER_FIELDS[0]};

static void controller_write_custom(KvsWriteContext *w, const void *record, const KvsField *f)
{
    const KeptController *c = (const KeptController *)record;
    if (!strcmp(f->key, "kind")) {
        write_thing_kind(w, c->kind);
    } else if (!strcmp(f->key, "start_ms")) {
        // Start time and start values are written only for a running controller; for one at rest
        // both keys are missing and read back as zeros.
        if (c->running) ini_write_keyf(w->out, "start_ms", nullptr, "%u", c->start_time);
    } else if (!strcmp(f->key, "start")) {
        if (c->running)
            ini_write_keyf(w->out, "start", nullptr, "%d %d %d", c->start_values[0], c->start_values[1],
                           c->start_values[2]);
    } else {
        kvs_write_level(w, c->level);
    }
}

static void controller_read_custom(KvsReadContext *r, void *record, const KvsField *f, const char *value)
{
    // The keys are taken in any order and whatever "running" says, so a start may come before the
    // running line.
    KeptController *c = (KeptController *)record;
    if (!strcmp(f->key, "kind")) c->kind = parse_thing_kind(r, value);
    else if (!strcmp(f->key, "start_ms")) c->start_time = (u32)kvs_parse_range(r, value, 0, KVS_U32_MAX);
    else if (!strcmp(f->key, "start")) kvs_parse_ints(r, value, c->start_values, 3);
    else c->level = kvs_parse_level(r, value);
}

void kvs_read_controller(KvsReadContext *r, const IniSection *section, u32 index)
{
    KeptController *c = &r->state->controllers[index];
    memset(c, 0, sizeof *c);
    c->level = -1;
    kvs_read_table(r, &CONTROLLER_TABLE, section, c, controller_read_custom);
}

// ---- [sigils]

static void write_sigils_of(KvsWriteContext *w, i32 level)
{
    const SaveState *s = w->state;
    bool any = false;
    // Looks first whether the level has an id at all, so that a level without one gets no empty
    // section.
    for (u32 i = 0; i < s->sigil_count && !any; i++) any = s->sigil_levels[i] == level;
    if (!any) return;
    ini_write_section(w->out, "sigils");
    // Writes no line for -1, and the reader's starting level of -1 makes up for it.
    kvs_write_level(w, level);
    // Every id goes out: a list cut at a buffer's end would lose opened barriers.
    strbuf_appendf(w->out, "gone =");
    // Picks this level's ids from the one list shared by the levels. With ids 12, 40 and 15 on
    // levels -1, 0 and -1, the call for -1 writes "gone = 12 15".
    for (u32 i = 0; i < s->sigil_count; i++) {
        if (s->sigil_levels[i] == level) strbuf_appendf(w->out, " %u", s->sigil_ids[i]);
    }
    strbuf_appendf(w->out, "  # their KV6 ids\n");
}

// Goes through the keys twice, first for the level and then for the ids, so that a "gone" line
// standing before its "level" still gets the right level. The ids are added to those of earlier
// [sigils] sections.
void kvs_read_sigils(KvsReadContext *r, const IniSection *section)
{
    SaveState *s = r->state;
    i32 level = -1;
    for (u32 k = 0; k < section->key_count && !r->failed; k++) {
        r->current_key = &section->keys[k];
        const char *name = section->keys[k].name;
        if (!strcmp(name, "level")) level = kvs_parse_level(r, section->keys[k].value);
        else if (strcmp(name, "gone") != 0) kvs_error(r, "no key '%.40s' in [sigils]", name);
    }
    for (u32 k = 0; k < section->key_count && !r->failed; k++) {
        if (strcmp(section->keys[k].name, "gone") != 0) continue;
        r->current_key = &section->keys[k];
        const char *cursor = section->keys[k].value;
        const char *word;
        u32 n;
        while (!r->failed && kvs_next_word(&cursor, &word, &n)) {
            u64 v = 0;
            // Ten digits are enough for a u32 and too few to overflow v. Only plain decimal digits
            // pass: no sign and no 0x.
            bool ok = n <= 10;
            for (u32 i = 0; i < n && ok; i++) {
                ok = word[i] >= '0' && word[i] <= '9';
                v = v * 10 + (u64)(word[i] - '0');
            }
            // Ten digits can still go too far: 4294967296 is caught here, one past the largest id.
            if (!ok || v > (u64)KVS_U32_MAX) {
                kvs_error(r, "gone: a list of ids");
            } else if (s->sigil_count == SAVE_SIGILS) {
                kvs_error(r, "more than %u sigils", SAVE_SIGILS);
            } else {
                s->sigil_ids[s->sigil_count] = (u32)v;
                // Id and level share an index in two arrays, so the count goes up only once both
                // are stored.
                s->sigil_levels[s->sigil_count++] = level;
            }
        }
    }
}

// ---- [automap]

static void write_map(KvsWriteContext *w, i32 map, const u8 *cells, const char *comment)
{
    // A map with no cell seen is left out, as it would hold nothing but dots.
    bool any = false;
    for (u32 i = 0; i < SAVE_AUTOMAP_CELLS && !any; i++) any = cells[i] != 0;
    if (!any) return;
    ini_write_section(w->out, "automap");
    ini_write_keyf(w->out, "map", comment, "%d", map);
    for (u32 row = 0; row < SAVE_AUTOMAP_ROWS; row++) {
        char text[SAVE_AUTOMAP_COLUMNS + 1];
        for (u32 col = 0; col < SAVE_AUTOMAP_COLUMNS; col++) {
            // Keeps only seen or not seen: a cell of 5 is written as 'x' and read back as 1.
            text[col] = cells[row * SAVE_AUTOMAP_COLUMNS + col] ? 'x' : '.';
        }
        text[SAVE_AUTOMAP_COLUMNS] = 0;
        // The rows carry no number, so their order in the section is what places them.
        ini_write_keyf(w->out, "row", nullptr, "%s", text);
    }
}

void kvs_read_automap(KvsReadContext *r, const IniSection *section)
{
    SaveState *s = r->state;
    // The map has to be known before the first row can be stored, so it is looked up ahead of the
    // loop, wherever its line stands.
    const IniKey *map_key = kvs_find_key(section, "map");
    if (!map_key) {
        kvs_error_plain(r, "[automap] at line %d has no map", section->line);
        return;
    }
    r->current_key = map_key;
    i32 map = (i32)kvs_parse_range(r, map_key->value, -1, (i64)SAVE_AUTOMAP_AREAS - 1);
    if (r->failed) return;
    // -1 stands for the level's own map, and 0 and up index the table's maps; the range check
    // above keeps the index inside.
    u8 *cells = map < 0 ? s->level_automap : s->table_automap[map];
    if (map < 0) s->level_automap_present = 1;
    else s->table_automap_present = 1;
    u32 rows = 0;
    for (u32 k = 0; k < section->key_count && !r->failed; k++) {
        const IniKey *key = &section->keys[k];
        r->current_key = key;
        if (!strcmp(key->name, "map")) continue;
        if (strcmp(key->name, "row") != 0) {
            kvs_error(r, "no key '%.40s' in [automap]", key->name);
        } else if (rows == SAVE_AUTOMAP_ROWS || strlen(key->value) != SAVE_AUTOMAP_COLUMNS) {
            kvs_error(r, "the automap has %u rows of %u cells ('x' seen, '.' not)", SAVE_AUTOMAP_ROWS,
                      SAVE_AUTOMAP_COLUMNS);
        } else {
            for (u32 col = 0; col < SAVE_AUTOMAP_COLUMNS; col++) {
                // Anything but a dot counts as seen, not just the 'x' that the writer uses.
                cells[rows * SAVE_AUTOMAP_COLUMNS + col] = key->value[col] != '.';
            }
            // Counts the rows stored, which is also the row the next line goes to. Fewer rows than
            // the full map are accepted and leave the remaining cells as they were.
            rows++;
        }
    }
}

// ---- the writer's order

void kvs_write_world(KvsWriteContext *w)
{
    // Each array is written in index order and the readers are given an index for each section,
    // while links between records go out as ids, so a link doesn't depend on that order.
    const SaveState *s = w->state;
    for (u32 i = 0; i < s->item_count; i++) kvs_write_table(w, &ITEM_TABLE, &s->items[i], item_write_custom);
    for (u32 i = 0; i < s->monster_count; i++)
        kvs_write_table(w, &MONSTER_TABLE, &s->monsters[i], monster_write_custom);
    for (u32 i = 0; i < s->object_count; i++) kvs_write_table(w, &OBJECT_TABLE, &s->objects[i], object_write_custom);
    for (u32 i = 0; i < s->controller_count; i++)
        kvs_write_table(w, &CONTROLLER_TABLE, &s->controllers[i], controller_write_custom);
    if (s->sigil_count > SAVE_SIGILS) w->refused = 1;
    for (u32 i = 0; i < s->sigil_count && i < SAVE_SIGILS; i++) {
        i32 l = s->sigil_levels[i];
        // write_sigils_of runs for -1 and for the known levels, so an id with another level would
        // drop out of the text unnoticed; refusing the save prevents that.
        if (l < -1 || (l >= 0 && (u32)l >= s->other_level_count)) w->refused = 1;
    }
    write_sigils_of(w, -1);
    for (u32 slot = 0; slot < s->other_level_count && slot < SAVE_OTHER_LEVELS; slot++) write_sigils_of(w, (i32)slot);
    if (s->level_automap_present) write_map(w, -1, s->level_automap, "the level's");
    if (s->table_automap_present) {
        for (u32 a = 0; a < SAVE_AUTOMAP_AREAS; a++) write_map(w, (i32)a, s->table_automap[a], "the automap table's");
    }
}

// A monster of no known kind could never be made again: it is left out,
// and what it held lies where it stood, as the world drops it on restoring.
static u32 drop_unknown_monsters(SaveState *s)
{
    // kept is both the count and the next free slot, so the monsters that stay close up to the
    // front. If the middle one of three is unknown, monster 2 moves to slot 1 and the items it
    // holds follow it.
    u32 kept = 0, dropped = 0;
    for (u32 i = 0; i < s->monster_count; i++) {
        const KeptMonster *m = &s->monsters[i];
        i32 to = -1;
        if (m->kind < SAVE_CREATURE_KINDS) to = (i32)kept++;
        else dropped++;
        for (u32 k = 0; k < s->item_count; k++) {
            SaveItem *it = &s->items[k];
            if (it->where != SAVE_WHERE_MONSTER || it->where_value != i) continue;
            // Marked past every index, so that a later monster's move cannot take it for its own.
            if (to < 0) {
                it->where = SAVE_WHERE_FLOOR;
                it->pos[0] = m->x, it->pos[1] = m->y, it->pos[2] = m->z;
            } else {
                it->where_value = (u32)to | 0x80000000u;
            }
        }
        // to is never above i, so the copy overwrites a slot that has already been dealt with, and
        // the monsters still to come are untouched.
        if (to >= 0 && (u32)to != i) s->monsters[to] = *m;
    }
    // Takes the mark off again, which leaves the new index in where_value.
    for (u32 k = 0; k < s->item_count; k++)
        if (s->items[k].where == SAVE_WHERE_MONSTER) s->items[k].where_value &= 0x7FFFFFFFu;
    if (dropped) log_message(LOG_WARN, "import: %u monsters of no known kind are left out", dropped);
    // Set last, because the loop above still has to run over the old count.
    s->monster_count = kept;
    return dropped;
}

// Fits an imported state to what the writer accepts and returns how many values were changed, with
// each dropped monster counted as one.
u32 kvs_clamp_world(SaveState *s)
{
    // Comes before the items, because what a dropped monster held takes over its position, which
    // the item loop then clamps like the others.
    u32 changed = drop_unknown_monsters(s);
    for (u32 i = 0; i < s->item_count; i++) {
        SaveItem *item = &s->items[i];
        changed += kvs_clamp_table(&ITEM_TABLE, item);
        // "pos" is a custom key that kvs_clamp_table passes over, so the three floats are done by
        // hand here and for monsters and objects below.
        for (f32 &v : item->pos) changed += kvs_clamp_float("item", "pos", &v);
    }
    for (u32 i = 0; i < s->monster_count; i++) {
        KeptMonster *m = &s->monsters[i];
        changed += kvs_clamp_table(&MONSTER_TABLE, m);
        for (f32 *v : {&m->x, &m->y, &m->z}) changed += kvs_clamp_float("monster", "pos", v);
    }
    for (u32 i = 0; i < s->object_count; i++) {
        KeptObject *o = &s->objects[i];
        changed += kvs_clamp_table(&OBJECT_TABLE, o);
        for (f32 *v : {&o->x, &o->y, &o->z}) changed += kvs_clamp_float("object", "pos", v);
    }
    // Controllers have no position, so the table covers their numbers; their kind, start values
    // and level are custom keys and stay as they are.
    for (u32 i = 0; i < s->controller_count; i++) changed += kvs_clamp_table(&CONTROLLER_TABLE, &s->controllers[i]);
    return changed;
}
