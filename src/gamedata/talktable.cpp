/*
 * Splits tab-separated text into rows of a fixed number of cells, and looks cells up by position,
 * leading word or number range. Parsing cuts up one arena copy in place: line ends and tabs become
 * NULs and the cells point into it. Cells a line lacks point to a shared empty string, so lookups
 * need no null check on them.
 */
#include "gamedata/talktable.h"

#include <cstdlib>

#include "core/strings.h"

constexpr u8 TALK_CURLY_APOSTROPHE = 0x92;
constexpr i32 TALK_RANGE_OPEN_HIGH = 100;

static const char TALK_EMPTY[] = "";

Status talktable_parse(const char *text, u64 length, Arena *arena, TalkTable *table)
{
    *table = {};
    // With this length the + 1 for the NUL would wrap to 0.
    if (length == ~(u64)0) return STATUS_OUT_OF_MEMORY;
    char *copy = (char *)arena_alloc(arena, length + 1, 1);
    if (!copy) return STATUS_OUT_OF_MEMORY;
    // An upper bound on the rows: "a", LF, "b", LF counts 3 but gives 2 rows, as no row follows a
    // final LF.
    u64 lines = 1;
    for (u64 i = 0; i < length; i++) {
        u8 c = (u8)text[i];
        if (c == '\n') lines++;
        copy[i] = c == TALK_CURLY_APOSTROPHE ? '\'' : (char)c;
    }
    copy[length] = 0;
    if (length == 0) return STATUS_OK;
    if (lines > ~(u32)0 || lines > ~(u64)0 / sizeof(TalkRow)) return STATUS_OUT_OF_MEMORY;
    TalkRow *rows = (TalkRow *)arena_alloc(arena, lines * sizeof(TalkRow), alignof(TalkRow));
    if (!rows) return STATUS_OUT_OF_MEMORY;

    u32 count = 0;
    u64 at = 0;
    while (at < length) {
        u64 end = at;
        while (end < length && copy[end] != '\n') end++;
        u64 next = end < length ? end + 1 : end;
        // The next line's start is already fixed, so stepping back over the CR does not disturb
        // it.
        if (end > at && copy[end - 1] == '\r') end--;
        copy[end] = 0;  // the LF, the CR before it, or the final NUL

        TalkRow *row = &rows[count++];
        for (u32 c = 0; c < TALKTABLE_COLUMNS; c++) row->columns[c] = TALK_EMPTY;
        u32 column = 0;
        row->columns[0] = copy + at;
        for (u64 i = at; i < end; i++) {
            if (copy[i] != '\t') continue;
            copy[i] = 0;
            column++;
            // Tabs past the last column still become NULs, which ends the sixteenth cell there and
            // drops the rest of the line.
            if (column < TALKTABLE_COLUMNS) row->columns[column] = copy + i + 1;
        }
        at = next;
    }
    table->rows = rows;
    table->row_count = count;
    return STATUS_OK;
}

const char *talktable_cell(const TalkTable *table, u32 row, u32 column)
{
    if (row >= table->row_count || column >= TALKTABLE_COLUMNS) return TALK_EMPTY;
    return table->rows[row].columns[column];
}

i32 talktable_find_row(const TalkTable *table, u32 start_row, u32 column, const char *name)
{
    if (!name || (u8)name[0] <= ' ') return -1;
    char word[TALKTABLE_WORD_MAX + 1];
    u32 n = 0;
    for (const char *p = name; (u8)*p > ' ' && n < TALKTABLE_WORD_MAX; p++) {
        // Quotes are dropped, so a quoted "Fire Bolt" searches for Fire.
        if (*p != '"') word[n++] = *p;
    }
    word[n] = 0;
    if (n == 0 || start_row >= table->row_count || column >= TALKTABLE_COLUMNS) return -1;
    for (u32 r = start_row; r < table->row_count; r++) {
        // Compares only the word's own length: "fir" finds a cell "Fireball".
        if (ascii_ncasecmp(word, table->rows[r].columns[column], n) == 0) return (i32)r;
    }
    return -1;
}

// atoi of at most two characters.
static i32 two_digit_value(const char *p)
{
    char buf[3] = {0, 0, 0};
    for (int i = 0; i < 2 && p[i]; i++) buf[i] = p[i];
    return atoi(buf);
}

bool talktable_range_contains(const char *cell, i32 value)
{
    if (!cell) return false;
    while (*cell == ' ') cell++;
    i32 lo = two_digit_value(cell);
    // The hyphen is looked for after the first character, so a single-digit
    // low end ("5-9") and a leading minus sign both read sensibly.
    const char *dash = nullptr;
    for (const char *p = cell[0] ? cell + 1 : cell; *p; p++) {
        if (*p == '-') {
            dash = p;
            break;
        }
    }
    // A cell without a hyphen holds nothing: "25" does not contain 25.
    if (!dash) return false;
    i32 hi = two_digit_value(dash + 1);
    // A missing high end also reads as 0, so "40-" holds 40 to 100.
    if (hi == 0) hi = TALK_RANGE_OPEN_HIGH;
    return lo <= value && value <= hi;
}
