// Cached folder listings: the same answers as resolving against the disk,
// one listing per folder for the whole run, and folders the program writes
// (even inside the installation) listed anew on every lookup.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/path.h"
#include "fs/dircache.h"
#include "support/temp_dir.h"

namespace {

struct DirCacheTest : testing::Test {
    TempDir dir;
    DirCache cache;
    void SetUp() override
    {
        dircache_init(&cache);
        mkdir(dir.file("GameData").c_str(), 0755);
        mkdir(dir.file("GameData/Levels").c_str(), 0755);
        write_file(dir.file("GameData/Levels/L1.Kv6"), "x");
        write_file(dir.file("GameData/LEVELS.TXT"), "upper");
        write_file(dir.file("GameData/Levels.txt"), "mixed");
        write_file(dir.file("Game.exe"), "x");
    }
    void TearDown() override { dircache_free(&cache); }
    Status cached(const std::string &base, const char *relative, std::string *out, bool *folder = nullptr)
    {
        char buf[PATH_BUFFER_SIZE];
        Status st = dircache_resolve(&cache, base.c_str(), relative, buf, sizeof buf, folder);
        *out = buf;
        return st;
    }
};

TEST_F(DirCacheTest, AnswersAsTheDiskDoes)
{
    const char *names[] = {"gamedata/levels/l1.kv6", "GAMEDATA\\LEVELS\\L1.KV6", "GAMEDATA//Levels///l1.KV6//",
                           "game.EXE", "GAMEDATA", "GAMEDATA/LEVELS.TXT", "gamedata/levels.txt",
                           "GameData/Levels.txt", "LEVELS", "Game.exe/x", "GAMEDATA/../Game.exe", "/Game.exe",
                           "", "missing/deeper"};
    // Twice: the second round answers from the kept listings.
    for (int round = 0; round < 2; round++) {
        for (const char *name : names) {
            char disk[PATH_BUFFER_SIZE];
            Status want = path_resolve(dir.path.c_str(), name, disk, sizeof disk);
            std::string got;
            bool folder = false;
            EXPECT_EQ(cached(dir.path, name, &got, &folder), want) << name;
            EXPECT_EQ(got, disk) << name;
            if (want == STATUS_OK) {
                EXPECT_EQ(folder, path_is_dir(disk)) << name;
            }
        }
    }
    std::string long_name(300, 'n');
    std::string out;
    EXPECT_EQ(cached(dir.path, long_name.c_str(), &out), STATUS_INVALID_ARGUMENT);
    char small[8];
    EXPECT_EQ(dircache_resolve(&cache, dir.path.c_str(), "GAMEDATA", small, sizeof small, nullptr),
              STATUS_INVALID_ARGUMENT);
}

TEST_F(DirCacheTest, AFolderIsListedOnceForTheRun)
{
    std::string out;
    ASSERT_EQ(cached(dir.path, "gamedata/levels/l1.kv6", &out), STATUS_OK);
    // The installation does not change while the program runs: a file
    // added afterwards is not looked for on the disk again.
    write_file(dir.file("GameData/Levels/L2.Kv6"), "x");
    EXPECT_EQ(cached(dir.path, "gamedata/levels/l2.kv6", &out), STATUS_NOT_FOUND);
    DirCache other;
    dircache_init(&other);
    char buf[PATH_BUFFER_SIZE];
    EXPECT_EQ(dircache_resolve(&other, dir.path.c_str(), "gamedata/levels/l2.kv6", buf, sizeof buf, nullptr),
              STATUS_OK);
    dircache_free(&other);
}

TEST_F(DirCacheTest, FoldersTheProgramWritesAreListedAnew)
{
    // A saves folder inside the installation, named through a path with a
    // "." and a doubled separator, and a classes folder made later.
    mkdir(dir.file("Saves").c_str(), 0755);
    ASSERT_EQ(dircache_keep_fresh(&cache, (dir.path + "/./Saves/").c_str()), STATUS_OK);
    ASSERT_EQ(dircache_keep_fresh(&cache, (dir.path + "//GameData/Classes").c_str()), STATUS_OK);
    std::string out;
    ASSERT_EQ(cached(dir.path, "gamedata/levels/l1.kv6", &out), STATUS_OK);
    EXPECT_EQ(cached(dir.path, "saves/save1/game.kvs", &out), STATUS_NOT_FOUND);
    mkdir(dir.file("Saves/SAVE1").c_str(), 0755);
    write_file(dir.file("Saves/SAVE1/GAME.KVS"), "x");
    EXPECT_EQ(cached(dir.path, "saves/save1/game.kvs", &out), STATUS_OK);
    EXPECT_EQ(out, dir.file("Saves/SAVE1/GAME.KVS"));
    // The classes folder appears in a folder whose listing was kept.
    mkdir(dir.file("GameData/Classes").c_str(), 0755);
    write_file(dir.file("GameData/Classes/CLASS001.QCL"), "x");
    EXPECT_EQ(cached(dir.path, "GAMEDATA/CLASSES/class001.qcl", &out), STATUS_OK);
    EXPECT_EQ(out, dir.file("GameData/Classes/CLASS001.QCL"));
    write_file(dir.file("GameData/Classes/CLASS002.QCL"), "x");
    EXPECT_EQ(cached(dir.path, "GAMEDATA/CLASSES/class002.qcl", &out), STATUS_OK);
    // Folders that hold none of them stay kept.
    write_file(dir.file("GameData/Levels/L2.Kv6"), "x");
    EXPECT_EQ(cached(dir.path, "gamedata/levels/l2.kv6", &out), STATUS_NOT_FOUND);

    for (int i = 0; i < 2; i++) dircache_keep_fresh(&cache, "/tmp");
    EXPECT_EQ(dircache_keep_fresh(&cache, "/tmp"), STATUS_INVALID_ARGUMENT) << "the table of fresh folders is full";
}

}  // namespace
