/*
 * Builds a playable level scene from a file name and an optional level entry, and places or moves
 * the camera for it. A load runs in a fixed order: read and parse, filter objects, flag the
 * movable ones, append hidden extras, build the mesh, create the renderer, then apply fog, ambient
 * light and water. Each stage uses the arrays the previous one left, so the steps can't be
 * swapped. File bytes, arrays and mesh share the scene's arena, which lets scene_clear serve
 * unloading, reloading and a load that fails halfway.
 */
#include "render/scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/strings.h"
#include "gamedata/haze.h"

static constexpr f32 SCENE_DEFAULT_FOG_START = 5488.0f;
static constexpr f32 SCENE_DEFAULT_FOG_END = 6000.0f;
static constexpr i32 SCENE_DEFAULT_FOG_END_INT = 6000;
static constexpr i32 SCENE_FOG_FADE = 512;
// Ambient values above this are held at SCENE_AMBIENT_FULL_LIGHT. Since 16128 / 512 / 31 =
// 1.016129, the cap meets the linear formula in scene_apply_entry without a jump; change both
// constants together.
static constexpr i32 SCENE_AMBIENT_FULL = 16128;
static constexpr f32 SCENE_AMBIENT_FULL_LIGHT = 1.016129f;
static constexpr u32 SCENE_EXTRA_NAME_SIZE = 64;
static constexpr u32 SCENE_SKY_FOG_ROWS = 8;
// All bits set, so the cast to i32 stores -1 as the id of an appended object.
static constexpr u32 SCENE_NO_ID = 4294967295u;

// The renderer goes before the arena because it was created from the mesh and level stored there.
// The programs pointer is carried over the memset, and the two object indices return to -1 because
// 0 is a valid index.
static void scene_clear(LevelScene *scene)
{
    const RenderPrograms *programs = scene->programs;
    render_destroy(scene->renderer);
    arena_free(&scene->arena);
    memset(scene, 0, sizeof *scene);
    scene->programs = programs;
    scene->jumper_object = -1;
    scene->first_item_object = -1;
}

void scene_unload(LevelScene *scene)
{
    // The flag makes a second unload do nothing.
    if (scene->loaded) scene_clear(scene);
}

// Objects the game may move, open, hide or turn keep their own ranges; so
// do those the Use ray must find even when nothing moves them: a door into
// another level (STRU 100), a speaker (108) and an inscription (114). Baked
// into the static level they could never be used.
static bool object_is_movable(const ObjectLogic *logic, const char *model)
{
    static const char *const MOVING_MODELS[] = {"boat", "boat2", "l8balon1"};
    static const i32 MOVING_STRU[] = {103, 110, 111, 100, 108, 114};
    // Any control or link record is enough by itself; the model and STRU tests below catch objects
    // that have neither.
    if (logic->ctrl_count || logic->link_count || kv6_logic_is_special(logic)) return true;
    for (const char *m : MOVING_MODELS)
        if (ascii_casecmp(model, m) == 0) return true;
    // The prefix needs at least one more character: "sigil1" counts as movable, plain "sigil" does
    // not.
    if (ascii_ncasecmp(model, "sigil", 5) == 0 && strlen(model) > 5) return true;
    for (i32 id : MOVING_STRU)
        if (kv6_find_stru(logic, id)) return true;
    return false;
}

// The average colour of the bottom rows of the sky, which the horizon fades
// into when the level names no haze file that can be read.
static void sky_fog_color(const Image *sky, f32 rgb[3])
{
    // Black is the result for a missing or zero-height picture.
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (!sky->pixels || sky->height == 0) return;
    // A picture with fewer than eight rows is averaged whole, which keeps height - rows from
    // wrapping below zero.
    u32 rows = sky->height < SCENE_SKY_FOG_ROWS ? sky->height : SCENE_SKY_FOG_ROWS;
    u64 sum[3] = {};
    for (u32 y = sky->height - rows; y < sky->height; y++)
        for (u32 x = 0; x < sky->width; x++) {
            u8 c[3];
            kvi_hicolor_rgb(sky, sky->pixels[(u64)y * sky->width + x], c);
            for (int k = 0; k < 3; k++) sum[k] += c[k];
        }
    // The width must not be 0 here, or the division has no pixels to share; scene_apply_entry
    // tests it before calling. An average channel of 51 gives 51 / 255 = 0.2.
    u64 n = (u64)rows * sky->width;
    for (int k = 0; k < 3; k++) rgb[k] = (f32)((f64)sum[k] / (f64)n / 255.0);
}

