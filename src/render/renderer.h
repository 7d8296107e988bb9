// The renderer of one loaded level: every GL object the level's 3-D view
// needs (vertex buffers, lights block, textures, the off-screen target of
// the classic look, the water plane), the movable objects' placements and
// hidden flags, and the drawing of a frame. The renderer owns all of them
// and frees them in render_destroy; the mesh, level and images it is given
// stay the caller's, and so do the shader programs when the caller built
// them once for the run (render_programs_build). Main thread, GL context
// current.
#pragma once

#include "core/status.h"
#include "gamedata/kv6.h"
#include "gamedata/kvi.h"
#include "render/gl.h"
#include "render/level_mesh.h"
#include "render/shaders.h"

// The render switches; the scene writes fog and ambient per level.
struct RenderSettings {
    u8 classic;          // 640x480 off-screen, 31 shade levels, banded fog
    u8 lighting;
    u8 fog;
    u8 sky;
    u8 sprites;          // animated flats and dynamic sprites
    u8 still_flats;      // flats whose picture does not animate
    u8 cull_back_faces;
    f32 ambient;
    u8 player_light;
    u8 vertex_lighting;
    f32 fog_start;
    f32 fog_end;
    f32 fog_color[3];    // also the clear colour
    i32 debug_view;      // 0 off, 1 normals, 2 face byte
};

// The viewpoint; angles in radians, y grows downward.
struct Camera {
    f32 x, y, z;
    f32 yaw, pitch;
    f32 fov;  // vertical field of view
};

// The classic look's off-screen target.
constexpr i32 RENDER_CLASSIC_W = 640;
constexpr i32 RENDER_CLASSIC_H = 480;
constexpr u32 RENDER_LIGHTS_BLOCK_SIZE = 8192;
// The static geometry is drawn in cells of this many units across, each
// with the lights that reach it.
constexpr f32 RENDER_CELL_SIZE = 1024.0f;

// The lights one draw is lit by: those whose range reaches it, the nearest
// RENDER_DRAW_LIGHTS when more do; indices into the lights block, rising.
struct RenderLightSet {
    i32 count;
    GLint index[GL_DRAW_LIGHTS];
};

// A range of the level's vertices drawn at once, with the sphere around it
// (world space for static geometry, model space for a movable object's own)
// and, for static geometry, the lights that reach it.
struct RenderDraw {
    u32 material;
    u32 first;
    u32 count;
    i32 object;  // the movable object's index; -1 for static geometry
    f32 center[3];
    f32 radius;
    RenderLightSet lights;
};

// Where a light is and how far it reaches, for choosing each draw's lights.
struct RenderLight {
    f32 pos[3];
    f32 radius;
};

// The three programs of the 3-D view, built once for the run and shared by
// every level's renderer.
struct RenderPrograms {
    RenderProgram main;
    RenderProgram sprite;
    SkyProgram sky;
};

struct RenderMaterial {
    GLuint texture;  // 0 none
    f32 r, g, b, a;
};

struct LevelSprite {
    GLuint texture;
    f32 center[3];
    f32 size[2];
    u32 frames;      // at least 1
    u32 per_column;  // frames in a column of the texture
    u32 period_ms;   // per frame
    u8 still;
    u32 flat_index;
    u8 hidden;
    RenderLightSet lights;
};

// A model the game world wants drawn this frame.
struct RenderModel {
    u32 object;
    ObjectPlacement placement;
    u8 on_top;  // drawn after the depth buffer is cleared (the weapon in hand)
};

// A billboard the game world wants drawn this frame; (x, y, z) is its foot.
struct RenderSprite {
    const Image *image;
    u32 frame;
    f32 x, y, z;
    u8 mirrored;
};

struct Renderer {
    const LevelMesh *mesh;
    ObjectPlacement *placements;  // per object
    u8 *hidden;                   // per object
    u32 object_count;
    u32 *object_first_batch;
    u32 *object_batch_count;

    RenderModel *models;
    u32 model_count, model_capacity;
    RenderSprite *sprites;
    u32 sprite_count, sprite_capacity;

    // Dynamic sprites' textures by image; 0 remembers a failure.
    const Image **sprite_cache_images;
    GLuint *sprite_cache_textures;
    u32 *sprite_cache_per_column;
    u32 sprite_cache_count, sprite_cache_capacity;

    RenderProgram main_program;
    RenderProgram sprite_program;
    SkyProgram sky_program;
    u8 owns_programs;  // 0 when they are the caller's, built once for the run

    GLuint level_vao, level_vbo;
    GLuint quad_vao, quad_vbo;
    GLuint sky_vao;
    GLuint lights_ubo;
    i32 light_count;
    RenderLight *lights;  // the block's lights, for choosing per draw
    // Every range of the level in drawing order: the static geometry cut
    // into cells (material by material), then the movable objects' own.
    RenderDraw *draws;
    u32 draw_count;
    // Per object: the sphere around its own ranges, in model space.
    f32 (*object_centers)[3];
    f32 *object_radii;
    u32 lights_dropped;  // static draws' lights left out past the bound

