/*
 * Turns a level and its models into one vertex array that can be drawn range by range, and casts
 * rays against the result. mesh_build loads the models, counts triangles per material, and lays
 * out the ranges from those counts. It then fills static geometry in world space, followed by
 * movable objects in model space, and ends with the flats. Counting and filling must accept the
 * same faces and get the same material indices, so both go through face_drawable and
 * mesh_material_lookup. mesh_ray_pick walks the finished ranges and places the movable ones on the
 * fly.
 */
#include "render/level_mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/namemap.h"
#include "gamedata/model3d.h"

static constexpr f32 MESH_UNIT = 0.00390625f;  // model integers are 1/256 game unit
static constexpr u32 MESH_FIRST_MATERIALS = 64;
// Sizes the uv scratch buffer in mesh_write_face: two floats per corner, so 510 floats for the
// largest face it can hold.
static constexpr u32 MESH_MAX_CORNERS = 255;

// Working state of one mesh_build. materials and static_triangles are parallel arrays that grow
// together; growth moves them, so callers keep material indices, which stay valid, rather than
// pointers across a lookup that may add one.
struct MeshBuilder {
    ResourceManager *resources;
    Arena *arena;
    NameMap map;  // "%08x" of the texture id -> index + 1
    MeshMaterial *materials;
    u64 *static_triangles;  // per material
    u32 count;
    u32 capacity;
};

// (material, face) of a movable object, sorted so each material's faces draw
// as one range.
struct MeshFacePair {
    u32 material;
    u32 face;
};

// Ordering by face within a material makes the result repeatable, since std::sort does not keep
// the input order of equal elements.
static bool mesh_compare_material_face(const MeshFacePair &a, const MeshFacePair &b)
{
    if (a.material != b.material) return a.material < b.material;
    return a.face < b.face;
}

// Returns the index of the material for a texture id, adding it on first sight. Indices therefore
// follow first-seen order, and asking again for a known id changes nothing, which lets the filling
// passes repeat the lookups of the counting pass.
static Status mesh_material_lookup(MeshBuilder *b, u32 texture_id, u32 *index)
{
    *index = 0;
    char key[16];
    // Eight hex digits and the terminator fit easily; id 0x1f becomes "0000001f".
    snprintf(key, sizeof key, "%08x", texture_id);
    void *found = nullptr;
    if (namemap_get(&b->map, key, &found)) {
        *index = (u32)((uintptr_t)found - 1);
        return STATUS_OK;
    }
    // Capacity goes 0, 64, 128 and so on. The outgrown arrays are not released; they just stay in
    // the arena.
    if (b->count == b->capacity) {
        u32 capacity = b->capacity ? b->capacity * 2 : MESH_FIRST_MATERIALS;
        // Doubling 2^31 wraps to 0 in 32 bits, which this comparison catches.
        if (capacity < b->capacity) return STATUS_OUT_OF_MEMORY;
        MeshMaterial *materials =
            (MeshMaterial *)arena_alloc(b->arena, (u64)capacity * sizeof(MeshMaterial), alignof(MeshMaterial));
        u64 *counts = (u64 *)arena_alloc(b->arena, (u64)capacity * sizeof(u64), alignof(u64));
        if (!materials || !counts) return STATUS_OUT_OF_MEMORY;
        if (b->count) {
            memcpy(materials, b->materials, (u64)b->count * sizeof(MeshMaterial));
            memcpy(counts, b->static_triangles, (u64)b->count * sizeof(u64));
        }
        b->materials = materials;
        b->static_triangles = counts;
        b->capacity = capacity;
    }
    MeshMaterial *m = &b->materials[b->count];
    // Clearing leaves the name empty and the texture null for a colour, so only the fields of the
    // chosen kind need setting below.
    memset(m, 0, sizeof *m);
    b->static_triangles[b->count] = 0;
    if (model3d_texture_kind(texture_id) == MODEL_TEXTURE_COLOR) {
        m->kind = MESH_MATERIAL_COLOR;
        // For a colour the id itself carries the value, in its low 16 bits.
        kvi_color16_to_rgb((u16)(texture_id & 0xFFFF), m->rgb);
    } else {
        char name[MODEL3D_NAME_LENGTH + 2] = {};
        model3d_texture_name(texture_id, name);
        // The stored name is cut to 11 characters plus terminator; the texture request below uses
        // the uncut local copy.
        snprintf(m->name, sizeof m->name, "%s", name);
        m->texture = name[0] ? res_get_texture(b->resources, name) : nullptr;
        // An empty name also ends up as missing, because no texture is requested for it.
        m->kind = m->texture ? MESH_MATERIAL_TEXTURED : MESH_MATERIAL_MISSING;
    }
    *index = b->count;
    b->count++;
    // Stored as index + 1 so that material 0 does not become a null pointer; the lookup above
    // subtracts the 1 again.
    return namemap_put(&b->map, key, (void *)(uintptr_t)(*index + 1));
}

