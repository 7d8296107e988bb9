// The virtual file system: game files named by relative paths such as
// "GAMEDATA/LEVELS.TXT", looked up in up to 16 mounts (host folders or
// folders inside a CD image) from the newest to the oldest. Host folders are
// listed once and kept (the installation does not change while the program
// runs); vfs_free releases those listings. The Vfs is the caller's record;
// mounted images are borrowed and must outlive it.
#pragma once

#include "core/arena.h"
#include "core/status.h"
#include "core/stream.h"
#include "fs/cdimage.h"
#include "fs/dircache.h"

typedef u32 VfsMountKind;

enum : VfsMountKind {
    VFS_MOUNT_DIR = 0,        // a host folder, names resolved in any case on disk
    VFS_MOUNT_IMAGE_DIR = 1,  // a folder inside a CdImage
};

constexpr u32 VFS_MAX_MOUNTS = 16;

struct VfsMount {
    VfsMountKind kind;
    char path[1024];  // the host folder, or the folder inside the image ("" for its root)
    CdImage *image;   // image folders only; borrowed
};

struct Vfs {
    VfsMount mounts[VFS_MAX_MOUNTS];
    u32 mount_count;
    DirCache folders;  // the host mounts' listings
};

void vfs_init(Vfs *vfs);
// Frees the kept listings; the Vfs is empty afterwards, as after vfs_init.
void vfs_free(Vfs *vfs);
// A host folder the program writes into (saves, classes): never kept, even
// inside a mounted folder, so files written there are found.
Status vfs_keep_fresh(Vfs *vfs, const char *folder);
// STATUS_NOT_FOUND unless the path is an existing folder; STATUS_INVALID_ARGUMENT
// when all mounts are taken or the path has 1024 or more characters.
Status vfs_mount_dir(Vfs *vfs, const char *folder);
// The folder must exist in the image; the same limits as vfs_mount_dir.
Status vfs_mount_image(Vfs *vfs, CdImage *image, const char *folder);
// The first answer other than STATUS_NOT_FOUND, newest mount first: a real
// error in a newer mount hides older ones. STATUS_NOT_FOUND when no mount has it.
Status vfs_open(Vfs *vfs, const char *relative, ReadStream **stream);
// STATUS_OK when the file can be opened.
Status vfs_exists(Vfs *vfs, const char *relative);
// The whole file in a new arena buffer with a NUL after it.
Status vfs_read_all(Vfs *vfs, const char *relative, Arena *arena, u8 **buffer, u64 *length);
