/*
 * Reads binary data through one bounds check: the typed reads, skips, copies and child readers all
 * consume their bytes through reader_claim. Its null result marks failure and is turned into each
 * call's neutral value. The error flag is cleared only by reader_init, so a parser can test it
 * after a run of reads.
 */
#include "core/bytes.h"

#include <cstring>

// Gives a reader over null a real address, so that taking 0 bytes from it still returns non-null,
// which means success.
static const u8 EMPTY[1] = {0};

static void reader_fail(ByteReader *reader)
{
    reader->error = 1;
    // With no bytes left, a loop that runs while size - pos is large enough ends after an error.
    reader->pos = reader->size;
}

// The next n bytes, consumed, or null with the error set. Written as
// size - pos >= n so the bound test cannot wrap (pos never exceeds size).
static const u8 *reader_claim(ByteReader *reader, u64 n)
{
    if (reader->error || reader->size - reader->pos < n) {
        reader_fail(reader);
        return nullptr;
    }
    const u8 *p = reader->data + reader->pos;
    reader->pos += n;
    return p;
}

void reader_init(ByteReader *reader, const void *data, u64 size)
{
    reader->data = data ? (const u8 *)data : EMPTY;
    reader->size = data ? size : 0;
    reader->pos = 0;
    reader->error = 0;
}

bool reader_seek(ByteReader *reader, u64 position)
{
    // Seeking backwards is allowed, but it does not revive a reader already in error.
    if (reader->error || position > reader->size) {
        reader_fail(reader);
        return false;
    }
    reader->pos = position;
    return true;
}

bool reader_skip(ByteReader *reader, u64 n)
{
    return reader_claim(reader, n) != nullptr;
}

u8 reader_u8(ByteReader *reader)
{
    const u8 *p = reader_claim(reader, 1);
    return p ? p[0] : 0;
}

u16 reader_u16le(ByteReader *reader)
{
    const u8 *p = reader_claim(reader, 2);
    return p ? (u16)(p[0] | p[1] << 8) : 0;
}

u16 reader_u16be(ByteReader *reader)
{
    const u8 *p = reader_claim(reader, 2);
    return p ? (u16)(p[0] << 8 | p[1]) : 0;
}

u32 reader_u32le(ByteReader *reader)
{
    const u8 *p = reader_claim(reader, 4);
    // Each byte is widened to u32 first, since a byte of 0x80 or more shifted left by 24 would
    // overflow a signed int.
    return p ? (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24 : 0;
}

i32 reader_i32le(ByteReader *reader)
{
    return (i32)reader_u32le(reader);
}

u32 reader_u32be(ByteReader *reader)
{
    const u8 *p = reader_claim(reader, 4);
    return p ? (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | (u32)p[3] : 0;
}

bool reader_read_bytes(ByteReader *reader, void *destination, u64 n)
{
    const u8 *p = reader_claim(reader, n);
    if (!p) {
        // The whole destination is cleared even when some of the n bytes were available; no
        // partial copy is made.
        if (n) memset(destination, 0, (size_t)n);
        return false;
    }
    if (n) memcpy(destination, p, (size_t)n);
    return true;
}

const u8 *reader_take(ByteReader *reader, u64 n)
{
    return reader_claim(reader, n);
}

bool reader_fixed_string(ByteReader *reader, u64 field_length, char *destination, u64 capacity)
{
    if (capacity == 0) {
        reader_fail(reader);
        return false;
    }
    // Set before the claim, so a failed read leaves an empty string.
    destination[0] = 0;
    const u8 *p = reader_claim(reader, field_length);
    if (!p) return false;
    u64 n = 0;
    while (n < field_length && n < capacity - 1 && p[n] != 0) n++;
    // A field of 8 holding "ABCDEF" with capacity 4 stores "ABC", while the reader still moves on
    // by 8.
    memcpy(destination, p, (size_t)n);
    destination[n] = 0;
    return true;
}

void reader_sub(ByteReader *child, ByteReader *parent, u64 n)
{
    const u8 *p = reader_claim(parent, n);
    if (!p) {
        reader_init(child, nullptr, 0);
        // Must follow reader_init, which clears the flag.
        child->error = 1;
        return;
    }
    // Overrunning the child later sets only the child's error, so callers test both readers.
    reader_init(child, p, n);
}
