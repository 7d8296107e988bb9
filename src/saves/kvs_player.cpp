// [save], [player], [spell] and [effect]: each section's writer beside its
// reader, both walking one key table.
#include "saves/kvs_local.h"

#include "core/log.h"

#include <cstdio>
#include <cstring>

// Indexed by the race number, so the order is part of the format: race 3 is written as "hi", and
// "hi" reads back as 3.
static const char *const RACE_CODES[SAVE_RACES] = {"aw", "br", "no", "hi", "dk", "wd"};

// A key whose field lies in SaveState. It passes no fault text, so lists that need their own
// message use KVS_FIELD directly.
#define SAVE_KEY(m, key, kind, when, low, high, comment) KVS_FIELD(SaveState, m, key, kind, when, low, high, comment, nullptr)

// ---- [save]

static const KvsField SAVE_FIELDS[] = {
    KVS_CUSTOM_KEY("version"),
    SAVE_KEY(save_name, "name", KVS_STRING, KVS_ALWAYS, 0, SAVE_NAME_SIZE - 1, nullptr),
    SAVE_KEY(level, "level", KVS_STRING, KVS_ALWAYS, 0, SAVE_NAME_SIZE - 1, nullptr),
    SAVE_KEY(campaign, "campaign", KVS_STRING, KVS_IF_SET, 0, SAVE_NAME_SIZE - 1, nullptr),
    KVS_CUSTOM_KEY("other_level"),
    KVS_CUSTOM_KEY("level_number"),
    SAVE_KEY(clock, "clock", KVS_UINT, KVS_ALWAYS, 0, KVS_U32_MAX, "ms"),
    SAVE_KEY(beamed, "beamed", KVS_BOOL, KVS_IF_SET, 0, 1, nullptr),
    SAVE_KEY(captive_at, "captive_at", KVS_UINT, KVS_IF_SET, 0, KVS_U32_MAX, nullptr),
    SAVE_KEY(picture_check, "picture", KVS_HEX, KVS_IF_SET, 0, KVS_U32_MAX, "the thumbnail's check value"),
};
// The count is taken from the array, so a key added to SAVE_FIELDS is walked without another
// change here.
static const KvsTable SAVE_TABLE = {"save", SAVE_FIELDS, sizeof SAVE_FIELDS / sizeof SAVE_FIELDS[0]};

// An other level's name must read back as one word that no other slot has.
static bool other_level_writable(const SaveState *s, u32 slot)
{
    const char *name = s->other_level_names[slot];
    // An empty name would leave the key without a word, which save_read_custom refuses as a
    // missing file name.
    if (!name[0]) return false;
    for (const char *p = name; *p; p++) {
        if (*p == ' ' || *p == '\t' || *p == '\n') return false;
    }
    // Comparing with earlier slots is enough: the caller tests each slot in turn, so a pair of
    // equal names is caught at the later one.
    for (u32 i = 0; i < slot; i++) {
        if (!strcmp(s->other_level_names[i], name)) return false;
    }
    return true;
}

// Writes the [save] keys that a plain table entry can't describe. Whatever isn't version or
// level_number is taken as other_level, so a new custom key needs its own test above that part.
// One other_level entry gives one line per stored level, and none when the count is 0.
static void save_write_custom(KvsWriteContext *w, const void *record, const KvsField *f)
{
    const SaveState *s = (const SaveState *)record;
    if (!strcmp(f->key, "version")) {
        ini_write_keyf(w->out, "version", nullptr, "%d", SAVE_VERSION);
        return;
    }
    if (!strcmp(f->key, "level_number")) {
        // The number is still written, but refused tells the caller that the text wouldn't read
        // back.
        if (s->level_number < 1 || s->level_number > SAVE_LEVEL_NUMBER_MAX) w->refused = 1;
        ini_write_keyf(w->out, "level_number", nullptr, "%u", s->level_number);
        return;
    }
    // Leaves before the loop, since a count above SAVE_OTHER_LEVELS would index past the name
    // slots.
    if (s->other_level_count > SAVE_OTHER_LEVELS) {
        w->refused = 1;
        return;
    }
    for (u32 i = 0; i < s->other_level_count; i++) {
        if (!other_level_writable(s, i)) w->refused = 1;
        char text[SAVE_OTHER_LEVEL_TEXT + 1];
        // The second word records that this level's monsters are listed. Without it the line holds
        // the name alone, and the reader stores 0 for the flag.
        if (s->other_level_monsters[i]) {
            snprintf(text, sizeof text, "%s monsters", s->other_level_names[i]);
            ini_write_keyf(w->out, "other_level", "its monsters are listed", "%s", text);
        } else {
            ini_write_key_string(w->out, "other_level", s->other_level_names[i]);
        }
    }
}

