// Play left alone in the real program: a frame is drawn only when the
// picture changes, so standing still where nothing animates in view, and a
// still page over play (the options, the automap, the level-up page), take
// at most a tenth of one core after their first frames, and the window
// still shows them.
#include <gtest/gtest.h>

#include <string>

#include "support/png_pixels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers make every instruction several times slower; a tenth of a
// core is the figure of the normal build, and a program that redrew every
// frame would still use several cores.
constexpr double MOST_CPU = 0.5;
#else
constexpr double MOST_CPU = 0.1;
#endif

TEST(PlayIdleProgram, StillPlayAndStillPagesAreNotDrawnAgain)
{
    TempDir dir;
    ProgramResult r = run_program(
        "/bin/bash", {VM_SOURCE_DIR "/tests/frontend/play_idle_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
        {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy", "KV_DATA_DIR="}, 200);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const char *page : {"play", "options", "automap", "levelup"}) {
        SCOPED_TRACE(page);
        double cpu = output_figure(r.out, std::string(page) + "_cpu");
        ASSERT_GE(cpu, 0) << r.out;
        EXPECT_LE(cpu, MOST_CPU) << "of one core";
        // Not black: the last frame drawn still stands in the window.
        std::string shot = dir.file(std::string(page) + ".png");
        int black = png_count_colour(shot, 0x000000);
        ASSERT_GE(black, 0) << shot;
        EXPECT_LT(black, 1280 * 960 * 9 / 10) << shot;
    }
}

}  // namespace
