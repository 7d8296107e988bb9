// The virtual file system: newest mount first, a real error stopping the
// search, the mount limit, and names in any case in folders and images.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs/vfs.h"
#include "iso_writer.h"
#include "support/temp_dir.h"

namespace {

// Reads a whole file through the mounts and checks the contract of vfs_read_all on the way: after
// success a zero byte follows the contents without being counted in len, and after a failure len
// is 0. An empty result does not tell an empty file from a failed read, so callers look at the
// status as well.
std::string open_text(Vfs *vfs, const char *name, Status *status)
{
    Arena arena;
    arena_init(&arena, 0);
    u8 *buf = nullptr;
    // Starts at a value other than 0, so that the check after a failed read shows len was really
    // written.
    u64 len = 7;
    *status = vfs_read_all(vfs, name, &arena, &buf, &len);
    std::string s = buf ? std::string((const char *)buf, len) : "";
    if (*status == STATUS_OK) {
        EXPECT_EQ(buf[len], 0);
    } else {
        EXPECT_EQ(len, 0u);
    }
    arena_free(&arena);
    return s;
}

std::vector<u8> bytes(const std::string &s)
{
    return std::vector<u8>(s.begin(), s.end());
}

}  // namespace

TEST(Vfs, NewestMountAnswersFirst)
{
    TempDir older, newer;
    // The same folder and file are spelled differently in the two mounts, and the names asked for
    // below match neither exactly.
    std::filesystem::create_directories(older.path + "/GameData");
    std::filesystem::create_directories(newer.path + "/GAMEDATA/Sub");
    write_file(older.path + "/GameData/Levels.txt", "older");
    write_file(older.path + "/GameData/only-old.txt", "old only");
    write_file(newer.path + "/GAMEDATA/LEVELS.TXT", "newer");

    Vfs vfs;
    vfs_init(&vfs);
    Status st;
    EXPECT_EQ(open_text(&vfs, "GAMEDATA/LEVELS.TXT", &st), "");
    EXPECT_EQ(st, STATUS_NOT_FOUND) << "no mounts";
    ASSERT_EQ(vfs_mount_dir(&vfs, older.path.c_str()), STATUS_OK);
    EXPECT_EQ(open_text(&vfs, "gamedata/levels.txt", &st), "older");
    ASSERT_EQ(vfs_mount_dir(&vfs, newer.path.c_str()), STATUS_OK);
    // ONLY-OLD.TXT is missing from the newer folder, so the search goes on to the older one; its
    // backslash counts as a separator. The name with ".." is refused even though the path it
    // describes leads to a file that exists.
    struct Case {
        const char *name;
        Status status;
        const char *text;
    } cases[] = {
        {"gamedata/levels.txt", STATUS_OK, "newer"},
        {"GAMEDATA\\ONLY-OLD.TXT", STATUS_OK, "old only"},
        {"GAMEDATA/SUB", STATUS_NOT_FOUND, ""},  // a folder is no file
        {"GAMEDATA/../GAMEDATA/LEVELS.TXT", STATUS_NOT_FOUND, ""},
        {"nothing", STATUS_NOT_FOUND, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(open_text(&vfs, c.name, &st), c.text) << c.name;
        EXPECT_EQ(st, c.status) << c.name;
        // vfs_exists has to agree with a real read, for the failures too.
        EXPECT_EQ(vfs_exists(&vfs, c.name), c.status) << c.name;
    }
    vfs_free(&vfs);
}

TEST(Vfs, MountsAreRefusedPastTheLimitAndForMissingFolders)
{
    TempDir dir;
    write_file(dir.file("a.txt"), "a");
    Vfs vfs;
    vfs_init(&vfs);
    // These three refusals must not use up a mount: the loop below still gets all VFS_MAX_MOUNTS
    // places. A path of 1024 characters is an argument error, not a missing folder.
    EXPECT_EQ(vfs_mount_dir(&vfs, dir.file("missing").c_str()), STATUS_NOT_FOUND);
    EXPECT_EQ(vfs_mount_dir(&vfs, dir.file("a.txt").c_str()), STATUS_NOT_FOUND);
    EXPECT_EQ(vfs_mount_dir(&vfs, std::string(1024, 'x').c_str()), STATUS_INVALID_ARGUMENT);
    // The same folder may be mounted again and again, and each time takes a place of its own.
    for (u32 i = 0; i < VFS_MAX_MOUNTS; i++) ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK) << i;
    EXPECT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(vfs.mount_count, VFS_MAX_MOUNTS);
    Status st;
    EXPECT_EQ(open_text(&vfs, "A.TXT", &st), "a");
    vfs_free(&vfs);
}

