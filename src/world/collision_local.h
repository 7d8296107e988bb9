// Internals shared by the collision world's build (collision.cpp) and its
// queries (collision_query.cpp): small vector helpers and the object grid's
// cell of a point.
#pragma once

#include <cmath>

#include "world/collision.h"

static inline void v_sub(const f32 a[3], const f32 b[3], f32 out[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

static inline f32 v_dot(const f32 a[3], const f32 b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static inline void v_cross(const f32 a[3], const f32 b[3], f32 out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A grid index of a coordinate, clamped to 0 .. count - 1.
static inline u32 grid_index(f32 coordinate, f32 origin, f32 cell, u32 count)
{
    f32 i = (coordinate - origin) / cell;
    if (!(i > 0)) return 0;
    if (i >= (f32)count) return count - 1;
    u32 k = (u32)i;
    return k >= count ? count - 1 : k;
}

// The object grid's cell of a level-space point.
static inline u32 object_cell_of(const CollisionWorld *w, f32 x, f32 z)
{
    return grid_index(z, w->origin_z, w->object_cell, w->object_rows) * w->object_columns +
           grid_index(x, w->origin_x, w->object_cell, w->object_columns);
}
