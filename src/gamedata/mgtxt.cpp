/*
 * Reads blocks of key and value lines into an array of magic item records. mgtxt_parse goes over
 * the text twice with next_line: the first pass counts the blocks to size the array, the second
 * gives each line to apply_line, which fills the field for its key and marks the key as seen. One
 * bad value, or a block without all eight keys, fails the whole parse and leaves the result empty.
 * Spans point into the caller's text, which needs no NUL.
 */
#include "gamedata/mgtxt.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

constexpr u64 MGTXT_INT_MAX_CHARS = 15;
constexpr u64 MGTXT_KEY_CHARS = 4;
constexpr u8 MGTXT_EOF_MARK = 0x1A;

enum : u32 {
    KEY_NAME = 1u << 0,
    KEY_ID = 1u << 1,
    KEY_ITEM = 1u << 2,
    KEY_SPELL = 1u << 3,
    KEY_APP = 1u << 4,
    KEY_ADV = 1u << 5,
    KEY_USES = 1u << 6,
    KEY_LEVEL = 1u << 7,
    // The eight bits above together, 0xFF; a block is complete when its seen set equals this.
    KEY_ALL = (1u << 8) - 1,
};

struct MgtxtKey {
    const char *key;
    u32 bit;
};

// No key is a prefix of another within the compared characters, so the order of the table does not
// matter.
static const MgtxtKey MGTXT_KEYS[] = {
    {"Name", KEY_NAME}, {"ID#", KEY_ID}, {"Item", KEY_ITEM}, {"Spell", KEY_SPELL},
    {"App", KEY_APP},   {"Adv", KEY_ADV}, {"Uses", KEY_USES}, {"Leve", KEY_LEVEL},
};

struct Span {
    const char *p;
    u64 n;
};

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

static Span trim(Span s)
{
    while (s.n > 0 && is_blank(s.p[0])) {
        s.p++;
        s.n--;
    }
    while (s.n > 0 && is_blank(s.p[s.n - 1])) s.n--;
    return s;
}

// A prefix test: "Level" and "Leve" both match "Leve", and a three-letter key such as "App"
// matches whatever starts with it.
static bool key_matches(Span line, const char *key)
{
    u64 n = strlen(key);
    if (n > MGTXT_KEY_CHARS) n = MGTXT_KEY_CHARS;
    return line.n >= n && memcmp(line.p, key, n) == 0;
}

bool mgtxt_key_is(const char *line, const char *key)
{
    return key_matches(Span{line, strlen(line)}, key);
}

// Callers that fill a definition accept only 1, so a blank field is an error there, while
// mgtxt_parse_int passes the 0 on.
static int parse_int_span(Span s, i32 *out)
{
    *out = 0;
    s = trim(s);
    if (s.n == 0) return 0;
    // Counted after trimming; the limit keeps the copy and its NUL inside buf.
    if (s.n > MGTXT_INT_MAX_CHARS) return -1;
    char buf[MGTXT_INT_MAX_CHARS + 1];
    memcpy(buf, s.p, s.n);
    buf[s.n] = 0;
    // strtol would skip leading blanks of its own and accept "+"; the digits
    // must start the field and fill it.
    const char *digits = buf[0] == '-' || buf[0] == '+' ? buf + 1 : buf;
    if (*digits < '0' || *digits > '9') return -1;
    char *end = nullptr;
    // strtol reports overflow through errno but does not clear it, so it is zeroed first. Where
    // long has 64 bits, 2147483648 converts without error and the INT_MAX test refuses it.
    errno = 0;
    long v = strtol(buf, &end, 10);
    if (errno != 0 || *end != 0 || v < INT_MIN || v > INT_MAX) return -1;
    *out = (i32)v;
    return 1;
}

int mgtxt_parse_int(const char *text, i32 *out)
{
    return parse_int_span(Span{text, strlen(text)}, out);
}

// A comma-separated list of at most capacity numbers; an empty value is an
// empty list, an empty field between commas is not a number.
static bool parse_list(Span value, i32 *values, u32 capacity, u32 *count)
{
    *count = 0;
    if (trim(value).n == 0) return true;
    u64 at = 0;
    for (;;) {
        u64 end = at;
        while (end < value.n && value.p[end] != ',') end++;
        i32 v;
        // A trailing comma leaves an empty last field, so "1,2," fails here while "1,2" ends the
        // loop after two numbers.
        if (parse_int_span(Span{value.p + at, end - at}, &v) != 1) return false;
        if (*count >= capacity) return false;
        values[(*count)++] = v;
        if (end == value.n) return true;
        at = end + 1;
    }
}

static bool parse_one(Span value, i32 *out)
{
    return parse_int_span(value, out) == 1;
}

// Longer names are cut, not refused.
static void copy_name(char *dst, Span s)
{
    u64 n = s.n < MGTXT_NAME_SIZE - 1 ? s.n : MGTXT_NAME_SIZE - 1;
    memcpy(dst, s.p, n);
    dst[n] = 0;
}