int scene_read_haze(LevelScene *scene, Vfs *vfs, const char *suffix, f32 rgb[3])
{
    char path[64];
    snprintf(path, sizeof path, "GAMEDATA/HAZE.%s", suffix);
    u8 *bytes = nullptr;
    u64 length = 0;
    // The bytes stay in the scene's arena until the scene is cleared, so repeated calls keep
    // adding to it.
    if (vfs_read_all(vfs, path, &scene->arena, &bytes, &length) != STATUS_OK) return 0;
    return haze_parse(bytes, length, rgb) == STATUS_OK ? 1 : 0;
}

// Appends the extra models as hidden movable objects; flags has room for
// them. The level's arrays are copied into the arena with that room.
static Status scene_append_objects(LevelScene *scene, ResourceManager *resources, u8 **flags,
                                   const char *const *extra_names, u32 extra_count)
{
    LevelFile *level = &scene->level;
    // The jumper gets an object only if its model can be found, so jumper_object may stay -1 after
    // a successful load.
    bool jumper = res_get_model(resources, "jumper") != nullptr;
    // The sums are made in 64 bits so that large counts can't wrap before the sizes are computed.
    u64 extra = (u64)extra_count + (jumper ? 1 : 0);
    u64 n_objects = (u64)level->object_count + extra;
    u64 n_names = (u64)level->model_name_count + extra;
    // The spare element keeps the request above zero bytes for a level without objects.
    LevelObject *objects =
        (LevelObject *)arena_alloc(&scene->arena, (n_objects + 1) * sizeof(LevelObject), alignof(LevelObject));
    const char **names = (const char **)arena_alloc(&scene->arena, (n_names + 1) * sizeof(char *), alignof(char *));
    u8 *grown = (u8 *)arena_alloc(&scene->arena, n_objects + 1, 1);
    if (!objects || !names || !grown) return STATUS_OUT_OF_MEMORY;
    // The copies use the old counts; the loop below raises them one object at a time.
    if (level->object_count) memcpy(objects, level->objects, (u64)level->object_count * sizeof(LevelObject));
    if (level->model_name_count) memcpy(names, level->model_names, (u64)level->model_name_count * sizeof(char *));
    memcpy(grown, *flags, level->object_count);
    level->objects = objects;
    level->model_names = names;
    *flags = grown;

    // Position 0 is the jumper and position p is extra_names[p - 1]. With 40 level objects, a
    // jumper and two extras, the jumper becomes object 40, the extras 41 and 42, and
    // first_item_object is 41. The extras stay consecutive, so callers can index them from
    // first_item_object.
    for (u32 position = jumper ? 0 : 1; position <= extra_count; position++) {
        const char *source = position == 0 ? "jumper" : extra_names[position - 1];
        char buffer[SCENE_EXTRA_NAME_SIZE];
        snprintf(buffer, sizeof buffer, "%s", source ? source : "");
        // Cuts the name at its last dot, so "ball.kv6" is stored as "ball".
        char *dot = strrchr(buffer, '.');
        if (dot) *dot = 0;
        char *copy = arena_strdup(&scene->arena, buffer);
        if (!copy) return STATUS_OUT_OF_MEMORY;
        u32 name_index = level->model_name_count++;
        level->model_names[name_index] = copy;
        u32 index = level->object_count++;
        LevelObject *o = &level->objects[index];
        memset(o, 0, sizeof *o);
        o->id = (i32)SCENE_NO_ID;
        o->model_index = name_index;
        (*flags)[index] = 1;
        if (position == 0) scene->jumper_object = (i32)index;
        if (position == 1) scene->first_item_object = (i32)index;
    }
    // Without extras the loop never reaches position 1, so the index stays -1 and the count is 0.
    scene->item_object_count = scene->first_item_object >= 0 ? (i32)extra_count : 0;
    return STATUS_OK;
}

