/*
 * Builds a SaveState from a parsed tree and its variables. oldsave_import sets defaults, finds the
 * character and the level it stands in, and fills in the character, its spells and its effects, in
 * that order because each step relies on the one before. It then counts the records to keep,
 * allocates their arrays and fills them in a second walk over the tree. Locks and controllers come
 * after that walk, since they look up the finished objects. ImportContext carries the level slots,
 * which are handed out as records from other levels turn up.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "saves/oldsave.h"

#include "core/strings.h"

// The character payload's words the import reads beyond the old character
// reader's record.
enum : u32 {
    CHAR_SECONDARY = 612,        // the record id of the secondary weapon
    CHAR_SCRIPT_PROGRESS_END = 607,
    CHAR_LEVEL_ID_END = 668,     // the level id's u32 ends here
};

// Creature payload offsets and lengths.
enum : u32 {
    // End offsets, one past a field's last byte: a payload at least this long holds the whole
    // field. The first skill word at 114 therefore needs 118 bytes.
    CREATURE_AI_STATE_END = 566,
    CREATURE_SUMMONER_END = 558,
    CREATURE_SKILL_END = 118,
};

// Active-effect payload offsets.
enum : u32 {
    EFFECT_ATTRIBUTES = 34,  // 12 bytes each
    EFFECT_TICK_DAMAGE = 404,
    EFFECT_TICK_LAST = 408,
    EFFECT_TICK_MS = 412,
    EFFECT_ICON = 416,
    EFFECT_UNTIL = 420,
    EFFECT_FLAGS = 424,
    EFFECT_POOLS = 436,
    EFFECT_MIN_PAYLOAD = 448,
};

constexpr i32 STRU_LOCKED = 103;  // the logic record of an object that starts locked
constexpr u32 SPELL_MIN_PAYLOAD = GX_SPELL_RECORD_SIZE;
constexpr u32 VARS_SCRIPT_DONE = 15232;
// Wraps an angle into 0 to 2047, negative ones too: -1 becomes 2047 and 2048 becomes 0.
constexpr u32 ANGLE_MASK = 2047;

// A payload word, 0 when it does not lie wholly inside the payload.
static u32 payload_u32(const OldRecord *r, u32 at)
{
    // The sum is made in 64 bits, so that an offset near the top of u32 cannot wrap and pass the
    // test.
    if (!r->payload || (u64)at + 4 > r->payload_length) return 0;
    const u8 *p = r->payload + at;
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static u8 payload_u8(const OldRecord *r, u32 at)
{
    return r->payload && at < r->payload_length ? r->payload[at] : 0;
}

// State shared by the helpers during one import. slot_of must be filled with -1 before the first
// lookup, because 0 is a valid slot.
struct ImportContext {
    const OldsaveTree *tree;
    const LevelSet *set;
    i32 current_entry;           // the level set's entry the character stands in
    i32 slot_of[LEVEL_SET_MAX];  // other-level slot of each set entry, -1 none yet
    SaveState *state;
};

// The other-level slot of a level set entry, given on first use; -1 for the
// current level, and for a level past the slots (its records are dropped
// with the current level's rules rather than lost).
static i32 level_slot(ImportContext *c, i32 entry)
{
    if (entry < 0 || entry == c->current_entry) return -1;
    if (c->slot_of[entry] >= 0) return c->slot_of[entry];
    SaveState *s = c->state;
    if (s->other_level_count >= SAVE_OTHER_LEVELS) return -1;
    // Slots are numbered in the order in which levels are first asked for, so the order of the
    // callers decides which levels get one when there are more levels than slots.
    i32 slot = (i32)s->other_level_count++;
    snprintf(s->other_level_names[slot], SAVE_NAME_SIZE, "%s", c->set->entries[entry].name);
    s->other_level_monsters[slot] = 1;
    // Remembered so that later records of the same level share the slot instead of using up
    // another.
    c->slot_of[entry] = slot;
    return slot;
}

// The level set entry whose id range holds a record's id, walking up its
// holders (and a holder id without a record); the character's records are
// the current level's. -1 when nothing on the way is known.
static i32 record_entry(const ImportContext *c, u32 index, i32 *local_id)
{
    *local_id = c->tree->records[index].id;
    if (!c->set) return -1;
    // The step limit ends the walk when holders hold each other; a chain without a loop cannot be
    // longer than the record count.
    for (u32 steps = 0; steps <= c->tree->count; steps++) {
        const OldRecord *r = &c->tree->records[index];
        if (r->id == OLD_CHARACTER_ID) return c->current_entry;
        i32 local = 0;
        i32 e = level_set_find_id(c->set, r->id, &local);
        if (e >= 0) {
            // Only a match on the record's own id yields a local id. When the level is known
            // through a holder, local_id keeps the id as stored in the record.
            if (steps == 0) *local_id = local;
            return e;
        }
        // The holder has no record of its own, so its id is looked up in the level set directly.
        // Ids 0 and 1 are left out: 1 marks something lying on the floor, and 0 no holder.
        if (r->holder_id > 1 && r->holder < 0) return level_set_find_id(c->set, r->holder_id, &local);
        if (r->holder < 0) return -1;
        index = (u32)r->holder;
    }
    return -1;
}

// Unlike record_entry this can use up a level slot. local_id is set even when the answer is -1.
static i32 record_level(ImportContext *c, u32 index, i32 *local_id)
{
    return level_slot(c, record_entry(c, index, local_id));
}

static void import_character(SaveState *s, const OldRecord *rec, const OldsaveVars *vars)
{
    OldCharacter ch;
    oldsave_read_character(rec->payload, rec->payload_length, &ch);
    snprintf(s->player_name, sizeof s->player_name, "%s", ch.name);
    ascii_blank_controls(s->player_name);
    s->female = (ch.flags & 8) != 0;
    // A race outside the table becomes 1.
    s->race = ch.race < SAVE_RACES ? ch.race : 1;
    s->hair = ch.hair;
    s->eyes = ch.eyes;
    s->mouth = ch.mouth;
    for (u32 i = 0; i < 3; i++) s->pos[i] = (f32)rec->position[i];
    s->yaw = rec->angles[1] & ANGLE_MASK;
    i32 pitch = rec->angles[0] & ANGLE_MASK;
    // Pitch is signed: the upper half of the turn means negative angles. 2000 has bit 1024 set and
    // becomes -48, while 100 stays 100.
    s->pitch = (pitch & 1024) ? pitch - 2048 : pitch;
    s->script_progress = rec->payload_length >= CHAR_SCRIPT_PROGRESS_END ? ch.script_progress : 0;
    // Reading at this fixed offset relies on oldsave_read_vars having refused files shorter than
    // OLDSAVE_VARS_SIZE.
    s->script_done = vars->data[VARS_SCRIPT_DONE] != 0;
    s->beamed = ch.beamed;
    s->captive_at = (u32)ch.captive_at;

    Character *c = &s->character;
    // Must come before the fields below and before the spells and effects are added, so that the
    // defaults do not overwrite imported values.
    player_reset_defaults(c);
    memcpy(c->attributes, ch.attributes, sizeof c->attributes);
    for (u32 k = 0; k < SAVE_SKILLS && k < OLD_SKILLS; k++) {
        c->skills[k] = ch.skills[k];
        c->skill_uses[k] = ch.skill_uses[k];
    }
    c->points = ch.points;
    // The record's own level wins, then the class level byte, then 1, so the level is never below
    // 1.
    c->level = ch.level >= 1 ? ch.level : (ch.class_level >= 1 ? ch.class_level : 1);
    c->health = ch.health;
    c->health_max = ch.health_max;
    c->spell_points = ch.spell_points;
    c->spell_points_max = ch.spell_points_max;
    const ClassDefinition *k = &ch.class_def;
    snprintf(c->class_name, sizeof c->class_name, "%s", k->name);
    // A slot whose number is not a valid skill is stored as -1.
    for (u32 i = 0; i < CHARACTER_CLASS_SKILLS && i < CLASS_SKILL_SLOTS; i++)
        c->class_skills[i] = k->class_skills[i] < CHARACTER_SKILLS ? (i8)k->class_skills[i] : (i8)-1;
    c->magery = k->magery;
    c->resists = k->resists;
    c->immune = k->immune;
    c->low_tolerance = k->low_tolerance;
    c->critical_weakness = k->critical_weakness;
    c->acute_hearing = k->acute_hearing;
    c->absorbs_spells = k->absorbs_spells;
    c->double_healing = k->double_healing;
    c->regenerate_health = k->regenerate_health;
    c->regenerate_sp = k->regenerate_sp;
    c->athleticism = k->athleticism;
    c->adrenaline_rush = k->adrenaline_rush;
    c->no_spell_point_potions = k->no_spell_point_potions;
    c->shield = ch.shield;
    c->confused_until = ch.confused_until;
    c->water_breathing_until = ch.water_breathing_until;
    c->anchor_set = ch.anchor[0] || ch.anchor[1] || ch.anchor[2];
    // The first two words already hold float bits and are copied unconverted, while the third is
    // an integer and is converted: 0x3F800000 in the first gives 1.0, and 100 in the third gives
    // 100.0.
    memcpy(&c->anchor[0], &ch.anchor[0], 4);
    memcpy(&c->anchor[1], &ch.anchor[1], 4);
    c->anchor[2] = (f32)(i32)ch.anchor[2];
    memcpy(c->hotkeys, ch.hotkeys, sizeof c->hotkeys);
    s->forbidden_weapons = k->forbidden_weapons;
    s->armour = k->armour;
    s->material = k->material;
}

// True for direct holding only: something inside a container the character carries does not count.
// The link is checked besides the id, so that a holder without a record fails.
static bool held_by_character(const OldsaveTree *t, const OldRecord *r)
{
    return r->holder_id == OLD_CHARACTER_ID && r->holder >= 0 && t->records[r->holder].id == OLD_CHARACTER_ID;
}

static void import_spells(SaveState *s, const OldsaveTree *t, const SpellRecord *table)
{
    Character *c = &s->character;
    for (u32 i = 0; i < t->count; i++) {
        const OldRecord *r = &t->records[i];
        if (r->kind != OLD_RECORD_SPELL || !held_by_character(t, r) || r->payload_length < SPELL_MIN_PAYLOAD)
            continue;
        SpellRecord spell;
        spell_table_unpack_record(r->payload, &spell);
        // Spell numbers start at 1, hence the range test and the - 1. The installed table's
        // cost_skill replaces the stored one; without a table, or with a number outside it, the
        // stored value stays.
        if (table && spell.number >= 1 && spell.number <= GX_SPELLS) spell.cost_skill = table[spell.number - 1].cost_skill;
        spellbook_add(c, &spell);
    }
}

// The spell an effect names: a known spell's, else the table's, by name.
static u8 effect_spell(const Character *c, const SpellRecord *table, const OldRecord *r)
{
    // One byte more than the 32 that are read, so a name that fills the field still ends in NUL.
    // The caller has already checked that the payload is long enough.
    char name[33] = {};
    for (u32 i = 0; i < 32 && r->payload[i]; i++) name[i] = (char)r->payload[i];
    // Known spells and the table are tested together, number by number, so the lowest number with
    // a matching name wins. 0 means no match, and the caller drops the effect.
    for (u32 n = 1; n <= GX_SPELLS; n++) {
        if ((c->known_spells & (1u << (n - 1))) && strcmp(c->spells[n - 1].name, name) == 0) return (u8)n;
        if (table && strcmp(table[n - 1].name, name) == 0) return (u8)n;
    }
    return 0;
}

static void import_effects(SaveState *s, const OldsaveTree *t, const SpellRecord *table)
{
    Character *c = &s->character;
    u32 n = 0;
    for (u32 i = 0; i < t->count && n < CHARACTER_EFFECTS; i++) {
        const OldRecord *r = &t->records[i];
        // This length covers every effect field read below, so none of them falls back to 0 for
        // being cut off.
        if (r->kind != OLD_RECORD_EFFECT || !held_by_character(t, r) || r->payload_length < EFFECT_MIN_PAYLOAD) continue;
        u8 spell = effect_spell(c, table, r);
        if (!spell) continue;
        ActiveEffect *e = &c->effects[n++];
        memset(e, 0, sizeof *e);
        e->spell = spell;
        u8 icon = payload_u8(r, EFFECT_ICON);
        // The icon is stored one higher than its index, with 0 for none: 5 becomes 4, and both 0
        // and 1 become 0.
        e->icon = icon ? (u8)(icon - 1) : 0;
        e->until = payload_u32(r, EFFECT_UNTIL);
        e->flags = payload_u32(r, EFFECT_FLAGS);
        e->tick_damage = (i32)payload_u32(r, EFFECT_TICK_DAMAGE);
        e->tick_last = payload_u32(r, EFFECT_TICK_LAST);
        e->tick_ms = payload_u32(r, EFFECT_TICK_MS);
        // The values lie 12 bytes apart, and the first word of each group is taken: attribute 2 is
        // read at 34 + 24 = 58.
        for (u32 k = 0; k < CHARACTER_ATTRIBUTES; k++) e->attributes[k] = (i32)payload_u32(r, EFFECT_ATTRIBUTES + 12 * k);
        for (u32 k = 0; k < 3; k++) e->pools[k] = (i32)payload_u32(r, EFFECT_POOLS + 4 * k);
    }
    // Clears hotkeys for spells the character does not know, which works only once import_spells
    // has filled known_spells. The range test comes first because a hotkey of 0 would otherwise
    // shift by a negative count.
    for (u8 &h : c->hotkeys)
        if (h < 1 || h > GX_SPELLS || !(c->known_spells & (1u << (h - 1)))) h = 0;
}

// Rounded to the nearest integer, halves away from zero; 0 for what no
// integer holds.
static i32 start_value(f32 v)
{
    // Tested before lround, whose result is unspecified for values that do not fit. The limit of
    // 1e9 also fits an i32. 2.5 gives 3, -2.5 gives -3 and NaN gives 0.
    if (!std::isfinite(v) || std::fabs(v) >= 1e9f) return 0;
    return (i32)std::lround(v);
}

// The record does not say whether a door is locked: each level object
// keeps the lock its level file gives it, as a new game would.
static void objects_locked_as_their_level(ImportContext *c, Arena *arena)
{
    SaveState *s = c->state;
    for (u32 o = 0; o < s->object_count; o++) {
        KeptObject *k = &s->objects[o];
        // Kind 1, made from flat records, has no lock to look up.
        if (k->kind != 0) continue;
        i32 entry = c->current_entry;
        // Turns the slot back into its level set entry. A level of -1 skips the search and stays
        // with the current entry.
        for (u32 e = 0; k->level >= 0 && e < c->set->count; e++)
            if (c->slot_of[e] == k->level) entry = (i32)e;
        const LevelFile *level = &c->set->entries[entry].level;
        for (u32 i = 0; i < level->object_count; i++) {
            // The level file's ids are local to the level, so this compares with the local id that
            // record_entry worked out, not with the id in the old save.
            if ((u32)level->objects[i].id != k->id) continue;
            // The parsed logic is needed for this one test. Releasing to the mark gives its memory
            // back, so a level with many objects does not swell the arena that holds the save.
            ArenaMark mark;
            arena_mark(&mark, arena);
            ObjectLogic logic;
            if (level->objects[i].raw.data && level->objects[i].raw.length &&
                kv6_parse_logic(&level->objects[i].raw, arena, &logic) == STATUS_OK &&
                kv6_find_stru(&logic, STRU_LOCKED))
                k->flags = KEPT_OBJECT_LOCKED;
            arena_release(arena, &mark);
            break;
        }
    }
}

static Status import_controllers(ImportContext *c, Arena *arena)
{
    SaveState *s = c->state;
    s->controllers_present = 1;
    u64 total = 0;
    for (u32 e = 0; e < c->set->count; e++) total += c->set->entries[e].controllers.action_count;
    // Sized for the whole action list of each level, although only some actions are kept. The
    // extra element keeps the request above zero bytes when there are none.
    s->controllers = (KeptController *)arena_alloc(arena, (total + 1) * sizeof(KeptController), 8);
    if (!s->controllers) return STATUS_OUT_OF_MEMORY;
    for (u32 e = 0; e < c->set->count; e++) {
        const ControllerSet *cs = &c->set->entries[e].controllers;
        i32 level = -1;
        bool any = false;
        for (u32 k = 0; k < cs->count; k++) {
            const Controller *ctrl = &cs->controllers[k];
            for (u32 a = 0; a < ctrl->action_count; a++) {
                u64 ai = (u64)ctrl->first_action + a;
                if (ai >= cs->action_count) break;
                const ControllerAction *act = &cs->actions[ai];
                // An action at rest in its forward state has nothing to save.
                if (!act->running && !act->reversed) continue;
                // The slot is asked for at the first action worth keeping, so a level without one
                // does not use up a slot.
                if (!any) level = level_slot(c, (i32)e), any = true;
                KeptController *kc = &s->controllers[s->controller_count++];
                memset(kc, 0, sizeof *kc);
                kc->id = ctrl->id;
                kc->kind = ctrl->kind;
                kc->action = a;
                kc->running = act->running;
                kc->reversed = act->reversed;
                kc->start_time = act->start_time;
                // Start values are filled in for running actions; for a merely reversed one they
                // stay at the zeros set by memset.
                for (u32 v = 0; v < 3 && act->running; v++) kc->start_values[v] = start_value((f32)act->start_values[v]);
                kc->level = level;
                // Needs the object array complete with its levels, which is why controllers are
                // imported after the walk over the tree. Kind and level are compared as well,
                // because local ids can repeat between levels.
                for (u32 o = 0; o < s->object_count; o++)
                    if (s->objects[o].id == ctrl->id && s->objects[o].kind == ctrl->kind && s->objects[o].level == level)
                        s->objects[o].active = 1;
            }
        }
    }
    return STATUS_OK;
}

Status oldsave_import(const OldsaveTree *tree, const OldsaveVars *vars, const LevelSet *set, const SpellRecord *spells,
                      Arena *arena, SaveState *s)
{
    savegame_defaults(s);
    // Stays 0 when there is no level set; import_controllers sets it to 1.
    s->controllers_present = 0;
    i32 ci = oldsave_find_by_id(tree, OLD_CHARACTER_ID);
    if (ci < 0 || tree->records[ci].kind != OLD_RECORD_CHARACTER) return STATUS_MALFORMED_DATA;
    const OldRecord *chr = &tree->records[ci];

    // A set without entries is treated as no set, so later code can rely on entry 0. That entry,
    // the main level, is the current one until the character's level id says otherwise.
    ImportContext c = {tree, set && set->count ? set : nullptr, 0, {}, s};
    for (i32 &slot : c.slot_of) slot = -1;
    if (c.set && chr->payload_length >= CHAR_LEVEL_ID_END) {
        // Entry 0 is already the starting value and a negative answer means an unknown level, so
        // just the entries above 0 change anything. For those, level gets the entry's name and
        // campaign the main level's.
        i32 e = level_set_find(c.set, (i32)payload_u32(chr, 664));
        if (e > 0) {
            c.current_entry = e;
            snprintf(s->level, sizeof s->level, "%s", c.set->entries[e].name);
            snprintf(s->campaign, sizeof s->campaign, "%s", c.set->entries[0].name);
        }
    }
    s->level_number = OLDSAVE_LEVEL_NUMBER;
    s->clock = 0;
    import_character(s, chr, vars);
    import_spells(s, tree, spells);
    import_effects(s, tree, spells);

    // These tests must match those of the filling loop further down. If that loop kept a record
    // not counted here, it would write past the end of an array.
    u32 items = 0, monsters = 0, objects = 0;
    for (u32 i = 0; i < tree->count; i++) {
        const OldRecord *r = &tree->records[i];
        items += r->kind == OLD_RECORD_ITEM;
        monsters += r->kind == OLD_RECORD_CREATURE && !r->unlinked;
        objects += r->kind == OLD_RECORD_OBJECT || r->kind == OLD_RECORD_FLAT;
    }
    s->items = (SaveItem *)arena_alloc(arena, ((u64)items + 1) * sizeof(SaveItem), 8);
    s->monsters = (KeptMonster *)arena_alloc(arena, ((u64)monsters + 1) * sizeof(KeptMonster), 8);
    s->objects = (KeptObject *)arena_alloc(arena, ((u64)objects + 1) * sizeof(KeptObject), 8);
    i32 *taken = (i32 *)arena_alloc(arena, ((u64)tree->count + 1) * sizeof(i32), 8);
    if (!s->items || !s->monsters || !s->objects || !taken) return STATUS_OUT_OF_MEMORY;

    // Every item and monster's place in its array first, so a holder later
    // in the file is found.
    for (u32 i = 0, ni = 0, nm = 0; i < tree->count; i++) {
        const OldRecord *r = &tree->records[i];
        taken[i] = r->kind == OLD_RECORD_ITEM ? (i32)ni++ : r->kind == OLD_RECORD_CREATURE && !r->unlinked ? (i32)nm++ : -1;
    }
    OldCharacter own;
    oldsave_read_character(chr->payload, chr->payload_length, &own);
    i32 secondary = (i32)payload_u32(chr, CHAR_SECONDARY);

    for (u32 i = 0; i < tree->count; i++) {
        const OldRecord *r = &tree->records[i];
        i32 local = 0;
        if (r->kind == OLD_RECORD_ITEM) {
            SaveItem *it = &s->items[s->item_count++];
            memset(it, 0, sizeof *it);
            OldItem old;
            oldsave_read_item_record(r, &old);
            oldsave_item_desc_from_record(&old, &it->desc);
            it->id = (u32)r->id;
            it->worn = (r->head[20] & 32) != 0;
            // Compared by the id as stored, before any translation to a local id. The test against
            // 0 keeps an item with id 0 from matching a character without a secondary weapon.
            it->secondary = r->id == secondary && r->id != 0;
            for (u32 k = 0; k < 3; k++) it->pos[k] = (f32)r->position[k];
            it->level = record_level(&c, i, &local);
            // Stays so for an item without a holder, or one whose holder is of a kind not handled
            // below.
            it->where = SAVE_WHERE_NOWHERE;
            if (r->holder_id == 1) {
                it->where = SAVE_WHERE_FLOOR;
            } else if (r->holder >= 0) {
                const OldRecord *h = &tree->records[r->holder];
                i32 hlocal = h->id;
                if (h->id == OLD_CHARACTER_ID && h->kind == OLD_RECORD_CHARACTER) {
                    it->where = SAVE_WHERE_CARRIED;
                    // Carried items belong to no level, whatever record_level answered above.
                    it->level = -1;
                } else if (h->kind == OLD_RECORD_ITEM && taken[r->holder] >= 0) {
                    it->where = SAVE_WHERE_ITEM;
                    // An index into s->items, valid even when the container comes later in the
                    // file and has not been filled in yet.
                    it->where_value = (u32)taken[r->holder];
                } else if (h->kind == OLD_RECORD_OBJECT) {
                    // Called for the holder's local id alone; it takes no level slot, and the item
                    // keeps the level found above.
                    record_entry(&c, (u32)r->holder, &hlocal);
                    it->where = SAVE_WHERE_OBJECT;
                    it->where_value = (u32)hlocal;
                } else if (h->kind == OLD_RECORD_CREATURE && taken[r->holder] >= 0) {
                    it->where = SAVE_WHERE_MONSTER;
                    it->where_value = (u32)taken[r->holder];
                }
            } else if (r->holder_id != 0) {
                // The holder has no record, so its id is taken to be that of a level object.
                // Without a level set the stored id is used unchanged.
                i32 hlocal = r->holder_id;
                if (c.set) level_set_find_id(c.set, r->holder_id, &hlocal);
                it->where = SAVE_WHERE_OBJECT;
                it->where_value = (u32)hlocal;
            }
        } else if (r->kind == OLD_RECORD_OBJECT || r->kind == OLD_RECORD_FLAT) {
            KeptObject *o = &s->objects[s->object_count++];
            memset(o, 0, sizeof *o);
            o->level = record_level(&c, i, &local);
            o->id = (u32)local;
            o->kind = r->kind == OLD_RECORD_FLAT ? 1 : 0;
            o->gone = (r->head[20] & 2) != 0;
            o->x = (f32)r->position[0];
            o->y = (f32)r->position[1];
            o->z = (f32)r->position[2];
            for (u32 k = 0; k < 3; k++) o->angles[k] = r->angles[k] & ANGLE_MASK;
            // An object held by the character is the one being ridden.
            if (r->holder >= 0 && tree->records[r->holder].id == OLD_CHARACTER_ID) s->ride = (u32)local;
        } else if (r->kind == OLD_RECORD_CREATURE && !r->unlinked) {
            KeptMonster *m = &s->monsters[s->monster_count++];
            memset(m, 0, sizeof *m);
            OldCharacter cr;
            oldsave_read_character(r->payload, r->payload_length, &cr);
            m->level = record_level(&c, i, &local);
            m->spawn_id = (u32)local;
            // A negative kind becomes 0 rather than a huge unsigned number.
            m->kind = cr.creature_kind < 0 ? 0 : (u32)cr.creature_kind;
            m->x = (f32)r->position[0];
            m->y = (f32)r->position[1];
            m->z = (f32)r->position[2];
            m->angle = r->angles[1] & ANGLE_MASK;
            for (u32 k = 0; k < MONSTER_ATTRIBUTES && k < OLD_ATTRIBUTES; k++) m->attributes[k] = cr.attributes[k];
            m->health = cr.health;
            m->health_max = cr.health_max;
            m->spell_points = cr.spell_points;
            m->spell_points_max = cr.spell_points_max;
            // A payload that ends before the first skill word gives 0.
            m->skill = r->payload_length >= CREATURE_SKILL_END ? cr.skills_current[0] : 0;
            m->flags = (u32)cr.creature_flags;
            m->state = r->payload_length >= CREATURE_AI_STATE_END ? (u32)cr.ai_state : 0;
            m->greeted = (r->head[19] & 64) != 0;
            m->summoned = (cr.flags & 16) != 0;
            i32 summoner = r->payload_length >= CREATURE_SUMMONER_END ? cr.summoner_id : 0;
            // An ally must be marked as summoned and carry the same summoner id as the character's
            // own payload; the comparison is not with the character's record id.
            m->ally = m->summoned && summoner == own.summoner_id;
        } else if (r->kind == OLD_RECORD_AUTOMAP && held_by_character(tree, r) && !s->level_automap_present) {
            // The character carries the automap of the level it stands in.
            for (u32 k = 0; k < SAVE_AUTOMAP_CELLS && k < r->payload_length; k++)
                s->level_automap[k] = r->payload[k] != 0;
            s->level_automap_present = 1;
        }
    }

    // Without a level set there are no level files to take locks or controllers from, so both
    // steps are left out.
    if (c.set) {
        objects_locked_as_their_level(&c, arena);
        Status st = import_controllers(&c, arena);
        if (st != STATUS_OK) return st;
    }

    StoryVars *story = &s->story_vars;
    for (u32 i = 0; i < vars->global_count && i < SAVE_VARIABLES; i++) {
        story->globals[i].hash = (i32)vars->globals[i].id;
        story->globals[i].value = (i32)vars->globals[i].value;
    }
    // The count is cut to the same limit as the loop above, so it never exceeds the entries
    // copied; variables past the limit are dropped.
    story->global_count = (i32)(vars->global_count < SAVE_VARIABLES ? vars->global_count : SAVE_VARIABLES);
    for (u32 k = 0; k < SAVE_SPEAKERS && k < 256; k++) {
        // A row has 17 words: the id, then up to eight pairs of hash and value. Pair 0 lies in
        // words 1 and 2, pair 7 in words 15 and 16.
        const u32 *w = vars->at17285[k];
        story->speakers[k].id = (i32)w[0];
        for (u32 l = 0; l < SAVE_SPEAKER_VARIABLES; l++) {
            story->speakers[k].locals[l].hash = (i32)w[1 + 2 * l];
            story->speakers[k].locals[l].value = (i32)w[2 + 2 * l];
        }
    }
    // The old game's raw values may lie beyond what a save of ours holds;
    // brought in here, so that whatever is imported can be saved again.
    savegame_bring_into_range(s);
    return STATUS_OK;
}
