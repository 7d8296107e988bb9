#include "fs/dircache.h"

#include <unistd.h>

#include <cstring>

#include "core/strings.h"

// One entry of a folder; entries whose names differ only in case are
// chained in listing order behind the first of them.
struct DirEntry {
    const char *name;
    bool is_folder;
    DirEntry *next_spelling;
    DirEntry *last_spelling;  // kept on the first of a chain
    DirListing *child;        // a folder's own listing, once read
};

struct DirListing {
    NameMap names;  // any spelling -> the first entry of its chain
    bool listed;    // false when the folder could not be listed
    DirListing *next_made;
};

void dircache_init(DirCache *cache)
{
    memset(cache, 0, sizeof *cache);
    arena_init(&cache->arena, 0);
}

void dircache_free(DirCache *cache)
{
    for (DirListing *l = cache->listings; l; l = l->next_made) namemap_free(&l->names);
    arena_free(&cache->arena);
    memset(cache, 0, sizeof *cache);
}

// The absolute form of a host path with "." and ".." parts and doubled
// separators taken out, so two spellings of one folder compare equal.
static bool absolute_path(const char *path, char *out, u64 capacity)
{
    char joined[PATH_BUFFER_SIZE * 2];
    if (path[0] == '/') {
        if (strlen(path) >= sizeof joined) return false;
        strcpy(joined, path);
    } else {
        char cwd[PATH_BUFFER_SIZE];
        if (!getcwd(cwd, sizeof cwd) || strlen(cwd) + 1 + strlen(path) >= sizeof joined) return false;
        strcpy(joined, cwd);
        strcat(joined, "/");
        strcat(joined, path);
    }
    u64 n = 0;
    const char *p = joined;
    while (*p) {
        while (*p == '/') p++;
        const char *end = p;
        while (*end && *end != '/') end++;
        u64 len = (u64)(end - p);
        if (len == 0 || (len == 1 && p[0] == '.')) {
        } else if (len == 2 && p[0] == '.' && p[1] == '.') {
            while (n > 0 && out[n - 1] != '/') n--;
            if (n > 0) n--;
        } else {
            if (n + 1 + len >= capacity) return false;
            out[n++] = '/';
            memcpy(out + n, p, (size_t)len);
            n += len;
        }
        p = end;
    }
    if (n == 0) {
        if (capacity < 2) return false;
        out[n++] = '/';
    }
    out[n] = 0;
    return true;
}

Status dircache_keep_fresh(DirCache *cache, const char *folder)
{
    if (cache->fresh_count >= DIRCACHE_MAX_FRESH) return STATUS_INVALID_ARGUMENT;
    if (!absolute_path(folder, cache->fresh[cache->fresh_count], PATH_BUFFER_SIZE)) return STATUS_INVALID_ARGUMENT;
    cache->fresh_count++;
    return STATUS_OK;
}

// Whether path a is b or lies inside it (both absolute).
static bool path_within(const char *a, const char *b)
{
    u64 n = strlen(b);
    return strncmp(a, b, (size_t)n) == 0 && (a[n] == 0 || a[n] == '/' || (n == 1 && b[0] == '/'));
}

// Whether the host folder is one the program writes, or lies inside one.
static bool is_fresh(const DirCache *cache, const char *folder)
{
    if (cache->fresh_count == 0) return false;
    char abs[PATH_BUFFER_SIZE];
    if (!absolute_path(folder, abs, sizeof abs)) return true;
    for (u32 i = 0; i < cache->fresh_count; i++)
        if (path_within(abs, cache->fresh[i])) return true;
    return false;
}

// Whether a folder the program writes lies somewhere below this one: its
// listing may gain that folder while the program runs.
static bool holds_fresh(const DirCache *cache, const char *folder)
{
    if (cache->fresh_count == 0) return false;
    char abs[PATH_BUFFER_SIZE];
    if (!absolute_path(folder, abs, sizeof abs)) return true;
    for (u32 i = 0; i < cache->fresh_count; i++)
        if (path_within(cache->fresh[i], abs)) return true;
    return false;
}

struct ListingFill {
    DirCache *cache;
    DirListing *listing;
    bool failed;
};

