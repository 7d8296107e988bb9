/*
 * Turns single values into saved-game text and back, and does the same for whole records from
 * tables of fields. A KvsField gives a value's key, place, width, kind and range: the table writer
 * walks the fields in order, the table reader looks up each key among them, and the clamp pulls a
 * record into the same ranges. KVS_CUSTOM fields go to the caller's callback instead. Read errors
 * gather in the read context, where the first one wins and the failed flag stops the loops over
 * keys. The write context has a refused flag, set for values the reader would reject, while
 * writing goes on.
 */
#include "saves/kvs_local.h"

#include "core/log.h"
#include "core/strings.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

const char KVS_FIRST_LINE[] = "# Velmorane saved game (docs/formats/game-save.md)";
// A file cut short at a section boundary would still parse; this line,
// written last, tells a whole file from a cut one.
const char KVS_LAST_LINE[] = "# end of the saved game";

// Keeps the first error, since later ones are often its consequence. The failed flag is set even
// when the caller gave no buffer for the text, because the readers steer by the flag.
static void kvs_report(KvsReadContext *r, bool with_line, const char *format, va_list args)
{
    if (r->failed) return;
    r->failed = 1;
    if (!r->error_text) return;
    char message[KVS_MESSAGE_MAX + 1];
    vsnprintf(message, sizeof message, format, args);
    if (with_line && r->current_key) {
        snprintf(r->error_text, SAVE_ERROR_SIZE, "line %d: %s", r->current_key->line, message);
    } else {
        snprintf(r->error_text, SAVE_ERROR_SIZE, "%s", message);
    }
}

void kvs_error(KvsReadContext *r, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    kvs_report(r, true, format, args);
    va_end(args);
}

// For errors about a whole section. current_key may still point to a key read earlier, whose line
// number would mislead, so the message names its own line.
void kvs_error_plain(KvsReadContext *r, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    kvs_report(r, false, format, args);
    va_end(args);
}

static const char *kvs_key_name(const KvsReadContext *r)
{
    return r->current_key ? r->current_key->name : "?";
}

// The bound shared by writer, vector reader and clamp; NaN and infinities fail it.
bool kvs_float_writable(f32 x)
{
    return std::isfinite(x) && std::fabs((f64)x) <= KVS_FLOAT_LIMIT;
}

// Integers only, so the decimal point never depends on the locale.
void kvs_format_float(f32 x, char out[32])
{
    // The writer refuses what is not writable; it must still not overflow.
    i64 m = kvs_float_writable(x) ? std::llround((f64)x * 1000.0) : 0;
    // Anything that rounds to nothing, such as -0.0004, comes out as "0" and never as "-0".
    if (m == 0) {
        strcpy(out, "0");
        return;
    }
    // Works in thousandths: 1.25 gives 1250, so whole is 1 and frac is 250.
    u64 a = m < 0 ? (u64)(-m) : (u64)m;
    u64 whole = a / 1000;
    u64 frac = a % 1000;
    // The sign is printed apart from the whole part, which may be 0: -0.05 gives -50 thousandths
    // and must read "-0.05".
    int n = snprintf(out, 32, "%s%llu", m < 0 ? "-" : "", (unsigned long long)whole);
    if (frac == 0) return;
    char digits[4];
    // The leading zeros matter and the trailing ones don't: 50 becomes "050" and then "05", while
    // 250 becomes "25".
    snprintf(digits, sizeof digits, "%03llu", (unsigned long long)frac);
    int d = 3;
    while (d > 0 && digits[d - 1] == '0') d--;
    snprintf(out + n, (size_t)(32 - n), ".%.*s", d, digits);
}