// Used by the counting pass and both filling passes. If they disagreed, faces would be written
// past the space reserved for them. The minimum of three corners also keeps corner_count - 2 from
// wrapping below zero.
static bool face_drawable(const ModelFace *face)
{
    return face->corner_count >= 3 && model3d_texture_kind(face->texture_id) != MODEL_TEXTURE_NONE;
}

// The matrix is stored row by row. out must not be the same array as v, since v is read again
// after out[0] is written.
static void mat3_apply(const Mat3 *r, const f32 v[3], f32 out[3])
{
    for (int i = 0; i < 3; i++) out[i] = r->m[3 * i] * v[0] + r->m[3 * i + 1] * v[1] + r->m[3 * i + 2] * v[2];
}

// rotation x (v / 256) + position, for a model vertex and a whole-unit
// position.
static void mesh_transform_point(const Mat3 *rotation, const i32 v[3], const i32 position[3], f32 out[3])
{
    // Scaling comes first because the position is already in whole units: a coordinate of 384
    // becomes 1.5, and with no rotation and position 10 it lands on 11.5.
    f32 p[3] = {(f32)v[0] * MESH_UNIT, (f32)v[1] * MESH_UNIT, (f32)v[2] * MESH_UNIT};
    mat3_apply(rotation, p, out);
    for (int i = 0; i < 3; i++) out[i] += (f32)position[i];
}

static void bbox_add(LevelMesh *mesh, const f32 p[3])
{
    // Both tests run for each point, not one or the other: starting from the inverted box, the
    // first point has to set the minimum and the maximum.
    for (int i = 0; i < 3; i++) {
        if (p[i] < mesh->bbox_min[i]) mesh->bbox_min[i] = p[i];
        if (p[i] > mesh->bbox_max[i]) mesh->bbox_max[i] = p[i];
    }
}

