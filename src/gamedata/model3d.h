// Models (.3d files): integer vertices and faces with a texture id, an
// attribute byte, a normal and per-corner texture coordinates, for level
// objects, items, weapons in hand and sigils. The parsed model lives in the
// caller's arena and does not point into the file buffer.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 MODEL3D_HEADER_SIZE = 64;
constexpr u32 MODEL3D_MAX_COUNT = 65536;
// No model of the game reaches a thousandth of this; a vertex beyond it is
// damage, and one such vertex would stretch the faces it joins across the
// whole level.
constexpr i32 MODEL3D_MAX_COORDINATE = 1000000;
constexpr u32 MODEL3D_NO_TEXTURE = 0xFFFFFFFEu;
constexpr u32 MODEL3D_COLOR_BASE = 0xFFFF0000u;
constexpr u32 MODEL3D_NAME_LIMIT = 0xF4240000u;  // 40^6: six base-40 digits
constexpr u32 MODEL3D_NAME_LENGTH = 6;

struct ModelFace {
    u8 corner_count;
    u8 attribute;  // a shading offset for the renderer
    u32 texture_id;
    u32 first_corner;  // index into Model.face_vertices
    i32 normal[3];
};

struct ModelFaceVertex {
    u32 vertex;  // index into Model.vertices
    i16 u;       // in 1/16 texel, relative to the previous corner
    i16 v;
};

struct Model {
    u32 version;  // the tag as read, "v2.7" or "v2.6" as a little-endian u32
    u32 scale;    // 1/256 units for the item and weapon code
    u32 vertex_count;
    i32 (*vertices)[3];
    u32 face_count;
    ModelFace *faces;
    u32 face_vertex_count;
    ModelFaceVertex *face_vertices;
};

typedef u32 ModelTextureKind;
enum : ModelTextureKind {
    MODEL_TEXTURE_TEXTURED = 0,
    MODEL_TEXTURE_COLOR = 1,
    MODEL_TEXTURE_NONE = 2,
};

Status model3d_parse(const u8 *bytes, u64 length, Arena *arena, Model *model);
ModelTextureKind model3d_texture_kind(u32 texture_id);
// The texture name of an id into name (at least 7 bytes); false and "" when
// the id does not name a texture.
bool model3d_texture_name(u32 texture_id, char *name);
// One (u, v) pair of floats per corner of the face, in texels; uv holds
// 2 x corner_count floats.
void model3d_face_uv(const Model *model, const ModelFace *face, f32 *uv);
