/*
 * Pins down how ByteReader moves through a bounded buffer and what it does at the edge. A failed
 * operation sets error and puts pos at size, and later reads then yield zero, null or false, so a
 * parser can run many reads and test error once at the end. The tables hold each read as a
 * function returning u32, which lets one loop drive reads of different types. A reader made by
 * reader_sub has its own bounds and its own error.
 */
#include "core/bytes.h"

#include <gtest/gtest.h>

#include <cstring>

// The rising bytes make a swapped byte order visible, and the last four are -2 as a little-endian
// i32. Several tests rely on the length of 12.
static const u8 SAMPLE[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFE, 0xFF, 0xFF, 0xFF};

TEST(ByteReader, NumbersReadInTheirByteOrder)
{
    struct Case {
        const char *what;
        u64 at;
        u32 expected;
        // Lambdas without captures convert to this plain function pointer; the cast to u32 in them
        // gives all results one type.
        u32 (*read)(ByteReader *);
    } cases[] = {
        {"u8", 0, 0x01, [](ByteReader *r) { return (u32)reader_u8(r); }},
        {"u16le", 0, 0x0201, [](ByteReader *r) { return (u32)reader_u16le(r); }},
        {"u16be", 0, 0x0102, [](ByteReader *r) { return (u32)reader_u16be(r); }},
        {"u32le", 0, 0x04030201, [](ByteReader *r) { return reader_u32le(r); }},
        {"u32be", 4, 0x05060708, [](ByteReader *r) { return reader_u32be(r); }},
        {"i32le", 8, (u32)-2, [](ByteReader *r) { return (u32)reader_i32le(r); }},
    };
    for (const Case &c : cases) {
        ByteReader r;
        reader_init(&r, SAMPLE, sizeof SAMPLE);
        ASSERT_TRUE(reader_seek(&r, c.at));
        EXPECT_EQ(c.read(&r), c.expected) << c.what;
        EXPECT_FALSE(r.error) << c.what;
    }
    ByteReader r;
    reader_init(&r, SAMPLE, sizeof SAMPLE);
    reader_seek(&r, 8);
    // Read again without the cast, since the table compares only the bit pattern and not the sign.
    EXPECT_EQ(reader_i32le(&r), -2);
}

// Every read that runs past the end gives a neutral value, sets the sticky
// error and leaves pos at size; later reads fail even when bytes would fit.
TEST(ByteReader, OverrunsAreStickyAndNeutral)
{
    // In the "skip all ones" row pos is 8, and 8 + UINT64_MAX wraps to 7, which lies inside the
    // buffer. The bound therefore cannot be tested by adding first.
    struct Case {
        const char *what;
        u64 left;  // bytes left before the read
        u32 (*read)(ByteReader *);
    } cases[] = {
        {"u8", 0, [](ByteReader *r) { return (u32)reader_u8(r); }},
        {"u16le", 1, [](ByteReader *r) { return (u32)reader_u16le(r); }},
        {"u16be", 1, [](ByteReader *r) { return (u32)reader_u16be(r); }},
        {"u32le", 3, [](ByteReader *r) { return reader_u32le(r); }},
        {"u32be", 3, [](ByteReader *r) { return reader_u32be(r); }},
        {"i32le", 2, [](ByteReader *r) { return (u32)reader_i32le(r); }},
        {"skip 5", 4, [](ByteReader *r) { return (u32)reader_skip(r, 5); }},
        {"take 2", 1, [](ByteReader *r) { return (u32)(reader_take(r, 2) != nullptr); }},
        {"skip all ones", 4, [](ByteReader *r) { return (u32)reader_skip(r, UINT64_MAX); }},
    };
    for (const Case &c : cases) {
        ByteReader r;
        reader_init(&r, SAMPLE, sizeof SAMPLE);
        // Leaves exactly c.left bytes: with 3 left the reader stands at 9 of 12, one byte short
        // for a u32.
        ASSERT_TRUE(reader_seek(&r, sizeof SAMPLE - c.left));
        EXPECT_EQ(c.read(&r), 0u) << c.what;
        EXPECT_TRUE(r.error) << c.what;
        EXPECT_EQ(r.pos, r.size) << c.what;
        // Offset 0 is valid in itself, but seeking does not clear an error; these tests start over
        // with reader_init.
        EXPECT_FALSE(reader_seek(&r, 0)) << c.what;
        EXPECT_EQ(reader_u8(&r), 0) << c.what;
        EXPECT_TRUE(r.error) << c.what;
        EXPECT_EQ(r.pos, r.size) << c.what;
    }
}

// A parser may flag a bad value itself; from then on nothing more is read
// even though bytes remain.
TEST(ByteReader, AnErrorSetByTheParserStopsLaterReads)
{
    ByteReader r;
    reader_init(&r, SAMPLE, sizeof SAMPLE);
    r.error = 1;
    EXPECT_EQ(reader_u8(&r), 0);
    EXPECT_EQ(r.pos, r.size);
    // Starting over is needed because the failed read above has already moved pos to the end.
    reader_init(&r, SAMPLE, sizeof SAMPLE);
    r.error = 1;
    EXPECT_EQ(reader_take(&r, 1), nullptr);
    reader_init(&r, SAMPLE, sizeof SAMPLE);
    r.error = 1;
    // Holds text beforehand, so the empty string expected below shows that a failed read still
    // terminates the destination.
    char s[4] = "xyz";
    EXPECT_FALSE(reader_fixed_string(&r, 2, s, sizeof s));
    EXPECT_STREQ(s, "");
}

