// Loading a level into the scene on a real GL context: the fog, ambient
// light and water its level-list entry gives, which objects become movable,
// the appended extra models, the start position, and a failed load leaving
// the scene empty.
#include "render/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "render_level_fixture.h"
#include "support/capture.h"

struct SceneFixture : GlWindowFixture {
    TestFiles files;
    Vfs vfs;
    ResourceManager *res = nullptr;
    LevelScene scene{};
    RenderSettings settings{};
    void SetUp() override
    {
        GlWindowFixture::SetUp();
        vfs_init(&vfs);
        // The cases write their level files into the mounted folder as they
        // go, which an installation never sees while the game runs.
        vfs_keep_fresh(&vfs, files.dir.path.c_str());
        ASSERT_EQ(vfs_mount_dir(&vfs, files.dir.path.c_str()), STATUS_OK);
        ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
        render_settings_default(&settings);
        files.put("wall.3d", model3d_write(test_wall(100, model3d_color_id(kvi_color16(31, 0, 0)))));
    }
    void TearDown() override
    {
        scene_unload(&scene);
        res_manager_free(res);
        vfs_free(&vfs);
        GlWindowFixture::TearDown();
    }
    Status load(const DemoKv6Level &level, const LevelsTxtEntry *entry, f32 fog_scale = 0,
                const std::vector<const char *> &extras = {})
    {
        files.put("t.kv6", kv6_write_level(level));
        return scene_load_level(&scene, res, &vfs, "t.kv6", entry, fog_scale, &settings, extras.data(),
                                (u32)extras.size());
    }
};

static LevelsTxtEntry entry_of(const char *kind, i32 number, i32 ambient, const char *image = "",
                               const char *haze = "")
{
    LevelsTxtEntry e{};
    snprintf(e.file, sizeof e.file, "t.kv6");
    snprintf(e.kind, sizeof e.kind, "%s", kind);
    snprintf(e.image, sizeof e.image, "%s", image);
    snprintf(e.haze, sizeof e.haze, "%s", haze);
    e.number = number;
    e.ambient = ambient;
    return e;
}

static DemoKv6Level one_wall()
{
    DemoKv6Level l{};
    l.models = {"wall"};
    l.objects = {DemoKv6Object{0, 0, {0, 0, 1000}, {0, 0, 0}, 0, {}}};
    l.has_water = true;
    l.water = 250;
    return l;
}

TEST_F(SceneFixture, FogAmbientAndWaterFromTheEntry)
{
    struct Case {
        const char *kind;  // null: no entry
        i32 number, ambient;
        f32 fog_scale;
        f32 fog_start, fog_end, ambient_light;
        u8 water;
    };
    const Case cases[] = {
        {"N", 0, 0, 0, 5488, 6000, 0, 0},
        {"NYC", 3000, 512, 0, 24, 9000, 1.0f / 31, 1},
        {"NNC", 3000, 16129, 2, 16, 6000, 1.016129f, 0},
        {"NN", 2000, -5, 0.5f, 744, 1000, 0, 0},
        {"NY", 1000, 16128, 0, 488, 1000, 16128.0f / 512 / 31, 1},
        {nullptr, 0, 0, 0, 5488, 6000, 0, 0},
        {nullptr, 0, 0, 2, 10976, 12000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind ? c.kind : "no entry") << " " << c.number << " " << c.ambient);
        LevelsTxtEntry e = entry_of(c.kind ? c.kind : "", c.number, c.ambient);
        settings.ambient = 0.5f;
        settings.fog_color[0] = 0.5f;
        settings.classic = 1;
        ASSERT_EQ(load(one_wall(), c.kind ? &e : nullptr, c.fog_scale), STATUS_OK);
        EXPECT_EQ(scene.loaded, 1);
        EXPECT_FLOAT_EQ(settings.fog_start, c.fog_start);
        EXPECT_FLOAT_EQ(settings.fog_end, c.fog_end);
        EXPECT_NEAR(settings.ambient, c.ambient_light, 1e-6);
        EXPECT_EQ(settings.fog_color[0], 0.0f);
        EXPECT_EQ(settings.classic, 1);  // only fog and ambient are the scene's
        EXPECT_EQ(scene.has_water, c.water);
        if (c.water) {
            EXPECT_EQ(scene.water_height, 250.0f);
        }
        // water2.kvi is not there: the level has no water plane, no failure.
        EXPECT_EQ(scene.renderer->water_vao, 0u);
    }
}

