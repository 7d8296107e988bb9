// The startup screen in the real program: asked for the installation, it
// refuses a folder without the game, takes the demo's folder typed in and
// plays it, remembers it in settings.ini, and offers it again on the next
// start with Play enabled.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/types.h"
#include "support/png_pixels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

constexpr long PLAY_DISABLED = 0x2A2433, PLAY_ENABLED = 0x3A2A5C, BACKGROUND = 0x120A1F;
constexpr long BOX_GREY = 0x8A8098, BOX_GOLD = 0xD9B45A;

TEST(StartupScreenProgram, AsksTakesATypedFolderAndRemembersIt)
{
    TempDir dir;
    ProgramResult r = run_program(
        "/bin/bash", {VM_SOURCE_DIR "/tests/frontend/startup_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
        {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy", "KV_DATA_DIR="}, 280);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    // Nothing named yet: the screen asks, Play is off.
    std::string empty = dir.file("empty.png");
    EXPECT_EQ(png_pixel(empty, 2, 2), BACKGROUND);
    EXPECT_EQ(png_pixel(empty, 193, 373), PLAY_DISABLED);
    EXPECT_EQ(png_pixel(empty, 40, 200), BOX_GREY);
    // A folder without the game: the message, and Play stays off.
    std::string refused = dir.file("not-game.png");
    EXPECT_EQ(png_pixel(refused, 193, 373), PLAY_DISABLED);
    EXPECT_TRUE(png_count_colour(refused, 0xE06A5A, 40, 228, 560, 9) > 0);
    // The demo's folder: found, Play on.
    std::string typed = dir.file("demo-typed.png");
    EXPECT_EQ(png_pixel(typed, 193, 373), PLAY_ENABLED);
    EXPECT_EQ(png_pixel(typed, 40, 200), BOX_GOLD);
    EXPECT_TRUE(png_count_colour(typed, 0x7FD47F, 40, 228, 560, 9) > 0);
    // Return played it: the startup screen is gone and the game runs.
    EXPECT_NE(r.out.find("running after play"), std::string::npos) << r.out;
    EXPECT_NE(png_pixel(dir.file("after-play.png"), 2, 2), BACKGROUND);
    size_t dir_key = r.out.find("dir = ");
    ASSERT_NE(dir_key, std::string::npos) << r.out;
    std::string dir_line = r.out.substr(dir_key, r.out.find('\n', dir_key) - dir_key);
    EXPECT_NE(dir_line.find(VM_DEMO_DIR), std::string::npos) << dir_line;
    // The next start offers the remembered folder with Play on.
    EXPECT_NE(r.out.find("second run: 0"), std::string::npos) << r.out;
    std::string again = dir.file("remembered.png");
    EXPECT_EQ(png_pixel(again, 193, 373), PLAY_ENABLED);
    EXPECT_EQ(png_pixel(again, 40, 200), BOX_GOLD);
}

}  // namespace
