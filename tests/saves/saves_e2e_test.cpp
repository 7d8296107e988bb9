// Saved games in the real program, driven by injected keys and clicks: a
// save from the options page into slot 3 with a typed name, a new start with
// --load on the slot's folder that stands where the save was made, the load
// screen listing the slot with its name and thumbnail, and a damaged save
// refused with the reader's message and exit code 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/picture_mean.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

std::string run(const std::string &cmd)
{
    FILE *f = popen((cmd + " 2>&1").c_str(), "r");
    if (!f) return "";
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
    return out;
}

// Pixels that differ by more than a little between two pictures.
long differing_pixels(const std::string &a, const std::string &b)
{
    std::string out = run("compare -metric AE -fuzz 6% " + a + " " + b + " null:");
    return out.empty() ? -1 : std::stol(out);
}

std::string crop(int x, int y, int w, int h)
{
    return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
}

// Pixels that differ between two boxes of pictures (the same size).
long differing_boxes(const std::string &a, const std::string &box_a, const std::string &b, const std::string &box_b)
{
    std::string out = run("compare -metric AE -fuzz 6% \\( " + a + " -crop " + box_a + " +repage \\) \\( " + b +
                          " -crop " + box_b + " +repage \\) null:");
    return out.empty() ? -1 : std::stol(out);
}

TEST(SavesProgram, SaveIntoSlotThreeLoadItAndRefuseADamagedOne)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/saves/saves_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 200);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    // The slot holds the save and its picture, and nothing half written.
    EXPECT_NE(r.out.find("--- slot\nGAME.KVS\nIMAGE.RAW\nbad exit"), std::string::npos) << r.out;
    std::string kvs = read_file(dir.file("saves/SAVE3/GAME.KVS"));
    EXPECT_NE(kvs.find("\nname = Tower walk\n"), std::string::npos) << kvs;
    EXPECT_NE(kvs.find("\nlevel = l1.kv6\n"), std::string::npos) << kvs;
    EXPECT_EQ(read_file(dir.file("saves/SAVE3/IMAGE.RAW")).size(), 8000u);
    EXPECT_NE(r.out.find("[info] saved "), std::string::npos) << r.out;

    // The walk moved the view; the loaded game stands where the save was made.
    std::string start = dir.file("start.png"), before = dir.file("before.png"), loaded = dir.file("loaded.png");
    long total = 640L * 480L;
    EXPECT_GT(differing_pixels(start, before), total / 20) << r.out;
    long off = differing_pixels(before, loaded);
    EXPECT_GE(off, 0);
    EXPECT_LT(off, total / 100) << r.out;

    // The load screen shows slot 3's thumbnail in its box where slot 4's is
    // an empty well, and, once slot 3 is selected, its name.
    std::string first = dir.file("loadscreen0.png"), screen = dir.file("loadscreen.png");
    EXPECT_GT(differing_boxes(screen, crop(384, 192, 80, 50), screen, crop(496, 192, 80, 50)), 2000);
    EXPECT_EQ(differing_boxes(screen, crop(160, 192, 80, 50), screen, crop(496, 192, 80, 50)), 0);
    EXPECT_GT(differing_boxes(first, crop(140, 392, 360, 22), screen, crop(140, 392, 360, 22)), 20);
    // Above the slots, the line that says whose saves these are can be read.
    EXPECT_GT(picture_contrast(first, 150, 156, 340, 18), 0.35);

    // A damaged save: the reader's message on standard error and exit code 1.
    EXPECT_NE(r.out.find("bad exit: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bad: line 7: level_number: '100' isn't a number from 1 to 99\n"), std::string::npos) << r.out;
}

}  // namespace
