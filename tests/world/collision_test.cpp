/*
 * Builds small levels by hand, turns them into a collision world with a grid over the static
 * triangles, and checks what sphere and segment queries report. Floors, loose triangles and boxes
 * go into a level first, the build then fills the world from the arena, and queries come last. An
 * object has to be registered before its box, because the box names it by index. Hits on static
 * geometry report object -1, hits on an object report its index, and the tag travels with the
 * triangle. Up is -y throughout. The later tests compare the grid's answers with a plain search
 * over the triangles and check how the cell size is chosen.
 */
#include "world/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "world_fixture.h"

// GoogleTest constructs a new fixture for each test, so no triangles or objects carry over. The
// world is built from this arena and must not be queried after TearDown.
struct CollisionFixture : ::testing::Test {
    Arena arena;
    CollisionWorld world;
    TestLevel level;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
};

TEST_F(CollisionFixture, SphereOnFloorPushesUpWithDepth)
{
    // The arguments are x and z of one corner, x and z of the opposite corner, the height y, then
    // the tag. One floor becomes two static triangles.
    level.floor(-100, -100, 100, 100, 0, 7);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    EXPECT_EQ(world.static_count, 2u);
    CollisionContact c[4];
    // The centre is 6 above the floor and the radius is 10, so the sphere sinks in by 10 - 6 = 4.
    // The circle it cuts in the floor has radius 8 and stays clear of the diagonal, so one
    // triangle answers.
    f32 centre[3] = {10, -6, 30};  // off the diagonal the two triangles share
    ASSERT_EQ(collision_sphere_contacts(&world, centre, 10, c, 4), 1u);
    EXPECT_NEAR(c[0].push[1], -1.0f, 1e-5);  // up is -y
    EXPECT_NEAR(c[0].depth, 4.0f, 1e-4);
    EXPECT_EQ(c[0].object, -1);
    // At 11 above the floor a radius of 10 falls 1 short.
    f32 high[3] = {10, -11, 30};
    EXPECT_EQ(collision_sphere_contacts(&world, high, 10, c, 4), 0u);
}

TEST_F(CollisionFixture, TriangleOverManyCellsGivesOneContact)
{
    // A wide level of small tiles so the grid has many cells, and one
    // large triangle.
    level.floor(0, 0, 20000, 20000, 1000);  // far below the sphere
    for (int i = 0; i < 40; i++) level.floor(100.0f * i, 19000, 100.0f * i + 64, 19064, 1000);
    // The legs are 4000 long, so the triangle reaches into many grid cells.
    f32 a[3] = {5000, -50, 5000}, b[3] = {9000, -50, 5000}, c3[3] = {5000, -50, 9000};
    level.triangle(a, b, c3, 3, -1);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    EXPECT_GT(world.columns, 10u);
    EXPECT_GE(world.cell, COLLISION_MIN_CELL);
    CollisionContact c[16];
    // The sphere covers 1200 units in x and z, and its centre is 10 from the triangle's plane. The
    // query can meet the same triangle through several cells but has to report it once. The floor
    // at y 1000 is 1040 away, out of reach of the radius of 600.
    f32 centre[3] = {6000, -40, 6000};
    EXPECT_EQ(collision_sphere_contacts(&world, centre, 600, c, 16), 1u);
}

TEST_F(CollisionFixture, ContactsBeyondMaxAreCountedNotWritten)
{
    // Five floors at y 0 down to -4 give ten triangles. The sphere at y -2 is at most 2 from each
    // floor and sits on the squares' diagonals, so both halves of every floor touch it.
    for (int i = 0; i < 5; i++) level.floor(-50, -50, 50, 50, (f32)-i);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    CollisionContact c[3];
    // A marker just past the two slots the query is told about. The return value counts all ten
    // contacts, so a caller must clamp it to its own maximum before reading the array.
    c[2].object = 99;
    f32 centre[3] = {0, -2, 0};
    EXPECT_EQ(collision_sphere_contacts(&world, centre, 8, c, 2), 10u);
    EXPECT_EQ(c[2].object, 99);
}

