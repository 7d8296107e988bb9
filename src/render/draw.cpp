// Drawing a frame of the level with its renderer: sky, level ranges, models,
// water, billboards and the weapon on top, straight into the window or, in
// the classic look, into the small off-screen target blown up afterwards.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/render_local.h"
#include "render/renderer.h"

static constexpr f32 NEAR_PLANE = 4.0f;
static constexpr f32 FAR_PLANE = 60000.0f;
static constexpr f32 SKY_REPEATS = 4.0f;
static constexpr f32 PLAYER_LIGHT_RADIUS = 384.0f;
static constexpr f32 PLAYER_LIGHT_RAISE = 12.0f;
static constexpr f32 PLAYER_BRIGHTNESS = 40.0f / 31.0f;
static constexpr i32 PREVIEW_W = 320;
static constexpr i32 PREVIEW_H = 240;
static constexpr u32 SPRITE_CACHE_FIRST = 32;

// The model matrix for geometry whose vertices are already in world space.
static const f32 IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Yaw 0 and pitch 0 look along +z with right along +x. Up is right cross forward, which gives (0,
// -1, 0) in that pose: the world's y axis points down, and a positive pitch looks up. There is no
// roll, so right stays horizontal.
void camera_basis(f32 yaw, f32 pitch, f32 forward[3], f32 right[3], f32 up[3])
{
    f32 sy = sinf(yaw), cy = cosf(yaw), sp = sinf(pitch), cp = cosf(pitch);
    forward[0] = sy * cp;
    forward[1] = -sp;
    forward[2] = cy * cp;
    right[0] = cy;
    right[1] = 0;
    right[2] = -sy;
    up[0] = right[1] * forward[2] - right[2] * forward[1];
    up[1] = right[2] * forward[0] - right[0] * forward[2];
    up[2] = right[0] * forward[1] - right[1] * forward[0];
}

static f32 dot3(const f32 a[3], const f32 b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Builds projection times view. OpenGL looks along -z, so the third view row holds the negated
// forward axis, and the dot products in the last column move the eye to the origin.
void camera_view_projection(const Camera *camera, f32 aspect, f32 mvp[16])
{
    f32 f[3], r[3], u[3];
    camera_basis(camera->yaw, camera->pitch, f, r, u);
    const f32 eye[3] = {camera->x, camera->y, camera->z};
    // Row-major view and projection, multiplied, then written column-major.
    const f32 view[4][4] = {
        {r[0], r[1], r[2], -dot3(r, eye)},
        {u[0], u[1], u[2], -dot3(u, eye)},
        {-f[0], -f[1], -f[2], dot3(f, eye)},
        {0, 0, 0, 1},
    };
    // The field of view is the vertical angle in radians; only the x scale is divided by the
    // aspect. At 90 degrees t is 1.
    f32 t = 1.0f / tanf(camera->fov * 0.5f);
    const f32 proj[4][4] = {
        {t / aspect, 0, 0, 0},
        {0, t, 0, 0},
        {0, 0, -(FAR_PLANE + NEAR_PLANE) / (FAR_PLANE - NEAR_PLANE),
         -2.0f * FAR_PLANE * NEAR_PLANE / (FAR_PLANE - NEAR_PLANE)},
        {0, 0, -1, 0},
    };
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++) {
            f32 sum = 0;
            for (int k = 0; k < 4; k++) sum += proj[row][k] * view[k][col];
            mvp[col * 4 + row] = sum;
        }
}

// The rotation is stored row by row, so copying it into columns moves its element at row 1, column
// 2 from index 5 to m[9].
static void placement_matrix(const ObjectPlacement *p, f32 m[16])
{
    // [R | p; 0 0 0 1] column-major.
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) m[col * 4 + row] = p->rotation.m[3 * row + col];
    m[3] = m[7] = m[11] = 0;
    m[12] = p->position[0];
    m[13] = p->position[1];
    m[14] = p->position[2];
    m[15] = 1;
}