// Reads one custom key of [save]. An other_level key appends one level per call, so their order in
// the file decides the slot numbers.
static void save_read_custom(KvsReadContext *r, void *record, const KvsField *f, const char *value)
{
    SaveState *s = (SaveState *)record;
    if (!strcmp(f->key, "version")) {
        i64 v = kvs_parse_range(r, value, 1, KVS_I32_MAX);
        // Older versions from 1 up are accepted and the number isn't stored; a higher one is a
        // fault, as its keys may not be known here.
        if (v > SAVE_VERSION) kvs_error(r, "version %lld is newer than this game's (%d)", (long long)v, SAVE_VERSION);
        return;
    }
    if (!strcmp(f->key, "level_number")) {
        // A stage of 0 is no stage: the reader says the number is missing.
        i64 v;
        // Zero is tested before the range check, which would otherwise report it as a fault. Text
        // that isn't an integer falls through to kvs_parse_range, which reports it.
        if (kvs_parse_integer(value, &v) && v == 0) s->level_number = 0;
        else s->level_number = (u32)kvs_parse_range(r, value, 1, SAVE_LEVEL_NUMBER_MAX);
        return;
    }
    // Tested before a slot is taken, so the count can't pass the size of the arrays.
    if (s->other_level_count == SAVE_OTHER_LEVELS) {
        kvs_error(r, "more than %u other levels", SAVE_OTHER_LEVELS);
        return;
    }
    if (strlen(value) > SAVE_OTHER_LEVEL_TEXT) {
        kvs_error(r, "other_level: longer than %u characters", SAVE_OTHER_LEVEL_TEXT);
        return;
    }
    // Splits the value into a name and an optional marker: "A.DAT monsters" gives a word of length
    // 5 and a rest of "monsters".
    const char *cursor = value;
    const char *word;
    u32 n = 0;
    kvs_next_word(&cursor, &word, &n);
    const char *rest = cursor;
    while (*rest == ' ' || *rest == '\t') rest++;
    u8 listed = 0;
    if (*rest) {
        // The whole rest is compared, so a third word is refused along with a misspelt marker.
        if (strcmp(rest, "monsters") != 0) {
            kvs_error(r, "other_level: '%.40s' after the file isn't 'monsters'", rest);
            return;
        }
        listed = 1;
    }
    // n keeps its starting 0 when the value holds no word, as with an empty value.
    if (n == 0) {
        kvs_error(r, "other_level: no file name");
        return;
    }
    // The slot is claimed only after the checks on the value's form have passed, so those faults
    // don't leave a half-filled level behind.
    u32 slot = s->other_level_count++;
    // The name is cut to leave room for its terminator. The test for duplicates below sees the cut
    // names, so two long names that differ only past the cut count as the same.
    if (n > SAVE_NAME_SIZE - 1) n = SAVE_NAME_SIZE - 1;
    memcpy(s->other_level_names[slot], word, n);
    s->other_level_names[slot][n] = 0;
    // Elements name their level by this name, so it must name one level.
    for (u32 i = 0; i < slot; i++) {
        if (!strcmp(s->other_level_names[i], s->other_level_names[slot]))
            kvs_error(r, "other_level: '%.40s' is named twice", s->other_level_names[slot]);
    }
    s->other_level_monsters[slot] = listed;
}

void kvs_write_save(KvsWriteContext *w)
{
    kvs_write_table(w, &SAVE_TABLE, w->state, save_write_custom);
}

void kvs_read_save(KvsReadContext *r, const IniSection *section)
{
    kvs_read_table(r, &SAVE_TABLE, section, r->state, save_read_custom);
}

// ---- [player]

#define ATTRIBUTE_KEY(i, key) SAVE_KEY(character.attributes[i], key, KVS_INT, KVS_ALWAYS, 0, 1000, nullptr)
// The index is the skill's number as used by skill_uses and class_skills, so an entry's name and
// index must stay paired.
#define SKILL_KEY(i, key) SAVE_KEY(character.skills[i], key, KVS_INT, KVS_ALWAYS, 0, 1000, nullptr)

