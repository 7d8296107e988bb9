/*
 * Builds, changes and frees what one Renderer holds. render_create starts from a zeroed struct, so
 * a failure at any later step can hand the half-built renderer to render_destroy, which skips
 * names that are still 0. Pictures go through render_frame_layout and render_image_rgba into
 * render_make_texture, and texture_filter then gives them the look kept in classic_filter. Lights
 * must be uploaded before the draws and level sprites are set up, because both choose from
 * r->lights. After creation the setters overwrite placements, hidden flags and the model and
 * sprite lists; replacing textures or water also raises generation.
 */
#include "render/renderer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/strings.h"
#include "render/render_local.h"

// Frame counts above this are cut in render_make_texture before the layout is worked out.
static constexpr u32 RENDER_MAX_FRAMES = 65535;
// How far the water plane reaches past the level's bounding box on each side, in level units.
static constexpr f32 WATER_MARGIN = 20000.0f;
// Frame time of a level sprite whose picture gives no positive period.
static constexpr u32 DEFAULT_PERIOD_MS = 100;

int render_programs_build(RenderPrograms *p)
{
    // The &= runs the later builds even after a failure, where && would stop, so the sprite and
    // sky records are written before render_programs_free reads their names. It works bit by bit,
    // so the builders have to return exactly 0 or 1.
    int ok = gl_build_render_program(&p->main, GL_MAIN_VERTEX_SHADER);
    ok &= gl_build_render_program(&p->sprite, GL_SPRITE_VERTEX_SHADER);
    ok &= gl_build_sky_program(&p->sky);
    if (!ok) render_programs_free(p);
    return ok;
}

// A program record holds its name and then only locations: name 0, every
// location -1, as a failed build leaves it.
static void clear_program_record(void *record, size_t size)
{
    // The record is walked as an array of GLint, which holds only while the program name comes
    // first and every other member is a GLint too. A 40-byte record has fields 0 to 9: field 0
    // becomes 0, fields 1 to 9 become -1.
    GLint *fields = (GLint *)record;
    fields[0] = 0;
    for (size_t i = 1; i < size / sizeof(GLint); i++) fields[i] = -1;
}

// Calling this twice is harmless: the first call leaves every name 0, and the loop skips those.
void render_programs_free(RenderPrograms *p)
{
    GLuint names[3] = {p->main.program, p->sprite.program, p->sky.program};
    for (GLuint name : names)
        if (name) glDeleteProgram(name);
    clear_program_record(&p->main, sizeof p->main);
    clear_program_record(&p->sprite, sizeof p->sprite);
    clear_program_record(&p->sky, sizeof p->sky);
}

void render_settings_default(RenderSettings *s)
{
    // This also sets fog_color, which has no line of its own below, to black.
    memset(s, 0, sizeof *s);
    s->classic = 0;
    s->lighting = 1;
    s->fog = 1;
    s->sky = 1;
    s->sprites = 1;
    s->still_flats = 0;
    s->cull_back_faces = 1;
    s->ambient = 0;
    s->player_light = 1;
    s->vertex_lighting = 0;
    s->fog_start = 0;
    s->fog_end = 4000;
    s->debug_view = 0;
}

u8 *render_image_rgba(const Image *image, u32 frames)
{
    // Widening frames first keeps the whole product in 64 bits. The extra byte in the malloc means
    // a picture of no pixels still gets a block, so null stands for failure alone.
    u64 n = (u64)frames * image->width * image->height;
    u8 *rgba = (u8 *)malloc(n * 4 + 1);
    if (!rgba) return nullptr;
    // Colours are converted once per palette index, not once per pixel. Only index 0 can become
    // transparent, and only when kind3 is set.
    u8 palette[256][4];
    for (u32 i = 0; i < 256; i++) {
        kvi_hicolor_rgb(image, (u8)i, palette[i]);
        palette[i][3] = 255;
    }
    if (image->kind3) palette[0][3] = 0;
    for (u64 i = 0; i < n; i++) memcpy(rgba + 4 * i, palette[image->pixels[i]], 4);
    return rgba;
}

