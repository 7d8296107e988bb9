/*
 * Parses INI text into tables in an arena and appends sections and keys to a string buffer.
 * Parsing runs one walker twice: ini_walk takes each line from ini_next_line, has ini_scan_line
 * cut it into slices, and in the second run copies them with ini_copy into tables sized by the
 * first. Both runs must see the same text, since the second indexes the tables without checking
 * their size. The writers share ini_blank with the scanner, so what the reader would trim is what
 * the writer quotes.
 */
#include "core/ini.h"

#include <cstring>

enum IniLineKind { INI_LINE_SKIP, INI_LINE_SECTION, INI_LINE_KEY };

// One line cut into slices of the text; the value is still quoted.
struct IniLine {
    IniLineKind kind;
    // Points into the text being parsed with no NUL of its own, so it is usable only with its
    // length and while that text lives.
    const char *name;
    u64 name_length;
    const char *value;
    u64 value_length;
    // Tells ini_copy to undo escapes; in an unquoted value a backslash is an ordinary character.
    bool quoted;
};

// CR counts as a blank, so trimming also takes it off lines that end in CR LF.
static bool ini_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// An all-blank slice ends with length 0, so the length must be tested before a character is read.
static void ini_trim(const char **s, u64 *n)
{
    while (*n > 0 && ini_blank((*s)[0])) {
        (*s)++;
        (*n)--;
    }
    while (*n > 0 && ini_blank((*s)[*n - 1])) (*n)--;
}

static Status ini_scan_line(const char *s, u64 n, IniLine *line)
{
    memset(line, 0, sizeof *line);
    ini_trim(&s, &n);
    if (n == 0 || s[0] == '#' || s[0] == ';') {
        line->kind = INI_LINE_SKIP;
        return STATUS_OK;
    }
    if (s[0] == '[') {
        // The line is already trimmed, so the bracket has to be its last character: "[a] # b" is
        // malformed.
        if (n < 2 || s[n - 1] != ']') return STATUS_MALFORMED_DATA;
        line->kind = INI_LINE_SECTION;
        line->name = s + 1;
        line->name_length = n - 2;
        ini_trim(&line->name, &line->name_length);
        return STATUS_OK;
    }
    const char *eq = (const char *)memchr(s, '=', (size_t)n);
    // The line starts with a non-blank, so the name can be empty only when '=' comes first.
    if (!eq || eq == s) return STATUS_MALFORMED_DATA;
    line->kind = INI_LINE_KEY;
    line->name = s;
    line->name_length = (u64)(eq - s);
    ini_trim(&line->name, &line->name_length);

    const char *v = eq + 1;
    u64 rest = n - (u64)(v - s);
    while (rest > 0 && ini_blank(v[0])) {
        v++;
        rest--;
    }
    if (rest == 0 || v[0] != '"') {
        // A '#' starts a comment at the value's start or after a blank; one
        // right after another character is part of the value.
        u64 end = 0;
        while (end < rest && !(v[end] == '#' && (end == 0 || ini_blank(v[end - 1])))) end++;
        while (end > 0 && ini_blank(v[end - 1])) end--;
        // For b#c # d the scan stops at index 4, the '#' after a blank, and trimming leaves the 3
        // characters b#c.
        line->value = v;
        line->value_length = end;
        return STATUS_OK;
    }
    // An escaped quote must not end the value, so the pair is stepped over whole: in "a\"b" the
    // index goes 1, 2, 4, 5 and the slice a\"b has length 4.
    u64 i = 1;
    while (i < rest && v[i] != '"') i += (v[i] == '\\' && i + 1 < rest && (v[i + 1] == '"' || v[i + 1] == '\\')) ? 2 : 1;
    if (i >= rest) return STATUS_MALFORMED_DATA;
    line->value = v + 1;
    line->value_length = i - 1;
    line->quoted = true;
    u64 j = i + 1;
    while (j < rest && ini_blank(v[j])) j++;
    if (j < rest && v[j] != '#') return STATUS_MALFORMED_DATA;
    return STATUS_OK;
}

// The next line of the text: it ends at LF or NUL, or at the end of the text.
static bool ini_next_line(const char *text, u64 length, u64 *pos, const char **start, u64 *n)
{
    // A final LF gives no extra empty line. A NUL ends only its line; the walk goes on after it.
    if (*pos >= length) return false;
    u64 i = *pos;
    while (i < length && text[i] != '\n' && text[i] != 0) i++;
    *start = text + *pos;
    *n = i - *pos;
    *pos = i < length ? i + 1 : i;
    return true;
}

static char *ini_copy(Arena *arena, const char *s, u64 n, bool quoted)
{
    // Undoing escapes only shortens the text, so n + 1 bytes are enough.
    char *out = (char *)arena_alloc(arena, n + 1, 1);
    if (!out) return nullptr;
    u64 o = 0;
    for (u64 i = 0; i < n; i++) {
        // The same two pairs as in the scanner; before another character the backslash stays.
        if (quoted && s[i] == '\\' && i + 1 < n && (s[i + 1] == '"' || s[i + 1] == '\\')) i++;
        out[o++] = s[i];
    }
    out[o] = 0;
    return out;
}

