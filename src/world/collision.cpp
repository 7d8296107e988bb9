#include "world/collision.h"

#include <cmath>
#include <cstring>
#include <vector>

static void v_sub(const f32 a[3], const f32 b[3], f32 out[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

static f32 v_dot(const f32 a[3], const f32 b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static void v_cross(const f32 a[3], const f32 b[3], f32 out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Level space to object space: R^T (p - position).
static void to_object(const CollisionObject *o, const f32 p[3], f32 out[3])
{
    f32 d[3];
    v_sub(p, o->placement.position, d);
    const f32 *m = o->placement.rotation.m;
    out[0] = m[0] * d[0] + m[3] * d[1] + m[6] * d[2];
    out[1] = m[1] * d[0] + m[4] * d[1] + m[7] * d[2];
    out[2] = m[2] * d[0] + m[5] * d[1] + m[8] * d[2];
}

static void rotate(const Mat3 *r, const f32 v[3], f32 out[3])
{
    const f32 *m = r->m;
    out[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
    out[1] = m[3] * v[0] + m[4] * v[1] + m[5] * v[2];
    out[2] = m[6] * v[0] + m[7] * v[1] + m[8] * v[2];
}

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

static void triangle_bounds(const CollisionTriangle *t, f32 *min_x, f32 *min_z, f32 *max_x, f32 *max_z)
{
    *min_x = std::fmin(t->a[0], std::fmin(t->b[0], t->c[0]));
    *max_x = std::fmax(t->a[0], std::fmax(t->b[0], t->c[0]));
    *min_z = std::fmin(t->a[2], std::fmin(t->b[2], t->c[2]));
    *max_z = std::fmax(t->a[2], std::fmax(t->b[2], t->c[2]));
}

Status collision_build_from(const CollisionSource *source, const LevelFile *level, u32 solid_objects,
                            Arena *arena, CollisionWorld *world)
{
    memset(world, 0, sizeof *world);
    if (!source || !level || !arena) return STATUS_INVALID_ARGUMENT;
    u32 object_count = level->object_count;
    if (solid_objects > object_count) solid_objects = object_count;

    u64 max_triangles = (u64)source->vertex_count / 3 + 1;
    CollisionTriangle *tris =
        (CollisionTriangle *)arena_alloc(arena, max_triangles * sizeof(CollisionTriangle), 8);
    CollisionObject *objects = (CollisionObject *)arena_alloc(arena, ((u64)object_count + 1) * sizeof(CollisionObject), 8);
    if (!tris || !objects) return STATUS_OUT_OF_MEMORY;
    for (u32 i = 0; i <= object_count; i++) {
        objects[i].placement.rotation = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    }

    const u32 stride = source->stride ? source->stride : 3;
    u32 n = 0;
    f32 min_x = 3.4028235e38f, min_z = 3.4028235e38f, max_x = -3.4028235e38f, max_z = -3.4028235e38f;

    // A range is read only as far as the vertex list really goes.
    auto range_end = [&](const CollisionRange *r) -> u64 {
        u64 end = (u64)r->first + r->count;
        return end > source->vertex_count ? source->vertex_count : end;
    };
    auto vertex = [&](u64 i) -> const f32 * { return source->positions + i * stride; };

    // Static triangles first, so the grid indexes a prefix of the array.
    for (u32 r = 0; r < source->range_count; r++) {
        const CollisionRange *range = &source->ranges[r];
        if (range->object >= 0) continue;
        u64 end = range_end(range);
        for (u64 v = range->first; v + 3 <= end && n < max_triangles; v += 3) {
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
                    f32 dist = std::sqrt(v_dot(p, p));
                    if (dist > o->radius) o->radius = dist;
                }
                o->triangle_count++;
                n++;
            }
        }
        if (o->triangle_count == 0) o->active = 0;
    }

    world->triangles = tris;
    world->static_count = static_count;
    world->triangle_count = n;
    world->objects = objects;
    world->object_count = object_count;

    if (static_count > 0) {
        f32 extent = std::fmax(max_x - min_x, max_z - min_z);
        world->cell = std::fmax(extent / (f32)(COLLISION_MAX_CELLS_PER_SIDE - 1), COLLISION_MIN_CELL);
        world->columns = (u32)std::floor((max_x - min_x) / world->cell) + 1;
        world->rows = (u32)std::floor((max_z - min_z) / world->cell) + 1;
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
    u32 *start = (u32 *)arena_alloc(arena, (cells + 1) * sizeof(u32), 4);
    if (!start) return STATUS_OUT_OF_MEMORY;
    u64 entries = 0;
    for (u32 i = 0; i < static_count; i++) {
        f32 a, b, c, d;
        triangle_bounds(&tris[i], &a, &b, &c, &d);
        u32 c0, r0, c1, r1;
        collision_grid_range(world, a, b, c, d, &c0, &r0, &c1, &r1);
        entries += (u64)(c1 - c0 + 1) * (r1 - r0 + 1);
        if (entries > 2147483647u) {
            memset(world, 0, sizeof *world);
            return STATUS_UNSUPPORTED;
        }
        for (u32 row = r0; row <= r1; row++) {
            for (u32 col = c0; col <= c1; col++) start[(u64)row * world->columns + col]++;
        }
    }
    u32 sum = 0;
    for (u64 i = 0; i < cells; i++) {
        u32 count = start[i];
        start[i] = sum;
        sum += count;
    }
    start[cells] = sum;
    u32 *list = (u32 *)arena_alloc(arena, ((u64)sum + 1) * sizeof(u32), 4);
    u32 *fill = (u32 *)arena_alloc(arena, (cells + 1) * sizeof(u32), 4);
    if (!list || !fill) return STATUS_OUT_OF_MEMORY;
    memcpy(fill, start, cells * sizeof(u32));
    for (u32 i = 0; i < static_count; i++) {
        f32 a, b, c, d;
        triangle_bounds(&tris[i], &a, &b, &c, &d);
        u32 c0, r0, c1, r1;
        collision_grid_range(world, a, b, c, d, &c0, &r0, &c1, &r1);
        for (u32 row = r0; row <= r1; row++) {
            for (u32 col = c0; col <= c1; col++) list[fill[(u64)row * world->columns + col]++] = i;
        }
    }
    world->cell_start = start;
    world->cell_list = list;
    return STATUS_OK;
}

Status collision_build(const LevelMesh *mesh, const LevelFile *level, u32 solid_objects, Arena *arena,
                       CollisionWorld *world)
{
    memset(world, 0, sizeof *world);
    if (!mesh || !level) return STATUS_INVALID_ARGUMENT;
    std::vector<CollisionRange> ranges(mesh->batch_count);
    for (u32 i = 0; i < mesh->batch_count; i++) {
        const MeshBatch *b = &mesh->batches[i];
        ranges[i] = CollisionRange{b->first, b->count, (i32)b->material, b->object};
    }
    CollisionSource source{};
    source.positions = mesh->vertices ? mesh->vertices[0].pos : nullptr;
    source.stride = sizeof(MeshVertex) / sizeof(f32);
    source.vertex_count = mesh->vertices ? mesh->vertex_count : 0;
    source.ranges = ranges.data();
    source.range_count = mesh->batch_count;
    return collision_build_from(&source, level, solid_objects, arena, world);
}

u32 collision_solid_objects(const LevelScene *scene)
{
    u32 n = scene->level.object_count;
    if (scene->jumper_object >= 0 && (u32)scene->jumper_object < n) n = (u32)scene->jumper_object;
    if (scene->first_item_object >= 0 && (u32)scene->first_item_object < n) n = (u32)scene->first_item_object;
    return n;
}

static u32 grid_index(f32 coordinate, f32 origin, f32 cell, u32 count)
{
    f32 i = (coordinate - origin) / cell;
    if (!(i > 0)) return 0;
    if (i >= (f32)count) return count - 1;
    u32 k = (u32)i;
    return k >= count ? count - 1 : k;
}

void collision_grid_range(const CollisionWorld *world, f32 min_x, f32 min_z, f32 max_x, f32 max_z,
                          u32 *col0, u32 *row0, u32 *col1, u32 *row1)
{
    *col0 = grid_index(min_x, world->origin_x, world->cell, world->columns);
    *col1 = grid_index(max_x, world->origin_x, world->cell, world->columns);
    *row0 = grid_index(min_z, world->origin_z, world->cell, world->rows);
    *row1 = grid_index(max_z, world->origin_z, world->cell, world->rows);
}

// The point of triangle abc closest to p (vertex, edge or face region).
static void closest_point(const CollisionTriangle *t, const f32 p[3], f32 out[3])
{
    f32 ab[3], ac[3], ap[3];
    v_sub(t->b, t->a, ab);
    v_sub(t->c, t->a, ac);
    v_sub(p, t->a, ap);
    f32 d1 = v_dot(ab, ap), d2 = v_dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) {
        memcpy(out, t->a, 12);
        return;
    }
    f32 bp[3];
    v_sub(p, t->b, bp);
    f32 d3 = v_dot(ab, bp), d4 = v_dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        memcpy(out, t->b, 12);
        return;
    }
    f32 vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        f32 v = d1 / (d1 - d3);
        for (int i = 0; i < 3; i++) out[i] = t->a[i] + v * ab[i];
        return;
    }
    f32 cp[3];
    v_sub(p, t->c, cp);
    f32 d5 = v_dot(ab, cp), d6 = v_dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        memcpy(out, t->c, 12);
        return;
    }
    f32 vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        f32 w = d2 / (d2 - d6);
        for (int i = 0; i < 3; i++) out[i] = t->a[i] + w * ac[i];
        return;
    }
    f32 va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        f32 w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        for (int i = 0; i < 3; i++) out[i] = t->b[i] + w * (t->c[i] - t->b[i]);
        return;
    }
    f32 denom = 1.0f / (va + vb + vc);
    f32 v = vb * denom, w = vc * denom;
    for (int i = 0; i < 3; i++) out[i] = t->a[i] + ab[i] * v + ac[i] * w;
}

