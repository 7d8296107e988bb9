// The in-game pages in the real program, driven by injected keys and clicks:
// the automap shows the player's point, Escape opens the options over the
// view, the screen-size page shrinks the view and its setting is saved, a
// key rebound on the controls page is saved, and End Game returns to the
// title.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// The colour of a pixel as "r,g,b" through ImageMagick, "" when unreadable.
std::string pixel(const std::string &png, int x, int y)
{
    std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    std::string cmd = "convert " + png + " -format '%[fx:int(255*" + p + ".r+.5)],%[fx:int(255*" + p +
                      ".g+.5)],%[fx:int(255*" + p + ".b+.5)]' info: 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return "";
    char buf[64] = "";
    if (!fgets(buf, sizeof buf, f)) buf[0] = 0;
    pclose(f);
    return buf;
}

// How many pixels of a picture have exactly this colour ("#RRGGBB").
int count_colour(const std::string &png, const char *hex)
{
    std::string cmd = "convert " + png + " txt:- 2>/dev/null | grep -ci '" + hex + "'";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return 0;
    int n = 0;
    if (fscanf(f, "%d", &n) != 1) n = 0;
    pclose(f);
    return n;
}

TEST(PanelsProgram, AutomapOptionsScreenSizeControlsAndEndGame)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/panels_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 280);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string play = dir.file("play.png");
    ASSERT_NE(pixel(play, 320, 100), "") << r.out;

    // The automap replaces the view; the player's point blinks green or red.
    std::string automap = dir.file("automap.png");
    EXPECT_NE(pixel(automap, 10, 10), pixel(play, 10, 10));
    EXPECT_GT(count_colour(automap, "#00F608") + count_colour(automap, "#FF0000"), 10);

    // The options lie in the lower band; the view stays above them.
    std::string options = dir.file("options.png");
    EXPECT_EQ(pixel(options, 320, 100), pixel(play, 320, 100));
    EXPECT_NE(pixel(options, 100, 400), pixel(play, 100, 400));

    // View size 5 leaves a border where the view was.
    std::string size = dir.file("size.png");
    EXPECT_NE(pixel(size, 3, 3), pixel(play, 3, 3));
    EXPECT_NE(r.out.find("view_size = 5"), std::string::npos) << r.out;

    // The inventory's first key is now K.
    EXPECT_NE(r.out.find("inventory = K"), std::string::npos) << r.out;

    // End Game asked, answered, and the title is back.
    EXPECT_NE(pixel(dir.file("confirm.png"), 250, 230), pixel(options, 250, 230));
    EXPECT_NE(r.out.find("window: Velmorane\n"), std::string::npos) << r.out;
    EXPECT_NE(pixel(dir.file("title.png"), 320, 100), pixel(options, 320, 100));
}

}  // namespace
