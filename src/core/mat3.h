// 3x3 float matrices, row-major (row r, column c at index 3r + c), used to
// pose the weapon in hand. Values live wherever the caller keeps them.
#pragma once

#include "core/types.h"

struct Mat3 {
    f32 m[9];
};

// a = a x b in place (a on the left); b may be a itself.
void mat3_multiply(Mat3 *a, const Mat3 *b);
