/*
 * Compares and cleans byte strings with fixed ASCII rules, independent of the C locale. The
 * comparisons share ascii_fold.
 */
#include "core/strings.h"

u8 ascii_fold(u8 c)
{
    return c >= 'A' && c <= 'Z' ? (u8)(c + ('a' - 'A')) : c;
}

int ascii_casecmp(const char *a, const char *b)
{
    const u8 *x = (const u8 *)a;
    const u8 *y = (const u8 *)b;
    for (;; x++, y++) {
        int d = (int)ascii_fold(*x) - (int)ascii_fold(*y);
        // Equal folded bytes are either both NUL or neither, so testing x covers y too.
        if (d != 0 || *x == 0) return d;
    }
}

int ascii_ncasecmp(const char *a, const char *b, u64 n)
{
    const u8 *x = (const u8 *)a;
    const u8 *y = (const u8 *)b;
    for (u64 i = 0; i < n; i++) {
        int d = (int)ascii_fold(x[i]) - (int)ascii_fold(y[i]);
        if (d != 0 || x[i] == 0) return d;
    }
    return 0;
}

bool ascii_ieq_n(const char *a, const char *b, u64 n)
{
    return ascii_ncasecmp(a, b, n) == 0;
}

void ascii_blank_controls(char *text)
{
    for (; *text; text++) {
        // Without the unsigned cast, bytes above 127 could be negative and get blanked.
        u8 c = (u8)*text;
        if (c < 32 || c == 127) *text = ' ';
    }
}
