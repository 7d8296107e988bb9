// The 3-D view on a real GL context: small purpose-built levels drawn into
// a 640x480 window, with chosen pixels checked against the colours the
// shading rules give (a small tolerance, never whole images).
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "core/log.h"
#include "render/scene.h"
#include "render/view_rect.h"
#include "render_level_fixture.h"
#include "support/capture.h"
#include "support/gl_window.h"

static const u16 RED = kvi_color16(31, 0, 0);
static const u16 GREEN = kvi_color16(0, 31, 0);
static const u16 YELLOW = kvi_color16(31, 31, 0);

static constexpr u32 BLUE_RGB = 0x0000FF;
static constexpr u32 RED_RGB = 0xFF0000;
static constexpr u32 GREEN_RGB = 0x00FF00;
static constexpr u32 YELLOW_RGB = 0xFFFF00;

struct TestLevel {
    TestFiles files;
    DemoKv6Level level{};
    LevelsTxtEntry entry{};
    bool has_entry = false;
    std::vector<RenderSprite> sprites;
    std::vector<const Image *> sprite_images;  // filled after loading
    std::vector<std::string> sprite_files;
};

// A red wall 1000 units ahead of the camera; movable when asked.
static void red_wall(TestLevel *t, bool movable)
{
    t->files.put("wall.3d", model3d_write(test_wall(200, model3d_color_id(RED))));
    t->level.models = {"wall"};
    DemoKv6Object o{0, 0, {0, 0, 1000}, {0, 0, 0}, 0, {}};
    if (movable) o.logic.push_back({"LINK", 1, {}, 2});
    t->level.objects.push_back(o);
}

static void sky_entry(TestLevel *t, const char *kind, const char *image)
{
    t->has_entry = true;
    snprintf(t->entry.file, sizeof t->entry.file, "t.kv6");
    snprintf(t->entry.kind, sizeof t->entry.kind, "%s", kind);
    snprintf(t->entry.image, sizeof t->entry.image, "%s", image);
}

struct Check {
    int x, y;
    u32 rgb;
    int tolerance;
};

struct PixelCase {
    const char *name;
    std::function<void(TestLevel *)> build;
    std::function<void(RenderSettings *, Camera *, LevelScene *)> adjust;
    i32 view_size;  // VIEW_SIZE_FULL: the whole window; or DRAW_PREVIEW, DRAW_INSET
    std::vector<Check> checks;
    f64 t = 0;  // the frame time, seconds
};

// The screen-size page's preview into (160, 120, 320, 240), and object 0
// alone in the window rectangle (100, 100, 200, 200).
constexpr i32 DRAW_PREVIEW = -1;
constexpr i32 DRAW_INSET = -2;

// The resource manager of the level being drawn, for the cases that look up
// pictures of their own.
static ResourceManager *g_case_resources;

// A 64x64 flat picture of four frames: red, green, yellow, blue.
static DemoKviImage four_frames(u16 rate)
{
    DemoKviImage img = test_image(64, 64, {RED, GREEN, YELLOW, kvi_color16(0, 0, 31)}, [](u16, u16) { return 0; });
    img.frames = 4;
    img.rate = rate;
    img.pixels.clear();
    for (u8 f = 0; f < 4; f++) img.pixels.insert(img.pixels.end(), 64 * 64, (u8)(2 * f));
    return img;
}

static void flat_level(TestLevel *t, u16 rate)
{
    t->files.put("anim.kvi", kvi_write({four_frames(rate)}, false));
    t->level.flats.push_back(DemoKv6Flat{0, "anim", {0, 0, 500}, 0, 0, 0, {}});
}

// A green wall at z 600 in front of the red movable one at z 1000.
static void two_walls(TestLevel *t)
{
    red_wall(t, true);
    t->files.put("near.3d", model3d_write(test_wall(100, model3d_color_id(GREEN))));
    t->level.models.push_back("near");
    t->level.objects.push_back(DemoKv6Object{0, 1, {0, 0, 600}, {0, 0, 0}, 0, {}});
}

