/*
 * Checks the read streams over memory, host files and a kind defined here. Reads go through shared
 * calls that test the range against the stream's size before the kind's own read function runs, so
 * bad ranges and failing reads give different statuses. Buffers from the allocating reads come
 * from the fixture's arena, while each opened stream must be closed by the test.
 */
#include "core/stream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/temp_dir.h"

// Gives each test its own folder and arena; buffers read into the arena are released together in
// TearDown, so no test frees them singly.
struct StreamFixture : ::testing::Test {
    TempDir dir;
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
};

// A kind made by the test: proves the record is generic and shows exactly
// when the kind itself is called.
struct CountingKind {
    int reads;
    Status answer;
};

// Fills each byte with the low eight bits of its stream position, so position 99 holds 99. The
// bytes are written and the call counted even when the answer is a failure.
static Status counting_read(ReadStream *stream, u64 offset, void *destination, u64 length)
{
    CountingKind *k = (CountingKind *)stream->context;
    k->reads++;
    for (u64 i = 0; i < length; i++) ((u8 *)destination)[i] = (u8)(offset + i);
    return k->answer;
}

// Leaves -1, a value that counting reads from zero can't reach, as proof that close was called.
static void counting_close(ReadStream *stream)
{
    ((CountingKind *)stream->context)->reads = -1;
}

TEST_F(StreamFixture, RangesOutsideTheStreamAreMalformedData)
{
    static const char text[] = "0123456789";
    ReadStream *s = nullptr;
    ASSERT_EQ(stream_open_memory(text, 10, &s), STATUS_OK);
    struct Case {
        u64 offset, length;
        Status expected;
    } cases[] = {
        {0, 10, STATUS_OK},
        {10, 0, STATUS_OK},
        {9, 1, STATUS_OK},
        {11, 0, STATUS_MALFORMED_DATA},
        {9, 2, STATUS_MALFORMED_DATA},
        {0, 11, STATUS_MALFORMED_DATA},
        {1, UINT64_MAX, STATUS_MALFORMED_DATA},  // offset + length wraps
        {UINT64_MAX, 1, STATUS_MALFORMED_DATA},
    };
    // With ten bytes, 9 + 2 = 11 runs one past the end, while 10 + 0 is a valid empty read at the
    // end. For offset 1 and length UINT64_MAX the sum wraps to 0, so a plain offset + length <=
    // size test would let it through.
    for (const Case &c : cases) {
        char buf[16] = {};
        EXPECT_EQ(stream_read_at(s, c.offset, buf, c.length), c.expected) << c.offset << "+" << c.length;
        if (c.expected == STATUS_OK) {
            EXPECT_EQ(memcmp(buf, text + c.offset, c.length), 0);
        }
    }
    stream_close(s);
}