// Leaves the texture bound. The smooth look reads mipmap levels, so the texture must already have
// them; render_make_texture generates them for each texture it makes.
static void texture_filter(GLuint texture, u8 classic)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, classic ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, classic ? GL_NEAREST : GL_LINEAR);
}

bool render_frame_layout(u32 width, u32 height, u32 frames, u32 limit, u32 *per_column, u32 *columns)
{
    *per_column = *columns = 0;
    // With height at least 1 and no more than limit, the division below neither divides by zero
    // nor gives 0, so rows is at least 1. On false both outputs stay 0.
    if (width == 0 || height == 0 || frames == 0 || width > limit || height > limit) return false;
    u32 fit = limit / height;
    // Ten frames of 64x300 under a limit of 1024: fit is 3, rows is 3, cols is (10 + 2) / 3 = 4,
    // and 4 * 64 = 256 fits. The sum and the width check are done in 64 bits so that large counts
    // cannot wrap.
    u32 rows = frames < fit ? frames : fit;
    u64 cols = ((u64)frames + rows - 1) / rows;
    if (cols * width > limit) return false;
    *per_column = rows;
    *columns = (u32)cols;
    return true;
}

// Must place frames as render_make_texture does: down a column first, then on to the next column.
// For 10 frames, 3 to a column, frame 7 is in column 2, row 1, so rect is {0.5, 1/3, 0.25, 1/3}.
void render_frame_rect(u32 frames, u32 per_column, u32 frame, f32 rect[4])
{
    // The raises to 1 here and below prevent division by zero; with frames 0, frame 0 gets the
    // whole texture.
    if (per_column == 0) per_column = 1;
    u32 rows = frames < per_column ? frames : per_column;
    if (rows == 0) rows = 1;
    u32 columns = (frames + per_column - 1) / per_column;
    if (columns == 0) columns = 1;
    rect[2] = 1.0f / (f32)columns;
    rect[3] = 1.0f / (f32)rows;
    rect[0] = (f32)(frame / per_column) * rect[2];
    rect[1] = (f32)(frame % per_column) * rect[3];
}

GLuint render_make_texture(const Image *image, u32 frames, u8 repeat, u32 *per_column)
{
    // Set before any early return, so a caller whose texture fails still holds a count it can
    // divide by.
    if (per_column) *per_column = 1;
    if (!image || !image->width || !image->height || !image->pixels) return 0;
    if (frames < 1) frames = 1;
    if (frames > RENDER_MAX_FRAMES) frames = RENDER_MAX_FRAMES;
    // The frames stand one above the other, in more than one column where
    // one would be taller than the GL allows (it would make the texture with
    // an error and draw it black).
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    u32 rows = 0, columns = 0;
    // A limit the query left at 0 is replaced by 1024 for the layout.
    if (!render_frame_layout(image->width, image->height, frames, limit > 0 ? (u32)limit : 1024, &rows, &columns)) {
        log_message(LOG_WARN, "%s: %u frames of %ux%u fit in no texture (at most %d a side): not drawn",
                    image->name[0] ? image->name : "a picture", frames, (unsigned)image->width,
                    (unsigned)image->height, limit);
        return 0;
    }
    u8 *rgba = render_image_rgba(image, frames);
    if (!rgba) return 0;
    u32 tw = columns * image->width, th = rows * image->height;
    // A single column needs no rearranging, since render_image_rgba already puts the frames one
    // after another. For more columns the frames are copied into a zeroed grid, so cells past the
    // last frame stay transparent.
    if (columns > 1) {
        u8 *grid = (u8 *)calloc((u64)tw * th * 4 + 1, 1);
        if (!grid) {
            free(rgba);
            return 0;
        }
        u64 line = (u64)image->width * 4;
        // Frames are copied line by line because a line of the grid spans all the columns. With
        // rows 3, frame 7 starts at pixel x = 2 * width, y = 1 * height.
        for (u32 f = 0; f < frames; f++)
            for (u32 y = 0; y < image->height; y++)
                memcpy(grid + (((u64)(f % rows) * image->height + y) * tw + (u64)(f / rows) * image->width) * 4,
                       rgba + ((u64)f * image->height + y) * line, line);
        free(rgba);
        rgba = grid;
    }
    if (per_column) *per_column = rows;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL puts the first line of the data at v = 0, so frame 0 lies at the v = 0 end, as
    // render_frame_rect expects. GL has copied the pixels when the call returns, which is why rgba
    // can be freed below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)tw, (GLsizei)th, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Made even though the texture starts with nearest filtering, because texture_filter may
    // switch it to mipmaps later.
    glGenerateMipmap(GL_TEXTURE_2D);
    // Clamping keeps the opposite edge of a picture from bleeding in when it is smoothed;
    // repeating is for pictures tiled over a surface.
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    free(rgba);
    return texture;
}