static void scene_apply_entry(LevelScene *scene, ResourceManager *resources, Vfs *vfs, const LevelsTxtEntry *entry,
                              const Image *sky, f32 fog_scale, RenderSettings *settings)
{
    settings->fog_color[0] = settings->fog_color[1] = settings->fog_color[2] = 0;
    if (!entry) {
        // 5488 is 6000 - 512, so an unlisted level gets the same range as a listed one of the
        // ordinary kind with no positive number.
        f32 k = fog_scale > 0 ? fog_scale : 1.0f;
        settings->fog_start = SCENE_DEFAULT_FOG_START * k;
        settings->fog_end = SCENE_DEFAULT_FOG_END * k;
        settings->ambient = 0;
        return;
    }
    // The sky's colour is tried only when a haze file is named but can't be read; an entry naming
    // none keeps black fog.
    if (entry->haze[0] && !scene_read_haze(scene, vfs, entry->haze, settings->fog_color) && sky && sky->width)
        sky_fog_color(sky, settings->fog_color);
    i32 end = entry->number > 0 ? entry->number : SCENE_DEFAULT_FOG_END_INT;
    // Testing the first two characters stops the check at the terminator of a shorter kind. This
    // kind fades from near the eye: with end 6000, scale 2 gives 16 to 12000, and no scale gives
    // 24 to 18000, the same as scale 3.
    if (entry->kind[0] && entry->kind[1] && entry->kind[2] == 'C') {
        if (fog_scale > 0) {
            settings->fog_start = 8.0f * fog_scale;
            settings->fog_end = (f32)end * fog_scale;
        } else {
            settings->fog_start = 24.0f;
            settings->fog_end = 3.0f * (f32)end;
        }
    } else {
        f32 k = fog_scale > 0 ? fog_scale : 1.0f;
        // Here the fade covers the last 512 units before the end: end 4000 gives 3488 to 4000,
        // both then scaled.
        settings->fog_start = (f32)(end - SCENE_FOG_FADE) * k;
        settings->fog_end = (f32)end * k;
    }
    // 512 units make one of 31 brightness steps, so 8192 gives 16 / 31, about 0.516. Negative
    // values count as 0.
    settings->ambient = entry->ambient > SCENE_AMBIENT_FULL
                            ? SCENE_AMBIENT_FULL_LIGHT
                            : (f32)(entry->ambient > 0 ? entry->ambient : 0) / 512.0f / 31.0f;

    if (entry->kind[0] && entry->kind[1] == 'Y') {
        const Image *water = res_get_image_first(resources, "water2.kvi");
        f32 height = (f32)scene->level.water;
        // Without its picture the level simply has no water plane.
        render_set_water(scene->renderer, water, height);
        // Set whether or not the picture was found, so it doesn't tell that a plane is drawn.
        scene->has_water = 1;
        scene->water_height = height;
    }
}

Status scene_load_level(LevelScene *scene, ResourceManager *resources, Vfs *vfs, const char *name,
                        const LevelsTxtEntry *entry, f32 fog_scale, RenderSettings *settings,
                        const char *const *extra_names, u32 extra_count)
{
    // The flag is read before anything is initialised, so a new scene must start zeroed. The name
    // must not point into the scene, whose memory is wiped before the name is copied.
    if (scene->loaded) scene_clear(scene);
    const RenderPrograms *programs = scene->programs;
    memset(scene, 0, sizeof *scene);
    scene->programs = programs;
    scene->jumper_object = -1;
    scene->first_item_object = -1;
    snprintf(scene->file_name, sizeof scene->file_name, "%s", name ? name : "");
    scene->entry = entry;
    arena_init(&scene->arena, 0);

    // These are declared before the first goto because C++ forbids jumping over an initialisation.
    u8 *bytes = nullptr;
    u64 length = 0;
    u8 *flags = nullptr;
    const Image *sky = nullptr;
    u32 first_appended = 0;
    Status st = res_read_file(resources, scene->file_name, &scene->arena, &bytes, &length);
    if (st == STATUS_OK) st = kv6_parse_level(bytes, length, &scene->arena, &scene->level);
    if (st != STATUS_OK) goto failed;
    // Runs before the flags are made, since flags are matched to objects by position. A level
    // without an entry passes false, as does kind 'N'.
    kv6_filter_by_mode(&scene->level, entry && entry->kind[0] != 'N');

    flags = (u8 *)arena_alloc(&scene->arena, (u64)scene->level.object_count + 1, 1);
    if (!flags) {
        st = STATUS_OUT_OF_MEMORY;
        goto failed;
    }
    for (u32 i = 0; i < scene->level.object_count; i++) {
        const LevelObject *o = &scene->level.objects[i];
        ObjectLogic logic;
        st = kv6_parse_logic(&o->raw, &scene->arena, &logic);
        if (st != STATUS_OK) goto failed;
        // An index outside the name table becomes an empty name, which matches no movable model.
        const char *model = o->model_index < scene->level.model_name_count ? scene->level.model_names[o->model_index]
                                                                            : "";
        flags[i] = object_is_movable(&logic, model ? model : "") ? 1 : 0;
    }
    first_appended = scene->level.object_count;
    st = scene_append_objects(scene, resources, &flags, extra_names, extra_names ? extra_count : 0);
    if (st != STATUS_OK) goto failed;

    // Built after the append so that the extras are part of the mesh and the flags cover each
    // object.
    st = mesh_build(resources, &scene->level, flags, &scene->arena, &scene->mesh);
    if (st != STATUS_OK) goto failed;
    if (entry && entry->image[0]) {
        // Comparing the damage count before and after tells a missing picture from a broken one;
        // either way the level loads without a sky.
        u32 damaged_before = resources->images_damaged;
        sky = res_get_image_first(resources, entry->image);
        // A damaged picture has been named with its fault already.
        if (!sky && resources->images_damaged == damaged_before)
            log_message(LOG_WARN, "%s: sky %s not found: the level has no sky", scene->file_name, entry->image);
    }
    st = render_create(&scene->mesh, &scene->level, sky, scene->programs, &scene->renderer);
    if (st != STATUS_OK) goto failed;

    for (u32 i = first_appended; i < scene->level.object_count; i++) render_show_object(scene->renderer, i, 0);
    scene->loaded = 1;
    // Comes last because water needs the renderer. It is also the only step writing to settings,
    // so a failed load leaves them unchanged.
    scene_apply_entry(scene, resources, vfs, entry, sky, fog_scale, settings);
    return STATUS_OK;

failed:
    // Whatever was made so far (renderer, arena) goes with the failure.
    scene_clear(scene);
    return st;
}