static bool sphere_triangle(const CollisionTriangle *t, const f32 centre[3], f32 radius, CollisionContact *c)
{
    f32 q[3], d[3];
    closest_point(t, centre, q);
    v_sub(centre, q, d);
    f32 d2 = v_dot(d, d);
    if (!(d2 < radius * radius)) return false;
    f32 dist = std::sqrt(d2);
    if (dist <= 1e-5f) {
        memcpy(c->push, t->normal, 12);
    } else {
        for (int i = 0; i < 3; i++) c->push[i] = d[i] / dist;
    }
    c->depth = radius - dist;
    c->object = -1;
    f32 side = v_dot(t->normal, d) < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 3; i++) c->normal[i] = t->normal[i] * side;
    return true;
}

// A triangle listed in several cells is tested only in the first cell of
// the overlap of its own cell range with the query's.
static bool first_cell(const CollisionWorld *world, const CollisionTriangle *t, u32 col, u32 row, u32 qc0, u32 qr0)
{
    f32 a, b, c, d;
    triangle_bounds(t, &a, &b, &c, &d);
    u32 c0, r0, c1, r1;
    collision_grid_range(world, a, b, c, d, &c0, &r0, &c1, &r1);
    u32 fc = c0 > qc0 ? c0 : qc0;
    u32 fr = r0 > qr0 ? r0 : qr0;
    return fc == col && fr == row;
}