// The face's fan triangles from *cursor on; with rotation they are placed in
// world space (static geometry), else kept in model space. The bounding box
// always takes the world-space point (the file placement).
static void mesh_write_face(LevelMesh *mesh, const Model *model, const ModelFace *face,
                            const MeshMaterial *material, const Mat3 *rotation, const i32 position[3],
                            bool world, u64 *cursor)
{
    // The world flag alone selects the space that is stored. rotation and position are needed in
    // either case, because the bounding box uses the placed point.
    f32 uv[2 * MESH_MAX_CORNERS];
    model3d_face_uv(model, face, uv);
    // Texture coordinates are divided by the picture's size, so 64 on a 128 wide texture becomes
    // 0.5. Colours, missing textures and pictures with a zero side keep a factor of 1, which also
    // avoids dividing by zero.
    f32 su = 1, sv = 1;
    if (material->kind == MESH_MATERIAL_TEXTURED && material->texture && material->texture->width &&
        material->texture->height) {
        su = 1.0f / (f32)material->texture->width;
        sv = 1.0f / (f32)material->texture->height;
    }
    f32 n_model[3] = {(f32)face->normal[0] * MESH_UNIT, (f32)face->normal[1] * MESH_UNIT,
                      (f32)face->normal[2] * MESH_UNIT};
    f32 n_world[3];
    // A normal is a direction, so it is rotated but never shifted by the position.
    mat3_apply(rotation, n_model, n_world);
    const ModelFaceVertex *fv = model->face_vertices + face->first_corner;
    // Each triangle shares corner 0: five corners give (0,1,2), (0,2,3) and (0,3,4). That is
    // corner_count - 2 triangles, the number mesh_build reserved.
    for (u32 i = 2; i < face->corner_count; i++) {
        const u32 corners[3] = {0, i - 1, i};
        for (u32 c : corners) {
            MeshVertex *out = &mesh->vertices[*cursor];
            static const i32 ORIGIN[3] = {0, 0, 0};
            u32 vi = fv[c].vertex;
            // A vertex index outside the model falls back to the model's origin. The vertex is
            // still written, so the face keeps its counted size.
            const i32 *v = vi < model->vertex_count ? model->vertices[vi] : ORIGIN;
            f32 placed[3];
            mesh_transform_point(rotation, v, position, placed);
            if (world) {
                memcpy(out->pos, placed, sizeof placed);
                memcpy(out->normal, n_world, sizeof n_world);
            } else {
                for (int k = 0; k < 3; k++) out->pos[k] = (f32)v[k] * MESH_UNIT;
                memcpy(out->normal, n_model, sizeof n_model);
            }
            bbox_add(mesh, placed);
            out->uv[0] = uv[2 * c] * su;
            out->uv[1] = uv[2 * c + 1] * sv;
            out->face_byte = (f32)face->attribute;
            (*cursor)++;
        }
    }
}

// Expects mesh->flats to hold level->flat_count entries already. Names point into the level, so
// the level has to outlive the flats.
static void mesh_build_flats(ResourceManager *resources, const LevelFile *level, LevelMesh *mesh)
{
    for (u32 i = 0; i < level->flat_count; i++) {
        const LevelFlat *lf = &level->flats[i];
        MeshFlat *f = &mesh->flats[i];
        f->name = lf->image_name ? lf->image_name : "";
        for (int k = 0; k < 3; k++) f->pos[k] = f->draw_pos[k] = (f32)lf->pos[k];
        f->still = 1;
        f->image = f->name[0] ? res_get_image_first(resources, f->name) : nullptr;
        if (!f->image) continue;
        f32 w = (f32)f->image->width, h = (f32)f->image->height;
        f->size[0] = w;
        f->size[1] = h;
        // A zero here marks a still picture, drawn at its full pixel size; the scale below applies
        // to animated ones only.
        if (f->image->bhdr[8] == 0) continue;
        f->still = 0;
        i16 s = (i16)f->image->bhdr[11];
        // A scale that is zero or negative as a signed 16-bit value is ignored and the full size
        // stays.
        if (s <= 0) continue;
        // The scale is in 1/256: a 64 by 32 picture with s = 128 becomes 32 by 16, and its centre
        // then moves up by 8, as y grows downward.
        f->size[0] = w * (f32)s / 256.0f;
        f->size[1] = h * (f32)s / 256.0f;
        // A shrunken picture stands on the flat's point instead of hanging
        // around it.
        if (s < 256) f->draw_pos[1] -= f->size[1] * 0.5f;
    }
}

