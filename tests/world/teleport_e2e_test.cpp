// The real program opens the map of mark and recall when the player casts
// its spell, and Mark closes it again: the map's box stands over the view
// after the cast and is gone after the click.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/picture_mean.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

static double distance(const PictureMean &a, const PictureMean &b)
{
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

TEST(TeleportE2e, TheSpellOpensTheMapAndMarkClosesIt)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/world/teleport_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 120);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    // The map's box at 150,150, 314 x 80, clear of its frame and buttons.
    auto box = [&](const char *name) { return picture_mean_colour(dir.path + "/" + name, 155, 155, 300, 24); };
    PictureMean before = box("before.png"), map = box("map.png"), after = box("after.png");
    ASSERT_TRUE(before.ok && map.ok && after.ok) << r.out;
    EXPECT_GT(distance(before, map), 60) << "the map shows over the view";
    EXPECT_LT(distance(before, after), 15) << "and is gone after Mark";
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}