u32 collision_sphere_contacts(const CollisionWorld *world, const f32 centre[3], f32 radius,
                              CollisionContact *contacts, u32 max)
{
    u32 count = 0;
    CollisionContact c;
    if (world->static_count > 0 && world->cell_start) {
        u32 c0, r0, c1, r1;
        collision_grid_range(world, centre[0] - radius, centre[2] - radius, centre[0] + radius, centre[2] + radius,
                             &c0, &r0, &c1, &r1);
        for (u32 row = r0; row <= r1; row++) {
            for (u32 col = c0; col <= c1; col++) {
                u64 cell = (u64)row * world->columns + col;
                for (u32 k = world->cell_start[cell]; k < world->cell_start[cell + 1]; k++) {
                    const CollisionTriangle *t = &world->triangles[world->cell_list[k]];
                    if (!first_cell(world, t, col, row, c0, r0)) continue;
                    if (!sphere_triangle(t, centre, radius, &c)) continue;
                    if (count < max) contacts[count] = c;
                    count++;
                }
            }
        }
    }
    for (u32 i = 0; i < world->object_count; i++) {
        const CollisionObject *o = &world->objects[i];
        if (!o->active || o->triangle_count == 0) continue;
        f32 d[3];
        v_sub(centre, o->placement.position, d);
        f32 reach = o->radius + radius;
        if (v_dot(d, d) > reach * reach) continue;
        f32 local[3];
        to_object(o, centre, local);
        for (u32 k = 0; k < o->triangle_count; k++) {
            if (!sphere_triangle(&world->triangles[o->first_triangle + k], local, radius, &c)) continue;
            f32 push[3], normal[3];
            rotate(&o->placement.rotation, c.push, push);
            rotate(&o->placement.rotation, c.normal, normal);
            memcpy(c.push, push, 12);
            memcpy(c.normal, normal, 12);
            c.object = (i32)i;
            if (count < max) contacts[count] = c;
            count++;
        }
    }
    return count;
}

