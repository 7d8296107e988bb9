/*
 * Turns level triangles into a world that can be searched by place, and keeps it current as
 * objects move. collision_build wraps a mesh as a CollisionSource and hands it to
 * collision_build_from, which stores static triangles first and then one run per movable object,
 * still in the object's own coordinates. Static triangles are indexed by a fixed grid over x and
 * z; objects sit in a second grid of linked lists, built last because it takes its size from the
 * first. Afterwards only object placements, cell links and active flags change. The world's arrays
 * come from the caller's arena and must not outlive it.
 */
#include "world/collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "world/collision_local.h"

// Fills t and returns true, or returns false for a triangle that can't be used, leaving the caller
// to reuse the slot. The normal is the cross product of the edges a to b and a to c, so the order
// of the corners decides which way it points.
static bool triangle_make(const f32 *a, const f32 *b, const f32 *c, i32 tag, CollisionTriangle *t)
{
    // A corner that is not a finite number would spoil the grid's bounds.
    for (int i = 0; i < 3; i++) {
        if (!std::isfinite(a[i]) || !std::isfinite(b[i]) || !std::isfinite(c[i])) return false;
    }
    f32 e1[3], e2[3], n[3];
    v_sub(b, a, e1);
    v_sub(c, a, e2);
    v_cross(e1, e2, n);
    f32 len = std::sqrt(v_dot(n, n));
    // The length is twice the triangle's area, so slivers and repeated corners are refused before
    // the division. Written as a negated test, it refuses NaN too.
    if (!(len > 1e-6f)) return false;
    memcpy(t->a, a, sizeof t->a);
    memcpy(t->b, b, sizeof t->b);
    memcpy(t->c, c, sizeof t->c);
    t->normal[0] = n[0] / len;
    t->normal[1] = n[1] / len;
    t->normal[2] = n[2] / len;
    t->tag = tag;
    return true;
}

static void placement_set(CollisionObject *o, const f32 position[3], const i32 angles[3])
{
    mesh_object_placement(&o->placement, angles, position);
}

// Only x and z count here, since the grid lies flat; heights are kept per cell instead.
static void triangle_bounds(const CollisionTriangle *t, f32 *min_x, f32 *min_z, f32 *max_x, f32 *max_z)
{
    *min_x = std::fmin(t->a[0], std::fmin(t->b[0], t->c[0]));
    *max_x = std::fmax(t->a[0], std::fmax(t->b[0], t->c[0]));
    *min_z = std::fmin(t->a[2], std::fmin(t->b[2], t->c[2]));
    *max_z = std::fmax(t->a[2], std::fmax(t->b[2], t->c[2]));
}

// Twice the median width of the static triangles, so a cell lists a few
// triangles and a triangle lies in a few cells; within the limits, and
// coarse enough that the grid stays within its cell counts.
static f32 grid_cell_size(const CollisionTriangle *tris, u32 count, f32 width_x, f32 width_z)
{
    std::vector<f32> widths(count);
    for (u32 i = 0; i < count; i++) {
        f32 a, b, c, d;
        triangle_bounds(&tris[i], &a, &b, &c, &d);
        widths[i] = std::fmax(c - a, d - b);
    }
    // Only the middle element has to be in place, so a full sort isn't needed. The count must be
    // above 0, which the caller checks.
    std::nth_element(widths.begin(), widths.begin() + count / 2, widths.end());
    f32 cell = std::fmin(std::fmax(2.0f * widths[count / 2], COLLISION_MIN_CELL), COLLISION_MAX_CELL);
    // One less than the limit, because the caller adds 1 after dividing the width by the cell.
    cell = std::fmax(cell, std::fmax(width_x, width_z) / (f32)(COLLISION_MAX_CELLS_PER_SIDE - 1));
    // Coarsens the cell by area as well, for a level that is wide both ways and would pass the
    // total cell count while each side still fits.
    cell = std::fmax(cell, std::sqrt((width_x + cell) * (width_z + cell) / (f32)COLLISION_MAX_CELLS));
    return cell;
}