TEST_F(SceneFixture, HazeFileElseTheSkysBottomRowsGiveTheFogColour)
{
    // Sky: the top rows green, the bottom 8 rows half red and half blue.
    files.put("sky.kvi", kvi_write({test_image(16, 20, {kvi_color16(0, 31, 0), kvi_color16(31, 0, 0), kvi_color16(0, 0, 31)},
                                               [](u16 x, u16 y) { return y < 12 ? 0 : x < 8 ? 1 : 2; })},
                                   false));
    LevelsTxtEntry e = entry_of("N", 0, 0, "sky", "abc");
    ASSERT_EQ(load(one_wall(), &e), STATUS_OK);
    EXPECT_NEAR(settings.fog_color[0], 0.5f, 1e-6);
    EXPECT_NEAR(settings.fog_color[1], 0.0f, 1e-6);
    EXPECT_NEAR(settings.fog_color[2], 0.5f, 1e-6);

    std::vector<u8> haze(12288, 0);
    haze[64] = 0x00;
    haze[65] = 31 << 2;           // red bits 10-14: 31
    haze[4160] = (u8)(16 << 5);   // green bits 5-9: 16 (low byte part)
    haze[4161] = (u8)(16 >> 3);
    haze[8256] = 0xE0 | 8;        // blue bits 0-4: 8
    files.put("HAZE.abc", haze);
    ASSERT_EQ(load(one_wall(), &e), STATUS_OK);
    EXPECT_NEAR(settings.fog_color[0], 1.0f, 1e-6);
    EXPECT_NEAR(settings.fog_color[1], 16 / 31.0f, 1e-6);
    EXPECT_NEAR(settings.fog_color[2], 8 / 31.0f, 1e-6);

    haze.resize(12287);
    files.put("HAZE.abc", haze);
    f32 rgb[3] = {9, 9, 9};
    EXPECT_EQ(scene_read_haze(&scene, &vfs, "abc", rgb), 0);
    EXPECT_EQ(rgb[0], 9.0f);
}

// A sky that LEVELS.TXT names but the installation lacks is said once; the
// level still loads, without a sky.
TEST_F(SceneFixture, AMissingSkyIsSaid)
{
    LevelsTxtEntry e = entry_of("N", 0, 0, "nosky", "abc");
    std::string err = capture_stderr([&] { ASSERT_EQ(load(one_wall(), &e), STATUS_OK); });
    const std::string said = "[warn] t.kv6: sky nosky not found: the level has no sky\n";
    size_t at = err.find(said);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(said, at + 1), std::string::npos) << err;
    EXPECT_EQ(err.find("nosky"), err.rfind("nosky")) << err;
}

TEST_F(SceneFixture, MovableRulesAndAppendedModels)
{
    for (const char *m : {"boat", "BOAT2", "l8balon1", "sigil", "Sigil7", "barrel"}) files.put(std::string(m) + ".3d",
                                                                                                 model3d_write(test_wall(10, model3d_color_id(1))));
    DemoKv6Level l{};
    l.models = {"boat", "BOAT2", "l8balon1", "sigil", "Sigil7", "barrel"};
    auto obj = [](i32 model, std::vector<DemoKv6Logic> logic = {}) {
        return DemoKv6Object{0, model, {0, 0, 0}, {0, 0, 0}, 0, logic};
    };
    l.objects = {obj(0), obj(1), obj(2), obj(3), obj(4), obj(5),
                 obj(5, {{"CTRL", 1, {0, 0, 0, 0}, 0}}), obj(5, {{"LINK", 3, {}, 1}}),
                 obj(5, {{"STRU", 103, {0, 0, 0, 0}, 0}}), obj(5, {{"STRU", 110, {0, 0, 0, 0}, 0}}),
                 obj(5, {{"STRU", 111, {0, 0, 0, 0}, 0}}), obj(5, {{"STRU", 104, {0, 0, 0, 0}, 0}}),
                 obj(5, {{"STRU", 105, {0, 0, 0, 0}, 0}}),
                 // A door target, a speaker and an inscription alone: the Use
                 // ray must be able to pick them.
                 obj(5, {{"STRU", 100, {0, 0, 0, 0}, 0}}), obj(5, {{"STRU", 108, {0, 0, 0, 0}, 0}}),
                 obj(5, {{"STRU", 114, {0, 0, 0, 0}, 0}})};
    const std::set<i32> movable = {0, 1, 2, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15};

    // Without a "jumper" model the first extra is the first item object.
    ASSERT_EQ(load(l, nullptr, 0, {"sword.3d", nullptr, "axe"}), STATUS_OK);
    EXPECT_EQ(scene.jumper_object, -1);
    EXPECT_EQ(scene.first_item_object, 16);
    EXPECT_EQ(scene.item_object_count, 3);
    ASSERT_EQ(scene.level.object_count, 19u);
    EXPECT_STREQ(scene.level.model_names[scene.level.objects[16].model_index], "sword");
    EXPECT_STREQ(scene.level.model_names[scene.level.objects[17].model_index], "");
    EXPECT_STREQ(scene.level.model_names[scene.level.objects[18].model_index], "axe");
    EXPECT_EQ((u32)scene.level.objects[18].id, 4294967295u);
    std::set<i32> got;
    for (u32 i = scene.mesh.static_batch_count; i < scene.mesh.batch_count; i++) got.insert(scene.mesh.batches[i].object);
    EXPECT_EQ(got, movable);

    // With one, it comes first and every appended object starts hidden (a
    // new manager: the old one remembers the models it did not find).
    files.put("jumper.3d", model3d_write(test_wall(10, model3d_color_id(2))));
    files.put("axe.3d", model3d_write(test_wall(10, model3d_color_id(3))));
    scene_unload(&scene);
    res_manager_free(res);
    ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
    ASSERT_EQ(load(l, nullptr, 0, {"sword.3d", "axe"}), STATUS_OK);
    EXPECT_EQ(scene.jumper_object, 16);
    EXPECT_EQ(scene.first_item_object, 17);
    EXPECT_EQ(scene.item_object_count, 2);
    for (u32 i = 0; i < scene.level.object_count; i++) EXPECT_EQ(scene.renderer->hidden[i], i >= 16 ? 1 : 0) << i;
    EXPECT_EQ(scene.renderer->object_batch_count[16], 1u);  // the jumper has its own range
    EXPECT_EQ(scene.renderer->object_batch_count[18], 1u);  // so has the axe
    EXPECT_EQ(scene.renderer->object_batch_count[17], 0u);  // the sword is missing
}

