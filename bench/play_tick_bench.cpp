// The play tick per frame on each of the demo's levels (the largest is the
// one with the most triangles), with the player
// walking and turning in a slow circle so the body meets floors, walls and
// the level's moving things: the world's whole work for a frame of play
// (no drawing), at 60 frames a second of game time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/strings.h"
#include "gamedata/resources.h"
#include "render/level_mesh.h"
#include "world/play.h"

static u64 g_bench_ns = 0;
static u64 bench_ticks_ns()
{
    return g_bench_ns;
}

// The scene of a level as the scene loader builds it, without a renderer:
// objects with logic that moves them keep their own space.
static bool load_level(ResourceManager *res, const char *name, LevelScene *scene)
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

static ResourceManager *g_res = nullptr;

static void BM_PlayTick(benchmark::State &state, const char *name)
{
    static LevelScene scene;
    static Camera camera;
    static RenderSettings settings;
    static PlayWorld world;
    if (!load_level(g_res, name, &scene)) {
        state.SkipWithError("cannot load the level");
        return;
    }
    memset(&world, 0, sizeof world);
    world.scene = &scene;
    world.camera = &camera;
    world.render_settings = &settings;
    world.ticks_ns = bench_ticks_ns;
    const char *failed = "";
    if (play_level_start(&world, name, -1, 0, nullptr, 0, &failed) != STATUS_OK) {
        state.SkipWithError(failed);
        return;
    }
    PlayInput in{};
    in.forward = 1;
    in.turn_rate = 0.5f;
    u32 frame = 0;
    for (auto _ : state) {
        // Turning right for a while and left for a while: a wandering walk.
        in.turn_right = (frame / 200) % 2 == 0;
        in.turn_left = !in.turn_right;
        in.jump = frame % 300 < 20;
        g_bench_ns += 16666667ull;
        play_tick(&world, &in, 0.016666667);
        benchmark::DoNotOptimize(world.body.x);
        frame++;
    }
    state.counters["triangles"] = (double)world.collision.triangle_count;
    state.counters["controllers"] = (double)world.controllers.count;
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
    // The archive's levels and the open-air one that lies loose beside it.
    KvaArchive *levels = res_archive_for(g_res, "x.kv6");
    for (u32 i = 0; levels && i < levels->entry_count; i++) {
        const char *entry = levels->entries[i].name;
        const char *dot = strrchr(entry, '.');
        if (dot && ascii_casecmp(dot, ".kv6") == 0)
            benchmark::RegisterBenchmark((std::string("BM_PlayTick/") + entry).c_str(), BM_PlayTick, entry);
    }
    benchmark::RegisterBenchmark("BM_PlayTick/l1shore.kv6", BM_PlayTick, "l1shore.kv6");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    res_manager_free(g_res);
    vfs_free(&vfs);
    return 0;
}