static bool listing_visit(void *user, const char *name, bool is_folder)
{
    ListingFill *f = (ListingFill *)user;
    DirEntry *e = (DirEntry *)arena_alloc(&f->cache->arena, sizeof(DirEntry), alignof(DirEntry));
    char *copy = e ? arena_strdup(&f->cache->arena, name) : nullptr;
    if (!copy) {
        f->failed = true;
        return false;
    }
    e->name = copy;
    e->is_folder = is_folder;
    void *first = nullptr;
    if (namemap_get(&f->listing->names, name, &first)) {
        DirEntry *head = (DirEntry *)first;
        head->last_spelling->next_spelling = e;
        head->last_spelling = e;
        return true;
    }
    e->last_spelling = e;
    if (namemap_put(&f->listing->names, name, e) != STATUS_OK) {
        f->failed = true;
        return false;
    }
    return true;
}

// The folder's listing, read on first use. Null when memory runs out; a
// folder that cannot be listed gets a listing marked as such, so it is not
// tried again.
static DirListing *listing_read(DirCache *cache, const char *folder)
{
    DirListing *l = (DirListing *)arena_alloc(&cache->arena, sizeof(DirListing), alignof(DirListing));
    if (!l) return nullptr;
    namemap_init(&l->names);
    l->next_made = cache->listings;
    cache->listings = l;
    ListingFill fill{cache, l, false};
    l->listed = dir_list(folder, listing_visit, &fill) == STATUS_OK;
    if (fill.failed) {
        // A half-read listing would answer wrongly; drop what it holds and
        // let the caller list the folder itself.
        cache->listings = l->next_made;
        namemap_free(&l->names);
        return nullptr;
    }
    return l;
}

Status dircache_resolve(DirCache *cache, const char *base, const char *relative, char *output, u64 capacity,
                        bool *is_folder)
{
    if (capacity > 0) output[0] = 0;
    if (is_folder) *is_folder = true;
    u64 bl = strlen(base);
    if (bl > PATH_MAX_LENGTH) return STATUS_INVALID_ARGUMENT;
    if (path_is_separator(relative[0])) return STATUS_NOT_FOUND;

    u32 b = 0;
    while (b < cache->base_count && strcmp(cache->bases[b], base) != 0) b++;
    if (b == cache->base_count && b < DIRCACHE_MAX_BASES && !is_fresh(cache, base)) {
        memcpy(cache->bases[b], base, (size_t)bl + 1);
        cache->roots[b] = nullptr;
        cache->base_count++;
    }
    char current[PATH_BUFFER_SIZE];
    memcpy(current, base, (size_t)bl + 1);
    DirListing **slot = b < cache->base_count ? &cache->roots[b] : nullptr;
    bool folder = true;

    const char *p = relative;
    for (;;) {
        while (path_is_separator(*p)) p++;
        if (*p == 0) break;
        if (!folder) return STATUS_NOT_FOUND;  // a file has no entries
        const char *end = p;
        while (*end && !path_is_separator(*end)) end++;
        u64 n = (u64)(end - p);
        if (n > PATH_COMPONENT_MAX) return STATUS_INVALID_ARGUMENT;
        char component[PATH_COMPONENT_MAX + 1];
        memcpy(component, p, (size_t)n);
        component[n] = 0;
        if (strcmp(component, ".") == 0 || strcmp(component, "..") == 0) return STATUS_NOT_FOUND;

        void *found = nullptr;
        bool cached = slot && (*slot || (!is_fresh(cache, current) && (*slot = listing_read(cache, current))));
        if (cached && (*slot)->listed && !namemap_get(&(*slot)->names, component, &found))
            cached = !holds_fresh(cache, current);
        if (!cached) {
            // Not cached: the rest resolves against the disk as it is now.
            char rest[PATH_BUFFER_SIZE];
            Status st = path_resolve(current, p, rest, sizeof rest);
            if (st != STATUS_OK) return st;
            if (strlen(rest) >= capacity) return STATUS_INVALID_ARGUMENT;
            strcpy(output, rest);
            if (is_folder) *is_folder = path_is_dir(rest);
            return STATUS_OK;
        }
        if (!found) return STATUS_NOT_FOUND;
        DirEntry *e = (DirEntry *)found;
        for (DirEntry *s = e; s; s = s->next_spelling) {
            e = s;  // without an exact spelling the last one listed wins
            if (strcmp(s->name, component) == 0) break;
        }
        if (!path_join(current, sizeof current, current, e->name)) return STATUS_INVALID_ARGUMENT;
        folder = e->is_folder;
        slot = &e->child;
        p = end;
    }
    u64 len = strlen(current);
    if (len >= capacity) return STATUS_INVALID_ARGUMENT;
    memcpy(output, current, (size_t)len + 1);
    if (is_folder) *is_folder = folder;
    return STATUS_OK;
}