TEST_F(SceneFixture, StartPositionAndFreeFlight)
{
    DemoKv6Level l = one_wall();
    l.views = {DemoKv6View{0, 0, {10, 20, 30}, {0, 0, 0}, 0}};
    l.flats = {DemoKv6Flat{0, "torch", {1, 2, 3}, 0, 0, 0, {}}, DemoKv6Flat{0, "START", {4, 5, 6}, 0, 0, 0, {}}};
    ASSERT_EQ(load(l, nullptr), STATUS_OK);
    Camera c{0, 0, 0, 1, 1, 0.9f};
    scene_start_position(&scene, 0, &c);
    EXPECT_EQ(c.x, 10.0f);
    EXPECT_EQ(c.z, 30.0f);
    EXPECT_EQ(c.yaw, 0.0f);
    EXPECT_EQ(c.fov, 0.9f);
    scene_start_position(&scene, 1, &c);
    EXPECT_EQ(c.y, 5.0f);
    l.flats.pop_back();
    ASSERT_EQ(load(l, nullptr), STATUS_OK);
    scene_start_position(&scene, -1, &c);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.z, 1000.0f);  // the wall's box centre

    c = Camera{0, 0, 0, (f32)M_PI / 2, 0, 0.9f};
    camera_fly_step(&c, 1, 0, 1, 400);  // facing +x: forward goes along x, up is -y
    EXPECT_NEAR(c.x, 400, 1e-3);
    EXPECT_NEAR(c.y, -400, 1e-3);
    EXPECT_NEAR(c.z, 0, 1e-3);
    camera_fly_step(&c, 0, 1, 0, 100);  // strafing right of +x is -z
    EXPECT_NEAR(c.z, -100, 1e-3);
}

TEST_F(SceneFixture, FailedLoadLeavesTheSceneEmpty)
{
    ASSERT_EQ(load(one_wall(), nullptr), STATUS_OK);
    // A level whose object carries a truncated logic chunk fails part-way,
    // after the arena and the first steps have been made.
    DemoKv6Level l = one_wall();
    l.objects[0].logic.push_back({"STRU", 1, {1, 2, 3, 4}, 0});
    std::vector<u8> bytes = kv6_write_level(l);
    files.put("t.kv6", bytes);
    // Cut the STRU's last byte by lengthening its declared size in place.
    std::vector<u8> stru_tag = {'S', 'T', 'R', 'U'};
    auto at = std::search(bytes.begin(), bytes.end(), stru_tag.begin(), stru_tag.end());
    ASSERT_NE(at, bytes.end());
    at[4] = (u8)(at[4] + 1);
    files.put("t.kv6", bytes);
    Status st = scene_load_level(&scene, res, &vfs, "t.kv6", nullptr, 0, &settings, nullptr, 0);
    EXPECT_NE(st, STATUS_OK);
    EXPECT_EQ(scene.loaded, 0);
    EXPECT_EQ(scene.renderer, nullptr);
    EXPECT_EQ(scene.arena.head, nullptr);

    EXPECT_EQ(scene_load_level(&scene, res, &vfs, "none.kv6", nullptr, 0, &settings, nullptr, 0), STATUS_NOT_FOUND);
    EXPECT_EQ(scene.loaded, 0);
    scene_unload(&scene);  // harmless on an empty scene
}
