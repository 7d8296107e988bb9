/*
 * Copies a text into the arena and cuts it up in place: a line break becomes a NUL, so each line
 * is just a pointer into the one copy. text_paginate calls layout_line from one line start to the
 * next and notes which line opens each page; text_page_lines turns that table back into a range.
 * text_substitute_names works apart from these, on a single line.
 */
#include "render/text_layout.h"

#include <cstring>

static constexpr u8 CR = 13;

// Lays out one line starting at start; returns where the next line starts.
static u64 layout_line(u8 *t, u64 start, TextAdvanceFn advance, void *user)
{
    // The byte after an opening CR or '$' is skipped too, unless it is TEXT_END: stepping over
    // that would carry the caller's loop past the end of the text.
    if (t[start] == CR || t[start] == '$') {
        t[start] = 0;  // an empty line
        return t[start + 1] == TEXT_END ? start + 1 : start + 2;
    }
    i32 sum = 0;
    bool have_space = false;
    u64 last_space = 0;
    u64 i = start;
    for (; t[i] != TEXT_END; i++) {
        u8 b = t[i];
        if (b == CR) {
            // A blank line in the text (CR, one byte, CR) ends this line at
            // the first CR and gives an empty line at the second. The first
            // must lie in this line, or it would cut an earlier line.
            if (i >= start + 2 && t[i - 2] == CR) {
                t[i - 2] = 0;
                return i;
            }
            // Any other CR takes no width and stays in the line; text_substitute_names turns it
            // into a space.
            continue;
        }
        if (b < 32) continue;
        if (b == '$' || b == '^') {
            t[i] = 0;
            return i + 1;
        }
        if (b == ' ') {
            have_space = true;
            last_space = i;
        }
        sum += advance(user, b);
        // The text's last byte does not wrap, however wide the sum. No NUL is written here:
        // text_paginate ends the final line after the layout.
        if (t[i + 1] == TEXT_END) return i + 1;
        if (sum >= TEXT_LINE_WIDTH) {
            // With an advance of 10, the 48th byte brings the sum to 480. If a space follows, the
            // cut falls there; otherwise it goes back to the last space, and what came after that
            // is measured again on the next line.
            u64 at = have_space && t[i + 1] != ' ' ? last_space : i + 1;
            t[at] = 0;
            return at + 1;
        }
    }
    return i;
}

Status text_paginate(const u8 *text, u64 length, TextAdvanceFn advance, void *user, i32 line_height, Arena *arena,
                     TextPages *pages)
{
    memset(pages, 0, sizeof *pages);
    // A line height this tall leaves no room for a line: pages would be
    // added without end.
    if (line_height <= 0 || TEXT_PAGE_BOTTOM - line_height <= TEXT_PAGE_TOP) return STATUS_INVALID_ARGUMENT;
    // Keeps the size (length + 2) * sizeof(char *) from wrapping around.
    if (length > UINT64_MAX / sizeof(char *) - 2) return STATUS_OUT_OF_MEMORY;
    u8 *t = (u8 *)arena_alloc(arena, length + 2, 1);
    // Each line uses up at least one byte and each page at least one line, so length + 2 entries
    // are enough for both tables.
    char **lines = (char **)arena_alloc(arena, (length + 2) * sizeof(char *), 8);
    i32 *firsts = (i32 *)arena_alloc(arena, (length + 2) * sizeof(i32), 4);
    if (!t || !lines || !firsts) return STATUS_OUT_OF_MEMORY;
    // A TEXT_END inside the input becomes a space, which leaves the one at t[length] as the only
    // stop for the scan.
    for (u64 i = 0; i < length; i++) t[i] = text[i] == TEXT_END ? ' ' : text[i];
    t[length] = TEXT_END;
    t[length + 1] = 0;
    pages->lines = lines;
    pages->page_first = firsts;

    u64 pos = 0;
    while (t[pos] != TEXT_END) {
        firsts[pages->page_count++] = (i32)pages->line_count;
        // With a line height of 20, y runs 53, 73 and so on to 373, since 393 is not below 390: 17
        // lines to a page.
        for (i32 y = TEXT_PAGE_TOP; y < TEXT_PAGE_BOTTOM - line_height && t[pos] != TEXT_END; y += line_height) {
            lines[pages->line_count++] = (char *)t + pos;
            u64 next = layout_line(t, pos, advance, user);
            pos = next > pos ? next : pos + 1;
        }
    }
    t[length] = 0;
    return STATUS_OK;
}

u32 text_page_lines(const TextPages *pages, u32 page, u32 *first_line)
{
    if (page >= pages->page_count) {
        *first_line = 0;
        return 0;
    }
    u32 first = (u32)pages->page_first[page];
    u32 end = page + 1 < pages->page_count ? (u32)pages->page_first[page + 1] : pages->line_count;
    *first_line = first;
    return end - first;
}

void text_substitute_names(const char *line, const char *player, const char *partner1, const char *partner2,
                           char *out, u64 size)
{
    if (size == 0) return;
    char first_name[64];
    const char *first = nullptr;
    if (player) {
        u64 n = 0;
        while (player[n] && player[n] != ' ' && n < sizeof first_name - 1) {
            first_name[n] = player[n];
            n++;
        }
        first_name[n] = 0;
        first = first_name;
    }
    struct Token {
        const char *text;
        const char *name;
    } tokens[] = {{"%PCF", first}, {"%PCN", player}, {"%APF", partner1}, {"%APS", partner2}};

    u64 w = 0;
    const u8 *p = (const u8 *)line;
    while (*p && *p != TEXT_END && w < size - 1) {
        const char *name = nullptr;
        bool is_token = false;
        if (*p == '%') {
            for (const Token &t : tokens) {
                // A token without a name fails this test, so its '%' is copied as plain text and
                // the rest follows byte by byte.
                if (strncmp((const char *)p, t.text, 4) == 0 && t.name) {
                    name = t.name;
                    is_token = true;
                    break;
                }
            }
        }
        if (is_token) {
            // The name is not scanned for tokens itself, and it may be cut short: one byte of size
            // is kept for the NUL.
            for (const char *c = name; *c && w < size - 1; c++) out[w++] = *c;
            p += 4;
            continue;
        }
        if (*p == CR)
            out[w++] = ' ';
        else if (*p >= 32)
            out[w++] = (char)*p;
        p++;
    }
    out[w] = 0;
}
