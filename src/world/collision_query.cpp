// The collision world's queries: sphere contacts and segment hits. A query
// looks only at the grid cells it can reach: a sphere at the cells of its
// square, a segment at the cells along it in order, stopping once nothing
// further on can be nearer than what it hit; movable objects are met through
// their own grid the same way.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "world/collision.h"
#include "world/collision_local.h"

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

// A fresh mark for a query; when the counter wraps, every mark is cleared.
static u32 query_mark(const CollisionWorld *w)
{
    if (!w->mark) return 0;
    u32 m = ++*w->mark;
    if (m == 0) {
        memset(w->triangle_marks, 0, ((u64)w->static_count + 1) * sizeof(u32));
        memset(w->object_marks, 0, ((u64)w->object_count + 1) * sizeof(u32));
        m = *w->mark = 1;
    }
    return m;
}

// True the first time a query meets the triangle (or the object).
static bool first_meeting(u32 *marks, u32 index, u32 mark)
{
    if (!marks || mark == 0) return true;
    if (marks[index] == mark) return false;
    marks[index] = mark;
    return true;
}

// The objects a box of level space can reach, in index order (the order
// the contacts and hits are reported in): those in the object cells over
// the box and one cell around it, and the large ones. A world without an
// object grid (or more candidates than the buffer holds) gives them all.
static constexpr u32 CANDIDATES_MAX = 512;

static u32 objects_near_box(const CollisionWorld *w, f32 min_x, f32 min_z, f32 max_x, f32 max_z, f32 min_y,
                            f32 max_y, u32 mark, u32 out[CANDIDATES_MAX], bool *all)
{
    *all = false;
    if (!w->object_heads) {
        *all = true;
        return 0;
    }
    u32 n = 0;
    u32 c0 = grid_index(min_x, w->origin_x, w->object_cell, w->object_columns);
    u32 c1 = grid_index(max_x, w->origin_x, w->object_cell, w->object_columns);
    u32 r0 = grid_index(min_z, w->origin_z, w->object_cell, w->object_rows);
    u32 r1 = grid_index(max_z, w->origin_z, w->object_cell, w->object_rows);
    c0 = c0 > 0 ? c0 - 1 : 0;
    r0 = r0 > 0 ? r0 - 1 : 0;
    c1 = c1 + 1 < w->object_columns ? c1 + 1 : c1;
    r1 = r1 + 1 < w->object_rows ? r1 + 1 : r1;
    for (u32 row = r0; row <= r1; row++) {
        for (u32 col = c0; col <= c1; col++) {
            u32 cell = row * w->object_columns + col;
            if (max_y < w->object_cell_low[cell] || min_y > w->object_cell_high[cell]) continue;
            for (i32 o = w->object_heads[cell]; o >= 0; o = w->object_next[o]) {
                if (!w->objects[o].active || !first_meeting(w->object_marks, (u32)o, mark)) continue;
                if (n == CANDIDATES_MAX) {
                    *all = true;
                    return 0;
                }
                out[n++] = (u32)o;
            }
        }
    }
    for (u32 k = 0; k < w->large_count; k++) {
        u32 o = w->large_objects[k];
        if (!w->objects[o].active || !first_meeting(w->object_marks, o, mark)) continue;
        if (n == CANDIDATES_MAX) {
            *all = true;
            return 0;
        }
        out[n++] = o;
    }
    std::sort(out, out + n);
    return n;
}

static void object_sphere_contacts(const CollisionWorld *world, u32 i, const f32 centre[3], f32 radius,
                                   CollisionContact *contacts, u32 max, u32 *count)
{
    const CollisionObject *o = &world->objects[i];
    if (!o->active || o->triangle_count == 0) return;
    f32 d[3];
    v_sub(centre, o->placement.position, d);
    f32 reach = o->radius + radius;
    if (v_dot(d, d) > reach * reach) return;
    f32 local[3];
    to_object(o, centre, local);
    if (world->object_boxes) {
        // The sphere must reach the object's own box.
        const f32 *box = world->object_boxes[i];
        f32 d2 = 0;
        for (int k = 0; k < 3; k++) {
            f32 e = local[k] < box[k] ? box[k] - local[k] : local[k] > box[k + 3] ? local[k] - box[k + 3] : 0;
            d2 += e * e;
        }
        if (d2 >= radius * radius) return;
    }
    CollisionContact c;
    for (u32 k = 0; k < o->triangle_count; k++) {
        if (!sphere_triangle(&world->triangles[o->first_triangle + k], local, radius, &c)) continue;
        f32 push[3], normal[3];
        rotate(&o->placement.rotation, c.push, push);
        rotate(&o->placement.rotation, c.normal, normal);
        memcpy(c.push, push, 12);
        memcpy(c.normal, normal, 12);
        c.object = (i32)i;
        if (*count < max) contacts[*count] = c;
        (*count)++;
    }
}