// The heights a cell's objects reach, so a query above or below them all
// passes the cell by.
static void object_cell_span(CollisionWorld *w, u32 cell)
{
    // An empty cell keeps low above high, so no height range overlaps it.
    f32 low = 3.4028235e38f, high = -3.4028235e38f;
    for (i32 o = w->object_heads[cell]; o >= 0; o = w->object_next[o]) {
        const CollisionObject *ob = &w->objects[o];
        // The radius reaches the farthest corner from the origin, so this span holds however the
        // object is turned.
        low = std::fmin(low, ob->placement.position[1] - ob->radius);
        high = std::fmax(high, ob->placement.position[1] + ob->radius);
    }
    w->object_cell_low[cell] = low;
    w->object_cell_high[cell] = high;
}

// Puts an object into the cell of its origin.
static void object_link(CollisionWorld *w, u32 object, u32 cell)
{
    i32 head = w->object_heads[cell];
    w->object_next[object] = head;
    w->object_prev[object] = -1;
    if (head >= 0) w->object_prev[head] = (i32)object;
    w->object_heads[cell] = (i32)object;
    w->object_cell_index[object] = (i32)cell;
    // The span is worked out from the placement, so the object must have its new position before
    // it is linked.
    object_cell_span(w, cell);
}

static void object_unlink(CollisionWorld *w, u32 object)
{
    i32 cell = w->object_cell_index[object];
    // Objects without triangles and those on the large list have no cell, and there is nothing to
    // undo.
    if (cell < 0) return;
    i32 next = w->object_next[object], prev = w->object_prev[object];
    if (prev >= 0)
        w->object_next[prev] = next;
    else
        w->object_heads[cell] = next;
    if (next >= 0) w->object_prev[next] = prev;
    w->object_cell_index[object] = -1;
    // The object may have been the one that set the lowest or highest point, so the span is worked
    // out anew from those left.
    object_cell_span(w, (u32)cell);
}

