// The world's queries as the player and the monsters use them every frame:
// a body's 16 ms move, lines of sight of 500, 2,000 and 8,000 units, and a
// sphere's contacts, on the demo's largest level and on a generated level of
// about 100,000 triangles with 10 or 10,000 movable objects. A body that
// ends off its floor makes its figures worthless, so that is an error.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "world/body.h"
#include "world_levels.h"

struct BenchWorld {
    Arena arena;
    CollisionWorld world;
    f32 start[3];    // the feet of a body's start
    f32 spread;      // how far from the start the queries go
    f32 sight_y;     // the height of the lines of sight
    bool ok = false;
    std::unique_ptr<BenchLevel> level;  // the generated level's triangles stay alive
    LevelScene scene{};
};

static ResourceManager *g_res = nullptr;
static std::string g_demo_level;

static BenchWorld *demo_world()
{
    static BenchWorld w;
    static bool tried = false;
    if (tried) return w.ok ? &w : nullptr;
    tried = true;
    arena_init(&w.arena, 0);
    if (g_demo_level.empty() || !bench_load_demo_level(g_res, g_demo_level.c_str(), &w.scene)) return nullptr;
    if (collision_build(&w.scene.mesh, &w.scene.level, collision_solid_objects(&w.scene), &w.arena, &w.world) !=
        STATUS_OK)
        return nullptr;
    Camera camera{};
    scene_start_position(&w.scene, -1, &camera);
    w.start[0] = camera.x;
    w.start[1] = camera.y;
    w.start[2] = camera.z;
    w.spread = 600;
    w.sight_y = camera.y - 20;
    w.ok = true;
    return &w;
}

static BenchWorld *generated_world(u32 objects)
{
    static BenchWorld few, many;
    static bool tried_few = false, tried_many = false;
    BenchWorld &w = objects > 100 ? many : few;
    bool &tried = objects > 100 ? tried_many : tried_few;
    if (tried) return w.ok ? &w : nullptr;
    tried = true;
    arena_init(&w.arena, 0);
    w.level = std::make_unique<BenchLevel>();
    // Only the start is kept clear: the boxes stand along the walk and the
    // lines of sight, as objects do in a level.
    bench_generate_level(w.level.get(), 224, objects, 150);
    if (bench_build(w.level.get(), &w.arena, &w.world) != STATUS_OK) return nullptr;
    w.start[0] = w.level->size / 2;
    w.start[1] = 0;
    w.start[2] = w.level->size / 2;
    w.spread = w.level->size / 2 - 200;
    w.sight_y = -30;  // through the boxes, under the pillars' tops
    w.ok = true;
    return &w;
}

// Whether the body stands on a floor: a probe from its eye down finds one
// at its feet.
static bool on_a_floor(const CollisionWorld *world, const Body *body)
{
    f32 eye[3], below[3] = {body->x, body->y + 300, body->z}, f;
    i32 object, tag;
    body_eye(body, eye);
    if (!collision_floor_probe(world, eye, below, &f, &object, &tag)) return false;
    return std::fabs(eye[1] + f * (below[1] - eye[1]) - body->y) < 5;
}

static void BM_BodyMove(benchmark::State &state, BenchWorld *(*get)())
{
    BenchWorld *w = get();
    if (!w) {
        state.SkipWithError("no level");
        return;
    }
    Body body;
    body_init(&body, w->start, 0.3f);
    MoverStats stats{60, 50, 10, 10, 0};
    MoveInput in{};
    BodyMoveResult r;
    for (int i = 0; i < 100; i++) body_move(&body, &stats, &w->world, &in, 16, &r);  // down onto the floor
    in.forward = 1;
    u32 frame = 0;
    f64 walked = 0;
    for (auto _ : state) {
        // A slow circle: floors, bumps, pillars, walls and boxes.
        body.yaw = 0.3f + (f32)(frame++ % 4000) * 0.00314f;
        f32 x = body.x, z = body.z;
        body_move(&body, &stats, &w->world, &in, 16, &r);
        walked += std::hypot(body.x - x, body.z - z);
        f32 feet = body.y;
        benchmark::DoNotOptimize(feet);
    }
    if (!on_a_floor(&w->world, &body)) {
        state.SkipWithError("the body left its floor");
        return;
    }
    state.counters["triangles"] = (double)w->world.triangle_count;
    state.counters["objects"] = (double)w->world.object_count;
    state.counters["units_a_move"] = frame ? walked / frame : 0;
}

