/*
 * Checks path joining, case-insensitive lookup below a base folder, folder listing and folder
 * creation against real files in a temporary directory. The join tests work on strings alone; the
 * resolve tests share a fixture that builds a small tree, and the remaining ones make what they
 * need. Failures matter as much as successes here: most cases pin down which status comes back,
 * and the join and resolve checks also expect an empty output string.
 */
#include "core/path.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"

TEST(PathJoin, SeparatorsAndLimits)
{
    struct Case {
        const char *folder, *name, *expected;
    } cases[] = {
        {"", "LEVELS.TXT", "LEVELS.TXT"},
        {"data", "LEVELS.TXT", "data/LEVELS.TXT"},
        {"data/", "LEVELS.TXT", "data/LEVELS.TXT"},
        {"data\\", "LEVELS.TXT", "data\\LEVELS.TXT"},
        {"/", "etc", "/etc"},
        {"data", "", "data/"},
    };
    // A separator is added unless the folder is empty or already ends in a slash or backslash, and
    // an existing backslash is not converted. An empty name still gets the separator.
    for (const Case &c : cases) {
        char buf[PATH_BUFFER_SIZE];
        EXPECT_TRUE(path_join(buf, sizeof buf, c.folder, c.name)) << c.folder << " + " << c.name;
        EXPECT_STREQ(buf, c.expected);
    }

    // Too long for the buffer, or longer than any path may be: refused, not cut.
    char small[8];
    EXPECT_FALSE(path_join(small, sizeof small, "abc", "defg"));  // 8 characters need 9 bytes
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(path_join(small, sizeof small, "abc", "def"));
    EXPECT_STREQ(small, "abc/def");

    // 1000 + 1 + 22 gives 1023 characters, the longest path allowed. One more is refused although
    // the buffer has room for 4096 bytes, so both limits apply.
    std::string folder(1000, 'f');
    std::string name22(22, 'n');
    std::vector<char> huge(4096);
    EXPECT_FALSE(path_join(huge.data(), huge.size(), folder.c_str(), (name22 + "x").c_str()));  // 1024
    EXPECT_STREQ(huge.data(), "");
    EXPECT_TRUE(path_join(huge.data(), huge.size(), folder.c_str(), name22.c_str()));  // exactly 1023
    EXPECT_EQ(strlen(huge.data()), PATH_MAX_LENGTH);

    // The folder may be the buffer itself.
    char inplace[PATH_BUFFER_SIZE] = "base";
    // Works only if the folder is not cleared or overwritten before it has been read.
    EXPECT_TRUE(path_join(inplace, sizeof inplace, inplace, "sub"));
    EXPECT_STREQ(inplace, "base/sub");
}

// A small installation-like tree with mixed-case names, a file outside the
// base folder that an escaping name would reach, and a second spelling of
// one file.
struct ResolveFixture : ::testing::Test {
    TempDir dir;
    std::string base;
    void SetUp() override
    {
        base = dir.file("Install");
        ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((base + "/GameData").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((base + "/GameData/Levels").c_str(), 0755), 0);
        write_file(base + "/GameData/Levels/L1.Kv6", "level");
        write_file(base + "/GameData/Levels.txt", "mixed");
        // Needs a host file system that tells case apart. Otherwise this would overwrite
        // Levels.txt, and the test that expects "mixed" from it would fail.
        write_file(base + "/GameData/LEVELS.TXT", "upper");
        write_file(base + "/Game.exe", "exe");
        // Sits beside the base folder, so "../outside" names a file that exists and its refusal
        // cannot be put down to a missing file.
        write_file(dir.file("outside"), "secret");
        // Were the leading separator of an absolute name skipped, "/etc/passwd"
        // would find this file.
        ASSERT_EQ(mkdir((base + "/etc").c_str(), 0755), 0);
        write_file(base + "/etc/passwd", "inside");
    }
    Status resolve(const char *relative, std::string *out)
    {
        // Copied to the caller whatever the status, so path_resolve has to leave a terminated
        // string on failure too.
        char buf[PATH_BUFFER_SIZE];
        Status st = path_resolve(base.c_str(), relative, buf, sizeof buf);
        *out = buf;
        return st;
    }
};

