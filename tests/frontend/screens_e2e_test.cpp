// The play screens in the real program's pictures, checked at pixels whose
// colours the demo's pictures fix: the HUD over play, the level-up page of
// --level-up, and the breath bar while diving.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/kvi.h"
#include "kvi_writer.h"
#include "support/picture_mean.h"
#include "support/png_pixels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// A colour of the demo's pictures (5 bits a channel) as the reader shows it.
long demo_colour(u8 r, u8 g, u8 b)
{
    u8 rgb[3];
    kvi_color16_to_rgb(kvi_color16(r, g, b), rgb);
    return (long)rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

const long HUD_FRAME = demo_colour(27, 22, 11);
// Health blue and spell points yellow, as the help text names them.
const long HEALTH = demo_colour(6, 12, 31);
const long SPELL_POINTS = demo_colour(30, 27, 4);
const long LEVELUP_PAGE = demo_colour(6, 9, 4);
const long SPELL_BOOK = demo_colour(12, 9, 5);

std::string screenshot(const TempDir &home, const std::vector<std::string> &extra)
{
    std::string shot = home.file("shot.png");
    std::vector<std::string> args = {"--data", VM_DEMO_DIR, "--level", "l1.kv6", "--size", "640x480", "--screenshot", shot};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult r = run_velmorane(args, home.path, {}, 120);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return shot;
}

TEST(ScreensProgram, TheHudShowsFullGaugesAndItsFrame)
{
    TempDir home;
    std::string shot = screenshot(home, {});
    EXPECT_EQ(png_pixel(shot, 33, 430), HUD_FRAME);   // the face well's edge
    EXPECT_EQ(png_pixel(shot, 185, 400), HEALTH);     // a full gauge reaches its top
    EXPECT_EQ(png_pixel(shot, 205, 400), SPELL_POINTS);
    EXPECT_NE(png_pixel(shot, 320, 200), HUD_FRAME);  // the view above it
    // The face shows through the panel's well: the demo's eyes are blue.
    EXPECT_GT(png_count_colour(shot, demo_colour(4, 6, 20), 33, 380, 135, 100), 200);
}

TEST(ScreensProgram, LevelUpOpensTheCharacterSheetForItsPoints)
{
    TempDir home;
    std::string shot = screenshot(home, {"--level-up", "2"});
    EXPECT_EQ(png_pixel(shot, 100, 100), LEVELUP_PAGE);
    EXPECT_EQ(png_pixel(shot, 300, 300), LEVELUP_PAGE);
}

TEST(ScreensProgram, DivingShowsTheBreathBar)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/swim_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 280);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(png_count_colour(dir.file("surface.png"), 0x00FF00, 600, 0, 20, 230), 0) << r.out;
    // Full air is a bar of 2 x endurance pixels, 7 wide, ending at y 220.
    EXPECT_GT(png_count_colour(dir.file("diving.png"), 0x00FF00, 600, 0, 20, 230), 7 * 60) << r.out;
}

// The top of the spell-point gauge is lit only while the points are full.
TEST(ScreensProgram, AHotKeySetInTheSpellBookCasts)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/spellbook_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 280);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(png_pixel(dir.file("book.png"), 5, 470), SPELL_BOOK) << r.out;
    EXPECT_NE(png_pixel(dir.file("closed.png"), 5, 470), SPELL_BOOK) << r.out;
    EXPECT_EQ(png_pixel(dir.file("closed.png"), 205, 397), SPELL_POINTS) << r.out;
    EXPECT_NE(png_pixel(dir.file("cast.png"), 205, 397), SPELL_POINTS) << r.out;
    // The chosen spell goes on the caster: its delivery's picture says so
    // in words, light on the swatch (a plain swatch is one colour).
    EXPECT_GT(picture_contrast(dir.file("book.png"), 309, 393, 26, 26), 0.4) << r.out;
}

}  // namespace
