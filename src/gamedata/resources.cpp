#include "gamedata/resources.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/path.h"
#include "core/strings.h"

static const char *const ARCHIVE_EXTENSIONS[RES_ARCHIVE_KINDS] = {"3d", "kvi", "kv6", "txt"};
static const char *const ARCHIVE_PATHS[RES_ARCHIVE_KINDS] = {"GAMEDATA/3D.KVA", "GAMEDATA/KVI.KVA",
                                                             "GAMEDATA/KV6.KVA", "GAMEDATA/TXT.KVA"};
static const char *const DATA_FOLDER = "GAMEDATA";

Status res_manager_create(Vfs *vfs, ResourceManager **manager)
{
    *manager = nullptr;
    ResourceManager *m = (ResourceManager *)calloc(1, sizeof *m);
    if (!m) return STATUS_OUT_OF_MEMORY;
    m->vfs = vfs;
    namemap_init(&m->models);
    namemap_init(&m->image_sets);
    namemap_init(&m->textures);
    arena_init(&m->arena, RES_ARENA_BLOCK_SIZE);
    *manager = m;
    return STATUS_OK;
}

void res_manager_free(ResourceManager *manager)
{
    if (!manager) return;
    for (u32 i = 0; i < RES_ARCHIVE_KINDS; i++) kva_close(manager->archives[i]);
    namemap_free(&manager->models);
    namemap_free(&manager->image_sets);
    namemap_free(&manager->textures);
    arena_free(&manager->arena);
    free(manager);
}

// The text after the last '.', "" when there is none.
static const char *extension_of(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot ? dot + 1 : "";
}

KvaArchive *res_archive_for(ResourceManager *manager, const char *name)
{
    const char *ext = extension_of(name);
    for (u32 i = 0; i < RES_ARCHIVE_KINDS; i++) {
        if (ascii_casecmp(ext, ARCHIVE_EXTENSIONS[i]) != 0) continue;
        if (!manager->tried[i]) {
            manager->tried[i] = 1;
            Status st = kva_open_path(manager->vfs, ARCHIVE_PATHS[i], &manager->archives[i]);
            manager->open_status[i] = st;
            if (st != STATUS_OK) {
                manager->archives[i] = nullptr;
                log_message(LOG_WARN, "cannot open %s: %s", ARCHIVE_PATHS[i], status_text(st));
            }
        }
        return manager->archives[i];
    }
    return nullptr;
}

Status res_read_file(ResourceManager *manager, const char *name, Arena *arena, u8 **buffer, u64 *length)
{
    *buffer = nullptr;
    *length = 0;
    char path[PATH_BUFFER_SIZE];
    if (!path_join(path, sizeof path, DATA_FOLDER, name)) return STATUS_INVALID_ARGUMENT;
    // A loose file always wins: it is how the game's files are patched. One
    // that is there but is no file (a FIFO) is told, not passed over.
    Status loose = vfs_exists(manager->vfs, path);
    if (loose == STATUS_OK) return vfs_read_all(manager->vfs, path, arena, buffer, length);
    if (loose == STATUS_NOT_A_FILE) return loose;
    KvaArchive *archive = res_archive_for(manager, name);
    if (!archive) {
        // A file in an archive that failed to open is lost to that fault,
        // not simply missing.
        for (u32 i = 0; i < RES_ARCHIVE_KINDS; i++)
            if (ascii_casecmp(extension_of(name), ARCHIVE_EXTENSIONS[i]) == 0 && manager->tried[i] &&
                manager->open_status[i] != STATUS_OK)
                return manager->open_status[i];
        return STATUS_NOT_FOUND;
    }
    const KvaEntry *entry = kva_find_name(archive, name);
    if (!entry) return STATUS_NOT_FOUND;
    return kva_read(archive, entry, arena, buffer, length);
}

// The cache key: the name, with the extension added when it has no '.'.
// False for an empty key or one too long for the caches.
static bool make_key(const char *name, const char *extension, char *key)
{
    u64 n = strlen(name);
    if (n == 0 || n > RES_MAX_KEY_LENGTH) return false;
    memcpy(key, name, n + 1);
    if (!strchr(name, '.')) {
        u64 e = strlen(extension);
        if (n + e > RES_MAX_KEY_LENGTH) return false;
        memcpy(key + n, extension, e + 1);
    }
    return true;
}