// The order here is the order of the keys in the file, and the skill_uses comment refers to the
// skills "in the order above". The ranges serve the reader and kvs_clamp_player alike, so widening
// one changes what both let through.
static const KvsField PLAYER_FIELDS[] = {
    SAVE_KEY(player_name, "name", KVS_STRING, KVS_ALWAYS, 0, SAVE_PLAYER_NAME_SIZE - 1, nullptr),
    SAVE_KEY(female, "female", KVS_BOOL, KVS_ALWAYS, 0, 1, nullptr),
    KVS_CUSTOM_KEY("race"),
    SAVE_KEY(hair, "hair", KVS_UINT, KVS_ALWAYS, 0, 255, nullptr),
    SAVE_KEY(eyes, "eyes", KVS_UINT, KVS_ALWAYS, 0, 255, nullptr),
    SAVE_KEY(mouth, "mouth", KVS_UINT, KVS_ALWAYS, 0, 255, nullptr),
    SAVE_KEY(pos, "pos", KVS_VEC3, KVS_ALWAYS, 0, 0, nullptr),
    SAVE_KEY(yaw, "yaw", KVS_INT, KVS_ALWAYS, 0, 2047, "2048 a turn: 0 faces +z, 512 +x"),
    SAVE_KEY(pitch, "pitch", KVS_INT, KVS_ALWAYS, -1024, 1023, "+ looks down"),
    SAVE_KEY(character.level, "level", KVS_INT, KVS_ALWAYS, 1, 100, nullptr),
    SAVE_KEY(character.health, "health", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, nullptr),
    SAVE_KEY(character.health_max, "health_max", KVS_INT, KVS_ALWAYS, 1, 1000000, nullptr),
    SAVE_KEY(character.spell_points, "spell_points", KVS_INT, KVS_ALWAYS, 0, 65535, nullptr),
    SAVE_KEY(character.spell_points_max, "spell_points_max", KVS_INT, KVS_ALWAYS, 0, 65535, nullptr),
    ATTRIBUTE_KEY(0, "strength"),
    ATTRIBUTE_KEY(1, "intelligence"),
    ATTRIBUTE_KEY(2, "willpower"),
    ATTRIBUTE_KEY(3, "agility"),
    ATTRIBUTE_KEY(4, "endurance"),
    ATTRIBUTE_KEY(5, "personality"),
    ATTRIBUTE_KEY(6, "speed"),
    ATTRIBUTE_KEY(7, "luck"),
    SKILL_KEY(0, "medical"),
    SKILL_KEY(1, "jumping"),
    SKILL_KEY(2, "lockpicking"),
    SKILL_KEY(3, "stealth"),
    SKILL_KEY(4, "swimming"),
    SKILL_KEY(5, "backstabbing"),
    SKILL_KEY(6, "dodging"),
    SKILL_KEY(7, "running"),
    SKILL_KEY(8, "destruction"),
    SKILL_KEY(9, "restoration"),
    SKILL_KEY(10, "illusion"),
    SKILL_KEY(11, "alteration"),
    SKILL_KEY(12, "thaumaturgy"),
    SKILL_KEY(13, "mysticism"),
    SKILL_KEY(14, "short_blade"),
    SKILL_KEY(15, "long_blade"),
    SKILL_KEY(16, "hand_to_hand"),
    SKILL_KEY(17, "axe"),
    SKILL_KEY(18, "blunt_weapon"),
    SKILL_KEY(19, "missile"),
    SKILL_KEY(20, "critical_strike"),
    KVS_FIELD(SaveState, character.skill_uses, "skill_uses", KVS_LIST, KVS_ALWAYS, 0, 20000,
              "towards each skill's next rise, in the order above", "%s: %d is out of range (0 .. 20000)"),
    SAVE_KEY(character.points, "points", KVS_INT, KVS_ALWAYS, -1000000, 1000000, "level-up points not spent"),
    SAVE_KEY(ride, "ride", KVS_UINT, KVS_IF_SET, 0, KVS_U32_MAX, "the boat or balloon ridden, by its object's id"),
    SAVE_KEY(character.class_name, "class", KVS_STRING, KVS_ALWAYS, 0, SAVE_CLASS_SIZE - 1, nullptr),
    KVS_FIELD(SaveState, character.class_skills, "class_skills", KVS_LIST, KVS_ALWAYS, -1, 20,
              "primary 3, major 4, minor 5, by skill number; -1 none", "%s: no skill %d"),
    SAVE_KEY(character.magery, "magery", KVS_INT, KVS_ALWAYS, 0, 100000, "spell points per Intelligence x 256"),
    SAVE_KEY(character.resists, "resists", KVS_UINT, KVS_ALWAYS, 0, 255,
             "element bits: 1 magic 2 fire 4 cold 8 shock 16 poison"),
    SAVE_KEY(character.immune, "immune", KVS_UINT, KVS_ALWAYS, 0, 255, nullptr),
    SAVE_KEY(character.low_tolerance, "low_tolerance", KVS_UINT, KVS_ALWAYS, 0, 255, nullptr),
    SAVE_KEY(character.critical_weakness, "critical_weakness", KVS_UINT, KVS_ALWAYS, 0, 255, nullptr),
    KVS_CUSTOM_KEY("advantages"),
    SAVE_KEY(forbidden_weapons, "forbidden_weapons", KVS_UINT, KVS_ALWAYS, 0, 31,
             "1 short blades, 2 long, 4 blunt, 8 axes, 16 missile"),
    SAVE_KEY(armour, "armour", KVS_UINT, KVS_ALWAYS, 0, 3, "the heaviest: 0 none .. 3 heavy"),
    SAVE_KEY(material, "material", KVS_UINT, KVS_ALWAYS, 0, 9, "the best: 0 Iron .. 9 Vorthic"),
    SAVE_KEY(character.shield, "shield", KVS_INT, KVS_ALWAYS, KVS_I32_MIN, KVS_I32_MAX, nullptr),
    SAVE_KEY(character.confused_until, "confused_until", KVS_UINT, KVS_ALWAYS, 0, KVS_U32_MAX, nullptr),
    SAVE_KEY(character.water_breathing_until, "water_breathing_until", KVS_UINT, KVS_ALWAYS, 0, KVS_U32_MAX, nullptr),
    KVS_CUSTOM_KEY("anchor"),
    KVS_FIELD(SaveState, character.hotkeys, "hotkeys", KVS_LIST, KVS_ALWAYS, 0, 31,
              "F1-F8: a spell's number, 0 none", "%s: no spell %d"),
    SAVE_KEY(script_progress, "script_progress", KVS_UINT, KVS_ALWAYS, 0, 255, "the level's keys placed"),
    SAVE_KEY(script_done, "script_done", KVS_BOOL, KVS_ALWAYS, 0, 1, nullptr),
};
static const KvsTable PLAYER_TABLE = {"player", PLAYER_FIELDS, sizeof PLAYER_FIELDS / sizeof PLAYER_FIELDS[0]};

