/*
 * Checks how text resource bytes are parsed, how records are found by id and how their text
 * becomes UTF-8. Input comes from a writer, from directories built by hand with chosen defects,
 * and from the demo installation. In the parsing tests textrsc_parse fills a TextResource first,
 * and textrsc_find then works on that result. Records point into the file's bytes, so the buffer
 * has to outlive the resource. The conversion tests skip parsing and wrap raw bytes in a record of
 * their own. The fixture's arena is fresh for each test and freed after it.
 */
#include "gamedata/textrsc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/files.h"
#include "support/temp_dir.h"
#include "textrsc_writer.h"

typedef std::vector<u8> Bytes;

struct TextRsc : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
};

static void put16(Bytes &b, u32 v)
{
    b.push_back((u8)v);
    b.push_back((u8)(v >> 8));
}

static void put32(Bytes &b, u32 v)
{
    // Low byte first: 20 becomes 14 00 00 00 in hex, like the size word and ids from put16.
    for (int i = 0; i < 4; i++) b.push_back((u8)(v >> (8 * i)));
}

// A file of a hand-made directory (size word, entries) and a body.
struct DirEntry {
    u32 id, offset;
};
// dir_size is written as given, not counted from the entries, so a test can make the two disagree.
static Bytes directory(u32 dir_size, const std::vector<DirEntry> &entries, size_t body)
{
    Bytes b;
    put16(b, dir_size);
    for (const DirEntry &e : entries) {
        put16(b, e.id);
        put32(b, e.offset);
    }
    // Pads only upwards. Size 18 with three entries and a body of 6 grows from 20 to 26 bytes,
    // while size 6 with two entries and a body of 4 already has 14 bytes, more than 12, and keeps
    // its surplus entry.
    if (b.size() < 2 + dir_size + body) b.resize(2 + dir_size + body, 'x');
    return b;
}

TEST_F(TextRsc, RecordsFromTheWriterAreFoundByIdAndLoseTheirClosingByte)
{
    Bytes file = textrsc_write({{3, "three"}, {7, "seven\xFE"}, {900, ""}, {65534, "last"}});
    TextResource res;
    ASSERT_EQ(textrsc_parse(file.data(), file.size(), &arena, &res), STATUS_OK);
    ASSERT_EQ(res.count, 4u);
    struct {
        u16 id;
        const char *text;
    } cases[] = {{3, "three"}, {7, "seven\xFE"}, {900, ""}, {65534, "last"}};
    for (auto &c : cases) {
        const TextRecord *r = textrsc_find(&res, c.id);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(std::string((const char *)r->data, r->length), c.text) << c.id;
        // The record has to lie inside the file buffer, which shows that it is a view and not a
        // copy.
        EXPECT_GE(r->data, file.data());
        EXPECT_LE(r->data + r->length, file.data() + file.size());
    }
    // Ids below the first record, between records and directly beside existing ones; 65535 is the
    // id of the end entry and must not be found as a record.
    for (u16 missing : {0, 2, 4, 8, 899, 901, 65535}) EXPECT_EQ(textrsc_find(&res, missing), nullptr) << missing;
}

TEST_F(TextRsc, RecordWithoutClosingByteKeepsItsWholeLength)
{
    // Offsets: directory of 3 entries (18 bytes) ends at 20.
    Bytes file = directory(18, {{1, 20}, {2, 23}, {0xFFFF, 26}}, 6);
    TextResource res;
    ASSERT_EQ(textrsc_parse(file.data(), file.size(), &arena, &res), STATUS_OK);
    ASSERT_EQ(res.count, 2u);
    // A length is the distance to the next offset: 23 - 20 and 26 - 23, the end entry closing the
    // last record. The body is all 'x', so no closing byte is taken off.
    EXPECT_EQ(res.records[0].length, 3u);
    EXPECT_EQ(res.records[1].length, 3u);
}

TEST_F(TextRsc, DirectoryThatEndsAtOnceIsEmpty)
{
    // Six bytes hold just the end entry, whose offset 8 (2 + 6) is also the file's length.
    Bytes file = directory(6, {{0xFFFF, 8}}, 0);
    TextResource res;
    ASSERT_EQ(textrsc_parse(file.data(), file.size(), &arena, &res), STATUS_OK);
    EXPECT_EQ(res.count, 0u);
    EXPECT_EQ(textrsc_find(&res, 1), nullptr);
}

