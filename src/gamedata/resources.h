// The resource manager: the game's files by bare name ("l1.kv6", a model,
// a texture), read loose from GAMEDATA or else from the archive of their
// extension, and the parsed models, image sets and textures kept for the
// whole run, failures included, so a missing file is reported once. The
// manager owns everything it returns until res_manager_free.
#pragma once

#include "core/arena.h"
#include "core/namemap.h"
#include "core/status.h"
#include "fs/vfs.h"
#include "gamedata/kva.h"
#include "gamedata/kvi.h"
#include "gamedata/model3d.h"

// Archive kinds, by the file name's extension.
enum : u32 {
    RES_ARCHIVE_3D = 0,   // "3d"
    RES_ARCHIVE_KVI = 1,  // "kvi"
    RES_ARCHIVE_KV6 = 2,  // "kv6"
    RES_ARCHIVE_TXT = 3,  // "txt"
    RES_ARCHIVE_KINDS = 4,
};

constexpr u64 RES_ARENA_BLOCK_SIZE = 4 * 1048576;
constexpr u64 RES_MAX_KEY_LENGTH = 63;

struct ResourceManager {
    Vfs *vfs;                                  // borrowed
    KvaArchive *archives[RES_ARCHIVE_KINDS];   // null until opened, or when opening failed
    u8 tried[RES_ARCHIVE_KINDS];               // an archive is opened at most once
    Status open_status[RES_ARCHIVE_KINDS];     // why an archive tried is null
    u32 images_damaged;                        // damaged images reported so far
    NameMap models;                            // file name -> Model (null: failed)
    NameMap image_sets;                        // file name -> ImageSet (null: failed)
    NameMap textures;                          // texture name -> Image (null: not found)
    Arena arena;                               // file bytes and parsed records
};

Status res_manager_create(Vfs *vfs, ResourceManager **manager);
// Closes the archives and frees every record ever returned; null is ignored.
void res_manager_free(ResourceManager *manager);
// The archive of the name's extension, opened on first use; null for an
// unknown extension or an archive that cannot be opened.
KvaArchive *res_archive_for(ResourceManager *manager, const char *name);
// The file's bytes in the given arena with a NUL after them: the loose file
// GAMEDATA/name when it exists, else the archive entry of that name.
Status res_read_file(ResourceManager *manager, const char *name, Arena *arena, u8 **buffer, u64 *length);
// ".3d" is added to a name without any '.'; null when it cannot be had.
const Model *res_get_model(ResourceManager *manager, const char *name);
// ".kvi" is added to a name without any '.'; a file of no images is a failure.
const ImageSet *res_get_image_set(ResourceManager *manager, const char *name);
const Image *res_get_image_first(ResourceManager *manager, const char *name);
// A model or level face's texture: its own file, else the first KVI entry
// whose name extends it, else the file of the name without trailing digits.
const Image *res_get_texture(ResourceManager *manager, const char *name);