// The query marks, and the grid of the movable objects: its cell is twice
// the median object's radius (at least the triangles' cell), so most
// objects lie within one cell of any point they reach; the larger ones go on
// a list every query looks at.
static Status objects_grid_build(CollisionWorld *w, Arena *arena)
{
    // One spare element keeps the allocations above zero bytes in a level without objects.
    u64 n = (u64)w->object_count + 1;
    w->mark = (u32 *)arena_alloc(arena, sizeof(u32), 4);
    w->triangle_marks = (u32 *)arena_alloc(arena, ((u64)w->static_count + 1) * sizeof(u32), 4);
    w->object_marks = (u32 *)arena_alloc(arena, n * sizeof(u32), 4);
    w->object_next = (i32 *)arena_alloc(arena, n * sizeof(i32), 4);
    w->object_prev = (i32 *)arena_alloc(arena, n * sizeof(i32), 4);
    w->object_cell_index = (i32 *)arena_alloc(arena, n * sizeof(i32), 4);
    w->large_objects = (u32 *)arena_alloc(arena, n * sizeof(u32), 4);
    if (!w->mark || !w->triangle_marks || !w->object_marks || !w->object_next || !w->object_prev ||
        !w->object_cell_index || !w->large_objects)
        return STATUS_OUT_OF_MEMORY;
    w->object_boxes = (f32(*)[6])arena_alloc(arena, n * sizeof(f32[6]), 4);
    if (!w->object_boxes) return STATUS_OUT_OF_MEMORY;
    std::vector<f32> radii;
    for (u32 i = 0; i < w->object_count; i++) {
        const CollisionObject *o = &w->objects[i];
        w->object_cell_index[i] = -1;
        f32 *box = w->object_boxes[i];
        for (int k = 0; k < 3; k++) {
            // The box holds the three minimums, then the three maximums, in the object's own
            // coordinates. It starts inside out so that the first corner sets both ends.
            box[k] = 3.4028235e38f;
            box[k + 3] = -3.4028235e38f;
        }
        for (u32 t = 0; t < o->triangle_count; t++) {
            const CollisionTriangle *tri = &w->triangles[o->first_triangle + t];
            for (const f32 *v : {tri->a, tri->b, tri->c}) {
                for (int k = 0; k < 3; k++) {
                    box[k] = std::fmin(box[k], v[k]);
                    box[k + 3] = std::fmax(box[k + 3], v[k]);
                }
            }
        }
        // Objects without triangles are left out, or their zero radius would pull the median down.
        if (o->triangle_count) radii.push_back(o->radius);
    }
    f32 cell = w->cell;
    if (!radii.empty()) {
        std::nth_element(radii.begin(), radii.begin() + radii.size() / 2, radii.end());
        cell = std::fmin(std::fmax(cell, 2.0f * radii[radii.size() / 2]), COLLISION_MAX_CELL);
    }
    f32 width_x = w->cell * (f32)w->columns, width_z = w->cell * (f32)w->rows;
    // Both grids cover the same area; the square root is the cell size at which that area fills
    // the total cell limit.
    w->object_cell = std::fmax(cell, std::sqrt(width_x * width_z / (f32)COLLISION_MAX_CELLS));
    // The 1 added covers the part cell at the far edge: a width of 1000 with cells of 300 gives 3
    // + 1 = 4 columns.
    w->object_columns = (u32)std::fmin(std::floor(width_x / w->object_cell) + 1, (f32)COLLISION_MAX_CELLS_PER_SIDE);
    w->object_rows = (u32)std::fmin(std::floor(width_z / w->object_cell) + 1, (f32)COLLISION_MAX_CELLS_PER_SIDE);
    u64 cells = (u64)w->object_columns * w->object_rows;
    w->object_heads = (i32 *)arena_alloc(arena, cells * sizeof(i32), 4);
    w->object_cell_low = (f32 *)arena_alloc(arena, cells * sizeof(f32), 4);
    w->object_cell_high = (f32 *)arena_alloc(arena, cells * sizeof(f32), 4);
    if (!w->object_heads || !w->object_cell_low || !w->object_cell_high) return STATUS_OUT_OF_MEMORY;
    for (u64 c = 0; c < cells; c++) {
        w->object_heads[c] = -1;
        w->object_cell_low[c] = 3.4028235e38f;
        w->object_cell_high[c] = -3.4028235e38f;
    }
    w->large_count = 0;
    for (u32 i = 0; i < w->object_count; i++) {
        const CollisionObject *o = &w->objects[i];
        if (o->triangle_count == 0) continue;
        // An object on the large list keeps cell index -1, so collision_object_set_transform moves
        // it without touching the grid.
        if (o->radius > w->object_cell)
            w->large_objects[w->large_count++] = i;
        else
            object_link(w, i, object_cell_of(w, o->placement.position[0], o->placement.position[2]));
    }
    return STATUS_OK;
}