// One vertical probe; the fraction is compared only when a hit is expected.
struct ProbeCase {
    f32 start_y, end_y;
    bool hit;
    f32 fraction;
};

TEST_F(CollisionFixture, FloorProbeFractionsAndTag)
{
    level.floor(-100, -100, 100, 100, 0, 42);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    // The floor is at y 0, so the fraction is the distance from the start to 0 over the whole
    // length: from -100 to 100 that is 100 / 200 = 0.5.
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
    // Three points on one line enclose no area, so the triangle has no normal to push along.
    f32 a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {20, 0, 0};
    level.triangle(a, b, c, 0, -1);
    // An infinite or NaN corner would spoil the level's bounds, from which the grid is laid out,
    // so such triangles must go before the bounds are taken.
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
    // With no static triangles there are no bounds to divide, yet the grid still needs one column
    // and one row so that queries have a valid cell.
    u32 door = level.object(500, 0, 0);
    // The corners are in the object's own space. The object stands at x 500, so the box covers x
    // 480 to 520 in the level.
    level.box(-20, -100, -5, 20, 0, 5, 9, (i32)door);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    EXPECT_EQ(world.static_count, 0u);
    EXPECT_EQ(world.columns, 1u);
    EXPECT_EQ(world.rows, 1u);
    // The segment runs 100 units along z and meets the near face at z -5, after 45 of them: 0.45.
    f32 s[3] = {500, -50, -50}, e[3] = {500, -50, 50}, f;
    i32 obj, tag;
    ASSERT_TRUE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
    EXPECT_EQ(obj, (i32)door);
    EXPECT_EQ(tag, 9);
    EXPECT_NEAR(f, 0.45f, 1e-4);
    CollisionContact c[8];
    // The far face is at z 5, so the centre is 5 away with a radius of 8 and the push points along
    // +z. It faces the middle of a side made of two triangles, so more than one contact is
    // allowed.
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
    // Both kinds of query have to skip a disabled object. The sphere below is 3 from the face with
    // a radius of 8 and would touch it otherwise.
    collision_object_disable(&world, (i32)door);
    EXPECT_FALSE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
    CollisionContact c[4];
    f32 centre[3] = {0, -50, 8};
    EXPECT_EQ(collision_sphere_contacts(&world, centre, 8, c, 4), 0u);
    // Moved while switched off, it comes back where its thing went.
    f32 pos[3] = {300, 0, 0};
    i32 angles[3] = {0, 0, 0};
    // A disabled object still takes its new placement. Once enabled it must be found at x 300 and
    // no longer at x 0.
    collision_object_set_transform(&world, (i32)door, pos, angles);
    collision_object_enable(&world, (i32)door);
    EXPECT_FALSE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
    f32 s2[3] = {300, -50, -50}, e2[3] = {300, -50, 50};
    EXPECT_TRUE(collision_floor_probe(&world, s2, e2, &f, &obj, &tag));
    // Enabling an object without triangles leaves it inactive, since there is nothing to hit.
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
    // Angles count 2048 to the full turn, so 512 is 90 degrees.
    i32 quarter[3] = {0, 512, 0};  // a quarter turn about the vertical
    collision_object_set_transform(&world, (i32)slab, pos, quarter);
    f32 s[3] = {-100, -50, 0}, e[3] = {100, -50, 0}, f;
    i32 obj, tag;
    ASSERT_TRUE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
    // The turned wall covers x -2 to 2. From x -100 the near face is 98 units along a 200 unit
    // segment: 98 / 200 = 0.49.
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
    // The last argument is the number of solid objects. Objects from that index on are built
    // inactive, and enabling them later has no effect.
    ASSERT_EQ(level.build(&arena, &world, jumper), STATUS_OK);  // objects from the jumper on were appended
    EXPECT_TRUE(world.objects[wall].active);
    EXPECT_FALSE(world.objects[jumper].active);
    collision_object_enable(&world, (i32)jumper);
    EXPECT_FALSE(world.objects[jumper].active);
    // This segment passes through the jumper's box at z 98 to 102 and starts beyond the wall, so a
    // hit could only come from the jumper.
    f32 s[3] = {0, -50, 50}, e[3] = {0, -50, 150}, f;
    i32 obj, tag;
    EXPECT_FALSE(collision_floor_probe(&world, s, e, &f, &obj, &tag));
}

