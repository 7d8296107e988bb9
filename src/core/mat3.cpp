#include "core/mat3.h"

void mat3_multiply(Mat3 *a, const Mat3 *b)
{
    // Both are copied first: every product uses the old values of a, and b
    // may be the same matrix.
    const Mat3 x = *a;
    const Mat3 y = *b;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            a->m[3 * r + c] = x.m[3 * r + 0] * y.m[0 + c] + x.m[3 * r + 1] * y.m[3 + c] + x.m[3 * r + 2] * y.m[6 + c];
        }
    }
}