Status collision_build_from(const CollisionSource *source, const LevelFile *level, u32 solid_objects,
                            Arena *arena, CollisionWorld *world)
{
    // Cleared before the arguments are checked, so a refused call leaves an empty world.
    memset(world, 0, sizeof *world);
    if (!source || !level || !arena) return STATUS_INVALID_ARGUMENT;
    u32 object_count = level->object_count;
    if (solid_objects > object_count) solid_objects = object_count;

    // Enough for ranges that don't overlap. Ranges may share vertices, so the loops below also
    // stop at this count.
    u64 max_triangles = (u64)source->vertex_count / 3 + 1;
    CollisionTriangle *tris =
        (CollisionTriangle *)arena_alloc(arena, max_triangles * sizeof(CollisionTriangle), 8);
    CollisionObject *objects = (CollisionObject *)arena_alloc(arena, ((u64)object_count + 1) * sizeof(CollisionObject), 8);
    if (!tris || !objects) return STATUS_OUT_OF_MEMORY;
    for (u32 i = 0; i <= object_count; i++) {
        // An object that is never placed still has a valid rotation instead of a zero matrix.
        objects[i].placement.rotation = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    }

    // Counted in floats from one position to the next; 0 stands for tightly packed x, y, z.
    const u32 stride = source->stride ? source->stride : 3;
    u32 n = 0;
    f32 min_x = 3.4028235e38f, min_z = 3.4028235e38f, max_x = -3.4028235e38f, max_z = -3.4028235e38f;

    // A range is read only as far as the vertex list really goes.
    auto range_end = [&](const CollisionRange *r) -> u64 {
        // Added in 64 bits, as first + count could wrap in 32 and slip under the limit.
        u64 end = (u64)r->first + r->count;
        return end > source->vertex_count ? source->vertex_count : end;
    };
    auto vertex = [&](u64 i) -> const f32 * { return source->positions + i * stride; };

    // Static triangles first, so the grid indexes a prefix of the array.
    for (u32 r = 0; r < source->range_count; r++) {
        const CollisionRange *range = &source->ranges[r];
        if (range->object >= 0) continue;
        u64 end = range_end(range);
        // Left-over corners at the end are dropped: first 6 and count 8 end at 14, giving
        // triangles at 6 and 9, while one at 12 would need 15.
        for (u64 v = range->first; v + 3 <= end && n < max_triangles; v += 3) {
            // n stays put on a refused triangle, so the next one takes its slot and the array has
            // no gaps.
            if (!triangle_make(vertex(v), vertex(v + 1), vertex(v + 2), range->tag, &tris[n])) continue;
            f32 a, b, c, d;
            triangle_bounds(&tris[n], &a, &b, &c, &d);
            min_x = std::fmin(min_x, a);
            min_z = std::fmin(min_z, b);
            max_x = std::fmax(max_x, c);
            max_z = std::fmax(max_z, d);
            n++;
        }
    }
    u32 static_count = n;

    // Movable objects: each object's ranges are gathered together so its
    // triangles are one run, whatever order the ranges come in.
    for (u32 obj = 0; obj < solid_objects; obj++) {
        CollisionObject *o = &objects[obj];
        bool seen = false;
        for (u32 r = 0; r < source->range_count; r++) {
            const CollisionRange *range = &source->ranges[r];
            if (range->object != (i32)obj) continue;
            // The first range found for the object marks where its run starts and places it. An
            // object that no range names stays inactive.
            if (!seen) {
                seen = true;
                o->active = 1;
                o->first_triangle = n;
                const LevelObject *lo = &level->objects[obj];
                f32 pos[3] = {(f32)lo->pos[0], (f32)lo->pos[1], (f32)lo->pos[2]};
                placement_set(o, pos, lo->angles);
            }
            u64 end = range_end(range);
            for (u64 v = range->first; v + 3 <= end && n < max_triangles; v += 3) {
                if (!triangle_make(vertex(v), vertex(v + 1), vertex(v + 2), range->tag, &tris[n])) continue;
                for (int k = 0; k < 3; k++) {
                    const f32 *p = vertex(v + k);
                    // Measured from the object's own origin, which makes the radius good for every
                    // rotation about it.
                    f32 dist = std::sqrt(v_dot(p, p));
                    if (dist > o->radius) o->radius = dist;
                }
                o->triangle_count++;
                n++;
            }
        }
        // Its ranges held no usable triangle, so there is nothing to hit.
        if (o->triangle_count == 0) o->active = 0;
    }

    world->triangles = tris;
    world->static_count = static_count;
    world->triangle_count = n;
    world->objects = objects;
    world->object_count = object_count;

    // Without static triangles the bounds are still inside out, so a single cell at the origin
    // stands in for the grid.
    if (static_count > 0) {
        world->cell = grid_cell_size(tris, static_count, max_x - min_x, max_z - min_z);
        world->columns = (u32)std::floor((max_x - min_x) / world->cell) + 1;
        world->rows = (u32)std::floor((max_z - min_z) / world->cell) + 1;
        // The cell size already aims at this limit; the clamp catches rounding in the division.
        if (world->columns > COLLISION_MAX_CELLS_PER_SIDE) world->columns = COLLISION_MAX_CELLS_PER_SIDE;
        if (world->rows > COLLISION_MAX_CELLS_PER_SIDE) world->rows = COLLISION_MAX_CELLS_PER_SIDE;
        world->origin_x = min_x;
        world->origin_z = min_z;
    } else {
        world->cell = COLLISION_MIN_CELL;
        world->columns = 1;
        world->rows = 1;
    }

    u64 cells = (u64)world->columns * world->rows;
    // The extra entry holds the total, so the triangles of cell i lie in the list from start[i] up
    // to, but not including, start[i + 1]. The counts are raised without being cleared here, which
    // relies on the arena handing out zeroed memory.
    u32 *start = (u32 *)arena_alloc(arena, (cells + 1) * sizeof(u32), 4);
    if (!start) return STATUS_OUT_OF_MEMORY;
    u64 entries = 0;
    for (u32 i = 0; i < static_count; i++) {
        f32 a, b, c, d;
        triangle_bounds(&tris[i], &a, &b, &c, &d);
        u32 c0, r0, c1, r1;
        collision_grid_range(world, a, b, c, d, &c0, &r0, &c1, &r1);
        // Both ends of the range are included, hence the added 1s: columns 2 to 3 and rows 5 to 7
        // make 2 * 3 = 6 entries.
        entries += (u64)(c1 - c0 + 1) * (r1 - r0 + 1);
        // Checked before the cells are counted, so the 32-bit sums below can't wrap. The world is
        // already partly filled and is emptied again.
        if (entries > 2147483647u) {
            memset(world, 0, sizeof *world);
            return STATUS_UNSUPPORTED;
        }
        for (u32 row = r0; row <= r1; row++) {
            for (u32 col = c0; col <= c1; col++) start[(u64)row * world->columns + col]++;
        }
    }
    // Turns counts into starting places: counts 2, 0, 3 become 0, 2, 2, and the total 5 goes into
    // the last entry.
    u32 sum = 0;
    for (u64 i = 0; i < cells; i++) {
        u32 count = start[i];
        start[i] = sum;
        sum += count;
    }
    start[cells] = sum;
    u32 *list = (u32 *)arena_alloc(arena, ((u64)sum + 1) * sizeof(u32), 4);
    u32 *fill = (u32 *)arena_alloc(arena, (cells + 1) * sizeof(u32), 4);
    f32 *low = (f32 *)arena_alloc(arena, (cells + 1) * sizeof(f32), 4);
    f32 *high = (f32 *)arena_alloc(arena, (cells + 1) * sizeof(f32), 4);
    if (!list || !fill || !low || !high) return STATUS_OUT_OF_MEMORY;
    // A moving write position for each cell, so that start itself stays as the index.
    memcpy(fill, start, cells * sizeof(u32));
    for (u64 i = 0; i < cells; i++) {
        low[i] = 3.4028235e38f;
        high[i] = -3.4028235e38f;
    }
    for (u32 i = 0; i < static_count; i++) {
        f32 a, b, c, d;
        const CollisionTriangle *t = &tris[i];
        triangle_bounds(t, &a, &b, &c, &d);
        f32 y0 = std::fmin(t->a[1], std::fmin(t->b[1], t->c[1])), y1 = std::fmax(t->a[1], std::fmax(t->b[1], t->c[1]));
        u32 c0, r0, c1, r1;
        // Must give the same cells as the counting pass, or a cell would write into its
        // neighbour's part of the list.
        collision_grid_range(world, a, b, c, d, &c0, &r0, &c1, &r1);
        for (u32 row = r0; row <= r1; row++) {
            for (u32 col = c0; col <= c1; col++) {
                u64 cell = (u64)row * world->columns + col;
                list[fill[cell]++] = i;
                low[cell] = std::fmin(low[cell], y0);
                high[cell] = std::fmax(high[cell], y1);
            }
        }
    }
    world->cell_low = low;
    world->cell_high = high;
    world->cell_start = start;
    world->cell_list = list;
    return objects_grid_build(world, arena);
}

