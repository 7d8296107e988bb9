// The collision world: the level's triangles that bodies, rays and missiles
// meet. Static triangles are binned in a uniform grid over x and z; each
// movable level object keeps its triangles in its own space and follows its
// placement, and can be switched off and on. The world is built once per
// level into the caller's (level) arena and owns nothing outside it.
#pragma once

#include "core/arena.h"
#include "core/mat3.h"
#include "core/status.h"
#include "gamedata/kv6.h"
#include "render/level_mesh.h"
#include "render/scene.h"

constexpr u32 COLLISION_MAX_CELLS_PER_SIDE = 2048;
constexpr u64 COLLISION_MAX_CELLS = 1u << 20;  // cells of the whole grid
// The grid's cell follows the density of the level's triangles (twice the
// median triangle's width) within these limits: finer for a dense mesh, and
// no coarser than 256 for one of large faces, whose triangles then lie in
// several cells but a query meets only those near it.
constexpr f32 COLLISION_MIN_CELL = 32.0f;
constexpr f32 COLLISION_MAX_CELL = 256.0f;

struct CollisionTriangle {
    f32 a[3], b[3], c[3];
    f32 normal[3];  // unit, (b - a) x (c - a)
    i32 tag;        // the material of the mesh range it came from
};

struct CollisionObject {
    u32 first_triangle;
    u32 triangle_count;
    f32 radius;         // largest distance of a vertex from the object's origin
    ObjectPlacement placement;  // object space to level space
    u8 active;
};

struct CollisionWorld {
    CollisionTriangle *triangles;  // static first, then each object's in object space
    u32 static_count;
    u32 triangle_count;
    f32 origin_x, origin_z;
    f32 cell;
    u32 columns, rows;
    u32 *cell_start;  // columns x rows + 1 prefix sums into cell_list
    u32 *cell_list;
    f32 *cell_low, *cell_high;  // per cell: the y range of its triangles (+inf, -inf empty)
    CollisionObject *objects;  // one per level object (index = object index)
    u32 object_count;

    // Query marks: a query tests each triangle and object once, whatever
    // cells list it. Queries share them, so they run on one thread.
    u32 *triangle_marks;  // per static triangle
    u32 *object_marks;    // per object
    u32 *mark;            // the last query's mark
    // The movable objects in a grid of their own (same origin), each in the
    // cell of its origin; one larger than a cell is looked at by every query.
    f32 object_cell;
    u32 object_columns, object_rows;
    i32 *object_heads;       // per cell: its first object, -1 none
    i32 *object_next;        // per object: the next of its cell
    i32 *object_prev;        // per object: the one before it, -1 the first
    i32 *object_cell_index;  // per object: its cell, -1 large or without triangles
    f32 *object_cell_low;    // per cell: the lowest y its objects reach (-radius), +inf empty
    f32 *object_cell_high;   // per cell: the highest y (+radius), -inf empty
    u32 *large_objects;
    u32 large_count;
    f32 (*object_boxes)[6];  // per object: its triangles' box in its own space, min xyz then max xyz
};

struct CollisionContact {
    f32 push[3];  // unit, from the triangle toward the sphere centre
    f32 depth;    // radius minus distance
    i32 object;   // -1 the static level
    f32 normal[3];  // the touched face's unit normal, turned toward the centre
};

// One run of triangles in the source vertex list: `count` vertices from
// `first`, three per triangle, all with one tag, belonging to a level
// object (object index) or to the static level (-1).
struct CollisionRange {
    u32 first;
    u32 count;
    i32 tag;
    i32 object;
};

// The triangles the world is built from: vertex positions `stride` floats
// apart (3 for a packed xyz list) and the ranges that group them.
struct CollisionSource {
    const f32 *positions;
    u32 stride;
    u32 vertex_count;
    const CollisionRange *ranges;
    u32 range_count;
};

// Builds the world from the source triangles and the level file (objects'
// placements). Ranges of objects at or past solid_objects (models the scene
// appended for its own use, never part of the level) are not solid, nor is
// any object index past the level's objects. STATUS_UNSUPPORTED when the
// grid would list more than 2147483647 entries.
Status collision_build_from(const CollisionSource *source, const LevelFile *level, u32 solid_objects,
                            Arena *arena, CollisionWorld *world);

// The world of a level's mesh: each batch's triangles tagged with the
// batch's material (so the floor under the feet is found by its texture
// name), movable batches belonging to their objects.
Status collision_build(const LevelMesh *mesh, const LevelFile *level, u32 solid_objects, Arena *arena,
                       CollisionWorld *world);
// How many of the scene's objects belong to the level and can be solid: the
// models the scene appends (the jumper, the carried-item models) are not.
u32 collision_solid_objects(const LevelScene *scene);

// The cell rectangle covering the box, each index clamped to the grid.
void collision_grid_range(const CollisionWorld *world, f32 min_x, f32 min_z, f32 max_x, f32 max_z,
                          u32 *col0, u32 *row0, u32 *col1, u32 *row1);
// How many triangles the sphere touches; at most max contacts are written.
u32 collision_sphere_contacts(const CollisionWorld *world, const f32 centre[3], f32 radius,
                              CollisionContact *contacts, u32 max);
// Whether the segment hits a triangle; the first hit's fraction (0..1), the
// object (-1 static) and the tag.
bool collision_floor_probe(const CollisionWorld *world, const f32 start[3], const f32 end[3], f32 *fraction,
                           i32 *object, i32 *tag);
bool collision_line_of_sight(const CollisionWorld *world, const f32 start[3], const f32 end[3], f32 *fraction,
                             i32 *object);

// Where a segment first hits, with the face it hit.
struct CollisionHit {
    f32 fraction;   // 0..1 along the segment
    i32 object;     // -1 the static level
    i32 tag;
    f32 normal[3];  // the face's unit normal in level space (either side)
};
bool collision_segment_hit(const CollisionWorld *world, const f32 start[3], const f32 end[3], CollisionHit *hit);
// How much (0..1) of the segment from start to end lies within range of
// centre before it leaves that sphere; 1 when it never leaves, 0 when start
// is already outside. A flight ends at its range, not a step past it.
f32 collision_range_fraction(const f32 start[3], const f32 end[3], const f32 centre[3], f32 range);
// Places a movable object (angles in 2048ths). The placement follows even
// while the object is switched off, so it comes back where its thing is.
void collision_object_set_transform(CollisionWorld *world, i32 object, const f32 position[3], const i32 angles[3]);
void collision_object_disable(CollisionWorld *world, i32 object);
// Switches the object on when it has triangles.
void collision_object_enable(CollisionWorld *world, i32 object);
