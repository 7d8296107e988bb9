// The demo's open-air level for the 3-D view: an island of grass with stone
// walls, pillars carrying flames, a crate and a lantern, a boat on the water
// around it, a sky, fog towards the horizon and several lights, so a single
// picture shows what the renderer draws. Its files lie loose in GAMEDATA.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_world.h"
#include "kv6_writer.h"
#include "kvi_writer.h"
#include "model3d_writer.h"

namespace {

// ---- Pictures ---------------------------------------------------------------

struct Rgb {
    f32 r, g, b;
};

// Two ramps of 64 shades (dark to light) make a picture's 128 colours;
// palette index 2 x colour picks one (index 0 stays see-through in sprites).
struct Ramps {
    Rgb a, b;
};

u32 noise(u32 x, u32 y, u32 seed)
{
    u32 h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

f32 noise01(u32 x, u32 y, u32 seed)
{
    return (f32)(noise(x, y, seed) & 1023) / 1023.0f;
}

u16 color16(Rgb c)
{
    auto five = [](f32 v) { return (u8)std::clamp((int)std::lround(v * 31.0f), 0, 31); };
    return kvi_color16(five(c.r), five(c.g), five(c.b));
}

// shade(x, y) gives (ramp 0 or 1, brightness 0..1).
template <typename Shade>
DemoKviImage picture(const char *name, u16 w, u16 h, u16 frames, const Ramps &ramps, Shade shade)
{
    DemoKviImage img{};
    img.name = name;
    img.width = w;
    img.height = h;
    img.frames = frames;
    img.encoding = 4;
    img.hicl.assign(128, 0);
    for (int i = 0; i < 64; i++) {
        f32 k = 0.25f + 0.75f * (f32)i / 63.0f;
        img.hicl[i] = color16({ramps.a.r * k, ramps.a.g * k, ramps.a.b * k});
        img.hicl[64 + i] = color16({ramps.b.r * k, ramps.b.g * k, ramps.b.b * k});
    }
    for (u32 f = 0; f < frames; f++)
        for (u32 y = 0; y < h; y++)
            for (u32 x = 0; x < w; x++) {
                std::pair<int, f32> s = shade(x, y, f);
                if (s.first < 0) {
                    img.pixels.push_back(0);  // see-through
                    continue;
                }
                int i = std::clamp((int)std::lround(s.second * 63.0f), 1, 63);
                img.pixels.push_back((u8)(2 * (s.first * 64 + i)));
            }
    return img;
}

DemoKviImage grass()
{
    return picture("rgrass", 64, 64, 1, {{0.25f, 0.62f, 0.2f}, {0.55f, 0.5f, 0.25f}}, [](u32 x, u32 y, u32) {
        f32 n = noise01(x, y, 1);
        return std::pair<int, f32>(n > 0.93f ? 1 : 0, 0.55f + 0.4f * noise01(x / 2, y / 3, 2));
    });
}

DemoKviImage stone()
{
    return picture("rstone", 64, 64, 1, {{0.62f, 0.6f, 0.56f}, {0.3f, 0.3f, 0.32f}}, [](u32 x, u32 y, u32) {
        u32 row = y / 16;
        u32 shifted = (x + (row % 2) * 16) % 32;
        bool mortar = y % 16 == 0 || shifted == 0;
        return std::pair<int, f32>(mortar ? 1 : 0, 0.6f + 0.35f * noise01(x / 4 + row * 7, y / 4, 3));
    });
}

DemoKviImage wood()
{
    return picture("rwood", 64, 32, 1, {{0.55f, 0.35f, 0.18f}, {0.3f, 0.18f, 0.1f}}, [](u32 x, u32 y, u32) {
        bool seam = y % 8 == 0;
        f32 grain = 0.6f + 0.3f * std::sin((f32)x * 0.35f + (f32)(y / 8) * 2.0f + noise01(x, y / 8, 4));
        return std::pair<int, f32>(seam ? 1 : 0, grain);
    });
}

// Zenith at the top row, the pale horizon at the bottom, a few clouds.
DemoKviImage sky()
{
    return picture("rsky", 128, 64, 1, {{0.3f, 0.5f, 0.95f}, {0.78f, 0.86f, 0.98f}}, [](u32 x, u32 y, u32) {
        f32 t = (f32)y / 63.0f;
        f32 cloud = std::sin((f32)x * 0.098f) * std::sin((f32)x * 0.049f + 1.0f) + 0.35f * noise01(x / 4, y / 3, 5);
        if (y > 18 && y < 44 && cloud > 0.75f) return std::pair<int, f32>(1, 0.85f + 0.15f * t);
        return std::pair<int, f32>(t > 0.86f ? 1 : 0, t > 0.86f ? 0.95f : 0.55f + 0.45f * t);
    });
}

// Two frames of a flame on a see-through ground (header kind 3).
DemoKviImage flame()
{
    DemoKviImage img =
        picture("rflame", 16, 32, 2, {{1.0f, 0.55f, 0.1f}, {1.0f, 0.95f, 0.45f}}, [](u32 x, u32 y, u32 f) {
            f32 cx = 7.5f + (f ? 0.8f : -0.8f) * std::sin((f32)y * 0.3f);
            f32 half = 6.5f * std::sin(3.14159f * (f32)y / 32.0f) * (0.4f + 0.6f * (f32)y / 32.0f);
            f32 d = std::fabs((f32)x - cx);
            if (d > half) return std::pair<int, f32>(-1, 0.0f);
            return std::pair<int, f32>(d < half * 0.45f ? 1 : 0, 0.7f + 0.3f * (1.0f - d / (half + 0.01f)));
        });
    img.kind = 3;
    img.rate = 3;
    img.scale = 512;
    return img;
}

// ---- Models -------------------------------------------------------------------

using P = std::array<i32, 3>;  // game units

struct ModelBuilder {
    DemoModel model{"v2.7", 256, {}, {}};

    // A quad a b c d with the texture repeating every `tile` units; the
    // corners are turned so that the side its outward normal points to is
    // its front (counter-clockwise on screen).
    void quad(P a, P b, P c, P d, P outward, u32 texture, f32 tile, u8 attribute = 0)
    {
        f32 e1[3], e2[3];
        for (int k = 0; k < 3; k++) {
            e1[k] = (f32)(b[k] - a[k]);
            e2[k] = (f32)(c[k] - a[k]);
        }
        f32 n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        if (n[0] * outward[0] + n[1] * outward[1] + n[2] * outward[2] < 0) std::swap(b, d);
        auto len = [](P p, P q) {
            f32 s = 0;
            for (int k = 0; k < 3; k++) s += (f32)(q[k] - p[k]) * (f32)(q[k] - p[k]);
            return std::sqrt(s);
        };
        i16 u = (i16)std::lround(len(a, b) / tile * 64.0f * 16.0f);
        i16 v = (i16)std::lround(len(a, d) / tile * 64.0f * 16.0f);
        u32 first = (u32)model.vertices.size();
        for (const P &p : {a, b, c, d}) model.vertices.push_back({p[0] * 256, p[1] * 256, p[2] * 256});
        model.faces.push_back(DemoModelFace{attribute,
                                            texture,
                                            {outward[0] * 256, outward[1] * 256, outward[2] * 256},
                                            {{first, 0, 0}, {first + 1, u, 0}, {first + 2, u, v}, {first + 3, 0, v}}});
    }

    // A box from lo to hi (y grows downward: lo[1] is its top); the faces
    // towards the sides get a little more light than the top.
    void box(P lo, P hi, u32 texture, f32 tile, bool bottom = false)
    {
        i32 x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, texture, tile);
        if (bottom) quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0}, texture, tile);
        quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1}, texture, tile, 2);
        quad({x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {0, 0, 1}, texture, tile, 2);
        quad({x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {-1, 0, 0}, texture, tile, 6);
        quad({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {1, 0, 0}, texture, tile, 6);
    }
};

// The island with its low walls; the water lies 24 units below its grass.
DemoModel shore_model()
{
    ModelBuilder m;
    u32 grass_id = model3d_texture_id("rgrass"), stone_id = model3d_texture_id("rstone");
    m.quad({-1200, 0, -600}, {1200, 0, -600}, {1200, 0, 1300}, {-1200, 0, 1300}, {0, -1, 0}, grass_id, 256);
    // The island's sides down into the water.
    m.quad({-1200, 0, 1300}, {1200, 0, 1300}, {1200, 80, 1300}, {-1200, 80, 1300}, {0, 0, 1}, stone_id, 128, 4);
    m.quad({-1200, 0, -600}, {-1200, 0, 1300}, {-1200, 80, 1300}, {-1200, 80, -600}, {-1, 0, 0}, stone_id, 128, 4);
    m.quad({1200, 0, -600}, {1200, 0, 1300}, {1200, 80, 1300}, {1200, 80, -600}, {1, 0, 0}, stone_id, 128, 4);
    // Low walls along both sides, and a stub at the shore.
    m.box({-1100, -160, 0}, {-1060, 0, 1200}, stone_id, 128);
    m.box({1060, -160, 0}, {1100, 0, 1200}, stone_id, 128);
    m.box({700, -70, 1160}, {1060, 0, 1200}, stone_id, 128);
    return m.model;
}

// A stone pillar with a coloured capital (a solid-colour material).
DemoModel pillar_model()
{
    ModelBuilder m;
    m.box({-40, -400, -40}, {40, 0, 40}, model3d_texture_id("rstone"), 128);
    m.box({-60, -440, -60}, {60, -400, 60}, model3d_color_id(kvi_color16(26, 6, 6)), 64, true);
    return m.model;
}

DemoModel crate_model()
{
    ModelBuilder m;
    m.box({-60, -120, -60}, {60, 0, 60}, model3d_texture_id("rwood"), 128);
    return m.model;
}

// A flat-bottomed boat with a mast and a sail; its name makes it movable.
DemoModel boat_model()
{
    ModelBuilder m;
    u32 wood_id = model3d_texture_id("rwood");
    m.box({-220, -50, -70}, {220, 20, 70}, wood_id, 128);
    m.box({-8, -380, -8}, {8, -50, 8}, wood_id, 64);
    u32 sail = model3d_color_id(kvi_color16(30, 29, 24));
    m.quad({-150, -360, 0}, {10, -360, 0}, {10, -90, 0}, {-150, -90, 0}, {0, 0, -1}, sail, 64);
    m.quad({-150, -360, 0}, {10, -360, 0}, {10, -90, 0}, {-150, -90, 0}, {0, 0, 1}, sail, 64);
    return m.model;
}

DemoKv6Object object(i32 model, P pos, i32 yaw)
{
    return DemoKv6Object{0, model, {pos[0], pos[1], pos[2]}, {0, yaw, 0}, 0, {}};
}

DemoKv6Level shore_level()
{
    DemoKv6Level l{};
    l.models = {"rshore", "rpillar", "rcrate", "boat", "door"};
    l.objects = {object(0, {0, 0, 0}, 0),       object(1, {-500, 0, 300}, 0), object(1, {500, 0, 300}, 0),
                 object(1, {-500, 0, 1100}, 0), object(1, {500, 0, 1100}, 0), object(2, {260, 0, 520}, 150),
                 object(2, {380, 0, 620}, 40),  object(3, {-450, 24, 2300}, 300)};
    // Doors standing on the grass: back into the gatehouse behind the
    // start, on to the fire pit at the island's far end.
    DemoKv6Object home = object(4, {0, 0, -590}, 0), pit = object(4, {0, 0, 1280}, 0);
    home.logic = demo_level_door("l1", 3);
    pit.logic = demo_level_door("l1pit", 0);
    l.objects.push_back(home);
    l.objects.push_back(pit);
    const P flames[] = {{-500, -472, 300}, {500, -472, 300}, {-500, -472, 1100}, {500, -472, 1100}, {-250, -32, 700}};
    for (const P &p : flames) l.flats.push_back(DemoKv6Flat{0, "rflame", {p[0], p[1], p[2]}, 0, 0, 0, {}});
    // Where --level puts the camera: at the front of the island, eye high.
    l.flats.push_back(DemoKv6Flat{0, "start", {0, -140, -450}, 0, 0, 0, {}});
    for (int i = 0; i < 4; i++) {
        const P &p = flames[i];
        l.lights.push_back(DemoKv6Light{i, 0, {p[0], p[1], p[2]}, 700, 26, {}});
    }
    l.lights.push_back(DemoKv6Light{4, 0, {-250, -80, 700}, 420, 31, {}});
    l.lights.push_back(DemoKv6Light{5, 0, {-450, -200, 2300}, 600, 18, {}});
    l.has_water = true;
    l.water = 24;
    return l;
}

}  // namespace

void demo_write_render_levels(DemoOutput *out)
{
    demo_write(out, "GAMEDATA/l1shore.kv6", kv6_write_level(shore_level()));
    demo_write(out, "GAMEDATA/rshore.3d", model3d_write(shore_model()));
    demo_write(out, "GAMEDATA/rpillar.3d", model3d_write(pillar_model()));
    demo_write(out, "GAMEDATA/rcrate.3d", model3d_write(crate_model()));
    demo_write(out, "GAMEDATA/boat.3d", model3d_write(boat_model()));
    demo_write(out, "GAMEDATA/rgrass.kvi", kvi_write({grass()}, true));
    demo_write(out, "GAMEDATA/rstone.kvi", kvi_write({stone()}, true));
    demo_write(out, "GAMEDATA/rwood.kvi", kvi_write({wood()}, true));
    demo_write(out, "GAMEDATA/rsky.kvi", kvi_write({sky()}, true));
    demo_write(out, "GAMEDATA/rflame.kvi", kvi_write({flame()}, true));
}
