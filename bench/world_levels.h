// Levels for the world's benchmarks: the demo installation's levels loaded
// as the scene loader builds them (without a renderer), and a generated
// level of a given size: a bumpy floor of quads with pillars, walled in,
// and small movable boxes scattered outside a clearing in its middle.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "core/arena.h"
#include "core/strings.h"
#include "gamedata/resources.h"
#include "render/level_mesh.h"
#include "render/scene.h"
#include "world/collision.h"

// A demo level's scene: objects with logic that moves them keep their own
// space. False when it cannot be read.
static inline bool bench_load_demo_level(ResourceManager *res, const char *name, LevelScene *scene)
{
    memset(scene, 0, sizeof *scene);
    arena_init(&scene->arena, 0);
    u8 *bytes = nullptr;
    u64 length = 0;
    if (res_read_file(res, name, &scene->arena, &bytes, &length) != STATUS_OK) return false;
    if (kv6_parse_level(bytes, length, &scene->arena, &scene->level) != STATUS_OK) return false;
    u8 *movable = (u8 *)arena_alloc(&scene->arena, scene->level.object_count + 1, 1);
    for (u32 i = 0; i < scene->level.object_count; i++) {
        ObjectLogic logic;
        movable[i] = kv6_parse_logic(&scene->level.objects[i].raw, &scene->arena, &logic) == STATUS_OK &&
                     (logic.ctrl_count || logic.link_count);
    }
    if (mesh_build(res, &scene->level, movable, &scene->arena, &scene->mesh) != STATUS_OK) return false;
    scene->jumper_object = scene->first_item_object = -1;
    scene->has_water = scene->level.water != 0;
    scene->water_height = (f32)scene->level.water;
    scene->loaded = 1;
    return true;
}

// The names of the demo's levels: the archive's and the open-air one that
// lies loose beside it.
static inline std::vector<std::string> bench_demo_level_names(ResourceManager *res)
{
    std::vector<std::string> names;
    KvaArchive *levels = res_archive_for(res, "x.kv6");
    for (u32 i = 0; levels && i < levels->entry_count; i++) {
        const char *entry = levels->entries[i].name;
        const char *dot = strrchr(entry, '.');
        if (dot && ascii_casecmp(dot, ".kv6") == 0) names.push_back(entry);
    }
    names.push_back("l1shore.kv6");
    return names;
}

// The demo level with the most mesh vertices, "" when none loads.
static inline std::string bench_largest_demo_level(ResourceManager *res)
{
    std::string best;
    u32 most = 0;
    for (const std::string &name : bench_demo_level_names(res)) {
        LevelScene scene;
        if (bench_load_demo_level(res, name.c_str(), &scene) && scene.mesh.vertex_count > most) {
            most = scene.mesh.vertex_count;
            best = name;
        }
        arena_free(&scene.arena);
    }
    return best;
}

struct BenchLevel {
    std::vector<f32> pos;
    std::vector<CollisionRange> ranges;
    std::vector<LevelObject> objects;
    LevelFile file{};
    f32 size = 0;  // the floor spans 0 .. size in x and z
    void tri(f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz, f32 cx, f32 cy, f32 cz)
    {
        f32 v[9] = {ax, ay, az, bx, by, bz, cx, cy, cz};
        pos.insert(pos.end(), v, v + 9);
    }
    // An upright box from the floor to top (negative: up), of its four sides
    // and its lid.
    void pillar(f32 x0, f32 z0, f32 x1, f32 z1, f32 top)
    {
        tri(x0, 0, z0, x1, 0, z0, x1, top, z0);
        tri(x0, 0, z0, x1, top, z0, x0, top, z0);
        tri(x0, 0, z1, x1, 0, z1, x1, top, z1);
        tri(x0, 0, z1, x1, top, z1, x0, top, z1);
        tri(x0, 0, z0, x0, 0, z1, x0, top, z1);
        tri(x0, 0, z0, x0, top, z1, x0, top, z0);
        tri(x1, 0, z0, x1, 0, z1, x1, top, z1);
        tri(x1, 0, z0, x1, top, z1, x1, top, z0);
        tri(x0, top, z0, x1, top, z0, x1, top, z1);
        tri(x0, top, z0, x1, top, z1, x0, top, z1);
    }
};