u32 collision_sphere_contacts(const CollisionWorld *world, const f32 centre[3], f32 radius,
                              CollisionContact *contacts, u32 max)
{
    u32 count = 0;
    u32 mark = query_mark(world);
    CollisionContact c;
    const f32 min_x = centre[0] - radius, min_z = centre[2] - radius;
    const f32 max_x = centre[0] + radius, max_z = centre[2] + radius;
    if (world->static_count > 0 && world->cell_start) {
        u32 c0, r0, c1, r1;
        collision_grid_range(world, min_x, min_z, max_x, max_z, &c0, &r0, &c1, &r1);
        for (u32 row = r0; row <= r1; row++) {
            for (u32 col = c0; col <= c1; col++) {
                u64 cell = (u64)row * world->columns + col;
                if (centre[1] + radius < world->cell_low[cell] || centre[1] - radius > world->cell_high[cell]) continue;
                for (u32 k = world->cell_start[cell]; k < world->cell_start[cell + 1]; k++) {
                    u32 index = world->cell_list[k];
                    if (!first_meeting(world->triangle_marks, index, mark)) continue;
                    if (!sphere_triangle(&world->triangles[index], centre, radius, &c)) continue;
                    if (count < max) contacts[count] = c;
                    count++;
                }
            }
        }
    }
    u32 near[CANDIDATES_MAX];
    bool all;
    u32 n = objects_near_box(world, min_x, min_z, max_x, max_z, centre[1] - radius, centre[1] + radius, mark, near,
                             &all);
    if (all) {
        for (u32 i = 0; i < world->object_count; i++) object_sphere_contacts(world, i, centre, radius, contacts, max, &count);
    } else {
        for (u32 k = 0; k < n; k++) object_sphere_contacts(world, near[k], centre, radius, contacts, max, &count);
    }
    return count;
}

// The nearest hit so far of a segment query.
struct SegmentBest {
    f32 fraction;  // above 1: none yet
    i32 object;
    const CollisionTriangle *triangle;
};

// The segment in one grid's cell units: the cells it passes are walked in
// order from t0 to t1 (fractions of the whole segment). Clipped to the grid,
// the walk ends at its edge; unclipped it goes on past it, its cells to be
// clamped to the edge (where the objects beyond the grid are listed).
struct CellWalk {
    i32 col, row, step_col, step_row;
    f32 next_col, next_row;  // the fraction at the next column (row) line
    f32 delta_col, delta_row;
    f32 t0, t1;
    u32 columns, rows;
    bool clipped;
};

static bool clip(f32 p, f32 q, f32 *t0, f32 *t1)
{
    if (p == 0) return q >= 0;
    f32 r = q / p;
    if (p < 0) {
        if (r > *t1) return false;
        if (r > *t0) *t0 = r;
    } else {
        if (r < *t0) return false;
        if (r < *t1) *t1 = r;
    }
    return true;
}

// Far enough past any grid that a walk of it ends; farther points fail.
static constexpr f32 WALK_LIMIT = 1e7f;

static bool cell_walk_start(CellWalk *wk, const f32 start[3], const f32 end[3], f32 origin_x, f32 origin_z, f32 cell,
                            u32 columns, u32 rows, bool clipped)
{
    f32 x0 = (start[0] - origin_x) / cell, z0 = (start[2] - origin_z) / cell;
    f32 dx = (end[0] - origin_x) / cell - x0, dz = (end[2] - origin_z) / cell - z0;
    if (!(std::fabs(x0) < WALK_LIMIT && std::fabs(z0) < WALK_LIMIT && std::fabs(dx) < WALK_LIMIT &&
          std::fabs(dz) < WALK_LIMIT))
        return false;
    // A little beyond the grid's edges, so rounding never drops a cell.
    const f32 e = 1e-3f;
    wk->t0 = 0;
    wk->t1 = 1;
    wk->clipped = clipped;
    if (clipped && (!clip(-dx, x0 + e, &wk->t0, &wk->t1) || !clip(dx, (f32)columns + e - x0, &wk->t0, &wk->t1) ||
                    !clip(-dz, z0 + e, &wk->t0, &wk->t1) || !clip(dz, (f32)rows + e - z0, &wk->t0, &wk->t1)))
        return false;
    f32 x = x0 + dx * wk->t0, z = z0 + dz * wk->t0;
    wk->columns = columns;
    wk->rows = rows;
    wk->col = (i32)std::floor(x);
    wk->row = (i32)std::floor(z);
    if (clipped) {
        wk->col = wk->col < 0 ? 0 : wk->col >= (i32)columns ? (i32)columns - 1 : wk->col;
        wk->row = wk->row < 0 ? 0 : wk->row >= (i32)rows ? (i32)rows - 1 : wk->row;
    }
    const f32 inf = 3.4028235e38f;
    wk->step_col = dx > 0 ? 1 : -1;
    wk->step_row = dz > 0 ? 1 : -1;
    wk->delta_col = dx != 0 ? std::fabs(1.0f / dx) : inf;
    wk->delta_row = dz != 0 ? std::fabs(1.0f / dz) : inf;
    wk->next_col = dx > 0 ? ((f32)(wk->col + 1) - x0) / dx : dx < 0 ? ((f32)wk->col - x0) / dx : inf;
    wk->next_row = dz > 0 ? ((f32)(wk->row + 1) - z0) / dz : dz < 0 ? ((f32)wk->row - z0) / dz : inf;
    return true;
}