TEST(ByteReader, SeekMayReachTheEndButNotPassIt)
{
    ByteReader r;
    reader_init(&r, SAMPLE, sizeof SAMPLE);
    EXPECT_TRUE(reader_seek(&r, sizeof SAMPLE));
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(reader_skip(&r, 0));
    EXPECT_FALSE(reader_seek(&r, sizeof SAMPLE + 1));
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.pos, r.size);
}

TEST(ByteReader, NullDataIsAnEmptyReader)
{
    ByteReader r;
    // The claimed 100 bytes must be dropped along with the null pointer, or the first read would
    // go through it.
    reader_init(&r, nullptr, 100);
    EXPECT_NE(r.data, nullptr);
    EXPECT_EQ(r.size, 0u);
    EXPECT_TRUE(reader_seek(&r, 0));
    EXPECT_EQ(reader_u8(&r), 0);
    EXPECT_TRUE(r.error);
}

TEST(ByteReader, ReadBytesAndTake)
{
    ByteReader r;
    reader_init(&r, SAMPLE, sizeof SAMPLE);
    u8 got[4];
    EXPECT_TRUE(reader_read_bytes(&r, got, 4));
    EXPECT_EQ(memcmp(got, SAMPLE, 4), 0);
    const u8 *p = reader_take(&r, 4);
    EXPECT_EQ(p, SAMPLE + 4);
    EXPECT_EQ(r.pos, 8u);

    u8 dest[8];
    memset(dest, 0xAA, sizeof dest);
    // A short read copies nothing, not even the 4 bytes that exist, and clears the 5 asked for.
    EXPECT_FALSE(reader_read_bytes(&r, dest, 5));  // 4 left
    for (int i = 0; i < 5; i++) EXPECT_EQ(dest[i], 0) << i;
    EXPECT_EQ(dest[5], 0xAA);  // only the n asked for are cleared
    EXPECT_TRUE(r.error);
}

// The reader moves past the whole field however much text is kept. With capacity 5 the result is
// "ABCD" and a NUL, yet pos is 12; with a NUL at index 2 the text is "HI" and pos is 8.
TEST(ByteReader, FixedStrings)
{
    const char field[] = "ABCDEFGHIJKL";  // 12 letters, no NUL inside the field
    const u8 with_nul[] = {'H', 'I', 0, 'X', 'Y', 0, 0, 0};
    struct Case {
        const char *what;
        const u8 *data;
        u64 size;
        u64 field_length;
        u64 capacity;
        bool ok;
        // Null marks the row where the destination must stay untouched: capacity 0 has no room
        // even for a terminator.
        const char *expected;
        u64 pos_after;
    } cases[] = {
        {"whole field fits", (const u8 *)field, 12, 12, 13, true, "ABCDEFGHIJKL", 12},
        {"cut to the capacity", (const u8 *)field, 12, 12, 5, true, "ABCD", 12},
        {"stops at the NUL", with_nul, 8, 8, 16, true, "HI", 8},
        {"empty field", with_nul, 8, 0, 4, true, "", 0},
        {"field past the end", (const u8 *)field, 12, 13, 20, false, "", 12},
        {"capacity 0", (const u8 *)field, 12, 4, 0, false, nullptr, 12},
    };
    for (const Case &c : cases) {
        ByteReader r;
        reader_init(&r, c.data, c.size);
        char dest[32];
        memset(dest, '?', sizeof dest);
        EXPECT_EQ(reader_fixed_string(&r, c.field_length, dest, c.capacity), c.ok) << c.what;
        if (c.expected) EXPECT_STREQ(dest, c.expected) << c.what;
        else EXPECT_EQ(dest[0], '?') << c.what;  // nothing copied
        EXPECT_EQ(r.pos, c.pos_after) << c.what;
        EXPECT_EQ((bool)r.error, !c.ok) << c.what;
    }
}

TEST(ByteReader, SubReadersAreBoundedByTheirChunk)
{
    ByteReader parent;
    reader_init(&parent, SAMPLE, sizeof SAMPLE);
    reader_skip(&parent, 2);
    ByteReader child;
    // The child covers bytes 2 to 5, that is 03 04 05 06, and the parent steps over them at once,
    // whether or not the child reads them.
    reader_sub(&child, &parent, 4);
    EXPECT_EQ(parent.pos, 6u);
    EXPECT_EQ(child.size, 4u);
    EXPECT_EQ(reader_u32le(&child), 0x06050403u);
    EXPECT_EQ(reader_u8(&child), 0);  // the chunk ends here even though the parent goes on
    EXPECT_TRUE(child.error);
    EXPECT_FALSE(parent.error);
    EXPECT_EQ(reader_u8(&parent), 0x07);

    ByteReader big;
    // The parent stands at 7 of 12, so only 5 bytes are left. A chunk that does not fit fails both
    // readers instead of being shortened.
    reader_sub(&big, &parent, 100);
    EXPECT_TRUE(parent.error);
    EXPECT_EQ(parent.pos, parent.size);
    EXPECT_TRUE(big.error);
    EXPECT_EQ(big.size, 0u);
    EXPECT_NE(big.data, nullptr);
    // Fails because the child starts out with its error set; an empty reader without an error
    // accepts a seek to 0.
    EXPECT_FALSE(reader_seek(&big, 0));
}
