/*
 * Decodes a binary model into arena arrays, and works out texture kinds, texture names and corner
 * coordinates. model3d_parse checks the header, walks the faces once to total their corners,
 * allocates, then reads vertices, normals and faces, each from its own file offset. The caller's
 * model is filled only at the end, so a failure leaves it empty. Vertex indices are checked during
 * the parse, which is why model3d_face_uv follows them without tests.
 */
#include "gamedata/model3d.h"

#include <cstring>

#include "core/bytes.h"

// Sizes in the file, not of the structs. A corner is a u32 and two 16-bit values; a face head is 1
// + 1 + 4 bytes and 4 skipped ones; a vertex is three i32.
static constexpr u32 CORNER_SIZE = 8;
static constexpr u32 FACE_HEAD_SIZE = 10;
static constexpr u32 VERTEX_SIZE = 12;

Status model3d_parse(const u8 *bytes, u64 length, Arena *arena, Model *model)
{
    *model = {};
    if (!bytes || length < MODEL3D_HEADER_SIZE) return STATUS_MALFORMED_DATA;
    if (memcmp(bytes, "v2.7", 4) != 0 && memcmp(bytes, "v2.6", 4) != 0) return STATUS_UNSUPPORTED;

    ByteReader r;
    reader_init(&r, bytes, length);
    u32 version = reader_u32le(&r);
    u32 vertex_count = reader_u32le(&r);
    u32 face_count = reader_u32le(&r);
    u32 scale = reader_u32le(&r);
    // The offsets lie at 48, 52 and 60 and end at 64, the header size already checked against the
    // length.
    reader_seek(&r, 48);
    u32 vertex_offset = reader_u32le(&r);
    u32 normal_offset = reader_u32le(&r);
    reader_skip(&r, 4);
    u32 face_offset = reader_u32le(&r);
    // Also bounds the corners: 65536 faces of at most 255 give 16711680, which fits the u32 count.
    if (vertex_count > MODEL3D_MAX_COUNT || face_count > MODEL3D_MAX_COUNT) return STATUS_MALFORMED_DATA;

    // First pass: the corners of all faces, so one array holds them.
    if (!reader_seek(&r, face_offset)) return STATUS_MALFORMED_DATA;
    u64 corner_total = 0;
    for (u32 f = 0; f < face_count; f++) {
        u8 n = reader_u8(&r);
        // The count byte is already read, so a triangle skips 9 + 8 x 3 = 33 bytes.
        reader_skip(&r, FACE_HEAD_SIZE - 1 + (u64)CORNER_SIZE * n);
        corner_total += n;
    }
    if (r.error) return STATUS_MALFORMED_DATA;

    Model m = {};
    m.version = version;
    m.scale = scale;
    m.vertex_count = vertex_count;
    m.face_count = face_count;
    m.face_vertex_count = (u32)corner_total;
    // Zero counts still ask for one element, so the null test below never concerns an empty
    // request.
    m.vertices = (i32(*)[3])arena_alloc(arena, (u64)(vertex_count ? vertex_count : 1) * VERTEX_SIZE, 4);
    m.faces = (ModelFace *)arena_alloc(arena, (u64)(face_count ? face_count : 1) * sizeof(ModelFace), 8);
    m.face_vertices = (ModelFaceVertex *)arena_alloc(
        arena, (corner_total ? corner_total : 1) * sizeof(ModelFaceVertex), 8);
    if (!m.vertices || !m.faces || !m.face_vertices) return STATUS_OUT_OF_MEMORY;

    if (!reader_seek(&r, vertex_offset)) return STATUS_MALFORMED_DATA;
    for (u32 i = 0; i < vertex_count; i++) {
        for (int k = 0; k < 3; k++) {
            i32 v = reader_i32le(&r);
            if (v > MODEL3D_MAX_COORDINATE || v < -MODEL3D_MAX_COORDINATE) return STATUS_MALFORMED_DATA;
            m.vertices[i][k] = v;
        }
    }
    // Normals have a table of their own, one per face in face order.
    if (!reader_seek(&r, normal_offset)) return STATUS_MALFORMED_DATA;
    for (u32 i = 0; i < face_count; i++) {
        for (int k = 0; k < 3; k++) m.faces[i].normal[k] = reader_i32le(&r);
    }
    if (r.error) return STATUS_MALFORMED_DATA;

    reader_seek(&r, face_offset);
    // Runs over the same count bytes as the first pass, so it stays below corner_total.
    u32 corner = 0;
    for (u32 f = 0; f < face_count; f++) {
        ModelFace *face = &m.faces[f];
        face->corner_count = reader_u8(&r);
        face->attribute = reader_u8(&r);
        face->texture_id = reader_u32le(&r);
        reader_skip(&r, 4);
        face->first_corner = corner;
        for (u32 k = 0; k < face->corner_count; k++) {
            u32 offset = reader_u32le(&r);
            ModelFaceVertex *fv = &m.face_vertices[corner++];
            fv->u = (i16)reader_u16le(&r);
            fv->v = (i16)reader_u16le(&r);
            // The file stores a byte offset into the vertex table: 24 is vertex 2, and 30 is
            // refused as no multiple of 12.
            if (offset % VERTEX_SIZE != 0 || offset / VERTEX_SIZE >= vertex_count) return STATUS_MALFORMED_DATA;
            fv->vertex = offset / VERTEX_SIZE;
        }
    }
    if (r.error) return STATUS_MALFORMED_DATA;
    *model = m;
    return STATUS_OK;
}

