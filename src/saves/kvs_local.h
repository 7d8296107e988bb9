// Internals shared by the GAME.KVS files: the one fault reporter, the value
// formats, and the key tables that both the writer and the reader walk, so a
// key is written and read by the same entry.
#pragma once

#include "core/ini.h"
#include "core/strbuf.h"
#include "saves/savegame.h"

#include <cstddef>
#include <type_traits>

constexpr u32 KVS_MESSAGE_MAX = 119;
constexpr u32 KVS_LIST_TEXT = 256;
// Positions are level coordinates; a bound keeps the thousandths exact.
constexpr f64 KVS_FLOAT_LIMIT = 1e9;
extern const char KVS_FIRST_LINE[];
extern const char KVS_LAST_LINE[];

struct KvsReadContext {
    u8 failed;
    const IniKey *current_key;
    char *error_text;
    const SaveLookups *lookups;
    const SpellRecord *spells;
    SaveState *state;
    u32 *item_refs;               // per item: the id its `where` names
    const IniKey **item_where;    // per item: its `where` key, for the message
    u32 element;                  // the index of the element section being read
    u32 leaving_count;            // [dialogue] leaving entries read so far
};

struct KvsWriteContext {
    StrBuf *out;
    const SaveState *state;
    const SaveLookups *lookups;
    u8 refused;  // the state holds what the reader would refuse
};

// ---- kvs_value.cpp: faults, values and key tables

