// The 3-D view's costs on the largest level of the demo installation (the
// one whose mesh has the most vertices): loading it into the scene (file,
// mesh and renderer objects, with the programs built once beforehand), and
// a whole frame at 1280x960 as the game shows it (the view, the overlay
// pass and the swap) beside a frame that only clears and swaps and beside a
// floor that draws the same views with a shader of this program's own that
// only samples the textures; the play frame with the HUD over the view;
// and the same level lit by 64 lights beside 8. Every frame ends with a one-pixel
// read so the time covers the GL work, not only its queueing; the ratios to
// the references close the report. Needs a display with OpenGL 3.3
// (llvmpipe under Xvfb is fine).
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/arena.h"
#include "frontend/hud.h"
#include "gamedata/levels_txt.h"
#include "ratio_reporter.h"
#include "render/gl.h"
#include "render/overlay.h"
#include "render/scene.h"
#include "render/shaders.h"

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
    RenderPrograms programs;
    RenderPrograms floor_programs;  // the views with textures only
    Overlay *overlay;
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
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Shown, as the game's window is, so the swap really copies the frame out.
    b.window = SDL_CreateWindow("render_bench", BENCH_W, BENCH_H, SDL_WINDOW_OPENGL);
    if (!b.window) return false;
    b.context = SDL_GL_CreateContext(b.window);
    const char *missing = nullptr;
    if (!b.context || !gl_load_functions(lookup, &missing)) return false;
    SDL_GL_SetSwapInterval(0);
    if (!render_programs_build(&b.programs) || overlay_create(&b.overlay) != STATUS_OK) return false;
    // The floor: the game's vertex shaders (and sky) with a fragment shader
    // that only samples the texture (or takes the colour) and drops the
    // see-through texels, as the lit one does; no light, distance or fog.
    static const char *const FLOOR_FRAGMENT =
        "#version 330 core\n"
        "in vec2 v_uv;\n"
        "uniform sampler2D u_tex;\n"
        "uniform int u_textured;\n"
        "uniform vec4 u_color;\n"
        "out vec4 frag_color;\n"
        "void main()\n"
        "{\n"
        "    vec4 c = u_textured != 0 ? texture(u_tex, v_uv) : u_color;\n"
        "    if (c.a < 0.5) discard;\n"
        "    frag_color = vec4(c.rgb, 1.0);\n"
        "}\n";
    if (!gl_build_render_program(&b.floor_programs.main, GL_MAIN_VERTEX_SHADER, FLOOR_FRAGMENT) ||
        !gl_build_render_program(&b.floor_programs.sprite, GL_SPRITE_VERTEX_SHADER, FLOOR_FRAGMENT) ||
        !gl_build_sky_program(&b.floor_programs.sky))
        return false;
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
        scene.programs = &b.programs;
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
static bool load_largest(benchmark::State &state, RenderSettings *settings, LevelScene *scene,
                         const RenderPrograms *programs = &g_bench.programs)
{
    BenchGl &b = g_bench;
    render_settings_default(settings);
    scene->programs = programs;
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
    scene.programs = &b.programs;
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
        if (render_create(&scene.mesh, &scene.level, nullptr, &g_bench.programs, &r) != STATUS_OK) state.SkipWithError("renderer");
        sync_gl();
        render_destroy(r);
    }
    scene_unload(&scene);
}

// What ends every frame of the game: the overlay pass (empty in a plain
// play frame), the swap, and here the read that waits for it.
static void finish_frame()
{
    overlay_present(g_bench.overlay, BENCH_W, BENCH_H);
    SDL_GL_SwapWindow(g_bench.window);
    sync_gl();
}

// The views every frame benchmark draws, in turn: the start looking round
// in even steps, so two benchmarks of as many frames draw the same views.
constexpr u32 BENCH_VIEWS = 16;
constexpr u32 BENCH_FRAMES = 64;

static void run_frames(benchmark::State &state, LevelScene *scene, const RenderSettings *settings)
{
    Camera start{0, 0, 0, 0, 0, 0.9272935f};
    scene_start_position(scene, -1, &start);
    u32 frame = 0;
    for (auto _ : state) {
        Camera camera = start;
        camera.yaw += (f32)(frame % BENCH_VIEWS) * 6.2831853f / BENCH_VIEWS;
        render_draw_view_full(scene->renderer, &camera, settings, BENCH_W, BENCH_H, (f64)(frame % BENCH_VIEWS) / 60);
        finish_frame();
        frame++;
    }
}

static void BM_Frame(benchmark::State &state)
{
    RenderSettings settings;
    LevelScene scene{};
    if (!load_largest(state, &settings, &scene)) return;
    settings.classic = (u8)state.range(0);
    run_frames(state, &scene, &settings);
    scene_unload(&scene);
}

// The same views drawn with the floor's programs: what the lit view costs
// above sampling its textures.
static void BM_FrameFloor(benchmark::State &state)
{
    RenderSettings settings;
    LevelScene scene{};
    if (!load_largest(state, &settings, &scene, &g_bench.floor_programs)) return;
    run_frames(state, &scene, &settings);
    scene_unload(&scene);
}

