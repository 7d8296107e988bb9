// The monster pass per frame on the demo's largest level: 16 and 64
// monsters around the player noticing it, walking at it over the level and
// fighting, through the frame's combat pass at 60 frames a second of game
// time (no drawing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "world/play.h"
#include "world_levels.h"

// Times combat_frame together with the building of its context, against a clock that moves only
// when the timed loop adds a frame to g_bench_ns. main picks the level and registers the
// benchmark; BM_MonsterPass then loads the scene, starts the level, places the monsters, runs the
// frames and frees what it set up. The scene, world and monsters are statics, so a later call
// meets what the one before left in them.
static u64 g_bench_ns = 0;
static u64 bench_ticks_ns()
{
    return g_bench_ns;
}

static ResourceManager *g_res = nullptr;
static std::string g_level;

static CreatureTable bench_creatures()
{
    CreatureTable t{};
    for (u32 k = 0; k < GX_CREATURE_KINDS; k++) {
        CreatureKind &c = t.kinds[k];
        snprintf(c.name, sizeof c.name, "Kind%u", k);
        // All eight stats of a kind are equal and differ between kinds: kind 3 gets 43 in each.
        for (i32 a = 0; a < 8; a++) c.stats[a] = 40 + (i32)k;
        c.values[0] = 40;
        c.values[1] = 1000000;  // nothing dies while it is measured
        c.values[3] = 1;
        c.value124 = 40;
        i32 lo = 1, hi = 3;
        memcpy(c.block126 + 12, &lo, 4);
        memcpy(c.block126 + 16, &hi, 4);
    }
    for (u32 i = 0; i < GX_CREATURE_IDS; i++) t.ids[i] = 1 + i;
    return t;
}

static void BM_MonsterPass(benchmark::State &state)
{
    static LevelScene scene;
    static Camera camera;
    static RenderSettings settings;
    static PlayWorld world;
    static MonsterSystem monsters;
    static Character character;
    if (!bench_load_demo_level(g_res, g_level.c_str(), &scene)) {
        state.SkipWithError("cannot load the level");
        return;
    }
    // Clears the pointers and state of an earlier call before the world is wired up again.
    memset(&world, 0, sizeof world);
    world.scene = &scene;
    world.camera = &camera;
    world.render_settings = &settings;
    world.ticks_ns = bench_ticks_ns;
    CreatureTable table = bench_creatures();
    monsters_load_tables(&monsters, &table, 1);
    world.monsters = &monsters;
    player_reset_defaults(&character);
    character.health = character.health_max = 1 << 30;
    world.character = &character;
    const char *failed = "";
    if (play_level_start(&world, g_level.c_str(), -1, 0, nullptr, 0, &failed) != STATUS_OK) {
        state.SkipWithError(failed);
        return;
    }
    // A ring of monsters around the player, some near and some far.
    const u32 count = (u32)state.range(0);
    // Needs the started level, for the player's position and the collision world. Angles are even
    // and the radius cycles from 150 to 590 in steps of 40: monster 13 of 16 stands 13/16 of a
    // turn round at 190.
    for (u32 i = 0; i < count; i++) {
        f32 a = (f32)i * 6.2831855f / (f32)count, r = 150.0f + 40.0f * (f32)(i % 12);
        f32 p[3] = {world.body.x + sinf(a) * r, world.body.y - 40.0f, world.body.z + cosf(a) * r};
        monster_create(&monsters, i % GX_CREATURE_KINDS, p, &world.collision);
    }
    PlayInput in{};
    const u64 frame_ns = 1000000000ull / 60;
    for (auto _ : state) {
        g_bench_ns += frame_ns;
        MonsterContext ctx;
        play_monster_context(&world, &ctx);
        // The whole milliseconds of a frame: 16,666,666 ns becomes 16.
        bool dropped = combat_frame(&monsters, &ctx, false, (u32)(frame_ns / 1000000));
        benchmark::DoNotOptimize(dropped);
    }
    (void)in;
    u32 near = 0;
    for (u32 i = 0; i < monsters.count; i++) {
        f32 dx = monsters.monsters[i].body.x - world.body.x, dz = monsters.monsters[i].body.z - world.body.z;
        // Counts by squared distance over the ground, height left out: offsets of 120 and 150 give
        // 36,900, under 40,000, so that monster is near.
        near += dx * dx + dz * dz < 200.0f * 200.0f;
    }
    state.counters["monsters"] = (double)monsters.count;
    state.counters["near_player"] = (double)near;
    // Detached first, so the world holds no pointer to freed monsters when play_kept_free_all
    // runs.
    world.monsters = nullptr;
    monsters_free(&monsters);
    play_kept_free_all(&world);
    arena_free(&scene.arena);
}

int main(int argc, char **argv)
{
    Vfs vfs;
    vfs_init(&vfs);
    if (vfs_mount_dir(&vfs, VM_DEMO_DIR) != STATUS_OK || res_manager_create(&vfs, &g_res) != STATUS_OK) {
        fprintf(stderr, "monsters_bench: no demo installation in %s\n", VM_DEMO_DIR);
        return 1;
    }
    g_level = bench_largest_demo_level(g_res);
    if (g_level.empty()) return 1;
    benchmark::RegisterBenchmark(("BM_MonsterPass/" + g_level).c_str(), BM_MonsterPass)->Arg(16)->Arg(64);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    res_manager_free(g_res);
    return 0;
}
