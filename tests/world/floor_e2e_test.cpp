// A harmful floor in the real program (floor_e2e.sh): walked onto the fire
// pit's lava and held there, the character burns to death; the death video
// follows with its caption under it, waiting for a key that leads to the
// title.
#include <gtest/gtest.h>

#include <string>

#include "support/picture_mean.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

TEST(HarmfulFloorProgram, LavaBurnsToDeathAndTheDeathVideoShowsItsCaption)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/world/floor_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 150);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("title at the start: Velmorane - The Fire Pit"), std::string::npos) << r.out;
    // Only the death video (or the title) gives the window its bare name.
    EXPECT_NE(r.out.find("title in the video: Velmorane\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("velmorane: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("CHOP2"), std::string::npos) << r.out;  // no warning: the video opened

    // The death video is magenta and black: the only green is the caption's
    // white letters, in a line just above the bottom.
    PictureMean caption = picture_mean_colour(dir.file("video.png"), 100, 455, 440, 15);
    PictureMean above = picture_mean_colour(dir.file("video.png"), 0, 0, 640, 440);
    ASSERT_TRUE(caption.ok && above.ok) << r.out;
    EXPECT_GT(caption.g, 10.0);
    EXPECT_LT(above.g, 2.0);
    // After the key the title has no caption: its bottom shows the title's
    // own picture, not white letters on black.
    PictureMean after = picture_mean_colour(dir.file("after.png"), 100, 455, 440, 15);
    ASSERT_TRUE(after.ok) << r.out;
    EXPECT_GT(after.r, 60.0);
}
