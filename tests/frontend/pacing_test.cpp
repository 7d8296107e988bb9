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

TEST(Pacing, AnUnchangedFrameIsDrawnIntoBothBuffersThenLeftAlone)
{
    FramePacing p{};
    const u64 TITLE = 11, TITLE_RESIZED = 12, VIEW = 21, VIEW_TURNED = 22;
    struct Step {
        bool keyed;
        u64 key;
        bool events;
        bool unchanged;
    } steps[] = {
        {true, TITLE, false, false},  // the first frame
        {true, TITLE, false, false},  // the second buffer
        {true, TITLE, false, true},
        {true, TITLE, false, true},
        {true, TITLE, true, false},   // an event the key does not cover
        {true, TITLE, false, false},
        {true, TITLE, false, true},
        {true, TITLE_RESIZED, false, false},
        {true, TITLE_RESIZED, false, false},
        {true, TITLE_RESIZED, false, true},
        {false, 0, false, false},     // a frame without a key: always drawn
        {false, 0, false, false},
        {true, VIEW, false, false},
        {true, VIEW, false, false},
        {true, VIEW, false, true},
        {true, VIEW_TURNED, false, false},  // the picture changed
        {true, VIEW, false, false},
        {true, VIEW, false, false},
        {true, VIEW, false, true},
    };
    int i = 0;
    for (const Step &s : steps)
        EXPECT_EQ(pacing_screen_unchanged(&p, s.keyed, s.key, s.events), s.unchanged) << "step " << i++;
}