TEST_F(TextRsc, BrokenDirectoriesAreMalformed)
{
    // With size 18 the body starts at 20, so offset 19 still lies in the directory; with 2 body
    // bytes the file ends at 22, so 23 lies past it.
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"empty file", {}},
        {"one byte", {6}},
        {"size 0", directory(0, {}, 4)},
        {"size not a multiple of 6", directory(8, {{0xFFFF, 10}}, 0)},
        {"no end entry within the directory", directory(12, {{1, 14}, {2, 15}}, 4)},
        {"end entry only after the directory's size", directory(6, {{1, 8}, {0xFFFF, 9}}, 4)},
        {"directory runs past the file", Bytes{18, 0, 1, 0}},
        {"ids equal", directory(18, {{4, 20}, {4, 21}, {0xFFFF, 22}}, 2)},
        {"ids falling", directory(18, {{5, 20}, {4, 21}, {0xFFFF, 22}}, 2)},
        {"first offset inside the directory", directory(18, {{1, 19}, {2, 21}, {0xFFFF, 22}}, 2)},
        {"offsets falling", directory(18, {{1, 21}, {2, 20}, {0xFFFF, 22}}, 2)},
        {"offset past the file", directory(18, {{1, 20}, {2, 21}, {0xFFFF, 23}}, 2)},
        {"end offset before the last record", directory(18, {{1, 20}, {2, 22}, {0xFFFF, 21}}, 2)},
    };
    for (const Case &c : cases) {
        // Starts with junk so that the checks below prove a failed parse resets both fields. The
        // pointer is compared, never followed.
        TextResource res = {(TextRecord *)1, 9};
        EXPECT_EQ(textrsc_parse(c.file.data(), c.file.size(), &arena, &res), STATUS_MALFORMED_DATA) << c.what;
        EXPECT_EQ(res.records, nullptr) << c.what;
        EXPECT_EQ(res.count, 0u) << c.what;
    }
}

static std::string utf8_of(Arena *arena, const std::string &bytes)
{
    TextRecord r = {1, (const u8 *)bytes.data(), bytes.size()};
    TextResource res = {&r, 1};
    const char *s = textrsc_to_utf8(&res, &r, arena);
    // A std::string must not be built from a null pointer, so a failed conversion shows up as text
    // in the comparison.
    return s ? s : "(null)";
}

TEST_F(TextRsc, ControlBytesAreShownAndLineBreaksKept)
{
    struct {
        // Strings with a length, because one input contains a zero byte that would end a C string.
        std::string in, out;
    } cases[] = {
        {"a\tb\r\nc", "a\tb\r\nc"},
        {"one\xFCtwo\xFDthree", "one\ntwo\nthree"},
        {"x\xFA\x01y", "x{FA:01}y"},
        {"\xFA\xFA\xFA", "{FA:FA}{FA}"},  // a pair at the end lacks its argument
        {std::string("\x00\x01\x1F\xF0\xFB\xFE\xFF", 7), "{00}{01}{1F}{F0}{FB}{FE}{FF}"},
        {"caf\xE9 \x80 \x92", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x99"},
        {"\xEF", "\xC3\xAF"},
    };
    for (auto &c : cases) EXPECT_EQ(utf8_of(&arena, c.in), c.out) << c.in;
    EXPECT_EQ(textrsc_to_utf8(nullptr, nullptr, &arena), nullptr);
}

TEST_F(TextRsc, EveryDefinedTextByteMatchesIconv)
{
    if (system("command -v iconv >/dev/null 2>&1") != 0) GTEST_SKIP() << "iconv is not on PATH";
    // The bytes converted as text: TAB, LF, CR and 32..239 less the five
    // that Windows-1252 leaves undefined.
    std::string bytes = "\t\n\r";
    for (int b = 32; b <= 239; b++) {
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) bytes += (char)b;
    }
    TempDir dir;
    write_file(dir.file("in"), bytes);
    std::string command = "iconv -f WINDOWS-1252 -t UTF-8 '" + dir.file("in") + "' > '" + dir.file("out") + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    EXPECT_EQ(utf8_of(&arena, bytes), read_file(dir.file("out")));
}

TEST_F(TextRsc, DemoInstallationTextsParse)
{
    // The file's bytes get their own arena, freed last because the records still point into them.
    Arena files;
    arena_init(&files, 0);
    u8 *data = nullptr;
    u64 size = 0;
    ASSERT_EQ(file_read_all(VM_DEMO_DIR "/GAMEDATA/TEXT.RSC", &files, &data, &size), STATUS_OK);
    TextResource res;
    ASSERT_EQ(textrsc_parse(data, size, &arena, &res), STATUS_OK);
    EXPECT_GE(res.count, 3u);
    const TextRecord *first = textrsc_find(&res, 1);
    ASSERT_NE(first, nullptr);
    // Fourteen characters are the 13 of the title plus its line break, so the break's conversion
    // is checked too.
    EXPECT_EQ(std::string(textrsc_to_utf8(&res, first, &arena)).substr(0, 14), "THE GATEHOUSE\n");
    arena_free(&files);
}