// The play frame as the loop draws it while only the view changes: the HUD
// of the demo installation on the canvas, a stand-in for the face, (settled, so the view leaves the
// rows it covers opaquely unshaded), the view, the overlay blended over it.
static void BM_FrameHud(benchmark::State &state)
{
    BenchGl &b = g_bench;
    RenderSettings settings;
    LevelScene scene{};
    if (!load_largest(state, &settings, &scene)) return;
    Hud hud{};
    hud_load(&hud, b.res);
    if (!hud.panel) {
        state.SkipWithError("the demo installation has no HUD panel");
        scene_unload(&scene);
        return;
    }
    overlay_clear(b.overlay);
    // The face well filled opaquely, as the character's face fills it in
    // play (the bench has no character to dress).
    overlay_fill_rect(b.overlay, 0, HUD_TOP, 149, OVERLAY_HEIGHT - HUD_TOP, 0x402818FFu);
    hud_draw(&hud, b.overlay, nullptr, 0);
    overlay_settle(b.overlay);
    scene.renderer->covered_rows = overlay_covered_rows(b.overlay, BENCH_W, BENCH_H);
    state.counters["covered_rows"] = scene.renderer->covered_rows;
    run_frames(state, &scene, &settings);
    overlay_clear(b.overlay);
    overlay_settle(b.overlay);
    scene_unload(&scene);
}

// The largest level again with n lights of the demo's kind spread over it,
// its renderer made anew for them.
static void BM_FrameLights(benchmark::State &state)
{
    RenderSettings settings;
    LevelScene scene{};
    if (!load_largest(state, &settings, &scene)) return;
    const LevelMesh *m = &scene.mesh;
    std::mt19937 rng(11);
    std::vector<LevelLight> lights((size_t)state.range(0));
    for (LevelLight &l : lights) {
        l = LevelLight{};
        for (int k = 0; k < 3; k++) {
            f32 span = m->bbox_max[k] - m->bbox_min[k];
            l.pos[k] = (i32)(m->bbox_min[k] + span * (f32)(rng() % 1000) / 1000.0f);
        }
        l.radius = 640;
        l.brightness = 26;
    }
    LevelFile level = scene.level;
    level.lights = lights.data();
    level.light_count = (u32)lights.size();
    render_destroy(scene.renderer);
    scene.renderer = nullptr;
    if (render_create(&scene.mesh, &level, nullptr, &g_bench.programs, &scene.renderer) != STATUS_OK) {
        state.SkipWithError("renderer");
        scene_unload(&scene);
        return;
    }
    run_frames(state, &scene, &settings);
    scene_unload(&scene);
}

// Entering the level again: the load and its first frame, with the
// programs of the run (bench/report.py runs it with the driver's shader
// cache off, so nothing is compiled but what the renderer asks for).
static void BM_LevelFirstFrame(benchmark::State &state)
{
    BenchGl &b = g_bench;
    RenderSettings settings;
    render_settings_default(&settings);
    LevelScene scene{};
    scene.programs = &b.programs;
    auto enter = [&]() {
        if (scene_load_level(&scene, b.res, &b.vfs, b.largest->file, b.largest, 0, &settings, nullptr, 0) !=
            STATUS_OK)
            return false;
        Camera camera{0, 0, 0, 0, 0, 0.9272935f};
        scene_start_position(&scene, -1, &camera);
        render_draw_view_full(scene.renderer, &camera, &settings, BENCH_W, BENCH_H, 0);
        finish_frame();
        return true;
    };
    // Once before timing: the driver translates a program on its first
    // draw, once for the run, as it does on the game's first level.
    bool ok = enter();
    for (auto _ : state)
        if (!ok || !(ok = enter())) state.SkipWithError("level did not load");
    scene_unload(&scene);
}

// The reference: a frame that only clears the window and swaps.
static void BM_ClearSwap(benchmark::State &state)
{
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, BENCH_W, BENCH_H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(g_bench.window);
        sync_gl();
    }
}

BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererCreate)->Unit(benchmark::kMillisecond);
// The CPU time is the whole process's, the GL driver's threads included: on
// a software renderer it is the frame's work, whatever else the machine runs.
BENCHMARK(BM_LevelFirstFrame)->Unit(benchmark::kMillisecond);
// The frames run a fixed count, every view as often: the count that follows
// the process's CPU time would give a handful of frames on a busy machine.
BENCHMARK(BM_ClearSwap)->Iterations(BENCH_FRAMES)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("classic")
    ->Iterations(BENCH_FRAMES)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameFloor)->Iterations(BENCH_FRAMES)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameHud)->Iterations(BENCH_FRAMES)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameLights)
    ->Arg(8)
    ->Arg(64)
    ->ArgName("lights")
    ->Iterations(BENCH_FRAMES)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!bench_setup()) {
        fprintf(stderr, "render_bench: no GL 3.3 window or no demo installation: %s\n", SDL_GetError());
        return 1;
    }
    RatioReporter reporter({{"BM_Frame/classic:0", "BM_ClearSwap"},
                            {"BM_Frame/classic:1", "BM_ClearSwap"},
                            {"BM_FrameFloor", "BM_ClearSwap"},
                            {"BM_FrameHud", "BM_ClearSwap"},
                            {"BM_Frame/classic:0", "BM_FrameFloor"},
                            {"BM_FrameHud", "BM_FrameFloor"},
                            {"BM_FrameLights/lights:64", "BM_FrameLights/lights:8"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
