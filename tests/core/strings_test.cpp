/*
 * Checks the ASCII comparisons that ignore case, both whole-string and bounded. Tables compare
 * only the sign of each result.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

static int sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(AsciiCompare, CaseInsensitiveOrdering)
{
    struct Case {
        const char *a, *b;
        int casecmp_sign;
    } cases[] = {
        {"GAMEDATA", "gamedata", 0},
        {"GaMeDaTa", "gAmEdAtA", 0},
        {"", "", 0},
        {"a", "B", -1},  // folded 'a' - 'b'
        {"B", "a", 1},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {"[", "a", -1},          // '[' follows 'Z' but precedes the folded letters
        {"\xC9", "\xE9", -1},    // bytes above 127 are never folded
        {"\xE9", "a", 1},        // and compare unsigned
        {"x@", "X`", -1},
    };
    // '@' (0x40) and '`' (0x60) differ by 32 just as 'A' and 'a' do, but aren't letters and must
    // stay distinct.
    for (const Case &c : cases) {
        EXPECT_EQ(sign(ascii_casecmp(c.a, c.b)), c.casecmp_sign) << c.a << " vs " << c.b;
    }
    // Here the exact value counts: the difference of the folded bytes, -1.
    EXPECT_EQ(ascii_casecmp("a", "B"), 'a' - 'b');
}

TEST(AsciiCompare, BoundedComparisons)
{
    struct Case {
        const char *a, *b;
        u64 n;
        int ncasecmp_sign;
        bool ieq;
    } cases[] = {
        {"sword", "SWORDS and more", 5, 0, true},
        {"sword", "SWORDS and more", 6, -1, false},  // a ends where b goes on
        {"sword", "SWORD", 6, 0, true},              // both end before n
        {"sword", "SWORD", 100, 0, true},
        {"swore", "SWORD", 5, 1, false},
        {"abc", "xyz", 0, 0, true},
        {"ab", "AB\xE9", 3, -1, false},
    };
    // Both functions face the same rows, and equality must hold exactly where the sign is 0. For
    // "sword" with n = 6, the sixth step compares NUL with 's', hence -1.
    for (const Case &c : cases) {
        EXPECT_EQ(sign(ascii_ncasecmp(c.a, c.b, c.n)), c.ncasecmp_sign) << c.a << " vs " << c.b << " n=" << c.n;
        EXPECT_EQ(ascii_ieq_n(c.a, c.b, c.n), c.ieq) << c.a << " vs " << c.b << " n=" << c.n;
    }
}
