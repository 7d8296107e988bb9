// The startup screen in the real program: asked for the installation, it
// refuses a folder without the game, takes the demo's folder typed in and
// plays it, remembers it in settings.ini, and offers it again on the next
// start with Play enabled.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/types.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// The colour of one pixel of a picture as 0xRRGGBB, through ImageMagick;
// -1 when it cannot be read.
long pixel(const std::string &png, int x, int y)
{
    std::string cmd = "convert " + png + " -format '%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                      "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                      "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.b)]' info: 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    unsigned r = 0, g = 0, b = 0;
    int n = fscanf(f, "%u,%u,%u", &r, &g, &b);
    pclose(f);
    return n == 3 ? (long)(r << 16 | g << 8 | b) : -1;
}

// Whether a colour appears in a rectangle of a picture.
bool has_colour(const std::string &png, int x, int y, int w, int h, const char *hex)
{
    std::string cmd = "convert " + png + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                      std::to_string(x) + "+" + std::to_string(y) + " txt:- 2>/dev/null | grep -ci '" + hex + "'";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return false;
    int n = 0;
    if (fscanf(f, "%d", &n) != 1) n = 0;
    pclose(f);
    return n > 0;
}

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
    EXPECT_EQ(pixel(empty, 2, 2), BACKGROUND);
    EXPECT_EQ(pixel(empty, 193, 373), PLAY_DISABLED);
    EXPECT_EQ(pixel(empty, 40, 200), BOX_GREY);
    // A folder without the game: the message, and Play stays off.
    std::string refused = dir.file("not-game.png");
    EXPECT_EQ(pixel(refused, 193, 373), PLAY_DISABLED);
    EXPECT_TRUE(has_colour(refused, 40, 228, 560, 9, "#E06A5A"));
    // The demo's folder: found, Play on.
    std::string typed = dir.file("demo-typed.png");
    EXPECT_EQ(pixel(typed, 193, 373), PLAY_ENABLED);
    EXPECT_EQ(pixel(typed, 40, 200), BOX_GOLD);
    EXPECT_TRUE(has_colour(typed, 40, 228, 560, 9, "#7FD47F"));
    // Return played it: the startup screen is gone and the game runs.
    EXPECT_NE(r.out.find("running after play"), std::string::npos) << r.out;
    EXPECT_NE(pixel(dir.file("after-play.png"), 2, 2), BACKGROUND);
    size_t dir_key = r.out.find("dir = ");
    ASSERT_NE(dir_key, std::string::npos) << r.out;
    std::string dir_line = r.out.substr(dir_key, r.out.find('\n', dir_key) - dir_key);
    EXPECT_NE(dir_line.find(VM_DEMO_DIR), std::string::npos) << dir_line;
    // The next start offers the remembered folder with Play on.
    EXPECT_NE(r.out.find("second run: 0"), std::string::npos) << r.out;
    std::string again = dir.file("remembered.png");
    EXPECT_EQ(pixel(again, 193, 373), PLAY_ENABLED);
    EXPECT_EQ(pixel(again, 40, 200), BOX_GOLD);
}

}  // namespace
