// Small levels built in the test: boxes and quads of triangles turned into a
// collision world, with y growing downward (a floor at y = 0, things above
// it at negative y).
#pragma once

#include <vector>

#include "core/arena.h"
#include "gamedata/kv6.h"
#include "world/collision.h"

struct TestLevel {
    std::vector<f32> positions;
    std::vector<CollisionRange> ranges;
    std::vector<LevelObject> objects;
    LevelFile file{};

    void triangle(const f32 a[3], const f32 b[3], const f32 c[3], i32 tag, i32 object)
    {
        u32 first = (u32)(positions.size() / 3);
        for (const f32 *p : {a, b, c}) positions.insert(positions.end(), p, p + 3);
        if (!ranges.empty() && ranges.back().tag == tag && ranges.back().object == object &&
            ranges.back().first + ranges.back().count == first) {
            ranges.back().count += 3;
        } else {
            ranges.push_back({first, 3, tag, object});
        }
    }
    void quad(const f32 a[3], const f32 b[3], const f32 c[3], const f32 d[3], i32 tag = 0, i32 object = -1)
    {
        triangle(a, b, c, tag, object);
        triangle(a, c, d, tag, object);
    }
    // A horizontal rectangle at height y.
    void floor(f32 x0, f32 z0, f32 x1, f32 z1, f32 y, i32 tag = 0, i32 object = -1)
    {
        f32 a[3] = {x0, y, z0}, b[3] = {x1, y, z0}, c[3] = {x1, y, z1}, d[3] = {x0, y, z1};
        quad(a, b, c, d, tag, object);
    }
    // A solid box: its six faces.
    void box(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, i32 tag = 0, i32 object = -1)
    {
        floor(x0, z0, x1, z1, y0, tag, object);
        floor(x0, z0, x1, z1, y1, tag, object);
        f32 p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                       {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        quad(p[0], p[1], p[2], p[3], tag, object);
        quad(p[4], p[5], p[6], p[7], tag, object);
        quad(p[0], p[3], p[7], p[4], tag, object);
        quad(p[1], p[2], p[6], p[5], tag, object);
    }
    // A level object (collision objects are in its own space, placed at pos).
    u32 object(i32 x, i32 y, i32 z)
    {
        LevelObject o{};
        o.pos[0] = x;
        o.pos[1] = y;
        o.pos[2] = z;
        objects.push_back(o);
        return (u32)objects.size() - 1;
    }
    Status build(Arena *arena, CollisionWorld *world, u32 solid = 0xffffffffu)
    {
        file.objects = objects.data();
        file.object_count = (u32)objects.size();
        CollisionSource src{positions.data(), 3, (u32)(positions.size() / 3), ranges.data(), (u32)ranges.size()};
        return collision_build_from(&src, &file, solid, arena, world);
    }
};
