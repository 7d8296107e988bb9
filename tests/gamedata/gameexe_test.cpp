// The executable loader over small images made with the LE writer: how the
// header is found and checked, how pages and zero pages fill the objects,
// every fixup kind with its counter, and malformed structures.
#include "gamedata/gameexe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "le_writer.h"
#include "support/temp_dir.h"

namespace {

// Pages of 512 bytes keep the images small while still giving an object several pages to cross.
// The two bases lie far apart and have a zero low half, so a patched 32-bit value shows which
// object it points into, and a 16-bit one is just the offset.
constexpr u32 PAGE = 512;
constexpr u32 BASE1 = 0x10000;
constexpr u32 BASE2 = 0x40000;

// Two objects: a code object of two full pages and a data object of two
// pages whose last one is short (the module's last page).
LeImageDesc small_image()
{
    LeImageDesc image{};
    image.page_size = PAGE;
    image.mz_stub = true;
    image.eip_object = 1;
    image.eip = 0x24;
    image.esp_object = 2;
    image.esp = 0x300;
    // 1024 bytes fill the code object's two pages; 512 + 88 = 600 leave 88 for the data object's
    // second page. Each byte follows from its index, so a test can work out the expected content
    // without keeping a copy.
    std::vector<u8> code(2 * PAGE), data(PAGE + 88);
    for (size_t i = 0; i < code.size(); i++) code[i] = (u8)(i * 7 + 1);
    for (size_t i = 0; i < data.size(); i++) data[i] = (u8)(i * 3 + 2);
    image.objects.push_back({0, BASE1, 0x2005, code, 0, {}});
    image.objects.push_back({0x400, BASE2, 0x2003, data, 0, {}});
    return image;
}

// Keeps the arena together with the image loaded through it, so the arena lives as long as a test
// reads exe. Tests that compare two images use two of these.
struct Loaded {
    Arena arena;
    GameExe exe;
    Status status;
    Loaded() { arena_init(&arena, 0); }
    ~Loaded() { arena_free(&arena); }
};

// Loads from an exact-size heap copy so any read past the end is caught.
Status load(Loaded *l, const std::vector<u8> &bytes)
{
    std::vector<u8> copy(bytes);
    // An empty file is passed as a null pointer with size 0. The copy is gone when this function
    // returns, yet the tests go on reading the objects, so the loaded image must not point into
    // the file's bytes.
    l->status = gx_load_le(copy.empty() ? nullptr : copy.data(), copy.size(), &l->arena, &l->exe);
    return l->status;
}

// Puts the value together byte by byte, low byte first, so p needs no alignment and the host's
// byte order doesn't matter. Four bytes must be readable at p.
u32 u32_at(const u8 *p)
{
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// Overwrites four bytes in place, low byte first. The vector doesn't grow, so at + 4 must not
// exceed its size.
void put32(std::vector<u8> &b, u64 at, u32 v)
{
    for (u32 i = 0; i < 4; i++) b[at + i] = (u8)(v >> (8 * i));
}

}  // namespace

TEST(GameExe, LoadsObjectsPagesAndHeaderFields)
{
    LeLayout layout;
    std::vector<u8> bytes = le_write(small_image(), &layout);
    Loaded l;
    ASSERT_EQ(load(&l, bytes), STATUS_OK);
    const GameExe &e = l.exe;
    EXPECT_EQ(e.le_offset, layout.le_offset);
    EXPECT_EQ(e.page_size, PAGE);
    // Page numbers start at 1 and run on through the module: the code object has 1 and 2, the data
    // object 3 and 4. That is why the data object's first page is 3 below.
    EXPECT_EQ(e.page_count, 4u);
    EXPECT_EQ(e.object_count, 2u);
    // The entry is a full address, object 1's base plus eip: 0x10000 + 0x24 = 0x10024. The stack
    // pointer stays an offset next to its object number.
    EXPECT_EQ(e.entry_address, BASE1 + 0x24);
    EXPECT_EQ(e.esp_object, 2u);
    EXPECT_EQ(e.esp, 0x300u);
    const GameExeObject &code = e.objects[0], &data = e.objects[1];
    EXPECT_EQ(code.base, BASE1);
    EXPECT_EQ(code.first_page, 1u);
    EXPECT_EQ(code.size, 2 * PAGE);
    EXPECT_EQ(data.first_page, 3u);
    // The loaded size counts whole pages, so 600 bytes of data give 1024.
    EXPECT_EQ(data.loaded_size, 2 * PAGE);
    EXPECT_EQ(data.size, 2 * PAGE);  // the loaded size, above the virtual size
    EXPECT_EQ((uintptr_t)data.data % 16, 0u);
    for (u32 i = 0; i < 2 * PAGE; i++) ASSERT_EQ(code.data[i], (u8)(i * 7 + 1)) << i;
    // The short last page: its 88 bytes, then zeros up to the page's end.
    for (u32 i = 0; i < PAGE + 88; i++) ASSERT_EQ(data.data[i], (u8)(i * 3 + 2)) << i;
    for (u32 i = PAGE + 88; i < 2 * PAGE; i++) ASSERT_EQ(data.data[i], 0) << i;
}

TEST(GameExe, BufferIsTheLargerOfVirtualAndLoadedSize)
{
    LeImageDesc image = small_image();
    // With 5000 virtual bytes over 1024 loaded ones, the virtual size decides the buffer. The
    // object added next has no pages, so its 0x3000 bytes come from the virtual size alone.
    image.objects[1].virtual_size = 5000;
    image.objects.push_back({0x3000, 0x80000, 0, {}, 0, {}});  // no pages: all virtual
    Loaded l;
    ASSERT_EQ(load(&l, le_write(image, nullptr)), STATUS_OK);
    EXPECT_EQ(l.exe.objects[1].size, 5000u);
    EXPECT_EQ(l.exe.objects[1].loaded_size, 2 * PAGE);
    EXPECT_EQ(l.exe.objects[2].size, 0x3000u);
    EXPECT_EQ(l.exe.objects[2].loaded_size, 0u);
    // The last byte of the buffer must be readable and zero although no page was ever copied
    // there.
    EXPECT_EQ(l.exe.objects[2].data[0x2FFF], 0);
}

TEST(GameExe, FindsTheHeaderBehindAStubOrAtTheStart)
{
    LeImageDesc bare = small_image();
    bare.mz_stub = false;
    Loaded a;
    EXPECT_EQ(load(&a, le_write(bare, nullptr)), STATUS_OK);
    EXPECT_EQ(a.exe.le_offset, 0u);

    std::vector<u8> stubbed = le_write(small_image(), nullptr);
    // The stub keeps the LE header's offset as a 32-bit value in bytes 60 to 63. The cases point
    // it past the end or into the stub itself, and a file of 63 bytes is one too short to hold it.
    struct Case {
        const char *what;
        std::vector<u8> bytes;
    } cases[] = {
        {"offset at 60 past the end", [&] { auto b = stubbed; put32(b, 60, (u32)b.size() + 10); return b; }()},
        {"offset at 60 on something else", [&] { auto b = stubbed; put32(b, 60, 4); return b; }()},
        {"neither MZ nor LE", [&] { auto b = stubbed; b[0] = 'Z'; return b; }()},
        {"short file without LE", std::vector<u8>(stubbed.begin(), stubbed.begin() + 63)},
        {"LE header cut short", std::vector<u8>(stubbed.begin(), stubbed.begin() + 0x80 + 100)},
        {"empty", {}},
    };
    for (const Case &c : cases) {
        Loaded l;
        EXPECT_EQ(load(&l, c.bytes), STATUS_MALFORMED_DATA) << c.what;
        // A refused file must leave no object table behind, whatever stage the load had reached.
        EXPECT_EQ(l.exe.objects, nullptr) << c.what;
    }
}

TEST(GameExe, ChecksPageSizeLastPageAndObjectCount)
{
    LeLayout layout;
    std::vector<u8> good = le_write(small_image(), &layout);
    u32 le = layout.le_offset;
    // Fields are byte offsets from the start of the LE header: 40 is the page size, 44 the size of
    // the last page, 68 the object count. The last page really has 88 bytes, so 87 still loads, 89
    // asks for one byte too many, and PAGE + 1 is more than a page can hold.
    struct Case {
        u32 field, value;
        Status expected;
    } cases[] = {
        {40, 3000, STATUS_MALFORMED_DATA}, {40, 256, STATUS_MALFORMED_DATA}, {40, 131072, STATUS_MALFORMED_DATA},
        {44, PAGE + 1, STATUS_MALFORMED_DATA}, {68, 0, STATUS_MALFORMED_DATA}, {68, 257, STATUS_MALFORMED_DATA},
        {44, 87, STATUS_OK}, {44, 89, STATUS_MALFORMED_DATA},
    };
    for (const Case &c : cases) {
        std::vector<u8> b = good;
        put32(b, le + c.field, c.value);
        Loaded l;
        EXPECT_EQ(load(&l, b), c.expected) << c.field << "=" << c.value;
    }

    LeImageDesc big = small_image();
    // With pages of 4096 the 600 data bytes fit in one page, and that page's full size outweighs
    // the virtual size of 0x400.
    big.page_size = 4096;
    Loaded l;
    EXPECT_EQ(load(&l, le_write(big, nullptr)), STATUS_OK);
    EXPECT_EQ(l.exe.objects[1].size, 4096u);
}

TEST(GameExe, PageMapKinds)
{
    LeLayout layout;
    std::vector<u8> good = le_write(small_image(), &layout);
    // A map entry is four bytes, a three-byte page number and then the kind. Kinds 2 and 3 stand
    // for pages of zeros; the other kinds tried here are refused as unsupported, and so is a kind
    // 0 entry whose page number is 0.
    struct Case {
        u8 kind;
        bool zero_number;
        Status expected;
    } cases[] = {
        {2, false, STATUS_OK}, {3, false, STATUS_OK}, {1, false, STATUS_UNSUPPORTED}, {4, false, STATUS_UNSUPPORTED},
        {0, true, STATUS_UNSUPPORTED},
    };
    for (const Case &c : cases) {
        std::vector<u8> b = good;
        u64 entry = layout.page_map + 1 * 4;  // the code object's second page
        b[entry + 3] = c.kind;
        if (c.zero_number) b[entry] = b[entry + 1] = b[entry + 2] = 0;
        Loaded l;
        ASSERT_EQ(load(&l, b), c.expected) << (int)c.kind;
        // A refused image has no objects to look into, so the checks below are for loaded ones
        // only.
        if (c.expected != STATUS_OK) continue;
        const GameExeObject &code = l.exe.objects[0];
        // The byte just before the zero page must keep its pattern value, (511 * 7 + 1) & 0xFF =
        // 250, so the zeros start exactly at the page boundary.
        EXPECT_EQ(code.data[PAGE - 1], (u8)((PAGE - 1) * 7 + 1));
        for (u32 i = PAGE; i < 2 * PAGE; i++) ASSERT_EQ(code.data[i], 0) << i;
    }
}

TEST(GameExe, PagesAreFoundByTheirNumberInTheMap)
{
    LeLayout layout;
    std::vector<u8> b = le_write(small_image(), &layout);
    // The code object's two pages swapped in the map.
    b[layout.page_map + 2] = 2;
    // The page number is stored high byte first, so its low byte is the third of the entry.
    // Writing 2 and 1 there is enough to exchange the two pages.
    b[layout.page_map + 4 + 2] = 1;
    Loaded l;
    ASSERT_EQ(load(&l, b), STATUS_OK);
    EXPECT_EQ(l.exe.objects[0].data[0], (u8)(PAGE * 7 + 1));
    EXPECT_EQ(l.exe.objects[0].data[PAGE], 1);
}

// One fixup and its whole effect: which bytes of object 1 change, their new little-endian value,
// and the one counter that goes up. With bytes at 0 nothing may be written.
struct FixupCase {
    const char *what;
    u8 kind;
    u32 at;             // in object 1
    u32 target_object;  // 1-based
    u32 target_offset;
    u32 bytes;          // bytes expected to change
    u32 expected;       // their new value
    u32 GameExe::*counter;
};

TEST(GameExe, AppliesEachInternalFixupKindAndCountsIt)
{
    // Narrow kinds store the low part of the target address: 0x40000 + 0x1234 = 0x41234 gives
    // 0x1234 in 16 bits, and 0x4007F gives 0x7F in a byte. The self-relative value counts from the
    // end of its own four bytes, 512 - (256 + 4) = 252, and the object's base cancels out.
    const FixupCase cases[] = {
        {"32-bit offset", 7, 0x40, 2, 16, 4, BASE2 + 16, &GameExe::offset32_fixups},
        {"16:32 pointer: offset part only", 6, 0x40, 2, 0x1234, 4, BASE2 + 0x1234, &GameExe::far32_fixups},
        {"16-bit offset", 5, 0x40, 2, 0x1234, 2, (BASE2 + 0x1234) & 0xFFFF, &GameExe::offset16_fixups},
        {"16:16 pointer: offset part only", 3, 0x40, 2, 0x10, 2, 0x0010, &GameExe::far16_fixups},
        {"byte", 0, 0x40, 2, 0x7F, 1, 0x7F, &GameExe::byte_fixups},
        {"self-relative", 8, 256, 1, 512, 4, 252, &GameExe::relative32_fixups},
        {"selector: nothing written", 2, 0x40, 2, 0, 0, 0, &GameExe::selector_fixups},
        {"kind without size", 4, 0x40, 2, 0x10, 0, 0, &GameExe::skipped_fixups},
    };
    // Must list every counter that the cases name, because the loop at the end compares each one
    // with the case's own to find an image counted under the wrong kind.
    u32 GameExe::*counters[] = {&GameExe::offset32_fixups, &GameExe::relative32_fixups, &GameExe::offset16_fixups,
                                &GameExe::far32_fixups,    &GameExe::far16_fixups,      &GameExe::byte_fixups,
                                &GameExe::selector_fixups, &GameExe::skipped_fixups};
    for (const FixupCase &c : cases) {
        LeImageDesc image = small_image();
        image.fixups.push_back(le_internal_fixup(image, 1, c.at, c.kind, c.target_object, c.target_offset));
        // The same image is loaded without and with the fixup, so any difference between the two
        // comes from the fixup alone.
        Loaded plain, fixed;
        ASSERT_EQ(load(&plain, le_write(small_image(), nullptr)), STATUS_OK);
        ASSERT_EQ(load(&fixed, le_write(image, nullptr)), STATUS_OK) << c.what;
        const u8 *before = plain.exe.objects[0].data, *after = fixed.exe.objects[0].data;
        u32 value = 0;
        // When no bytes are expected to change the loop doesn't run, and the value stays 0 as the
        // case says.
        for (u32 i = 0; i < c.bytes; i++) value |= (u32)after[c.at + i] << (8 * i);
        EXPECT_EQ(value, c.expected) << c.what;
        // Nothing else in either object changed (selector parts included).
        for (u32 i = 0; i < 2 * PAGE; i++)
            if (i < c.at || i >= c.at + c.bytes) {
                ASSERT_EQ(after[i], before[i]) << c.what << " at " << i;
            }
        EXPECT_EQ(memcmp(fixed.exe.objects[1].data, plain.exe.objects[1].data, 2 * PAGE), 0) << c.what;
        for (u32 GameExe::*counter : counters)
            EXPECT_EQ(fixed.exe.*counter, counter == c.counter ? 1u : 0u) << c.what;
    }
}

TEST(GameExe, SourceListsAdditivesAndWideFields)
{
    LeImageDesc image = small_image();
    // One record, three sources, a 32-bit target offset, a 32-bit additive
    // and a 16-bit object number.
    LeFixupDesc f{1, 7 | 0x20, 0x10 | 0x04 | 0x20 | 0x40, {0x10, 0x20, (i16)(PAGE - 4)}, 2, 0x100, 0x10000};
    // In the source byte, 0x20 announces a list of sources. In the target flags, 0x04 adds an
    // additive, 0x10 makes the target offset 32 bits wide, 0x20 does the same for the additive,
    // and 0x40 widens the object number to 16 bits. The last source, 508, fills the final four
    // bytes of page 1.
    image.fixups.push_back(f);
    // A 16-bit additive on a 16-bit offset target.
    image.fixups.push_back({2, 7, 0x04, {0x8}, 2, 0x20, 3});
    Loaded l;
    ASSERT_EQ(load(&l, le_write(image, nullptr)), STATUS_OK);
    const u8 *code = l.exe.objects[0].data;
    // Target and additive are summed once per source: 0x40000 + 0x100 + 0x10000 = 0x50100 at all
    // three places.
    for (u32 at : {0x10u, 0x20u, PAGE - 4}) EXPECT_EQ(u32_at(code + at), BASE2 + 0x100 + 0x10000) << at;
    EXPECT_EQ(u32_at(code + PAGE + 8), BASE2 + 0x23);
    // Sources are counted, not records: three from the list and one from page 2.
    EXPECT_EQ(l.exe.offset32_fixups, 4u);
}

TEST(GameExe, NegativeSourceOffsets)
{
    // On a later page -2 patches the last two bytes of the previous page and
    // the first two of its own.
    LeImageDesc later = small_image();
    // Source offsets are signed and relative to their page. Page 2 starts at 512 in the object, so
    // -2 means bytes 510 to 513, and both pages must be in place before the patch.
    later.fixups.push_back({2, 7, 0, {-2}, 2, 0x10, 0});
    Loaded a;
    ASSERT_EQ(load(&a, le_write(later, nullptr)), STATUS_OK);
    EXPECT_EQ(u32_at(a.exe.objects[0].data + PAGE - 2), BASE2 + 0x10);

    LeImageDesc first = small_image();
    // On the first page the same offset would land before the object's start, so the whole image
    // is refused.
    first.fixups.push_back({1, 7, 0, {-2}, 2, 0x10, 0});
    Loaded b;
    EXPECT_EQ(load(&b, le_write(first, nullptr)), STATUS_MALFORMED_DATA);
}

TEST(GameExe, ImportedFixupsChangeNothingAndAreCounted)
{
    LeImageDesc image = small_image();
    image.fixups.push_back({1, 7, 0x01, {0x10}, 1, 5, 0});           // by ordinal, 16-bit
    image.fixups.push_back({1, 7, 0x01 | 0x80, {0x20}, 1, 5, 0});    // 8-bit ordinal
    image.fixups.push_back({1, 7, 0x01 | 0x10, {0x30}, 1, 5, 0});    // 32-bit ordinal
    // Module 300 doesn't fit in a byte, hence the 16-bit flag. Records on a page follow one
    // another directly, so a wrong length for any of these would misplace the next one.
    image.fixups.push_back({1, 7, 0x02 | 0x40, {0x40}, 300, 9, 0});  // by name, 16-bit module
    image.fixups.push_back({2, 7 | 0x20, 0x03 | 0x04, {0x10, 0x20}, 1, 0, 7});  // entry table, listed
    Loaded plain, l;
    ASSERT_EQ(load(&plain, le_write(small_image(), nullptr)), STATUS_OK);
    ASSERT_EQ(load(&l, le_write(image, nullptr)), STATUS_OK);
    EXPECT_EQ(memcmp(l.exe.objects[0].data, plain.exe.objects[0].data, 2 * PAGE), 0);
    // Four records with one source each, and a list of two: 4 + 2 = 6.
    EXPECT_EQ(l.exe.skipped_fixups, 6u);
    EXPECT_EQ(l.exe.offset32_fixups, 0u);
}

TEST(GameExe, MalformedStructuresAreRefused)
{
    LeLayout layout;
    LeImageDesc base = small_image();
    // The valid fixup gives the image a record, so the cases that damage the fixup tables start
    // from tables in real use.
    base.fixups.push_back(le_internal_fixup(base, 1, 0x40, 7, 2, 16));
    std::vector<u8> good = le_write(base, &layout);
    u32 le = layout.le_offset;
    // Takes an absolute file position, so header fields need le added, while positions from the
    // layout are used as they are.
    auto with = [&](u32 field, u32 value) {
        std::vector<u8> b = good;
        put32(b, field, value);
        return b;
    };
    // Builds a fresh image instead of patching bytes, for cases where the record is well formed
    // and only its source or target is out of range.
    auto fixup = [&](u32 at, u8 kind, u32 object) {
        LeImageDesc image = small_image();
        image.fixups.push_back(le_internal_fixup(image, 1, at, kind, object, 0));
        return le_write(image, nullptr);
    };
    LeImageDesc huge = small_image();
    // 0x4000000 bytes are 64 MiB of virtual size without any file data. The structure is valid, so
    // the answer is unsupported and not malformed.
    huge.objects.push_back({0x4000000, 0x900000, 0, {}, 0, {}});
    // Some numbers behind the cases: a page map 8 bytes before the end has room for two of its
    // four entries; three pages from page 3 would reach page 5 of 4. The fixup page table has one
    // entry more than there are pages, so its entry at 16 ends page 4's records. A four-byte
    // source at 1022 passes the object's 1024 bytes, and one at 1020 just fits.
    struct Case {
        const char *what;
        std::vector<u8> bytes;
        Status expected;
    } cases[] = {
        {"object table outside the file", with(le + 64, (u32)good.size()), STATUS_MALFORMED_DATA},
        {"object table offset that wraps", with(le + 64, 0xFFFFFFF0u), STATUS_MALFORMED_DATA},
        {"page map past the end", with(le + 72, (u32)good.size() - le - 8), STATUS_MALFORMED_DATA},
        {"page count past the page map", with(le + 20, 0x40000000), STATUS_MALFORMED_DATA},
        {"first page 0", with(layout.object_table + 12, 0), STATUS_MALFORMED_DATA},
        {"pages past the module's", with(layout.object_table + 24 + 16, 3), STATUS_MALFORMED_DATA},
        {"page outside the file", with(le + 128, (u32)good.size() - 600), STATUS_MALFORMED_DATA},
        {"fixup page table outside", with(le + 104, (u32)good.size()), STATUS_MALFORMED_DATA},
        {"fixup records outside", with(le + 108, (u32)good.size()), STATUS_MALFORMED_DATA},
        {"records end before they start", with(layout.fixup_pages + 4, 0xFFFFFFF0u), STATUS_MALFORMED_DATA},
        {"records end past the file", with(layout.fixup_pages + 16, 0x7FFFFFF0u), STATUS_MALFORMED_DATA},
        {"target object 0", fixup(0x40, 7, 0), STATUS_MALFORMED_DATA},
        {"target object past the table", fixup(0x40, 7, 3), STATUS_MALFORMED_DATA},
        {"source past the object", fixup(2 * PAGE - 2, 7, 2), STATUS_MALFORMED_DATA},
        {"source ending at the object's end", fixup(2 * PAGE - 4, 7, 2), STATUS_OK},
        {"image over the limit", le_write(huge, nullptr), STATUS_UNSUPPORTED},
    };
    for (const Case &c : cases) {
        Loaded l;
        EXPECT_EQ(load(&l, c.bytes), c.expected) << c.what;
        // Callers may rely on a count of 0 after any failure.
        if (c.expected != STATUS_OK) {
            EXPECT_EQ(l.exe.object_count, 0u) << c.what;
        }
    }
}

TEST(GameExe, RecordsCutShortAreMalformed)
{
    LeImageDesc image = small_image();
    image.fixups.push_back({1, 7 | 0x20, 0x10 | 0x04 | 0x20, {0x10, 0x20}, 2, 0x100, 0x10});
    LeLayout layout;
    std::vector<u8> good = le_write(image, &layout);
    // The second entry of the fixup page table is where page 1's records end. Page 1 holds a
    // single record, so this is also that record's length.
    u32 record_length = u32_at(good.data() + layout.fixup_pages + 4);
    ASSERT_GT(record_length, 2u);
    // Stops before the cut equals the whole length, since that would leave page 1 with no records
    // at all rather than a broken one.
    for (u32 cut = 1; cut < record_length; cut++) {
        std::vector<u8> b = good;
        // Page 1's records end early; page 2's start there.
        put32(b, layout.fixup_pages + 4, record_length - cut);
        Loaded l;
        EXPECT_EQ(load(&l, b), STATUS_MALFORMED_DATA) << cut;
    }
}

TEST(GameExe, EveryTruncationFailsCleanly)
{
    LeImageDesc image = small_image();
    image.fixups.push_back(le_internal_fixup(image, 1, 0x40, 7, 2, 16));
    image.fixups.push_back({1, 7, 0x01, {0x80}, 1, 5, 0});
    std::vector<u8> good = le_write(image, nullptr);
    // Covers each length from the empty file to one byte short. The loss of the very last byte
    // must be noticed too, and no prefix may load as a smaller image.
    for (size_t n = 0; n < good.size(); n++) {
        Loaded l;
        Status st = load(&l, std::vector<u8>(good.begin(), good.begin() + n));
        ASSERT_EQ(st, STATUS_MALFORMED_DATA) << n;
    }
}

// The numbers below describe the demo's own executable, so a change to its objects or fixups has
// to be matched here.
TEST(GameExe, TheDemoExecutableLoads)
{
    std::string bytes = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
    Loaded l;
    ASSERT_EQ(load(&l, std::vector<u8>(bytes.begin(), bytes.end())), STATUS_OK);
    const GameExe &e = l.exe;
    EXPECT_EQ(e.object_count, 4u);  // code, data, stack and the creatures' code strings
    EXPECT_NE(e.objects[0].base, e.le_offset);
    EXPECT_EQ(e.entry_address, e.objects[0].base + e.eip);
    // Its code carries one fixup of every kind, its data the table pointers.
    EXPECT_EQ(e.byte_fixups, 1u);
    EXPECT_EQ(e.selector_fixups, 1u);
    EXPECT_EQ(e.far16_fixups, 1u);
    EXPECT_EQ(e.offset16_fixups, 1u);
    EXPECT_EQ(e.far32_fixups, 1u);
    EXPECT_EQ(e.relative32_fixups, 1u);
    EXPECT_EQ(e.skipped_fixups, 3u);
    EXPECT_GT(e.offset32_fixups, 700u);
    // The code object's third page is a zero page.
    for (u32 i = 2 * e.page_size; i < 3 * e.page_size; i++) ASSERT_EQ(e.objects[0].data[i], 0) << i;
}