static void draw_red_wall_model(LevelScene *s, u8 on_top)
{
    render_show_object(s->renderer, 0, 0);
    RenderModel m{};
    m.object = 0;
    const f32 at[3] = {0, 0, 1000};
    const i32 angles[3] = {0, 0, 0};
    mesh_object_placement(&m.placement, angles, at);
    m.on_top = on_top;
    ASSERT_EQ(render_set_models(s->renderer, &m, 1), STATUS_OK);
}

static const int CX = TEST_W / 2, CY = TEST_H / 2;

static const PixelCase PIXEL_CASES[] = {
    {"solid quad keeps its exact colour", [](TestLevel *t) { red_wall(t, false); }, nullptr, VIEW_SIZE_FULL,
     {{CX, CY, RED_RGB, 1}, {5, 5, BLUE_RGB, 1}}},
    {"back side is culled",
     [](TestLevel *t) { red_wall(t, false); },
     [](RenderSettings *, Camera *c, LevelScene *) {
         c->z = 2000;
         c->yaw = (f32)M_PI;
     },
     VIEW_SIZE_FULL, {{CX, CY, BLUE_RGB, 1}}},
    {"back side drawn without culling",
     [](TestLevel *t) { red_wall(t, false); },
     [](RenderSettings *s, Camera *c, LevelScene *) {
         c->z = 2000;
         c->yaw = (f32)M_PI;
         s->cull_back_faces = 0;
     },
     VIEW_SIZE_FULL, {{CX, CY, RED_RGB, 1}}},
    {"fog at half its range",
     [](TestLevel *t) { red_wall(t, false); },
     [](RenderSettings *s, Camera *, LevelScene *) {
         s->fog = 1;
         s->fog_start = 0;
         s->fog_end = 2000;
     },
     VIEW_SIZE_FULL, {{CX, CY, 0x800080, 2}}},
    {"past the fog's end nothing is drawn",
     [](TestLevel *t) { red_wall(t, false); },
     [](RenderSettings *s, Camera *, LevelScene *) {
         s->fog = 1;
         s->fog_start = 0;
         s->fog_end = 990;
         s->fog_color[2] = 0.5f;
     },
     VIEW_SIZE_FULL, {{CX, CY, 0x000080, 1}}},
    {"sky above the horizon, fog colour below it",
     [](TestLevel *t) {
         sky_entry(t, "N", "sky");
         t->files.put("sky.kvi", kvi_write({test_solid_image(32, 16, GREEN)}, false));
     },
     nullptr, VIEW_SIZE_FULL, {{CX, 5, GREEN_RGB, 2}, {CX, TEST_H - 5, BLUE_RGB, 2}}},
    {"hidden object vanishes",
     [](TestLevel *t) { red_wall(t, true); },
     [](RenderSettings *, Camera *, LevelScene *s) { render_show_object(s->renderer, 0, 0); }, VIEW_SIZE_FULL,
     {{CX, CY, BLUE_RGB, 1}}},
    {"shown movable object is drawn at its placement",
     [](TestLevel *t) { red_wall(t, true); },
     [](RenderSettings *, Camera *, LevelScene *s) {
         const f32 left[3] = {-300, 0, 1000};
         const i32 angles[3] = {0, 0, 0};
         render_set_object_transform(s->renderer, 0, left, angles);
     },
     VIEW_SIZE_FULL, {{CX, CY, BLUE_RGB, 1}, {CX - 144, CY, RED_RGB, 1}}},
    {"sprite shows its left half on the left",
     [](TestLevel *t) {
         t->files.put("spr.kvi", kvi_write({test_image(64, 64, {RED, GREEN}, [](u16 x, u16) { return x < 32 ? 0 : 1; })},
                                           false));
         t->sprite_files = {"spr"};
         t->sprites.push_back(RenderSprite{nullptr, 0, 0, 32, 500, 0});
     },
     nullptr, VIEW_SIZE_FULL, {{CX - 15, CY, RED_RGB, 2}, {CX + 15, CY, GREEN_RGB, 2}, {CX, CY - 50, BLUE_RGB, 1}}},
    {"mirrored sprite swaps its halves",
     [](TestLevel *t) {
         t->files.put("spr.kvi", kvi_write({test_image(64, 64, {RED, GREEN}, [](u16 x, u16) { return x < 32 ? 0 : 1; })},
                                           false));
         t->sprite_files = {"spr"};
         t->sprites.push_back(RenderSprite{nullptr, 0, 0, 32, 500, 1});
     },
     nullptr, VIEW_SIZE_FULL, {{CX - 15, CY, GREEN_RGB, 2}, {CX + 15, CY, RED_RGB, 2}}},
    {"water below the horizon of an empty level",
     [](TestLevel *t) {
         sky_entry(t, "NY", "");
         t->level.has_water = true;
         t->level.water = 100;
         t->files.put("water2.kvi", kvi_write({test_solid_image(32, 32, YELLOW)}, false));
     },
     nullptr, VIEW_SIZE_FULL, {{CX, TEST_H - 5, YELLOW_RGB, 2}, {CX, 5, BLUE_RGB, 1}}},
    {"black outside a small view", [](TestLevel *) {}, nullptr, 0,
     {{10, 10, 0x000000, 0}, {159, CY, 0x000000, 0}, {161, CY, BLUE_RGB, 1}, {CX, 119, 0x000000, 0}, {CX, 121, BLUE_RGB, 1}}},
    {"black outside a middle-sized view", [](TestLevel *) {}, nullptr, 3,
     {{91, CY, 0x000000, 0}, {93, CY, BLUE_RGB, 1}, {CX, 412, 0x000000, 0}, {CX, 410, BLUE_RGB, 1}}},
    {"animated flat shows frame 12 mod 4 at 1.25 s", [](TestLevel *t) { flat_level(t, 100); }, nullptr,
     VIEW_SIZE_FULL, {{CX, CY, RED_RGB, 2}}, 1.25},
    {"animated flat shows frame 13 mod 4 at 1.35 s", [](TestLevel *t) { flat_level(t, 100); }, nullptr,
     VIEW_SIZE_FULL, {{CX, CY, GREEN_RGB, 2}}, 1.35},
    {"animated flat hidden", [](TestLevel *t) { flat_level(t, 100); },
     [](RenderSettings *, Camera *, LevelScene *s) { render_show_level_sprite(s->renderer, 0, 0); }, VIEW_SIZE_FULL,
     {{CX, CY, BLUE_RGB, 1}}},
    {"still flat needs still_flats", [](TestLevel *t) { flat_level(t, 0); }, nullptr, VIEW_SIZE_FULL,
     {{CX, CY, BLUE_RGB, 1}}},
    {"still flat with still_flats", [](TestLevel *t) { flat_level(t, 0); },
     [](RenderSettings *s, Camera *, LevelScene *) {
         s->still_flats = 1;
         s->sprites = 0;
     },
     VIEW_SIZE_FULL, {{CX, CY, RED_RGB, 2}}},
    {"hidden object is still drawn from the model list", [](TestLevel *t) { red_wall(t, true); },
     [](RenderSettings *, Camera *, LevelScene *s) { draw_red_wall_model(s, 0); }, VIEW_SIZE_FULL,
     {{CX, CY, RED_RGB, 1}}},
    {"nearer wall hides a model drawn in order", two_walls,
     [](RenderSettings *, Camera *, LevelScene *s) { draw_red_wall_model(s, 0); }, VIEW_SIZE_FULL,
     {{CX, CY, GREEN_RGB, 1}, {CX + 88, CY, RED_RGB, 1}}},
    {"on-top model is drawn over the nearer wall", two_walls,
     [](RenderSettings *, Camera *, LevelScene *s) { draw_red_wall_model(s, 1); }, VIEW_SIZE_FULL,
     {{CX, CY, RED_RGB, 1}}},
    {"replaced texture",
     [](TestLevel *t) {
         t->files.put("wall.3d", model3d_write(test_wall(200, model3d_texture_id("rtex"))));
         t->files.put("rtex.kvi", kvi_write({test_solid_image(16, 16, RED)}, false));
         t->files.put("green.kvi", kvi_write({test_solid_image(16, 16, GREEN)}, false));
         t->level.models = {"wall"};
         t->level.objects.push_back(DemoKv6Object{0, 0, {0, 0, 1000}, {0, 0, 0}, 0, {}});
     },
     [](RenderSettings *, Camera *, LevelScene *s) {
         EXPECT_EQ(render_replace_texture(s->renderer, "RTEX", res_get_image_first(g_case_resources, "green")), 1u);
         EXPECT_EQ(render_replace_texture(s->renderer, "other", res_get_image_first(g_case_resources, "green")), 0u);
     },
     VIEW_SIZE_FULL, {{CX, CY, GREEN_RGB, 2}}},
    {"preview is drawn into its rectangle", [](TestLevel *t) { red_wall(t, false); }, nullptr, DRAW_PREVIEW,
     {{CX, CY, RED_RGB, 1}, {100, 100, 0x000000, 0}, {170, 130, BLUE_RGB, 1}}},
    {"object inset in its rectangle", [](TestLevel *t) { red_wall(t, true); }, nullptr, DRAW_INSET,
     {{200, 200, RED_RGB, 1}, {90, 200, 0x000000, 0}, {290, 200, 0x000000, 0}, {200, 125, RED_RGB, 1}, {200, 110, 0x000000, 0}}},
};

