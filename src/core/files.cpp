#include "core/files.h"

#include "core/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Status file_size(const char *path, u64 *size)
{
    *size = 0;
    struct stat st;
    if (stat(path, &st) != 0 || st.st_size < 0) return STATUS_NOT_FOUND;
    *size = (u64)st.st_size;
    return STATUS_OK;
}

// What a failed stat or open means: only a name that is not there is "not
// found"; a refused permission, a loop of links or a name too long is an
// error of reading.
static Status failure_of_errno()
{
    return errno == ENOENT || errno == ENOTDIR ? STATUS_NOT_FOUND : STATUS_IO_ERROR;
}

static Status kind_of(const struct stat *st)
{
    if (S_ISDIR(st->st_mode)) return STATUS_NOT_FOUND;
    return S_ISREG(st->st_mode) ? STATUS_OK : STATUS_NOT_A_FILE;
}

Status file_open_regular(const char *path, FILE **out)
{
    *out = nullptr;
    struct stat st;
    if (stat(path, &st) != 0) return failure_of_errno();
    Status kind = kind_of(&st);
    if (kind != STATUS_OK) return kind;
    // Non-blocking, in case a FIFO took the file's place since the stat; the
    // open file's own kind is what counts.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure_of_errno();
    kind = fstat(fd, &st) != 0 ? STATUS_IO_ERROR : kind_of(&st);
    int flags = kind == STATUS_OK ? fcntl(fd, F_GETFL) : -1;
    if (kind == STATUS_OK && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) kind = STATUS_IO_ERROR;
    FILE *f = kind == STATUS_OK ? fdopen(fd, "rb") : nullptr;
    if (f == nullptr) {
        close(fd);
        return kind == STATUS_OK ? STATUS_IO_ERROR : kind;
    }
    *out = f;
    return STATUS_OK;
}

Status file_read_all(const char *path, Arena *arena, u8 **buffer, u64 *length)
{
    *buffer = nullptr;
    *length = 0;
    FILE *f = nullptr;
    Status result = file_open_regular(path, &f);
    if (result != STATUS_OK) return result;
    struct stat st;
    u8 *b = nullptr;
    u64 n = 0;
    if (fstat(fileno(f), &st) != 0 || st.st_size < 0) {
        result = STATUS_IO_ERROR;
    } else {
        n = (u64)st.st_size;
        b = n < UINT64_MAX ? (u8 *)arena_alloc(arena, n + 1, 16) : nullptr;
        if (!b) result = STATUS_OUT_OF_MEMORY;
        else if (n && fread(b, 1, (size_t)n, f) != n) result = STATUS_IO_ERROR;
    }
    fclose(f);
    if (result != STATUS_OK) return result;
    b[n] = 0;
    *buffer = b;
    *length = n;
    return STATUS_OK;
}

Status file_write_all(const char *path, const void *data, u64 length)
{
    FILE *f = fopen(path, "wb");
    if (!f) return STATUS_IO_ERROR;
    bool ok = length == 0 || fwrite(data, 1, (size_t)length, f) == length;
    // The close flushes the buffered bytes, so a full disk often shows only here.
    if (fclose(f) != 0) ok = false;
    return ok ? STATUS_OK : STATUS_IO_ERROR;
}

// Where a write to path really goes: through every symbolic link to the
// file it names (which need not exist yet), so the link stays a link.
static bool real_target(const char *path, char *out, u64 capacity)
{
    u64 n = strlen(path);
    if (n >= capacity) return false;
    memcpy(out, path, (size_t)n + 1);
    for (int hop = 0; hop < 40; hop++) {
        struct stat st;
        if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char link[PATH_BUFFER_SIZE];
        ssize_t len = readlink(out, link, sizeof link - 1);
        if (len < 0 || (u64)len >= sizeof link - 1) return false;
        link[len] = 0;
        char next[PATH_BUFFER_SIZE];
        const char *slash = strrchr(out, '/');
        if (link[0] == '/' || slash == nullptr) {
            if ((u64)len >= sizeof next) return false;
            memcpy(next, link, (size_t)len + 1);
        } else {
            u64 folder = (u64)(slash - out) + 1;
            if (folder + (u64)len >= sizeof next) return false;
            memcpy(next, out, (size_t)folder);
            memcpy(next + folder, link, (size_t)len + 1);
        }
        if (strlen(next) >= capacity) return false;
        strcpy(out, next);
    }
    return false;  // a loop of links
}

// The folder part of path with its slash ("" for none) and the name after it.
static void split_path(const char *path, char *folder, u64 capacity, const char **name)
{
    const char *slash = strrchr(path, '/');
    u64 n = slash ? (u64)(slash - path) + 1 : 0;
    if (n >= capacity) n = 0;
    memcpy(folder, path, (size_t)n);
    folder[n] = 0;
    *name = slash ? slash + 1 : path;
}

