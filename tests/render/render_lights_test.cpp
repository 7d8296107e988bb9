// Each draw lit only by the lights that reach it, the view's culling, and
// the programs built once: the choice of lights against boxes and spheres,
// the frustum's test, and the demo's levels drawn the same as with every
// light on every draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/arena.h"
#include "gamedata/levels_txt.h"
#include "render/render_local.h"
#include "render/scene.h"
#include "support/gl_window.h"

namespace {

std::vector<i32> indices(const RenderLightSet &set)
{
    return std::vector<i32>(set.index, set.index + set.count);
}

TEST(RenderLights, ThoseThatReachTheDrawNearestFirstPastTheBound)
{
    std::vector<RenderLight> lights = {
        {{0, 0, 0}, 100},      // 0: reaches the box's corner (86.6 away)
        {{500, 0, 0}, 100},    // 1: far off
        {{200, 55, 55}, 150},  // 2: 140 from the box's face
        {{55, 55, 55}, 1},     // 3: inside the box, however small
        {{55, 205, 55}, 140},  // 4: 145 from the top, just short
    };
    Renderer r{};
    r.lights = lights.data();
    r.light_count = (i32)lights.size();
    const f32 lo[3] = {50, 50, 50}, hi[3] = {60, 60, 60};
    RenderLightSet set{};
    u32 dropped = 0;
    render_lights_for_box(&r, lo, hi, &set, &dropped);
    EXPECT_EQ(indices(set), (std::vector<i32>{0, 2, 3}));
    EXPECT_EQ(dropped, 0u);
    const f32 centre[3] = {55, 55, 55};
    render_lights_for_sphere(&r, centre, 10, &set);
    EXPECT_EQ(indices(set), (std::vector<i32>{0, 2, 3, 4})) << "the sphere reaches 5 further up";

    // Twenty lights that all reach: the sixteen nearest stay, in the
    // level's order, and the four farthest are counted as dropped.
    lights.clear();
    for (int i = 0; i < 20; i++) lights.push_back({{55.0f + (i % 2 ? 1 : -1) * (f32)(100 + 10 * i), 55, 55}, 1000});
    r.lights = lights.data();
    r.light_count = 20;
    render_lights_for_box(&r, lo, hi, &set, &dropped);
    std::vector<i32> nearest;
    for (int i = 0; i < GL_DRAW_LIGHTS; i++) nearest.push_back(i);
    EXPECT_EQ(indices(set), nearest);
    EXPECT_EQ(dropped, 4u);
}

TEST(RenderFrustum, SpheresOutsideTheViewAreLeftOut)
{
    Camera camera{0, 0, 0, 0, 0, 0.9272935f};  // at the origin, looking along +z
    f32 mvp[16];
    camera_view_projection(&camera, 4.0f / 3.0f, mvp);
    RenderFrustum f;
    render_frustum_from(mvp, &f);
    struct Case {
        const char *what;
        f32 c[3];
        f32 radius;
        bool seen;
    } cases[] = {
        {"ahead", {0, 0, 500}, 1, true},
        {"behind", {0, 0, -500}, 1, false},
        {"behind but reaching past the eye", {0, 0, -500}, 600, true},
        {"far off to the right", {3000, 0, 500}, 10, false},
        {"to the right, its edge in view", {400, 0, 500}, 100, true},  // the view's edge at x = 333
        {"past the far plane", {0, 0, 70000}, 100, false},
        {"above the view (y grows down)", {0, -2000, 500}, 10, false},
    };
    for (const Case &c : cases) EXPECT_EQ(render_sphere_visible(&f, c.c, c.radius), c.seen) << c.what;
}

typedef GlWindowTest<320, 240> DemoLightsTest;

// Every level of the demo loses no light to the bound, and each view looks
// exactly as it does when every draw is lit by every light of its level.
TEST_F(DemoLightsTest, DemoLevelsDrawAsWithEveryLight)
{
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
    ResourceManager *res = nullptr;
    ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
    Arena arena;
    arena_init(&arena, 0);
    u8 *text = nullptr;
    u64 length = 0;
    LevelsTxt list{};
    ASSERT_EQ(vfs_read_all(&vfs, "GAMEDATA/LEVELS.TXT", &arena, &text, &length), STATUS_OK);
    ASSERT_EQ(levels_txt_parse((const char *)text, length, &arena, &list), STATUS_OK);
    RenderPrograms programs{};
    ASSERT_TRUE(render_programs_build(&programs));
    LevelScene scene{};
    scene.programs = &programs;
    u32 levels = 0;
    std::vector<u8> chosen(320 * 240 * 4), every(chosen.size());
    for (u32 i = 0; i < list.count; i++) {
        const LevelsTxtEntry *e = &list.entries[i];
        RenderSettings s;
        render_settings_default(&s);
        if (scene_load_level(&scene, res, &vfs, e->file, e, 0, &s, nullptr, 0) != STATUS_OK) continue;
        SCOPED_TRACE(e->file);
        levels++;
        Renderer *r = scene.renderer;
        EXPECT_EQ(r->main_program.program, programs.main.program) << "the run's programs, not the level's own";
        EXPECT_EQ(r->lights_dropped, 0u);
        ASSERT_LE(r->light_count, GL_DRAW_LIGHTS) << "every light fits one draw for the comparison";
        Camera camera{0, 0, 0, 0, 0, 0.9272935f};
        scene_start_position(&scene, -1, &camera);
        for (int view = 0; view < 4; view++) {
            camera.yaw = view * 1.5707964f;
            for (u8 vertex_light : {0, 1}) {
                s.vertex_lighting = vertex_light;
                render_draw_view_full(r, &camera, &s, 320, 240, 0.5);
                glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, chosen.data());
                // Every light on every draw: the sets of the static cells and
                // the flats filled, and the lights chosen per frame (objects,
                // water, sprites) made to reach everything.
                std::vector<RenderDraw> draws(r->draws, r->draws + r->draw_count);
                std::vector<LevelSprite> flats(r->level_sprites, r->level_sprites + r->level_sprite_count);
                std::vector<RenderLight> lights(r->lights, r->lights + r->light_count);
                RenderLightSet all{};
                all.count = r->light_count;
                for (i32 k = 0; k < r->light_count; k++) all.index[k] = k;
                for (u32 k = 0; k < r->draw_count; k++) r->draws[k].lights = all;
                for (u32 k = 0; k < r->level_sprite_count; k++) r->level_sprites[k].lights = all;
                for (i32 k = 0; k < r->light_count; k++) r->lights[k].radius = 1e9f;
                render_draw_view_full(r, &camera, &s, 320, 240, 0.5);
                glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, every.data());
                std::copy(draws.begin(), draws.end(), r->draws);
                std::copy(flats.begin(), flats.end(), r->level_sprites);
                std::copy(lights.begin(), lights.end(), r->lights);
                EXPECT_TRUE(chosen == every) << "view " << view << (vertex_light ? " lit at the vertices" : "");
            }
        }
    }
    EXPECT_GE(levels, 2u);
    scene_unload(&scene);
    EXPECT_NE(programs.main.program, 0u) << "the programs outlive the levels";
    render_programs_free(&programs);
    arena_free(&arena);
    res_manager_free(res);
    vfs_free(&vfs);
}

}  // namespace