// A fixed list of starts and directions, the same for every run.
static f32 pick(u32 *seed, f32 lo, f32 hi)
{
    *seed = *seed * 1103515245u + 12345u;
    return lo + (hi - lo) * (f32)((*seed >> 8) & 0xffff) / 65535.0f;
}

static void BM_LineOfSight(benchmark::State &state, BenchWorld *(*get)())
{
    BenchWorld *w = get();
    if (!w) {
        state.SkipWithError("no level");
        return;
    }
    const f32 length = (f32)state.range(0);
    const u32 N = 256;
    std::vector<f32> lines(N * 6);
    u32 seed = 99;
    for (u32 i = 0; i < N; i++) {
        f32 yaw = pick(&seed, 0, 6.2831855f);
        f32 *l = &lines[i * 6];
        l[0] = w->start[0] + pick(&seed, -w->spread, w->spread) * 0.5f;
        l[1] = w->sight_y;
        l[2] = w->start[2] + pick(&seed, -w->spread, w->spread) * 0.5f;
        l[3] = l[0] + std::sin(yaw) * length;
        l[4] = w->sight_y;
        l[5] = l[2] + std::cos(yaw) * length;
    }
    u32 i = 0, hits = 0, n = 0;
    for (auto _ : state) {
        const f32 *l = &lines[(i++ % N) * 6];
        f32 f;
        i32 object;
        bool hit = collision_line_of_sight(&w->world, l, l + 3, &f, &object);
        hits += hit;
        n++;
        benchmark::DoNotOptimize(f);
    }
    state.counters["hit_share"] = n ? (double)hits / n : 0;
}

static void BM_SphereQuery(benchmark::State &state, BenchWorld *(*get)())
{
    BenchWorld *w = get();
    if (!w) {
        state.SkipWithError("no level");
        return;
    }
    const u32 N = 256;
    std::vector<f32> centres(N * 3);
    u32 seed = 5;
    for (u32 i = 0; i < N; i++) {
        centres[i * 3] = w->start[0] + pick(&seed, -w->spread, w->spread);
        centres[i * 3 + 1] = w->start[1] - 30;
        centres[i * 3 + 2] = w->start[2] + pick(&seed, -w->spread, w->spread);
    }
    CollisionContact contacts[32];
    u32 i = 0;
    u64 total = 0, n = 0;
    for (auto _ : state) {
        u32 count = collision_sphere_contacts(&w->world, &centres[(i++ % N) * 3], 40, contacts, 32);
        total += count;
        n++;
        benchmark::DoNotOptimize(count);
    }
    state.counters["contacts"] = n ? (double)total / n : 0;
}

static BenchWorld *few_objects()
{
    return generated_world(10);
}
static BenchWorld *many_objects()
{
    return generated_world(10000);
}

int main(int argc, char **argv)
{
    Vfs vfs;
    vfs_init(&vfs);
    if (vfs_mount_dir(&vfs, VM_DEMO_DIR) == STATUS_OK && res_manager_create(&vfs, &g_res) == STATUS_OK)
        g_demo_level = bench_largest_demo_level(g_res);
    if (!g_demo_level.empty()) fprintf(stderr, "largest demo level: %s\n", g_demo_level.c_str());
    struct {
        const char *name;
        BenchWorld *(*get)();
    } worlds[] = {{"demo", demo_world}, {"generated_10_objects", few_objects}, {"generated_10000_objects", many_objects}};
    for (const auto &w : worlds) {
        benchmark::RegisterBenchmark((std::string("BM_BodyMove/") + w.name).c_str(), BM_BodyMove, w.get);
        benchmark::RegisterBenchmark((std::string("BM_LineOfSight/") + w.name).c_str(), BM_LineOfSight, w.get)
            ->Arg(500)
            ->Arg(2000)
            ->Arg(8000);
        benchmark::RegisterBenchmark((std::string("BM_SphereQuery/") + w.name).c_str(), BM_SphereQuery, w.get);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_res) res_manager_free(g_res);
    return 0;
}
