// The real program started from the demo installation's CD-image form: it
// must start exactly as from the plain folder, and an image that cannot be
// opened is only a warning.
#include <gtest/gtest.h>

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