Status collision_build(const LevelMesh *mesh, const LevelFile *level, u32 solid_objects, Arena *arena,
                       CollisionWorld *world)
{
    memset(world, 0, sizeof *world);
    if (!mesh || !level) return STATUS_INVALID_ARGUMENT;
    // Needed only during the call: the build copies the corners into its own triangles and keeps
    // no pointer to the source.
    std::vector<CollisionRange> ranges(mesh->batch_count);
    for (u32 i = 0; i < mesh->batch_count; i++) {
        const MeshBatch *b = &mesh->batches[i];
        // The material becomes the triangle's tag, and a negative object marks the batch as
        // static.
        ranges[i] = CollisionRange{b->first, b->count, (i32)b->material, b->object};
    }
    CollisionSource source{};
    source.positions = mesh->vertices ? mesh->vertices[0].pos : nullptr;
    source.stride = sizeof(MeshVertex) / sizeof(f32);
    // With no vertices the count is 0, which cuts the ranges to nothing, so the null positions are
    // never read.
    source.vertex_count = mesh->vertices ? mesh->vertex_count : 0;
    source.ranges = ranges.data();
    source.range_count = mesh->batch_count;
    return collision_build_from(&source, level, solid_objects, arena, world);
}

// Movable objects get triangles only below the returned index, the smallest of the object count,
// the jumper's index and the first item's. With 40 objects, the jumper at 35 and items from 30, it
// returns 30. A negative index means there is none and is passed over.
u32 collision_solid_objects(const LevelScene *scene)
{
    u32 n = scene->level.object_count;
    if (scene->jumper_object >= 0 && (u32)scene->jumper_object < n) n = (u32)scene->jumper_object;
    if (scene->first_item_object >= 0 && (u32)scene->first_item_object < n) n = (u32)scene->first_item_object;
    return n;
}


