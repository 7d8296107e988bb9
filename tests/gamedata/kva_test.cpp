// KVA archives: opening and its refusals, finding entries by name and by
// number, reading stored and compressed entries (ours and an independent
// encoder's), and the demo installation's archive set in both its forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fs/install.h"
#include "gamedata/kva.h"
#include "kva_writer.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// An archive over bytes that the fixture keeps alive.
struct MemoryArchive {
    // Holds a copy because the memory stream reads from these bytes for as long as the archive is
    // open.
    std::vector<u8> bytes;
    KvaArchive *archive = nullptr;
    // Call once per object: a second call would replace the bytes under the first archive and lose
    // its pointer. The stream handle is passed on to kva_open and not kept here.
    Status open(const std::vector<u8> &b)
    {
        bytes = b;
        ReadStream *s = nullptr;
        EXPECT_EQ(stream_open_memory(bytes.data(), bytes.size(), &s), STATUS_OK);
        return kva_open(s, &archive);
    }
    // The body runs before the members are destroyed, so the archive closes while its bytes still
    // exist. After a refused open the pointer is null, and kva_close is called with it all the
    // same.
    ~MemoryArchive() { kva_close(archive); }
};

// Low byte first, and bits above 16 are dropped: 0x8001 becomes 01 80.
std::vector<u8> le16(u32 v)
{
    return {(u8)v, (u8)(v >> 8)};
}