// Makes the program current and sets what all draws of a pass share. The model matrix goes back to
// identity and the light count to 0, so whatever is drawn next must set its own afterwards.
// Uniform calls act on the current program, hence glUseProgram comes first.
static void render_program_begin(const RenderProgram *p, const Camera *camera,
                                 const RenderSettings *s, const f32 mvp[16])
{
    glUseProgram(p->program);
    glUniformMatrix4fv(p->u_mvp, 1, GL_FALSE, mvp);
    if (p->u_model >= 0) glUniformMatrix4fv(p->u_model, 1, GL_FALSE, IDENTITY);
    glUniform1i(p->u_tex, 0);
    glUniform3f(p->u_eye, camera->x, camera->y, camera->z);
    glUniform1i(p->u_lighting, s->lighting);
    glUniform1i(p->u_classic, s->classic);
    glUniform1f(p->u_ambient, s->ambient);
    glUniform1i(p->u_fog, s->fog);
    glUniform2f(p->u_fog_range, s->fog_start, s->fog_end);
    glUniform3f(p->u_fog_color, s->fog_color[0], s->fog_color[1], s->fog_color[2]);
    glUniform1i(p->u_debug, s->debug_view);
    glUniform1i(p->u_vertex_light, s->vertex_lighting);
    glUniform1i(p->u_light_count, 0);
    // The fourth component is the light's reach, 0 when the player light is off. As y grows
    // downward, the subtraction puts the light above the eye.
    glUniform4f(p->u_player_light, camera->x, camera->y - PLAYER_LIGHT_RAISE, camera->z,
                s->player_light ? PLAYER_LIGHT_RADIUS : 0.0f);
    glUniform1f(p->u_player_brightness, PLAYER_BRIGHTNESS);
}

// The lights of what is drawn next; none while lighting is off.
static void set_lights(const RenderProgram *p, const RenderLightSet *set, const RenderSettings *s)
{
    // With no lights only the count is sent; the index list keeps what an earlier draw put there.
    i32 n = s->lighting ? set->count : 0;
    glUniform1i(p->u_light_count, n);
    if (n > 0) glUniform1iv(p->u_light_index, n, set->index);
}

// Draws one run of vertices with its material. The caller must have bound the program and the
// vertex array, and the material index is used unchecked.
static void draw_range(const Renderer *r, const RenderProgram *p, u32 material, u32 first, u32 count)
{
    const RenderMaterial *m = &r->materials[material];
    // Texture name 0 marks a material of plain colour.
    glUniform1i(p->u_textured, m->texture != 0);
    glUniform4f(p->u_color, m->r, m->g, m->b, m->a);
    glBindTexture(GL_TEXTURE_2D, m->texture);
    glDrawArrays(GL_TRIANGLES, (GLint)first, (GLsizei)count);
}

// The world-space sphere around an object's own ranges where it stands.
static void object_sphere(const Renderer *r, u32 object, const ObjectPlacement *placement, f32 center[3])
{
    const f32 *c = r->object_centers[object];
    const f32 *m = placement->rotation.m;
    // A pure rotation changes no lengths, so callers use the object's stored radius as it is.
    for (int i = 0; i < 3; i++) center[i] = m[3 * i] * c[0] + m[3 * i + 1] * c[1] + m[3 * i + 2] * c[2] + placement->position[i];
}

// Whether the frame can show anything of this sphere: inside the view, and
// (with fog, which discards every fragment beyond its end) not wholly past
// the fog. The debug views ignore the fog, so they keep everything in view.
struct FrameView {
    RenderFrustum frustum;
    f32 eye[3];
    f32 fog_end;  // negative without fog
};

static bool frame_sees(const FrameView *v, const f32 c[3], f32 radius)
{
    if (!render_sphere_visible(&v->frustum, c, radius)) return false;
    if (v->fog_end < 0) return true;
    f32 dx = c[0] - v->eye[0], dy = c[1] - v->eye[1], dz = c[2] - v->eye[2];
    // Compares the sphere's nearest point with the end of the fog. The extra 0.1 percent and one
    // unit keep rounding from dropping things at the edge: with the fog ending at 1000, a sphere
    // of radius 50 is kept up to 1051.05 away.
    return sqrtf(dx * dx + dy * dy + dz * dz) - radius * 1.001f - 1.0f <= v->fog_end;
}

