// A bounded cursor over bytes already in memory, the one way every binary
// reader parses data. A read past the end sets a sticky error flag and gives
// a neutral result, so a parser reads a whole record and tests the flag once.
// The reader borrows its bytes; the caller keeps them alive.
#pragma once

#include "core/types.h"

struct ByteReader {
    const u8 *data;  // never null: a reader over null points at an empty buffer
    u64 size;        // bytes available
    u64 pos;         // next byte to read, 0..size
    u8 error;        // sticky: once set every later read fails
};

// Numbers are little-endian unless the name says big-endian. On an overrun
// or after an earlier error every read sets the error, moves pos to size and
// gives 0, null, "" or a zero-filled copy.
void reader_init(ByteReader *reader, const void *data, u64 size);
bool reader_seek(ByteReader *reader, u64 position);  // position may equal size
bool reader_skip(ByteReader *reader, u64 n);
u8 reader_u8(ByteReader *reader);
u16 reader_u16le(ByteReader *reader);
u16 reader_u16be(ByteReader *reader);
u32 reader_u32le(ByteReader *reader);
i32 reader_i32le(ByteReader *reader);
u32 reader_u32be(ByteReader *reader);
bool reader_read_bytes(ByteReader *reader, void *destination, u64 n);
// The next n bytes in place (consumed), or null.
const u8 *reader_take(ByteReader *reader, u64 n);
// Consumes a whole field of field_length bytes and copies its bytes up to the
// first NUL, at most capacity - 1 of them, then a NUL. A capacity of 0 is an
// error and copies nothing.
bool reader_fixed_string(ByteReader *reader, u64 field_length, char *destination, u64 capacity);
// A child reader over the next n bytes of the parent, consumed there. On an
// overrun the parent is in error and the child is empty and in error too.
void reader_sub(ByteReader *child, ByteReader *parent, u64 n);
