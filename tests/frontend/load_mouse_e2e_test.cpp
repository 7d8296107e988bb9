// Saving and loading from play: the save's thumbnail is the frame as the
// player saw it, HUD and all; the captured mouse survives a load chosen from
// play, so after the options page's load screen brings the saved game back,
// moving the mouse turns the view without a click first.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/types.h"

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

    // The thumbnail's rows over the HUD show the HUD as the window did just
    // before the save, each 15-bit pixel within a step or two of the window's.
    std::string raw = read_file(dir.file("saves/SAVE3/IMAGE.RAW"));
    std::string shown = read_file(dir.file("beforesave.rgb"));
    ASSERT_EQ(raw.size(), 8000u);
    ASSERT_EQ(shown.size(), 640u * 480u * 3u);
    int close = 0, samples = 0;
    for (int row = 41; row < 50; row++)
        for (int col = 0; col < 80; col++) {
            u32 v = (u8)raw[(row * 80 + col) * 2] | (u32)(u8)raw[(row * 80 + col) * 2 + 1] << 8;
            const u8 *p = (const u8 *)shown.data() + ((size_t)(row * 480 / 50) * 640 + (size_t)(col * 640 / 80)) * 3;
            int dr = (int)(v >> 10 & 31) - (p[0] >> 3), dg = (int)(v >> 5 & 31) - (p[1] >> 3),
                db = (int)(v & 31) - (p[2] >> 3);
            samples++;
            if (std::abs(dr) <= 2 && std::abs(dg) <= 2 && std::abs(db) <= 2) close++;
        }
    EXPECT_GT(close, samples * 9 / 10) << close << " of " << samples;
}

}  // namespace
