// A disc image holding the game's data: a cue sheet naming its image file,
// or the image itself, in raw 2352-byte or plain 2048-byte sectors, read as
// an ISO 9660 file system (first data track only, plain names). The image is
// a heap object owning its stream; files opened inside it are streams that
// borrow the image, so they must be closed before it.
#pragma once

#include "core/status.h"
#include "core/stream.h"

constexpr u32 CD_LOGICAL_SECTOR = 2048;
constexpr u32 CD_RAW_SECTOR = 2352;

struct CdImage {
    ReadStream *stream;  // the image file; owned
    u32 sector_size;     // 2048 or 2352
    u32 data_offset;     // of the 2048 user-data bytes in a sector: 0, 16 (mode 1) or 24 (mode 2)
    u64 sector_count;    // whole sectors in the stream
    u32 root_lba;
    u32 root_size;
    char volume_id[33];  // trailing blanks removed
};

struct CdImageEntry {
    u32 lba;   // first logical sector of the extent
    u32 size;  // bytes
    u8 is_dir;
};

// The next token of a cue-sheet line: blanks and TABs skipped; a token in
// double quotes runs to the closing quote, any other to a blank, TAB or the
// line's end. At most capacity - 1 characters are kept, the rest skipped.
// False, with the cursor unchanged, at the end of the line.
bool cue_next_token(const char **cursor, char *destination, u64 capacity);
// The data file of a cue sheet's text: the FILE line in force at the first
// TRACK line whose type starts with "MODE" (a data track); STATUS_MALFORMED_DATA
// when there is none. The name is cut to capacity - 1 characters.
Status cue_data_file(const char *sheet, char *file, u64 capacity);

// "game.ins" as a cue sheet (its data file resolved in the sheet's folder,
// in any case) or as the image itself.
Status cdimage_open(const char *path, CdImage **image);
// Takes ownership of the stream: on failure it is closed with everything else.
Status cdimage_open_stream(ReadStream *stream, CdImage **image);
// Paths use '/' or '\\' and match names in any case; "" is the root.
Status cdimage_lookup(CdImage *image, const char *path, CdImageEntry *entry);
// cdimage_lookup with optional outputs (either may be null).
Status cdimage_stat(CdImage *image, const char *path, bool *is_folder, u64 *size);
// A file as a stream over the image; a folder is STATUS_NOT_FOUND.
Status cdimage_open_file(CdImage *image, const char *path, ReadStream **stream);
typedef bool (*CdImageListFn)(void *user, const char *name, bool is_folder);
// Each entry of a folder but "." and "..", while the callback returns true;
// STATUS_INVALID_ARGUMENT when the path is not a folder.
Status cdimage_list_dir(CdImage *image, const char *path, CdImageListFn callback, void *user);
const char *cdimage_volume_id(const CdImage *image);
void cdimage_close(CdImage *image);  // null is ignored
