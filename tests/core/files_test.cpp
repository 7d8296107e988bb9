#include "core/files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "support/temp_dir.h"

struct FilesFixture : ::testing::Test {
    TempDir dir;
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        DIR *d = opendir(dir.path.c_str());
        while (struct dirent *e = d ? readdir(d) : nullptr) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        if (d) closedir(d);
        return names;
    }
};

TEST_F(FilesFixture, ReadAllGivesTheBytesAndANul)
{
    struct Case {
        const char *what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"text", "hello\n"},
        {"binary with NULs", std::string("a\0b\0", 4)},
        {"bigger than one read", std::string(200000, 'z')},
    };
    for (const Case &c : cases) {
        write_file(dir.file("f"), c.content);
        u8 *buf = nullptr;
        u64 len = 99;
        ASSERT_EQ(file_read_all(dir.file("f").c_str(), &arena, &buf, &len), STATUS_OK) << c.what;
        ASSERT_NE(buf, nullptr) << c.what;
        EXPECT_EQ(len, c.content.size()) << c.what;
        EXPECT_EQ(std::string((const char *)buf, len), c.content) << c.what;
        EXPECT_EQ(buf[len], 0) << c.what;
        EXPECT_EQ((uintptr_t)buf % 16, 0u) << c.what;
        u64 size = 0;
        EXPECT_EQ(file_size(dir.file("f").c_str(), &size), STATUS_OK);
        EXPECT_EQ(size, c.content.size());
    }
}

TEST_F(FilesFixture, MissingFilesAndFolders)
{
    const std::string paths[] = {dir.file("missing"), dir.path};
    for (const std::string &p : paths) {
        u8 *buf = (u8 *)1;
        u64 len = 5;
        EXPECT_EQ(file_read_all(p.c_str(), &arena, &buf, &len), STATUS_NOT_FOUND) << p;
        EXPECT_EQ(buf, nullptr);
        EXPECT_EQ(len, 0u);
    }
    u64 size = 5;
    EXPECT_EQ(file_size(dir.file("missing").c_str(), &size), STATUS_NOT_FOUND);
    EXPECT_EQ(size, 0u);

    // Only a name that is not there is "not found"; a file standing where a
    // folder should be is missing too, but a loop of links or a name too long
    // for the system cannot be read at all.
    write_file(dir.file("plain"), "x");
    symlink("loop_b", dir.file("loop_a").c_str());
    symlink("loop_a", dir.file("loop_b").c_str());
    struct Case {
        std::string path;
        Status status;
    } cases[] = {
        {dir.file("plain/inside"), STATUS_NOT_FOUND},
        {dir.file("loop_a"), STATUS_IO_ERROR},
        {dir.file(std::string(300, 'n')), STATUS_IO_ERROR},
    };
    for (const Case &c : cases) {
        u8 *buf = (u8 *)1;
        u64 len = 5;
        EXPECT_EQ(file_read_all(c.path.c_str(), &arena, &buf, &len), c.status) << c.path;
    }
}

// What is not a regular file is refused before it is opened: a FIFO with no
// writer would block the open forever, a device would read without end.
TEST_F(FilesFixture, OnlyRegularFilesAreRead)
{
    std::string fifo = dir.file("GAME.EXE");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string link = dir.file("link");
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    for (const std::string &p : {fifo, link, std::string("/dev/zero"), std::string("/dev/null")}) {
        u8 *buf = (u8 *)1;
        u64 len = 5;
        EXPECT_EQ(file_read_all(p.c_str(), &arena, &buf, &len), STATUS_NOT_A_FILE) << p;
        EXPECT_EQ(buf, nullptr);
        EXPECT_EQ(len, 0u);
        FILE *f = (FILE *)1;
        EXPECT_EQ(file_open_regular(p.c_str(), &f), STATUS_NOT_A_FILE) << p;
        EXPECT_EQ(f, nullptr);
    }
    write_file(dir.file("plain"), "x");
    std::string plain_link = dir.file("plain-link");
    ASSERT_EQ(symlink(dir.file("plain").c_str(), plain_link.c_str()), 0);
    u8 *buf = nullptr;
    u64 len = 0;
    EXPECT_EQ(file_read_all(plain_link.c_str(), &arena, &buf, &len), STATUS_OK);  // a link to a file is a file
    EXPECT_EQ(len, 1u);
}

TEST_F(FilesFixture, WriteAllFailuresAreIoErrors)
{
    // A full disk shows only when the buffered bytes are flushed.
    EXPECT_EQ(file_write_all("/dev/full", "data", 4), STATUS_IO_ERROR);
    EXPECT_EQ(file_write_all(dir.file("no/such/folder").c_str(), "x", 1), STATUS_IO_ERROR);
    EXPECT_EQ(file_write_all(dir.path.c_str(), "x", 1), STATUS_IO_ERROR);  // a folder where the file goes

    write_file(dir.file("old"), "previous contents");
    EXPECT_EQ(file_write_all(dir.file("old").c_str(), nullptr, 0), STATUS_OK);
    EXPECT_EQ(read_file(dir.file("old")), "");
}

TEST_F(FilesFixture, AtomicWriteReplacesTheTarget)
{
    std::string target = dir.file("GAME.KVS");
    EXPECT_EQ(file_write_atomic(target.c_str(), "first", 5), STATUS_OK);
    EXPECT_EQ(read_file(target), "first");
    EXPECT_EQ(file_write_atomic(target.c_str(), "second, longer", 14), STATUS_OK);
    EXPECT_EQ(read_file(target), "second, longer");
    EXPECT_EQ(file_write_atomic(target.c_str(), "", 0), STATUS_OK);
    EXPECT_EQ(read_file(target), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"GAME.KVS"});  // no temporary left behind
}