// Name 0 marks a picture without a texture and is skipped, as binding it would change GL's default
// texture instead. The look is stored so that water and replaced textures made later can be given
// the same one.
void render_set_filtering(Renderer *r, u8 classic)
{
    for (u32 i = 0; i < r->mesh->material_count; i++)
        if (r->materials[i].texture) texture_filter(r->materials[i].texture, classic);
    for (u32 i = 0; i < r->level_sprite_count; i++)
        if (r->level_sprites[i].texture) texture_filter(r->level_sprites[i].texture, classic);
    for (u32 i = 0; i < r->sprite_cache_count; i++)
        if (r->sprite_cache_textures[i]) texture_filter(r->sprite_cache_textures[i], classic);
    if (r->sky_texture) texture_filter(r->sky_texture, classic);
    if (r->water_texture) texture_filter(r->water_texture, classic);
    r->classic_filter = classic;
}

// The layout of MeshVertex for the bound vertex array.
static void vertex_layout()
{
    // Offsets and sizes must match MeshVertex: three floats of position, three of normal, two of
    // texture coordinates, then one float at byte 32. Each call records the buffer bound to
    // GL_ARRAY_BUFFER at that moment, so the vertex buffer has to be bound first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (const void *)0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (const void *)12);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (const void *)24);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (const void *)32);
    for (GLuint i = 0; i < 4; i++) glEnableVertexAttribArray(i);
}

// The names are stored in *vao and *vbo without deleting earlier ones, so the caller must have
// released those. A count of 0 makes an empty buffer and never reads vertices.
static void upload_vertices(GLuint *vao, GLuint *vbo, const MeshVertex *vertices, u32 count)
{
    glGenVertexArrays(1, vao);
    glGenBuffers(1, vbo);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)((u64)count * sizeof(MeshVertex)), count ? vertices : nullptr,
                 GL_STATIC_DRAW);
    vertex_layout();
    glBindVertexArray(0);
}

