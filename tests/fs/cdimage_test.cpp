// CD images: cue sheets, the three sector layouts, ISO 9660 lookups and
// reads, refusals of malformed directories, and agreement with the
// reference tools (genisoimage, isoinfo, bchunk).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fs/cdimage.h"
#include "iso_writer.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Copies by the string's length and not up to a terminator, so zero bytes inside binary test data
// survive.
std::vector<u8> bytes(const std::string &s)
{
    return std::vector<u8>(s.begin(), s.end());
}

void write_bytes(const std::string &path, const std::vector<u8> &b)
{
    write_file(path, std::string(b.begin(), b.end()));
}

// Keeps the low eight bits of each generator output. The same seed gives the same bytes on each
// run, which keeps failures repeatable. Zeros and line ends can turn up anywhere in the text, so
// compare it as a std::string and not as a C string.
std::string random_text(size_t n, u32 seed)
{
    std::mt19937 rng(seed);
    std::string s(n, 0);
    for (char &c : s) c = (char)rng();
    return s;
}

// The fixture's files, one of them spanning several sectors.
std::vector<IsoWriterFile> sample_files()
{
    // The names and sizes are repeated in the tests below, so change them together. BIG.BIN's 5000
    // bytes fill two sectors of 2048 and 904 bytes of a third, which covers a partly used last
    // sector; EMPTY.DAT covers an extent of length zero.
    return {
        {"GAMEDATA/LEVELS.TXT", bytes("l1.kv6 GATE 0 N xxxx none 1500 xxxx 0 256 0 The Gatehouse\r\n")},
        {"GAMEDATA/BIG.BIN", bytes(random_text(5000, 1))},
        {"GAMEDATA/EMPTY.DAT", {}},
        {"README.TXT", bytes("root file")},
    };
}

// Turns 2048-byte sectors into raw mode 2 ones of 2352. The sync pattern and address come from the
// mode 1 form, byte 15 becomes mode 2, and the data moves from offset 16 to 24. Bytes 16 to 23 and
// the 280 after the data stay zero.
std::vector<u8> raw_mode2(const std::vector<u8> &iso)
{
    std::vector<u8> raw = iso_to_raw_mode1(iso);
    std::vector<u8> out(raw.size(), 0);
    for (size_t s = 0; s < iso.size() / 2048; s++) {
        memcpy(&out[s * 2352], &raw[s * 2352], 16);
        out[s * 2352 + 15] = 2;
        memcpy(&out[s * 2352 + 24], &iso[s * 2048], 2048);
    }
    return out;
}

// Leaves closing the stream to the caller. The check is EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::string read_stream(ReadStream *s)
{
    std::string out(s->size, 0);
    EXPECT_EQ(stream_read_at(s, 0, out.data(), s->size), STATUS_OK);
    return out;
}

// Opens a path inside the image and reads it whole.
std::string read_in_image(CdImage *image, const char *path, Status *status = nullptr)
{
    ReadStream *s = nullptr;
    Status st = cdimage_open_file(image, path, &s);
    if (status) *status = st;
    // A failed open gives the same empty string as an empty file, so a caller that expects a
    // refusal has to pass `status` to tell them apart.
    if (st != STATUS_OK) return "";
    std::string out = read_stream(s);
    stream_close(s);
    return out;
}

// Offset of the directory record whose identifier is `name`.
size_t record_at(const std::vector<u8> &iso, const std::string &name)
{
    // The identifier starts 33 bytes into a record and its length is the byte before it. Checking
    // that byte as well keeps the name from matching inside a longer one: "README.TXT;1" counts
    // only after a 12. The first match wins.
    for (size_t i = 33; i + name.size() <= iso.size(); i++)
        if (memcmp(&iso[i], name.data(), name.size()) == 0 && iso[i - 1] == name.size()) return i - 33;
    // This failure is not fatal: the caller goes on with offset 0, but the test is still marked as
    // failed.
    ADD_FAILURE() << "no record " << name;
    return 0;
}

}  // namespace

