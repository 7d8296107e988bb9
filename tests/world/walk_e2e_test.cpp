// The real program played by injected keys: from the first level's start
// the player walks to the door ahead and uses it, and arrives in the
// flooded cellar: the level is entered a second time (its music is
// announced again, the window keeps the main level's title) and the
// picture of the window changes from the hall's tiled floor to water.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/types.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

struct Mean {
    double r = 0, g = 0, b = 0;
    bool ok = false;
};

// The mean colour of a rectangle of a picture, through ImageMagick.
static Mean mean_colour(const std::string &png, int x, int y, int w, int h)
{
    Mean m;
    std::string cmd = "convert " + png + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                      std::to_string(x) + "+" + std::to_string(y) + " -resize 1x1! -depth 8 txt:- 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return m;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        unsigned r, g, b;
        if (sscanf(line, "0,0: (%u,%u,%u", &r, &g, &b) == 3) {
            m.r = r;
            m.g = g;
            m.b = b;
            m.ok = true;
        }
    }
    pclose(f);
    return m;
}

static int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST(WalkThroughDoor, KeysLeadFromTheStartThroughTheDoorToTheCellar)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/world/walk_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 120);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("title before: Velmorane - The Gatehouse"), std::string::npos) << r.out;
    // Through a door the campaign's level names the window still.
    EXPECT_NE(r.out.find("title after: Velmorane - The Gatehouse"), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, "music: "), 2) << r.out;
    EXPECT_EQ(r.out.find("velmorane: "), std::string::npos) << r.out;

    Mean floor_before = mean_colour(dir.file("before.png"), 0, 300, 640, 80);  // above the HUD
    Mean floor_after = mean_colour(dir.file("after.png"), 0, 300, 640, 80);
    ASSERT_TRUE(floor_before.ok && floor_after.ok) << r.out;
    // The hall's floor is grey-blue; the cellar's water green-blue.
    EXPECT_LT(floor_before.g, floor_before.b - 5);
    EXPECT_GT(floor_after.g, floor_after.r + 20);
    EXPECT_GT(floor_after.b, floor_after.r + 20);
    double change = fabs(floor_after.g - floor_before.g) + fabs(floor_after.b - floor_before.b) +
                    fabs(floor_after.r - floor_before.r);
    EXPECT_GT(change, 30.0);
}