// Draws one object at a given placement, with the main program and the level's vertex array
// already bound. A null view skips the visibility test. The object's matrix stays in u_model, so
// callers restore the identity before drawing world-space geometry.
static void render_draw_model(const Renderer *r, u32 object, const ObjectPlacement *placement,
                              const RenderSettings *s, const FrameView *view)
{
    if (object >= r->object_count || r->object_batch_count[object] == 0) return;
    f32 center[3];
    object_sphere(r, object, placement, center);
    if (view && !frame_sees(view, center, r->object_radii[object])) return;
    RenderLightSet lights;
    render_lights_for_sphere(r, center, r->object_radii[object], &lights);
    set_lights(&r->main_program, &lights, s);
    f32 m[16];
    placement_matrix(placement, m);
    glUniformMatrix4fv(r->main_program.u_model, 1, GL_FALSE, m);
    // An object's batches lie next to each other in the mesh, so a first index and a count
    // describe them.
    u32 first = r->object_first_batch[object];
    for (u32 i = 0; i < r->object_batch_count[object]; i++) {
        const MeshBatch *b = &r->mesh->batches[first + i];
        draw_range(r, &r->main_program, b->material, b->first, b->count);
    }
}

// The dynamic sprite's texture, made on first sight, and how many of its
// frames stand in a column; 0 when it cannot be had.
static GLuint sprite_texture(Renderer *r, const Image *image, u32 *per_column)
{
    *per_column = 1;
    // The cache goes by the image's address, not its contents, so an image must stay where it is
    // while it is in use.
    for (u32 i = 0; i < r->sprite_cache_count; i++) {
        if (r->sprite_cache_images[i] != image) continue;
        *per_column = r->sprite_cache_per_column[i];
        return r->sprite_cache_textures[i];
    }
    // The three arrays grow together, from 0 to 32, then 64. Each new pointer is stored at once
    // because realloc has released the old block, but the capacity rises only after all three
    // succeed. A failure half-way thus leaves the old capacity in force, and a later call tries
    // again.
    if (r->sprite_cache_count == r->sprite_cache_capacity) {
        u32 capacity = r->sprite_cache_capacity ? r->sprite_cache_capacity * 2 : SPRITE_CACHE_FIRST;
        const Image **images = (const Image **)realloc(r->sprite_cache_images, (u64)capacity * sizeof(Image *));
        if (!images) return 0;
        r->sprite_cache_images = images;
        GLuint *textures = (GLuint *)realloc(r->sprite_cache_textures, (u64)capacity * sizeof(GLuint));
        if (!textures) return 0;
        r->sprite_cache_textures = textures;
        u32 *columns = (u32 *)realloc(r->sprite_cache_per_column, (u64)capacity * sizeof(u32));
        if (!columns) return 0;
        r->sprite_cache_per_column = columns;
        r->sprite_cache_capacity = capacity;
    }
    // An image that states no frames counts as one frame.
    GLuint texture = render_make_texture(image, image->frame_count ? image->frame_count : 1, 0, per_column);
    if (texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, r->classic_filter ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, r->classic_filter ? GL_NEAREST : GL_LINEAR);
    }
    // A failed texture is stored as 0 too, so the same image is not tried again on each frame.
    r->sprite_cache_images[r->sprite_cache_count] = image;
    r->sprite_cache_textures[r->sprite_cache_count] = texture;
    r->sprite_cache_per_column[r->sprite_cache_count] = *per_column;
    r->sprite_cache_count++;
    return texture;
}

