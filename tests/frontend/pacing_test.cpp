// Frame pacing's decisions: which cap holds the frames, and when a still
// screen needs no drawing.
#include <gtest/gtest.h>

#include "frontend/pacing.h"

TEST(Pacing, TheCapOfTheSettingsElseTheDisplaysRateWithoutVsync)
{
    FramePacing p{};
    p.refresh_hz = 75;
    struct Case {
        u8 vsync;
        u32 settings_cap;
        u32 cap;
    } cases[] = {{1, 0, 0}, {0, 0, 75}, {1, 30, 30}, {0, 144, 144}};
    for (const Case &c : cases) {
        p.vsync = c.vsync;
        EXPECT_EQ(pacing_cap_hz(&p, c.settings_cap), c.cap) << (int)c.vsync << " " << c.settings_cap;
    }
}

TEST(Pacing, AStillScreenIsDrawnIntoBothBuffersThenLeftAlone)
{
    FramePacing p{};
    p.drawn_mode = -1;
    const i32 TITLE = 1, PLAY = 3;
    struct Step {
        bool still;
        i32 mode, w, h;
        bool events;
        bool unchanged;
    } steps[] = {
        {true, TITLE, 640, 480, false, false},  // the first frame
        {true, TITLE, 640, 480, false, false},  // the second buffer
        {true, TITLE, 640, 480, false, true},
        {true, TITLE, 640, 480, false, true},
        {true, TITLE, 640, 480, true, false},   // an event may change it
        {true, TITLE, 640, 480, false, false},
        {true, TITLE, 640, 480, false, true},
        {true, TITLE, 800, 600, false, false},  // resized
        {true, TITLE, 800, 600, false, false},
        {true, TITLE, 800, 600, false, true},
        {false, PLAY, 800, 600, false, false},  // play draws every frame
        {false, PLAY, 800, 600, false, false},
        {false, PLAY, 800, 600, false, false},
        {true, TITLE, 800, 600, false, false},  // back on the title: drawn again
        {true, TITLE, 800, 600, false, false},
        {true, TITLE, 800, 600, false, true},
    };
    int i = 0;
    for (const Step &s : steps)
        EXPECT_EQ(pacing_screen_unchanged(&p, s.still, s.mode, s.w, s.h, s.events), s.unchanged) << "step " << i++;
}