Status mesh_build(ResourceManager *resources, const LevelFile *level, const u8 *movable, Arena *arena,
                  LevelMesh *mesh)
{
    memset(mesh, 0, sizeof *mesh);
    for (int i = 0; i < 3; i++) {
        mesh->bbox_min[i] = FLT_MAX;
        mesh->bbox_max[i] = -FLT_MAX;
    }
    MeshBuilder b{};
    b.resources = resources;
    b.arena = arena;
    // Must come before the first jump to done, which frees the map.
    namemap_init(&b.map);
    Status st = STATUS_OK;
    const u32 n_objects = level->object_count;
    // Declared ahead of the first goto because C++ does not allow jumping over an initialisation.
    // pairs starts null so that the free at done does nothing until it is allocated.
    const Model **models = nullptr;
    MeshFacePair *pairs = nullptr;
    u64 movable_triangles = 0, movable_faces = 0, static_vertices = 0, total = 0, batch_room = 0;
    u32 movable_with_model = 0, batch = 0;
    u64 *cursors = nullptr;

    // The extra element here and in the later allocations keeps the request above zero bytes when
    // there is nothing to store.
    models = (const Model **)arena_alloc(arena, ((u64)n_objects + 1) * sizeof(Model *), alignof(Model *));
    if (!models) {
        st = STATUS_OUT_OF_MEMORY;
        goto done;
    }
    for (u32 i = 0; i < n_objects; i++) {
        const LevelObject *o = &level->objects[i];
        // An out-of-range model index is handled like an empty name: the object counts as failed
        // and the passes below skip it, without failing the build.
        const char *name = o->model_index < level->model_name_count ? level->model_names[o->model_index] : nullptr;
        models[i] = name && name[0] ? res_get_model(resources, name) : nullptr;
        if (!models[i]) mesh->failed_models++;
    }

    // Counting pass: materials in first-seen order, triangles per material.
    for (u32 i = 0; i < n_objects; i++) {
        const Model *m = models[i];
        if (!m) continue;
        // A movable byte other than 0 or 1 makes the object neither kind: its materials are
        // registered, but it adds no triangles and both filling passes skip it.
        bool is_movable = movable && movable[i] == 1;
        bool is_static = !movable || movable[i] == 0;
        if (is_movable) movable_with_model++;
        for (u32 f = 0; f < m->face_count; f++) {
            const ModelFace *face = &m->faces[f];
            if (!face_drawable(face)) continue;
            u32 mi = 0;
            // Materials of movable faces are registered here as well, so b.count is final after
            // this pass. The batch and cursor arrays are sized from it.
            st = mesh_material_lookup(&b, face->texture_id, &mi);
            if (st != STATUS_OK) goto done;
            if (is_movable) {
                movable_triangles += face->corner_count - 2u;
                movable_faces++;
            } else if (is_static) {
                b.static_triangles[mi] += face->corner_count - 2u;
            }
        }
    }

    // Every movable object can add at most one range per material and never
    // more ranges than it has faces; both products are taken in 64 bits so a
    // level of many objects and materials cannot wrap the sizes.
    batch_room = (u64)movable_with_model * b.count;
    if (batch_room > movable_faces) batch_room = movable_faces;
    // One range per material is added for static geometry. With 10 movable objects, 50 materials
    // and 120 movable faces, the product 500 is cut to 120 and the room is 171.
    batch_room += (u64)b.count + 1;
    mesh->batches = (MeshBatch *)arena_alloc(arena, batch_room * sizeof(MeshBatch), alignof(MeshBatch));
    cursors = (u64 *)arena_alloc(arena, ((u64)b.count + 1) * sizeof(u64), alignof(u64));
    if (!mesh->batches || !cursors) {
        st = STATUS_OUT_OF_MEMORY;
        goto done;
    }
    // Running sum that gives each material its own stretch: 2 and 3 triangles yield ranges (first
    // 0, count 6) and (first 6, count 9). A material used only by movable objects gets an empty
    // range, so batch m still matches material m.
    for (u32 m = 0; m < b.count; m++) {
        u64 count = 3 * b.static_triangles[m];
        // Tested before the casts below, so first and count always fit in 32 bits.
        if (static_vertices + count > MESH_MAX_VERTICES) {
            st = STATUS_UNSUPPORTED;
            goto done;
        }
        mesh->batches[m] = MeshBatch{m, (u32)static_vertices, (u32)count, -1};
        cursors[m] = static_vertices;
        static_vertices += count;
    }
    total = static_vertices + 3 * movable_triangles;
    if (total > MESH_MAX_VERTICES) {
        st = STATUS_UNSUPPORTED;
        goto done;
    }
    mesh->vertices = (MeshVertex *)arena_alloc(arena, (total + 1) * sizeof(MeshVertex), alignof(MeshVertex));
    if (!mesh->vertices) {
        st = STATUS_OUT_OF_MEMORY;
        goto done;
    }

    // Static pass: world space, merged per material.
    for (u32 i = 0; i < n_objects; i++) {
        const Model *m = models[i];
        if (!m || (movable && movable[i] != 0)) continue;
        const LevelObject *o = &level->objects[i];
        Mat3 r;
        kv6_angles_to_matrix(o->angles, &r);
        for (u32 f = 0; f < m->face_count; f++) {
            const ModelFace *face = &m->faces[f];
            if (!face_drawable(face)) continue;
            u32 mi = 0;
            st = mesh_material_lookup(&b, face->texture_id, &mi);
            if (st != STATUS_OK) goto done;
            // Objects sharing a material interleave freely: each face continues at its material's
            // cursor, which ends exactly where the next material's stretch begins.
            mesh_write_face(mesh, m, face, &b.materials[mi], &r, o->pos, true, &cursors[mi]);
        }
    }

    // Movable pass: model space, one range per material and object.
    batch = b.count;
    if (movable) {
        u64 index = static_vertices;
        for (u32 i = 0; i < n_objects; i++) {
            const Model *m = models[i];
            if (!m || movable[i] != 1) continue;
            const LevelObject *o = &level->objects[i];
            Mat3 r;
            kv6_angles_to_matrix(o->angles, &r);
            // Scratch for a single object, taken from the heap so that it does not stay in the
            // arena with the mesh.
            pairs = (MeshFacePair *)malloc(((u64)m->face_count + 1) * sizeof(MeshFacePair));
            if (!pairs) {
                st = STATUS_OUT_OF_MEMORY;
                goto done;
            }
            u32 n_pairs = 0;
            for (u32 f = 0; f < m->face_count; f++) {
                if (!face_drawable(&m->faces[f])) continue;
                u32 mi = 0;
                st = mesh_material_lookup(&b, m->faces[f].texture_id, &mi);
                if (st != STATUS_OK) goto done;
                pairs[n_pairs++] = MeshFacePair{mi, f};
            }
            // Sorting brings equal materials together: (2,0), (0,1), (2,3) becomes (0,1), (2,0),
            // (2,3), which needs two ranges instead of three.
            std::sort(pairs, pairs + n_pairs, mesh_compare_material_face);
            for (u32 p = 0; p < n_pairs; p++) {
                if (p == 0 || pairs[p].material != pairs[p - 1].material)
                    mesh->batches[batch++] = MeshBatch{pairs[p].material, (u32)index, 0, (i32)i};
                u64 before = index;
                mesh_write_face(mesh, m, &m->faces[pairs[p].face], &b.materials[pairs[p].material], &r, o->pos,
                                false, &index);
                // The range opened with count 0 and grows by what was really written, for example
                // 6 for a four-cornered face.
                mesh->batches[batch - 1].count += (u32)(index - before);
            }
            free(pairs);
            // Reset so that the free at done does not release the same block twice.
            pairs = nullptr;
        }
    }

    mesh->vertex_count = (u32)total;
    mesh->materials = b.materials;
    mesh->material_count = mesh->static_batch_count = b.count;
    mesh->batch_count = batch;

    mesh->flats = (MeshFlat *)arena_alloc(arena, ((u64)level->flat_count + 1) * sizeof(MeshFlat), alignof(MeshFlat));
    if (!mesh->flats) {
        st = STATUS_OUT_OF_MEMORY;
        goto done;
    }
    mesh->flat_count = level->flat_count;
    mesh_build_flats(resources, level, mesh);

// Success and failure both pass through here. pairs is non-null only when the movable pass was
// left halfway through an object.
done:
    free(pairs);
    namemap_free(&b.map);
    if (st != STATUS_OK) {
        // On failure the caller gets an empty mesh instead of a half-filled one, but the number of
        // models that failed to load survives.
        i32 failed = mesh->failed_models;
        memset(mesh, 0, sizeof *mesh);
        for (int i = 0; i < 3; i++) {
            mesh->bbox_min[i] = FLT_MAX;
            mesh->bbox_max[i] = -FLT_MAX;
        }
        mesh->failed_models = failed;
    }
    return st;
}

