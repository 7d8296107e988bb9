// The conversations' tab-separated tables: one row per line, up to sixteen
// columns. The table keeps its own NUL-separated copy of the text and its
// rows in the caller's arena; the source text may be freed after parsing.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 TALKTABLE_COLUMNS = 16;
constexpr u32 TALKTABLE_WORD_MAX = 63;  // characters of a row search word

struct TalkRow {
    const char *columns[TALKTABLE_COLUMNS];  // absent columns are ""
};

struct TalkTable {
    TalkRow *rows;
    u32 row_count;
};

Status talktable_parse(const char *text, u64 length, Arena *arena, TalkTable *table);
// The cell, or "" outside the table.
const char *talktable_cell(const TalkTable *table, u32 row, u32 column);
// The first row from start_row on whose cell in the column begins with the
// first word of the name (letters in any case), or -1.
i32 talktable_find_row(const TalkTable *table, u32 start_row, u32 column, const char *name);
// Whether a cell such as "10-40" holds the value; a high end of 0 means 100.
bool talktable_range_contains(const char *cell, i32 value);
