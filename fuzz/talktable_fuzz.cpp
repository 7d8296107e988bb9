// Any bytes as a talk table: every cell is a terminated string inside the
// table's copy, searches return rows of the table, and range tests finish.
#include "gamedata/talktable.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    char *text = (char *)malloc(size ? size : 1);
    if (size) memcpy(text, data, size);
    Arena arena;
    arena_init(&arena, 4096);
    TalkTable t;
    if (talktable_parse(text, size, &arena, &t) != STATUS_OK) abort();
    u64 lines = 1;
    for (size_t i = 0; i < size; i++) lines += data[i] == '\n';
    if (t.row_count > lines) abort();
    for (u32 r = 0; r < t.row_count; r++) {
        for (u32 c = 0; c < TALKTABLE_COLUMNS; c++) {
            const char *cell = talktable_cell(&t, r, c);
            if (!cell || strlen(cell) > size || strchr(cell, '\t') || strchr(cell, '\n')) abort();
            (void)talktable_range_contains(cell, 50);
            if (r >= 32) continue;  // searches are linear; a few rows show their bounds
            i32 found = talktable_find_row(&t, r, c, cell);
            if (found != -1 && (found < (i32)r || (u32)found >= t.row_count)) abort();
        }
    }
    arena_free(&arena);
    free(text);
    return 0;
}
