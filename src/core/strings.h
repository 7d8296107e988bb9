// ASCII case-insensitive comparisons for the names of files, archive entries
// and keywords, which the game's data spells in any case, and the cleaning of
// names that go into one-line texts. Only A-Z fold to
// a-z; every other byte compares as itself, unsigned. Nothing is allocated.
#pragma once

#include "core/types.h"

// Difference of the first pair of folded bytes that differ; 0 when equal.
int ascii_casecmp(const char *a, const char *b);
// The same over at most n bytes: stops at the first difference or at a NUL in a.
int ascii_ncasecmp(const char *a, const char *b, u64 n);
// True when the first n characters are equal when folded, or when both
// strings end together before n; false at the first difference.
bool ascii_ieq_n(const char *a, const char *b, u64 n);
// The byte with A-Z folded to a-z.
u8 ascii_fold(u8 c);
// Each control byte (below 32, and 127) of the text becomes a blank, in
// place: a name or comment written on one line then reads back as itself.
void ascii_blank_controls(char *text);
