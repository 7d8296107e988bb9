// A damaged WAVES.KVA in the real program: the keeper's talk goes on from
// line to line without voices, and the archive's fault is told once.
#include <gtest/gtest.h>

#include <string>

#include "support/png_pixels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {


TEST(TalkWavesProgram, ADamagedVoiceArchiveIsToldOnceAndTheTalkGoesOn)
{
    TempDir dir;
    ProgramResult r = run_program(
        "/bin/bash", {VM_SOURCE_DIR "/tests/frontend/talk_waves_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
        {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 150);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(count_of(r.out, "WAVES.KVA"), 1) << r.out;
    EXPECT_NE(r.out.find("[warn] cannot open WAVES.KVA: "), std::string::npos) << r.out;
    // Two replies on, the spoken line at the top is another.
    EXPECT_GT(png_differing_pixels(dir.file("talk.png"), dir.file("later.png")), 200) << r.out;
}

}  // namespace