// Segment start + t (end - start) against the triangle, both faces.
static bool segment_triangle(const CollisionTriangle *t, const f32 s[3], const f32 dir[3], f32 *fraction)
{
    f32 e1[3], e2[3], p[3], q[3], tv[3];
    v_sub(t->b, t->a, e1);
    v_sub(t->c, t->a, e2);
    v_cross(dir, e2, p);
    f32 det = v_dot(e1, p);
    if (std::fabs(det) < 1e-9f) return false;
    f32 inv = 1.0f / det;
    v_sub(s, t->a, tv);
    f32 u = v_dot(tv, p) * inv;
    if (u < 0 || u > 1) return false;
    v_cross(tv, e1, q);
    f32 v = v_dot(dir, q) * inv;
    if (v < 0 || u + v > 1) return false;
    f32 f = v_dot(e2, q) * inv;
    if (f < 0 || f > 1) return false;
    *fraction = f;
    return true;
}

bool collision_floor_probe(const CollisionWorld *world, const f32 start[3], const f32 end[3], f32 *fraction,
                           i32 *object, i32 *tag)
{
    CollisionHit hit;
    bool found = collision_segment_hit(world, start, end, &hit);
    *fraction = hit.fraction;
    *object = hit.object;
    *tag = hit.tag;
    return found;
}

bool collision_segment_hit(const CollisionWorld *world, const f32 start[3], const f32 end[3], CollisionHit *hit)
{
    f32 best = 2.0f;
    i32 best_object = -1, best_tag = 0;
    const CollisionTriangle *best_triangle = nullptr;
    f32 dir[3];
    v_sub(end, start, dir);
    if (world->static_count > 0 && world->cell_start) {
        u32 c0, r0, c1, r1;
        collision_grid_range(world, std::fmin(start[0], end[0]), std::fmin(start[2], end[2]),
                             std::fmax(start[0], end[0]), std::fmax(start[2], end[2]), &c0, &r0, &c1, &r1);
        for (u32 row = r0; row <= r1; row++) {
            for (u32 col = c0; col <= c1; col++) {
                u64 cell = (u64)row * world->columns + col;
                for (u32 k = world->cell_start[cell]; k < world->cell_start[cell + 1]; k++) {
                    const CollisionTriangle *t = &world->triangles[world->cell_list[k]];
                    if (!first_cell(world, t, col, row, c0, r0)) continue;
                    f32 f;
                    if (segment_triangle(t, start, dir, &f) && f < best) {
                        best = f;
                        best_tag = t->tag;
                        best_triangle = t;
                        best_object = -1;
                    }
                }
            }
        }
    }
    f32 mid[3] = {(start[0] + end[0]) * 0.5f, (start[1] + end[1]) * 0.5f, (start[2] + end[2]) * 0.5f};
    f32 half = std::sqrt(v_dot(dir, dir)) * 0.5f;
    for (u32 i = 0; i < world->object_count; i++) {
        const CollisionObject *o = &world->objects[i];
        if (!o->active || o->triangle_count == 0) continue;
        f32 d[3];
        v_sub(mid, o->placement.position, d);
        f32 reach = half + o->radius;
        if (v_dot(d, d) > reach * reach) continue;
        f32 ls[3], le[3], ldir[3];
        to_object(o, start, ls);
        to_object(o, end, le);
        v_sub(le, ls, ldir);
        for (u32 k = 0; k < o->triangle_count; k++) {
            const CollisionTriangle *t = &world->triangles[o->first_triangle + k];
            f32 f;
            if (segment_triangle(t, ls, ldir, &f) && f < best) {
                best = f;
                best_object = (i32)i;
                best_tag = t->tag;
                best_triangle = t;
            }
        }
    }
    memset(hit, 0, sizeof *hit);
    hit->object = -1;
    if (best > 1.0f || !best_triangle) return false;
    hit->fraction = best;
    hit->object = best_object;
    hit->tag = best_tag;
    if (best_object >= 0)
        rotate(&world->objects[best_object].placement.rotation, best_triangle->normal, hit->normal);
    else
        memcpy(hit->normal, best_triangle->normal, sizeof hit->normal);
    return true;
}

bool collision_line_of_sight(const CollisionWorld *world, const f32 start[3], const f32 end[3], f32 *fraction,
                             i32 *object)
{
    i32 tag;
    return collision_floor_probe(world, start, end, fraction, object, &tag);
}

void collision_object_set_transform(CollisionWorld *world, i32 object, const f32 position[3], const i32 angles[3])
{
    if (object < 0 || (u32)object >= world->object_count) return;
    CollisionObject *o = &world->objects[object];
    if (o->triangle_count == 0) return;
    placement_set(o, position, angles);
}

void collision_object_disable(CollisionWorld *world, i32 object)
{
    if (object < 0 || (u32)object >= world->object_count) return;
    world->objects[object].active = 0;
}

void collision_object_enable(CollisionWorld *world, i32 object)
{
    if (object < 0 || (u32)object >= world->object_count) return;
    if (world->objects[object].triangle_count > 0) world->objects[object].active = 1;
}
