#include "core/files.h"

#include "core/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

Status file_size(const char *path, u64 *size)
{
    *size = 0;
    struct stat st;
    if (stat(path, &st) != 0 || st.st_size < 0) return STATUS_NOT_FOUND;
    *size = (u64)st.st_size;
    return STATUS_OK;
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
    if (stat(path, &st) != 0) return STATUS_NOT_FOUND;
    Status kind = kind_of(&st);
    if (kind != STATUS_OK) return kind;
    // Non-blocking, in case a FIFO took the file's place since the stat; the
    // open file's own kind is what counts.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return STATUS_NOT_FOUND;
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

// Makes a new, empty temporary file beside the target and gives its name.
static int open_temporary(const char *path, char *temp, u64 capacity)
{
    static u32 serial = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        char suffix[48];
        snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", (long)getpid(), serial++);
        u64 pl = strlen(path);
        u64 sl = strlen(suffix);
        if (pl + sl > PATH_MAX_LENGTH || pl + sl >= capacity) return -1;
        memcpy(temp, path, (size_t)pl);
        memcpy(temp + pl, suffix, (size_t)sl + 1);
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The folder that holds path, so the rename itself can be made durable.
static void sync_parent_folder(const char *path)
{
    char folder[PATH_BUFFER_SIZE];
    const char *slash = strrchr(path, '/');
    if (!slash) {
        strcpy(folder, ".");
    } else if (slash == path) {
        strcpy(folder, "/");
    } else {
        u64 n = (u64)(slash - path);
        memcpy(folder, path, (size_t)n);
        folder[n] = 0;
    }
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // best effort: the new file is already complete
    close(fd);
}

Status file_write_atomic(const char *path, const void *data, u64 length)
{
    char temp[PATH_BUFFER_SIZE];
    int fd = open_temporary(path, temp, sizeof temp);
    if (fd < 0) return STATUS_IO_ERROR;
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(temp);
        return STATUS_IO_ERROR;
    }
    bool ok = length == 0 || fwrite(data, 1, (size_t)length, f) == length;
    // The bytes must be on the disk before the rename makes them the file,
    // or a crash could leave an empty file where a good one was.
    if (ok && fflush(f) != 0) ok = false;
    if (ok && fsync(fileno(f)) != 0) ok = false;
    if (fclose(f) != 0) ok = false;
    if (ok && rename(temp, path) != 0) ok = false;
    if (!ok) {
        unlink(temp);
        return STATUS_IO_ERROR;
    }
    sync_parent_folder(path);
    return STATUS_OK;
}
