// Folder listings of an installation, read once and kept: a game-data name
// of any case resolves against the cached entries instead of listing every
// folder on its way again. The installation is read-only while the program
// runs; folders the program writes (saves, classes) are registered as fresh
// and always listed anew, also when they lie inside the installation. The
// cache owns its listings; the caller owns the cache record.
#pragma once

#include "core/arena.h"
#include "core/namemap.h"
#include "core/path.h"
#include "core/status.h"

constexpr u32 DIRCACHE_MAX_BASES = 16;
constexpr u32 DIRCACHE_MAX_FRESH = 4;

struct DirListing;

struct DirCache {
    char bases[DIRCACHE_MAX_BASES][PATH_BUFFER_SIZE];  // the folders names are resolved below
    DirListing *roots[DIRCACHE_MAX_BASES];            // each base's own listing, null until read
    u32 base_count;
    char fresh[DIRCACHE_MAX_FRESH][PATH_BUFFER_SIZE];  // absolute, without "." or ".." parts
    u32 fresh_count;
    Arena arena;          // listing records and entry names
    DirListing *listings; // every listing made, for freeing their maps
};

void dircache_init(DirCache *cache);
void dircache_free(DirCache *cache);
// The host folder and everything below it is never cached. STATUS_INVALID_ARGUMENT
// when the path is too long or DIRCACHE_MAX_FRESH folders are registered.
Status dircache_keep_fresh(DirCache *cache, const char *folder);
// path_resolve over cached listings, with the same results: an exact-case
// entry wins, else the last case-insensitive match in listing order. *is_folder
// (when not null) tells whether the resolved entry is a folder.
Status dircache_resolve(DirCache *cache, const char *base, const char *relative, char *output, u64 capacity,
                        bool *is_folder);