// The advantage flags by their saved names, in the order they are written.
struct Advantage {
    // Compared over its full length on reading, so renaming one makes files with the old word
    // fail.
    const char *name;
    u8 Character::*flag;
};
// Pointers to members let the writer and the reader share this list: a flag added here is both
// saved and loaded.
static const Advantage ADVANTAGES[] = {
    {"acute_hearing", &Character::acute_hearing},
    {"regenerate_health", &Character::regenerate_health},
    {"regenerate_sp", &Character::regenerate_sp},
    {"athleticism", &Character::athleticism},
    {"adrenaline_rush", &Character::adrenaline_rush},
    {"double_healing", &Character::double_healing},
    {"absorbs_spells", &Character::absorbs_spells},
    {"no_spell_point_potions", &Character::no_spell_point_potions},
};

// Writes race, advantages and anchor. The last branch takes any other custom key as the anchor, so
// a new one needs its own test before it.
static void player_write_custom(KvsWriteContext *w, const void *record, const KvsField *f)
{
    const SaveState *s = (const SaveState *)record;
    if (!strcmp(f->key, "race")) {
        // A race outside the table is written as "br", the same race that kvs_clamp_player falls
        // back to. The state itself isn't changed and the write isn't refused.
        const char *code = s->race >= 0 && (u32)s->race < SAVE_RACES ? RACE_CODES[s->race] : "br";
        ini_write_keyf(w->out, "race", "aw br no hi dk wd", "%s", code);
    } else if (!strcmp(f->key, "advantages")) {
        // With the eight flags all set the text takes 119 characters of names and 7 blanks, 126 in
        // all, which fits. Longer or further names must stay within KVS_LIST_TEXT, since n grows
        // by the length snprintf wanted, not by what it stored.
        char text[KVS_LIST_TEXT];
        u32 n = 0;
        text[0] = 0;
        for (const Advantage &a : ADVANTAGES) {
            // n is both the write position and the test for a separating blank: acute_hearing ends
            // at 13, then " athleticism" brings it to 25.
            if (s->character.*a.flag) n += (u32)snprintf(text + n, sizeof text - n, "%s%s", n ? " " : "", a.name);
        }
        // Written even when no flag is set. The empty value then clears the flags on reading.
        ini_write_keyf(w->out, "advantages", nullptr, "%s", text);
    } else if (s->character.anchor_set) {  // anchor
        char a[32], b[32], c[32];
        // Checks the three coordinates before they are formatted, so one the reader couldn't take
        // back marks the write as refused.
        for (f32 v : s->character.anchor) {
            if (!kvs_float_writable(v)) w->refused = 1;
        }
        kvs_format_float(s->character.anchor[0], a);
        kvs_format_float(s->character.anchor[1], b);
        kvs_format_float(s->character.anchor[2], c);
        ini_write_keyf(w->out, "anchor", nullptr, "%s %s %s", a, b, c);
    }
}

