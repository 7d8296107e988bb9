// The title left alone in the real program: after start-up it draws
// nothing again until something changes, so it takes at most a tenth of
// one core, and the window still shows the title.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(TitleProgram, AStillTitleIsNotDrawnAgain)
{
    TempDir dir;
    ProgramResult r = run_program(
        "/bin/bash", {VM_SOURCE_DIR "/tests/frontend/title_idle_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
        {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy", "KV_DATA_DIR="}, 90);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    double cpu = output_figure(r.out, "cpu_fraction");
    ASSERT_GE(cpu, 0) << r.out;
    EXPECT_LE(cpu, 0.1) << "of one core, with the title music playing";
    EXPECT_GT(output_figure(r.out, "mean"), 0.05) << "the window still shows the title picture";
}

}  // namespace