// On failure the objects made so far stay recorded in r for render_destroy to delete. The window's
// framebuffer is bound again either way.
static bool render_create_offscreen(Renderer *r)
{
    glGenTextures(1, &r->offscreen_color);
    glBindTexture(GL_TEXTURE_2D, r->offscreen_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, RENDER_CLASSIC_W, RENDER_CLASSIC_H, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // This texture has only its base level. GL's default minifying filter wants mipmaps, and
    // without this setting the texture would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &r->offscreen_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, r->offscreen_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, RENDER_CLASSIC_W, RENDER_CLASSIC_H);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &r->offscreen_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, r->offscreen_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r->offscreen_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r->offscreen_depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

static bool render_upload_lights(Renderer *r, const LevelFile *level)
{
    // Static, so the 8192 bytes stay off the stack; it is cleared on each call because it still
    // holds the previous level's lights. Two arrays of GL_LIGHTS_CAPACITY four-float entries share
    // it, which fits for a capacity of up to 256.
    static f32 block[RENDER_LIGHTS_BLOCK_SIZE / sizeof(f32)];
    memset(block, 0, sizeof block);
    u32 n = level->light_count;
    if (n > (u32)GL_LIGHTS_CAPACITY) {
        log_message(LOG_WARN, "level has %u lights; using the first %d", n, GL_LIGHTS_CAPACITY);
        n = GL_LIGHTS_CAPACITY;
    }
    f32 *pos_radius = block;
    f32 *brightness = block + 4 * GL_LIGHTS_CAPACITY;
    r->lights = (RenderLight *)calloc((u64)n + 1, sizeof(RenderLight));
    if (!r->lights) return false;
    for (u32 j = 0; j < n; j++) {
        const LevelLight *l = &level->lights[j];
        pos_radius[4 * j] = (f32)l->pos[0];
        pos_radius[4 * j + 1] = (f32)l->pos[1];
        pos_radius[4 * j + 2] = (f32)l->pos[2];
        // No light ends up with a zero or negative reach, neither in the block nor in r->lights.
        pos_radius[4 * j + 3] = l->radius > 0 ? (f32)l->radius : 1.0f;
        // Brightness 31 becomes 1.0 and 16 about 0.52. Only the first of each entry's four floats
        // is used; the others stay 0.
        brightness[4 * j] = (f32)l->brightness / 31.0f;
        // Copies four floats at once, so RenderLight must remain exactly pos followed by radius.
        memcpy(&r->lights[j], &pos_radius[4 * j], sizeof(RenderLight));
    }
    glGenBuffers(1, &r->lights_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, r->lights_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof block, block, GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    r->light_count = (i32)n;
    return true;
}

// A unit square around the origin in the xy plane, as two triangles of bare positions.
static const f32 QUAD[18] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};

Status render_create(const LevelMesh *mesh, const LevelFile *level, const Image *sky,
                     const RenderPrograms *programs, Renderer **out)
{
    *out = nullptr;
    Renderer *r = (Renderer *)calloc(1, sizeof(Renderer));
    if (!r) return STATUS_OUT_OF_MEMORY;
    // Set before the first possible failure, since render_destroy reads the material count through
    // it.
    r->mesh = mesh;
    r->object_count = level->object_count;
    // One spare entry, so that a level without objects does not ask calloc for zero bytes and
    // mistake a null result for lack of memory.
    u64 n = (u64)r->object_count + 1;
    r->placements = (ObjectPlacement *)calloc(n, sizeof(ObjectPlacement));
    r->hidden = (u8 *)calloc(n, 1);
    r->object_first_batch = (u32 *)calloc(n, sizeof(u32));
    r->object_batch_count = (u32 *)calloc(n, sizeof(u32));
    r->materials = (RenderMaterial *)calloc((u64)mesh->material_count + 1, sizeof(RenderMaterial));
    r->level_sprites = (LevelSprite *)calloc((u64)mesh->flat_count + 1, sizeof(LevelSprite));
    r->object_centers = (f32(*)[3])calloc(n, sizeof(f32[3]));
    r->object_radii = (f32 *)calloc(n, sizeof(f32));
    if (!r->placements || !r->hidden || !r->object_first_batch || !r->object_batch_count || !r->materials ||
        !r->level_sprites || !r->object_centers || !r->object_radii) {
        render_destroy(r);
        return STATUS_OUT_OF_MEMORY;
    }
    for (u32 i = 0; i < r->object_count; i++) {
        const LevelObject *o = &level->objects[i];
        f32 pos[3] = {(f32)o->pos[0], (f32)o->pos[1], (f32)o->pos[2]};
        mesh_object_placement(&r->placements[i], o->angles, pos);
    }
    for (u32 i = 0; i < mesh->batch_count; i++) {
        i32 k = mesh->batches[i].object;
        if (k < 0 || (u32)k >= r->object_count) continue;
        // Only the first batch met stores its index. Batches 5, 6 and 7 of one object give first 5
        // and count 3, a pair that describes them only if they stand next to each other. An object
        // without batches keeps 0 and 0, so the count must be looked at before the first index.
        if (r->object_batch_count[k]++ == 0) r->object_first_batch[k] = i;
    }

    // Programs built once for the run are only borrowed; without them the
    // renderer builds its own.
    RenderPrograms own{};
    int programs_ok = 1;
    if (!programs || !programs->main.program) {
        programs_ok = render_programs_build(&own);
        programs = &own;
        // Set even if the build failed: the records are then cleared, and render_destroy finds no
        // names to delete.
        r->owns_programs = 1;
    }
    // Copied by value, since programs may point at the local own. Only the GL names are shared
    // with a caller's set, which is why that set must not be deleted while this renderer draws.
    r->main_program = programs->main;
    r->sprite_program = programs->sprite;
    r->sky_program = programs->sky;
    if (!programs_ok || !render_create_offscreen(r)) {
        render_destroy(r);
        return STATUS_UNSUPPORTED;
    }

    MeshVertex *vertices = nullptr;
    // The lights come first because render_build_draws picks each static draw's lights from
    // r->lights.
    if (!render_upload_lights(r, level) || !render_build_draws(r, &vertices)) {
        render_destroy(r);
        return STATUS_OUT_OF_MEMORY;
    }
    // The reordered copy has as many vertices as the mesh, so the mesh's own count applies.
    upload_vertices(&r->level_vao, &r->level_vbo, vertices, mesh->vertex_count);
    free(vertices);
    glGenVertexArrays(1, &r->quad_vao);
    glGenBuffers(1, &r->quad_vbo);
    glBindVertexArray(r->quad_vao);
    glBindBuffer(GL_ARRAY_BUFFER, r->quad_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof QUAD, QUAD, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, (const void *)0);
    glEnableVertexAttribArray(0);
    glGenVertexArrays(1, &r->sky_vao);
    glBindVertexArray(0);

    for (u32 i = 0; i < mesh->material_count; i++) {
        const MeshMaterial *m = &mesh->materials[i];
        RenderMaterial *rm = &r->materials[i];
        // The colour is left at 0 for a textured material. A material that is neither textured nor
        // coloured shows up in magenta.
        rm->a = 1;
        if (m->kind == MESH_MATERIAL_TEXTURED) {
            rm->texture = render_make_texture(m->texture, 1, 1);
        } else if (m->kind == MESH_MATERIAL_COLOR) {
            rm->r = m->rgb[0] / 255.0f;
            rm->g = m->rgb[1] / 255.0f;
            rm->b = m->rgb[2] / 255.0f;
        } else {
            rm->r = 1;
            rm->g = 0;
            rm->b = 1;
        }
    }

    for (u32 i = 0; i < mesh->flat_count; i++) {
        const MeshFlat *f = &mesh->flats[i];
        // Flats without a usable picture take no slot, so a sprite's slot can differ from its
        // flat's number. If flat 1 of three is skipped, slots 0 and 1 carry flat_index 0 and 2.
        if (!f->image || !f->image->width || !f->image->height) continue;
        u32 frames = f->image->frame_count ? f->image->frame_count : 1;
        u32 per_column = 1;
        GLuint texture = render_make_texture(f->image, frames, 0, &per_column);
        if (!texture) continue;
        LevelSprite *s = &r->level_sprites[r->level_sprite_count++];
        s->texture = texture;
        memcpy(s->center, f->draw_pos, sizeof s->center);
        memcpy(s->size, f->size, sizeof s->size);
        s->frames = frames;
        s->per_column = per_column;
        // Read as a signed 16-bit number; zero or less falls back to DEFAULT_PERIOD_MS.
        i16 period = (i16)f->image->bhdr[8];
        s->period_ms = period > 0 ? (u32)period : DEFAULT_PERIOD_MS;
        s->still = f->still;
        s->flat_index = i;
        // A billboard turns about its upright axis: the sphere through its corners holds it.
        render_lights_for_sphere(r, s->center, 0.5f * sqrtf(s->size[0] * s->size[0] + s->size[1] * s->size[1]),
                                 &s->lights);
    }

    // A sky that is missing or cannot be made leaves sky_texture 0 and does not fail the creation.
    if (sky) r->sky_texture = render_make_texture(sky, 1, 1);
    // Has to follow the making of the textures, as it only reaches those that exist. A new
    // renderer starts with the classic look.
    render_set_filtering(r, 1);
    *out = r;
    return STATUS_OK;
}

// Zeroing the name makes a second call do nothing.
static void delete_texture(GLuint *texture)
{
    if (*texture) glDeleteTextures(1, texture);
    *texture = 0;
}

static void render_delete_water(Renderer *r)
{
    delete_texture(&r->water_texture);
    if (r->water_vbo) glDeleteBuffers(1, &r->water_vbo);
    if (r->water_vao) glDeleteVertexArrays(1, &r->water_vao);
    r->water_vbo = r->water_vao = 0;
}

// Accepts null and a renderer that render_create gave up on. The mesh must still be alive, because
// its material count bounds the first loop.
void render_destroy(Renderer *r)
{
    if (!r) return;
    if (r->materials)
        for (u32 i = 0; i < r->mesh->material_count; i++) delete_texture(&r->materials[i].texture);
    // These counts stay 0 until their arrays hold entries, so a half-built renderer never has a
    // null array read here.
    for (u32 i = 0; i < r->level_sprite_count; i++) delete_texture(&r->level_sprites[i].texture);
    for (u32 i = 0; i < r->sprite_cache_count; i++) delete_texture(&r->sprite_cache_textures[i]);
    delete_texture(&r->sky_texture);
    render_delete_water(r);
    delete_texture(&r->offscreen_color);
    if (r->offscreen_depth) glDeleteRenderbuffers(1, &r->offscreen_depth);
    if (r->offscreen_fbo) glDeleteFramebuffers(1, &r->offscreen_fbo);
    GLuint buffers[3] = {r->level_vbo, r->quad_vbo, r->lights_ubo};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    GLuint arrays[3] = {r->level_vao, r->quad_vao, r->sky_vao};
    for (GLuint a : arrays)
        if (a) glDeleteVertexArrays(1, &a);
    // Programs borrowed from the caller are left alone, as other levels' renderers may still use
    // them.
    if (r->owns_programs) {
        RenderPrograms own{r->main_program, r->sprite_program, r->sky_program};
        render_programs_free(&own);
    }
    free(r->placements);
    free(r->hidden);
    free(r->object_first_batch);
    free(r->object_batch_count);
    free(r->models);
    free(r->sprites);
    free(r->sprite_cache_images);
    free(r->sprite_cache_textures);
    free(r->sprite_cache_per_column);
    free(r->materials);
    free(r->level_sprites);
    free(r->object_centers);
    free(r->object_radii);
    free(r->lights);
    free(r->draws);
    free(r);
}

Status render_set_water(Renderer *r, const Image *image, f32 height)
{
    // The old water goes first, so a null image simply removes it and a failure below leaves the
    // level without water.
    render_delete_water(r);
    // Raised even when no new water follows, because the removal alone can change the picture.
    r->generation++;
    if (!image || !image->width || !image->height) return STATUS_OK;
    const LevelMesh *mesh = r->mesh;
    // An empty level has no bounding box to spread the water over; it gets
    // a plane around the origin instead of one built from FLT_MAX.
    f32 lo[2] = {0, 0}, hi[2] = {0, 0};
    if (mesh->bbox_min[0] <= mesh->bbox_max[0] && mesh->bbox_min[2] <= mesh->bbox_max[2]) {
        lo[0] = mesh->bbox_min[0];
        lo[1] = mesh->bbox_min[2];
        hi[0] = mesh->bbox_max[0];
        hi[1] = mesh->bbox_max[2];
    }
    r->water_texture = render_make_texture(image, 1, 1);
    if (!r->water_texture) return STATUS_OUT_OF_MEMORY;
    r->water_height = height;
    texture_filter(r->water_texture, r->classic_filter);
    // A box from 0 to 4096 in x gives a plane from -20000 to 24096.
    f32 x0 = lo[0] - WATER_MARGIN, x1 = hi[0] + WATER_MARGIN;
    f32 z0 = lo[1] - WATER_MARGIN, z1 = hi[1] + WATER_MARGIN;
    const f32 corners[6][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z0}, {x1, z1}, {x0, z1}};
    MeshVertex v[6] = {};
    for (int i = 0; i < 6; i++) {
        v[i].pos[0] = corners[i][0];
        v[i].pos[1] = height;
        v[i].pos[2] = corners[i][1];
        // y grows downward, so -1 points the surface up.
        v[i].normal[1] = -1;
        // One texel covers one level unit: a picture 64 wide repeats every 64 units, which needs
        // the repeat wrapping asked for above. Using world coordinates keeps the pattern in place
        // whatever the size of the box.
        v[i].uv[0] = corners[i][0] / image->width;
        v[i].uv[1] = corners[i][1] / image->height;
    }
    upload_vertices(&r->water_vao, &r->water_vbo, v, 6);
    return STATUS_OK;
}

// An object number out of range is ignored, here and in render_show_object.
void render_set_object_transform(Renderer *r, u32 object, const f32 position[3], const i32 angles[3])
{
    if (object < r->object_count) mesh_object_placement(&r->placements[object], angles, position);
}

void render_show_object(Renderer *r, u32 object, u8 shown)
{
    if (object < r->object_count) r->hidden[object] = !shown;
}

void render_show_level_sprite(Renderer *r, u32 flat_index, u8 shown)
{
    // Searched by flat_index because slots and flat numbers can differ. A flat that got no sprite
    // matches nothing, and the call has no effect.
    for (u32 i = 0; i < r->level_sprite_count; i++)
        if (r->level_sprites[i].flat_index == flat_index) r->level_sprites[i].hidden = !shown;
}

// Points at the renderer's own array: later render_set_object_transform calls show through it, and
// it is gone after render_destroy.
const ObjectPlacement *render_get_placements(const Renderer *r)
{
    return r->placements;
}

// Replaces the whole list with a copy of entries. Storage grows but never shrinks: with capacity
// 4, six entries reallocate to 6, and two afterwards keep 6. entries must not point into the list
// itself, which realloc may move.
template <typename T>
static Status set_list(T **list, u32 *count, u32 *capacity, const T *entries, u32 n)
{
    if (*capacity < n) {
        T *grown = (T *)realloc(*list, (u64)n * sizeof(T));
        // realloc leaves the old block intact when it fails, so the previous list, count and
        // capacity still hold.
        if (!grown) return STATUS_OUT_OF_MEMORY;
        *list = grown;
        *capacity = n;
    }
    // With n 0 entries is not read and may be null.
    if (n) memcpy(*list, entries, (u64)n * sizeof(T));
    *count = n;
    return STATUS_OK;
}

Status render_set_models(Renderer *r, const RenderModel *entries, u32 count)
{
    return set_list(&r->models, &r->model_count, &r->model_capacity, entries, count);
}

// Only the image pointers are copied, so the images must live for as long as the list is drawn
// from.
Status render_set_sprites(Renderer *r, const RenderSprite *entries, u32 count)
{
    return set_list(&r->sprites, &r->sprite_count, &r->sprite_capacity, entries, count);
}

u32 render_replace_texture(Renderer *r, const char *name, const Image *image)
{
    if (!image || !image->width || !image->height) return 0;
    u32 changed = 0;
    for (u32 i = 0; i < r->mesh->material_count; i++) {
        const MeshMaterial *m = &r->mesh->materials[i];
        if (m->kind != MESH_MATERIAL_TEXTURED || ascii_casecmp(m->name, name) != 0) continue;
        // Each match gets a texture of its own because render_destroy deletes them material by
        // material. The new one is made before the old is deleted, so a failure keeps the old
        // picture and is not counted.
        GLuint texture = render_make_texture(image, 1, 1);
        if (!texture) continue;
        texture_filter(texture, r->classic_filter);
        delete_texture(&r->materials[i].texture);
        r->materials[i].texture = texture;
        changed++;
    }
    // Stays the same when nothing changed, so an unchanged view is not taken for a new one.
    r->generation += changed;
    return changed;
}