// Reads race, advantages or, as the last branch, anchor. The anchor key is written only when an
// anchor is set, so its presence alone sets anchor_set.
static void player_read_custom(KvsReadContext *r, void *record, const KvsField *f, const char *value)
{
    SaveState *s = (SaveState *)record;
    if (!strcmp(f->key, "race")) {
        for (u32 i = 0; i < SAVE_RACES; i++) {
            if (!strcmp(value, RACE_CODES[i])) {
                s->race = (i32)i;
                return;
            }
        }
        // A number is accepted as well as a code: "hi" and "3" both give race 3.
        i64 v;
        if (kvs_parse_integer(value, &v) && v >= 0 && v < (i64)SAVE_RACES) {
            s->race = (i32)v;
            return;
        }
        s->race = -1;
        kvs_error(r, "race: '%.40s' isn't aw, br, no, hi, dk, wd or a number from 0 to 5", value);
    } else if (!strcmp(f->key, "advantages")) {
        // The key lists the full set of advantages, so flags left from before are cleared first
        // and a name not listed ends up off.
        for (const Advantage &a : ADVANTAGES) s->character.*a.flag = 0;
        const char *cursor = value;
        const char *word;
        u32 n;
        // Stops at the first unknown name, because kvs_error sets the fault and later ones would
        // be ignored anyway.
        while (!r->failed && kvs_next_word(&cursor, &word, &n)) {
            bool found = false;
            for (const Advantage &a : ADVANTAGES) {
                // The word points into the value and isn't terminated, so both length and bytes
                // are compared. The length test also keeps "regenerate", 10 characters, from
                // matching "regenerate_sp", 13 characters.
                if (strlen(a.name) == n && !memcmp(a.name, word, n)) {
                    s->character.*a.flag = 1;
                    found = true;
                }
            }
            if (!found) kvs_error(r, "advantages: no '%.*s'", (int)(n > 31 ? 31 : n), word);
        }
    } else {
        kvs_parse_vec3(r, value, s->character.anchor);
        s->character.anchor_set = 1;
    }
}

// Writes [player], then one [spell] section for each known spell in rising number order.
void kvs_write_player(KvsWriteContext *w)
{
    const SaveState *s = w->state;
    kvs_write_table(w, &PLAYER_TABLE, s, player_write_custom);
    for (u32 n = 1; n <= GX_SPELLS; n++) {
        // Spell n has bit n - 1 and record n - 1: spell 3 is mask 4 and spells[2].
        if (!(s->character.known_spells & (1u << (n - 1)))) continue;
        const SpellRecord *spell = &s->character.spells[n - 1];
        // These limits repeat the ranges in SPELL_FIELDS, because this section is written key by
        // key and not through the table. A change to one must be made in the other, or a save
        // could be written that won't load.
        if (spell->icon > 26 || spell->element > 4 || spell->delivery > 4 || spell->detonation < 0 ||
            spell->detonation > 16)
            w->refused = 1;
        ini_write_section(w->out, "spell");
        // The spell's name goes out as a comment only. The reader identifies the spell by its
        // number, so the name has no effect on loading.
        kvs_write_comment_key(w, "number", spell->name, "%u", n);
        ini_write_keyf(w->out, "icon", nullptr, "%u", spell->icon);
        ini_write_keyf(w->out, "element", nullptr, "%u", spell->element);
        ini_write_keyf(w->out, "delivery", nullptr, "%u", spell->delivery);
        ini_write_keyf(w->out, "detonation", nullptr, "%d", spell->detonation);
    }
    // A bit above the last spell has no record to write and would be lost silently, so the write
    // is refused.
    if (s->character.known_spells >> GX_SPELLS) w->refused = 1;
}

