/*
 * Keeps an ordered stack of mounts, host folders and folders inside disc images, and opens a
 * relative name by trying them from the newest to the oldest. Host folders share one listing
 * cache, while image mounts look names up in the image itself. Images are borrowed: freeing the
 * record does not close them.
 */
#include "fs/vfs.h"

#include <cstring>

#include "core/path.h"

void vfs_init(Vfs *vfs)
{
    memset(vfs, 0, sizeof *vfs);
    dircache_init(&vfs->folders);
}

void vfs_free(Vfs *vfs)
{
    dircache_free(&vfs->folders);
    vfs_init(vfs);
}

// Register a folder before opening names in it, since a listing read earlier still answers for the
// names it holds.
Status vfs_keep_fresh(Vfs *vfs, const char *folder)
{
    return dircache_keep_fresh(&vfs->folders, folder);
}

// Checks nothing itself: callers must first make sure that a slot is free and the path fits.
static Status vfs_add(Vfs *vfs, VfsMountKind kind, const char *path, CdImage *image)
{
    VfsMount *m = &vfs->mounts[vfs->mount_count++];
    m->kind = kind;
    strcpy(m->path, path);
    m->image = image;
    return STATUS_OK;
}

Status vfs_mount_dir(Vfs *vfs, const char *folder)
{
    if (vfs->mount_count >= VFS_MAX_MOUNTS || strlen(folder) >= sizeof vfs->mounts[0].path)
        return STATUS_INVALID_ARGUMENT;
    if (!path_is_dir(folder)) return STATUS_NOT_FOUND;
    return vfs_add(vfs, VFS_MOUNT_DIR, folder, nullptr);
}

Status vfs_mount_image(Vfs *vfs, CdImage *image, const char *folder)
{
    if (vfs->mount_count >= VFS_MAX_MOUNTS || strlen(folder) >= sizeof vfs->mounts[0].path)
        return STATUS_INVALID_ARGUMENT;
    bool is_folder = false;
    if (cdimage_stat(image, folder, &is_folder, nullptr) != STATUS_OK || !is_folder) return STATUS_NOT_FOUND;
    return vfs_add(vfs, VFS_MOUNT_IMAGE_DIR, folder, image);
}

static Status vfs_open_in(Vfs *vfs, const VfsMount *m, const char *relative, ReadStream **stream)
{
    char path[PATH_BUFFER_SIZE];
    if (m->kind == VFS_MOUNT_DIR) {
        bool folder = true;
        // Every resolve failure, and a match that is a folder, counts as not found, so an older
        // mount can still supply the file.
        if (dircache_resolve(&vfs->folders, m->path, relative, path, sizeof path, &folder) != STATUS_OK || folder)
            return STATUS_NOT_FOUND;
        return stream_open_file(path, stream);
    }
    if (!path_join(path, sizeof path, m->path, relative)) return STATUS_INVALID_ARGUMENT;
    return cdimage_open_file(m->image, path, stream);
}

Status vfs_open(Vfs *vfs, const char *relative, ReadStream **stream)
{
    *stream = nullptr;
    // With three mounts this visits 2, 1, 0; with none the body never runs.
    for (u32 i = vfs->mount_count; i-- > 0;) {
        Status st = vfs_open_in(vfs, &vfs->mounts[i], relative, stream);
        // Any other error ends the search too, so a file that fails to open is not replaced by an
        // older mount's copy.
        if (st != STATUS_NOT_FOUND) return st;
    }
    return STATUS_NOT_FOUND;
}

Status vfs_exists(Vfs *vfs, const char *relative)
{
    ReadStream *stream = nullptr;
    // Existence is tested by a real open, so a folder's name gives STATUS_NOT_FOUND.
    Status st = vfs_open(vfs, relative, &stream);
    stream_close(stream);
    return st;
}

Status vfs_read_all(Vfs *vfs, const char *relative, Arena *arena, u8 **buffer, u64 *length)
{
    *buffer = nullptr;
    *length = 0;
    ReadStream *stream = nullptr;
    Status st = vfs_open(vfs, relative, &stream);
    if (st != STATUS_OK) return st;
    st = stream_read_whole(stream, arena, buffer, length);
    stream_close(stream);
    return st;
}
