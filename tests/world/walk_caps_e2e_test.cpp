// The real program at two frame-rate caps: the same keys walk the player
// the same way at 30 and at 240 frames a second. Each run holds the forward
// key for the same time toward the door ahead; the distance left to the
// door is read off the picture (the row of the door's foot: the view's
// focal length is 480 pixels and the eye 72 units up) and is the same in
// both runs to within the key timing's spread. A third run at 5 frames a
// second stands still: it uses far less processor time than the one at 240,
// whatever the machine's load, so the cap is honoured.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "core/types.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

// The lowest row of a picture's column whose colour is the door's wood
// (green well above blue; the floor's slate is bluer than green), -1 none.
static int door_foot_row(const std::string &png, int x)
{
    std::string cmd = "convert " + png + " -crop 1x480+" + std::to_string(x) + "+0 -depth 8 txt:- 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    int lowest = -1;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        int cx, y;
        unsigned r, g, b;
        if (sscanf(line, "%d,%d: (%u,%u,%u", &cx, &y, &r, &g, &b) != 5) continue;
        if (g > b + 25 && r > g && y > lowest) lowest = y;
    }
    pclose(f);
    return lowest;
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

    f32 distance[2];
    int i = 0;
    for (int cap : {30, 240}) {
        std::string png = dir.file("cap" + std::to_string(cap) + ".png");
        int left = door_foot_row(png, 250), right = door_foot_row(png, 390);
        ASSERT_GT(left, 240) << cap << "\n" << r.out;
        ASSERT_GT(right, 240) << cap << "\n" << r.out;
        f32 row = (left + right) * 0.5f + 0.5f;
        distance[i++] = 480.0f * 72.0f / (row - 240.0f);
    }
    printf("left to the door at 30 and 240 frames a second: %.1f and %.1f; busy at 5, 30, 240: %ld %ld %ld\n",
           distance[0], distance[1], busy[5], busy[30], busy[240]);
    // 2.5 s at 144 units a second from 560 units away, less the door's half
    // thickness: about 190 left.
    for (f32 d : distance) {
        EXPECT_GT(d, 150.0f) << r.out;
        EXPECT_LT(d, 230.0f) << r.out;
    }
    // The keys' timing under load, and a frame of 30 a second taking the
    // keys up to 33 ms late, spread the walk by a few units.
    EXPECT_NEAR(distance[0], distance[1], 10.0f) << r.out;
}
