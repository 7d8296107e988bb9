// The level mesh without GL: small levels written with the demo's writers
// into a folder of loose files, built, and compared with the triangle counts
// and bounding boxes worked out from the same descriptions.
#include "render/level_mesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/path.h"
#include "core/strings.h"
#include "kv6_writer.h"
#include "kvi_writer.h"
#include "model3d_writer.h"
#include "support/temp_dir.h"

// A square face of side 2 units (512 model units) in the x/z plane at y 0.
static DemoModelFace square_face(u32 first, u32 texture, u8 attribute = 0)
{
    return DemoModelFace{attribute, texture, {0, -256, 0},
                         {{first, 0, 0}, {first + 1, 16 * 16, 0}, {first + 2, 16 * 16, 16 * 16}, {first + 3, 0, 16 * 16}}};
}

static DemoModel one_square(u32 texture)
{
    DemoModel m{"v2.7", 256, {{0, 0, 0}, {512, 0, 0}, {512, 0, 512}, {0, 0, 512}}, {square_face(0, texture)}};
    return m;
}

static DemoKviImage solid_image(u16 w, u16 h, u16 rate, i16 scale)
{
    DemoKviImage img{};
    img.width = w;
    img.height = h;
    img.frames = 1;
    img.rate = rate;
    img.scale = scale;
    img.pixels.assign((size_t)w * h, 2);
    img.hicl.assign(128, 0);
    img.hicl[1] = kvi_color16(31, 0, 0);
    return img;
}

// Triangles a model adds and the world-space box of its vertices at a
// whole-unit position (no rotation), worked out from the description.
struct Expected {
    u64 triangles = 0;
    f32 lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    f32 hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    void add(const DemoModel &m, const i32 pos[3])
    {
        for (const DemoModelFace &f : m.faces) {
            if (f.corners.size() < 3 || f.texture_id == 0xFFFFFFFEu) continue;
            triangles += f.corners.size() - 2;
            for (const DemoModelCorner &c : f.corners)
                for (int k = 0; k < 3; k++) {
                    f32 v = m.vertices[c.vertex][k] / 256.0f + pos[k];
                    lo[k] = std::min(lo[k], v);
                    hi[k] = std::max(hi[k], v);
                }
        }
    }
};

struct MeshFixture : ::testing::Test {
    TempDir dir;
    Vfs vfs;
    ResourceManager *res = nullptr;
    Arena arena{};
    LevelFile level{};
    std::vector<u8> level_bytes;
    void SetUp() override
    {
        ASSERT_EQ(path_make_dirs(dir.file("GAMEDATA").c_str()), STATUS_OK);
        vfs_init(&vfs);
        ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK);
        ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
        arena_init(&arena, 0);
    }
    void TearDown() override
    {
        arena_free(&arena);
        res_manager_free(res);
        vfs_free(&vfs);
    }
    void put(const std::string &name, const std::vector<u8> &bytes)
    {
        write_file(dir.file("GAMEDATA/" + name), std::string(bytes.begin(), bytes.end()));
    }
    void parse(const DemoKv6Level &l)
    {
        level_bytes = kv6_write_level(l);
        ASSERT_EQ(kv6_parse_level(level_bytes.data(), level_bytes.size(), &arena, &level), STATUS_OK);
    }
};

static DemoKv6Object object_at(i32 model, i32 x, i32 y, i32 z)
{
    return DemoKv6Object{0, model, {x, y, z}, {0, 0, 0}, 0, {}};
}