// One line of a block; false when its value is not what its key needs.
static bool apply_line(Span line, MagicItemDef *def, u32 *seen)
{
    u64 tab = 0;
    while (tab < line.n && line.p[tab] != '\t') tab++;
    Span key{line.p, tab};
    const MgtxtKey *k = nullptr;
    for (const MgtxtKey &candidate : MGTXT_KEYS) {
        if (key_matches(key, candidate.key)) {
            k = &candidate;
            break;
        }
    }
    if (!k) return true;  // lines of other keys are notes and are skipped
    // A known key needs its tab, but a line with an unknown key passes with or without one. A note
    // that happens to start like a key is therefore read as that key.
    if (tab == line.n) return false;
    Span value = trim(Span{line.p + tab + 1, line.n - tab - 1});
    *seen |= k->bit;
    u32 n = 0;
    switch (k->bit) {
    case KEY_NAME: {
        copy_name(def->quoted_name, value);
        // Each quote is dropped on its own, even without a partner, and before the cut to size. A
        // name of 47 characters in quotes is 49 bytes: name keeps all 47, quoted_name loses the
        // last two bytes.
        Span bare = value;
        if (bare.n > 0 && bare.p[0] == '"') {
            bare.p++;
            bare.n--;
        }
        if (bare.n > 0 && bare.p[bare.n - 1] == '"') bare.n--;
        copy_name(def->name, bare);
        return true;
    }
    case KEY_ID: return parse_one(value, &def->id);
    case KEY_ITEM: return parse_one(value, &def->item);
    case KEY_USES: return parse_one(value, &def->uses);
    case KEY_LEVEL: return parse_one(value, &def->level);
    case KEY_SPELL:
        // Clearing first lets a repeated key replace the earlier list entirely. The number read is
        // not kept for spells, so unused slots are simply 0.
        memset(def->spells, 0, sizeof def->spells);
        return parse_list(value, def->spells, MGTXT_SPELLS, &n);
    case KEY_APP:
        memset(def->app, 0, sizeof def->app);
        if (!parse_list(value, def->app, MGTXT_LIST_MAX, &n)) return false;
        def->app_count = (u8)n;
        return true;
    case KEY_ADV:
        memset(def->adv, 0, sizeof def->adv);
        if (!parse_list(value, def->adv, MGTXT_LIST_MAX, &n)) return false;
        def->adv_count = (u8)n;
        return true;
    }
    return true;
}

// The next line, without its LF and a CR before it.
static bool next_line(const char *text, u64 length, u64 *at, Span *line)
{
    // Text ending in LF yields no extra empty line: "a\nb\n" gives two lines.
    if (*at >= length) return false;
    u64 start = *at, end = start;
    while (end < length && text[end] != '\n') end++;
    *at = end < length ? end + 1 : end;
    u64 n = end - start;
    if (n > 0 && text[start + n - 1] == '\r') n--;
    *line = Span{text + start, n};
    return true;
}

// The end-of-file mark separates blocks like a blank line does; text after it is still read.
static bool ends_block(Span line)
{
    if (line.n == 1 && (u8)line.p[0] == MGTXT_EOF_MARK) return true;
    return trim(line).n == 0;
}

Status mgtxt_parse(const char *text, u64 length, Arena *arena, MagicItemDefs *definitions)
{
    *definitions = {};
    // First pass: count the blocks (runs of lines between separators).
    u64 blocks = 0, at = 0;
    bool in_block = false;
    Span line;
    while (next_line(text, length, &at, &line)) {
        bool sep = ends_block(line);
        // Only the first line after a separator counts, so several blank lines in a row make no
        // empty blocks.
        if (!sep && !in_block) blocks++;
        in_block = !sep;
    }
    if (blocks == 0) return STATUS_OK;
    if (blocks > ~(u32)0) return STATUS_MALFORMED_DATA;
    MagicItemDef *defs = (MagicItemDef *)arena_alloc(arena, blocks * sizeof(MagicItemDef), alignof(MagicItemDef));
    if (!defs) return STATUS_OUT_OF_MEMORY;

    // This pass must split the text just as the first did; that keeps defs[count] inside the
    // array.
    u64 count = 0;
    u32 seen = 0;
    at = 0;
    in_block = false;
    for (;;) {
        bool more = next_line(text, length, &at, &line);
        // The end of the text closes the last block too, so it is checked even without a blank
        // line after it.
        bool sep = !more || ends_block(line);
        if (sep) {
            if (in_block) {
                // A block holding nothing but notes was counted as well, and fails here.
                if (seen != KEY_ALL) return STATUS_MALFORMED_DATA;
                count++;
            }
            in_block = false;
            if (!more) break;
            continue;
        }
        if (!in_block) {
            in_block = true;
            seen = 0;
        }
        if (!apply_line(line, &defs[count], &seen)) return STATUS_MALFORMED_DATA;
    }
    definitions->defs = defs;
    definitions->count = (u32)count;
    return STATUS_OK;
}

const MagicItemDef *mgtxt_find(const MagicItemDefs *definitions, i32 id)
{
    for (u32 i = 0; i < definitions->count; i++) {
        if (definitions->defs[i].id == id) return &definitions->defs[i];
    }
    return nullptr;
}