TEST_F(StreamFixture, MemoryStreamArguments)
{
    // A junk non-null value, so the null check below proves that a failed open clears the output.
    ReadStream *s = (ReadStream *)1;
    EXPECT_EQ(stream_open_memory(nullptr, 5, &s), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(s, nullptr);
    // Null data is accepted when the length is zero, and gives an empty stream.
    ASSERT_EQ(stream_open_memory(nullptr, 0, &s), STATUS_OK);
    u8 *buf = nullptr;
    u64 len = 99;
    EXPECT_EQ(stream_read_whole(s, &arena, &buf, &len), STATUS_OK);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(len, 0u);
    stream_close(s);
    stream_close(nullptr);
}

TEST_F(StreamFixture, HostFileReadsAndFailures)
{
    write_file(dir.file("data.bin"), std::string("abcdefgh"));
    ReadStream *s = nullptr;
    ASSERT_EQ(stream_open_file(dir.file("data.bin").c_str(), &s), STATUS_OK);
    EXPECT_EQ(s->size, 8u);

    u8 *buf = nullptr;
    ASSERT_EQ(stream_read_alloc(s, 2, 3, &arena, &buf), STATUS_OK);
    EXPECT_STREQ((const char *)buf, "cde");  // NUL after the bytes
    EXPECT_EQ((uintptr_t)buf % 16, 0u);
    // A later read at a lower offset seeks back first.
    ASSERT_EQ(stream_read_alloc(s, 0, 2, &arena, &buf), STATUS_OK);
    EXPECT_STREQ((const char *)buf, "ab");

    buf = (u8 *)1;
    // The impossible size is reported ahead of the bad range, though the range also exceeds the
    // eight bytes.
    EXPECT_EQ(stream_read_alloc(s, 0, UINT64_MAX, &arena, &buf), STATUS_OUT_OF_MEMORY);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(stream_read_alloc(s, 6, 3, &arena, &buf), STATUS_MALFORMED_DATA);
    EXPECT_EQ(buf, nullptr);

    stream_close(s);

    // The file shrinks under an open stream: the host read comes up short,
    // which is a failing read and not bad data.
    ASSERT_EQ(stream_open_file(dir.file("data.bin").c_str(), &s), STATUS_OK);
    // The stream still goes by the size of 8 taken at open, so reading 4 bytes at offset 4 passes
    // the range check and fails only in the host read.
    ASSERT_EQ(truncate(dir.file("data.bin").c_str(), 4), 0);
    char tail[4];
    EXPECT_EQ(stream_read_at(s, 4, tail, 4), STATUS_IO_ERROR);
    EXPECT_EQ(stream_read_at(s, 0, tail, 4), STATUS_OK);
    stream_close(s);

    struct Missing {
        const char *what;
        std::string path;
    } missing[] = {{"no such file", dir.file("nothing.bin")}, {"a folder", dir.path}};
    for (const Missing &m : missing) {
        s = (ReadStream *)1;
        EXPECT_EQ(stream_open_file(m.path.c_str(), &s), STATUS_NOT_FOUND) << m.what;
        EXPECT_EQ(s, nullptr) << m.what;
    }
}

TEST_F(StreamFixture, WholeEmptyFileIsOneNulByte)
{
    write_file(dir.file("empty"), "");
    ReadStream *s = nullptr;
    ASSERT_EQ(stream_open_file(dir.file("empty").c_str(), &s), STATUS_OK);
    u8 *buf = nullptr;
    u64 len = 7;
    ASSERT_EQ(stream_read_whole(s, &arena, &buf, &len), STATUS_OK);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(len, 0u);
    stream_close(s);
}

TEST_F(StreamFixture, OtherKindsPlugInThroughTheRecord)
{
    CountingKind kind = {0, STATUS_OK};
    // Lives on the stack with no open call, so closing it must leave the record's own memory
    // alone.
    ReadStream s = {};
    s.size = 100;
    s.read_at = counting_read;
    s.close = counting_close;
    s.context = &kind;

    char b[4];
    EXPECT_EQ(stream_read_at(&s, 100, b, 0), STATUS_OK);
    EXPECT_EQ(stream_read_at(&s, 101, b, 0), STATUS_MALFORMED_DATA);
    EXPECT_EQ(kind.reads, 0);  // nothing to read, or out of range: the kind is never asked

    u8 *buf = nullptr;
    u64 len = 0;
    ASSERT_EQ(stream_read_whole(&s, &arena, &buf, &len), STATUS_OK);
    EXPECT_EQ(len, 100u);
    // The last of the 100 bytes, followed by the added NUL at index 100.
    EXPECT_EQ(buf[99], 99);
    EXPECT_EQ(buf[100], 0);

    // The kind's own failure passes through, and the outputs stay cleared.
    kind.answer = STATUS_IO_ERROR;
    EXPECT_EQ(stream_read_whole(&s, &arena, &buf, &len), STATUS_IO_ERROR);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(len, 0u);

    stream_close(&s);
    EXPECT_EQ(kind.reads, -1);
}
