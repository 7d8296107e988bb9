// Laying out the game's long texts (books, notes) into lines and pages for
// the text reader, and filling the player's and partners' names into a line.
// The pages live in the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/status.h"

// Game texts end with this byte; inside them CR, '$' and '^' shape the layout.
constexpr u8 TEXT_END = 0xFF;
// A page's lines run from this y while they stay above TEXT_PAGE_BOTTOM - a.
constexpr i32 TEXT_PAGE_TOP = 53;
constexpr i32 TEXT_PAGE_BOTTOM = 410;
constexpr i32 TEXT_LINE_WIDTH = 480;

struct TextPages {
    char **lines;
    u32 line_count;
    i32 *page_first;  // index of each page's first line
    u32 page_count;
};

typedef i32 (*TextAdvanceFn)(void *user, u8 byte);

// STATUS_INVALID_ARGUMENT for a line height below 1 or one too tall for any
// line to fit a page; STATUS_OUT_OF_MEMORY from the arena.
Status text_paginate(const u8 *text, u64 length, TextAdvanceFn advance, void *user, i32 line_height, Arena *arena,
                     TextPages *pages);
// The number of lines of a page and its first line; 0 past the last page.
u32 text_page_lines(const TextPages *pages, u32 page, u32 *first_line);
// Copies a line for display with %PCF (first name), %PCN (whole name), %APF
// and %APS (the partners) filled in; a token whose name is null stays.
void text_substitute_names(const char *line, const char *player, const char *partner1, const char *partner2,
                           char *out, u64 size);