    RenderMaterial *materials;  // per mesh material
    LevelSprite *level_sprites;
    u32 level_sprite_count;

    GLuint sky_texture;
    u8 classic_filter;  // the look the textures are filtered for

    GLuint offscreen_fbo, offscreen_color, offscreen_depth;

    GLuint water_vao, water_vbo, water_texture;  // all 0 without water
    f32 water_height;
    // Counts the changes to textures, filtering and water, for the view key.
    u32 generation;
    // The window rows at the bottom that the caller draws over opaquely
    // after a view drawn straight into the window: left unshaded.
    i32 covered_rows;
};

void render_settings_default(RenderSettings *settings);

// Builds the three programs; 1, or 0 with every program cleared (after
// logging why). render_programs_free deletes them.
int render_programs_build(RenderPrograms *programs);
void render_programs_free(RenderPrograms *programs);

// sky may be null; programs may be null (the renderer then builds its own,
// and deletes them with itself). The renderer keeps pointers to mesh and
// programs (and reads level only here); they must outlive it.
Status render_create(const LevelMesh *mesh, const LevelFile *level, const Image *sky,
                     const RenderPrograms *programs, Renderer **renderer);
void render_destroy(Renderer *renderer);

// frames x width x height RGBA pixels (heap, the caller frees), index 0 see
// through for images that ask for it; null when out of memory.
u8 *render_image_rgba(const Image *image, u32 frames);
// How the frames of a picture lie in one texture no side of which exceeds
// limit: per_column frames one above the other in each column, the columns
// side by side (one column whenever the frames fit in it). False when even
// that does not fit.
bool render_frame_layout(u32 width, u32 height, u32 frames, u32 limit, u32 *per_column, u32 *columns);
// The texture rectangle of a frame in that layout: u, v of its corner and
// its width and height, in texture coordinates.
void render_frame_rect(u32 frames, u32 per_column, u32 frame, f32 rect[4]);
// One texture of the frames in their layout, *per_column (when given) told
// how many stand in a column; 0 without pixels, or with a warning naming the
// picture when its frames fit in no texture the GL can make.
GLuint render_make_texture(const Image *image, u32 frames, u8 repeat, u32 *per_column = nullptr);
void render_set_filtering(Renderer *renderer, u8 classic);
Status render_set_water(Renderer *renderer, const Image *image, f32 height);

void render_set_object_transform(Renderer *renderer, u32 object, const f32 position[3], const i32 angles[3]);
void render_show_object(Renderer *renderer, u32 object, u8 shown);
void render_show_level_sprite(Renderer *renderer, u32 flat_index, u8 shown);
const ObjectPlacement *render_get_placements(const Renderer *renderer);
Status render_set_models(Renderer *renderer, const RenderModel *entries, u32 count);
Status render_set_sprites(Renderer *renderer, const RenderSprite *entries, u32 count);
// Every textured material of that name gets its own texture of the image;
// returns how many changed.
u32 render_replace_texture(Renderer *renderer, const char *material_name, const Image *image);

// Drawing (window sizes in pixels, t in seconds; layout rectangles in the
// 640x480 space from the top-left).
// What a w x h view of the level shows at time t (seconds): a hash of the
// camera, the settings, the objects' places and visibility, the world's
// models and sprites, the renderer's textures, and the frames of the
// animated flats in view. Equal keys draw the same picture, so a caller
// can leave an unchanged view as it stands.
u64 render_view_key(const Renderer *renderer, const Camera *camera, const RenderSettings *settings, i32 w, i32 h,
                    f64 t);
void render_draw_view_full(Renderer *renderer, const Camera *camera, const RenderSettings *settings, i32 window_w,
                           i32 window_h, f64 t);
void render_draw_view(Renderer *renderer, const Camera *camera, const RenderSettings *settings, i32 window_w,
                      i32 window_h, f64 t, i32 x, i32 y, i32 w, i32 h, i32 render_w, i32 render_h);
void render_draw_view_preview(Renderer *renderer, const Camera *camera, const RenderSettings *settings,
                              i32 window_w, i32 window_h, f64 t, i32 x, i32 y, i32 w, i32 h);
// One object's own batches in a window rectangle given from the top-left.
void render_draw_object_inset(Renderer *renderer, u32 object, const i32 angles[3], const f32 position[3], f32 scale_x,
                              f32 scale_y, i32 x, i32 y, i32 w, i32 h, i32 window_h);

// A window-pixel rectangle, GL's origin at the bottom-left.
struct RenderRect {
    i32 x, y, w, h;
};
// The layout rectangle in the centred 4:3 area of the window; the window is
// cleared to black on the way.
void render_layout_to_window(i32 window_w, i32 window_h, i32 x, i32 y, i32 w, i32 h, RenderRect *rect);
// The layout rectangle without touching GL.
void render_layout_rect(i32 window_w, i32 window_h, i32 x, i32 y, i32 w, i32 h, RenderRect *rect);
void camera_basis(f32 yaw, f32 pitch, f32 forward[3], f32 right[3], f32 up[3]);
// projection x view, column-major as GL takes it.
void camera_view_projection(const Camera *camera, f32 aspect, f32 mvp[16]);