// The order matters: MODEL3D_NO_TEXTURE lies above MODEL3D_COLOR_BASE and would otherwise pass as
// a colour.
ModelTextureKind model3d_texture_kind(u32 texture_id)
{
    if (texture_id == MODEL3D_NO_TEXTURE) return MODEL_TEXTURE_NONE;
    if (texture_id >= MODEL3D_COLOR_BASE) return MODEL_TEXTURE_COLOR;
    if (texture_id < MODEL3D_NAME_LIMIT) return MODEL_TEXTURE_TEXTURED;
    return MODEL_TEXTURE_NONE;
}

// The id is six base-40 digits, the most significant first. 1126399999 splits into 10, 39, 39, 39,
// 39, 39 and gives "A". Digits 36 and 38, or a 39 before a used position, name nothing, so an id
// of kind MODEL_TEXTURE_TEXTURED can still fail here.
bool model3d_texture_name(u32 texture_id, char *name)
{
    name[0] = 0;
    if (texture_id >= MODEL3D_NAME_LIMIT) return false;
    u32 digits[MODEL3D_NAME_LENGTH];
    u32 rest = texture_id;
    for (int i = MODEL3D_NAME_LENGTH - 1; i >= 0; i--) {
        digits[i] = rest % 40;
        rest /= 40;
    }
    // 39 marks an unused position; only trailing ones are dropped.
    u32 kept = MODEL3D_NAME_LENGTH;
    while (kept > 0 && digits[kept - 1] == 39) kept--;
    if (kept == 0) return false;
    for (u32 i = 0; i < kept; i++) {
        u32 d = digits[i];
        char c;
        if (d < 10) c = (char)('0' + d);
        else if (d < 36) c = (char)('A' + d - 10);
        else if (d == 37) c = '_';
        else {
            name[0] = 0;
            return false;
        }
        name[i] = c;
    }
    name[kept] = 0;
    return true;
}

// The first three corners add up their stored steps: u steps of 0, 160 and 0 give 0, 10 and 10
// texels. Later corners ignore their stored values and take coordinates from their position
// relative to the first three.
void model3d_face_uv(const Model *model, const ModelFace *face, f32 *uv)
{
    u32 n = face->corner_count;
    const ModelFaceVertex *fv = model->face_vertices + face->first_corner;
    i64 su = 0, sv = 0;
    f64 base[3][2] = {};
    u32 direct = n < 3 ? n : 3;
    for (u32 i = 0; i < direct; i++) {
        su += fv[i].u;
        sv += fv[i].v;
        base[i][0] = (f64)su / 16.0;
        base[i][1] = (f64)sv / 16.0;
        uv[2 * i] = (f32)base[i][0];
        uv[2 * i + 1] = (f32)base[i][1];
    }
    if (n < 4) return;

    const i32 *p0 = model->vertices[fv[0].vertex];
    const i32 *p1 = model->vertices[fv[1].vertex];
    const i32 *p2 = model->vertices[fv[2].vertex];
    f64 e1[3], e2[3];
    for (int k = 0; k < 3; k++) {
        e1[k] = (f64)p1[k] - p0[k];
        e2[k] = (f64)p2[k] - p0[k];
    }
    f64 d = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2];
    f64 g = e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
    f64 h = e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2];
    f64 l = d * g - h * h;
    // l / (d * g) is the squared sine of the angle between the two edges, so the test does not
    // depend on the model's size. It catches corners in one line and, as 0 <= 0, edges of no
    // length, before l is divided by.
    bool degenerate = l <= 1e-9 * d * g;
    for (u32 j = 3; j < n; j++) {
        if (degenerate) {
            uv[2 * j] = (f32)base[2][0];
            uv[2 * j + 1] = (f32)base[2][1];
            continue;
        }
        const i32 *pj = model->vertices[fv[j].vertex];
        f64 w[3];
        for (int k = 0; k < 3; k++) w[k] = (f64)pj[k] - p0[k];
        f64 hh = e1[0] * w[0] + e1[1] * w[1] + e1[2] * w[2];
        f64 dd = e2[0] * w[0] + e2[1] * w[1] + e2[2] * w[2];
        // Solves w = s * e1 + t * e2; a corner off the plane counts as its projection onto it. For
        // a square (0,0), (4,0), (4,4), (0,4), the last corner has d = 16, g = 32, h = 16, l =
        // 256, hh = 0 and dd = 16, so s = -1 and t = 1: the first corner's coordinates plus the
        // third's minus the second's.
        f64 s = (g * hh - h * dd) / l;
        f64 t = (d * dd - h * hh) / l;
        uv[2 * j] = (f32)(base[0][0] + s * (base[1][0] - base[0][0]) + t * (base[2][0] - base[0][0]));
        uv[2 * j + 1] = (f32)(base[0][1] + s * (base[1][1] - base[0][1]) + t * (base[2][1] - base[0][1]));
    }
}
