// The play tests' fixture: small levels written as KV6 files and turned
// into a scene the way the scene loader would (without a renderer), a
// world bound to a test clock and hooks, and the front end's steps around
// level entry.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kv6_writer.h"
#include "talktable_writer.h"
#include "world/play.h"

typedef std::vector<u8> Bytes;

// The test's clock: play reads game time only through this.
static u64 g_clock_ns = 0;
inline u64 test_ticks_ns()
{
    return g_clock_ns;
}


// Builds a door's logic record: the level name in a field of 14 bytes padded with zeros, then the
// arrival number. "l1den.kv6" fills 9 bytes and leaves 5 zeros; a name of 14 letters has no ending
// zero, and a longer one is cut.
inline DemoKv6Logic door_to(const char *level, i32 arrival)
{
    Bytes d(14, 0);
    for (u32 i = 0; level[i] && i < 14; i++) d[i] = (u8)level[i];
    Bytes a = kv6_ints({arrival});
    d.insert(d.end(), a.begin(), a.end());
    return DemoKv6Logic{"STRU", 100, d, 0};
}

// A box of triangles, in level space for the static level or in the
// object's own space for a level object.
struct TestBox {
    f32 lo[3], hi[3];
    std::string material;
    i32 object;  // -1 static
};

// A small level: its file (objects, flats, views) and its solid boxes.
struct TestLevelDesc {
    DemoKv6Level file{};
    std::vector<TestBox> boxes;
    bool water = false;
    f32 water_height = 0;

    // Adds an object and its collision box, and returns the object's index, not its id: the first
    // object has index 0 and id 10. hx and hz are half widths around the object's origin, while
    // hy0 and hy1 are the box's two y limits.
    u32 object(const char *model, i32 x, i32 y, i32 z, std::vector<DemoKv6Logic> logic, f32 hx, f32 hy0, f32 hy1,
               f32 hz)
    {
        i32 m = -1;
        // Objects with the same model share one entry in the model list, so a name is added only
        // the first time it is used.
        for (u32 i = 0; i < file.models.size(); i++)
            if (file.models[i] == model) m = (i32)i;
        if (m < 0) {
            file.models.push_back(model);
            m = (i32)file.models.size() - 1;
        }
        DemoKv6Object o{};
        o.id = 10 + (i32)file.objects.size();
        o.model_index = m;
        o.pos[0] = x;
        o.pos[1] = y;
        o.pos[2] = z;
        o.logic = std::move(logic);
        file.objects.push_back(o);
        u32 index = (u32)file.objects.size() - 1;
        // The box stays in the object's own space and carries its index, which ties the mesh batch
        // to the object later. The model's name doubles as the material's.
        boxes.push_back({{-hx, hy0, -hz}, {hx, hy1, hz}, model, (i32)index});
        return index;
    }
    void arrival_flat(i32 arrival, i32 x, i32 y, i32 z)
    {
        DemoKv6Flat f{};
        f.id = 500 + (i32)file.flats.size();
        f.image = "mark";
        f.pos[0] = x;
        f.pos[1] = y;
        f.pos[2] = z;
        // Marks the flat as the landing place for an arrival number, the number a door's record
        // names.
        f.logic = {kv6_stru(101, {arrival})};
        file.flats.push_back(f);
    }
    // y is the height of the surface to stand on; the slab is 16 thick and extends towards +y,
    // which is down.
    void floor(f32 x0, f32 z0, f32 x1, f32 z1, f32 y, const char *material = "FLOOR")
    {
        boxes.push_back({{x0, y, z0}, {x1, y + 16, z1}, material, -1});
    }
};

