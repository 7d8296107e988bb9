#include "world/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "world_fixture.h"

struct CollisionFixture : ::testing::Test {
    Arena arena;
    CollisionWorld world;
    TestLevel level;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
};

TEST_F(CollisionFixture, SphereOnFloorPushesUpWithDepth)
{
    level.floor(-100, -100, 100, 100, 0, 7);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    EXPECT_EQ(world.static_count, 2u);
    CollisionContact c[4];
    f32 centre[3] = {10, -6, 30};  // off the diagonal the two triangles share
    ASSERT_EQ(collision_sphere_contacts(&world, centre, 10, c, 4), 1u);
    EXPECT_NEAR(c[0].push[1], -1.0f, 1e-5);  // up is -y
    EXPECT_NEAR(c[0].depth, 4.0f, 1e-4);
    EXPECT_EQ(c[0].object, -1);
    f32 high[3] = {10, -11, 30};
    EXPECT_EQ(collision_sphere_contacts(&world, high, 10, c, 4), 0u);
}

TEST_F(CollisionFixture, TriangleOverManyCellsGivesOneContact)
{
    // A wide level so the grid has many cells, and one large triangle.
    level.floor(0, 0, 20000, 20000, 1000);  // far below the sphere
    f32 a[3] = {5000, -50, 5000}, b[3] = {9000, -50, 5000}, c3[3] = {5000, -50, 9000};
    level.triangle(a, b, c3, 3, -1);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    EXPECT_GT(world.columns, 10u);
    EXPECT_GE(world.cell, COLLISION_MIN_CELL);
    CollisionContact c[16];
    f32 centre[3] = {6000, -40, 6000};
    EXPECT_EQ(collision_sphere_contacts(&world, centre, 600, c, 16), 1u);
}

TEST_F(CollisionFixture, ContactsBeyondMaxAreCountedNotWritten)
{
    for (int i = 0; i < 5; i++) level.floor(-50, -50, 50, 50, (f32)-i);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    CollisionContact c[3];
    c[2].object = 99;
    f32 centre[3] = {0, -2, 0};
    EXPECT_EQ(collision_sphere_contacts(&world, centre, 8, c, 2), 10u);
    EXPECT_EQ(c[2].object, 99);
}

struct ProbeCase {
    f32 start_y, end_y;
    bool hit;
    f32 fraction;
};

TEST_F(CollisionFixture, FloorProbeFractionsAndTag)
{
    level.floor(-100, -100, 100, 100, 0, 42);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    const ProbeCase cases[] = {
        {-100, 100, true, 0.5f},   // through the floor
        {-100, 0, true, 1.0f},     // ends exactly on it
        {-100, -1, false, 0},      // stops short
        {100, -100, true, 0.5f},   // from below: both faces count
    };
    for (const ProbeCase &pc : cases) {
        f32 s[3] = {5, pc.start_y, 5}, e[3] = {5, pc.end_y, 5}, f;
        i32 obj, tag;
        EXPECT_EQ(collision_floor_probe(&world, s, e, &f, &obj, &tag), pc.hit) << pc.start_y << " " << pc.end_y;
        if (pc.hit) {
            EXPECT_NEAR(f, pc.fraction, 1e-5);
            EXPECT_EQ(tag, 42);
            EXPECT_EQ(obj, -1);
        }
    }
}

TEST_F(CollisionFixture, DegenerateAndNonFiniteTrianglesAreLeftOut)
{
    f32 a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {20, 0, 0};
    level.triangle(a, b, c, 0, -1);
    f32 far[3] = {INFINITY, 0, 0}, nan[3] = {NAN, 0, 5};
    level.triangle(a, far, c, 0, -1);
    level.triangle(nan, b, c, 0, -1);
    level.floor(-10, -10, 10, 10, 0);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    EXPECT_EQ(world.static_count, 2u);
    EXPECT_LE(world.columns, 1u);  // the grid spans the real floor only
}

TEST_F(CollisionFixture, LevelOfOnlyObjectsHasOneCellAndAnswers)
{
    u32 door = level.object(500, 0, 0);
    level.box(-20, -100, -5, 20, 0, 5, 9, (i32)door);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    EXPECT_EQ(world.static_count, 0u);
    EXPECT_EQ(world.columns, 1u);
    EXPECT_EQ(world.rows, 1u);
    f32 s[3] = {500, -50, -50}, e[3] = {500, -50, 50}, f;
    i32 obj, tag;
    ASSERT_TRUE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
    EXPECT_EQ(obj, (i32)door);
    EXPECT_EQ(tag, 9);
    EXPECT_NEAR(f, 0.45f, 1e-4);
    CollisionContact c[8];
    f32 centre[3] = {500, -50, 10};
    ASSERT_GE(collision_sphere_contacts(&world, centre, 8, c, 8), 1u);
    EXPECT_EQ(c[0].object, (i32)door);
    EXPECT_NEAR(c[0].push[2], 1.0f, 1e-4);
}

TEST_F(CollisionFixture, DisabledObjectIsIgnoredAndFollowsItsPlacement)
{
    u32 door = level.object(0, 0, 0);
    level.box(-20, -100, -5, 20, 0, 5, 0, (i32)door);
    u32 bare = level.object(0, 0, 0);  // no triangles
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    f32 s[3] = {0, -50, -50}, e[3] = {0, -50, 50}, f;
    i32 obj, tag;
    collision_object_disable(&world, (i32)door);
    EXPECT_FALSE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
    CollisionContact c[4];
    f32 centre[3] = {0, -50, 8};
    EXPECT_EQ(collision_sphere_contacts(&world, centre, 8, c, 4), 0u);
    // Moved while switched off, it comes back where its thing went.
    f32 pos[3] = {300, 0, 0};
    i32 angles[3] = {0, 0, 0};
    collision_object_set_transform(&world, (i32)door, pos, angles);
    collision_object_enable(&world, (i32)door);
    EXPECT_FALSE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
    f32 s2[3] = {300, -50, -50}, e2[3] = {300, -50, 50};
    EXPECT_TRUE(collision_floor_probe(&world, s2, e2, &f, &obj, &tag));
    collision_object_enable(&world, (i32)bare);
    EXPECT_FALSE(world.objects[bare].active);
    collision_object_enable(&world, 1000);  // out of range: ignored
    collision_object_disable(&world, -1);
}

