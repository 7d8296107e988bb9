// The 3-D view in the real program: --level enters the demo's open-air
// level, and the --screenshot picture shows it (sky above, grass below, the
// pillars' red capitals), in the whole window and in a shrunken view; a
// level that cannot be loaded goes back to the title with one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "core/path.h"
#include "core/types.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

struct Picture {
    int w = 0, h = 0;
    std::string hex;  // RGB, 6 hex digits a pixel, top row first
    u32 at(int x, int y) const { return (u32)std::stoul(hex.substr(((size_t)y * w + x) * 6, 6), nullptr, 16); }
};

static Picture decode(const std::string &path)
{
    Picture p;
    FILE *f = popen(("python3 " VM_SOURCE_DIR "/tests/support/png_decode.py " + path).c_str(), "r");
    if (!f) return p;
    int type = 0;
    if (fscanf(f, "%d %d %d ", &p.w, &p.h, &type) != 3) p.w = p.h = 0;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) p.hex.append(buf, n);
    pclose(f);
    size_t end = p.hex.find('\n');
    if (end != std::string::npos) p.hex.resize(end);
    return p;
}

static int red(u32 c) { return (int)(c >> 16); }
static int green(u32 c) { return (int)(c >> 8 & 255); }
static int blue(u32 c) { return (int)(c & 255); }

static const char *const DEMO_LEVEL = "l1shore.kv6";

TEST(View, DemoLevelIsDrawnInTheScreenshot)
{
    struct Case {
        const char *view_size;  // settings.ini [screen] view_size, null for none
        bool border;            // the demo's "backscrn.kvi" around a shrunken view
    } cases[] = {{nullptr, false}, {"3", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view_size ? c.view_size : "whole window");
        TempDir home;
        if (c.view_size) {
            std::string folder = home.path + "/Velmorane/Velmorane";
            ASSERT_EQ(path_make_dirs(folder.c_str()), STATUS_OK);
            write_file(folder + "/settings.ini", std::string("[screen]\nview_size = ") + c.view_size + "\n");
        }
        std::string shot = home.file("shot.png");
        ProgramResult r = run_velmorane(
            {"--data", VM_DEMO_DIR, "--level", DEMO_LEVEL, "--size", "640x480", "--screenshot", shot}, home.path);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
        Picture p = decode(shot);
        ASSERT_EQ(p.w, 640);
        ASSERT_EQ(p.h, 480);
        // View size 3 shows 455x342 at (92, 69): the probes sit inside it.
        u32 sky = p.at(320, 80), grass = p.at(320, 360);  // above the HUD
        EXPECT_GT(blue(sky), 150) << std::hex << sky;
        EXPECT_GT(blue(sky), red(sky) + 40) << std::hex << sky;
        EXPECT_GT(green(grass), red(grass) + 20) << std::hex << grass;
        EXPECT_GT(green(grass), blue(grass) + 20) << std::hex << grass;
        if (c.border) {
            // Its brown, in each band around the view.
            for (auto [x, y] : {std::pair{40, 240}, std::pair{320, 20}, std::pair{600, 300}}) {
                u32 b = p.at(x, y);
                EXPECT_GT(red(b), 120) << x << "," << y << " " << std::hex << b;
                EXPECT_GT(red(b), green(b) + 40) << x << "," << y << " " << std::hex << b;
                EXPECT_GT(green(b), blue(b) + 30) << x << "," << y << " " << std::hex << b;
            }
        } else {
            EXPECT_NE(p.at(5, 5), 0u);
        }
    }
}

TEST(View, LevelThatCannotBeLoadedGoesBackToTheTitle)
{
    TempDir home;
    std::string shot = home.file("shot.png");
    ProgramResult r = run_velmorane({"--data", VM_DEMO_DIR, "--level", "nothere.kv6", "--no-intro", "--size",
                                     "640x480", "--screenshot", shot},
                                    home.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("velmorane: cannot load nothere.kv6: not found\n"), std::string::npos) << r.err;
}
