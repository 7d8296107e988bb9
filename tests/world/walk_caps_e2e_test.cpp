// The real program at two frame-rate caps: the same keys walk the player
// the same way at 30 and at 240 frames a second. Each run holds the forward
// key for the same time toward the door ahead; the distance left to the
// door is read off the pictures (the door's width, against its width from
// the start) and is the same in both runs to within the key timing's
// spread. A third run at 5 frames a
// second stands still: it uses far less processor time than the one at 240,
// whatever the machine's load, so the cap is honoured.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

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

TEST(WalkAtTwoCaps, SameKeysEndAtTheSamePlace)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/world/walk_caps_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path,
                                   "30", "240", "5-"},
                                  {"SDL_AUDIO_DRIVER=dummy"}, 180);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::map<int, long> busy;
    for (size_t at = r.out.find("cap "); at != std::string::npos; at = r.out.find("cap ", at + 1)) {
        int cap;
        long ticks;
        if (sscanf(r.out.c_str() + at, "cap %d busy %ld", &cap, &ticks) == 2) busy[cap] = ticks;
    }
    ASSERT_EQ(busy.size(), 3u) << r.out;
    EXPECT_LT(busy[5] * 3, busy[240]) << r.out;

    // The door's width in a picture is inversely as far as the door: the
    // picture before the walk, 552 units from the door, gives the scale.
    auto widest = [&](const std::string &png) {
        int most = 0;
        for (int y = 100; y <= 300; y += 20) {
            int w = door_width(png, y);
            most = w > most ? w : most;
        }
        return most;
    };
    f32 distance[2];
    int i = 0;
    for (int cap : {30, 240}) {
        int before = widest(dir.file("start" + std::to_string(cap) + ".png"));
        int after = widest(dir.file("cap" + std::to_string(cap) + ".png"));
        ASSERT_GT(before, 40) << cap << "\n" << r.out;
        ASSERT_GT(after, before) << cap << "\n" << r.out;
        ASSERT_LT(after, 630) << cap << ": the door fills the view\n" << r.out;
        distance[i++] = 552.0f * (f32)before / (f32)after;
    }
    printf("left to the door at 30 and 240 frames a second: %.1f and %.1f; busy at 5, 30, 240: %ld %ld %ld\n",
           distance[0], distance[1], busy[5], busy[30], busy[240]);
    // 2 s at 144 units a second from 552 units away: about 264 left.
    for (f32 d : distance) {
        EXPECT_GT(d, 120.0f) << r.out;
        EXPECT_LT(d, 330.0f) << r.out;
    }
    // The keys' timing under load, and a frame of 30 a second taking the
    // keys up to 33 ms late, spread the walk by a few units.
    EXPECT_NEAR(distance[0], distance[1], 10.0f) << r.out;
}