// Takes an optional sign and then decimal, 0x hexadecimal or, after a leading 0, octal digits:
// "-0x10" is -16 and "010" is 8. The text must be the number and nothing else; a blank, an empty
// text or a bare "0x" fails. On failure *value is 0.
bool kvs_parse_integer(const char *text, i64 *value)
{
    *value = 0;
    const char *p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    u32 base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        // A single "0" has no digit after it, so it stays decimal; otherwise the step past the
        // prefix would leave it empty.
        p += 2;
    } else if (p[0] == '0' && p[1]) {
        base = 8;
        p++;
    }
    if (!*p) return false;
    u64 v = 0;
    for (; *p; p++) {
        u32 digit;
        if (*p >= '0' && *p <= '9') digit = (u32)(*p - '0');
        else if (*p >= 'a' && *p <= 'f') digit = (u32)(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F') digit = (u32)(*p - 'A' + 10);
        else return false;
        // The letters are accepted for each base above, so this is what rejects "12a", and also
        // "09", as octal.
        if (digit >= base) return false;
        v = v * base + digit;
        // Checked after each digit, so v is at most 2^40 before the next multiplication by 16 and
        // can't overflow 64 bits.
        if (v > (1ULL << 40)) return false;  // far past every range of the format
    }
    *value = negative ? -(i64)v : (i64)v;
    return true;
}

static bool kvs_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Yields the next run of characters between blanks as a pointer into the text and a length. The
// word has no closing zero of its own, so callers copy it or pass its end along.
bool kvs_next_word(const char **cursor, const char **word, u32 *length)
{
    const char *p = *cursor;
    while (kvs_blank(*p)) p++;
    if (!*p) {
        *cursor = p;
        return false;
    }
    const char *start = p;
    while (*p && !kvs_blank(*p)) p++;
    *word = start;
    *length = (u32)(p - start);
    *cursor = p;
    return true;
}

// Returns low on failure, so that the caller gets a value within its range; the error itself shows
// only in r->failed.
i64 kvs_parse_range(KvsReadContext *r, const char *value, i64 low, i64 high)
{
    i64 v;
    if (!kvs_parse_integer(value, &v) || v < low || v > high) {
        kvs_error(r, "%s: '%.40s' isn't a number from %lld to %lld", kvs_key_name(r), value, (long long)low,
                  (long long)high);
        return low;
    }
    return v;
}

u8 kvs_parse_bool(KvsReadContext *r, const char *value)
{
    // Case matters: "Yes" is an error.
    if (!strcmp(value, "yes") || !strcmp(value, "true") || !strcmp(value, "1")) return 1;
    if (!strcmp(value, "no") || !strcmp(value, "false") || !strcmp(value, "0")) return 0;
    kvs_error(r, "%s: '%.40s' isn't yes or no", kvs_key_name(r), value);
    return 0;
}

void kvs_parse_vec3(KvsReadContext *r, const char *value, f32 out[3])
{
    const char *cursor = value;
    const char *word;
    u32 n;
    u32 got = 0;
    out[0] = out[1] = out[2] = 0;
    while (kvs_next_word(&cursor, &word, &n)) {
        f64 v = 0;
        // from_chars ignores the locale, as the writer does. The res.ptr test below rejects a word
        // that is a number only at its start, such as "1.5m".
        auto res = std::from_chars(word, word + n, v, std::chars_format::general);
        if (got == 3 || res.ec != std::errc() || res.ptr != word + n || !std::isfinite(v) ||
            std::fabs(v) > KVS_FLOAT_LIMIT) {
            // 4 can't be reached by counting, so it marks a bad or surplus word for the test after
            // the loop.
            got = 4;
            break;
        }
        out[got++] = (f32)v;
    }
    if (got != 3) {
        out[0] = out[1] = out[2] = 0;
        kvs_error(r, "%s: expected 3 numbers", kvs_key_name(r));
    }
}

// Wants exactly count numbers; one too few, one too many or one bad word zeroes the whole output,
// so no caller sees half a list.
void kvs_parse_ints(KvsReadContext *r, const char *value, i32 *out, u32 count)
{
    const char *cursor = value;
    const char *word;
    u32 n;
    u32 got = 0;
    bool bad = false;
    while (!bad && kvs_next_word(&cursor, &word, &n)) {
        char number[24];
        i64 v;
        // Tested before the word is stored, so a surplus number never lands past the end of out.
        if (got == count || n >= sizeof number) {
            bad = true;
            break;
        }
        memcpy(number, word, n);
        number[n] = 0;
        if (!kvs_parse_integer(number, &v) || v < KVS_I32_MIN || v > KVS_I32_MAX) bad = true;
        else out[got++] = (i32)v;
    }
    if (bad || got != count) {
        memset(out, 0, count * sizeof *out);
        kvs_error(r, "%s: expected %u numbers", kvs_key_name(r), count);
    }
}