inline void add_box(std::vector<MeshVertex> *v, const TestBox &b)
{
    const f32 *lo = b.lo, *hi = b.hi;
    f32 p[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {lo[0], hi[1], lo[2]},
                   {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    const int quads[6][4] = {{0, 1, 5, 4}, {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    for (const auto &q : quads) {
        // Splits a face with corners a, b, c, d into triangles abc and acd. Six faces of two
        // triangles make 36 vertices per box.
        for (int t : {0, 1, 2, 0, 2, 3}) {
            MeshVertex mv{};
            memcpy(mv.pos, p[q[t]], sizeof mv.pos);
            v->push_back(mv);
        }
    }
}

// Fills a scene the way the scene loader would, without a renderer.
inline void scene_from(LevelScene *scene, const char *name, const TestLevelDesc &d)
{
    // Wipes the scene without releasing anything, so an arena from an earlier level must be freed
    // before this call.
    memset(scene, 0, sizeof *scene);
    arena_init(&scene->arena, 0);
    snprintf(scene->file_name, sizeof scene->file_name, "%s", name);
    Bytes bytes = kv6_write_level(d.file);
    // The level is parsed from a copy in the scene's arena, because the vector of bytes is gone
    // once this function returns.
    u8 *copy = (u8 *)arena_memdup(&scene->arena, bytes.data(), bytes.size());
    // A failed parse ends only this function and not the test that called it, leaving the scene
    // with loaded still 0.
    ASSERT_EQ(kv6_parse_level(copy, bytes.size(), &scene->arena, &scene->level), STATUS_OK);
    std::vector<MeshVertex> verts;
    std::vector<MeshBatch> batches;
    std::vector<std::string> names;
    for (const TestBox &b : d.boxes) {
        // Finds the box's material by name, or gives it the next number, so boxes with equal names
        // share one material.
        u32 m = 0;
        while (m < names.size() && names[m] != b.material) m++;
        if (m == names.size()) names.push_back(b.material);
        u32 first = (u32)verts.size();
        add_box(&verts, b);
        // Each box is a batch of its own with its material, first vertex, vertex count and object;
        // the second box starts at vertex 36 and has 36.
        batches.push_back({m, first, (u32)verts.size() - first, b.object});
    }
    LevelMesh *mesh = &scene->mesh;
    mesh->vertices = (MeshVertex *)arena_memdup(&scene->arena, verts.data(), verts.size() * sizeof(MeshVertex));
    mesh->vertex_count = (u32)verts.size();
    mesh->batches = (MeshBatch *)arena_memdup(&scene->arena, batches.data(), batches.size() * sizeof(MeshBatch));
    mesh->batch_count = (u32)batches.size();
    // The extra entry keeps the size above zero for a level without boxes.
    mesh->materials = (MeshMaterial *)arena_alloc(&scene->arena, (names.size() + 1) * sizeof(MeshMaterial), 8);
    memset(mesh->materials, 0, (names.size() + 1) * sizeof(MeshMaterial));
    for (u32 i = 0; i < names.size(); i++)
        snprintf(mesh->materials[i].name, MESH_MATERIAL_NAME_SIZE, "%s", names[i].c_str());
    mesh->material_count = (u32)names.size();
    scene->jumper_object = -1;
    scene->first_item_object = -1;
    scene->has_water = d.water;
    scene->water_height = d.water_height;
    scene->loaded = 1;
}

static i32 g_messages = 0;
static std::vector<i32> g_sounds;
inline void hook_message(void *, i32 id)
{
    // Keeps the latest id only, despite the plural name; sounds, texts and talks are collected in
    // lists.
    g_messages = id;
}
static std::vector<i32> g_texts;
inline void hook_text(void *, i32 id)
{
    g_texts.push_back(id);
}
inline void hook_sound(void *, i32 sound, u32, const f32 *)
{
    g_sounds.push_back(sound);
}
struct TalkCall {
    std::string speaker;
    i32 speaker_id;
    i32 creature;
    u32 kind, index;
};
static std::vector<TalkCall> g_talks;
inline void hook_talk(void *, const TalkSpeaker *s, i32 speaker_id, u32 kind, u32 index)
{
    // Stores the speaker's fields by value, so the record remains readable after the call,
    // whatever becomes of the speaker.
    g_talks.push_back({s->name, speaker_id, s->creature_code, kind, index});
}

struct PlayFixture : ::testing::Test {
    LevelScene scene{};
    Camera camera{};
    RenderSettings settings{};
    PlayWorld world{};
    PlayInput input{};
    std::map<std::string, TestLevelDesc> levels;

    void SetUp() override
    {
        // These globals outlive a test, so the clock and the hooks' records are reset here;
        // otherwise a test would see what the one before it left.
        g_clock_ns = 1000000000ull;
        g_sounds.clear();
        g_messages = 0;
        world.scene = &scene;
        world.camera = &camera;
        world.render_settings = &settings;
        world.ticks_ns = test_ticks_ns;
        // The entries go by position: the user pointer, which these hooks ignore, then message,
        // text, sound and talk. The others stay null.
        world.hooks = {nullptr, hook_message, hook_text, hook_sound, hook_talk, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        g_texts.clear();
        g_talks.clear();
        world.riding = -1;
        input.turn_rate = 2.0f;
    }
    void TearDown() override
    {
        // The world points at the scene, so it is freed while the scene's arena still exists.
        play_world_free(&world);
        arena_free(&scene.arena);
    }
    // What the front end does around the world's part of level entry.
    bool enter(const std::string &name, i32 arrival, u8 keep)
    {
        // Leaving comes first, while the old scene is still in memory. The value it returns is
        // handed on to the level start below.
        u32 t = play_level_leave(&world, keep);
        arena_free(&scene.arena);
        scene_from(&scene, name.c_str(), levels.at(name));
        const char *failed = "";
        return play_level_start(&world, name.c_str(), arrival, keep, nullptr, t, &failed) == STATUS_OK;
    }
    // Frames of 20 ms for the given time, the clock stepping with them.
    void run(u32 ms)
    {
        // Runs whole frames, so a time that is not a multiple of 20 is rounded up: 30 ms gives two
        // frames, or 40 ms.
        for (u32 t = 0; t < ms; t += 20) {
            // The clock moves before the tick, so the frame sees its new time; 20000000 ns matches
            // the 0.02 s passed below.
            g_clock_ns += 20000000ull;
            play_tick(&world, &input, 0.02);
        }
    }
    // The main loop's handling of a requested level change.
    bool take_level_change()
    {
        PendingTransition t;
        // The request is taken before its kind is looked at, so one of another kind also returns
        // false here, after it has been taken.
        if (!play_transition_take(&world, &t) || t.kind != TRANSITION_LEVEL) return false;
        return enter(t.level_name, t.arrival, 1);
    }
    const Controller &controller_of(u32 object)
    {
        i32 c = controller_find(&world.controllers, CONTROLLER_KIND_OBJECT, object);
        EXPECT_GE(c, 0);
        // The check above records a failure without returning, so a missing controller falls back
        // to index 0 to give the reference something to name.
        return world.controllers.controllers[c < 0 ? 0 : c];
    }
    void face(f32 yaw) { camera.yaw = yaw; }
};
