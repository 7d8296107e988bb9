// The beam and the stage counter in the real program (beam_e2e.sh): the
// beam holds a player without the whole armour, says so and kills him; in
// the armour it lets him be. The vault's counter lights a slot for each key
// shard placed in it.
#include <gtest/gtest.h>

#include <string>

#include "support/picture_mean.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

TEST(BeamProgram, TheBeamKillsWithoutTheArmourAndTheCounterLightsUp)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/world/beam_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 200);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("bare: title at the start: Velmorane - The Beam Hall"), std::string::npos) << r.out;
    // Only the death video gives the window its bare name.
    EXPECT_NE(r.out.find("bare: title after the beam: Velmorane\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("armoured: title after the beam: Velmorane - The Beam Hall"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("velmorane: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("no texture"), std::string::npos) << r.out;

    // Message 5 in white letters on the top line.
    PictureMean message = picture_mean_colour(dir.file("message.png"), 120, 2, 400, 14);
    ASSERT_TRUE(message.ok) << r.out;
    EXPECT_GT(message.g, 40.0);

    // The counter's face: its lit slots are gold, so its green grows with
    // every shard (the fifth also settles it a little into the floor).
    double last = -1;
    for (int n = 0; n <= 5; n++) {
        PictureMean face = picture_mean_colour(dir.file("counter" + std::to_string(n) + ".png"), 110, 140, 420, 230);
        ASSERT_TRUE(face.ok) << n << r.out;
        EXPECT_GT(face.g, last + 3) << n;
        last = face.g;
    }
}