// out needs max + 1 bytes. Text that is too long is an error, yet it is still cut and closed so
// that out holds a proper string.
void kvs_parse_string(KvsReadContext *r, const char *value, char *out, u32 max)
{
    u64 n = strlen(value);
    if (n > max) {
        kvs_error(r, "%s: longer than %u characters", kvs_key_name(r), max);
        n = max;
    }
    memcpy(out, value, (size_t)n);
    out[n] = 0;
}

// Reads element index of a field as i64, which holds both i32 and u32 without loss. The sign
// decides the widening: a byte of 0xFF gives -1 if signed, else 255.
static i64 kvs_load(const void *record, const KvsField *f, u32 index)
{
    const u8 *p = (const u8 *)record + f->offset + (u64)index * f->width;
    switch (f->width) {
    case 1: return f->is_signed ? (i64) * (const i8 *)p : (i64) * (const u8 *)p;
    case 2: return f->is_signed ? (i64) * (const i16 *)p : (i64) * (const u16 *)p;
    default: return f->is_signed ? (i64) * (const i32 *)p : (i64) * (const u32 *)p;
    }
}

// Keeps the low bytes of v. Signed and unsigned fields share one path, since their bits are the
// same; the range must have been checked before.
static void kvs_store(void *record, const KvsField *f, u32 index, i64 v)
{
    u8 *p = (u8 *)record + f->offset + (u64)index * f->width;
    switch (f->width) {
    case 1: *p = (u8)v; break;
    case 2: *(u16 *)p = (u16)v; break;
    default: *(u32 *)p = (u32)v; break;
    }
}

static void kvs_clean_comment(const char *comment, char *out, u32 size)
{
    snprintf(out, size, "%s", comment ? comment : "");
    ascii_blank_controls(out);
}

void kvs_write_comment_key(KvsWriteContext *w, const char *key, const char *comment, const char *format, ...)
{
    // A longer comment is cut to 63 characters, and a null one leaves the line without a comment.
    char clean[64];
    kvs_clean_comment(comment, clean, sizeof clean);
    strbuf_appendf(w->out, "%s = ", key);
    va_list args;
    va_start(args, format);
    strbuf_vappendf(w->out, format, args);
    va_end(args);
    if (clean[0]) strbuf_appendf(w->out, "  # %s", clean);
    strbuf_appendf(w->out, "\n");
}

