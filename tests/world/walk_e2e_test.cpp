// The real program played by injected keys: from the first level's start
// the player walks to the door ahead and uses it, and arrives in the
// flooded cellar: the level is entered a second time (its music is
// announced again, the window keeps the main level's title) and the
// picture of the window changes from the hall's tiled floor to water; a
// message showing as the door is used stays behind in the hall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/types.h"
#include "support/picture_mean.h"
#include "support/png_pixels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"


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

    PictureMean floor_before = picture_mean_colour(dir.file("before.png"), 0, 300, 640, 80);  // above the HUD
    PictureMean floor_after = picture_mean_colour(dir.file("after.png"), 0, 300, 640, 80);
    ASSERT_TRUE(floor_before.ok && floor_after.ok) << r.out;
    // The hall's floor is grey-blue; the cellar's water green-blue.
    EXPECT_LT(floor_before.g, floor_before.b - 5);
    EXPECT_GT(floor_after.g, floor_after.r + 20);
    EXPECT_GT(floor_after.b, floor_after.r + 20);
    double change = fabs(floor_after.g - floor_before.g) + fabs(floor_after.b - floor_before.b) +
                    fabs(floor_after.r - floor_before.r);
    EXPECT_GT(change, 30.0);

    // The message shown in the hall as the door was used is not carried
    // into the cellar: the top of its view is the level's own there.
    EXPECT_GT(png_count_colour(dir.file("message.png"), 0xFFFFFF, 240, 4, 160, 12), 50) << "the message showed";
    EXPECT_EQ(png_count_colour(dir.file("after.png"), 0xFFFFFF, 240, 4, 160, 12), 0) << "no message in the cellar";
}
