// Random-access read streams: one record with a kind's read and close
// operations behind it, so a host file, a block of memory and a file inside a
// CD image read the same way. A stream is a heap object owned by whoever
// opened it and closed with stream_close. Main thread only.
#pragma once

#include "core/arena.h"
#include "core/status.h"

struct ReadStream;

// A kind's read of length bytes at offset; the range was already checked
// against the stream's size.
typedef Status (*ReadStreamReadFn)(ReadStream *stream, u64 offset, void *destination, u64 length);
// Releases the kind's resources and the stream itself.
typedef void (*ReadStreamCloseFn)(ReadStream *stream);

struct ReadStream {
    u64 size;  // total bytes
    ReadStreamReadFn read_at;
    ReadStreamCloseFn close;
    void *context;     // the kind's handle: the C file, the memory base, the CD image
    u32 first_sector;  // files inside a CD image only
};

// A host file: STATUS_NOT_FOUND when it is missing, a folder or cannot be
// opened, STATUS_NOT_A_FILE when it is not a regular file (never opened
// then, so a FIFO cannot block); a failed seek or a short read later is
// STATUS_IO_ERROR.
Status stream_open_file(const char *path, ReadStream **stream);
// A block the caller keeps alive until the stream is closed; a null base
// with a non-zero size is STATUS_INVALID_ARGUMENT.
Status stream_open_memory(const void *base, u64 size, ReadStream **stream);
// A range outside the stream is STATUS_MALFORMED_DATA: a table that points
// past the end of a file is bad data, not a failing disk. Length 0 succeeds.
Status stream_read_at(ReadStream *stream, u64 offset, void *destination, u64 length);
// length bytes from offset into a new arena buffer (alignment 16) followed by a NUL.
Status stream_read_alloc(ReadStream *stream, u64 offset, u64 length, Arena *arena, u8 **buffer);
// The whole stream, as stream_read_alloc from 0.
Status stream_read_whole(ReadStream *stream, Arena *arena, u8 **buffer, u64 *length);
// A null stream is ignored.
void stream_close(ReadStream *stream);