Status scene_load_level_plain(LevelScene *scene, ResourceManager *resources, Vfs *vfs, const char *name,
                              const LevelsTxtEntry *entry, f32 fog_scale, RenderSettings *settings)
{
    return scene_load_level(scene, resources, vfs, name, entry, fog_scale, settings, nullptr, 0);
}

void scene_start_position(const LevelScene *scene, i32 arrival, Camera *camera)
{
    camera->yaw = 0;
    camera->pitch = 0;
    const LevelFile *level = &scene->level;
    // A negative or too large arrival falls through to the search for a start flat, where the
    // first match wins.
    if (arrival >= 0 && (u32)arrival < level->view_count) {
        const LevelView *v = &level->views[arrival];
        camera->x = (f32)v->pos[0];
        camera->y = (f32)v->pos[1];
        camera->z = (f32)v->pos[2];
        return;
    }
    for (u32 i = 0; i < level->flat_count; i++) {
        const char *image = level->flats[i].image_name;
        if (image && ascii_casecmp(image, "start") == 0) {
            camera->x = (f32)level->flats[i].pos[0];
            camera->y = (f32)level->flats[i].pos[1];
            camera->z = (f32)level->flats[i].pos[2];
            return;
        }
    }
    const LevelMesh *m = &scene->mesh;
    // A minimum above the maximum marks bounds that no vertex has widened; the camera then goes to
    // the origin.
    bool empty = m->bbox_min[0] > m->bbox_max[0];
    camera->x = empty ? 0 : (m->bbox_min[0] + m->bbox_max[0]) * 0.5f;
    camera->y = empty ? 0 : (m->bbox_min[1] + m->bbox_max[1]) * 0.5f;
    camera->z = empty ? 0 : (m->bbox_min[2] + m->bbox_max[2]) * 0.5f;
}

// Up is -y, so rising subtracts from y. Strafing ignores pitch and stays horizontal. With yaw 0,
// pitch 30 degrees, speed 10 and forward 1, y changes by -5 and z by about 8.66. Inputs are not
// normalised: forward and strafe both at 1 on level pitch move about 1.41 times the speed.
void camera_fly_step(Camera *c, f32 forward, f32 strafe, f32 up, f32 speed)
{
    f32 sy = sinf(c->yaw), cy = cosf(c->yaw), sp = sinf(c->pitch), cp = cosf(c->pitch);
    c->x += speed * (forward * sy * cp + strafe * cy);
    c->y -= speed * (forward * sp + up);
    c->z += speed * (forward * cy * cp - strafe * sy);
}
