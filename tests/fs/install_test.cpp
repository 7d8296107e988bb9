// Installation detection and mounting: a plain folder, a folder with its
// data in a CD image, and an image that cannot be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs/install.h"
#include "iso_writer.h"
#include "support/temp_dir.h"

namespace {

std::vector<u8> bytes(const std::string &s)
{
    return std::vector<u8>(s.begin(), s.end());
}

// Lays down a folder that install_detect accepts, with names in mixed case so that lookups by
// other spellings are put to work. The two bytes of "MZ" are the game_exe_size that
// DetectionInAnyCase expects.
void make_install(const std::string &root)
{
    std::filesystem::create_directories(root + "/GameData");
    write_file(root + "/game.exe", "MZ");
    write_file(root + "/GameData/levels.TXT", "l1.kv6\n");
}

std::string vfs_text(Vfs *vfs, const char *name)
{
    Arena arena;
    arena_init(&arena, 0);
    u8 *buf = nullptr;
    u64 len = 0;
    // The status in parentheses stands in when no buffer comes back, so a failed read shows its
    // cause in the comparison. A buffer is copied into the string before the arena is freed.
    std::string s = "(" + std::string(status_text(vfs_read_all(vfs, name, &arena, &buf, &len))) + ")";
    if (buf) s = std::string((const char *)buf, len);
    arena_free(&arena);
    return s;
}

}  // namespace

TEST(Install, DetectionInAnyCase)
{
    TempDir dir;
    make_install(dir.path);
    InstallInfo info;
    ASSERT_EQ(install_detect(dir.path.c_str(), &info), STATUS_OK);
    EXPECT_EQ(std::string(info.gamedata_dir), dir.path + "/GameData");
    EXPECT_EQ(info.game_exe_size, 2u);
    EXPECT_FALSE(info.has_cd_image);
    write_file(dir.file("GAME.INS"), "x");
    ASSERT_EQ(install_detect(dir.path.c_str(), &info), STATUS_OK);
    EXPECT_FALSE(info.has_cd_image) << "game.ins without the marker is not used";
    // The executable and the GameData folder are still there: losing the level list alone is
    // enough for STATUS_NOT_FOUND.
    std::filesystem::remove(dir.path + "/GameData/levels.TXT");
    EXPECT_EQ(install_detect(dir.path.c_str(), &info), STATUS_NOT_FOUND);
}

TEST(Install, TheFolderWinsOverTheImagesGameFolderWhichWinsOverItsRoot)
{
    TempDir dir;
    make_install(dir.path);
    // Same.txt lies in all three places and each text names its place, so the answer shows which
    // mount won. KORV.TXT and ROOTONLY.TXT lie in one place each and show that a miss goes on to
    // the next mount.
    write_file(dir.file("Same.txt"), "folder");
    std::vector<u8> iso = iso_write("V", {{"SAME.TXT", bytes("image root")},
                                           {"KORVANAT/SAME.TXT", bytes("image game folder")},
                                           {"KORVANAT/KORV.TXT", bytes("image game folder")},
                                           {"ROOTONLY.TXT", bytes("image root")},
                                           {"KORVANAT/GAMEDATA/3D.KVA", bytes("archive")}});
    std::vector<u8> raw = iso_to_raw_mode1(iso);
    write_file(dir.file("Image.Bin"), std::string(raw.begin(), raw.end()));
    // The sheet names image.bin while the file is Image.Bin, so opening it has to match the name
    // without regard to case.
    write_file(dir.file("Game.Ins"), cue_write("image.bin"));
    // The marker beside the sheet: an empty file is enough for has_cd_image.
    write_file(dir.file("GAME.QVR"), "");

    InstallInfo info;
    ASSERT_EQ(install_detect(dir.path.c_str(), &info), STATUS_OK);
    ASSERT_TRUE(info.has_cd_image);
    EXPECT_EQ(std::string(info.cd_image_path), dir.file("Game.Ins"));
    Vfs vfs;
    vfs_init(&vfs);
    CdImage *image = nullptr;
    ASSERT_EQ(install_mount_data(&info, &vfs, &image), STATUS_OK);
    ASSERT_NE(image, nullptr);
    // The image's root, its KORVANAT folder and the plain folder. The newest mount answers first,
    // so the plain folder has to be mounted last.
    EXPECT_EQ(vfs.mount_count, 3u);
    EXPECT_EQ(vfs_text(&vfs, "same.txt"), "folder");
    EXPECT_EQ(vfs_text(&vfs, "korv.txt"), "image game folder");
    EXPECT_EQ(vfs_text(&vfs, "rootonly.txt"), "image root");
    EXPECT_EQ(vfs_text(&vfs, "GAMEDATA/3D.KVA"), "archive");
    EXPECT_EQ(vfs_text(&vfs, "GAMEDATA/LEVELS.TXT"), "l1.kv6\n");
    vfs_free(&vfs);
    cdimage_close(image);
}

TEST(Install, AnImageThatCannotBeOpenedIsAWarning)
{
    TempDir dir;
    make_install(dir.path);
    // The sheet names a file that does not exist. Detection still succeeds; the failure comes out
    // at mounting, as a warning with STATUS_OK.
    write_file(dir.file("game.ins"), "FILE missing.bin BINARY\nTRACK 01 MODE1/2352\n");
    write_file(dir.file("game.qvr"), "");
    InstallInfo info;
    ASSERT_EQ(install_detect(dir.path.c_str(), &info), STATUS_OK);
    Vfs vfs;
    vfs_init(&vfs);
    // A pointer that is neither null nor usable shows that install_mount_data itself writes null
    // when no image opens.
    CdImage *image = (CdImage *)1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(install_mount_data(&info, &vfs, &image), STATUS_OK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(vfs.mount_count, 1u);
    EXPECT_NE(err.find("[warn] could not open CD image " + dir.file("game.ins") + ": not found\n"), std::string::npos)
        << err;
    EXPECT_EQ(vfs_text(&vfs, "gamedata/levels.txt"), "l1.kv6\n");
    vfs_free(&vfs);
}
