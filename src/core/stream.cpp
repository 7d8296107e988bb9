/*
 * Puts host files and memory blocks behind one record of function pointers. The open functions
 * fill in the size, the two operations and the context; reads then pass through stream_read_at,
 * which checks the range before calling the kind's read_at. The allocating reads build on it, and
 * stream_close lets the kind release itself.
 */
#include "core/stream.h"

#include "core/files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static Status file_read_at(ReadStream *stream, u64 offset, void *destination, u64 length)
{
    FILE *f = (FILE *)stream->context;
    // The limit is tested before the cast, as a larger offset would turn negative in the signed
    // off_t.
    if (offset > (u64)INT64_MAX || fseeko(f, (off_t)offset, SEEK_SET) != 0) return STATUS_IO_ERROR;
    if (fread(destination, 1, (size_t)length, f) != length) return STATUS_IO_ERROR;
    return STATUS_OK;
}

static void file_close(ReadStream *stream)
{
    fclose((FILE *)stream->context);
    free(stream);
}

static Status memory_read_at(ReadStream *stream, u64 offset, void *destination, u64 length)
{
    // No bounds check here: this relies on stream_read_at having made it.
    memcpy(destination, (const u8 *)stream->context + offset, (size_t)length);
    return STATUS_OK;
}

static void memory_close(ReadStream *stream)
{
    // Only the record is freed; the memory block stays the caller's.
    free(stream);
}

Status stream_open_file(const char *path, ReadStream **stream)
{
    *stream = nullptr;
    FILE *f = nullptr;
    Status opened = file_open_regular(path, &f);
    if (opened != STATUS_OK) return opened;
    // The size comes from the open file itself, so it describes what is read.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size < 0) {
        fclose(f);
        return STATUS_NOT_FOUND;
    }
    ReadStream *s = (ReadStream *)calloc(1, sizeof(ReadStream));
    if (!s) {
        fclose(f);
        return STATUS_OUT_OF_MEMORY;
    }
    s->size = (u64)st.st_size;
    s->read_at = file_read_at;
    s->close = file_close;
    // From here the stream owns f, and file_close closes it.
    s->context = f;
    *stream = s;
    return STATUS_OK;
}

Status stream_open_memory(const void *base, u64 size, ReadStream **stream)
{
    *stream = nullptr;
    if (!base && size != 0) return STATUS_INVALID_ARGUMENT;
    ReadStream *s = (ReadStream *)calloc(1, sizeof(ReadStream));
    if (!s) return STATUS_OUT_OF_MEMORY;
    s->size = size;
    s->read_at = memory_read_at;
    s->close = memory_close;
    s->context = (void *)base;
    *stream = s;
    return STATUS_OK;
}

Status stream_read_at(ReadStream *stream, u64 offset, void *destination, u64 length)
{
    // Subtracting avoids the wrap that offset + length could have. With size 100, offset 90 and
    // length 20, the 10 bytes left are too few.
    if (offset > stream->size || stream->size - offset < length) return STATUS_MALFORMED_DATA;
    // Returning here also keeps an empty memory stream's null base away from memcpy.
    if (length == 0) return STATUS_OK;
    return stream->read_at(stream, offset, destination, length);
}

Status stream_read_alloc(ReadStream *stream, u64 offset, u64 length, Arena *arena, u8 **buffer)
{
    *buffer = nullptr;
    // length + 1 below would wrap to 0.
    if (length == UINT64_MAX) return STATUS_OUT_OF_MEMORY;
    // The range is checked before the allocation, so a bad length read from
    // a file never asks for a huge buffer.
    if (offset > stream->size || stream->size - offset < length) return STATUS_MALFORMED_DATA;
    u8 *b = (u8 *)arena_alloc(arena, length + 1, 16);
    if (!b) return STATUS_OUT_OF_MEMORY;
    Status st = stream_read_at(stream, offset, b, length);
    // The buffer is still null here, so a partly read block is not handed out.
    if (st != STATUS_OK) return st;
    b[length] = 0;
    *buffer = b;
    return STATUS_OK;
}

Status stream_read_whole(ReadStream *stream, Arena *arena, u8 **buffer, u64 *length)
{
    *buffer = nullptr;
    *length = 0;
    Status st = stream_read_alloc(stream, 0, stream->size, arena, buffer);
    if (st == STATUS_OK) *length = stream->size;
    return st;
}

void stream_close(ReadStream *stream)
{
    if (stream) stream->close(stream);
}
