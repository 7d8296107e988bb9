// The real program casts a spell by its hot key: in the demo's first level,
// knowing every spell, the spell book gives the bouncing Venom Dart the key
// F1; the first press readies it, the second looses it along the view, and
// the poison's green ball is drawn flying through the hall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/types.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

// How many pixels of the 3-D view (above the HUD) are plainly green: the
// demo's poison ball; nothing else in the hall is.
static int green_pixels(const std::string &png)
{
    std::string cmd = "convert " + png + " -crop 640x370+0+0 -depth 8 txt:- 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    char line[512];
    int n = 0;
    while (fgets(line, sizeof line, f)) {
        unsigned x, y, r, g, b;
        if (sscanf(line, "%u,%u: (%u,%u,%u", &x, &y, &r, &g, &b) != 5) continue;
        if (g > r + 12 && g > b + 25) n++;
    }
    pclose(f);
    return n;
}

TEST(SpellsE2e, HotKeyCastsAMissileThatIsDrawn)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/world/spells_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 120);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    int before = green_pixels(dir.path + "/before.png");
    int flying = 0;
    for (int n = 1; n <= 4; n++) flying = std::max(flying, green_pixels(dir.path + "/flying" + std::to_string(n) + ".png"));
    EXPECT_EQ(before, 0) << r.out;
    EXPECT_GT(flying, 40) << r.out;
}
