// The conversations' sections: [dialogue], [variables] and [locals], each
// writer beside its reader.
#include "saves/kvs_local.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// A variable's key: its name when the lookups give one that reads back as
// the same hash, else "@" and the hash.
static void write_variable(KvsWriteContext *w, const StoryVar *v)
{
    // The hash test proves the name leads back to this variable, as read_variable_hash hashes a
    // plain key again. A leading '@' is ruled out because the reader would take the rest as a
    // number.
    const SaveLookups *l = w->lookups;
    const char *name = l && l->variable_name ? l->variable_name(l->user, (u32)v->hash) : nullptr;
    bool plain = name && name[0] && name[0] != '@' && name[0] != '[' && script_name_hash(name) == (u32)v->hash;
    // A blank, a control character, '=', '#' or ';' inside a name would clash with the syntax of
    // the line. The cast to u8 keeps bytes above 127 from comparing as negative, so they pass.
    for (const char *p = name; plain && *p; p++) plain = (u8)*p > 32 && *p != '=' && *p != '#' && *p != ';';
    if (plain) strbuf_appendf(w->out, "%s = %d\n", name, v->value);
    else strbuf_appendf(w->out, "@%u = %d\n", (u32)v->hash, v->value);
}

// Undoes write_variable: "@123" gives the hash 123, while another key is hashed as a name. A bad
// number after '@' sets r->failed and gives 0, so callers check the flag before storing.
static u32 read_variable_hash(KvsReadContext *r, const IniKey *key)
{
    if (key->name[0] != '@') return script_name_hash(key->name);
    return (u32)kvs_parse_range(r, key->name + 1, 0, KVS_U32_MAX);
}

void kvs_write_story(KvsWriteContext *w)
{
    const StoryVars *v = &w->state->story_vars;
    ini_write_section(w->out, "dialogue");
    char visits[KVS_LIST_TEXT];
    u32 n = 0;
    // n is both the length so far and the place of the next number; the blank goes before each
    // number but the first, which gives "3 0 12".
    for (u32 i = 0; i < SAVE_VISITS; i++) n += (u32)snprintf(visits + n, sizeof visits - n, "%s%u", i ? " " : "", v->visits[i]);
    ini_write_keyf(w->out, "visits", "conversations per creature type", "%s", visits);
    for (const SaveLeaving &l : w->state->leaving) {
        // An id of 0 marks an empty slot, so it is skipped; the reader packs the remaining ones
        // from slot 0 up.
        if (l.id) ini_write_keyf(w->out, "leaving", "id, when", "%u %u", l.id, l.when);
    }

    ini_write_section(w->out, "variables");
    // Too many variables are refused rather than cut quietly; the loop below still stops at the
    // array's end.
    if ((u32)v->global_count > SAVE_VARIABLES) w->refused = 1;
    for (u32 i = 0; i < (u32)v->global_count && i < SAVE_VARIABLES; i++) {
        // A hash twice would read back as one variable.
        for (u32 j = 0; j < i; j++) {
            if (v->globals[j].hash == v->globals[i].hash) w->refused = 1;
        }
        write_variable(w, &v->globals[i]);
    }

    for (const StorySpeaker &s : v->speakers) {
        // Id 0 is a free slot here too, and kvs_read_locals looks for the same mark when it needs
        // room.
        if (!s.id) continue;
        ini_write_section(w->out, "locals");
        ini_write_keyf(w->out, "id", nullptr, "%u", (u32)s.id);
        for (const StoryVar &local : s.locals) {
            // Hash 0 means an unused local. Gaps between used ones close up on reading.
            if (local.hash) write_variable(w, &local);
        }
    }
}