TEST_F(CollisionFixture, RotatedObjectTurnsItsContacts)
{
    u32 slab = level.object(0, 0, 0);
    level.box(-50, -100, -2, 50, 0, 2, 0, (i32)slab);  // a thin wall across z
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    f32 pos[3] = {0, 0, 0};
    i32 quarter[3] = {0, 512, 0};  // a quarter turn about the vertical
    collision_object_set_transform(&world, (i32)slab, pos, quarter);
    f32 s[3] = {-100, -50, 0}, e[3] = {100, -50, 0}, f;
    i32 obj, tag;
    ASSERT_TRUE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
    EXPECT_NEAR(f, 0.49f, 1e-3);  // now across x, 2 units thick
    CollisionContact c[4];
    f32 centre[3] = {-8, -50, 0};
    ASSERT_GE(collision_sphere_contacts(&world, centre, 8, c, 4), 1u);
    EXPECT_NEAR(std::fabs(c[0].push[0]), 1.0f, 1e-3);
}

TEST_F(CollisionFixture, AppendedModelsAreNotSolid)
{
    u32 wall = level.object(0, 0, 0);
    u32 jumper = level.object(0, 0, 0);
    level.box(-50, -100, -2, 50, 0, 2, 0, (i32)wall);
    level.box(-50, -100, 98, 50, 0, 102, 0, (i32)jumper);
    ASSERT_EQ(level.build(&arena, &world, jumper), STATUS_OK);  // objects from the jumper on were appended
    EXPECT_TRUE(world.objects[wall].active);
    EXPECT_FALSE(world.objects[jumper].active);
    collision_object_enable(&world, (i32)jumper);
    EXPECT_FALSE(world.objects[jumper].active);
    f32 s[3] = {0, -50, 50}, e[3] = {0, -50, 150}, f;
    i32 obj, tag;
    EXPECT_FALSE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
}

TEST_F(CollisionFixture, GridRangeClamps)
{
    level.floor(0, 0, 1000, 1000, 0);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    u32 c0, r0, c1, r1;
    collision_grid_range(&world, -500, -500, 5000, 5000, &c0, &r0, &c1, &r1);
    EXPECT_EQ(c0, 0u);
    EXPECT_EQ(r0, 0u);
    EXPECT_EQ(c1, world.columns - 1);
    EXPECT_EQ(r1, world.rows - 1);
}

// The level mesh's batches: a triangle's tag is its batch's material, so the
// floor under the feet is named by the material's texture.
TEST_F(CollisionFixture, BuiltFromTheLevelMesh)
{
    std::vector<MeshVertex> v;
    auto tri = [&](f32 y, f32 x0) {
        for (f32 p : {0.0f, 1.0f, 2.0f}) {
            MeshVertex mv{};
            mv.pos[0] = x0 + (p == 1 ? 100 : 0);
            mv.pos[1] = y;
            mv.pos[2] = p == 2 ? 100 : 0;
            v.push_back(mv);
        }
    };
    tri(0, 0);       // material 0, static
    tri(0, 200);     // material 1, static
    tri(-50, -50);   // material 1, object 0 in its own space
    tri(-50, -50);   // material 0, object 1: the appended jumper
    MeshMaterial mats[2] = {};
    strcpy(mats[0].name, "floor1");
    strcpy(mats[1].name, "lava00");
    MeshBatch batches[4] = {{0, 0, 3, -1}, {1, 3, 3, -1}, {1, 6, 3, 0}, {0, 9, 3, 1}};
    LevelMesh mesh{};
    mesh.vertices = v.data();
    mesh.vertex_count = (u32)v.size();
    mesh.materials = mats;
    mesh.material_count = 2;
    mesh.static_batch_count = 2;
    mesh.batches = batches;
    mesh.batch_count = 4;
    level.object(1000, 0, 0);
    level.object(0, 0, 0);
    level.file.objects = level.objects.data();
    level.file.object_count = 2;
    LevelScene scene{};
    scene.level = level.file;
    scene.jumper_object = 1;
    scene.first_item_object = -1;
    ASSERT_EQ(collision_solid_objects(&scene), 1u);
    ASSERT_EQ(collision_build(&mesh, &level.file, collision_solid_objects(&scene), &arena, &world), STATUS_OK);
    EXPECT_EQ(world.static_count, 2u);
    EXPECT_EQ(world.triangle_count, 3u);
    const struct { f32 x; bool hit; i32 object; const char *floor; } probes[] = {
        {10, true, -1, "floor1"}, {210, true, -1, "lava00"}, {960, true, 0, "lava00"}, {-40, false, -1, ""},
    };
    for (const auto &p : probes) {
        f32 s[3] = {p.x, -100, 10}, e[3] = {p.x, 100, 10}, f;
        i32 obj, tag;
        ASSERT_EQ(collision_floor_probe(&world, s, e, &f, &obj, &tag), p.hit) << p.x;
        if (!p.hit) continue;
        EXPECT_EQ(obj, p.object) << p.x;
        EXPECT_STREQ(mesh.materials[tag].name, p.floor) << p.x;
    }
}