TEST_F(ResolveFixture, ComponentsResolveThroughMixedCaseFolders)
{
    struct Case {
        const char *relative, *expected;
    } cases[] = {
        {"gamedata/levels/l1.kv6", "/GameData/Levels/L1.Kv6"},
        {"GAMEDATA\\LEVELS\\L1.KV6", "/GameData/Levels/L1.Kv6"},
        {"GAMEDATA//Levels///l1.KV6//", "/GameData/Levels/L1.Kv6"},
        {"game.EXE", "/Game.exe"},
        {"GAMEDATA", "/GameData"},
        {"LEVELS", nullptr},  // below the wrong folder
        {"", ""},
    };
    // A null expected value stands for STATUS_NOT_FOUND with an empty output. Repeated and
    // trailing separators are dropped, the result carries the spelling found on disk, and an empty
    // name gives the base folder itself.
    for (const Case &c : cases) {
        std::string out;
        Status st = resolve(c.relative, &out);
        if (c.expected) {
            EXPECT_EQ(st, STATUS_OK) << c.relative;
            EXPECT_EQ(out, base + c.expected) << c.relative;
            if (st == STATUS_OK) {
                EXPECT_EQ(access(out.c_str(), F_OK), 0) << out;
            }
        } else {
            EXPECT_EQ(st, STATUS_NOT_FOUND) << c.relative;
            EXPECT_EQ(out, "") << c.relative;
        }
    }
}

TEST_F(ResolveFixture, ExactCaseWinsElseTheLastListedSpelling)
{
    std::string out;
    ASSERT_EQ(resolve("GAMEDATA/LEVELS.TXT", &out), STATUS_OK);
    EXPECT_EQ(read_file(out), "upper");
    ASSERT_EQ(resolve("GAMEDATA/Levels.txt", &out), STATUS_OK);
    EXPECT_EQ(read_file(out), "mixed");

    // Neither spelling is exact: whichever the host lists last wins.
    std::string last;
    // Lists the folder again to learn the host's order, which is neither sorted nor predictable;
    // the folder does not change in between, so both listings should agree.
    DIR *d = opendir((base + "/GameData").c_str());
    ASSERT_NE(d, nullptr);
    while (struct dirent *e = readdir(d)) {
        if (strcmp(e->d_name, "LEVELS.TXT") == 0 || strcmp(e->d_name, "Levels.txt") == 0) last = e->d_name;
    }
    closedir(d);
    ASSERT_EQ(resolve("gamedata/levels.txt", &out), STATUS_OK);
    EXPECT_EQ(out, base + "/GameData/" + last);
}

TEST_F(ResolveFixture, NamesNeverLeaveTheBaseFolder)
{
    // Names such as "GAMEDATA/../Game.exe" would end up inside the base and are refused all the
    // same: a "." or ".." component fails outright instead of being worked out.
    const std::string escapes[] = {
        "../outside",
        "..",
        ".",
        "./Game.exe",
        "GAMEDATA/../Game.exe",
        "GAMEDATA/./LEVELS.TXT",
        "GameData/Levels/../../../outside",
        "..\\outside",
        "/etc/passwd",
        "\\etc\\passwd",
        "//etc/passwd",
        dir.file("outside"),  // the absolute path of a real file
    };
    for (const std::string &name : escapes) {
        std::string out = "unchanged";
        EXPECT_EQ(resolve(name.c_str(), &out), STATUS_NOT_FOUND) << name;
        EXPECT_EQ(out, "") << name;
    }
}

