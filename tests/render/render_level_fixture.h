// Shared by the renderer and scene tests: a hidden 640x480 window with an
// OpenGL 3.3 core context, and small levels written as loose files with
// the demo's writers, read back through a resource manager of their own.
#pragma once

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "core/path.h"
#include "kv6_writer.h"
#include "kvi_writer.h"
#include "model3d_writer.h"
#include "render/gl.h"
#include "support/gl_window.h"
#include "support/temp_dir.h"

constexpr int TEST_W = 640;
constexpr int TEST_H = 480;

typedef GlWindowTest<TEST_W, TEST_H> GlWindowFixture;

inline bool rgb_near(u32 a, u32 b, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = (int)((a >> shift) & 255) - (int)((b >> shift) & 255);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// A quad of side 2 x half (game units) in the plane z = z_model (model
// units are 1/256), facing -z: counter-clockwise as the camera at the
// origin looking along +z sees it.
inline DemoModel test_wall(i32 half, u32 texture, u8 attribute = 0)
{
    i32 h = half * 256;
    DemoModel m{"v2.7", 256, {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}}, {}};
    m.faces.push_back({attribute, texture, {0, 0, -256}, {{0, 0, 0}, {1, 0, 16 * 16}, {2, 16 * 16, 16 * 16}, {3, 16 * 16, 0}}});
    return m;
}

// An image of w x h whose palette index i has the colour colors[i / 2]
// (indices from pick(x, y)).
template <typename Pick>
inline DemoKviImage test_image(u16 w, u16 h, const std::vector<u16> &colors, Pick pick)
{
    DemoKviImage img{};
    img.width = w;
    img.height = h;
    img.frames = 1;
    img.hicl.assign(128, 0);
    for (size_t i = 0; i < colors.size() && i < 128; i++) img.hicl[i] = colors[i];
    for (u16 y = 0; y < h; y++)
        for (u16 x = 0; x < w; x++) img.pixels.push_back((u8)(2 * pick(x, y)));
    return img;
}

inline DemoKviImage test_solid_image(u16 w, u16 h, u16 color)
{
    return test_image(w, h, {color}, [](u16, u16) { return 0; });
}

// A folder of loose game files.
struct TestFiles {
    TempDir dir;
    TestFiles() { EXPECT_EQ(path_make_dirs(dir.file("GAMEDATA").c_str()), STATUS_OK); }
    void put(const std::string &name, const std::vector<u8> &bytes)
    {
        write_file(dir.file("GAMEDATA/" + name), std::string(bytes.begin(), bytes.end()));
    }
};
