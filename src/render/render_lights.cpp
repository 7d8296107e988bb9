// Each draw of the level lit only by the lights that can reach it, and the
// draws the view cannot see left out. A light adds nothing beyond its
// radius, so leaving out a light that reaches no point of a draw changes no
// pixel; the kept lights are summed in the level's order, as all of them
// would be.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/render_local.h"

// A light counts as reaching a volume a little beyond its radius, so the
// rounding of the shader's own distance can never make it matter outside.
static constexpr f32 LIGHT_REACH_SLACK = 1.001f;
static constexpr f32 LIGHT_REACH_MARGIN = 1.0f;
// The most cells across either side of the level, however large it is.
static constexpr u32 MAX_CELLS_ACROSS = 64;

struct LightCandidate {
    f32 distance;
    i32 index;
};

static void keep_lights(LightCandidate *c, u32 n, RenderLightSet *set, u32 *dropped)
{
    if (n > (u32)GL_DRAW_LIGHTS) {
        std::nth_element(c, c + GL_DRAW_LIGHTS, c + n,
                         [](const LightCandidate &a, const LightCandidate &b) { return a.distance < b.distance; });
        if (dropped) *dropped += n - (u32)GL_DRAW_LIGHTS;
        n = (u32)GL_DRAW_LIGHTS;
    }
    std::sort(c, c + n, [](const LightCandidate &a, const LightCandidate &b) { return a.index < b.index; });
    set->count = (i32)n;
    for (u32 i = 0; i < n; i++) set->index[i] = c[i].index;
}

static bool reaches(const RenderLight *l, f32 distance)
{
    return distance < l->radius * LIGHT_REACH_SLACK + LIGHT_REACH_MARGIN;
}

void render_lights_for_box(const Renderer *r, const f32 lo[3], const f32 hi[3], RenderLightSet *set, u32 *dropped)
{
    LightCandidate c[GL_LIGHTS_CAPACITY];
    u32 n = 0;
    for (i32 i = 0; i < r->light_count; i++) {
        const RenderLight *l = &r->lights[i];
        f32 d2 = 0;
        for (int k = 0; k < 3; k++) {
            f32 v = l->pos[k] < lo[k] ? lo[k] - l->pos[k] : l->pos[k] > hi[k] ? l->pos[k] - hi[k] : 0;
            d2 += v * v;
        }
        f32 d = sqrtf(d2);
        if (reaches(l, d)) c[n++] = {d, i};
    }
    keep_lights(c, n, set, dropped);
}

void render_lights_for_sphere(const Renderer *r, const f32 center[3], f32 radius, RenderLightSet *set)
{
    LightCandidate c[GL_LIGHTS_CAPACITY];
    u32 n = 0;
    for (i32 i = 0; i < r->light_count; i++) {
        const RenderLight *l = &r->lights[i];
        f32 dx = l->pos[0] - center[0], dy = l->pos[1] - center[1], dz = l->pos[2] - center[2];
        f32 d = sqrtf(dx * dx + dy * dy + dz * dz) - radius;
        if (d < 0) d = 0;
        if (reaches(l, d)) c[n++] = {d, i};
    }
    keep_lights(c, n, set, nullptr);
}

struct Box {
    f32 lo[3], hi[3];
};

static void box_empty(Box *b)
{
    for (int k = 0; k < 3; k++) {
        b->lo[k] = FLT_MAX;
        b->hi[k] = -FLT_MAX;
    }
}

static void box_add(Box *b, const f32 p[3])
{
    for (int k = 0; k < 3; k++) {
        if (p[k] < b->lo[k]) b->lo[k] = p[k];
        if (p[k] > b->hi[k]) b->hi[k] = p[k];
    }
}

static void box_sphere(const Box *b, f32 center[3], f32 *radius)
{
    f32 r2 = 0;
    for (int k = 0; k < 3; k++) {
        center[k] = (b->lo[k] + b->hi[k]) * 0.5f;
        f32 h = (b->hi[k] - b->lo[k]) * 0.5f;
        r2 += h * h;
    }
    *radius = sqrtf(r2);
}

// How the level's floor plan is cut: cells of RENDER_CELL_SIZE, larger
// when the level is so wide that they would be too many.
struct CellGrid {
    f32 x0, z0, size_x, size_z;
    u32 nx, nz;
};

static u32 cells_across(f32 extent, f32 *size)
{
    *size = RENDER_CELL_SIZE;
    if (!(extent > 0)) return 1;
    if (extent / *size > (f32)MAX_CELLS_ACROSS) *size = extent / (f32)MAX_CELLS_ACROSS;
    u32 n = (u32)ceilf(extent / *size);
    return n < 1 ? 1 : n > MAX_CELLS_ACROSS ? MAX_CELLS_ACROSS : n;
}

static u32 cell_of(const CellGrid *g, const MeshVertex *t)
{
    f32 x = (t[0].pos[0] + t[1].pos[0] + t[2].pos[0]) / 3.0f;
    f32 z = (t[0].pos[2] + t[1].pos[2] + t[2].pos[2]) / 3.0f;
    f32 fx = (x - g->x0) / g->size_x, fz = (z - g->z0) / g->size_z;
    u32 cx = fx > 0 ? (u32)fx : 0, cz = fz > 0 ? (u32)fz : 0;
    if (cx >= g->nx) cx = g->nx - 1;
    if (cz >= g->nz) cz = g->nz - 1;
    return cz * g->nx + cx;
}

