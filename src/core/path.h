// Paths on the host: joining, folder listing, folder creation and the
// case-insensitive resolving of a game-data name against the real entries of
// a folder. Paths are NUL-terminated byte strings in caller-owned buffers;
// a path built here holds at most PATH_MAX_LENGTH characters. Main thread only.
#pragma once

#include "core/status.h"

constexpr u64 PATH_MAX_LENGTH = 1023;
constexpr u64 PATH_BUFFER_SIZE = PATH_MAX_LENGTH + 1;
constexpr u64 PATH_COMPONENT_MAX = 255;

// True for '/' and '\\', which both separate components of names read from game data.
bool path_is_separator(char c);
// Writes folder, "/", name (no "/" after an empty folder or one that already
// ends in a separator). A result longer than PATH_MAX_LENGTH or than the
// buffer holds is refused, never cut: false, and the buffer holds "".
bool path_join(char *buffer, u64 capacity, const char *folder, const char *name);
bool path_is_dir(const char *path);
bool path_is_file(const char *path);  // exists and is not a folder

// Called for each entry but "." and ".."; listing stops when it returns false.
typedef bool (*DirListFn)(void *user, const char *name, bool is_folder);
// Entries in the host's listing order. An empty folder lists the current one.
Status dir_list(const char *folder, DirListFn callback, void *user);

// Turns a relative path of any case into the real path below the base
// folder, one component at a time against the folder entries; an exact-case
// entry wins, else the last case-insensitive match in listing order. The
// result never leaves the base folder: a leading separator (an absolute
// path), a "." or ".." component, or any component with no matching entry
// is STATUS_NOT_FOUND. Over-long paths or components are STATUS_INVALID_ARGUMENT.
Status path_resolve(const char *base, const char *relative, char *output, u64 capacity);

// Creates every folder along the path, shortest first; existing folders are
// accepted. A prefix that is a file, or cannot be made, is STATUS_IO_ERROR.
Status path_make_dirs(const char *path);
