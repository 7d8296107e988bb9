// The captured mouse survives a load chosen from play: after the options
// page's load screen brings the saved game back, moving the mouse turns the
// view without a click first.
#include <gtest/gtest.h>

#include "support/png_pixels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(LoadMouseProgram, TheViewTurnsAfterALoadFromPlayWithoutAClick)
{
    TempDir dir;
    ProgramResult r = run_program(
        "/bin/bash", {VM_SOURCE_DIR "/tests/frontend/load_mouse_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
        {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 150);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("[info] saved "), std::string::npos) << r.out;
    ASSERT_NE(r.out.find("[info] loading l1.kv6"), std::string::npos) << r.out;
    const long total = 640L * 480L;
    // The mouse looked around before the save (the check that the injected
    // motion reaches a captured mouse at all) and again after the load.
    EXPECT_GT(png_differing_pixels(dir.file("start.png"), dir.file("captured.png")), total / 10) << r.out;
    EXPECT_GT(png_differing_pixels(dir.file("loaded.png"), dir.file("turned.png")), total / 10) << r.out;
}

}  // namespace