void collision_object_set_transform(CollisionWorld *world, i32 object, const f32 position[3], const i32 angles[3])
{
    if (object < 0 || (u32)object >= world->object_count) return;
    CollisionObject *o = &world->objects[object];
    if (o->triangle_count == 0) return;
    // Comes before the cell work, since both the new cell and its height span are read from the
    // placement.
    placement_set(o, position, angles);
    // A moved object changes cell when its origin crossed into another.
    i32 cell = world->object_cell_index ? world->object_cell_index[object] : -1;
    if (cell < 0) return;
    u32 now_in = object_cell_of(world, o->placement.position[0], o->placement.position[2]);
    if ((u32)cell == now_in) {
        object_cell_span(world, now_in);  // it may have risen or sunk
        return;
    }
    // The old links must be undone first, because object_link overwrites the object's next,
    // previous and cell.
    object_unlink(world, (u32)object);
    object_link(world, (u32)object, now_in);
}

// Only the flag changes. The object stays in its cell and can still be moved, so enabling it again
// needs no relinking.
void collision_object_disable(CollisionWorld *world, i32 object)
{
    if (object < 0 || (u32)object >= world->object_count) return;
    world->objects[object].active = 0;
}

void collision_object_enable(CollisionWorld *world, i32 object)
{
    if (object < 0 || (u32)object >= world->object_count) return;
    // An object without triangles is never made active, which keeps the rule set by the build.
    if (world->objects[object].triangle_count > 0) world->objects[object].active = 1;
}

// Gives the first and last column and row that a rectangle touches, both included. The build uses
// it for counting and for filling.
void collision_grid_range(const CollisionWorld *world, f32 min_x, f32 min_z, f32 max_x, f32 max_z,
                          u32 *col0, u32 *row0, u32 *col1, u32 *row1)
{
    *col0 = grid_index(min_x, world->origin_x, world->cell, world->columns);
    *col1 = grid_index(max_x, world->origin_x, world->cell, world->columns);
    *row0 = grid_index(min_z, world->origin_z, world->cell, world->rows);
    *row1 = grid_index(max_z, world->origin_z, world->cell, world->rows);
}