const Model *res_get_model(ResourceManager *manager, const char *name)
{
    char key[RES_MAX_KEY_LENGTH + 1];
    if (!make_key(name, ".3d", key)) return nullptr;
    void *cached;
    if (namemap_get(&manager->models, key, &cached)) return (const Model *)cached;

    Model *model = (Model *)arena_alloc(&manager->arena, sizeof(Model), 8);
    Status st = model ? STATUS_OK : STATUS_OUT_OF_MEMORY;
    u8 *bytes = nullptr;
    u64 length = 0;
    if (st == STATUS_OK) st = res_read_file(manager, key, &manager->arena, &bytes, &length);
    if (st == STATUS_OK) st = model3d_parse(bytes, length, &manager->arena, model);
    if (st != STATUS_OK) {
        log_message(LOG_WARN, "model %s: %s", key, status_text(st));
        model = nullptr;
    }
    namemap_put(&manager->models, key, model);
    return model;
}

const ImageSet *res_get_image_set(ResourceManager *manager, const char *name)
{
    char key[RES_MAX_KEY_LENGTH + 1];
    if (!make_key(name, ".kvi", key)) return nullptr;
    void *cached;
    if (namemap_get(&manager->image_sets, key, &cached)) return (const ImageSet *)cached;

    ImageSet *set = (ImageSet *)arena_alloc(&manager->arena, sizeof(ImageSet), 8);
    Status st = set ? STATUS_OK : STATUS_OUT_OF_MEMORY;
    u8 *bytes = nullptr;
    u64 length = 0;
    // The bytes stay in the manager's arena: images point into them.
    if (st == STATUS_OK) st = res_read_file(manager, key, &manager->arena, &bytes, &length);
    if (st == STATUS_OK) st = kvi_parse(bytes, length, &manager->arena, set);
    if (st == STATUS_OK && set->count == 0) st = STATUS_NOT_FOUND;
    if (st != STATUS_OK) {
        // A missing image is looked for under other names; a damaged one is
        // a fault of the installation, said once (the cache keeps it).
        bool damaged = st != STATUS_NOT_FOUND;
        if (damaged) manager->images_damaged++;
        log_message(damaged ? LOG_WARN : LOG_DEBUG, "image %s: %s", key, status_text(st));
        set = nullptr;
    }
    namemap_put(&manager->image_sets, key, set);
    return set;
}

const Image *res_get_image_first(ResourceManager *manager, const char *name)
{
    const ImageSet *set = res_get_image_set(manager, name);
    return set ? &set->images[0] : nullptr;
}

// The first KVI archive entry that extends the name: a longer "*.kvi"
// whose first characters are the name.
static const Image *texture_by_prefix(ResourceManager *manager, const char *name)
{
    KvaArchive *archive = res_archive_for(manager, "x.kvi");
    if (!archive) return nullptr;
    u64 n = strlen(name);
    for (u32 i = 0; i < archive->entry_count; i++) {
        const char *entry = archive->entries[i].name;
        if (ascii_casecmp(extension_of(entry), "kvi") != 0 || strlen(entry) <= n + 4) continue;
        if (ascii_ncasecmp(entry, name, n) == 0) return res_get_image_first(manager, entry);
    }
    return nullptr;
}

const Image *res_get_texture(ResourceManager *manager, const char *name)
{
    // An empty name would match every archive entry by its prefix.
    if (!name[0]) return nullptr;
    void *cached;
    if (namemap_get(&manager->textures, name, &cached)) return (const Image *)cached;

    u32 damaged_before = manager->images_damaged;
    const Image *image = res_get_image_first(manager, name);
    if (!image) image = texture_by_prefix(manager, name);
    if (!image) {
        u64 n = strlen(name);
        u64 stem = n;
        while (stem > 0 && name[stem - 1] >= '0' && name[stem - 1] <= '9') stem--;
        if (stem < n && stem > 0 && stem <= RES_MAX_KEY_LENGTH) {
            char shorter[RES_MAX_KEY_LENGTH + 1];
            memcpy(shorter, name, stem);
            shorter[stem] = 0;
            image = res_get_image_first(manager, shorter);
        }
    }
    // A texture whose image was damaged has been named with its fault.
    if (!image && manager->images_damaged == damaged_before) log_message(LOG_WARN, "texture %s not found", name);
    namemap_put(&manager->textures, name, (void *)image);
    return image;
}
