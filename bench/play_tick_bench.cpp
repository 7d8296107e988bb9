// The play tick per frame on each of the demo's levels, with the player
// walking and turning in a slow circle so the body meets floors, walls and
// the level's moving things: the world's whole work for a frame of play (no
// drawing), at 60 frames a second of game time; and on the largest level at
// 30, 144 and 240 frames a second, where a frame moves the body over fewer
// or more of the solver's steps. A player who ends off the level's floors
// makes the figures worthless, so that is an error.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "world/play.h"
#include "world_levels.h"

static u64 g_bench_ns = 0;
static u64 bench_ticks_ns()
{
    return g_bench_ns;
}

static ResourceManager *g_res = nullptr;

static void BM_PlayTick(benchmark::State &state, std::string name)
{
    static LevelScene scene;
    static Camera camera;
    static RenderSettings settings;
    static PlayWorld world;
    const u32 rate = (u32)state.range(0);
    if (!bench_load_demo_level(g_res, name.c_str(), &scene)) {
        state.SkipWithError("cannot load the level");
        return;
    }
    memset(&world, 0, sizeof world);
    world.scene = &scene;
    world.camera = &camera;
    world.render_settings = &settings;
    world.ticks_ns = bench_ticks_ns;
    const char *failed = "";
    if (play_level_start(&world, name.c_str(), -1, 0, nullptr, 0, &failed) != STATUS_OK) {
        state.SkipWithError(failed);
        return;
    }
    PlayInput in{};
    in.forward = 1;
    in.turn_rate = 0.5f;
    const u64 frame_ns = 1000000000ull / rate;
    u32 frame = 0;
    for (auto _ : state) {
        // Turning right for a while and left for a while: a wandering walk,
        // with a jump now and then; the same path at every frame rate.
        u64 t = (u64)frame * frame_ns / 1000000;  // ms of the walk
        in.turn_right = (t / 3333) % 2 == 0;
        in.turn_left = !in.turn_right;
        in.jump = t % 5000 < 333;
        g_bench_ns += frame_ns;
        play_tick(&world, &in, (f64)frame_ns / 1e9);
        f32 feet = world.body.y;
        benchmark::DoNotOptimize(feet);
        frame++;
    }
    // Where the walk ended, once a jump in flight has come down: on a floor
    // of the level (or swimming in it).
    in = PlayInput{};
    for (int i = 0; i < 300; i++) {
        g_bench_ns += 10000000ull;
        play_tick(&world, &in, 0.01);
    }
    f32 eye[3], below[3] = {world.body.x, world.body.y + 300, world.body.z}, f;
    i32 object, tag;
    body_eye(&world.body, eye);
    bool floor = collision_floor_probe(&world.collision, eye, below, &f, &object, &tag);
    if (!world.body.swimming && (!floor || std::fabs(eye[1] + f * (below[1] - eye[1]) - world.body.y) > 5)) {
        fprintf(stderr, "%s: the player ended at %.1f %.1f %.1f\n", name.c_str(), world.body.x, world.body.y,
                world.body.z);
        state.SkipWithError("the player left the level's floors");
    } else {
        state.counters["triangles"] = (double)world.collision.triangle_count;
        state.counters["controllers"] = (double)world.controllers.count;
    }
    play_kept_free_all(&world);
    arena_free(&scene.arena);
}

int main(int argc, char **argv)
{
    Vfs vfs;
    vfs_init(&vfs);
    if (vfs_mount_dir(&vfs, VM_DEMO_DIR) != STATUS_OK || res_manager_create(&vfs, &g_res) != STATUS_OK) {
        fprintf(stderr, "play_tick_bench: no demo installation in %s\n", VM_DEMO_DIR);
        return 1;
    }
    for (const std::string &name : bench_demo_level_names(g_res))
        benchmark::RegisterBenchmark(("BM_PlayTick/" + name).c_str(), BM_PlayTick, name)->Arg(60);
    std::string largest = bench_largest_demo_level(g_res);
    if (!largest.empty())
        benchmark::RegisterBenchmark(("BM_PlayTick/largest/" + largest).c_str(), BM_PlayTick, largest)
            ->Arg(30)
            ->Arg(144)
            ->Arg(240);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    res_manager_free(g_res);
    return 0;
}