void kvs_read_dialogue(KvsReadContext *r, const IniSection *section)
{
    SaveState *s = r->state;
    u32 &leaving = r->leaving_count;
    for (u32 k = 0; k < section->key_count && !r->failed; k++) {
        const IniKey *key = &section->keys[k];
        r->current_key = key;
        if (!strcmp(key->name, "visits")) {
            i32 numbers[SAVE_VISITS];
            kvs_parse_ints(r, key->value, numbers, SAVE_VISITS);
            for (u32 i = 0; i < SAVE_VISITS; i++) {
                // Counts are held in a byte: 300 becomes 255 and -4 becomes 0, without an error.
                s->story_vars.visits[i] = (u8)(numbers[i] < 0 ? 0 : numbers[i] > 255 ? 255 : numbers[i]);
            }
        } else if (!strcmp(key->name, "leaving")) {
            // The count lives in the read context, not in this call, so a second [dialogue]
            // section goes on filling the same array.
            if (leaving == SAVE_LEAVING) {
                kvs_error(r, "at most %u speakers leaving", SAVE_LEAVING);
                break;
            }
            // Both are unsigned: an id or a game time past 2^31 must read back.
            const char *cursor = key->value;
            const char *word;
            u32 n;
            u32 got = 0;
            u32 values[2] = {0, 0};
            bool bad = false;
            while (!bad && kvs_next_word(&cursor, &word, &n)) {
                char number[24];
                i64 v;
                // A third number, or a word with no room left for its closing zero, spoils the
                // entry before anything is copied.
                bad = got == 2 || n >= sizeof number;
                if (bad) break;
                memcpy(number, word, n);
                number[n] = 0;
                bad = !kvs_parse_integer(number, &v) || v < 0 || v > KVS_U32_MAX;
                if (!bad) values[got++] = (u32)v;
            }
            // A lone id is as wrong as three numbers. After the error the slot gets whatever was
            // parsed, but r->failed then ends the loop.
            if (bad || got != 2) kvs_error(r, "leaving: expected 2 numbers");
            s->leaving[leaving].id = values[0];
            s->leaving[leaving].when = values[1];
            leaving++;
        } else {
            kvs_error(r, "no key '%.40s' in [dialogue]", key->name);
        }
    }
}

void kvs_read_variables(KvsReadContext *r, const IniSection *section)
{
    StoryVars *v = &r->state->story_vars;
    for (u32 k = 0; k < section->key_count && !r->failed; k++) {
        const IniKey *key = &section->keys[k];
        r->current_key = key;
        u32 hash = read_variable_hash(r, key);
        i32 value = (i32)kvs_parse_range(r, key->value, KVS_I32_MIN, KVS_I32_MAX);
        // Key and value may both have failed to parse; stopping here keeps their fallback values
        // out of the table.
        if (r->failed) break;
        StoryVar *slot = nullptr;
        // A repeated hash reuses its slot, so the last value wins and the table keeps one entry
        // per hash, even if one line gives the name and another the "@" form.
        for (u32 i = 0; i < (u32)v->global_count && !slot; i++) {
            if ((u32)v->globals[i].hash == hash) slot = &v->globals[i];
        }
        if (!slot) {
            if ((u32)v->global_count == SAVE_VARIABLES) {
                kvs_error(r, "more than %u variables", SAVE_VARIABLES);
                break;
            }
            slot = &v->globals[v->global_count++];
        }
        // The hash is stored signed but compared and written as u32, so the round trip keeps its
        // bits.
        slot->hash = (i32)hash;
        slot->value = value;
    }
}

void kvs_read_locals(KvsReadContext *r, const IniSection *section)
{
    StorySpeaker *speaker = nullptr;
    for (StorySpeaker &s : r->state->story_vars.speakers) {
        if (!s.id) {
            speaker = &s;
            break;
        }
    }
    if (!speaker) {
        kvs_error_plain(r, "too many [locals] (line %d)", section->line);
        return;
    }
    // The id may stand anywhere in the section, so its presence is checked before the slot is
    // touched. Without one, the slot would still look free to the next [locals].
    const IniKey *id_key = kvs_find_key(section, "id");
    if (!id_key) {
        kvs_error_plain(r, "[locals] at line %d has no id", section->line);
        return;
    }
    memset(speaker, 0, sizeof *speaker);
    u32 used = 0;
    for (u32 k = 0; k < section->key_count && !r->failed; k++) {
        const IniKey *key = &section->keys[k];
        r->current_key = key;
        if (!strcmp(key->name, "id")) {
            speaker->id = (i32)kvs_parse_range(r, key->value, 0, KVS_U32_MAX);
            continue;
        }
        u32 hash = read_variable_hash(r, key);
        i32 value = (i32)kvs_parse_range(r, key->value, KVS_I32_MIN, KVS_I32_MAX);
        if (r->failed) break;
        // used counts filled locals and not keys, as the id line takes no slot. Unlike globals, a
        // repeated hash here takes a second slot.
        if (used == SAVE_SPEAKER_VARIABLES) {
            kvs_error(r, "a speaker has at most %u variables", SAVE_SPEAKER_VARIABLES);
            break;
        }
        speaker->locals[used].hash = (i32)hash;
        speaker->locals[used].value = value;
        used++;
    }
}