Status mesh_build_static(ResourceManager *resources, const LevelFile *level, Arena *arena, LevelMesh *mesh)
{
    return mesh_build(resources, level, nullptr, arena, mesh);
}

// Uses the same angle conversion as mesh_build. The position is in game units and may be
// fractional, unlike the whole-unit position in the level.
void mesh_object_placement(ObjectPlacement *placement, const i32 angles[3], const f32 position[3])
{
    kv6_angles_to_matrix(angles, &placement->rotation);
    for (int i = 0; i < 3; i++) placement->position[i] = position[i];
}

static void sub3(const f32 a[3], const f32 b[3], f32 out[3])
{
    for (int i = 0; i < 3; i++) out[i] = a[i] - b[i];
}

// out must not be a or b, because their components are still read after out[0] is written.
static void cross3(const f32 a[3], const f32 b[3], f32 out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

static f32 dot3(const f32 a[3], const f32 b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Tests the ray against each triangle with the Möller-Trumbore method, from either side. The
// result counts lengths of direction, so it is a true distance only for a unit vector: with a
// direction of length 2, a hit 10 units away returns 5. max_distance is in the same measure.
f32 mesh_ray_pick(const LevelMesh *mesh, const LevelFile *level, const ObjectPlacement *placements,
                  const f32 origin[3], const f32 direction[3], f32 max_distance, i32 *object)
{
    *object = -1;
    // Accepted hits have t >= 0, so a negative value can stand for no hit yet.
    f32 best = -1;
    for (u32 bi = 0; bi < mesh->batch_count; bi++) {
        const MeshBatch *batch = &mesh->batches[bi];
        ObjectPlacement place{};
        bool placed = false;
        if (batch->object >= 0) {
            if ((u32)batch->object >= level->object_count) continue;
            if (placements) {
                place = placements[batch->object];
            } else {
                const LevelObject *o = &level->objects[batch->object];
                f32 pos[3] = {(f32)o->pos[0], (f32)o->pos[1], (f32)o->pos[2]};
                mesh_object_placement(&place, o->angles, pos);
            }
            placed = true;
        }
        u64 end = (u64)batch->first + batch->count;
        // j is the last vertex of a triangle, so an incomplete one is never read. For first 6 and
        // count 6 it takes the values 8 and 11.
        for (u64 j = (u64)batch->first + 2; j < end && j < mesh->vertex_count; j += 3) {
            f32 p[3][3];
            for (int k = 0; k < 3; k++) {
                const f32 *v = mesh->vertices[j - 2 + k].pos;
                if (placed) {
                    // Moving the triangle into world space, rather than the ray into model space,
                    // keeps t comparable between ranges.
                    mat3_apply(&place.rotation, v, p[k]);
                    for (int c = 0; c < 3; c++) p[k][c] += place.position[c];
                } else {
                    memcpy(p[k], v, sizeof p[k]);
                }
            }
            f32 e1[3], e2[3], pv[3], tv[3], qv[3];
            sub3(p[1], p[0], e1);
            sub3(p[2], p[0], e2);
            cross3(direction, e2, pv);
            f32 det = dot3(e1, pv);
            // A determinant near zero means the ray runs parallel to the triangle or the triangle
            // has no area; dividing by it would be meaningless.
            if (fabsf(det) < 1e-9f) continue;
            f32 inv = 1.0f / det;
            sub3(origin, p[0], tv);
            f32 u = dot3(tv, pv) * inv;
            // u and v are the hit's weights along e1 and e2; the point lies inside when neither is
            // negative and their sum is at most 1.
            if (u < 0 || u > 1) continue;
            cross3(tv, e1, qv);
            f32 v = dot3(direction, qv) * inv;
            if (v < 0 || u + v > 1) continue;
            f32 t = dot3(e2, qv) * inv;
            if (t < 0 || t > max_distance) continue;
            // On equal distances the earlier range wins, so static geometry is preferred over a
            // movable object.
            if (best < 0 || t < best) {
                best = t;
                *object = batch->object;
            }
        }
    }
    return best;
}