TEST_F(ResolveFixture, LimitsAndMissingFolders)
{
    std::string out;
    std::string long_component(256, 'a');
    // An overlong component is an invalid argument, which keeps it distinct from a name that is
    // merely absent.
    EXPECT_EQ(resolve(long_component.c_str(), &out), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(resolve("Game.exe/inside", &out), STATUS_NOT_FOUND);  // a file cannot be listed

    char small[8];
    // "/Install" alone has 8 characters, so no result below this base fits in 8 bytes with its
    // terminator.
    EXPECT_EQ(path_resolve(base.c_str(), "GAMEDATA", small, sizeof small), STATUS_INVALID_ARGUMENT);
    std::string long_base(1024, 'b');
    EXPECT_EQ(path_resolve(long_base.c_str(), "x", small, sizeof small), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(path_resolve(dir.file("gone").c_str(), "x", small, sizeof small), STATUS_NOT_FOUND);
}

// State that collect fills through its user pointer. names and folders run in parallel, one
// element per entry; stop_after is the number of entries after which the listing should end.
struct Listing {
    std::vector<std::string> names;
    std::vector<bool> folders;
    size_t stop_after;
};

static bool collect(void *user, const char *name, bool is_folder)
{
    Listing *l = (Listing *)user;
    l->names.push_back(name);
    l->folders.push_back(is_folder);
    // The entry is stored before the test, so with stop_after at 1 the first call keeps its name
    // and returns false, which ends the listing.
    return l->names.size() < l->stop_after;
}

TEST(DirList, EntriesFlagsAndEarlyStop)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    write_file(dir.file("file"), "x");
    // The target is relative to the folder holding the link, so it reaches the "sub" made above.
    ASSERT_EQ(symlink("sub", dir.file("link").c_str()), 0);
    Listing all = {{}, {}, 100};
    ASSERT_EQ(dir_list(dir.path.c_str(), collect, &all), STATUS_OK);
    ASSERT_EQ(all.names.size(), 3u);  // "." and ".." skipped
    for (size_t i = 0; i < all.names.size(); i++) {
        EXPECT_EQ(all.folders[i], all.names[i] != "file") << all.names[i];  // a link to a folder counts
    }
    Listing one = {{}, {}, 1};
    ASSERT_EQ(dir_list(dir.path.c_str(), collect, &one), STATUS_OK);
    EXPECT_EQ(one.names.size(), 1u);

    EXPECT_EQ(dir_list(dir.file("missing").c_str(), collect, &all), STATUS_NOT_FOUND);
    EXPECT_EQ(dir_list(dir.file("file").c_str(), collect, &all), STATUS_NOT_FOUND);
    // 1022 characters are within the limit of 1023, but a separator and a one-letter name would
    // make 1024. The folder does not exist either, so the length is judged before existence.
    std::string long_folder(1022, 'd');
    EXPECT_EQ(dir_list(long_folder.c_str(), collect, &all), STATUS_INVALID_ARGUMENT);

    EXPECT_TRUE(path_is_dir(dir.file("sub").c_str()));
    EXPECT_FALSE(path_is_file(dir.file("sub").c_str()));
    EXPECT_TRUE(path_is_file(dir.file("file").c_str()));
    EXPECT_FALSE(path_is_dir(dir.file("file").c_str()));
    EXPECT_FALSE(path_is_dir(dir.file("missing").c_str()));
    EXPECT_FALSE(path_is_file(dir.file("missing").c_str()));
}

TEST(PathMakeDirs, AbsoluteNestedPathsTwiceInARow)
{
    TempDir dir;
    std::string path = dir.path + "/saves/classes/deep";
    ASSERT_EQ(path[0], '/');
    EXPECT_EQ(path_make_dirs(path.c_str()), STATUS_OK);
    EXPECT_TRUE(path_is_dir((dir.path + "/saves").c_str()));
    EXPECT_TRUE(path_is_dir((dir.path + "/saves/classes").c_str()));
    EXPECT_TRUE(path_is_dir(path.c_str()));
    // Folders that already exist count as success, so callers can repeat the call without checking
    // first.
    EXPECT_EQ(path_make_dirs(path.c_str()), STATUS_OK);
    EXPECT_EQ(path_make_dirs((path + "/").c_str()), STATUS_OK);
    EXPECT_EQ(path_make_dirs((dir.path + "//doubled///slashes").c_str()), STATUS_OK);
    EXPECT_TRUE(path_is_dir((dir.path + "/doubled/slashes").c_str()));
}

TEST(PathMakeDirs, Failures)
{
    TempDir dir;
    write_file(dir.file("file"), "x");
    // An existing path is accepted only if it is a folder. A file in the way, as the last
    // component or a parent, is an I/O error.
    EXPECT_EQ(path_make_dirs(dir.file("file").c_str()), STATUS_IO_ERROR);
    EXPECT_EQ(path_make_dirs(dir.file("file/below/more").c_str()), STATUS_IO_ERROR);
    EXPECT_FALSE(path_is_dir(dir.file("file/below").c_str()));
    EXPECT_EQ(path_make_dirs(""), STATUS_INVALID_ARGUMENT);
    std::string too_long = dir.path + "/" + std::string(1100, 'x');
    EXPECT_EQ(path_make_dirs(too_long.c_str()), STATUS_INVALID_ARGUMENT);
}
