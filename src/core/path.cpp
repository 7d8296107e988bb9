#include "core/path.h"

#include "core/strings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

bool path_is_separator(char c)
{
    return c == '/' || c == '\\';
}

// Whether a separator goes between the folder and what is appended to it.
static bool needs_separator(const char *folder, u64 length)
{
    return length > 0 && !path_is_separator(folder[length - 1]);
}

bool path_join(char *buffer, u64 capacity, const char *folder, const char *name)
{
    if (capacity == 0) return false;
    u64 fl = strlen(folder);
    u64 nl = strlen(name);
    u64 sep = needs_separator(folder, fl) ? 1 : 0;
    u64 total = fl + sep + nl;
    if (total > PATH_MAX_LENGTH || total >= capacity) {
        buffer[0] = 0;
        return false;
    }
    // memmove: the folder may be the buffer itself.
    memmove(buffer, folder, (size_t)fl);
    if (sep) buffer[fl] = '/';
    memmove(buffer + fl + sep, name, (size_t)nl);
    buffer[total] = 0;
    return true;
}

bool path_is_dir(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool path_is_file(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

Status dir_list(const char *folder, DirListFn callback, void *user)
{
    u64 fl = strlen(folder);
    // Room for the folder, a separator and one more character, as a listing
    // pattern would need; the entry paths built below need at least that.
    if (fl + (needs_separator(folder, fl) ? 1 : 0) + 1 > PATH_MAX_LENGTH) return STATUS_INVALID_ARGUMENT;
    DIR *dir = opendir(fl ? folder : ".");
    if (!dir) return STATUS_NOT_FOUND;
    for (;;) {
        errno = 0;
        struct dirent *e = readdir(dir);
        if (!e) break;
        const char *name = e->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        bool is_folder = e->d_type == DT_DIR;
        // Links and file systems that do not fill in the type need a look
        // at the entry itself (a link to a folder counts as a folder).
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            char full[PATH_BUFFER_SIZE];
            is_folder = path_join(full, sizeof full, folder, name) && path_is_dir(full);
        }
        if (!callback(user, name, is_folder)) break;
    }
    closedir(dir);
    return STATUS_OK;
}

struct ResolveSearch {
    const char *component;
    char candidate[PATH_COMPONENT_MAX + 1];
    bool found;
};

static bool resolve_visit(void *user, const char *name, bool is_folder)
{
    (void)is_folder;
    ResolveSearch *s = (ResolveSearch *)user;
    if (ascii_casecmp(name, s->component) != 0) return true;
    u64 n = strlen(name);
    if (n > PATH_COMPONENT_MAX) return true;
    memcpy(s->candidate, name, (size_t)n + 1);
    s->found = true;
    return strcmp(name, s->component) != 0;  // an exact-case entry ends the search
}

Status path_resolve(const char *base, const char *relative, char *output, u64 capacity)
{
    if (capacity > 0) output[0] = 0;
    char current[PATH_BUFFER_SIZE];
    u64 cl = strlen(base);
    if (cl > PATH_MAX_LENGTH) return STATUS_INVALID_ARGUMENT;
    memcpy(current, base, (size_t)cl + 1);

    // A name from game data or a saved game must stay below the base folder:
    // an absolute path is not a name below it.
    if (path_is_separator(relative[0])) return STATUS_NOT_FOUND;

    const char *p = relative;
    for (;;) {
        while (path_is_separator(*p)) p++;
        if (*p == 0) break;
        const char *end = p;
        while (*end && !path_is_separator(*end)) end++;
        u64 n = (u64)(end - p);
        if (n > PATH_COMPONENT_MAX) return STATUS_INVALID_ARGUMENT;
        ResolveSearch search;
        char component[PATH_COMPONENT_MAX + 1];
        memcpy(component, p, (size_t)n);
        component[n] = 0;
        if (strcmp(component, ".") == 0 || strcmp(component, "..") == 0) return STATUS_NOT_FOUND;
        search.component = component;
        search.candidate[0] = 0;
        search.found = false;
        Status st = dir_list(current, resolve_visit, &search);
        if (st != STATUS_OK) return st;
        if (!search.found) return STATUS_NOT_FOUND;
        if (!path_join(current, sizeof current, current, search.candidate)) return STATUS_INVALID_ARGUMENT;
        p = end;
    }

    u64 len = strlen(current);
    if (len >= capacity) return STATUS_INVALID_ARGUMENT;
    memcpy(output, current, (size_t)len + 1);
    return STATUS_OK;
}

// Host paths, unlike names from game data, separate only at '/' here: a
// backslash is an ordinary character in a POSIX file name.
static bool host_separator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

static Status make_one_dir(const char *prefix)
{
    if (path_is_dir(prefix)) return STATUS_OK;
    if (mkdir(prefix, 0777) == 0) return STATUS_OK;
    // Another process may have made it meanwhile; a file in the way stays an error.
    return path_is_dir(prefix) ? STATUS_OK : STATUS_IO_ERROR;
}

Status path_make_dirs(const char *path)
{
    u64 n = strlen(path);
    if (n == 0 || n > PATH_MAX_LENGTH) return STATUS_INVALID_ARGUMENT;
    char prefix[PATH_BUFFER_SIZE];
    memcpy(prefix, path, (size_t)n + 1);
    for (u64 i = 0; i < n; i++) {
        if (!host_separator(path[i])) continue;
        // The prefix before the first '/' of an absolute path is empty, and
        // doubled separators give a prefix already made: both are skipped.
        if (i == 0 || host_separator(path[i - 1])) continue;
        prefix[i] = 0;
        Status st = make_one_dir(prefix);
        prefix[i] = path[i];
        if (st != STATUS_OK) return st;
    }
    return make_one_dir(prefix);
}
