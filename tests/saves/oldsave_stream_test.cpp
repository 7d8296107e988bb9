/*
 * Builds record streams, entry lists and the fixed-size variables block byte by byte, and checks
 * how the old-save readers take them apart. Most record tests describe their records in a short
 * table, which is turned into length words, heads and payloads; the others write bytes straight at
 * their offsets. Reading a stream also resolves each record's holder to an index, which the holder
 * walks then follow. Tests that need an arena get a fresh one, freed when the test ends. Refused
 * input must also leave the outputs empty, so many checks look at counts and pointers after a
 * failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "saves/oldsave.h"

namespace {

// Little-endian helpers for laying out fixtures by hand.
void put32(std::vector<u8> &b, u64 at, u32 v)
{
    // Grows the buffer with zeros when the value would not fit, so writing at b.size() appends. It
    // never shrinks it.
    if (b.size() < at + 4) b.resize(at + 4, 0);
    for (int i = 0; i < 4; i++) b[at + i] = (u8)(v >> (8 * i));
}

void put16(std::vector<u8> &b, u64 at, u16 v)
{
    if (b.size() < at + 2) b.resize(at + 2, 0);
    b[at] = (u8)v;
    b[at + 1] = (u8)(v >> 8);
}

// byte20 comes last and has a default, so tables can leave it out where it does not matter.
struct Rec {
    u8 kind;
    i32 id;
    i32 holder_id;
    u32 payload;  // payload bytes (filled with 0xA5)
    u8 byte20 = 0;
};

// A stream of records, head fields at their offsets, optionally without the
// terminating zero.
std::vector<u8> stream(const std::vector<Rec> &recs, bool terminate = true)
{
    std::vector<u8> b;
    for (const Rec &r : recs) {
        u64 at = b.size();
        u32 l = OLD_RECORD_HEAD_SIZE + r.payload;
        // The length counts head and payload but not its own four bytes: a payload of 5 gives 61 +
        // 5 = 66, and the record takes 70 bytes.
        put32(b, at, l);
        // Head and payload are both filled with 0xA5 here, and the head is then cleared, so fields
        // that are not set below read as 0.
        b.resize(at + 4 + l, 0xA5);
        memset(&b[at + 4], 0, OLD_RECORD_HEAD_SIZE);
        u64 h = at + 4;
        b[h] = r.kind;
        b[h + 20] = r.byte20;
        put32(b, h + 29, (u32)r.id);
        put32(b, h + 57, (u32)r.holder_id);
    }
    if (terminate) put32(b, b.size(), 0);
    return b;
}

// Records read into this arena end with the test, so nothing taken from it may be kept between
// tests.
struct ArenaFixture : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
};

using OldsaveStream = ArenaFixture;

TEST_F(OldsaveStream, HeadFieldsComeFromTheirOffsets)
{
    std::vector<u8> b;
    put32(b, 0, 61 + 3);
    b.resize(4 + 64, 0);
    // Taken after the resize on purpose: the later put calls stay inside the 68 bytes, so the
    // buffer does not move and h stays valid.
    u8 *h = &b[4];
    h[0] = 18;
    for (int i = 0; i < 3; i++) {
        h[1 + 2 * i] = (u8)(0x10 + i);
        h[2 + 2 * i] = 0xFF;  // negative angles
    }
    put32(b, 4 + 7, 100000);
    put32(b, 4 + 11, (u32)-7);
    put32(b, 4 + 15, 3);
    put16(b, 4 + 19, 0x8001);  // byte 20 is set again below
    h[20] = 2;
    put32(b, 4 + 21, 21);
    put32(b, 4 + 29, 777);
    put32(b, 4 + 33, 33);
    put16(b, 4 + 37, 0xFFFF);
    put16(b, 4 + 39, 39);
    put32(b, 4 + 57, 5);
    b[4 + 61] = 'x';
    OldRecord *recs;
    u32 n;
    u64 end;
    ASSERT_EQ(oldsave_read_stream(b.data(), b.size(), &arena, &recs, &n, &end), STATUS_OK);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(end, b.size());  // ended by the data, no zero length
    const OldRecord &r = recs[0];
    EXPECT_EQ(r.kind, 18);
    EXPECT_EQ(r.angles[0], (i16)0xFF10);
    EXPECT_EQ(r.angles[2], (i16)0xFF12);
    EXPECT_EQ(r.position[0], 100000);
    EXPECT_EQ(r.position[1], -7);
    EXPECT_EQ(r.position[2], 3);
    EXPECT_EQ(r.word19, (i16)0x0201);  // its high byte is byte 20
    EXPECT_EQ(r.value21, 21);
    EXPECT_EQ(r.id, 777);
    EXPECT_EQ(r.value33, 33);
    EXPECT_EQ(r.word37, -1);
    EXPECT_EQ(r.word39, 39);
    EXPECT_EQ(r.holder_id, 5);
    EXPECT_EQ(r.unlinked, 1);  // kind 18 with bit 1 of byte 20
    EXPECT_EQ(r.length, 64u);
    EXPECT_EQ(r.payload_length, 3u);
    EXPECT_EQ(r.payload[0], 'x');
    // The head is not copied but points into the caller's bytes, so the buffer must outlive the
    // records.
    EXPECT_EQ(r.head, &b[4]);
}

TEST_F(OldsaveStream, LengthsAtTheEdges)
{
    struct Case {
        u32 payload_or_length;
        bool raw_length;  // the length word itself rather than a payload
        Status expected;
        u32 records;
    } cases[] = {
        {60, true, STATUS_MALFORMED_DATA, 0},
        {1, true, STATUS_MALFORMED_DATA, 0},
        {0, false, STATUS_OK, 1},  // 61: an empty payload
        {5, false, STATUS_OK, 1},
    };
    for (const Case &c : cases) {
        std::vector<u8> b;
        if (c.raw_length) {
            put32(b, 0, c.payload_or_length);
            // Leaves eight bytes more than the length asks for, so the refusal comes from a length
            // below the 61-byte head and not from missing data.
            b.resize(4 + c.payload_or_length + 8, 0);
        } else {
            b = stream({{2, 10, 0, c.payload_or_length}});
        }
        OldRecord *recs;
        u32 n;
        EXPECT_EQ(oldsave_read_stream(b.data(), b.size(), &arena, &recs, &n, nullptr), c.expected)
            << c.payload_or_length;
        EXPECT_EQ(n, c.records);
        if (c.records) {
            EXPECT_EQ(recs[0].payload_length, c.payload_or_length);
        }
    }
    // A length larger than the bytes after it.
    std::vector<u8> b = stream({{2, 10, 0, 5}}, false);
    // The length still says 66 but 65 bytes follow. The stream has no terminator here, because its
    // zero bytes would have made up for the missing one.
    b.pop_back();
    OldRecord *recs;
    u32 n;
    EXPECT_EQ(oldsave_read_stream(b.data(), b.size(), &arena, &recs, &n, nullptr), STATUS_MALFORMED_DATA);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(recs, nullptr);
    // Empty data and a lone zero: no records.
    u64 end = 99;
    // A null pointer is accepted with a length of 0. end starts at 99 to show that the reader sets
    // it.
    EXPECT_EQ(oldsave_read_stream(nullptr, 0, &arena, &recs, &n, &end), STATUS_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(end, 0u);
}

TEST_F(OldsaveStream, TheZeroLengthEndsTheStreamAndTheTailIsKept)
{
    std::vector<u8> b = stream({{2, 10, 0, 4}, {3, 11, 0, 0}});
    // Counts the terminating zero word: 69 + 65 + 4 = 138. The reader's end must lie after that
    // word, where the tail begins.
    u64 stream_end = b.size();
    b.push_back(0xEE);
    b.push_back(0xEF);
    OldRecord *recs;
    u32 n;
    u64 end;
    ASSERT_EQ(oldsave_read_stream(b.data(), b.size(), &arena, &recs, &n, &end), STATUS_OK);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(end, stream_end);

    std::vector<u8> tree;
    put32(tree, 0, 256);
    tree.insert(tree.end(), b.begin(), b.end());
    OldsaveTree t;
    ASSERT_EQ(oldsave_read_tree(tree.data(), tree.size(), &arena, &t), STATUS_OK);
    EXPECT_EQ(t.header, 256u);
    EXPECT_EQ(t.count, 2u);
    ASSERT_EQ(t.tail_length, 2u);
    EXPECT_EQ(t.tail[0], 0xEE);
    // The result is an index into the records, not an id: id 11 is the second record.
    EXPECT_EQ(oldsave_find_by_id(&t, 11), 1);
    EXPECT_EQ(oldsave_find_by_id(&t, 12), -1);

    // The smallest header accepted is 256. t still holds the records of the good read, so the
    // refusal has to clear them.
    put32(tree, 0, 255);
    EXPECT_EQ(oldsave_read_tree(tree.data(), tree.size(), &arena, &t), STATUS_MALFORMED_DATA);
    EXPECT_EQ(t.records, nullptr);
    EXPECT_EQ(oldsave_read_tree(tree.data(), 7, &arena, &t), STATUS_MALFORMED_DATA);
}

TEST_F(OldsaveStream, HoldersLinkToTheFirstOtherRecordWithTheirId)
{
    std::vector<u8> b = stream({
        {3, 50000, 0, 0},      // 0
        {2, 20, 50000, 0},     // 1: held by the character
        {2, 21, 20, 0},        // 2: inside item 20
        {2, 22, 1, 0},         // 3: held by the level (id 1): never linked
        {2, 1, 0, 0},          // 4: a record whose id is 1
        {2, 30, 30, 0},        // 5: names itself ...
        {2, 30, 999, 0},       // 6: ... and a second record with id 30
        {18, 40, 50000, 0, 2}, // 7: unlinked creature
        {18, 41, 50000, 0, 1}, // 8: a linked creature
        {2, 23, 77, 0},        // 9: no such holder
        {2, 50000, 0, 0},      // 10: a later duplicate of the character's id
    });
    OldRecord *r;
    u32 n;
    ASSERT_EQ(oldsave_read_stream(b.data(), b.size(), &arena, &r, &n, nullptr), STATUS_OK);
    ASSERT_EQ(n, 11u);
    // These are indexes, with -1 for no holder. Record 5 names its own id, 30, and so links to
    // record 6, the other one with that id. Record 1 links to record 0 and not to the later
    // duplicate at 10. Record 3 stays at -1 although record 4 has the id it names.
    const i32 expected[] = {-1, 0, 1, -1, -1, 6, -1, -1, 0, -1, -1};
    for (u32 i = 0; i < n; i++) EXPECT_EQ(r[i].holder, expected[i]) << "record " << i;
}

// Returning true ends a walk at that record, whose index the walk then returns; a walk that finds
// no such record gives -1.
bool stop_at_character(const OldRecord *r, void *)
{
    return r->id == OLD_CHARACTER_ID;
}

TEST_F(OldsaveStream, HolderWalksEndOnCyclesAndLongChains)
{
    // Two items that hold each other, and a chain of 2000 nested items under
    // the character.
    std::vector<Rec> recs = {{3, 50000, 0, 0}, {2, 5, 6, 0}, {2, 6, 5, 0}};
    // Item i has id 100 + i and lies inside id 99 + i, except the first, which the character
    // holds. The last record is thus 2000 steps below record 0, and a walk that gave up early
    // would miss it.
    for (i32 i = 0; i < 2000; i++) recs.push_back({2, 100 + i, i == 0 ? 50000 : 99 + i, 0});
    std::vector<u8> b = stream(recs);
    OldsaveTree t{};
    ASSERT_EQ(oldsave_read_stream(b.data(), b.size(), &arena, &t.records, &t.count, nullptr), STATUS_OK);
    EXPECT_EQ(oldsave_walk_holders(&t, 1, stop_at_character, nullptr), -1);
    EXPECT_EQ(oldsave_walk_holders(&t, t.count - 1, stop_at_character, nullptr), 0);
    // The starting record is tested too, so the character is found from itself.
    EXPECT_EQ(oldsave_walk_holders(&t, 0, stop_at_character, nullptr), 0);
}

TEST_F(OldsaveStream, TooManyRecordsAreRefused)
{
    // Each record is 4 length bytes and an empty 61-byte head, 65 in all. The buffer holds one
    // record more than allowed; leaving off the last 65 bytes gives exactly the maximum, which is
    // accepted.
    std::vector<u8> b((u64)(OLD_RECORD_MAX_COUNT + 1) * 65, 0);
    for (u64 i = 0; i <= OLD_RECORD_MAX_COUNT; i++) put32(b, i * 65, 61);
    OldRecord *r;
    u32 n;
    EXPECT_EQ(oldsave_read_stream(b.data(), b.size(), &arena, &r, &n, nullptr), STATUS_MALFORMED_DATA);
    EXPECT_EQ(oldsave_read_stream(b.data(), b.size() - 65, &arena, &r, &n, nullptr), STATUS_OK);
    EXPECT_EQ(n, OLD_RECORD_MAX_COUNT);
}

using OldsaveEntries = ArenaFixture;

TEST_F(OldsaveEntries, ShortAndFullEntriesThenTheExtraBytes)
{
    std::vector<u8> b = {0};  // an empty entry
    b.push_back(1);
    u64 at = b.size();
    // Bit 0 of the flag byte announces eleven words. In order they are value, four of a, four of
    // b, c and d, so a[3] is 104 and d is 110.
    for (u32 k = 0; k < 11; k++) put32(b, at + 4 * k, 100 + k);
    b.push_back(2);  // bit 0 clear: one byte
    put32(b, b.size(), 3);
    b.push_back('a');
    b.push_back('b');
    b.push_back('c');
    // The number of entries is the sum of the groups, 2 + 1 = 3. The length word of the extra
    // bytes follows the last entry.
    const u32 groups[] = {2, 1};
    OldEntry *e;
    u32 n, extra_len;
    u8 *extra;
    ASSERT_EQ(oldsave_read_entries(b.data(), b.size(), groups, 2, &arena, &e, &n, &extra, &extra_len), STATUS_OK);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(e[0].flags, 0);
    EXPECT_EQ(e[0].value, 0);
    EXPECT_EQ(e[1].value, 100);
    EXPECT_EQ(e[1].a[3], 104);
    EXPECT_EQ(e[1].b[0], 105);
    EXPECT_EQ(e[1].c, 109);
    EXPECT_EQ(e[1].d, 110);
    EXPECT_EQ(e[2].flags, 2);
    ASSERT_EQ(extra_len, 3u);
    EXPECT_EQ(memcmp(extra, "abc", 3), 0);
    EXPECT_NE(extra, b.data() + b.size() - 3);  // a copy

    // Cut anywhere, the list is malformed.
    for (u64 cut = 0; cut < b.size(); cut++)
        EXPECT_EQ(oldsave_read_entries(b.data(), cut, groups, 2, &arena, &e, &n, &extra, &extra_len),
                  STATUS_MALFORMED_DATA)
            << cut;
    // A count far beyond the payload is refused without allocating for it.
    const u32 huge[] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    // An entry takes at least one byte, so counts like these cannot fit in the 54 bytes here, even
    // if their sum wrapped in 32 bits to 0xFFFFFFFE.
    EXPECT_EQ(oldsave_read_entries(b.data(), b.size(), huge, 2, &arena, &e, &n, &extra, &extra_len),
              STATUS_MALFORMED_DATA);
    EXPECT_EQ(e, nullptr);
}

TEST(OldsaveVars, FixedOffsetsAndClampedCounts)
{
    std::vector<u8> b(OLDSAVE_VARS_SIZE, 0);
    b[0] = 'Z';
    put32(b, 1051, 7);
    // Element 158 starts at 1083 + 158 * 8 = 2347, so at1083[158] and at2347 read the same eight
    // bytes, low word first.
    put32(b, 1083 + 158 * 8, 0x12345678);
    put32(b, 1083 + 158 * 8 + 4, 0x9);
    // The last of 128 pairs: it starts at 4480 and ends at 4488, where the count begins.
    put32(b, 3464 + 8 * 127, 11);
    put32(b, 3468 + 8 * 127, 12);
    put32(b, 4488, 500);  // clamped to 128
    memcpy(&b[4496], "ABCD", 4);
    put32(b, 5516, 3);
    // Entries are 9 bytes long, so entry 2 starts at 12710, with its second word at 12714 and its
    // flag at 12718.
    b[12692 + 9 * 2 + 8] = 7;  // any non-zero flag reads 1
    put32(b, 12692 + 9 * 2 + 4, 44);
    put32(b, 15132, 65);  // clamped to 64
    put32(b, 15233, 257);
    // The last global ends at 17285, where the next table starts, so a wrong stride or count would
    // show.
    put32(b, 15237 + 8 * 255, 0xABC);
    put32(b, 15241 + 8 * 255, 0xDEF);
    // Rows are 68 bytes, or 17 words; this is the last word of the last row.
    put32(b, 17285 + 68 * 255 + 64, 0x5150);
    put32(b, 34701, 0xFFFFFFFF);
    put32(b, 34705, 0xFFFFFFFF);
    OldsaveVars v;
    ASSERT_EQ(oldsave_read_vars(b.data(), b.size(), &v), STATUS_OK);
    // The character bytes are not copied: v points into b, which must outlive it.
    EXPECT_EQ(v.character, b.data());
    EXPECT_EQ(v.at1051, 7);
    EXPECT_EQ(v.at1083[158], 0x912345678ull);
    EXPECT_EQ(v.at2347, 0x912345678ull);
    EXPECT_EQ(v.variables[127].id, 11u);
    EXPECT_EQ(v.variables[127].value, 12u);
    EXPECT_EQ(v.variable_count, 128u);
    EXPECT_STREQ(v.named[0].name, "ABCD");
    EXPECT_EQ(v.named_count, 3u);
    EXPECT_EQ(v.flagged[2].flag, 1);
    EXPECT_EQ(v.flagged[2].second, 44u);
    EXPECT_EQ(v.at14364_count, 64u);
    EXPECT_EQ(v.global_count, 256u);
    EXPECT_EQ(v.globals[255].id, 0xABCu);
    EXPECT_EQ(v.globals[255].value, 0xDEFu);
    EXPECT_EQ(v.at17285[255][16], 0x5150u);
    EXPECT_EQ(v.at34701, -1);
    EXPECT_EQ(oldsave_read_vars(b.data(), OLDSAVE_VARS_SIZE - 1, &v), STATUS_MALFORMED_DATA);
    EXPECT_EQ(v.data, nullptr);
}

}  // namespace
