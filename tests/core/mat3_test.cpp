/*
 * Checks that mat3_multiply stores the row-major product a times b in its first argument,
 * including when both arguments are the same matrix.
 */
#include "core/mat3.h"

#include <gtest/gtest.h>

TEST(Mat3, ProductWithTheLeftMatrixReplaced)
{
    struct Case {
        const char *what;
        Mat3 a, b, expected;
    } cases[] = {
        {"identity on the right",
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}},
         {{1, 0, 0, 0, 1, 0, 0, 0, 1}},
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        // Row 0 of the product: 1*9+2*6+3*3 = 30, 1*8+2*5+3*2 = 24, 1*7+2*4+3*1 = 18.
        {"general",
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}},
         {{9, 8, 7, 6, 5, 4, 3, 2, 1}},
         {{30, 24, 18, 84, 69, 54, 138, 114, 90}}},
        // A quarter turn about z, then a scale of 2 along x: the order shows.
        {"order matters",
         {{0, -1, 0, 1, 0, 0, 0, 0, 1}},
         {{2, 0, 0, 0, 1, 0, 0, 0, 1}},
         {{0, -1, 0, 2, 0, 0, 0, 0, 1}}},
    };
    for (Case &c : cases) {
        mat3_multiply(&c.a, &c.b);
        for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(c.a.m[i], c.expected.m[i]) << c.what << " [" << i << "]";
    }
}

TEST(Mat3, SquaringInPlace)
{
    Mat3 a = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    // Both operands are also the destination, so no element may be overwritten while it is still
    // needed. Were m[0] set to 30 at once, m[1] would come out as 30*2 + 2*5 + 3*8 = 94 and not
    // 36.
    mat3_multiply(&a, &a);
    const f32 expected[9] = {30, 36, 42, 66, 81, 96, 102, 126, 150};
    for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(a.m[i], expected[i]) << i;
}