TEST(CueToken, SplitsLikeASheetReader)
{
    // The capacity includes the terminating zero: with 5, "toolongtoken" is cut to "tool", and its
    // remaining letters are skipped so that the next token is "rest". A line end stops the reader
    // even inside a quote, which is why NEXT is not returned.
    struct Case {
        const char *line;
        u64 capacity;
        std::vector<std::string> tokens;
    } cases[] = {
        {"FILE \"my game.bin\" BINARY", 64, {"FILE", "my game.bin", "BINARY"}},
        {"  \tTRACK 01\tMODE1/2352\r\n", 64, {"TRACK", "01", "MODE1/2352"}},
        {"\"unterminated quote\r\nNEXT", 64, {"unterminated quote"}},
        {"toolongtoken rest", 5, {"tool", "rest"}},
        {"   \n", 64, {}},
        {"", 64, {}},
    };
    for (const Case &c : cases) {
        const char *cur = c.line;
        std::vector<std::string> got;
        char token[64];
        while (cue_next_token(&cur, token, c.capacity)) got.push_back(token);
        EXPECT_EQ(got, c.tokens) << c.line;
        const char *end = cur;
        EXPECT_FALSE(cue_next_token(&cur, token, c.capacity));
        EXPECT_EQ(cur, end) << "no token leaves the cursor where it was";
    }
}

TEST(CdImage, EverySectorLayoutReadsTheSameFiles)
{
    TempDir dir;
    std::vector<IsoWriterFile> files = sample_files();
    std::vector<u8> iso = iso_write("DEMO DISC", files);
    // An empty `ins` means that `bin_bytes` itself goes into game.ins; otherwise `ins` holds a
    // plain image or a cue sheet. The two sheets name their data file in another case than the
    // disk does, so they also cover the search for it.
    struct Case {
        const char *what;
        std::string ins;  // what "game.ins" holds
        std::string bin;  // another file beside it, if any
        std::vector<u8> bin_bytes;
        u32 sector_size, data_offset;
    } cases[] = {
        {"plain image as game.ins", std::string(iso.begin(), iso.end()), "", {}, 2048, 0},
        {"raw mode 1 image as game.ins", "", "", iso_to_raw_mode1(iso), 2352, 16},
        {"raw mode 2 behind a cue sheet", cue_write("Disc Image.BIN", "MODE2/2352"), "disc image.bin", raw_mode2(iso),
         2352, 24},
        {"raw mode 1 behind a cue sheet", cue_write("data/game.bin"), "DATA/GAME.BIN", iso_to_raw_mode1(iso), 2352, 16},
    };
    for (Case &c : cases) {
        // Clears the last case's files, so that a sheet cannot find a data file left over from the
        // row before. DATA is made again each time for the row that keeps its image there.
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path + "/DATA");
        if (c.ins.empty()) c.ins.assign(c.bin_bytes.begin(), c.bin_bytes.end());
        write_file(dir.file("game.ins"), c.ins);
        if (!c.bin.empty()) write_bytes(dir.file(c.bin), c.bin_bytes);

        CdImage *image = nullptr;
        // The name is game.ins in all four rows, so the layout has to be worked out from the
        // contents and not from the extension.
        ASSERT_EQ(cdimage_open(dir.file("game.ins").c_str(), &image), STATUS_OK) << c.what;
        EXPECT_EQ(image->sector_size, c.sector_size) << c.what;
        EXPECT_EQ(image->data_offset, c.data_offset) << c.what;
        EXPECT_STREQ(cdimage_volume_id(image), "DEMO DISC") << c.what;
        for (const IsoWriterFile &f : files)
            EXPECT_EQ(read_in_image(image, f.path.c_str()), std::string(f.data.begin(), f.data.end()))
                << c.what << " " << f.path;
        // Case, backslashes, and leading or doubled separators make no difference to a lookup.
        EXPECT_EQ(read_in_image(image, "gamedata\\levels.txt"), read_in_image(image, "//GameData//Levels.Txt"));
        cdimage_close(image);
    }
}

