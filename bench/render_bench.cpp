// The 3-D view's costs on the largest level of the demo installation (the
// one whose mesh has the most vertices): loading it into the scene (file,
// mesh and renderer objects), and the mean time of a frame at 1280x960
// beside an empty clear of the same window. Every frame ends with a
// one-pixel read so the time covers the GL work, not only its queueing.
// Needs a display with OpenGL 3.3 (llvmpipe under Xvfb is fine).
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <cstdio>
#include <string>

#include "core/arena.h"
#include "gamedata/levels_txt.h"
#include "render/gl.h"
#include "render/scene.h"

#ifndef VM_DEMO_DIR
#error "VM_DEMO_DIR names the demo installation"
#endif

static constexpr int BENCH_W = 1280;
static constexpr int BENCH_H = 960;

struct BenchGl {
    SDL_Window *window;
    SDL_GLContext context;
    Vfs vfs;
    ResourceManager *res;
    Arena arena;
    LevelsTxt list;
    const LevelsTxtEntry *largest;
    bool ok;
};

static BenchGl g_bench;

static void *lookup(const char *name)
{
    return (void *)SDL_GL_GetProcAddress(name);
}

static void sync_gl()
{
    u8 p[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
}

static bool bench_setup()
{
    BenchGl &b = g_bench;
    if (!SDL_Init(SDL_INIT_VIDEO)) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    b.window = SDL_CreateWindow("render_bench", BENCH_W, BENCH_H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!b.window) return false;
    b.context = SDL_GL_CreateContext(b.window);
    const char *missing = nullptr;
    if (!b.context || !gl_load_functions(lookup, &missing)) return false;
    SDL_GL_SetSwapInterval(0);
    vfs_init(&b.vfs);
    if (vfs_mount_dir(&b.vfs, VM_DEMO_DIR) != STATUS_OK || res_manager_create(&b.vfs, &b.res) != STATUS_OK)
        return false;
    arena_init(&b.arena, 0);
    u8 *text = nullptr;
    u64 length = 0;
    if (vfs_read_all(&b.vfs, "GAMEDATA/LEVELS.TXT", &b.arena, &text, &length) != STATUS_OK ||
        levels_txt_parse((const char *)text, length, &b.arena, &b.list) != STATUS_OK)
        return false;
    u32 most = 0;
    for (u32 i = 0; i < b.list.count; i++) {
        LevelScene scene{};
        RenderSettings settings;
        render_settings_default(&settings);
        const LevelsTxtEntry *e = &b.list.entries[i];
        if (scene_load_level(&scene, b.res, &b.vfs, e->file, e, 0, &settings, nullptr, 0) != STATUS_OK) continue;
        if (!b.largest || scene.mesh.vertex_count > most) {
            most = scene.mesh.vertex_count;
            b.largest = e;
        }
        scene_unload(&scene);
    }
    if (b.largest) fprintf(stderr, "largest demo level: %s, %u vertices\n", b.largest->file, most);
    return b.largest != nullptr;
}

// The largest demo level loaded with the default settings; false (the
// benchmark skipped) when it does not load.
static bool load_largest(benchmark::State &state, RenderSettings *settings, LevelScene *scene)
{
    BenchGl &b = g_bench;
    render_settings_default(settings);
    if (scene_load_level(scene, b.res, &b.vfs, b.largest->file, b.largest, 0, settings, nullptr, 0) != STATUS_OK) {
        state.SkipWithError("level did not load");
        return false;
    }
    return true;
}

static void BM_SceneLoad(benchmark::State &state)
{
    BenchGl &b = g_bench;
    RenderSettings settings;
    render_settings_default(&settings);
    LevelScene scene{};
    for (auto _ : state) {
        Status st = scene_load_level(&scene, b.res, &b.vfs, b.largest->file, b.largest, 0, &settings, nullptr, 0);
        if (st != STATUS_OK) state.SkipWithError(status_text(st));
        sync_gl();
    }
    state.counters["vertices"] = scene.mesh.vertex_count;
    scene_unload(&scene);
}

// The two parts of a load on their own: the mesh from the parsed level, and
// the renderer's GL objects from the mesh.
static void BM_MeshBuild(benchmark::State &state)
{
    BenchGl &b = g_bench;
    RenderSettings settings;
    LevelScene scene{};
    if (!load_largest(state, &settings, &scene)) return;
    Arena arena;
    arena_init(&arena, 0);
    for (auto _ : state) {
        LevelMesh mesh;
        if (mesh_build(b.res, &scene.level, nullptr, &arena, &mesh) != STATUS_OK) state.SkipWithError("mesh");
        benchmark::DoNotOptimize(mesh.vertex_count);
        arena_reset(&arena);
    }
    arena_free(&arena);
    scene_unload(&scene);
}

static void BM_RendererCreate(benchmark::State &state)
{
    RenderSettings settings;
    LevelScene scene{};
    if (!load_largest(state, &settings, &scene)) return;
    for (auto _ : state) {
        Renderer *r = nullptr;
        if (render_create(&scene.mesh, &scene.level, nullptr, &r) != STATUS_OK) state.SkipWithError("renderer");
        sync_gl();
        render_destroy(r);
    }
    scene_unload(&scene);
}

static void BM_Frame(benchmark::State &state)
{
    RenderSettings settings;
    LevelScene scene{};
    if (!load_largest(state, &settings, &scene)) return;
    settings.classic = (u8)state.range(0);
    Camera camera{0, 0, 0, 0, 0, 0.9272935f};
    scene_start_position(&scene, -1, &camera);
    f64 t = 0;
    for (auto _ : state) {
        render_draw_view_full(scene.renderer, &camera, &settings, BENCH_W, BENCH_H, t);
        sync_gl();
        t += 1.0 / 60;
    }
    scene_unload(&scene);
}

static void BM_EmptyClear(benchmark::State &state)
{
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, BENCH_W, BENCH_H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sync_gl();
    }
}

BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->ArgName("classic")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyClear)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!bench_setup()) {
        fprintf(stderr, "render_bench: no GL 3.3 window or no demo installation: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