TEST_F(MeshFixture, StaticObjectsAreBakedAndMergedPerMaterial)
{
    u32 red = model3d_texture_id("red");
    u32 blue = model3d_color_id(kvi_color16(0, 0, 31));
    DemoModel a = one_square(red);
    // A triangle of a colour, a 2-corner face that is dropped and a face
    // without texture that is dropped too.
    a.vertices.push_back({256, 0, 0});
    a.faces.push_back({7, blue, {0, -256, 0}, {{0, 0, 0}, {4, 0, 0}, {1, 0, 0}}});
    a.faces.push_back({0, red, {0, -256, 0}, {{0, 0, 0}, {1, 0, 0}}});
    a.faces.push_back({0, 0xFFFFFFFEu, {0, -256, 0}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
    DemoModel b = one_square(red);
    put("a.3d", model3d_write(a));
    put("b.3d", model3d_write(b));
    put("red.kvi", kvi_write({solid_image(16, 32, 0, 0)}, false));
    DemoKv6Level l{};
    l.models = {"a", "b"};
    l.objects = {object_at(0, 100, 0, 0), object_at(1, -50, 10, 20), object_at(0, 0, 0, 300)};
    parse(l);

    LevelMesh mesh;
    ASSERT_EQ(mesh_build(res, &level, nullptr, &arena, &mesh), STATUS_OK);
    Expected e;
    e.add(a, l.objects[0].pos);
    e.add(b, l.objects[1].pos);
    e.add(a, l.objects[2].pos);
    EXPECT_EQ(mesh.vertex_count, 3 * e.triangles);
    ASSERT_EQ(mesh.material_count, 2u);  // red shared by both models, the colour
    EXPECT_EQ(mesh.static_batch_count, 2u);
    EXPECT_EQ(mesh.batch_count, 2u);
    EXPECT_EQ(mesh.failed_models, 0);
    EXPECT_EQ(mesh.materials[0].kind, MESH_MATERIAL_TEXTURED);
    EXPECT_EQ(ascii_casecmp(mesh.materials[0].name, "red"), 0);
    EXPECT_EQ(mesh.materials[1].kind, MESH_MATERIAL_COLOR);
    EXPECT_EQ(mesh.materials[1].rgb[2], 255);
    EXPECT_EQ(mesh.batches[0].count, 3u * 6);  // three squares
    EXPECT_EQ(mesh.batches[1].first, 3u * 6);
    EXPECT_EQ(mesh.batches[1].count, 3u * 2);
    for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(mesh.bbox_min[k], e.lo[k]) << k;
        EXPECT_FLOAT_EQ(mesh.bbox_max[k], e.hi[k]) << k;
    }
    // The quad's fan: corners 0,1,2 then 0,2,3, at POSI (100, 0, 0);
    // texels become 0..1 over the 16x32 texture.
    const MeshVertex *v = mesh.vertices;
    EXPECT_FLOAT_EQ(v[1].pos[0], 102.0f);
    EXPECT_FLOAT_EQ(v[4].pos[0], 102.0f);
    EXPECT_FLOAT_EQ(v[4].pos[2], 2.0f);
    EXPECT_FLOAT_EQ(v[5].pos[2], 2.0f);
    EXPECT_FLOAT_EQ(v[1].uv[0], 1.0f);
    EXPECT_FLOAT_EQ(v[2].uv[1], 0.5f);
    EXPECT_FLOAT_EQ(v[0].normal[1], -1.0f);
    // The colour triangle: model vertex (256, 0, 0) at POSI x 100 is x 101.
    const MeshVertex *c = &mesh.vertices[mesh.batches[1].first];
    EXPECT_FLOAT_EQ(c[1].pos[0], 101.0f);
    EXPECT_FLOAT_EQ(c[0].face_byte, 7.0f);
}

TEST_F(MeshFixture, MovableObjectsKeepModelSpaceInSortedRanges)
{
    u32 t1 = model3d_color_id(kvi_color16(31, 0, 0));
    u32 t2 = model3d_color_id(kvi_color16(0, 31, 0));
    u32 t3 = model3d_color_id(kvi_color16(0, 0, 31));
    DemoModel still = one_square(t1);
    still.faces.push_back(square_face(0, t2));
    // Faces of materials 3, 1, 3 (in first-seen numbering: t3 is new, t1 and
    // t2 already seen).
    DemoModel mover{"v2.7", 256, {{0, 0, 0}, {512, 0, 0}, {512, 0, 512}, {0, 0, 512}},
                    {square_face(0, t3, 1), square_face(0, t1, 2), square_face(0, t3, 3)}};
    put("still.3d", model3d_write(still));
    put("mover.3d", model3d_write(mover));
    DemoKv6Level l{};
    l.models = {"still", "mover"};
    l.objects = {object_at(0, 0, 0, 0), object_at(1, 1000, 0, 0), object_at(1, 0, 0, 9000)};
    l.objects[1].angles[1] = 512;  // a quarter turn: the box must follow it
    parse(l);
    const u8 flags[3] = {0, 1, 2};  // the third is neither static nor movable

    LevelMesh mesh;
    ASSERT_EQ(mesh_build(res, &level, flags, &arena, &mesh), STATUS_OK);
    ASSERT_EQ(mesh.material_count, 3u);
    EXPECT_EQ(mesh.vertex_count, 3u * 2 * 5);
    ASSERT_EQ(mesh.batch_count, 3u + 2);
    const MeshBatch *b = mesh.batches;
    EXPECT_EQ(b[0].count, 6u);
    EXPECT_EQ(b[1].count, 6u);
    EXPECT_EQ(b[2].count, 0u);
    EXPECT_EQ(b[3].material, 0u);
    EXPECT_EQ(b[3].object, 1);
    EXPECT_EQ(b[3].first, 12u);
    EXPECT_EQ(b[3].count, 6u);
    EXPECT_EQ(b[4].material, 2u);
    EXPECT_EQ(b[4].count, 12u);
    // Material 3's two faces in face order, in model space.
    EXPECT_FLOAT_EQ(mesh.vertices[b[4].first].face_byte, 1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[b[4].first + 6].face_byte, 3.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[b[4].first + 1].pos[0], 2.0f);
    // The box takes the mover at its file placement.
    Mat3 r;
    kv6_angles_to_matrix(l.objects[1].angles, &r);
    f32 lo = FLT_MAX, hi = -FLT_MAX;
    for (const auto &p : mover.vertices) {
        f32 x = r.m[0] * p[0] / 256.0f + r.m[1] * p[1] / 256.0f + r.m[2] * p[2] / 256.0f + 1000;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_NEAR(mesh.bbox_max[0], std::max(hi, 2.0f), 1e-3);
    EXPECT_NEAR(mesh.bbox_min[0], std::min(lo, 0.0f), 1e-3);
    EXPECT_GT(hi, 1000.0f - 1e-3f);
    EXPECT_LT(mesh.bbox_max[2], 100.0f);  // the third object added nothing

    // The ray pick finds the static square from above, and the mover where
    // the placements put it.
    i32 object = 7;
    const f32 down[3] = {0, 1, 0};
    const f32 above_static[3] = {1, -10, 1};
    EXPECT_FLOAT_EQ(mesh_ray_pick(&mesh, &level, nullptr, above_static, down, 100, &object), 10.0f);
    EXPECT_EQ(object, -1);
    std::vector<ObjectPlacement> places(3);
    const f32 there[3] = {5000, 0, 0};
    const i32 level_angles[3] = {0, 0, 0};
    for (u32 i = 0; i < 3; i++) mesh_object_placement(&places[i], level_angles, there);
    const f32 above_mover[3] = {5001, -20, 1};
    EXPECT_FLOAT_EQ(mesh_ray_pick(&mesh, &level, places.data(), above_mover, down, 100, &object), 20.0f);
    EXPECT_EQ(object, 1);
    EXPECT_EQ(mesh_ray_pick(&mesh, &level, places.data(), above_mover, down, 19, &object), -1.0f);
    EXPECT_EQ(object, -1);
}

TEST_F(MeshFixture, MissingModelsAndTexturesAndFlats)
{
    put("plain.3d", model3d_write(one_square(model3d_texture_id("gone"))));
    put("still.kvi", kvi_write({solid_image(20, 40, 0, 128)}, false));
    put("small.kvi", kvi_write({solid_image(20, 40, 5, 128)}, false));
    put("big.kvi", kvi_write({solid_image(20, 40, 5, 512)}, false));
    DemoKv6Level l{};
    l.models = {"nothere", "plain", ""};
    l.objects = {object_at(0, 0, 0, 0), object_at(2, 0, 0, 0), object_at(1, 0, 0, 0)};
    auto flat = [](const char *image) { return DemoKv6Flat{0, image, {10, 100, 20}, 0, 0, 0, {}}; };
    l.flats = {flat(""), flat("lost"), flat("still"), flat("small"), flat("big")};
    parse(l);

    LevelMesh mesh;
    ASSERT_EQ(mesh_build(res, &level, nullptr, &arena, &mesh), STATUS_OK);
    EXPECT_EQ(mesh.failed_models, 2);
    ASSERT_EQ(mesh.material_count, 1u);
    EXPECT_EQ(mesh.materials[0].kind, MESH_MATERIAL_MISSING);  // drawn, not dropped
    EXPECT_EQ(mesh.vertex_count, 6u);

    struct FlatCase {
        bool image;
        u8 still;
        f32 w, h, draw_y;
    };
    const FlatCase cases[] = {
        {false, 1, 0, 0, 100}, {false, 1, 0, 0, 100}, {true, 1, 20, 40, 100},
        {true, 0, 10, 20, 90},  {true, 0, 40, 80, 100},
    };
    ASSERT_EQ(mesh.flat_count, 5u);
    for (u32 i = 0; i < 5; i++) {
        const MeshFlat &f = mesh.flats[i];
        EXPECT_EQ(f.image != nullptr, cases[i].image) << i;
        EXPECT_EQ(f.still, cases[i].still) << i;
        EXPECT_FLOAT_EQ(f.size[0], cases[i].w) << i;
        EXPECT_FLOAT_EQ(f.size[1], cases[i].h) << i;
        EXPECT_FLOAT_EQ(f.draw_pos[1], cases[i].draw_y) << i;
        EXPECT_FLOAT_EQ(f.pos[1], 100.0f) << i;
    }

    // Every model missing: an empty mesh with the box left unset.
    DemoKv6Level none{};
    none.models = {"nothere"};
    none.objects = {object_at(0, 0, 0, 0), object_at(0, 1, 1, 1)};
    parse(none);
    ASSERT_EQ(mesh_build(res, &level, nullptr, &arena, &mesh), STATUS_OK);
    EXPECT_EQ(mesh.vertex_count, 0u);
    EXPECT_EQ(mesh.material_count, 0u);
    EXPECT_EQ(mesh.batch_count, 0u);
    EXPECT_EQ(mesh.failed_models, 2);
    EXPECT_EQ(mesh.bbox_min[0], FLT_MAX);
    EXPECT_EQ(mesh.bbox_max[0], -FLT_MAX);
}