TEST(CdImage, LookupsStatsAndListings)
{
    std::vector<u8> iso = iso_write("V", sample_files());
    ReadStream *s = nullptr;
    ASSERT_EQ(stream_open_memory(iso.data(), iso.size(), &s), STATUS_OK);
    CdImage *image = nullptr;
    ASSERT_EQ(cdimage_open_stream(s, &image), STATUS_OK);

    struct Case {
        const char *path;
        Status status;
        bool is_folder;
        u64 size;
    } cases[] = {
        {"", STATUS_OK, true, 2048},
        {"gamedata", STATUS_OK, true, 2048},
        {"GAMEDATA/big.bin", STATUS_OK, false, 5000},
        {"GAMEDATA/LEVELS.TXT;1", STATUS_NOT_FOUND, false, 0},  // the version is not part of the name
        {"GAMEDATA/NOPE", STATUS_NOT_FOUND, false, 0},
        {"README.TXT/X", STATUS_NOT_FOUND, false, 0},  // a file is not a folder
        {"GAMEDATA/../README.TXT", STATUS_NOT_FOUND, false, 0},
        {"./README.TXT", STATUS_NOT_FOUND, false, 0},
        {"GAMEDATA/.", STATUS_NOT_FOUND, false, 0},
        {(std::string(256, 'A')).c_str(), STATUS_NOT_FOUND, false, 0},
    };
    // The last row's pointer comes from a temporary string that is gone once the table is built,
    // so it is replaced before the loop reads it. The index 9 must follow that row if rows are
    // added before it. At 256 letters the name is one longer than an identifier's single length
    // byte can express.
    std::string long_name(256, 'A');
    cases[9].path = long_name.c_str();
    for (const Case &c : cases) {
        // Both outputs start with values no matching answer has: the opposite flag, and a size of
        // 1 that is in no row. A lookup that left them unwritten would fail, also for the missing
        // paths, which must report false and 0.
        bool folder = !c.is_folder;
        u64 size = 1;
        EXPECT_EQ(cdimage_stat(image, c.path, &folder, &size), c.status) << c.path;
        EXPECT_EQ(folder, c.is_folder) << c.path;
        EXPECT_EQ(size, c.size) << c.path;
    }
    Status st;
    read_in_image(image, "GAMEDATA", &st);
    EXPECT_EQ(st, STATUS_NOT_FOUND) << "a folder is not a file";

    std::vector<std::string> names;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the vector
    // travels through `user` instead.
    auto collect = [](void *user, const char *name, bool is_folder) {
        ((std::vector<std::string> *)user)->push_back(std::string(name) + (is_folder ? "/" : ""));
        return true;
    };
    EXPECT_EQ(cdimage_list_dir(image, "", collect, &names), STATUS_OK);
    // Listed names come without their ";1" version, and the directory's own entries for itself and
    // its parent are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"GAMEDATA/", "README.TXT"}));
    EXPECT_EQ(cdimage_list_dir(image, "README.TXT", collect, &names), STATUS_INVALID_ARGUMENT);
    cdimage_close(image);
}