std::vector<u8> cat(std::vector<std::vector<u8>> parts)
{
    std::vector<u8> all;
    for (auto &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One 18-byte directory entry: a 12-byte name padded with zeros, 16-bit flags, then the size as
// two 16-bit halves, low half first. A name may have at most 12 characters, since the copy is not
// checked. No offset is stored; where an entry starts follows from the sizes of those before it.
std::vector<u8> named_dir_entry(const char *name, u16 flags, u32 size)
{
    std::vector<u8> e(12, 0);
    memcpy(e.data(), name, strlen(name));
    return cat({e, le16(flags), le16(size & 0xFFFF), le16(size >> 16)});
}

// Reads an entry into a private arena and returns a copy, because the arena is freed before
// returning. A failed read gives an empty string along with a test failure.
std::string read_entry(KvaArchive *a, const KvaEntry *e)
{
    Arena arena;
    arena_init(&arena, 0);
    u8 *buf = nullptr;
    u64 len = 0;
    Status st = kva_read(a, e, &arena, &buf, &len);
    // EXPECT and not ASSERT, since an ASSERT returns from the function without a value and so does
    // not compile in one that returns a string.
    EXPECT_EQ(st, STATUS_OK);
    std::string s = buf ? std::string((const char *)buf, len) : "";
    if (buf) {
        // kva_read must put a zero byte just after the data, not counted in the length, so that
        // text entries can be used as C strings.
        EXPECT_EQ(buf[len], 0);
    }
    arena_free(&arena);
    return s;
}

std::vector<u8> bytes(const std::string &s)
{
    return std::vector<u8>(s.begin(), s.end());
}

}  // namespace

// A file is a 16-bit entry count, a 16-bit kind, the data and then the directory at the end. Three
// named entries need 54 bytes of directory, but that file has 18 after its header. A size of
// 0xFFFFFFFF added to the start at 4 would wrap to 3 in 32 bits and seem to fit, so the check
// needs wider arithmetic. An unknown kind is reported as unsupported, not as malformed.
TEST(Kva, OpeningRefusesWhatDoesNotFit)
{
    struct Case {
        const char *what;
        std::vector<u8> file;
        Status status;
        u32 entries;
    } cases[] = {
        {"no entries, 4 bytes", cat({le16(0), le16(0x100)}), STATUS_OK, 0},
        {"3 bytes", {0, 0, 1}, STATUS_MALFORMED_DATA, 0},
        {"kind 0x300", cat({le16(0), le16(0x300)}), STATUS_UNSUPPORTED, 0},
        {"directory larger than the file", cat({le16(3), le16(0x100), named_dir_entry("A", 0, 0)}),
         STATUS_MALFORMED_DATA, 0},
        {"entry running into the directory",
         cat({le16(1), le16(0x100), {1, 2, 3}, named_dir_entry("A", 0, 4)}), STATUS_MALFORMED_DATA, 0},
        {"entry size near 2^32", cat({le16(1), le16(0x100), named_dir_entry("A", 0, 0xFFFFFFFF)}),
         STATUS_MALFORMED_DATA, 0},
        {"numbered, one entry", cat({le16(1), le16(0x200), {7, 7}, le16(0x8001), le16(0), le16(2), le16(0)}),
         STATUS_OK, 1},
    };
    for (const Case &c : cases) {
        MemoryArchive m;
        EXPECT_EQ(m.open(c.file), c.status) << c.what;
        // The pointer is set exactly when opening succeeds, so callers have nothing to close after
        // a refusal.
        EXPECT_EQ(m.archive != nullptr, c.status == STATUS_OK) << c.what;
        if (m.archive) {
            EXPECT_EQ(m.archive->entry_count, c.entries) << c.what;
        }
    }
}

TEST(Kva, UnaccountedBytesBeforeTheDirectoryAreAWarning)
{
    MemoryArchive m;
    // The header and "abc" end at byte 7, and the 18-byte directory of this 35-byte file starts at
    // 17, which leaves the 10 bytes named in the warning. A gap is tolerated, whereas an entry
    // that overlaps the directory is refused.
    std::vector<u8> file = cat({le16(1), le16(0x100), bytes("abc"), std::vector<u8>(10, 0xEE),
                                named_dir_entry("A.TXT", 0, 3)});
    // Capturing starts right before the open because the warning is written to stderr during it.
    testing::internal::CaptureStderr();
    ASSERT_EQ(m.open(file), STATUS_OK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("KVA: 10 unaccounted bytes before directory"), std::string::npos) << err;
    EXPECT_EQ(read_entry(m.archive, kva_find_name(m.archive, "a.txt")), "abc");
}

TEST(Kva, NamedArchiveFindsAndReadsStoredAndCompressedEntries)
{
    std::string big;
    // The lines repeat after 37 rounds, so the text compresses well; the later check that the
    // stored size is smaller depends on that.
    for (int i = 0; big.size() < 9000; i++) big += "stanza " + std::to_string(i % 37) + " of the song\n";
    // The first name fills its 12 bytes and leaves no NUL in the directory, so the reader must add
    // one. The two empty entries, stored and compressed, must both read as nothing, and the
    // repeated song.txt settles which duplicate a lookup returns.
    std::vector<KvaWriterEntry> entries = {
        {"TWELVECHARS1", 0, bytes("twelve"), false},
        {"song.txt", 0, bytes(big), true},
        {"Empty.bin", 0, {}, false},
        {"EmptyZ.bin", 0, {}, true},
        {"song.txt", 0, bytes("second of the name"), false},
    };
    MemoryArchive m;
    ASSERT_EQ(m.open(kva_write(0x100, entries)), STATUS_OK);
    ASSERT_EQ(m.archive->entry_count, 5u);
    EXPECT_EQ(m.archive->kind, KVA_KIND_NAMED);

    const KvaEntry *twelve = kva_find_name(m.archive, "twelvechars1");
    ASSERT_NE(twelve, nullptr);
    EXPECT_STREQ(twelve->name, "TWELVECHARS1");
    // The data of the first entry starts straight after the 4-byte header.
    EXPECT_EQ(twelve->offset, 4u);
    EXPECT_EQ(read_entry(m.archive, twelve), "twelve");

    const KvaEntry *song = kva_find_name(m.archive, "SONG.TXT");
    ASSERT_EQ(song, &m.archive->entries[1]) << "the first of two equal names wins";
    EXPECT_TRUE(song->flags & KVA_ENTRY_LZSS);
    EXPECT_LT(song->size, big.size());
    EXPECT_EQ(read_entry(m.archive, song), big);
    EXPECT_EQ(read_entry(m.archive, kva_find_name(m.archive, "empty.BIN")), "");
    EXPECT_EQ(read_entry(m.archive, kva_find_name(m.archive, "emptyz.bin")), "");
    EXPECT_EQ(kva_find_name(m.archive, "song"), nullptr);
    EXPECT_EQ(kva_find_number(m.archive, 0), nullptr) << "a named archive has no numbers";

    // The raw read gives the stored bytes unexpanded.
    Arena arena;
    arena_init(&arena, 0);
    u8 *raw = nullptr;
    u64 raw_len = 0;
    ASSERT_EQ(kva_read_raw(m.archive, song, &arena, &raw, &raw_len), STATUS_OK);
    // The raw length is the size in the directory, while kva_read reports the expanded length.
    EXPECT_EQ(raw_len, song->size);
    arena_free(&arena);
}

TEST(Kva, NumberedArchiveComparesSixteenBitNumbers)
{
    std::vector<KvaWriterEntry> entries = {
        {"", 1, bytes("one"), false},
        {"", 0x8001, bytes("high"), true},
    };
    MemoryArchive m;
    ASSERT_EQ(m.open(kva_write(0x200, entries)), STATUS_OK);
    EXPECT_EQ(read_entry(m.archive, kva_find_number(m.archive, 0x8001)), "high");
    EXPECT_EQ(read_entry(m.archive, kva_find_number(m.archive, 1)), "one");
    EXPECT_EQ(kva_find_number(m.archive, 2), nullptr);
    EXPECT_EQ(kva_find_name(m.archive, ""), &m.archive->entries[0]) << "numbered entries have empty names";
}

TEST(Kva, ACompressedEntryEndingInAFlagByteDecodesWhatCameBefore)
{
    // Two literals, then a flag byte with nothing after it.
    std::vector<u8> stored = {0x03, 'h', 'i', 0xFF};
    // The flags value 0x100 marks the entry as compressed and its size of 4 takes in the final
    // 0xFF. The two lowest bits of 0x03 stand for the literals h and i. Running out of input after
    // them must end the decoding without an error.
    std::vector<u8> file = cat({le16(1), le16(0x100), stored, named_dir_entry("T", 0x100, 4)});
    MemoryArchive m;
    ASSERT_EQ(m.open(file), STATUS_OK);
    EXPECT_EQ(read_entry(m.archive, &m.archive->entries[0]), "hi");
}

TEST(Kva, ReadsWhatAnIndependentEncoderWrote)
{
    // Debian's python3-lzss writes this archive's LZSS form; it is used as an
    // encoder only.
    TempDir dir;
    // A fixed seed gives the same bytes on each run. The random payload is nearly all literals,
    // while the repetitive one exercises back references.
    std::mt19937 rng(7);
    std::string random(20000, 0), repetitive;
    for (char &c : random) c = (char)rng();
    for (int i = 0; repetitive.size() < 50000; i++) repetitive += "row " + std::to_string(i % 50) + ": " + std::string(i % 23, '=') + "\n";
    std::vector<KvaWriterEntry> entries;
    for (auto [name, payload] : {std::pair{"RANDOM.BIN", random}, std::pair{"REPEAT.TXT", repetitive}}) {
        write_file(dir.file("in"), payload);
        ProgramResult r = run_program(
            "/usr/bin/python3",
            {"-c", "import lzss, sys; open(sys.argv[2], 'wb').write(lzss.compress(open(sys.argv[1], 'rb').read()))",
             dir.file("in"), dir.file("out")},
            {}, 60);
        ASSERT_EQ(r.exit_code, 0) << "python3-lzss is needed (scripts/deps.sh test): " << r.err;
        std::string packed = read_file(dir.file("out"));
        // The worst case is one flag byte for each eight literals: 20000 random bytes may grow by
        // 2500 and must stay below 22502.
        ASSERT_LT(packed.size(), payload.size() + payload.size() / 8 + 2);
        entries.push_back({name, 0, bytes(packed), false});
    }
    // Stored as given, with the compressed flag set by hand.
    std::vector<u8> file = kva_write(0x100, entries);
    // The directory is the last 36 bytes, two entries of 18. In an entry the flags take bytes 12
    // and 13, low byte first, so 0x01 in byte 13 sets 0x100, the compressed flag.
    size_t dir_at = file.size() - 2 * 18;
    for (int i = 0; i < 2; i++) file[dir_at + i * 18 + 13] = 0x01;
    MemoryArchive m;
    ASSERT_EQ(m.open(file), STATUS_OK);
    EXPECT_EQ(read_entry(m.archive, kva_find_name(m.archive, "random.bin")), random);
    EXPECT_EQ(read_entry(m.archive, kva_find_name(m.archive, "repeat.txt")), repetitive);
}

// Every archive of the demo installation opens through the file system and
// reads the same from the plain folder and from the CD image form.
TEST(Kva, DemoArchivesReadTheSameFromTheFolderAndTheImage)
{
    static const char *const ARCHIVES[] = {"GAMEDATA/3D.KVA", "GAMEDATA/KVI.KVA",  "GAMEDATA/KV6.KVA", "GAMEDATA/TXT.KVA",
                                           "GAMEDATA/FLC.KVA", "gamedata/vanth.snd", "waves.kva"};
    InstallInfo plain_info, cd_info;
    ASSERT_EQ(install_detect(VM_DEMO_DIR, &plain_info), STATUS_OK);
    ASSERT_EQ(install_detect(VM_DEMO_DIR "-cd", &cd_info), STATUS_OK);
    ASSERT_TRUE(cd_info.has_cd_image);
    Vfs plain, cd;
    vfs_init(&plain);
    vfs_init(&cd);
    CdImage *none = nullptr, *image = nullptr;
    ASSERT_EQ(install_mount_data(&plain_info, &plain, &none), STATUS_OK);
    ASSERT_EQ(install_mount_data(&cd_info, &cd, &image), STATUS_OK);
    ASSERT_NE(image, nullptr);
    // A loose copy on disk would make it unclear whether the second mount had read from the image
    // at all.
    EXPECT_FALSE(std::filesystem::exists(VM_DEMO_DIR "-cd/GAMEDATA/TXT.KVA")) << "the archives live in the image";
    int compressed = 0;
    for (const char *name : ARCHIVES) {
        KvaArchive *a = nullptr, *b = nullptr;
        ASSERT_EQ(kva_open_path(&plain, name, &a), STATUS_OK) << name;
        ASSERT_EQ(kva_open_path(&cd, name, &b), STATUS_OK) << name;
        ASSERT_GT(a->entry_count, 0u) << name;
        // Must hold before the loop below, which uses the first archive's index on the second
        // one's entries.
        ASSERT_EQ(a->entry_count, b->entry_count) << name;
        for (u32 i = 0; i < a->entry_count; i++) {
            // Counted so the test can insist that at least one entry went through the decoder;
            // otherwise the comparison might cover plain copies alone.
            compressed += (a->entries[i].flags & KVA_ENTRY_LZSS) != 0;
            EXPECT_EQ(read_entry(a, &a->entries[i]), read_entry(b, &b->entries[i])) << name << " " << i;
        }
        kva_close(a);
        kva_close(b);
    }
    EXPECT_GT(compressed, 0);
    KvaArchive *txt = nullptr;
    ASSERT_EQ(kva_open_path(&cd, "GAMEDATA/TXT.KVA", &txt), STATUS_OK);
    const KvaEntry *welcome = kva_find_name(txt, "welcome.txt");
    ASSERT_NE(welcome, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the text free.
    EXPECT_EQ(read_entry(txt, welcome).rfind("Welcome to the gatehouse.", 0), 0u);
    kva_close(txt);
    vfs_free(&plain);
    vfs_free(&cd);
    // Closed last, after the file system that has its data mounted from it.
    cdimage_close(image);
}
