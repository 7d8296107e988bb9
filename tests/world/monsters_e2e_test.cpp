// Monsters and the weapon in hand in the real program: the demo's den
// shows its Scamp (the demo's one pure red thing) as a sprite, and
// --no-monsters shows none; a wielded sword is drawn in the lower right of
// the view.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/types.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

struct Shot {
    int w = 0, h = 0;
    std::string hex;  // RGB, 6 hex digits a pixel, top row first
    u32 at(int x, int y) const { return (u32)std::stoul(hex.substr(((size_t)y * w + x) * 6, 6), nullptr, 16); }
};

static Shot take(const std::vector<std::string> &extra)
{
    TempDir home;
    std::string path = home.file("shot.png");
    std::vector<std::string> args = {"--data", VM_DEMO_DIR, "--level", "l1den.kv6", "--size", "640x480", "--screenshot", path};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult r = run_velmorane(args, home.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("cannot draw the monsters"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no image"), std::string::npos) << r.err;
    Shot s;
    FILE *f = popen(("python3 " VM_SOURCE_DIR "/tests/support/png_decode.py " + path).c_str(), "r");
    if (!f) return s;
    int type = 0;
    if (fscanf(f, "%d %d %d ", &s.w, &s.h, &type) != 3) s.w = s.h = 0;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.hex.append(buf, n);
    pclose(f);
    size_t end = s.hex.find('\n');
    if (end != std::string::npos) s.hex.resize(end);
    return s;
}

// Pure red pixels in the view above the HUD.
static int red_pixels(const Shot &s)
{
    int n = 0;
    for (int y = 0; y < 370; y++)
        for (int x = 0; x < s.w; x++) {
            u32 c = s.at(x, y);
            if ((c >> 16) > 200 && (c >> 8 & 255) < 40 && (c & 255) < 40) n++;
        }
    return n;
}

TEST(MonstersProgram, TheDemosMonsterIsDrawnAndNoMonstersShowsNone)
{
    Shot with = take({});
    ASSERT_EQ(with.w, 640);
    EXPECT_GT(red_pixels(with), 400) << "the Scamp ahead of the start";
    Shot without = take({"--no-monsters"});
    ASSERT_EQ(without.w, 640);
    EXPECT_EQ(red_pixels(without), 0);
}

TEST(MonstersProgram, TheWieldedSwordIsDrawnInTheLowerRight)
{
    Shot bare = take({"--no-monsters"});
    Shot armed = take({"--no-monsters", "--give", "2"});
    ASSERT_EQ(bare.w, 640);
    ASSERT_EQ(armed.w, 640);
    int lower_right = 0, upper_left = 0;
    for (int y = 0; y < 370; y++)
        for (int x = 0; x < 640; x++) {
            if (bare.at(x, y) == armed.at(x, y)) continue;
            if (x >= 400 && y >= 200) lower_right++;
            if (x < 240 && y < 180) upper_left++;
        }
    EXPECT_GT(lower_right, 3000);
    EXPECT_EQ(upper_left, 0) << "nothing else changed";
}
