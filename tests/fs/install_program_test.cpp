// The real program started from the demo installation's CD-image form: it
// must start exactly as from the plain folder, and an image that cannot be
// opened is only a warning.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

TEST(InstallProgram, StartsFromTheCdImageAsFromThePlainFolder)
{
    TempDir home, out;
    std::string plain_png = out.file("plain.png"), cd_png = out.file("cd.png");
    ProgramResult plain = run_velmorane({"--data", VM_DEMO_DIR, "--no-intro", "--size", "320x240", "--screenshot", plain_png},
                                        home.path);
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    ProgramResult cd = run_velmorane({"--data", VM_DEMO_DIR "-cd", "--no-intro", "--size", "320x240", "--screenshot", cd_png},
                                     home.path);
    ASSERT_EQ(cd.exit_code, 0) << cd.err;
    EXPECT_EQ(cd.err.find("could not open CD image"), std::string::npos) << cd.err;
    EXPECT_EQ(cd.err, plain.err);
    std::string a = read_file(plain_png), b = read_file(cd_png);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the screenshots differ";
}

// A FIFO where a file should be (a stray mkfifo, a broken copy) is named as
// "not a file" and the program goes on: it never waits on it.
TEST(InstallProgram, WhatIsNotAFileIsNamedAndNeverOpened)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *file;  // below the installation, or below the settings folder with "settings:"
        std::vector<std::string> args;
        const char *told;
    } cases[] = {
        {"GAME.EXE", {}, "[warn] cannot read GAME.EXE: not a file"},
        {"GAMEDATA/LEVELS.TXT", {}, "[warn] cannot read LEVELS.TXT: not a file"},
        {"GAMEDATA/l1shore.kv6", {"--level", "l1shore.kv6"}, "velmorane: cannot load l1shore.kv6: not a file"},
        {"settings:settings.ini", {}, "settings.ini: not read (not a file)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TempDir home, copy, out;
        fs::copy(VM_DEMO_DIR, copy.path, fs::copy_options::recursive);
        std::string file = c.file, target;
        if (file.rfind("settings:", 0) == 0) {
            fs::create_directories(home.path + "/Velmorane/Velmorane");
            target = home.path + "/Velmorane/Velmorane/" + file.substr(9);
        } else {
            target = copy.file(file);
            fs::remove(target);
        }
        ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
        std::vector<std::string> args{"--data", copy.path, "--no-intro", "--size", "64x64", "--screenshot",
                                      out.file("shot.png")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult r = run_velmorane(args, home.path, {"SDL_VIDEO_DRIVER=offscreen"}, 30);
        EXPECT_FALSE(r.timed_out);
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
}

TEST(InstallProgram, ABrokenImageIsAWarningAndTheFolderStillPlays)
{
    namespace fs = std::filesystem;
    TempDir home, copy, out;
    fs::copy(VM_DEMO_DIR "-cd", copy.path, fs::copy_options::recursive);
    fs::remove(copy.file("KORVANAT.BIN"));
    std::string png = out.file("shot.png");
    ProgramResult r = run_velmorane({"--data", copy.path, "--no-intro", "--size", "64x64", "--screenshot", png}, home.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("[warn] could not open CD image " + copy.path + "/game.ins: not found\n"), std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(png));
}