void kvs_read_player(KvsReadContext *r, const IniSection *section)
{
    kvs_read_table(r, &PLAYER_TABLE, section, r->state, player_read_custom);
}

// ---- [spell]

static const KvsField SPELL_FIELDS[] = {
    KVS_CUSTOM_KEY("number"),
    KVS_FIELD(SpellRecord, icon, "icon", KVS_UINT, KVS_ALWAYS, 0, 26, nullptr, nullptr),
    KVS_FIELD(SpellRecord, element, "element", KVS_UINT, KVS_ALWAYS, 0, 4, nullptr, nullptr),
    KVS_FIELD(SpellRecord, delivery, "delivery", KVS_UINT, KVS_ALWAYS, 0, 4, nullptr, nullptr),
    KVS_FIELD(SpellRecord, detonation, "detonation", KVS_INT, KVS_ALWAYS, 0, 16, nullptr, nullptr),
};
static const KvsTable SPELL_TABLE = {"spell", SPELL_FIELDS, sizeof SPELL_FIELDS / sizeof SPELL_FIELDS[0]};

// The number was taken before the walk.
static void spell_read_custom(KvsReadContext *, void *, const KvsField *, const char *) {}

// Reads one [spell] section. The number is looked up ahead of the table walk, wherever it stands
// in the section, because it chooses the record that supplies the fields without a key.
void kvs_read_spell(KvsReadContext *r, const IniSection *section)
{
    const IniKey *number_key = kvs_find_key(section, "number");
    if (!number_key) {
        kvs_error_plain(r, "[spell] at line %d has no number", section->line);
        return;
    }
    // Makes a fault in the number report that key's line; without it the message would carry no
    // line or that of another key.
    r->current_key = number_key;
    u32 n = (u32)kvs_parse_range(r, number_key->value, 1, GX_SPELLS);
    // A faulty number comes back as 1, the low end of the range, so going on would overwrite spell
    // 1.
    if (r->failed) return;
    SpellRecord spell;
    // Starts from the game's own record when a table is given, so keys left out keep its values.
    // Otherwise they are 0, with a cost skill of -1.
    if (r->spells) {
        spell = r->spells[n - 1];
    } else {
        memset(&spell, 0, sizeof spell);
        spell.cost_skill = -1;
    }
    spell.number = (u8)n;
    kvs_read_table(r, &SPELL_TABLE, section, &spell, spell_read_custom);
    Character *c = &r->state->character;
    // Marks the spell as known. A second section with the same number replaces the record of the
    // first.
    c->known_spells |= 1u << (n - 1);
    c->spells[n - 1] = spell;
}

// ---- [effect]

#define EFFECT_KEY(m, key, kind, low, high) KVS_FIELD(ActiveEffect, m, key, kind, KVS_ALWAYS, low, high, nullptr, nullptr)

// The spell number starts at 1 because 0 marks a free effect slot, both when writing and when
// looking for room.
static const KvsField EFFECT_FIELDS[] = {
    EFFECT_KEY(spell, "spell", KVS_UINT, 1, GX_SPELLS),
    EFFECT_KEY(icon, "icon", KVS_UINT, 0, 26),
    EFFECT_KEY(flags, "flags", KVS_HEX, 0, KVS_U32_MAX),
    EFFECT_KEY(until, "until", KVS_UINT, 0, KVS_U32_MAX),
    EFFECT_KEY(tick_damage, "tick_damage", KVS_INT, KVS_I32_MIN, KVS_I32_MAX),
    EFFECT_KEY(tick_ms, "tick_ms", KVS_UINT, 0, KVS_U32_MAX),
    EFFECT_KEY(tick_last, "tick_last", KVS_UINT, 0, KVS_U32_MAX),
    EFFECT_KEY(attributes, "attributes", KVS_LIST, KVS_I32_MIN, KVS_I32_MAX),
    EFFECT_KEY(pools, "pools", KVS_LIST, KVS_I32_MIN, KVS_I32_MAX),
};
static const KvsTable EFFECT_TABLE = {"effect", EFFECT_FIELDS, sizeof EFFECT_FIELDS / sizeof EFFECT_FIELDS[0]};