TEST(Vfs, ImageFoldersAndAnErrorThatStopsTheSearch)
{
    TempDir dir;
    write_file(dir.file("BROKEN.BIN"), "from the folder");
    write_file(dir.file("FOLDER.TXT"), "from the folder");
    // In an ISO 9660 directory record the name begins at byte 33 and the little-endian extent
    // fills bytes 2 to 5. The loop below finds the name, steps back 33 bytes to the start of the
    // record and sets byte 5, the extent's highest, to 0x40. The file then starts at sector
    // 0x40000000 or later, far outside this small image, while its name is still found.
    std::vector<u8> iso = iso_write("V", {{"KORVANAT/GAMEDATA/A.KVA", bytes("from the image")},
                                           {"KORVANAT/BROKEN.BIN", bytes("short")},
                                           {"ROOT.TXT", bytes("image root")}});
    // BROKEN.BIN's extent is moved past the image's end.
    for (size_t i = 33; i + 12 <= iso.size(); i++)
        if (memcmp(&iso[i], "BROKEN.BIN;1", 12) == 0) iso[i - 33 + 5] = 0x40;
    ReadStream *s = nullptr;
    ASSERT_EQ(stream_open_memory(iso.data(), iso.size(), &s), STATUS_OK);
    CdImage *image = nullptr;
    ASSERT_EQ(cdimage_open_stream(s, &image), STATUS_OK);

    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK);
    EXPECT_EQ(vfs_mount_image(&vfs, image, "NOWHERE"), STATUS_NOT_FOUND);
    EXPECT_EQ(vfs_mount_image(&vfs, image, "ROOT.TXT"), STATUS_NOT_FOUND) << "a file is no folder";
    // The search order is now the KORVANAT folder, the image's root, then the plain folder, the
    // reverse of the order of mounting. BROKEN.BIN is therefore met in the image before the intact
    // copy in the folder.
    ASSERT_EQ(vfs_mount_image(&vfs, image, ""), STATUS_OK);
    ASSERT_EQ(vfs_mount_image(&vfs, image, "korvanat"), STATUS_OK);
    struct Case {
        const char *name;
        Status status;
        const char *text;
    } cases[] = {
        {"GameData/a.kva", STATUS_OK, "from the image"},
        {"root.txt", STATUS_OK, "image root"},
        {"FOLDER.TXT", STATUS_OK, "from the folder"},  // not in the image: older mounts still answer
        {"broken.bin", STATUS_MALFORMED_DATA, ""},     // the image's error hides the folder's copy
        {"GAMEDATA", STATUS_NOT_FOUND, ""},
    };
    Status st;
    for (const Case &c : cases) {
        EXPECT_EQ(open_text(&vfs, c.name, &st), c.text) << c.name;
        EXPECT_EQ(st, c.status) << c.name;
    }
    // With the 9 characters of "KORVANAT/" the path comes to 1029. The newest mount reports this,
    // and the error ends the search just as the damaged extent does.
    std::string long_name(1020, 'n');
    EXPECT_EQ(open_text(&vfs, long_name.c_str(), &st), "");
    EXPECT_EQ(st, STATUS_INVALID_ARGUMENT) << "KORVANAT/ and the name exceed a path";
    vfs_free(&vfs);
    cdimage_close(image);
}