// The first fault of a read: "line %u: " and the message when a key is
// current, the message alone otherwise. Later faults are ignored.
void kvs_error(KvsReadContext *r, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The same, never with a line prefix: the message names its own line.
void kvs_error_plain(KvsReadContext *r, const char *format, ...) __attribute__((format(printf, 2, 3)));

// x thousandths, halves away from zero, without trailing zeros; "0" for zero.
void kvs_format_float(f32 x, char out[32]);
// A C integer: optional sign, "0x" hexadecimal, a leading "0" octal, else
// decimal, and nothing else.
bool kvs_parse_integer(const char *text, i64 *value);
// Blank- or TAB-separated words: the next one's start and length; false at the end.
bool kvs_next_word(const char **cursor, const char **word, u32 *length);
// The value of an int key in low..high; a fault stores low.
i64 kvs_parse_range(KvsReadContext *r, const char *value, i64 low, i64 high);
u8 kvs_parse_bool(KvsReadContext *r, const char *value);
void kvs_parse_vec3(KvsReadContext *r, const char *value, f32 out[3]);
// Exactly count int32 numbers.
void kvs_parse_ints(KvsReadContext *r, const char *value, i32 *out, u32 count);
// A string key cut to max characters into out (max + 1 bytes).
void kvs_parse_string(KvsReadContext *r, const char *value, char *out, u32 max);
bool kvs_float_writable(f32 x);

typedef u8 KvsKind;
enum : KvsKind {
    KVS_INT,     // "%d"
    KVS_UINT,    // "%u"
    KVS_HEX,     // "0x%x"
    KVS_BOOL,    // yes / no
    KVS_STRING,  // high: the most characters
    KVS_LIST,    // count numbers, each low..high
    KVS_VEC3,    // three floats
    KVS_CUSTOM,  // written and read by the section's own code
};

typedef u8 KvsWhen;
enum : KvsWhen {
    KVS_ALWAYS,
    KVS_IF_SET,      // only when not 0 (or not empty)
    KVS_IF_NOT_ONE,  // only when not 1
};

// One key of a section: where its field lies in the section's record and
// what values it takes.
struct KvsField {
    const char *key;
    KvsKind kind;
    KvsWhen when;
    u8 width;      // bytes of one element
    u8 is_signed;  // of the element type
    u16 count;     // elements (bytes of a string)
    u32 offset;
    i64 low, high;
    const char *comment;
    const char *fault;  // lists: "%s ... %d" for an element out of range, with the key
};

#define KVS_ELEMENT_TYPE(S, m) std::remove_all_extents_t<std::remove_cvref_t<decltype(((S *)nullptr)->m)>>
#define KVS_FIELD(S, m, key, kind, when, low, high, comment, fault)                                              \
    KvsField                                                                                                   \
    {                                                                                                          \
        key, kind, when, (u8)sizeof(KVS_ELEMENT_TYPE(S, m)), (u8)std::is_signed_v<KVS_ELEMENT_TYPE(S, m)>,     \
            (u16)(sizeof(((S *)nullptr)->m) / sizeof(KVS_ELEMENT_TYPE(S, m))), (u32)offsetof(S, m), low, high, \
            comment, fault                                                                                     \
    }
#define KVS_CUSTOM_KEY(key) KvsField{key, KVS_CUSTOM, KVS_ALWAYS, 0, 0, 0, 0, 0, 0, nullptr, nullptr}

constexpr i64 KVS_I32_MIN = -2147483648LL;
constexpr i64 KVS_I32_MAX = 2147483647LL;
constexpr i64 KVS_U32_MAX = 4294967295LL;

struct KvsTable {
    const char *section;
    const KvsField *fields;
    u32 count;
};

typedef void (*KvsWriteCustom)(KvsWriteContext *w, const void *record, const KvsField *field);
typedef void (*KvsReadCustom)(KvsReadContext *r, void *record, const KvsField *field, const char *value);

// Every key of the table in its order; KVS_CUSTOM keys go to custom.
void kvs_write_table(KvsWriteContext *w, const KvsTable *table, const void *record, KvsWriteCustom custom);
// Every key of the section by name: an unknown one is "no key '%s' in [%s]".
// Stops at the first fault.
void kvs_read_table(KvsReadContext *r, const KvsTable *table, const IniSection *section, void *record,
                    KvsReadCustom custom);
const IniKey *kvs_find_key(const IniSection *section, const char *name);
// Each number of the record brought into its key's range, each float into
// what the writer takes (one that is not finite becomes 0), each change
// noted in the log; the count of changes. For what an import brings in.
u32 kvs_clamp_table(const KvsTable *table, void *record);
u32 kvs_clamp_float(const char *section, const char *key, f32 *v);
// A comment with every control character made a blank.
void kvs_write_comment_key(KvsWriteContext *w, const char *key, const char *comment, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
// The `level` key of an element: nothing for the current level.
void kvs_write_level(KvsWriteContext *w, i32 level);
i32 kvs_parse_level(KvsReadContext *r, const char *value);

// ---- kvs_player.cpp: [save], [player], [spell], [effect]

void kvs_write_save(KvsWriteContext *w);
void kvs_read_save(KvsReadContext *r, const IniSection *section);
void kvs_write_player(KvsWriteContext *w);
void kvs_read_player(KvsReadContext *r, const IniSection *section);
void kvs_write_effects(KvsWriteContext *w);
void kvs_read_spell(KvsReadContext *r, const IniSection *section);
void kvs_read_effect(KvsReadContext *r, const IniSection *section);
u32 kvs_clamp_player(SaveState *s);

// ---- kvs_world.cpp: [item], [monster], [object], [controller], [sigils], [automap]

void kvs_write_world(KvsWriteContext *w);
void kvs_read_item(KvsReadContext *r, const IniSection *section, u32 index);
void kvs_read_monster(KvsReadContext *r, const IniSection *section, u32 index);
void kvs_read_object(KvsReadContext *r, const IniSection *section, u32 index);
void kvs_read_controller(KvsReadContext *r, const IniSection *section, u32 index);
void kvs_read_sigils(KvsReadContext *r, const IniSection *section);
void kvs_read_automap(KvsReadContext *r, const IniSection *section);
u32 kvs_clamp_world(SaveState *s);
// Resolves each item's `where` id to an index once every section is read.
void kvs_resolve_items(KvsReadContext *r);

// ---- kvs_story.cpp: [dialogue], [variables], [locals]

void kvs_write_story(KvsWriteContext *w);
void kvs_read_dialogue(KvsReadContext *r, const IniSection *section);
void kvs_read_variables(KvsReadContext *r, const IniSection *section);
void kvs_read_locals(KvsReadContext *r, const IniSection *section);