TEST_F(FilesFixture, ANewFileIsNeverWrittenOverAnother)
{
    std::string target = dir.file("CLASS001.QCL");
    EXPECT_EQ(file_write_new(target.c_str(), "made", 4), STATUS_OK);
    EXPECT_EQ(read_file(target), "made");
    EXPECT_EQ(file_write_new(target.c_str(), "other", 5), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(read_file(target), "made");
    EXPECT_EQ(entries(), std::vector<std::string>{"CLASS001.QCL"});  // no temporary left behind
    EXPECT_EQ(file_write_new(dir.file("no/such/CLASS002.QCL").c_str(), "x", 1), STATUS_IO_ERROR);
}

TEST_F(FilesFixture, FailedAtomicWriteKeepsTheOldFile)
{
    std::string target = dir.file("GAME.KVS");
    write_file(target, "good save");

    // The write itself fails: the process may not write files this large.
    std::string big(100000, 'x');
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 1000;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Status st = file_write_atomic(target.c_str(), big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(st, STATUS_IO_ERROR);
    EXPECT_EQ(read_file(target), "good save");
    EXPECT_EQ(entries(), std::vector<std::string>{"GAME.KVS"});

    // The rename fails: a non-empty folder stands where the file should go.
    std::string folder = dir.file("slot");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write_file(folder + "/keep", "k");
    EXPECT_EQ(file_write_atomic(folder.c_str(), "x", 1), STATUS_IO_ERROR);
    EXPECT_EQ(read_file(folder + "/keep"), "k");
    std::vector<std::string> left = entries();
    EXPECT_EQ(left.size(), 2u);  // GAME.KVS and the folder, no temporary

    // The temporary cannot be made: its folder does not exist.
    EXPECT_EQ(file_write_atomic(dir.file("missing/GAME.KVS").c_str(), "x", 1), STATUS_IO_ERROR);
}

// A symbolic link stays a link: the file it names is replaced, beside itself.
// The permissions the player gave the file stay, and a name too long for an
// appended suffix still writes.
TEST_F(FilesFixture, AtomicWriteKeepsLinksModesAndLongNames)
{
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
    write_file(dir.file("real/GAME.KVS"), "old");
    ASSERT_EQ(chmod(dir.file("real/GAME.KVS").c_str(), 0600), 0);
    ASSERT_EQ(symlink("real/GAME.KVS", dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink("link", dir.file("link2").c_str()), 0);
    EXPECT_EQ(file_write_atomic(dir.file("link2").c_str(), "new", 3), STATUS_OK);
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(dir.file("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(dir.file("real/GAME.KVS")), "new");
    ASSERT_EQ(stat(dir.file("real/GAME.KVS").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::vector<std::string> names = entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link", "link2", "real"}));

    // A link to a file not made yet makes it there.
    ASSERT_EQ(symlink(dir.file("real/settings.ini").c_str(), dir.file("dangling").c_str()), 0);
    EXPECT_EQ(file_write_atomic(dir.file("dangling").c_str(), "s", 1), STATUS_OK);
    EXPECT_EQ(read_file(dir.file("real/settings.ini")), "s");
    ASSERT_EQ(lstat(dir.file("dangling").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A loop of links is an error, not a hang.
    ASSERT_EQ(symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", dir.file("loop-b").c_str()), 0);
    EXPECT_EQ(file_write_atomic(dir.file("loop-a").c_str(), "x", 1), STATUS_IO_ERROR);

    std::string long_name = dir.file(std::string(240, 'n'));
    EXPECT_EQ(file_write_all(long_name.c_str(), "plain", 5), STATUS_OK);
    EXPECT_EQ(file_write_atomic(long_name.c_str(), "atomic", 6), STATUS_OK);
    EXPECT_EQ(read_file(long_name), "atomic");
}

// A writer killed in the middle of its write (here by its file size limit)
// leaves its temporary; the next write of the same file clears it, and
// leaves another file's alone.
TEST_F(FilesFixture, AtomicWriteClearsWhatAKilledWriteLeft)
{
    auto killed_write = [&](const std::string &target) {
        pid_t pid = fork();
        if (pid == 0) {
            struct rlimit small = {1000, 1000};
            signal(SIGXFSZ, SIG_DFL);
            setrlimit(RLIMIT_FSIZE, &small);
            std::string big(100000, 'x');
            file_write_atomic(target.c_str(), big.data(), big.size());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
    };
    std::string target = dir.file("GAME.KVS"), other = dir.file("OTHER.KVS");
    write_file(target, "good");
    for (int i = 0; i < 3; i++) killed_write(target);
    killed_write(other);
    // Each killed write already cleared the one before it.
    EXPECT_EQ(entries().size(), 3u);
    EXPECT_EQ(read_file(target), "good");
    EXPECT_EQ(file_write_atomic(target.c_str(), "better", 6), STATUS_OK);
    EXPECT_EQ(read_file(target), "better");
    std::vector<std::string> names = entries();
    EXPECT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "GAME.KVS"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "OTHER.KVS"), names.end());
    EXPECT_EQ(file_write_atomic(other.c_str(), "o", 1), STATUS_OK);
    names = entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GAME.KVS", "OTHER.KVS"}));
}