bool render_build_draws(Renderer *r, MeshVertex **out_vertices)
{
    const LevelMesh *mesh = r->mesh;
    *out_vertices = nullptr;
    CellGrid g{};
    bool empty = mesh->bbox_min[0] > mesh->bbox_max[0];
    g.x0 = empty ? 0 : mesh->bbox_min[0];
    g.z0 = empty ? 0 : mesh->bbox_min[2];
    g.nx = cells_across(empty ? 0 : mesh->bbox_max[0] - mesh->bbox_min[0], &g.size_x);
    g.nz = cells_across(empty ? 0 : mesh->bbox_max[2] - mesh->bbox_min[2], &g.size_z);
    u32 cells = g.nx * g.nz;

    MeshVertex *vertices = (MeshVertex *)malloc(((u64)mesh->vertex_count + 1) * sizeof(MeshVertex));
    u32 *counts = (u32 *)calloc((u64)cells + 1, sizeof(u32));
    Box *boxes = (Box *)malloc((u64)cells * sizeof(Box));
    std::vector<RenderDraw> draws;
    if (!vertices || !counts || !boxes) {
        free(vertices);
        free(counts);
        free(boxes);
        return false;
    }
    if (mesh->vertex_count) memcpy(vertices, mesh->vertices, (u64)mesh->vertex_count * sizeof(MeshVertex));

    for (u32 b = 0; b < mesh->batch_count; b++) {
        const MeshBatch *batch = &mesh->batches[b];
        if (batch->object >= 0) {
            draws.push_back(RenderDraw{batch->material, batch->first, batch->count, batch->object, {0, 0, 0}, 0, {}});
            continue;
        }
        // Counting sort of the batch's triangles by cell, keeping their
        // order within a cell.
        const MeshVertex *src = mesh->vertices + batch->first;
        u32 triangles = batch->count / 3;
        memset(counts, 0, (u64)(cells + 1) * sizeof(u32));
        for (u32 c = 0; c < cells; c++) box_empty(&boxes[c]);
        for (u32 t = 0; t < triangles; t++) {
            u32 c = cell_of(&g, src + 3 * t);
            counts[c + 1]++;
            for (int k = 0; k < 3; k++) box_add(&boxes[c], src[3 * t + k].pos);
        }
        for (u32 c = 0; c < cells; c++) counts[c + 1] += counts[c];
        for (u32 c = 0; c < cells; c++) {
            u32 n = counts[c + 1] - counts[c];
            if (n == 0) continue;
            draws.push_back(RenderDraw{});
            RenderDraw *d = &draws.back();
            d->material = batch->material;
            d->first = batch->first + 3 * counts[c];
            d->count = 3 * n;
            d->object = -1;
            box_sphere(&boxes[c], d->center, &d->radius);
            render_lights_for_box(r, boxes[c].lo, boxes[c].hi, &d->lights, &r->lights_dropped);
        }
        for (u32 t = 0; t < triangles; t++) {
            u32 c = cell_of(&g, src + 3 * t);
            memcpy(vertices + batch->first + 3 * counts[c]++, src + 3 * t, 3 * sizeof(MeshVertex));
        }
    }

    // The sphere around each movable object's own ranges, in model space.
    for (u32 o = 0; o < r->object_count; o++) {
        Box box;
        box_empty(&box);
        for (u32 i = 0; i < r->object_batch_count[o]; i++) {
            const MeshBatch *batch = &mesh->batches[r->object_first_batch[o] + i];
            for (u32 v = 0; v < batch->count; v++) box_add(&box, mesh->vertices[batch->first + v].pos);
        }
        if (box.lo[0] <= box.hi[0]) box_sphere(&box, r->object_centers[o], &r->object_radii[o]);
    }
    free(counts);
    free(boxes);
    r->draws = (RenderDraw *)malloc((draws.size() + 1) * sizeof(RenderDraw));
    if (!r->draws) {
        free(vertices);
        return false;
    }
    if (!draws.empty()) memcpy(r->draws, draws.data(), draws.size() * sizeof(RenderDraw));
    r->draw_count = (u32)draws.size();
    *out_vertices = vertices;
    return true;
}

void render_frustum_from(const f32 m[16], RenderFrustum *f)
{
    // Rows of the column-major matrix; each plane is row 3 plus or minus
    // one of the others.
    f32 row[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) row[i][j] = m[j * 4 + i];
    for (int p = 0; p < 6; p++) {
        f32 sign = (p & 1) ? -1.0f : 1.0f;
        const f32 *other = row[p / 2];
        f32 len = 0;
        for (int j = 0; j < 4; j++) f->planes[p][j] = row[3][j] + sign * other[j];
        for (int j = 0; j < 3; j++) len += f->planes[p][j] * f->planes[p][j];
        len = sqrtf(len);
        if (len > 0)
            for (int j = 0; j < 4; j++) f->planes[p][j] /= len;
    }
}

bool render_sphere_visible(const RenderFrustum *f, const f32 c[3], f32 radius)
{
    for (int p = 0; p < 6; p++) {
        const f32 *q = f->planes[p];
        // A small margin keeps triangles that only touch the edge.
        if (q[0] * c[0] + q[1] * c[1] + q[2] * c[2] + q[3] < -(radius * 1.001f + 1.0f)) return false;
    }
    return true;
}
