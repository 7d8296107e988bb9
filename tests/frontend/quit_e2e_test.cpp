// Quitting the real program once a level has been played: from the options
// page's Quit and from the title's Exit after End Game, the window is hidden
// within a fifth of a second of the key, and the process ends soon after
// (about 0.1 s on an idle machine; the bound leaves room for a loaded one).
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(QuitProgram, OptionsQuitAndTitleExitEndTheProcessAtOnce)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/quit_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy", "KV_DATA_DIR="}, 120);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const char *way : {"options", "title"}) {
        SCOPED_TRACE(way);
        std::string w = way;
        EXPECT_EQ(output_figure(r.out, w + "_code"), 0) << r.out;
        double hidden = output_figure(r.out, w + "_hidden_s"), exit = output_figure(r.out, w + "_exit_s");
        ASSERT_GE(hidden, 0) << r.out;
        ASSERT_GE(exit, 0) << r.out;
        EXPECT_LE(hidden, 0.2) << "seconds from the key to the window hidden";
        EXPECT_LE(exit, 0.6) << "seconds from the key to the process ended";
    }
}

}  // namespace
