// The level scene: a level file read and parsed, its objects sorted into
// static and movable, the extra models appended as hidden objects, and the
// mesh and renderer built, with the level's fog, ambient light and water
// taken from its LEVELS.TXT entry. The scene owns its arena (file, level,
// mesh) and its renderer until the next load or scene_unload.
#pragma once

#include "core/arena.h"
#include "core/status.h"
#include "fs/vfs.h"
#include "gamedata/kv6.h"
#include "gamedata/levels_txt.h"
#include "gamedata/resources.h"
#include "render/level_mesh.h"
#include "render/renderer.h"

constexpr u32 SCENE_FILE_NAME_SIZE = 32;

struct LevelScene {
    char file_name[SCENE_FILE_NAME_SIZE];
    const LevelsTxtEntry *entry;  // borrowed; null when the level is not listed
    Arena arena;
    LevelFile level;  // with the appended objects
    LevelMesh mesh;
    Renderer *renderer;
    // The shader programs every level's renderer borrows, set by the owner
    // and kept across loads; null: each renderer builds its own.
    const RenderPrograms *programs;
    i32 jumper_object;      // -1 when none
    i32 first_item_object;  // -1 when none
    i32 item_object_count;
    u8 loaded;
    u8 has_water;
    f32 water_height;
};

// Replaces whatever the scene held. fog_scale above 0 scales the fog range;
// extra_names are models appended as hidden movable objects (a null name
// counts as empty). Writes the settings' fog range, fog colour and ambient
// only. On failure the scene is left unloaded.
Status scene_load_level(LevelScene *scene, ResourceManager *resources, Vfs *vfs, const char *name,
                        const LevelsTxtEntry *entry, f32 fog_scale, RenderSettings *settings,
                        const char *const *extra_names, u32 extra_count);
Status scene_load_level_plain(LevelScene *scene, ResourceManager *resources, Vfs *vfs, const char *name,
                              const LevelsTxtEntry *entry, f32 fog_scale, RenderSettings *settings);
void scene_unload(LevelScene *scene);
// The colour of the haze file "GAMEDATA/HAZE.<suffix>"; 1 when read, else 0
// with rgb untouched.
int scene_read_haze(LevelScene *scene, Vfs *vfs, const char *suffix, f32 rgb[3]);
// The arrival view's position, else the "start" flat's, else the centre of
// the level; looking level along +z. The field of view is kept.
void scene_start_position(const LevelScene *scene, i32 arrival, Camera *camera);
// Free flight: forward, strafe and up in -1..1, speed in units for this step.
void camera_fly_step(Camera *camera, f32 forward, f32 strafe, f32 up, f32 speed);