static inline f32 bench_bump(int i, int j)
{
    return 4.0f * std::sin(i * 0.7f) * std::cos(j * 0.9f);
}

// side x side floor quads of 64 units with a pillar 200 high every eighth
// cell, walls 400 high around it, and `objects` boxes 40 x 60 x 20 turned
// every way, none within `clearing` of the middle. About 2 x side^2 static
// triangles.
static inline void bench_generate_level(BenchLevel *lv, int side, u32 objects, f32 clearing)
{
    const f32 q = 64;
    lv->size = side * q;
    for (int i = 0; i < side; i++) {
        for (int j = 0; j < side; j++) {
            f32 x0 = i * q, z0 = j * q, x1 = x0 + q, z1 = z0 + q;
            lv->tri(x0, bench_bump(i, j), z0, x1, bench_bump(i + 1, j), z0, x1, bench_bump(i + 1, j + 1), z1);
            lv->tri(x0, bench_bump(i, j), z0, x1, bench_bump(i + 1, j + 1), z1, x0, bench_bump(i, j + 1), z1);
            f32 cx = x0 - lv->size / 2, cz = z0 - lv->size / 2;
            if (i % 8 == 4 && j % 8 == 4 && cx * cx + cz * cz > 300.0f * 300.0f) lv->pillar(x0 + 16, z0 + 16, x1 - 16, z1 - 16, -200);
        }
    }
    const f32 s = lv->size, h = -400;
    lv->tri(0, 0, 0, s, 0, 0, s, h, 0);
    lv->tri(0, 0, 0, s, h, 0, 0, h, 0);
    lv->tri(0, 0, s, s, 0, s, s, h, s);
    lv->tri(0, 0, s, s, h, s, 0, h, s);
    lv->tri(0, 0, 0, 0, 0, s, 0, h, s);
    lv->tri(0, 0, 0, 0, h, s, 0, h, 0);
    lv->tri(s, 0, 0, s, 0, s, s, h, s);
    lv->tri(s, 0, 0, s, h, s, s, h, 0);
    lv->ranges.push_back({0, (u32)(lv->pos.size() / 3), 0, -1});
    u32 seed = 7;
    auto rnd = [&](f32 lo, f32 hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * (f32)((seed >> 8) & 0xffff) / 65535.0f;
    };
    for (u32 k = 0; k < objects; k++) {
        f32 x, z;
        do {
            x = rnd(100, s - 100);
            z = rnd(100, s - 100);
        } while ((x - s / 2) * (x - s / 2) + (z - s / 2) * (z - s / 2) < clearing * clearing);
        LevelObject o{};
        o.pos[0] = (i32)x;
        o.pos[1] = 0;
        o.pos[2] = (i32)z;
        o.angles[1] = (i32)rnd(0, 2047);
        lv->objects.push_back(o);
        u32 first = (u32)(lv->pos.size() / 3);
        BenchLevel box;
        box.pillar(-20, -10, 20, 10, -60);
        lv->pos.insert(lv->pos.end(), box.pos.begin(), box.pos.end());
        lv->ranges.push_back({first, (u32)(box.pos.size() / 3), 1, (i32)k});
    }
}

static inline Status bench_build(BenchLevel *lv, Arena *arena, CollisionWorld *world)
{
    lv->file.objects = lv->objects.data();
    lv->file.object_count = (u32)lv->objects.size();
    CollisionSource src{lv->pos.data(), 3, (u32)(lv->pos.size() / 3), lv->ranges.data(), (u32)lv->ranges.size()};
    return collision_build_from(&src, &lv->file, lv->file.object_count, arena, world);
}
