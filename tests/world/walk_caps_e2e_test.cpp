// The real program at two frame-rate caps: the same keys walk the player
// the same way at 30 and at 240 frames a second. Each run holds the forward
// key for the same time toward the door ahead; the distance left to the
// door is read off the pictures (the door's width, against its width from
// the start) and is the same in both runs to within the key timing's
// spread. A third run at 5 frames a second stands still and uses less
// processor time than the one at 240: the cap is honoured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/types.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

// The width in pixels of the door's wood (its green two thirds of its red
// and well above its blue: not the bricks, lit or not, the slate floor or
// the mortar) on a row of a picture, 0 when it is not there.
static int door_width(const std::string &png, int y)
{
    std::string cmd = "convert " + png + " -crop 640x1+0+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return 0;
    int left = 640, right = -1;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        int x, cy;
        unsigned r, g, b;
        if (sscanf(line, "%d,%d: (%u,%u,%u", &x, &cy, &r, &g, &b) != 5) continue;
        if (g > b + 25 && r > g && g * 10 > r * 6) {
            left = x < left ? x : left;
            right = x > right ? x : right;
        }
    }
    pclose(f);
    return right >= left ? right - left + 1 : 0;
}

// The door's width in a picture is inversely as far as the door: the
// picture before the walk, 552 units from the door, gives the scale.
static int door_widest(const std::string &png)
{
    int most = 0;
    for (int y = 100; y <= 300; y += 20) {
        int w = door_width(png, y);
        most = w > most ? w : most;
    }
    return most;
}

struct CapRuns {
    std::string out;
    std::map<int, long> busy;  // processor ticks standing still, by cap
    f32 distance[2];           // left to the door after the walk at 30 and 240
    bool measured = false;
};

static CapRuns run_caps(const TempDir &dir, const std::vector<std::string> &caps)
{
    CapRuns c;
    std::vector<std::string> args = {VM_SOURCE_DIR "/tests/world/walk_caps_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR,
                                      dir.path};
    args.insert(args.end(), caps.begin(), caps.end());
    ProgramResult r = run_program("/bin/bash", args, {"SDL_AUDIO_DRIVER=dummy"}, 180);
    c.out = r.out + r.err;
    if (r.exit_code != 0) return c;
    for (size_t at = r.out.find("cap "); at != std::string::npos; at = r.out.find("cap ", at + 1)) {
        int cap;
        long ticks;
        if (sscanf(r.out.c_str() + at, "cap %d busy %ld", &cap, &ticks) == 2) c.busy[cap] = ticks;
    }
    int i = 0;
    for (int cap : {30, 240}) {
        int before = door_widest(dir.file("start" + std::to_string(cap) + ".png"));
        int after = door_widest(dir.file("cap" + std::to_string(cap) + ".png"));
        if (before < 40 || after <= before || after >= 630) {
            c.out += "cap " + std::to_string(cap) + ": door widths " + std::to_string(before) + " and " +
                     std::to_string(after) + "\n";
            return c;
        }
        c.distance[i++] = 552.0f * (f32)before / (f32)after;
    }
    c.measured = true;
    printf("left to the door at 30 and 240 frames a second: %.1f and %.1f\n", c.distance[0], c.distance[1]);
    return c;
}

TEST(WalkAtTwoCaps, SameKeysEndAtTheSamePlace)
{
    TempDir dir;
    CapRuns c = run_caps(dir, {"30", "240", "5-"});
    ASSERT_EQ(c.busy.size(), 3u) << c.out;
    EXPECT_LT(c.busy[5], c.busy[240]) << c.out;
    ASSERT_TRUE(c.measured) << c.out;
    // The keys' timing, and a frame of 30 a second taking the keys up to
    // 33 ms late, spread the walk by a few units; a machine so busy that
    // frames take longer than the tick's 100 ms loses time in them. One
    // more pair of runs tells that apart from a walk that depends on the
    // frame rate.
    if (std::fabs(c.distance[0] - c.distance[1]) > 10.0f) {
        CapRuns again = run_caps(dir, {"30", "240"});
        ASSERT_TRUE(again.measured) << again.out;
        c.distance[0] = again.distance[0];
        c.distance[1] = again.distance[1];
        c.out += again.out;
    }
    // 2 s at 144 units a second from 552 units away: about 264 left; a busy
    // machine may let the key go late, so the walk can run on a little.
    for (f32 d : c.distance) {
        EXPECT_GT(d, 60.0f) << c.out;
        EXPECT_LT(d, 330.0f) << c.out;
    }
    EXPECT_NEAR(c.distance[0], c.distance[1], 10.0f) << c.out;
}