TEST_F(CollisionFixture, GridRangeClamps)
{
    level.floor(0, 0, 1000, 1000, 0);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    u32 c0, r0, c1, r1;
    // The range extends past the grid on both sides. The results are unsigned and inclusive, so
    // the low side must stop at 0 instead of wrapping and the high side at the last cell.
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
    // Adds one flat right triangle with corners (x0, 0), (x0 + 100, 0) and (x0, 100) in x and z.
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
    // Each batch holds material, first vertex, vertex count and object. The static ones, with
    // object -1, come first and are counted by static_batch_count.
    MeshBatch batches[4] = {{0, 0, 3, -1}, {1, 3, 3, -1}, {1, 6, 3, 0}, {0, 9, 3, 1}};
    LevelMesh mesh{};
    // Taken after the last push_back, which may move the vector's storage.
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
    // The jumper is object 1 and the first appended one, so only object 0 is solid.
    ASSERT_EQ(collision_solid_objects(&scene), 1u);
    ASSERT_EQ(collision_build(&mesh, &level.file, collision_solid_objects(&scene), &arena, &world), STATUS_OK);
    EXPECT_EQ(world.static_count, 2u);
    // Two static triangles and object 0's one; the jumper's triangle is not stored.
    EXPECT_EQ(world.triangle_count, 3u);
    // The jumper's triangle hangs at y -50 over x -50 to 50. The probe at 10 must pass through it
    // to the floor, and the one at -40 meets nothing else. The probe at 960 meets object 0, which
    // stands at 1000 and starts at 950.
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

// A segment's first hit found the slow way, in level space: every triangle
// (objects' turned and moved out of their own space) met by the plane
// crossing and a same-side test, the nearest kept.
static bool brute_first_hit(const CollisionWorld *w, const f32 s[3], const f32 e[3], f32 *fraction, i32 *object)
{
    *fraction = 2;
    *object = -1;
    // The normal is the cross product of two edges. ds and de are the signed distances of the
    // segment's ends from the plane, scaled by the normal's length.
    auto test = [&](const f32 *a, const f32 *b, const f32 *c, i32 obj) {
        f32 n[3] = {(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                    (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                    (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])};
        f64 ds = 0, de = 0;
        for (int k = 0; k < 3; k++) {
            ds += (f64)n[k] * (s[k] - a[k]);
            de += (f64)n[k] * (e[k] - a[k]);
        }
        // Both ends strictly on one side means no crossing. Equal values mean the segment is
        // parallel to the plane, and would make the division below divide by zero. An end lying
        // exactly on the plane still counts.
        if ((ds > 0 && de > 0) || (ds < 0 && de < 0) || ds == de) return;
        // With ds 100 and de -100 this gives 0.5; with de 0 it gives 1. The test above keeps t
        // between 0 and 1.
        f64 t = ds / (ds - de);
        f64 p[3];
        for (int k = 0; k < 3; k++) p[k] = s[k] + t * (e[k] - s[k]);
        const f32 *v[3] = {a, b, c};
        for (int i = 0; i < 3; i++) {
            const f32 *p0 = v[i], *p1 = v[(i + 1) % 3];
            f64 ex[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, q[3] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
            f64 cr[3] = {ex[1] * q[2] - ex[2] * q[1], ex[2] * q[0] - ex[0] * q[2], ex[0] * q[1] - ex[1] * q[0]};
            // For a point inside, each edge's cross product points along the normal, whichever way
            // the triangle is wound. The small slack keeps points on a shared edge from slipping
            // between two triangles.
            if (cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2] < -1e-3) return;
        }
        if (t < *fraction) {
            *fraction = (f32)t;
            *object = obj;
        }
    };
    // Static triangles fill the start of the array; each object's run begins at its
    // first_triangle.
    for (u32 i = 0; i < w->static_count; i++) test(w->triangles[i].a, w->triangles[i].b, w->triangles[i].c, -1);
    for (u32 o = 0; o < w->object_count; o++) {
        const CollisionObject *ob = &w->objects[o];
        if (!ob->active) continue;
        // Row-major rotation, applied before the position is added.
        const f32 *m = ob->placement.rotation.m;
        for (u32 k = 0; k < ob->triangle_count; k++) {
            const CollisionTriangle *t = &w->triangles[ob->first_triangle + k];
            f32 world_v[3][3];
            const f32 *src[3] = {t->a, t->b, t->c};
            for (int j = 0; j < 3; j++)
                for (int r = 0; r < 3; r++)
                    world_v[j][r] = m[r * 3] * src[j][0] + m[r * 3 + 1] * src[j][1] + m[r * 3 + 2] * src[j][2] +
                                    ob->placement.position[r];
            test(world_v[0], world_v[1], world_v[2], (i32)o);
        }
    }
    // The fraction starts at 2, beyond any real crossing, so a value above 1 means nothing was
    // met.
    return *fraction <= 1;
}

TEST_F(CollisionFixture, SegmentsFindTheSameFirstHitAsTestingEveryTriangle)
{
    // Small tiles over a wide floor, tilted slabs, a few large triangles,
    // small objects inside and beyond the level's bounds and one large one.
    u32 seed = 12345;
    // A small generator with a fixed seed keeps the scene repeatable from run to run. Sixteen bits
    // of the state are scaled so that both lo and hi can come up.
    auto rnd = [&](f32 lo, f32 hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * (f32)((seed >> 8) & 0xffff) / 65535.0f;
    };
    for (int i = 0; i < 1500; i++) {
        f32 x = rnd(0, 4000), z = rnd(0, 4000), y = rnd(-300, 0), s = rnd(8, 60);
        f32 a[3] = {x, y, z}, b[3] = {x + s, y + rnd(-s, s), z}, c[3] = {x, y + rnd(-s, s), z + s};
        level.triangle(a, b, c, i % 7, -1);
    }
    for (int i = 0; i < 4; i++) level.floor(rnd(0, 2000), rnd(0, 2000), rnd(2500, 4000), rnd(2500, 4000), rnd(-400, 50));
    level.floor(0, 0, 4000, 4000, 40);
    std::vector<u32> objects;
    for (int i = 0; i < 60; i++) {
        u32 o = level.object((i32)rnd(-1500, 5500), (i32)rnd(-200, 0), (i32)rnd(-1500, 5500));
        level.box(-20, -60, -10, 20, 0, 10, 0, (i32)o);
        objects.push_back(o);
    }
    u32 big = level.object(2000, 0, 2000);
    // This box spans x and z 500 to 3500, so it lies across many cells, unlike the 40 by 20 boxes.
    level.box(-1500, -20, -1500, 1500, 0, 1500, 0, (i32)big);
    ASSERT_EQ(level.build(&arena, &world), STATUS_OK);
    EXPECT_LT(world.cell, 256.0f);  // the grid follows the tiles, not a fixed size
    // Some objects move across cells, one is switched off.
    for (u32 k = 0; k < 10; k++) {
        f32 pos[3] = {rnd(0, 4000), rnd(-200, 0), rnd(0, 4000)};
        i32 angles[3] = {0, (i32)rnd(0, 2047), 0};
        collision_object_set_transform(&world, (i32)objects[k], pos, angles);
    }
    // Object 10 is the first one not moved above, so it is switched off at its original place.
    collision_object_disable(&world, (i32)objects[10]);
    u32 hits = 0;
    for (int i = 0; i < 3000; i++) {
        f32 s[3] = {rnd(-2000, 6000), rnd(-500, 100), rnd(-2000, 6000)};
        f32 e[3];
        // The probes rotate through three kinds: straight down for 400, short ones up to 500 and
        // long ones up to 8000 across. Many start outside the floor's 0 to 4000.
        if (i % 3 == 0) {  // straight down, as the feet probe
            e[0] = s[0];
            e[1] = s[1] + 400;
            e[2] = s[2];
        } else {  // any way, up to a long line of sight
            f32 len = i % 3 == 1 ? rnd(10, 500) : rnd(500, 8000), yaw = rnd(0, 6.2831f);
            e[0] = s[0] + std::sin(yaw) * len;
            e[1] = s[1] + rnd(-300, 300);
            e[2] = s[2] + std::cos(yaw) * len;
        }
        f32 f, bf;
        i32 obj, bobj, tag;
        bool got = collision_floor_probe(&world, s, e, &f, &obj, &tag);
        bool want = brute_first_hit(&world, s, e, &bf, &bobj);
        ASSERT_EQ(got, want) << i << ": " << s[0] << "," << s[1] << "," << s[2] << " to " << e[0] << "," << e[1]
                             << "," << e[2];
        if (!got) continue;
        hits++;
        EXPECT_NEAR(f, bf, 1e-3f) << i;
        // Two surfaces can lie closer together than the fraction tolerance: on an 8000 unit
        // segment 1e-3 is 8 units. The objects are compared only where the fractions practically
        // coincide.
        if (std::fabs(f - bf) < 1e-5f) {
            EXPECT_EQ(obj, bobj) << i;
        }
    }
    // Guards against a scene where nearly all probes miss and the comparison proves little.
    EXPECT_GT(hits, 300u);
}

TEST_F(CollisionFixture, GridCellFollowsTheTrianglesWithinItsLimits)
{
    // Equal limits demand that exact cell size. For the tile of 64, twice the side is 128, inside
    // 100 to 160.
    struct Case {
        f32 tile, extent;
        f32 min_cell, max_cell;
    } cases[] = {
        {10, 2000, COLLISION_MIN_CELL, COLLISION_MIN_CELL},  // tiny tiles: the smallest cell
        {64, 2000, 100, 160},                               // twice the tile
        {3000, 30000, COLLISION_MAX_CELL, COLLISION_MAX_CELL},
    };
    for (const Case &c : cases) {
        TestLevel lv;
        // Tiles stand four tile widths apart, so the level is much wider than its triangles and
        // the cell size has to come from the triangles.
        for (f32 x = 0; x < c.extent; x += c.tile * 4)
            for (f32 z = 0; z < c.extent; z += c.tile * 4) lv.floor(x, z, x + c.tile, z + c.tile, 0);
        Arena a;
        arena_init(&a, 0);
        CollisionWorld w;
        ASSERT_EQ(lv.build(&a, &w), STATUS_OK);
        EXPECT_GE(w.cell, c.min_cell) << c.tile;
        EXPECT_LE(w.cell, c.max_cell) << c.tile;
        // Widened before multiplying so the product cannot wrap in 32 bits.
        EXPECT_LE((u64)w.columns * w.rows, COLLISION_MAX_CELLS);
        // TearDown frees only the fixture's arena, so each case releases its own.
        arena_free(&a);
    }
    // A huge level of small tiles: the cell grows so the grid stays within
    // its cell counts.
    TestLevel wide;
    // The tiles run along the diagonal to 199020. Cells of twice the tile, 40 units, would need
    // nearly 5000 columns and as many rows.
    for (int i = 0; i < 200; i++) wide.floor(i * 1000.0f, i * 1000.0f, i * 1000.0f + 20, i * 1000.0f + 20, 0);
    ASSERT_EQ(wide.build(&arena, &world), STATUS_OK);
    EXPECT_LE(world.columns, COLLISION_MAX_CELLS_PER_SIDE);
    EXPECT_LE((u64)world.columns * world.rows, COLLISION_MAX_CELLS);
}