// Walks every line; with tables, fills them. Without, only checks the
// syntax and counts sections and keys.
static Status ini_walk(const char *text, u64 length, Arena *arena, IniSection *sections, IniKey *keys,
                       u32 *section_count, u32 *key_count, u32 *error_line)
{
    // Starts at 1 for the unnamed section, so sections[sc - 1] is the one that receives keys.
    u32 sc = 1;
    u32 kc = 0;
    u32 line_number = 0;
    u64 pos = 0;
    const char *start;
    u64 n;
    if (sections) {
        sections[0].name = "";
        sections[0].line = 0;
        sections[0].keys = keys;
        sections[0].key_count = 0;
    }
    while (ini_next_line(text, length, &pos, &start, &n)) {
        line_number++;
        *error_line = line_number;
        // Keeps line numbers within the i32 fields of the tables.
        if (line_number > INI_MAX_LINES) return STATUS_MALFORMED_DATA;
        IniLine line;
        Status st = ini_scan_line(start, n, &line);
        if (st != STATUS_OK) return st;
        if (line.kind == INI_LINE_SECTION) {
            if (sections) {
                IniSection *s = &sections[sc];
                s->name = ini_copy(arena, line.name, line.name_length, false);
                if (!s->name) return STATUS_OUT_OF_MEMORY;
                s->line = (i32)line_number;
                // Keys are stored in file order, so a section's keys are contiguous: after two
                // keys in the unnamed section, the next one starts at keys + 2. A repeated header
                // opens a new section.
                s->keys = keys ? keys + kc : nullptr;
                s->key_count = 0;
            }
            sc++;
        } else if (line.kind == INI_LINE_KEY) {
            if (sections) {
                IniKey *k = &keys[kc];
                k->name = ini_copy(arena, line.name, line.name_length, false);
                k->value = ini_copy(arena, line.value, line.value_length, line.quoted);
                if (!k->name || !k->value) return STATUS_OUT_OF_MEMORY;
                k->line = (i32)line_number;
                sections[sc - 1].key_count++;
            }
            kc++;
        }
    }
    *section_count = sc;
    *key_count = kc;
    return STATUS_OK;
}

Status ini_parse(const char *text, u64 length, Arena *arena, IniDocument *document, u32 *error_line)
{
    document->sections = nullptr;
    document->section_count = 0;
    u32 line = 0;
    if (error_line) *error_line = 0;
    // A null text parses as an empty one and still yields the unnamed section.
    if (!text) length = 0;

    // Two passes: the first checks the syntax and counts, so the tables are
    // allocated once at their final size and nothing but the arena is used.
    u32 section_count = 0;
    u32 key_count = 0;
    Status st = ini_walk(text, length, nullptr, nullptr, nullptr, &section_count, &key_count, &line);
    if (st == STATUS_OK) {
        IniSection *sections = (IniSection *)arena_alloc(arena, (u64)section_count * sizeof(IniSection), 8);
        IniKey *keys = key_count ? (IniKey *)arena_alloc(arena, (u64)key_count * sizeof(IniKey), 8) : nullptr;
        if (!sections || (key_count && !keys)) {
            st = STATUS_OUT_OF_MEMORY;
        } else {
            line = 0;
            st = ini_walk(text, length, arena, sections, keys, &section_count, &key_count, &line);
            if (st == STATUS_OK) {
                // Set only after the whole walk succeeded, so a failure never exposes half-filled
                // tables.
                document->sections = sections;
                document->section_count = section_count;
                line = 0;
            }
        }
    }
    if (error_line) *error_line = line;
    return st;
}

const char *ini_section_get(const IniSection *section, const char *key)
{
    for (u32 i = 0; i < section->key_count; i++) {
        if (strcmp(section->keys[i].name, key) == 0) return section->keys[i].value;
    }
    return nullptr;
}

void ini_write_section(StrBuf *buffer, const char *name)
{
    strbuf_appendf(buffer, "%s[%s]\n", buffer->length > 0 ? "\n" : "", name);
}

// The formatted value goes out as it is, unquoted; strings that may need quotes belong in
// ini_write_key_string.
void ini_write_keyf(StrBuf *buffer, const char *key, const char *comment, const char *format, ...)
{
    strbuf_appendf(buffer, "%s = ", key);
    va_list args;
    va_start(args, format);
    strbuf_vappendf(buffer, format, args);
    va_end(args);
    // The blanks before '#' matter: without one the reader would take the comment as part of the
    // value.
    if (comment && comment[0]) strbuf_appendf(buffer, "  # %s", comment);
    strbuf_appendf(buffer, "\n");
}

// Reads the first and last character, so n must be at least 1; the caller handles the empty value
// first.
static bool ini_needs_quotes(const char *value, u64 n)
{
    if (ini_blank(value[0]) || value[0] == '"' || ini_blank(value[n - 1])) return true;
    for (u64 i = 0; i < n; i++) {
        if (value[i] == '#' || value[i] == '\\' || value[i] == '\n') return true;
    }
    return false;
}

void ini_write_key_string(StrBuf *buffer, const char *key, const char *value)
{
    u64 n = strlen(value);
    if (n == 0) {
        strbuf_appendf(buffer, "%s = \n", key);
        return;
    }
    if (!ini_needs_quotes(value, n)) {
        strbuf_appendf(buffer, "%s = %s\n", key, value);
        return;
    }
    strbuf_appendf(buffer, "%s = \"", key);
    u64 run = 0;  // start of the plain characters not yet written
    // Runs through i == n so that the end flushes the last run: a"b writes a, then \", then b.
    for (u64 i = 0; i <= n; i++) {
        char c = value[i];
        if (i < n && c != '"' && c != '\\' && c != '\n') continue;
        if (i > run) strbuf_appendf(buffer, "%.*s", (int)(i - run), value + run);
        run = i + 1;
        if (i == n) break;
        // The reader splits lines before it looks at quotes, so a newline cannot be kept and
        // becomes a space.
        if (c == '\n') strbuf_appendf(buffer, " ");
        else strbuf_appendf(buffer, "\\%c", c);
    }
    strbuf_appendf(buffer, "\"\n");
}