// The fraction at which the walk leaves its current cell.
static f32 cell_walk_exit(const CellWalk *wk)
{
    return std::fmin(std::fmin(wk->next_col, wk->next_row), wk->t1);
}

// To the next cell; false past the segment's end or the grid.
static bool cell_walk_next(CellWalk *wk)
{
    if (cell_walk_exit(wk) >= wk->t1) return false;
    if (wk->next_col < wk->next_row) {
        wk->col += wk->step_col;
        wk->next_col += wk->delta_col;
    } else {
        wk->row += wk->step_row;
        wk->next_row += wk->delta_row;
    }
    return !wk->clipped || (wk->col >= 0 && wk->row >= 0 && (u32)wk->col < wk->columns && (u32)wk->row < wk->rows);
}

static u32 clamp_index(i32 i, u32 count)
{
    return i < 0 ? 0 : (u32)i >= count ? count - 1 : (u32)i;
}

static void segment_static(const CollisionWorld *w, const f32 start[3], const f32 end[3], const f32 dir[3], u32 mark,
                           SegmentBest *best)
{
    if (w->static_count == 0 || !w->cell_start) return;
    CellWalk wk;
    if (!cell_walk_start(&wk, start, end, w->origin_x, w->origin_z, w->cell, w->columns, w->rows, true)) return;
    f32 enter = wk.t0;
    do {
        u64 cell = (u64)wk.row * w->columns + (u32)wk.col;
        // The heights the segment has within the cell: a cell whose
        // triangles all lie above or below them holds nothing to hit.
        f32 exit = cell_walk_exit(&wk);
        f32 ya = start[1] + dir[1] * enter, yb = start[1] + dir[1] * exit;
        if (std::fmax(ya, yb) < w->cell_low[cell] || std::fmin(ya, yb) > w->cell_high[cell]) {
            enter = exit;
            continue;
        }
        for (u32 k = w->cell_start[cell]; k < w->cell_start[cell + 1]; k++) {
            u32 index = w->cell_list[k];
            if (!first_meeting(w->triangle_marks, index, mark)) continue;
            f32 f;
            const CollisionTriangle *t = &w->triangles[index];
            if (segment_triangle(t, start, dir, &f) && f < best->fraction) {
                best->fraction = f;
                best->object = -1;
                best->triangle = t;
            }
        }
        // A hit within this cell is nearer than anything in the cells after.
        if (best->fraction <= exit) return;
        enter = exit;
    } while (cell_walk_next(&wk));
}

static void segment_object(const CollisionWorld *w, u32 i, const f32 start[3], const f32 end[3], SegmentBest *best)
{
    const CollisionObject *o = &w->objects[i];
    if (!o->active || o->triangle_count == 0) return;
    // The segment's nearest point to the object's origin must lie within
    // its radius.
    f32 d[3], to[3];
    v_sub(end, start, d);
    v_sub(o->placement.position, start, to);
    f32 len2 = v_dot(d, d);
    f32 t = len2 > 0 ? v_dot(to, d) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    f32 off[3] = {to[0] - d[0] * t, to[1] - d[1] * t, to[2] - d[2] * t};
    if (v_dot(off, off) > o->radius * o->radius) return;
    f32 ls[3], le[3], ldir[3];
    to_object(o, start, ls);
    to_object(o, end, le);
    v_sub(le, ls, ldir);
    if (w->object_boxes) {
        // The segment must pass through the object's own box (slabs), and
        // reach it before the best hit so far.
        const f32 *box = w->object_boxes[i];
        f32 t0 = 0, t1 = best->fraction < 1 ? best->fraction : 1;
        for (int k = 0; k < 3; k++) {
            if (!clip(-ldir[k], ls[k] - box[k] + 1e-3f, &t0, &t1) || !clip(ldir[k], box[k + 3] + 1e-3f - ls[k], &t0, &t1))
                return;
        }
    }
    for (u32 k = 0; k < o->triangle_count; k++) {
        const CollisionTriangle *tri = &w->triangles[o->first_triangle + k];
        f32 f;
        if (segment_triangle(tri, ls, ldir, &f) && f < best->fraction) {
            best->fraction = f;
            best->object = (i32)i;
            best->triangle = tri;
        }
    }
}