static void kvs_write_field(KvsWriteContext *w, const void *record, const KvsField *f)
{
    if (f->kind == KVS_STRING) {
        char text[256];
        const char *s = (const char *)record + f->offset;
        // The field may fill its whole array with no closing zero, so the search stops at count;
        // high then caps the length to what the reader accepts.
        u64 n = strnlen(s, f->count);
        if ((i64)n > f->high) n = (u64)f->high;
        memcpy(text, s, (size_t)n);
        text[n] = 0;
        // An omitted key reads back as whatever the record's reader set beforehand, here the empty
        // string left by its memset.
        if (f->when == KVS_IF_SET && n == 0) return;
        ini_write_key_string(w->out, f->key, text);
        return;
    }
    if (f->kind == KVS_VEC3) {
        const f32 *v = (const f32 *)((const u8 *)record + f->offset);
        char a[32], b[32], c[32];
        for (u32 i = 0; i < 3; i++) {
            // kvs_format_float turns an unwritable value into "0", which would look valid, so the
            // refusal has to be noted here.
            if (!kvs_float_writable(v[i])) w->refused = 1;
        }
        kvs_format_float(v[0], a);
        kvs_format_float(v[1], b);
        kvs_format_float(v[2], c);
        ini_write_keyf(w->out, f->key, f->comment, "%s %s %s", a, b, c);
        return;
    }
    if (f->kind == KVS_LIST) {
        char text[KVS_LIST_TEXT];
        u32 n = 0;
        text[0] = 0;
        for (u32 i = 0; i < f->count; i++) {
            i64 v = kvs_load(record, f, i);
            // The list is still written out in full after a refusal; the flag is what tells of the
            // bad element.
            if (v < f->low || v > f->high) w->refused = 1;
            int m = snprintf(text + n, sizeof text - n, "%s%lld", i ? " " : "", (long long)v);
            if (m < 0 || n + (u32)m >= sizeof text) break;
            n += (u32)m;
        }
        ini_write_keyf(w->out, f->key, f->comment, "%s", text);
        return;
    }
    i64 v = kvs_load(record, f, 0);
    if (f->when == KVS_IF_SET && v == 0) return;
    // Suits a field whose reader presets 1, as an item's quantity does.
    if (f->when == KVS_IF_NOT_ONE && v == 1) return;
    if (v < f->low || v > f->high) w->refused = 1;
    switch (f->kind) {
    case KVS_BOOL: ini_write_keyf(w->out, f->key, f->comment, "%s", v ? "yes" : "no"); break;
    case KVS_HEX: ini_write_keyf(w->out, f->key, f->comment, "0x%x", (u32)v); break;
    case KVS_UINT: ini_write_keyf(w->out, f->key, f->comment, "%u", (u32)v); break;
    default: ini_write_keyf(w->out, f->key, f->comment, "%d", (i32)v); break;
    }
}

// The order of the table is the order of the keys in the text. A custom field may write nothing at
// all, so its callback decides whether the key appears.
void kvs_write_table(KvsWriteContext *w, const KvsTable *table, const void *record, KvsWriteCustom custom)
{
    ini_write_section(w->out, table->section);
    for (u32 i = 0; i < table->count; i++) {
        const KvsField *f = &table->fields[i];
        if (f->kind == KVS_CUSTOM) custom(w, record, f);
        else kvs_write_field(w, record, f);
    }
}

static void kvs_read_field(KvsReadContext *r, void *record, const KvsField *f, const char *value)
{
    switch (f->kind) {
    case KVS_STRING: kvs_parse_string(r, value, (char *)record + f->offset, (u32)f->high); break;
    case KVS_VEC3: kvs_parse_vec3(r, value, (f32 *)((u8 *)record + f->offset)); break;
    case KVS_BOOL: kvs_store(record, f, 0, kvs_parse_bool(r, value)); break;
    case KVS_LIST: {
        // Caps a list field at 64 elements. They are parsed as i32, so a list can't use the upper
        // half of the u32 range.
        i32 numbers[64];
        kvs_parse_ints(r, value, numbers, f->count);
        for (u32 i = 0; i < f->count && !r->failed; i++) {
            if (numbers[i] < f->low || numbers[i] > f->high) {
                // fault, where a field has one, is a format taking the key and the offending
                // number.
                if (f->fault) kvs_error(r, f->fault, f->key, numbers[i]);
                else kvs_error(r, "%s: expected %u numbers", f->key, (u32)f->count);
            }
        }
        // A failed list is stored as zeros, so the record gets no number from outside the range.
        for (u32 i = 0; i < f->count; i++) kvs_store(record, f, i, r->failed ? 0 : numbers[i]);
        break;
    }
    default: kvs_store(record, f, 0, kvs_parse_range(r, value, f->low, f->high)); break;
    }
}

// Gives the first key of that name, whereas kvs_read_table lets a later duplicate overwrite an
// earlier one.
const IniKey *kvs_find_key(const IniSection *section, const char *name)
{
    for (u32 i = 0; i < section->key_count; i++) {
        if (!strcmp(section->keys[i].name, name)) return &section->keys[i];
    }
    return nullptr;
}