TEST(CdImage, CueSheetsAndHeadsThatAreRefused)
{
    TempDir dir;
    std::vector<u8> raw = iso_to_raw_mode1(iso_write("V", sample_files()));
    write_bytes(dir.file("game.bin"), raw);
    std::vector<u8> iso16 = iso_write("V", sample_files());
    // Keeps sectors 0 to 15. The volume descriptor is in sector 16, so exactly that one is cut
    // off.
    iso16.resize(16 * 2048);
    std::vector<u8> mode0 = raw;
    // Byte 15 of a raw sector is its mode. Only the first sector is changed, so the refusal has to
    // come from looking at that one.
    mode0[15] = 0;
    std::vector<u8> not_iso = iso_write("V", sample_files());
    // Byte 0 of the descriptor is its type and "CD001" starts at byte 1, so this spoils the C.
    not_iso[16 * 2048 + 1] = 'X';
    std::vector<u8> no_root = iso_write("V", sample_files());
    // The root's directory record sits at byte 156 of the descriptor. Its length field is eight
    // bytes from offset 10, once in little-endian and once in big-endian order; both copies are
    // cleared.
    memset(&no_root[16 * 2048 + 156 + 10], 0, 8);
    // The rows tell two rules apart: FILE, TRACK and BINARY are accepted in any case, but the
    // track type must be in capitals.
    struct Case {
        const char *what;
        std::string ins;
        Status status;
    } cases[] = {
        {"an audio track only", "FILE \"game.bin\" BINARY\nTRACK 01 AUDIO\n", STATUS_MALFORMED_DATA},
        {"a track type in lower case", "FILE game.bin BINARY\nTRACK 01 mode1/2352\n", STATUS_MALFORMED_DATA},
        {"a TRACK line before the FILE line", "REM x\nTRACK 01 MODE1/2352\nFILE game.bin BINARY\n",
         STATUS_MALFORMED_DATA},
        {"a missing data file", "FILE gone.bin BINARY\nTRACK 01 MODE1/2352\n", STATUS_NOT_FOUND},
        // Refused, which is not the same as missing.
        {"a data file outside the sheet's folder", "FILE ../game.bin BINARY\nTRACK 01 MODE1/2352\n",
         STATUS_INVALID_ARGUMENT},
        {"a data file by absolute path", "FILE /tmp/game.bin BINARY\nTRACK 01 MODE1/2352\n", STATUS_INVALID_ARGUMENT},
        {"keywords in any case, CR LF lines", "rem comment\r\nfile GAME.BIN binary\r\ntrack 01 MODE1/2352\r\n",
         STATUS_OK},
        {"exactly 16 sectors", std::string(iso16.begin(), iso16.end()), STATUS_MALFORMED_DATA},
        {"raw mode 0", std::string(mode0.begin(), mode0.end()), STATUS_UNSUPPORTED},
        {"no CD001", std::string(not_iso.begin(), not_iso.end()), STATUS_MALFORMED_DATA},
        {"a root of length 0", std::string(no_root.begin(), no_root.end()), STATUS_MALFORMED_DATA},
        {"15 bytes", "FILE\x00xxxxxxxxxx", STATUS_MALFORMED_DATA},
        {"a text that is not a sheet", "hello there\n", STATUS_MALFORMED_DATA},
    };
    // Built from a plain literal, the row's string would end at the zero byte and hold just
    // "FILE". The explicit length keeps all 15 bytes, one fewer than the 16 that come before the
    // data in a raw mode 1 sector.
    cases[11].ins = std::string("FILE\0xxxxxxxxxx", 15);
    for (const Case &c : cases) {
        write_file(dir.file("game.ins"), c.ins);
        // Starts as a non-null dummy, so the check below proves that a refused open sets the
        // pointer to null. The close at the end of the loop is reached with that null too.
        CdImage *image = (CdImage *)1;
        EXPECT_EQ(cdimage_open(dir.file("game.ins").c_str(), &image), c.status) << c.what;
        EXPECT_EQ(image != nullptr, c.status == STATUS_OK) << c.what;
        cdimage_close(image);
    }
    CdImage *image = nullptr;
    EXPECT_EQ(cdimage_open(dir.file("missing.ins").c_str(), &image), STATUS_NOT_FOUND);
}

// The patches use the layout of a directory record: its length at byte 0, the extent's sector from
// byte 2, the size from byte 10, the name's length at 32 and the name from 33. A record of length
// 33 therefore has no room for a name.
TEST(CdImage, MalformedDirectoriesAndExtents)
{
    std::vector<u8> good = iso_write("V", sample_files());
    struct Case {
        const char *what;
        void (*patch)(std::vector<u8> *iso);
        const char *path;
        Status status;
    } cases[] = {
        {"a record of length 33",
         [](std::vector<u8> *iso) { (*iso)[record_at(*iso, "README.TXT;1")] = 33; }, "README.TXT",
         STATUS_MALFORMED_DATA},
        {"a name longer than its record",
         [](std::vector<u8> *iso) { (*iso)[record_at(*iso, "README.TXT;1") + 32] = 60; }, "README.TXT",
         STATUS_MALFORMED_DATA},
        {"a folder larger than the image",
         [](std::vector<u8> *iso) {
             // Byte 13 is the highest of the little-endian size, so 0x7F there claims about 2 GB
             // for the folder.
             size_t r = record_at(*iso, "GAMEDATA");
             (*iso)[r + 13] = 0x7F;
         },
         "GAMEDATA/LEVELS.TXT", STATUS_MALFORMED_DATA},
        {"a file extent past the image's end",
         [](std::vector<u8> *iso) {
             size_t r = record_at(*iso, "BIG.BIN;1");
             (*iso)[r + 4] = 0x10;  // lba + 0x100000
         },
         "GAMEDATA/BIG.BIN", STATUS_MALFORMED_DATA},
        {"a name holding a separator never resolves",
         [](std::vector<u8> *iso) { (*iso)[record_at(*iso, "README.TXT;1") + 33 + 6] = '/'; }, "README/TXT",
         STATUS_NOT_FOUND},
        {"a record named \"..\" never resolves",
         [](std::vector<u8> *iso) {
             // Overwrites all 12 bytes of the old identifier and sets the new length to 4. The
             // record's own length stays as it was, so the walk still steps over it correctly and
             // only the name is odd.
             size_t r = record_at(*iso, "README.TXT;1");
             memcpy(&(*iso)[r + 33], "..;1\0\0\0\0\0\0\0\0", 12);
             (*iso)[r + 32] = 4;
         },
         "..", STATUS_NOT_FOUND},
    };
    for (const Case &c : cases) {
        // Each patch gets its own copy, so that damage from one row does not reach the next.
        std::vector<u8> iso = good;
        c.patch(&iso);
        ReadStream *s = nullptr;
        ASSERT_EQ(stream_open_memory(iso.data(), iso.size(), &s), STATUS_OK);
        CdImage *image = nullptr;
        // The open has to succeed in spite of the damage, since the patches leave the volume
        // descriptor alone; the status under test comes from the lookup.
        ASSERT_EQ(cdimage_open_stream(s, &image), STATUS_OK) << c.what;
        Status st;
        read_in_image(image, c.path, &st);
        EXPECT_EQ(st, c.status) << c.what;
        cdimage_close(image);
    }
}