// The sky fills what the level left empty: drawn last on the far plane
// with the depth test, it shades only the pixels nothing else covers.
static void draw_sky(Renderer *r, const Camera *camera, const RenderSettings *s, f32 aspect, const f32 fwd[3],
                     const f32 right[3], const f32 up[3])
{
    const SkyProgram *p = &r->sky_program;
    glEnable(GL_DEPTH_TEST);
    // The cleared depth equals that of the far plane, so GL_LESS would reject the sky everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(p->program);
    glUniform1i(p->u_tex, 0);
    glUniform3f(p->u_fwd, fwd[0], fwd[1], fwd[2]);
    glUniform3f(p->u_right, right[0], right[1], right[2]);
    glUniform3f(p->u_up, up[0], up[1], up[2]);
    // Half the height of the view at distance 1, and with the aspect half its width: 90 degrees at
    // 4:3 gives 1 and 1.333.
    f32 th = tanf(camera->fov * 0.5f);
    glUniform2f(p->u_tan, th * aspect, th);
    glUniform1f(p->u_repeats, SKY_REPEATS);
    glUniform3f(p->u_fog_color, s->fog_color[0], s->fog_color[1], s->fog_color[2]);
    glUniform1i(p->u_fog_on, s->fog);
    glBindTexture(GL_TEXTURE_2D, r->sky_texture);
    glBindVertexArray(r->sky_vao);
    // A single triangle of three vertices is enough for the whole view.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The depth mask also governs glClear, so leaving it off would defeat the depth clear that
    // render_frame makes for models on top.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// The level's own ranges: static cells and movable objects in place, each
// lit by its own lights, those the view cannot show left out.
static bool draw_level(Renderer *r, const RenderSettings *s, const FrameView *view)
{
    const RenderProgram *mp = &r->main_program;
    // Neighbouring ranges of one object share the matrix, lights and visibility found at the first
    // of them. Starting at -1 matches the identity set by render_program_begin, so static ranges
    // at the front upload no matrix.
    i32 last_object = -1;
    bool model_set = false;
    bool seen = true;
    for (u32 i = 0; i < r->draw_count; i++) {
        const RenderDraw *d = &r->draws[i];
        bool own = d->object >= 0 && (u32)d->object < r->object_count;
        // Skipped before last_object changes, so a hidden object costs no matrix upload or light
        // search.
        if (own && r->hidden[d->object]) continue;
        if (d->object != last_object) {
            f32 m[16];
            if (own) placement_matrix(&r->placements[d->object], m);
            glUniformMatrix4fv(mp->u_model, 1, GL_FALSE, own ? m : IDENTITY);
            last_object = d->object;
            model_set = true;
            if (own) {
                f32 center[3];
                object_sphere(r, (u32)d->object, &r->placements[d->object], center);
                seen = frame_sees(view, center, r->object_radii[d->object]);
                RenderLightSet lights;
                if (seen) render_lights_for_sphere(r, center, r->object_radii[d->object], &lights);
                if (seen) set_lights(mp, &lights, s);
            }
        }
        if (own) {
            if (!seen) continue;
        } else {
            // A range of no known object is tested by its own sphere and brings its own light set,
            // so both are done for each range.
            if (!frame_sees(view, d->center, d->radius)) continue;
            set_lights(mp, &d->lights, s);
        }
        draw_range(r, mp, d->material, d->first, d->count);
    }
    // Tells the caller that u_model may no longer hold the identity.
    return model_set;
}

// The projection of a w x h view and what it sees.
static void frame_view_from(const Camera *c, const RenderSettings *s, i32 w, i32 h, f32 mvp[16], FrameView *view)
{
    // A height of 0 would divide by zero, so the width then serves as the aspect.
    camera_view_projection(c, h > 0 ? (f32)w / (f32)h : (f32)w, mvp);
    // The frustum comes from the very matrix used for drawing, which keeps the culling in step
    // with the picture.
    render_frustum_from(mvp, &view->frustum);
    view->eye[0] = c->x;
    view->eye[1] = c->y;
    view->eye[2] = c->z;
    view->fog_end = s->fog && s->debug_view == 0 ? s->fog_end : -1.0f;
}

// FNV-1a over bytes, carried from one call to the next.
static u64 key_bytes(u64 key, const void *data, u64 size)
{
    const u8 *p = (const u8 *)data;
    for (u64 i = 0; i < size; i++) key = (key ^ p[i]) * 0x100000001b3ull;
    return key;
}

// Hashes the value's bytes as they lie in memory, padding included, which is why render_view_key
// gathers loose fields into plain arrays first.
template <typename T> static u64 key_of(u64 key, const T &value)
{
    return key_bytes(key, &value, sizeof value);
}

// An animated flat's frame at time t.
static u32 level_sprite_frame(const LevelSprite *ls, f64 t)
{
    // At t = 1.3 with 250 ms a frame and 4 frames, 1300 / 250 gives step 5, which is frame 1. The
    // detour through i64 keeps a small negative time defined. Neither frames nor period_ms may be
    // 0.
    return (u32)(u64)(i64)(t * 1000.0 / ls->period_ms) % ls->frames;
}

// Folds the state a picture is drawn from into one number, so an unchanged view gives an unchanged
// key. Time enters only through the frame numbers of visible animated flats, so a still scene
// keeps its key as time passes. A new setting that alters the picture has to be added here, or
// changing it leaves the key the same.
u64 render_view_key(const Renderer *r, const Camera *c, const RenderSettings *s, i32 w, i32 h, f64 t)
{
    u64 key = 0xcbf29ce484222325ull;
    // Field by field: the records' padding holds nothing to compare.
    const f32 camera[6] = {c->x, c->y, c->z, c->yaw, c->pitch, c->fov};
    key = key_of(key, camera);
    const u8 switches[9] = {s->classic, s->lighting, s->fog, s->sky, s->sprites, s->still_flats, s->cull_back_faces,
                            s->player_light, s->vertex_lighting};
    key = key_of(key, switches);
    const f32 levels[6] = {s->ambient, s->fog_start, s->fog_end, s->fog_color[0], s->fog_color[1], s->fog_color[2]};
    key = key_of(key, levels);
    const i32 sizes[4] = {s->debug_view, w, h, (i32)r->generation};
    key = key_of(key, sizes);
    key = key_bytes(key, r->placements, (u64)r->object_count * sizeof *r->placements);
    key = key_bytes(key, r->hidden, r->object_count);
    // The count goes in before the elements, so a change in the list's length enters the key
    // itself.
    key = key_of(key, r->model_count);
    for (u32 i = 0; i < r->model_count; i++) {
        const RenderModel *m = &r->models[i];
        key = key_of(key, m->object);
        key = key_of(key, m->placement);
        key = key_of(key, m->on_top);
    }
    key = key_of(key, r->sprite_count);
    for (u32 i = 0; i < r->sprite_count; i++) {
        const RenderSprite *e = &r->sprites[i];
        // Only the image's address is hashed; new pixels at the same address do not change the
        // key.
        key = key_of(key, e->image);
        const f32 at[3] = {e->x, e->y, e->z};
        key = key_of(key, at);
        key = key_of(key, e->frame);
        key = key_of(key, e->mirrored);
    }
    // The animated flats in view, by the frame they stand at; those out of
    // view change nothing that shows.
    f32 mvp[16];
    FrameView view;
    frame_view_from(c, s, w, h, mvp, &view);
    for (u32 i = 0; i < r->level_sprite_count; i++) {
        const LevelSprite *ls = &r->level_sprites[i];
        key = key_of(key, ls->hidden);
        // Flats with fewer than two frames look the same at any time, and those hidden or switched
        // off are not drawn, so their frame is left out.
        if (ls->hidden || ls->frames < 2 || (ls->still ? !s->still_flats : !s->sprites)) continue;
        f32 radius = 0.5f * sqrtf(ls->size[0] * ls->size[0] + ls->size[1] * ls->size[1]);
        if (frame_sees(&view, ls->center, radius)) key = key_of(key, level_sprite_frame(ls, t));
    }
    return key;
}

// covered: the rows at the bottom of the target that something opaque is
// drawn over afterwards; nothing is shaded there.
static void render_frame(Renderer *r, const Camera *camera, const RenderSettings *s, i32 x, i32 y, i32 w, i32 h,
                         f64 t, i32 covered = 0)
{
    glViewport(x, y, w, h);
    // Rows count from the bottom. With y = 0, h = 600 and covered = 100 the scissor keeps the
    // upper 500 rows. Covered is capped at the top edge, so the height cannot turn negative. The
    // viewport keeps its full size, so the picture is cut and not squeezed.
    i32 top = y + h, bottom = covered > y ? (covered < top ? covered : top) : y;
    glScissor(x, bottom, w, top - bottom);
    // The scissor confines glClear as well, so clearing leaves the target outside the view alone.
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // Must be on before the clear below, or the old depth values would stay.
    glDepthMask(GL_TRUE);
    glClearColor(s->fog_color[0], s->fog_color[1], s->fog_color[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    glBindBufferBase(GL_UNIFORM_BUFFER, GL_LIGHTS_BINDING, r->lights_ubo);

    f32 aspect = h > 0 ? (f32)w / (f32)h : (f32)w;
    f32 mvp[16];
    FrameView view;
    frame_view_from(camera, s, w, h, mvp, &view);
    f32 fwd[3], right[3], up[3];
    camera_basis(camera->yaw, camera->pitch, fwd, right, up);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (s->cull_back_faces) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }

    const RenderProgram *mp = &r->main_program;
    render_program_begin(mp, camera, s, mvp);
    glBindVertexArray(r->level_vao);
    bool model_set = draw_level(r, s, &view);

    bool any_on_top = false;
    for (u32 i = 0; i < r->model_count; i++) {
        // Models on top wait until the level, sprites and sky are done and the depth buffer has
        // been emptied.
        if (r->models[i].on_top) {
            any_on_top = true;
            continue;
        }
        render_draw_model(r, r->models[i].object, &r->models[i].placement, s, &view);
    }
    // The water's vertices are in world space, so the matrix of the last object must not linger.
    if (model_set || r->model_count) glUniformMatrix4fv(mp->u_model, 1, GL_FALSE, IDENTITY);

    if (r->water_vao) {
        // The plane reaches past the level on every side: lit by the lights
        // that reach its height, nearest to the eye first past the bound.
        glDisable(GL_CULL_FACE);
        RenderLightSet lights;
        const f32 *lo = r->mesh->bbox_min, *hi = r->mesh->bbox_max;
        const f32 margin = 20000.0f;
        f32 box_lo[3] = {lo[0] - margin, r->water_height, lo[2] - margin};
        f32 box_hi[3] = {hi[0] + margin, r->water_height, hi[2] + margin};
        // A lower bound above the upper one means an empty box; the plane's box is then centred on
        // the origin.
        if (lo[0] > hi[0]) box_lo[0] = box_lo[2] = -margin, box_hi[0] = box_hi[2] = margin;
        render_lights_for_box(r, box_lo, box_hi, &lights, nullptr);
        set_lights(mp, &lights, s);
        glUniform1i(mp->u_textured, 1);
        glBindTexture(GL_TEXTURE_2D, r->water_texture);
        glBindVertexArray(r->water_vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    if (s->sprites || s->still_flats) {
        const RenderProgram *sp = &r->sprite_program;
        glDisable(GL_CULL_FACE);
        render_program_begin(sp, camera, s, mvp);
        glUniform1i(sp->u_textured, 1);
        glUniform3f(sp->u_right, right[0], right[1], right[2]);
        // Sprites take the camera's right axis but the world's up, so they turn with the yaw and
        // stay upright when the camera looks up or down.
        glUniform3f(sp->u_up, 0, -1, 0);
        glBindVertexArray(r->quad_vao);
        for (u32 i = 0; i < r->level_sprite_count; i++) {
            const LevelSprite *ls = &r->level_sprites[i];
            if (ls->hidden || (ls->still ? !s->still_flats : !s->sprites)) continue;
            // Half the diagonal encloses the quad whichever way it faces: 60 by 80 gives 50.
            f32 radius = 0.5f * sqrtf(ls->size[0] * ls->size[0] + ls->size[1] * ls->size[1]);
            if (!frame_sees(&view, ls->center, radius)) continue;
            u32 frame = level_sprite_frame(ls, t);
            set_lights(sp, &ls->lights, s);
            glUniform3f(sp->u_center, ls->center[0], ls->center[1], ls->center[2]);
            glUniform2f(sp->u_size, ls->size[0], ls->size[1]);
            f32 rect[4];
            render_frame_rect(ls->frames, ls->per_column, frame, rect);
            glUniform4f(sp->u_frame, rect[0], rect[1], rect[2], rect[3]);
            glBindTexture(GL_TEXTURE_2D, ls->texture);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        if (s->sprites) {
            for (u32 i = 0; i < r->sprite_count; i++) {
                const RenderSprite *e = &r->sprites[i];
                if (!e->image || !e->image->width || !e->image->height) continue;
                u32 per_column = 1;
                GLuint texture = sprite_texture(r, e->image, &per_column);
                if (!texture) continue;
                u32 frames = e->image->frame_count ? e->image->frame_count : 1;
                // The header word is a scale in 256ths: 384 draws the image at 1.5 times its size.
                // Zero or a negative word means unscaled.
                i16 word = (i16)e->image->bhdr[11];
                f32 scale = word > 0 ? (f32)word / 256.0f : 1.0f;
                f32 sw = e->image->width * scale, sh = e->image->height * scale;
                // The sprite's y is its bottom edge, and with y growing downward its centre lies
                // half a height less.
                const f32 center[3] = {e->x, e->y - sh * 0.5f, e->z};
                f32 radius = 0.5f * sqrtf(sw * sw + sh * sh);
                if (!frame_sees(&view, center, radius)) continue;
                RenderLightSet lights;
                render_lights_for_sphere(r, center, radius, &lights);
                set_lights(sp, &lights, s);
                glUniform3f(sp->u_center, center[0], center[1], center[2]);
                // A negative width mirrors the quad. That also turns its winding round, which does
                // no harm because culling is off here.
                glUniform2f(sp->u_size, e->mirrored ? -sw : sw, sh);
                f32 rect[4];
                // The remainder keeps a frame number past the last one inside the image.
                render_frame_rect(frames, per_column, e->frame % frames, rect);
                glUniform4f(sp->u_frame, rect[0], rect[1], rect[2], rect[3]);
                glBindTexture(GL_TEXTURE_2D, texture);
                glDrawArrays(GL_TRIANGLES, 0, 6);
            }
        }
    }

    if (s->sky && r->sky_texture) draw_sky(r, camera, s, aspect, fwd, right, up);

    if (any_on_top) {
        // Only the depth is cleared: these models cover the finished picture yet still hide their
        // own far parts.
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        if (s->cull_back_faces) glEnable(GL_CULL_FACE);
        // The sprite or sky program may be current by now, and the matrix and light uniforms must
        // reach the main one.
        render_program_begin(mp, camera, s, mvp);
        glBindVertexArray(r->level_vao);
        for (u32 i = 0; i < r->model_count; i++)
            if (r->models[i].on_top) render_draw_model(r, r->models[i].object, &r->models[i].placement, s, &view);
        glUniformMatrix4fv(mp->u_model, 1, GL_FALSE, IDENTITY);
    }

    glBindVertexArray(0);
    // Must be off before render_layout_to_window clears the window and before the blit, since the
    // scissor would clip both.
    glDisable(GL_SCISSOR_TEST);
}

// Maps a rectangle of the 640 by 480 layout, with y counted from the top, to window pixels counted
// from the bottom. The layout keeps its 4:3 shape and is centred in the window.
void render_layout_rect(i32 W, i32 H, i32 x, i32 y, i32 w, i32 h, RenderRect *rect)
{
    i32 aw, ah, off, top;
    // A window wider than 4:3 gets bars at the sides: 1920 by 1080 uses 1440 columns from column
    // 240 on. Otherwise the bars are above and below: 1000 by 1000 uses 750 rows, with the top
    // edge at row 875.
    if (3 * W / 4 > H) {
        aw = 4 * H / 3;
        ah = H;
        off = (W - aw) / 2;
        top = H;
    } else {
        aw = W;
        ah = 3 * W / 4;
        off = 0;
        top = ((H - ah) >> 1) + ah;
    }
    rect->x = off + aw * x / 640;
    // The width is the difference of two scaled edges, so neighbouring rectangles meet without gap
    // or overlap. With 1000 columns, layout column 1 covers pixels 1 and 2, and column 2 starts at
    // pixel 3.
    rect->w = aw * (x + w) / 640 - aw * x / 640;
    rect->y = top - ah * (y + h) / 480;
    rect->h = ah * (y + h) / 480 - ah * y / 480;
}

// Clears the whole window to black, which paints the bars, and leaves the window bound for
// whatever is drawn next.
void render_layout_to_window(i32 W, i32 H, i32 x, i32 y, i32 w, i32 h, RenderRect *rect)
{
    render_layout_rect(W, H, x, y, w, h, rect);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

static void sync_filtering(Renderer *r, const RenderSettings *s)
{
    if (s->classic != r->classic_filter) render_set_filtering(r, s->classic);
}

// Renders into the off-screen target at render size and blows it up into
// the layout rectangle with nearest filtering.
static void render_offscreen_to_layout(Renderer *r, const Camera *camera, const RenderSettings *s, i32 W, i32 H,
                                       f64 t, i32 x, i32 y, i32 w, i32 h, i32 rw, i32 rh)
{
    // Keeps the render size at one pixel or more and within the classic limits.
    rw = rw < 1 ? 1 : rw > RENDER_CLASSIC_W ? RENDER_CLASSIC_W : rw;
    rh = rh < 1 ? 1 : rh > RENDER_CLASSIC_H ? RENDER_CLASSIC_H : rh;
    glBindFramebuffer(GL_FRAMEBUFFER, r->offscreen_fbo);
    // Covered rows are not passed on: they are counted in window rows, and this target has its own
    // size.
    render_frame(r, camera, s, 0, 0, rw, rh, t);
    RenderRect rect;
    render_layout_to_window(W, H, x, y, w, h, &rect);
    // The layout step left the window bound for reading too: the copy must
    // read from the off-screen target, or the window is copied onto itself.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r->offscreen_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, rw, rh, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void render_draw_view_full(Renderer *r, const Camera *camera, const RenderSettings *s, i32 W, i32 H, f64 t)
{
    sync_filtering(r, s);
    if (s->classic) {
        // The classic look always renders at 320 by 240 here and fills the entire layout.
        render_offscreen_to_layout(r, camera, s, W, H, t, 0, 0, 640, 480, PREVIEW_W, PREVIEW_H);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    render_frame(r, camera, s, 0, 0, W, H, t, r->covered_rows);
}

void render_draw_view(Renderer *r, const Camera *camera, const RenderSettings *s, i32 W, i32 H, f64 t, i32 x,
                      i32 y, i32 w, i32 h, i32 rw, i32 rh)
{
    sync_filtering(r, s);
    if (s->classic) {
        render_offscreen_to_layout(r, camera, s, W, H, t, x, y, w, h, rw, rh);
        return;
    }
    RenderRect rect;
    render_layout_to_window(W, H, x, y, w, h, &rect);
    // The covered rows and rect.y both count from the window's bottom, so only the part that
    // reaches into the rectangle is cut.
    render_frame(r, camera, s, rect.x, rect.y, rect.w, rect.h, t, r->covered_rows);
}

void render_draw_view_preview(Renderer *r, const Camera *camera, const RenderSettings *s, i32 W, i32 H, f64 t,
                              i32 x, i32 y, i32 w, i32 h)
{
    sync_filtering(r, s);
    // Takes the off-screen way whatever the classic setting says, so a preview has the coarse
    // pixels in both looks.
    render_offscreen_to_layout(r, camera, s, W, H, t, x, y, w, h, PREVIEW_W, PREVIEW_H);
}

// Draws one object over a finished window picture, in a rectangle given from the top left. The
// camera is left at the origin, so angles and position place the object in front of it.
void render_draw_object_inset(Renderer *r, u32 object, const i32 angles[3], const f32 position[3], f32 sx, f32 sy,
                              i32 x, i32 y, i32 w, i32 h, i32 window_h)
{
    if (object >= r->object_count || w <= 0 || h <= 0) return;
    ObjectPlacement placement;
    mesh_object_placement(&placement, angles, position);
    // Looks along +z with w equal to z, and flips y because it grows downward. The depth terms
    // match near 4 and far 60000: 60004 / 59996 and 480000 / 59996.
    const f32 mvp[16] = {sx, 0, 0, 0, 0, -sy, 0, 0, 0, 0, 1.0001334f, 1, 0, 0, -8.000533f, 0};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Turns the distance from the top into one from the bottom: in a window 600 high, y = 10 and h
    // = 100 start at row 490.
    glViewport(x, window_h - y - h, w, h);
    glScissor(x, window_h - y - h, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // Within the scissor, only the inset's depth is reset; the colours behind the object remain.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    RenderSettings s;
    render_settings_default(&s);
    s.lighting = 0;
    s.fog = 0;
    Camera camera{};
    render_program_begin(&r->main_program, &camera, &s, mvp);
    // Has to follow render_program_begin, which sets this switch from the default settings.
    glUniform1i(r->main_program.u_vertex_light, 0);
    glBindVertexArray(r->level_vao);
    // No frustum was made for this matrix, so the visibility test is left out.
    render_draw_model(r, object, &placement, &s, nullptr);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
}
