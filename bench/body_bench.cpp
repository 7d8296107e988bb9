// A body's move per frame against a level of a few thousand triangles: a
// bumpy floor of quads with pillars standing on it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/arena.h"
#include "world/body.h"
#include "world/collision.h"

struct BenchLevel {
    std::vector<f32> pos;
    std::vector<CollisionRange> ranges;
    void tri(f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz, f32 cx, f32 cy, f32 cz)
    {
        f32 v[9] = {ax, ay, az, bx, by, bz, cx, cy, cz};
        pos.insert(pos.end(), v, v + 9);
    }
};

static f32 bump(int i, int j)
{
    return 4.0f * std::sin(i * 0.7f) * std::cos(j * 0.9f);
}

// side x side floor quads of 64 units, and a pillar every eighth cell.
static void build(BenchLevel *lv, int side)
{
    const f32 q = 64;
    for (int i = 0; i < side; i++) {
        for (int j = 0; j < side; j++) {
            f32 x0 = i * q, z0 = j * q, x1 = x0 + q, z1 = z0 + q;
            lv->tri(x0, bump(i, j), z0, x1, bump(i + 1, j), z0, x1, bump(i + 1, j + 1), z1);
            lv->tri(x0, bump(i, j), z0, x1, bump(i + 1, j + 1), z1, x0, bump(i, j + 1), z1);
            if (i % 8 == 4 && j % 8 == 4) {
                f32 a = x0 + 16, b = x1 - 16, c = z0 + 16, d = z1 - 16, top = -200;
                lv->tri(a, 0, c, b, 0, c, b, top, c);
                lv->tri(a, 0, c, b, top, c, a, top, c);
                lv->tri(a, 0, d, b, 0, d, b, top, d);
                lv->tri(a, 0, d, b, top, d, a, top, d);
                lv->tri(a, 0, c, a, 0, d, a, top, d);
                lv->tri(a, 0, c, a, top, d, a, top, c);
                lv->tri(b, 0, c, b, 0, d, b, top, d);
                lv->tri(b, 0, c, b, top, d, b, top, c);
            }
        }
    }
    lv->ranges.push_back({0, (u32)(lv->pos.size() / 3), 0, -1});
}

static void BM_BodyMove(benchmark::State &state)
{
    BenchLevel lv;
    build(&lv, (int)state.range(0));
    Arena arena;
    arena_init(&arena, 0);
    LevelFile file{};
    CollisionSource src{lv.pos.data(), 3, (u32)(lv.pos.size() / 3), lv.ranges.data(), (u32)lv.ranges.size()};
    CollisionWorld world;
    if (collision_build_from(&src, &file, 0, &arena, &world) != STATUS_OK) {
        state.SkipWithError("collision build failed");
        return;
    }
    const f32 centre = state.range(0) * 32.0f;
    f32 start[3] = {centre, -10, centre};
    Body body;
    body_init(&body, start, 0.3f);
    MoverStats stats{60, 50, 10, 10, 0};
    MoveInput in{};
    in.forward = 1;
    u32 frame = 0;
    for (auto _ : state) {
        BodyMoveResult r;
        // Wander in a slow circle so the body meets floor, bumps and pillars.
        body.yaw = 0.3f + (f32)(frame++ % 2000) * 0.00314f;
        body_move(&body, &stats, &world, &in, 16, &r);
        benchmark::DoNotOptimize(body.x);
    }
    state.counters["triangles"] = (double)world.triangle_count;
    arena_free(&arena);
}
BENCHMARK(BM_BodyMove)->Arg(40)->Arg(64);

BENCHMARK_MAIN();
