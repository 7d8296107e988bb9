// The level mesh: a parsed level and the models its objects name turned into
// one array of triangle vertices grouped into draw ranges by material, with
// the level's flats, its bounding box and a ray pick. Objects that never move
// are baked into world space; movable ones keep model space and are placed
// at draw time. Pure code without GL; everything lives in the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/mat3.h"
#include "core/status.h"
#include "gamedata/kv6.h"
#include "gamedata/kvi.h"
#include "gamedata/resources.h"

// The vertex format of the level's vertex buffer: 36 bytes, y grows downward.
struct MeshVertex {
    f32 pos[3];
    f32 normal[3];
    f32 uv[2];
    f32 face_byte;  // the model face's attribute byte
};

typedef i32 MeshMaterialKind;
enum : MeshMaterialKind {
    MESH_MATERIAL_TEXTURED = 0,  // a named texture that was found
    MESH_MATERIAL_COLOR = 1,     // a solid colour
    MESH_MATERIAL_MISSING = 2,   // a named texture that could not be loaded
};

constexpr u32 MESH_MATERIAL_NAME_SIZE = 12;
// More vertices than a GL draw call can address fail the build.
constexpr u64 MESH_MAX_VERTICES = 2147483647ull;

struct MeshMaterial {
    MeshMaterialKind kind;
    char name[MESH_MATERIAL_NAME_SIZE];  // "" for a colour
    const Image *texture;                // the resource manager's; null unless textured
    u8 rgb[3];                           // a colour material's colour
};

// One draw range: count vertices (a multiple of 3) from first.
struct MeshBatch {
    u32 material;
    u32 first;
    u32 count;
    i32 object;  // the movable object's index; -1 for static geometry
};

struct MeshFlat {
    const char *name;    // the level's image name, not copied
    const Image *image;  // first image of that file; null when empty or missing
    f32 pos[3];
    f32 draw_pos[3];     // the centre the sprite is drawn at
    f32 size[2];
    u8 still;            // 1 when the picture does not animate
};

struct LevelMesh {
    MeshVertex *vertices;
    u32 vertex_count;
    MeshMaterial *materials;
    u32 material_count;
    MeshBatch *batches;  // static batch m uses material m; movable batches follow
    u32 batch_count;
    u32 static_batch_count;  // always material_count
    MeshFlat *flats;
    u32 flat_count;
    f32 bbox_min[3];  // FLT_MAX while nothing was written
    f32 bbox_max[3];  // -FLT_MAX while nothing was written
    i32 failed_models;
};

// Where a movable object stands: a model-space point p goes to
// rotation x p + position.
struct ObjectPlacement {
    Mat3 rotation;
    f32 position[3];
};

// movable: one byte per level object (1 movable, 0 static), or null for all
// static. Models and textures come from the resource manager, which keeps
// them; the arrays go into the arena.
Status mesh_build(ResourceManager *resources, const LevelFile *level, const u8 *movable, Arena *arena,
                  LevelMesh *mesh);
Status mesh_build_static(ResourceManager *resources, const LevelFile *level, Arena *arena, LevelMesh *mesh);

// angles in 1/2048 turn.
void mesh_object_placement(ObjectPlacement *placement, const i32 angles[3], const f32 position[3]);

// The distance along direction to the nearest triangle within max_distance,
// or -1; *object is the hit movable object, or -1 for static geometry or no
// hit. placements (one per level object) places the movable ranges; without
// them the objects stand where the file puts them.
f32 mesh_ray_pick(const LevelMesh *mesh, const LevelFile *level, const ObjectPlacement *placements,
                  const f32 origin[3], const f32 direction[3], f32 max_distance, i32 *object);
