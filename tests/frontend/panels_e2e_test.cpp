// The in-game pages in the real program, driven by injected keys and clicks:
// the automap shows the player's point, Escape opens the options over the
// view, the screen-size page shrinks the view and its setting is saved, a
// key rebound on the controls page is saved, and End Game returns to the
// title.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gamedata/kvi.h"
#include "kvi_writer.h"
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

TEST(PanelsProgram, AutomapOptionsScreenSizeControlsAndEndGame)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/panels_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 280);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string play = dir.file("play.png");
    ASSERT_NE(png_pixel(play, 320, 100), -1) << r.out;

    // The automap replaces the view; the player's point blinks green or red.
    std::string automap = dir.file("automap.png");
    EXPECT_EQ(png_pixel(automap, 10, 10), demo_colour(25, 22, 15));  // the parchment
    EXPECT_GT(png_count_colour(automap, 0x00F608) + png_count_colour(automap, 0xFF0000), 10);

    // The options lie in the lower band; the view stays above them.
    std::string options = dir.file("options.png");
    EXPECT_EQ(png_pixel(options, 320, 100), png_pixel(play, 320, 100));
    EXPECT_EQ(png_pixel(options, 100, 400), demo_colour(11, 8, 17));  // a button's face

    // View size 5 leaves a border where the view was.
    std::string size = dir.file("size.png");
    EXPECT_NE(png_pixel(size, 3, 3), png_pixel(play, 3, 3));
    EXPECT_NE(r.out.find("view_size = 5"), std::string::npos) << r.out;

    // The inventory's first key is now K.
    EXPECT_NE(r.out.find("inventory = K"), std::string::npos) << r.out;

    // End Game asked, answered, and the title is back.
    EXPECT_NE(png_pixel(dir.file("confirm.png"), 250, 230), png_pixel(options, 250, 230));
    EXPECT_NE(r.out.find("window: Velmorane\n"), std::string::npos) << r.out;
    EXPECT_NE(png_pixel(dir.file("title.png"), 320, 100), png_pixel(options, 320, 100));
}

}  // namespace
