// Host files: sizes, whole-file reading into an arena, and whole-file
// writing, plain or atomic (a temporary beside the target renamed over it).
// Buffers read here belong to the caller's arena. Main thread only.
#pragma once

#include <cstdio>

#include "core/arena.h"
#include "core/status.h"

// The size from the file's attributes; STATUS_NOT_FOUND when they cannot be read.
Status file_size(const char *path, u64 *size);
// The whole file in a new arena buffer (alignment 16) of length + 1 bytes
// with a NUL after the data. Cannot open (or a folder): STATUS_NOT_FOUND;
// anything else that is not a regular file: STATUS_NOT_A_FILE, told before
// it is opened; size unreadable or a short read: STATUS_IO_ERROR.
Status file_read_all(const char *path, Arena *arena, u8 **buffer, u64 *length);
// Opens a regular file for reading, or gives STATUS_NOT_FOUND (missing, a
// folder, cannot open) or STATUS_NOT_A_FILE (a FIFO, device or socket). The
// kind is looked at before opening and again on the open file, and the open
// never waits, so a FIFO put in a file's place cannot hang the program.
Status file_open_regular(const char *path, FILE **out);
// Creates or truncates the file and writes the bytes; a failed open, a short
// write or a failed close is STATUS_IO_ERROR. A length of 0 writes an empty file.
Status file_write_all(const char *path, const void *data, u64 length);
// The same, but the bytes go to a temporary file beside the target, are
// flushed to the disk and then renamed over the target, so a failure leaves
// the old file untouched (and no temporary behind). A symbolic link is
// followed to the file it names, which is replaced there; the old file's
// permissions are kept. The temporary has a short name of its own, so a
// long file name still writes, and temporaries a killed writer left of
// the same file are removed first. For settings and saved games.
Status file_write_atomic(const char *path, const void *data, u64 length);
// Like file_write_atomic, but the file must not exist yet: when it does,
// STATUS_INVALID_ARGUMENT and the existing file is left as it was.
Status file_write_new(const char *path, const void *data, u64 length);