TEST(CdImage, ZeroSectorsInADirectoryEnd)
{
    // A root directory of three sectors: its records in the first, then a
    // sector of zeros at a sector start, then a sector whose only record is
    // a file. Each zero length byte must move on to the next sector.
    std::vector<u8> iso = iso_write("V", sample_files());
    // The root's sector number is at byte 2 of its record, so 156 + 2 = 158. The two low bytes are
    // enough for an image this small.
    u32 root_lba = iso[16 * 2048 + 158] | iso[16 * 2048 + 159] << 8;
    size_t readme = record_at(iso, "README.TXT;1");
    // A record's first byte is its own length, so this copies README.TXT's record whole.
    std::vector<u8> record(iso.begin() + (long)readme, iso.begin() + (long)readme + iso[readme]);
    // The new root will start here. The image must end on a sector boundary for the division by
    // 2048 below to give its exact sector.
    size_t extra = iso.size();
    iso.resize(iso.size() + 2 * 2048, 0);
    // Move the root to the end: one copied sector, then a zero one, then the record alone.
    std::vector<u8> root(iso.begin() + root_lba * 2048, iso.begin() + (root_lba + 1) * 2048);
    // Clears the record in the old root only. `root` was copied before this, so the new first
    // sector still lists README.TXT.
    memset(&iso[readme], 0, record.size());
    std::vector<u8> tail(2048, 0);
    memcpy(tail.data(), record.data(), record.size());
    // "LATE.TXT;1" has 10 characters, and the two zeros wipe what is left of the 12-character
    // name. Sector and size are not touched, so LATE.TXT leads to README.TXT's data, which is why
    // reading it gives "root file".
    memcpy(&tail[33], "LATE.TXT;1\0\0", 12);
    tail[32] = 10;
    iso.insert(iso.end(), tail.begin(), tail.end());
    memcpy(&iso[extra], root.data(), 2048);
    u32 new_lba = (u32)(extra / 2048);
    // Writes the sector number low byte first at offset 2 of the root record, and the loop below
    // does the same for the size at offset 10: 6144 is 0x1800, stored as 00 18 00 00. The
    // big-endian copies keep their old values, so the lookup has to use the little-endian ones.
    for (int i = 0; i < 4; i++) iso[16 * 2048 + 156 + 2 + i] = (u8)(new_lba >> (8 * i));
    u32 size = 3 * 2048;
    for (int i = 0; i < 4; i++) iso[16 * 2048 + 156 + 10 + i] = (u8)(size >> (8 * i));

    alarm(20);  // a walk that loops is a failure, not a hang
    ReadStream *s = nullptr;
    ASSERT_EQ(stream_open_memory(iso.data(), iso.size(), &s), STATUS_OK);
    CdImage *image = nullptr;
    ASSERT_EQ(cdimage_open_stream(s, &image), STATUS_OK);
    EXPECT_EQ(read_in_image(image, "late.txt"), "root file");
    Status st;
    // A name that is in none of the sectors makes the walk go through all three and stop at the
    // directory's size.
    read_in_image(image, "missing", &st);
    EXPECT_EQ(st, STATUS_NOT_FOUND);
    // A directory that is all zeros has no entries.
    memset(&iso[extra], 0, 3 * 2048);
    // The image is still open while its bytes are cleared. The check relies on the memory stream
    // reading `iso` in place and on the directory being read again for this lookup.
    read_in_image(image, "late.txt", &st);
    EXPECT_EQ(st, STATUS_NOT_FOUND);
    cdimage_close(image);
    alarm(0);
}