// Goes by the keys in the section, in any order. Keys that are missing leave the record alone, so
// the caller must put the defaults in first; a key the table doesn't know is an error.
void kvs_read_table(KvsReadContext *r, const KvsTable *table, const IniSection *section, void *record,
                    KvsReadCustom custom)
{
    for (u32 k = 0; k < section->key_count && !r->failed; k++) {
        const IniKey *key = &section->keys[k];
        r->current_key = key;
        const KvsField *f = nullptr;
        for (u32 i = 0; i < table->count && !f; i++) {
            if (!strcmp(table->fields[i].key, key->name)) f = &table->fields[i];
        }
        if (!f) kvs_error(r, "no key '%.40s' in [%s]", key->name, table->section);
        else if (f->kind == KVS_CUSTOM) custom(r, record, f, key->value);
        else kvs_read_field(r, record, f, key->value);
    }
}

void kvs_write_level(KvsWriteContext *w, i32 level)
{
    if (level < 0) {
        // -1 is written by leaving the key out, which works because the record readers start with
        // level at -1.
        if (level != -1) w->refused = 1;
        return;
    }
    if ((u32)level >= w->state->other_level_count) {
        w->refused = 1;
        return;
    }
    ini_write_key_string(w->out, "level", w->state->other_level_names[level]);
}

// Turns a name into its index in other_level_names, so those names must be in the state before a
// section with a level is read. With equal names the first index wins.
i32 kvs_parse_level(KvsReadContext *r, const char *value)
{
    for (u32 i = 0; i < r->state->other_level_count; i++) {
        if (!strcmp(r->state->other_level_names[i], value)) return (i32)i;
    }
    kvs_error(r, "level: '%.40s' isn't one of [save]'s other_level", value);
    return -1;
}

static void kvs_note_change(const char *section, const char *key, const char *was, const char *made)
{
    log_message(LOG_WARN, "import: [%s] %s %s is beyond what a save holds: made %s", section, key, was, made);
}

u32 kvs_clamp_float(const char *section, const char *key, f32 *v)
{
    if (kvs_float_writable(*v)) return 0;
    // An infinity or NaN becomes 0, as it has no nearest value; a finite one goes to the limit
    // with its sign kept.
    f32 made = std::isfinite(*v) ? (f32)std::copysign(KVS_FLOAT_LIMIT, (f64)*v) : 0.0f;
    char was[32], to[32];
    snprintf(was, sizeof was, "%g", (f64)*v);
    snprintf(to, sizeof to, "%g", (f64)made);
    kvs_note_change(section, key, was, to);
    *v = made;
    return 1;
}

// Makes a record fit the ranges the writer checks, and counts and logs each change. Strings and
// custom fields are passed over, so positions and other custom keys are left to the caller.
u32 kvs_clamp_table(const KvsTable *table, void *record)
{
    u32 changed = 0;
    for (u32 i = 0; i < table->count; i++) {
        const KvsField *f = &table->fields[i];
        if (f->kind == KVS_VEC3) {
            f32 *v = (f32 *)((u8 *)record + f->offset);
            for (u32 k = 0; k < 3; k++) changed += kvs_clamp_float(table->section, f->key, &v[k]);
            continue;
        }
        if (f->kind != KVS_INT && f->kind != KVS_UINT && f->kind != KVS_HEX && f->kind != KVS_LIST &&
            f->kind != KVS_BOOL)
            continue;
        for (u32 e = 0; e < f->count; e++) {
            i64 v = kvs_load(record, f, e);
            // With the range of an item's quantity, 1 to 1000000, a 0 becomes 1 and 2000000
            // becomes 1000000.
            i64 made = v < f->low ? f->low : v > f->high ? f->high : v;
            if (made == v) continue;
            kvs_store(record, f, e, made);
            char was[24], to[24];
            snprintf(was, sizeof was, "%lld", (long long)v);
            snprintf(to, sizeof to, "%lld", (long long)made);
            kvs_note_change(table->section, f->key, was, to);
            changed++;
        }
    }
    return changed;
}