struct RendererFixture : GlWindowFixture {
    // Loads the level into a scene, applies the case's settings and draws one
    // frame into the window.
    void draw(TestLevel *t, const std::function<void(RenderSettings *, Camera *, LevelScene *)> &adjust,
              i32 view_size, RenderSettings *settings, LevelScene *scene, f64 t_seconds = 0)
    {
        t->files.put("t.kv6", kv6_write_level(t->level));
        Vfs vfs;
        vfs_init(&vfs);
        ASSERT_EQ(vfs_mount_dir(&vfs, t->files.dir.path.c_str()), STATUS_OK);
        ResourceManager *res = nullptr;
        ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
        render_settings_default(settings);
        ASSERT_EQ(scene_load_level(scene, res, &vfs, "t.kv6", t->has_entry ? &t->entry : nullptr, 0, settings, nullptr,
                                   0),
                  STATUS_OK);
        settings->lighting = 0;
        settings->fog = 0;
        settings->player_light = 0;
        settings->fog_color[0] = settings->fog_color[1] = 0;
        settings->fog_color[2] = 1;
        Camera camera{0, 0, 0, 0, 0, 0.9272935f};
        for (size_t i = 0; i < t->sprites.size(); i++) {
            t->sprites[i].image = res_get_image_first(res, t->sprite_files[i].c_str());
            ASSERT_NE(t->sprites[i].image, nullptr);
        }
        ASSERT_EQ(render_set_sprites(scene->renderer, t->sprites.data(), (u32)t->sprites.size()), STATUS_OK);
        g_case_resources = res;
        if (adjust) adjust(settings, &camera, scene);
        if (view_size == DRAW_PREVIEW) {
            render_draw_view_preview(scene->renderer, &camera, settings, TEST_W, TEST_H, t_seconds, 160, 120, 320, 240);
        } else if (view_size == DRAW_INSET) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, TEST_W, TEST_H);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            const i32 angles[3] = {0, 0, 0};
            const f32 at[3] = {0, 0, 500};
            render_draw_object_inset(scene->renderer, 0, angles, at, 1.8f, 2.0f, 100, 100, 200, 200, TEST_H);
        } else if (view_size >= VIEW_SIZE_FULL) {
            render_draw_view_full(scene->renderer, &camera, settings, TEST_W, TEST_H, t_seconds);
        } else {
            ViewRect rect;
            i32 rw = 0, rh = 0;
            view_rect(view_size, 0, &rect, &rw, &rh);
            render_draw_view(scene->renderer, &camera, settings, TEST_W, TEST_H, t_seconds, rect.x, rect.y, rect.w,
                             rect.h, rw, rh);
        }
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        g_case_resources = nullptr;
        res_manager_free(res);  // the scene's images are no longer read after drawing
        vfs_free(&vfs);
    }
};