// A temporary's name starts with its file's own prefix: a dot, the first few
// characters of the name and a hash of all of it. It stays short whatever
// the name's length, and the next write can find what a killed one left.
static void temporary_prefix(const char *name, char *prefix, u64 capacity)
{
    u32 hash = 2166136261u;
    for (const char *c = name; *c; c++) hash = (hash ^ (u8)*c) * 16777619u;
    snprintf(prefix, capacity, ".%.12s.%08x.tmp-", name, hash);
}

struct StaleSearch {
    const char *folder;
    const char *prefix;
};

// Removes a temporary of this file whose writer is gone. A live writer's
// is left alone, so two programs writing the one file do not break each
// other's rename.
static bool remove_if_stale(void *user, const char *entry, bool is_folder)
{
    StaleSearch *s = (StaleSearch *)user;
    u64 pl = strlen(s->prefix);
    if (is_folder || strncmp(entry, s->prefix, (size_t)pl) != 0) return true;
    long pid = strtol(entry + pl, nullptr, 10);
    bool gone = pid <= 0 || pid == (long)getpid() || (kill((pid_t)pid, 0) != 0 && errno == ESRCH);
    char full[PATH_BUFFER_SIZE];
    if (gone && (u64)snprintf(full, sizeof full, "%s%s", s->folder, entry) < sizeof full) unlink(full);
    return true;
}

// Makes a new, empty temporary file beside the target and gives its name.
static int open_temporary(const char *folder, const char *prefix, mode_t mode, char *temp, u64 capacity)
{
    static u32 serial = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        u64 n = (u64)snprintf(temp, capacity, "%s%s%ld-%u", folder, prefix, (long)getpid(), serial++);
        if (n >= capacity || n > PATH_MAX_LENGTH) return -1;
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The folder that holds path, so the rename itself can be made durable.
static void sync_parent_folder(const char *folder)
{
    int fd = open(folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // best effort: the new file is already complete
    close(fd);
}

// Writes the bytes to the open temporary and closes it.
static bool fill_temporary(int fd, const void *data, u64 length)
{
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        return false;
    }
    bool ok = length == 0 || fwrite(data, 1, (size_t)length, f) == length;
    // The bytes must be on the disk before the rename makes them the file,
    // or a crash could leave an empty file where a good one was.
    if (ok && fflush(f) != 0) ok = false;
    if (ok && fsync(fileno(f)) != 0) ok = false;
    if (fclose(f) != 0) ok = false;
    return ok;
}

Status file_write_atomic(const char *path, const void *data, u64 length)
{
    char target[PATH_BUFFER_SIZE], folder[PATH_BUFFER_SIZE], prefix[64], temp[PATH_BUFFER_SIZE];
    if (!real_target(path, target, sizeof target)) return STATUS_IO_ERROR;
    const char *name = nullptr;
    split_path(target, folder, sizeof folder, &name);
    temporary_prefix(name, prefix, sizeof prefix);
    StaleSearch stale{folder, prefix};
    dir_list(folder[0] ? folder : ".", remove_if_stale, &stale);

    // The new file keeps the old one's permissions; a new file gets the
    // usual ones under the umask.
    struct stat old;
    bool replacing = stat(target, &old) == 0 && S_ISREG(old.st_mode);
    int fd = open_temporary(folder, prefix, 0666, temp, sizeof temp);
    if (fd < 0) return STATUS_IO_ERROR;
    if (replacing && fchmod(fd, old.st_mode & 07777) != 0) {
        close(fd);
        unlink(temp);
        return STATUS_IO_ERROR;
    }
    bool ok = fill_temporary(fd, data, length);
    if (ok && rename(temp, target) != 0) ok = false;
    if (!ok) {
        unlink(temp);
        return STATUS_IO_ERROR;
    }
    sync_parent_folder(folder);
    return STATUS_OK;
}

Status file_write_new(const char *path, const void *data, u64 length)
{
    char folder[PATH_BUFFER_SIZE], prefix[64], temp[PATH_BUFFER_SIZE];
    const char *name = nullptr;
    split_path(path, folder, sizeof folder, &name);
    temporary_prefix(name, prefix, sizeof prefix);
    StaleSearch stale{folder, prefix};
    dir_list(folder[0] ? folder : ".", remove_if_stale, &stale);
    int fd = open_temporary(folder, prefix, 0666, temp, sizeof temp);
    if (fd < 0) return STATUS_IO_ERROR;
    if (!fill_temporary(fd, data, length)) {
        unlink(temp);
        return STATUS_IO_ERROR;
    }
    // A hard link is made only where no file is: the whole file appears at
    // once, and never in place of another.
    int linked = link(temp, path);
    int link_errno = errno;
    unlink(temp);
    if (linked != 0) return link_errno == EEXIST ? STATUS_INVALID_ARGUMENT : STATUS_IO_ERROR;
    sync_parent_folder(folder);
    return STATUS_OK;
}