// The objects along the segment: the object cells it passes and one cell
// around each, up to where the best hit lies; then the large ones.
static void segment_objects(const CollisionWorld *w, const f32 start[3], const f32 end[3], u32 mark, SegmentBest *best)
{
    if (!w->object_heads) {
        for (u32 i = 0; i < w->object_count; i++) segment_object(w, i, start, end, best);
        return;
    }
    CellWalk wk;
    if (cell_walk_start(&wk, start, end, w->origin_x, w->origin_z, w->object_cell, w->object_columns,
                        w->object_rows, false)) {
        const f32 min_y = std::fmin(start[1], end[1]), max_y = std::fmax(start[1], end[1]);
        f32 enter = wk.t0;
        do {
            if (enter > best->fraction) break;
            // Past the grid's edge the cells clamp onto it: a cell met
            // twice gives nothing new, its objects being marked.
            for (i32 dr = -1; dr <= 1; dr++) {
                u32 row = clamp_index(wk.row + dr, w->object_rows);
                for (i32 dc = -1; dc <= 1; dc++) {
                    u32 col = clamp_index(wk.col + dc, w->object_columns);
                    u32 cell = row * w->object_columns + col;
                    if (max_y < w->object_cell_low[cell] || min_y > w->object_cell_high[cell]) continue;
                    for (i32 o = w->object_heads[cell]; o >= 0; o = w->object_next[o]) {
                        if (first_meeting(w->object_marks, (u32)o, mark)) segment_object(w, (u32)o, start, end, best);
                    }
                }
            }
            enter = cell_walk_exit(&wk);
        } while (cell_walk_next(&wk));
    }
    for (u32 k = 0; k < w->large_count; k++) segment_object(w, w->large_objects[k], start, end, best);
}

bool collision_segment_hit(const CollisionWorld *world, const f32 start[3], const f32 end[3], CollisionHit *hit)
{
    SegmentBest best{2.0f, -1, nullptr};
    f32 dir[3];
    v_sub(end, start, dir);
    u32 mark = query_mark(world);
    segment_static(world, start, end, dir, mark, &best);
    segment_objects(world, start, end, mark, &best);
    memset(hit, 0, sizeof *hit);
    hit->object = -1;
    if (best.fraction > 1.0f || !best.triangle) return false;
    hit->fraction = best.fraction;
    hit->object = best.object;
    hit->tag = best.triangle->tag;
    if (best.object >= 0)
        rotate(&world->objects[best.object].placement.rotation, best.triangle->normal, hit->normal);
    else
        memcpy(hit->normal, best.triangle->normal, sizeof hit->normal);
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

bool collision_line_of_sight(const CollisionWorld *world, const f32 start[3], const f32 end[3], f32 *fraction,
                             i32 *object)
{
    i32 tag;
    return collision_floor_probe(world, start, end, fraction, object, &tag);
}

f32 collision_range_fraction(const f32 start[3], const f32 end[3], const f32 centre[3], f32 range)
{
    f32 d[3], f[3];
    for (int k = 0; k < 3; k++) {
        d[k] = end[k] - start[k];
        f[k] = start[k] - centre[k];
    }
    f32 a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    f32 b = 2 * (f[0] * d[0] + f[1] * d[1] + f[2] * d[2]);
    f32 c = f[0] * f[0] + f[1] * f[1] + f[2] * f[2] - range * range;
    if (c > 0) return 0;
    if (a <= 0) return 1;
    // Where |f + t d| = range going outward: the larger root of the
    // quadratic, real because start lies inside.
    f32 t = (-b + std::sqrt(std::max(0.0f, b * b - 4 * a * c))) / (2 * a);
    return std::clamp(t, 0.0f, 1.0f);
}
