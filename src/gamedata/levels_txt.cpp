/*
 * Turns the level list text into an array of entries, and derives a music section number from an
 * entry. The parser goes through the text line by line and hands each non-blank line to
 * parse_line, whose helpers all advance one shared cursor, so the fields must be read in file
 * order. Both result arrays are sized once from the newline count, which is why the loop stores
 * into them without capacity checks.
 */
#include "gamedata/levels_txt.h"

#include <cstring>

#include "core/strings.h"

// The picture and graph fields spell "none" this way.
static const char *const NO_NAME = "xxxx";

// CR counts as blank, so lines ending in CR LF need no handling of their own.
static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

struct LineCursor {
    const char *p;
    const char *end;
};

// The next blank-separated field; false when the line has no more.
static bool next_field(LineCursor *c, const char **start, u64 *length)
{
    while (c->p < c->end && is_blank(*c->p)) c->p++;
    if (c->p == c->end) return false;
    *start = c->p;
    while (c->p < c->end && !is_blank(*c->p)) c->p++;
    *length = (u64)(c->p - *start);
    return true;
}

// Fails when the field leaves no room for the NUL: a char[4] takes at most 3 characters. The
// cursor has passed the field even then.
static bool copy_field(LineCursor *c, char *out, u64 capacity)
{
    const char *s;
    u64 n;
    if (!next_field(c, &s, &n) || n >= capacity) return false;
    memcpy(out, s, n);
    out[n] = 0;
    return true;
}

static bool copy_name_field(LineCursor *c, char *out, u64 capacity)
{
    if (!copy_field(c, out, capacity)) return false;
    if (ascii_casecmp(out, NO_NAME) == 0) out[0] = 0;
    return true;
}

// A decimal integer with an optional sign that fits an i32.
static bool int_field(LineCursor *c, i32 *out)
{
    const char *s;
    u64 n;
    if (!next_field(c, &s, &n)) return false;
    u64 i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == n) return false;
    i64 value = 0;
    for (; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
        // Tested at each digit so that a long run of digits cannot overflow the i64. 2147483648
        // itself passes, since it is valid after a minus sign; the range check after the loop
        // refuses it as a positive number.
        if (value > (i64)2147483648) return false;
    }
    if (negative) value = -value;
    if (value > 2147483647 || value < -(i64)2147483648) return false;
    *out = (i32)value;
    return true;
}

static bool parse_line(const char *start, const char *end, LevelsTxtEntry *e)
{
    LineCursor c{start, end};
    if (!copy_field(&c, e->file, sizeof e->file)) return false;
    if (!copy_field(&c, e->label, sizeof e->label)) return false;
    if (!int_field(&c, &e->number)) return false;
    if (!copy_field(&c, e->kind, sizeof e->kind)) return false;
    if (!copy_name_field(&c, e->image, sizeof e->image)) return false;
    if (!copy_field(&c, e->haze, sizeof e->haze)) return false;
    if (!int_field(&c, &e->ambient)) return false;
    if (!copy_name_field(&c, e->navgraph, sizeof e->navgraph)) return false;
    for (int i = 0; i < 3; i++) {
        if (!int_field(&c, &e->values[i])) return false;
    }
    // The title is the whole rest of the line, inner blanks included, so it is trimmed here
    // instead of read as a field.
    const char *t = c.p;
    const char *te = c.end;
    while (t < te && is_blank(*t)) t++;
    while (te > t && is_blank(te[-1])) te--;
    u64 n = (u64)(te - t);
    if (n == 0 || n >= sizeof e->title) return false;
    memcpy(e->title, t, n);
    e->title[n] = 0;
    return true;
}

Status levels_txt_parse(const char *text, u64 length, Arena *arena, LevelsTxt *list)
{
    *list = {};
    if (!text) length = 0;
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    // One more than the newlines, as the last line may lack one. A line adds at most one element
    // to one of the two arrays, so this bounds both.
    u64 lines = 1;
    for (u64 i = 0; i < length; i++) lines += text[i] == '\n';
    LevelsTxtEntry *entries = (LevelsTxtEntry *)arena_alloc(arena, lines * sizeof(LevelsTxtEntry), 8);
    u32 *bad = (u32 *)arena_alloc(arena, lines * sizeof(u32), 4);
    if (!entries || !bad) return STATUS_OUT_OF_MEMORY;
    u32 count = 0, bad_count = 0, line = 0;
    const char *p = text;
    const char *end = text + length;
    while (p < end) {
        line++;
        const char *line_end = (const char *)memchr(p, '\n', (size_t)(end - p));
        if (!line_end) line_end = end;
        const char *q = p;
        while (q < line_end && is_blank(*q)) q++;
        // A stray end-of-file byte is only a blank line, not the end.
        bool blank = q == line_end || *q == 0x1A;
        if (!blank) {
            if (parse_line(p, line_end, &entries[count])) {
                count++;
            } else {
                // A failed parse may have filled some fields; clear them before the next line
                // reuses the slot.
                entries[count] = LevelsTxtEntry{};
                bad[bad_count++] = line;
            }
        }
        p = line_end < end ? line_end + 1 : end;
    }
    list->entries = entries;
    list->count = count;
    list->bad_lines = bad;
    list->bad_line_count = bad_count;
    return STATUS_OK;
}

// Digits stand for themselves except that '2' gives 3, '3' gives 2 and '7' gives 8. Other
// characters, or a name too short to have a second one, give 0.
u32 levels_txt_music_section(const LevelsTxtEntry *entry)
{
    if (entry->kind[0] != 'N') return 4;
    char c = entry->file[0] ? entry->file[1] : 0;
    switch (c) {
    case '2': return 3;
    case '3': return 2;
    case '7': return 8;
    default: return (c >= '0' && c <= '9') ? (u32)(c - '0') : 0;
    }
}