TEST_F(RendererFixture, ChosenPixelsOfSmallLevels)
{
    for (const PixelCase &c : PIXEL_CASES) {
        SCOPED_TRACE(c.name);
        TestLevel t;
        c.build(&t);
        RenderSettings settings;
        LevelScene scene{};
        draw(&t, c.adjust, c.view_size, &settings, &scene, c.t);
        for (const Check &k : c.checks) {
            u32 got = pixel(k.x, k.y);
            EXPECT_TRUE(rgb_near(got, k.rgb, k.tolerance))
                << "at (" << k.x << ", " << k.y << "): " << std::hex << got << " for " << k.rgb;
        }
        scene_unload(&scene);
    }
}

// The classic look renders at 320x240 and doubles every pixel, with the
// light snapped to 31 steps: a wall lit by one light shows 2x2 blocks and
// at most 32 distinct levels of red, more than a few of them.
TEST_F(RendererFixture, ClassicLookDoublesPixelsAndStepsTheLight)
{
    TestLevel t;
    red_wall(&t, false);
    t.files.put("wall.3d", model3d_write(test_wall(2000, model3d_color_id(RED))));
    t.level.lights.push_back(DemoKv6Light{0, 0, {0, 0, 900}, 700, 31, {}});
    RenderSettings settings;
    LevelScene scene{};
    draw(&t,
         [](RenderSettings *s, Camera *, LevelScene *) {
             s->classic = 1;
             s->lighting = 1;
         },
         VIEW_SIZE_FULL, &settings, &scene);
    std::vector<u8> rgba((size_t)TEST_W * TEST_H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, TEST_W, TEST_H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    auto red = [&](int x, int y) { return rgba[((size_t)y * TEST_W + x) * 4]; };
    std::set<u8> levels;
    int mismatched = 0;
    for (int y = 0; y < TEST_H; y += 2)
        for (int x = 0; x < TEST_W; x += 2) {
            u8 v = red(x, y);
            if (red(x + 1, y) != v || red(x, y + 1) != v || red(x + 1, y + 1) != v) mismatched++;
            levels.insert(v);
            EXPECT_EQ(rgba[((size_t)y * TEST_W + x) * 4 + 1], 0);
        }
    EXPECT_EQ(mismatched, 0);
    EXPECT_LE(levels.size(), 32u);
    EXPECT_GE(levels.size(), 8u);
    // Each level is a multiple of 1/31 of full red.
    for (u8 v : levels) {
        f32 step = v / 255.0f * 31.0f;
        EXPECT_NEAR(step, std::round(step), 0.1f) << (int)v;
    }
    // The centre, right by the light, is at full red.
    EXPECT_GE(red(CX, CY), 240);
    scene_unload(&scene);
}

TEST_F(RendererFixture, ManyLightsUseTheFirst256AndWarnOnce)
{
    TestLevel t;
    red_wall(&t, false);
    for (int i = 0; i < 300; i++) t.level.lights.push_back(DemoKv6Light{i, 0, {i, 0, 0}, i == 0 ? 0 : 10, 31, {}});
    RenderSettings settings;
    LevelScene scene{};
    testing::internal::CaptureStderr();
    draw(&t, nullptr, VIEW_SIZE_FULL, &settings, &scene);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(scene.renderer->light_count, 256);
    const std::string warning = "[warn] level has 300 lights; using the first 256\n";
    ASSERT_NE(err.find(warning), std::string::npos) << err;
    EXPECT_EQ(err.find(warning), err.rfind(warning));
    scene_unload(&scene);
}

// A level of the demo installation, read as the game reads it.
struct DemoScene {
    Vfs vfs;
    ResourceManager *res = nullptr;
    Arena arena;
    LevelsTxt list{};
    RenderSettings settings;
    LevelScene scene{};
    DemoScene() { vfs_init(&vfs), arena_init(&arena, 0), render_settings_default(&settings); }
    ~DemoScene()
    {
        scene_unload(&scene);
        arena_free(&arena);
        if (res) res_manager_free(res);
        vfs_free(&vfs);
    }
    void load(const char *file)
    {
        ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
        ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
        u8 *text = nullptr;
        u64 length = 0;
        ASSERT_EQ(vfs_read_all(&vfs, "GAMEDATA/LEVELS.TXT", &arena, &text, &length), STATUS_OK);
        ASSERT_EQ(levels_txt_parse((const char *)text, length, &arena, &list), STATUS_OK);
        const LevelsTxtEntry *entry = nullptr;
        for (u32 i = 0; i < list.count; i++)
            if (strcmp(list.entries[i].file, file) == 0) entry = &list.entries[i];
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(scene_load_level(&scene, res, &vfs, entry->file, entry, 0, &settings, nullptr, 0), STATUS_OK);
    }
};

// The demo's open-air level in both looks from its start position: sky
// above, grass below, and in the classic look every pixel doubled.
TEST_F(RendererFixture, DemoLevelInBothLooks)
{
    DemoScene demo;
    ASSERT_NO_FATAL_FAILURE(demo.load("l1shore.kv6"));
    LevelScene &scene = demo.scene;
    RenderSettings &settings = demo.settings;
    EXPECT_EQ(scene.has_water, 1);
    EXPECT_GT(scene.renderer->level_sprite_count, 0u);
    EXPECT_GT(scene.renderer->light_count, 1);
    EXPECT_NE(scene.renderer->sky_texture, 0u);
    Camera camera{0, 0, 0, 0, 0, 0.9272935f};
    scene_start_position(&scene, -1, &camera);
    for (u8 classic : {0, 1}) {
        SCOPED_TRACE(classic ? "classic" : "enhanced");
        settings.classic = classic;
        render_draw_view_full(scene.renderer, &camera, &settings, TEST_W, TEST_H, 1.0);
        u32 sky = pixel(CX, 40), grass = pixel(CX, 440);
        EXPECT_GT((int)(sky & 255), (int)(sky >> 16) + 40) << std::hex << sky;
        EXPECT_GT((int)(grass >> 8 & 255), (int)(grass >> 16) + 20) << std::hex << grass;
        int split = 0;
        for (int y = 300; y < 460; y += 2)
            for (int x = 0; x < TEST_W; x += 2)
                if (pixel(x, y) != pixel(x + 1, y) || pixel(x, y) != pixel(x, y + 1)) split++;
        if (classic)
            EXPECT_EQ(split, 0);
        else
            EXPECT_GT(split, 0);  // the enhanced look has full-resolution detail
    }
}

// The lodge's keeper, the one person to talk to, is drawn with the default
// settings in both looks, standing on the floor where his flat is: hiding
// his picture changes the pixels from his head down to his feet, and none
// below them.
TEST_F(RendererFixture, DemoKeeperIsDrawnStandingWhereHeIs)
{
    DemoScene demo;
    ASSERT_NO_FATAL_FAILURE(demo.load("l1lodge.kv6"));
    Renderer *r = demo.scene.renderer;
    const LevelFile &level = demo.scene.level;
    LevelSprite *keeper = nullptr;
    for (u32 i = 0; i < r->level_sprite_count; i++) {
        const char *image = level.flats[r->level_sprites[i].flat_index].image_name;
        if (image && strcmp(image, "keeper") == 0) keeper = &r->level_sprites[i];
    }
    ASSERT_NE(keeper, nullptr);
    const i32 *feet = level.flats[keeper->flat_index].pos;
    // A standing player's eye, 200 units in front of him, looking at him.
    Camera camera{(f32)feet[0], (f32)feet[1] - 72, (f32)feet[2] - 200, 0, 0, 0.9272935f};
    // The floor under his feet on the screen (y grows downward).
    f32 half_tan = tanf(camera.fov * 0.5f);
    int feet_row = (int)(TEST_H / 2 + 72.0f / 200.0f / half_tan * TEST_H / 2);
    for (u8 classic : {0, 1}) {
        SCOPED_TRACE(classic ? "classic" : "enhanced");
        demo.settings.classic = classic;
        std::vector<u32> shown, hidden;
        for (u8 hide : {0, 1}) {
            keeper->hidden = hide;
            render_draw_view_full(r, &camera, &demo.settings, TEST_W, TEST_H, 1.0);
            std::vector<u32> &out = hide ? hidden : shown;
            for (int y = 0; y < TEST_H; y++)
                for (int x = 0; x < TEST_W; x++) out.push_back(pixel(x, y));
        }
        int changed = 0, lowest = -1, highest = TEST_H;
        for (int y = 0; y < TEST_H; y++)
            for (int x = 0; x < TEST_W; x++) {
                if (shown[(size_t)y * TEST_W + x] == hidden[(size_t)y * TEST_W + x]) continue;
                changed++;
                lowest = std::max(lowest, y);
                highest = std::min(highest, y);
            }
        EXPECT_GT(changed, TEST_W * TEST_H / 50);
        EXPECT_NEAR(lowest, feet_row, 6) << "his feet are on the floor";
        EXPECT_LT(highest, TEST_H / 2) << "he stands taller than the eye";
    }
}

// The layout's 640x480 space inside the window's centred 4:3 area, in GL's
// window coordinates (origin bottom-left).
TEST(RenderLayout, RectanglesInTheCentredArea)
{
    struct Case {
        i32 window_w, window_h, x, y, w, h;
        RenderRect want;
    } cases[] = {
        {640, 480, 0, 0, 640, 480, {0, 0, 640, 480}},
        {1920, 1080, 0, 0, 640, 480, {240, 0, 1440, 1080}},      // pillars left and right
        {1280, 1024, 0, 0, 640, 480, {0, 32, 1280, 960}},        // bands above and below
        {1280, 960, 160, 120, 320, 240, {320, 240, 640, 480}},   // view size 0
        {1280, 1024, 92, 69, 455, 342, {184, 170, 910, 684}},    // view size 3
    };
    for (const Case &c : cases) {
        RenderRect r;
        render_layout_rect(c.window_w, c.window_h, c.x, c.y, c.w, c.h, &r);
        EXPECT_EQ(r.x, c.want.x) << c.window_w << "x" << c.window_h;
        EXPECT_EQ(r.y, c.want.y) << c.window_w << "x" << c.window_h;
        EXPECT_EQ(r.w, c.want.w) << c.window_w << "x" << c.window_h;
        EXPECT_EQ(r.h, c.want.h) << c.window_w << "x" << c.window_h;
    }
}

// Up is -y at pitch 0; a point straight ahead lands in the middle of the
// view, one above the eye in the upper half, one to the right on the right.
TEST(RenderLayout, CameraBasisAndProjection)
{
    f32 f[3], r[3], u[3];
    camera_basis(0, 0, f, r, u);
    EXPECT_FLOAT_EQ(u[1], -1.0f);
    EXPECT_FLOAT_EQ(f[2], 1.0f);
    camera_basis((f32)M_PI / 2, 0.3f, f, r, u);
    EXPECT_NEAR(f[0], std::cos(0.3f), 1e-6);
    EXPECT_NEAR(f[1], -std::sin(0.3f), 1e-6);
    EXPECT_NEAR(r[2], -1.0f, 1e-6);

    Camera c{100, 50, -20, 0, 0, 0.9272935f};
    f32 m[16];
    camera_view_projection(&c, 4.0f / 3.0f, m);
    auto project = [&](f32 x, f32 y, f32 z, f32 out[3]) {
        f32 clip[4];
        for (int row = 0; row < 4; row++) clip[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
        for (int k = 0; k < 3; k++) out[k] = clip[k] / clip[3];
    };
    f32 p[3];
    project(100, 50, 980, p);
    EXPECT_NEAR(p[0], 0, 1e-5);
    EXPECT_NEAR(p[1], 0, 1e-5);
    project(100, 50 - 500, 980, p);  // tan(fov / 2) = 1/2: the top edge
    EXPECT_NEAR(p[1], 1, 1e-4);
    project(100 + 500, 50, 980, p);
    EXPECT_NEAR(p[0], 0.75f, 1e-4);
    project(100, 50, -20 + 4, p);  // the near plane
    EXPECT_NEAR(p[2], -1, 1e-4);
    project(100, 50, -20 + 60000, p);  // the far plane
    EXPECT_NEAR(p[2], 1, 1e-4);
}

// Frames that, stacked, are taller than the GL allows go into columns; a
// picture whose columns would be too wide as well is refused with a warning
// naming it, before GL is asked (which would make a black texture and an
// error).
TEST(FrameLayout, ColumnsWhenTheFramesDoNotFitOneAboveTheOther)
{
    struct Case {
        u32 width, height, frames, limit;
        bool fits;
        u32 per_column, columns;
    } cases[] = {
        {32, 64, 8, 1024, true, 8, 1},      // all in one column
        {32, 64, 16, 1024, true, 16, 1},    // exactly the limit
        {32, 64, 17, 1024, true, 16, 2},    // one frame over: a second column
        {4, 300, 56, 16384, true, 54, 2},   // a 56-frame flat of 300 rows
        {300, 600, 56, 16384, true, 27, 3},
        {1024, 64, 17, 1024, false, 0, 0},  // the second column does not fit
        {2048, 8, 1, 1024, false, 0, 0},    // wider than the limit
        {8, 2048, 1, 1024, false, 0, 0},    // one frame taller than it
        {8, 8, 0, 1024, false, 0, 0},
    };
    for (const Case &c : cases) {
        u32 per_column = 9, columns = 9;
        EXPECT_EQ(render_frame_layout(c.width, c.height, c.frames, c.limit, &per_column, &columns), c.fits)
            << c.width << "x" << c.height << "x" << c.frames;
        EXPECT_EQ(per_column, c.per_column) << c.width << "x" << c.height << "x" << c.frames;
        EXPECT_EQ(columns, c.columns) << c.width << "x" << c.height << "x" << c.frames;
    }
    // Frame 28 of 56 at 27 a column: the second row of the second column.
    f32 r[4];
    render_frame_rect(56, 27, 28, r);
    EXPECT_FLOAT_EQ(r[0], 1.0f / 3);
    EXPECT_FLOAT_EQ(r[1], 1.0f / 27);
    EXPECT_FLOAT_EQ(r[2], 1.0f / 3);
    EXPECT_FLOAT_EQ(r[3], 1.0f / 27);
    render_frame_rect(5, 5, 4, r);  // one column: as stacked
    EXPECT_FLOAT_EQ(r[0], 0.0f);
    EXPECT_FLOAT_EQ(r[1], 0.8f);
    EXPECT_FLOAT_EQ(r[2], 1.0f);
    EXPECT_FLOAT_EQ(r[3], 0.2f);
}

typedef GlWindowTest<64, 64> TextureLimitTest;

TEST_F(TextureLimitTest, FramesThatFitNoTextureAreRefusedByName)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    // Wider than the limit: no layout of its frames helps.
    u32 width = (u32)limit + 1, height = 2, frames = 2;
    std::vector<u8> pixels((size_t)width * height * frames, 1);
    Image wide{};
    snprintf(wide.name, sizeof wide.name, "%s", "wideflat.kvi");
    wide.width = (u16)width;
    wide.height = (u16)height;
    wide.frame_count = (u16)frames;
    wide.pixels = pixels.data();
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 1;
    std::string err = capture_stderr([&] { texture = render_make_texture(&wide, frames, 0); });
    EXPECT_EQ(texture, 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_NE(err.find("[warn] wideflat.kvi: 2 frames of " + std::to_string(width) + "x" + std::to_string(height) +
                       " fit in no texture"),
              std::string::npos)
        << err;
}