// The reference tools: genisoimage makes the image from a folder, the raw
// wrapper and bchunk must agree, and isoinfo extracts what we read.
TEST(CdImage, AgreesWithTheReferenceTools)
{
    TempDir dir;
    std::string tree = dir.file("tree");
    std::filesystem::create_directories(tree + "/GameData/Sub");
    // The sizes cover both kinds of ending: Big.kva runs 7 bytes into a fourth sector, while
    // Game.exe fills exactly two.
    struct File {
        const char *path;  // inside the tree
        std::string data;
    } files[] = {
        {"GameData/Levels.txt", "levels\n"},
        {"GameData/Big.kva", random_text(3 * 2048 + 7, 2)},
        {"GameData/Sub/Deep.bin", random_text(100, 3)},
        {"Game.exe", random_text(4096, 4)},
    };
    for (const File &f : files) write_file(tree + "/" + f.path, f.data);
    std::string iso_path = dir.file("disc.iso");
    // The options keep the tree's lower-case letters on the disc, so the upper-case lookups below
    // really have to ignore case.
    ProgramResult r = run_program("/usr/bin/genisoimage",
                                  {"-quiet", "-o", iso_path, "-V", "TOOLDISC", "-allow-lowercase", "-relaxed-filenames",
                                   "-iso-level", "2", tree},
                                  {}, 60);
    ASSERT_EQ(r.exit_code, 0) << "genisoimage is needed (scripts/deps.sh test): " << r.err;
    std::string iso = read_file(iso_path);
    std::vector<u8> iso_bytes(iso.begin(), iso.end());

    // The raw form, checked by bchunk turning it back into the same ISO.
    write_bytes(dir.file("disc.bin"), iso_to_raw_mode1(iso_bytes));
    write_file(dir.file("disc.cue"), cue_write("disc.bin"));
    r = run_program("/usr/bin/bchunk", {dir.file("disc.bin"), dir.file("disc.cue"), dir.file("back")}, {}, 60);
    ASSERT_EQ(r.exit_code, 0) << "bchunk is needed (scripts/deps.sh test): " << r.err;
    // bchunk adds the track number to the base name it is given, so track 01 of "back" becomes
    // back01.iso.
    EXPECT_EQ(read_file(dir.file("back01.iso")), iso);

    // The same disc twice, as a plain image and as raw sectors behind a cue sheet; both must give
    // the same files.
    for (const char *ins : {"disc.iso", "disc.cue"}) {
        CdImage *image = nullptr;
        ASSERT_EQ(cdimage_open(dir.file(ins).c_str(), &image), STATUS_OK) << ins;
        EXPECT_STREQ(cdimage_volume_id(image), "TOOLDISC");
        for (const File &f : files) {
            // The names in another case than on the disc.
            std::string upper = f.path;
            // toupper is undefined for negative values, which a plain char can hold, hence the
            // cast.
            for (char &c : upper) c = (char)toupper((unsigned char)c);
            EXPECT_EQ(read_in_image(image, upper.c_str()), f.data) << ins << " " << f.path;
        }
        cdimage_close(image);
    }

    // Our own writer's image, as isoinfo extracts it.
    std::vector<IsoWriterFile> ours = sample_files();
    write_bytes(dir.file("ours.iso"), iso_write("OURS", ours));
    for (const IsoWriterFile &f : ours) {
        // isoinfo wants the name as recorded, with a leading slash and the ";1" version, whereas
        // cdimage's own lookup refuses a version.
        r = run_program("/usr/bin/isoinfo", {"-i", dir.file("ours.iso"), "-x", "/" + f.path + ";1"}, {}, 60);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(f.data.begin(), f.data.end())) << f.path;
    }
}