// The effect table has no KVS_CUSTOM entry, so these two only fill the callback argument. A custom
// key added there would be dropped silently until they are replaced.
static void no_custom_write(KvsWriteContext *, const void *, const KvsField *) {}
static void no_custom_read(KvsReadContext *, void *, const KvsField *, const char *) {}

// Free slots are skipped, so gaps don't survive: effects in slots 0 and 2 load into slots 0 and 1
// of an empty list.
void kvs_write_effects(KvsWriteContext *w)
{
    for (const ActiveEffect &e : w->state->character.effects) {
        if (e.spell) kvs_write_table(w, &EFFECT_TABLE, &e, no_custom_write);
    }
}

void kvs_read_effect(KvsReadContext *r, const IniSection *section)
{
    ActiveEffect *slot = nullptr;
    for (ActiveEffect &e : r->state->character.effects) {
        if (!e.spell) {
            slot = &e;
            break;
        }
    }
    // The message names the section's line itself, since no key of this section is current yet.
    if (!slot) {
        kvs_error_plain(r, "line %d: more than %u effects", section->line, SAVE_EFFECTS);
        return;
    }
    // Without this key the spell would stay 0, and the stored effect would look like a free slot
    // that the next section takes.
    if (!kvs_find_key(section, "spell")) {
        kvs_error_plain(r, "[effect] at line %d has no spell", section->line);
        return;
    }
    // The section is read into a zeroed local and copied only if no fault occurred, so missing
    // keys are 0 and a failed read leaves the slot free.
    ActiveEffect e;
    memset(&e, 0, sizeof e);
    kvs_read_table(r, &EFFECT_TABLE, section, &e, no_custom_read);
    if (!r->failed) *slot = e;
}

// Brings the state into the ranges the reader accepts and returns the number of changes. Custom
// keys have no range in their table entry, so level_number, race and anchor are handled by hand
// here.
u32 kvs_clamp_player(SaveState *s)
{
    u32 changed = kvs_clamp_table(&SAVE_TABLE, s) + kvs_clamp_table(&PLAYER_TABLE, s);
    Character *c = &s->character;
    if (s->level_number < 1 || s->level_number > SAVE_LEVEL_NUMBER_MAX) {
        // The nearest end is taken: 0 becomes 1, and a number past the limit becomes
        // SAVE_LEVEL_NUMBER_MAX.
        u32 made = s->level_number < 1 ? 1 : SAVE_LEVEL_NUMBER_MAX;
        // Logged before the assignment, so the message shows the old value.
        log_message(LOG_WARN, "import: [save] level_number %u is beyond what a save holds: made %u", s->level_number,
                    made);
        s->level_number = made;
        changed++;
    }
    if (s->race < 0 || (u32)s->race >= SAVE_RACES) {
        // Race 1 is "br", matching what player_write_custom writes for a race out of range.
        s->race = 1;
        changed++;
    }
    // Clamped whether or not an anchor is set, so the count can include a change to an anchor that
    // isn't in use.
    for (f32 &v : c->anchor) changed += kvs_clamp_float("player", "anchor", &v);
    if (c->known_spells >> GX_SPELLS) {
        // Keeps the low GX_SPELLS bits, those with a record behind them. The shift needs GX_SPELLS
        // to be smaller than the number of bits in an unsigned int.
        c->known_spells &= (1u << GX_SPELLS) - 1;
        changed++;
    }
    for (u32 n = 1; n <= GX_SPELLS; n++) {
        // Records of unknown spells are left as they are, since kvs_write_player skips them.
        if (c->known_spells & (1u << (n - 1))) changed += kvs_clamp_table(&SPELL_TABLE, &c->spells[n - 1]);
    }
    for (ActiveEffect &e : c->effects) {
        // The spell number can't be clamped to 0, as its range starts at 1, so an active effect
        // stays active.
        if (e.spell) changed += kvs_clamp_table(&EFFECT_TABLE, &e);
    }
    return changed;
}
