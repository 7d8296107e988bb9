// The demo's little world: its levels (rooms of walls, floors and ceilings,
// doors with and without the reversing flag, doors into the other level, a
// lift, stairs, a ledge to jump onto, a ramp, a beam to duck under, a chest,
// torches, lights, arrival points, a pool deep enough to swim in, a floor
// of lava),
// the models they are built from and the textures drawn on them, all made
// here from the tables below and stored in KV6.KVA, 3D.KVA and KVI.KVA.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/png.h"
#include "demo.h"
#include "demo_archives.h"
#include "demo_world.h"
#include "kv6_writer.h"
#include "kvi_writer.h"
#include "model3d_writer.h"

// ---- Textures -------------------------------------------------------------

// The palette: 16 ramps of 16 shades, dark to light. A colour index is
// ramp x 16 + shade; index 0 (black) is the sprites' see-through colour.
static const u8 RAMP_COLORS[16][3] = {
    {128, 128, 128}, {160, 82, 45},  {205, 133, 63}, {112, 128, 144}, {178, 34, 34},  {85, 107, 47},
    {70, 130, 180},  {135, 206, 235}, {255, 140, 0},  {255, 215, 0},   {139, 69, 19},  {95, 158, 160},
    {47, 79, 79},    {188, 143, 143}, {72, 61, 139},  {245, 245, 220},
};

enum DemoPattern {
    PATTERN_BRICKS,
    PATTERN_TILES,
    PATTERN_PLANKS,
    PATTERN_SKY,
    PATTERN_WATER,
    PATTERN_FLAME,
    PATTERN_CLEAR,
    PATTERN_ORB,  // a glowing ball that swells frame by frame
    PATTERN_PERSON,  // a robed figure on a see-through ground, one arm swaying
    PATTERN_COUNTER,  // a row of slots, the first `marks` of them lit
};

struct DemoTexture {
    const char *file;
    u16 width, height, frames;
    u8 ramp;  // main colour ramp
    u8 ramp2; // second ramp (mortar, grain, clouds)
    DemoPattern pattern;
    u16 encoding;  // 0 raw rows, 4 or 6 row table
    u16 rate;      // sprites: animation rate
    i16 scale = 0;  // 1/256; 1..255 stands the picture on its flat's point
    u8 marks = 0, slots = 0;  // the counter: lit slots of all
};

static const DemoTexture DEMO_TEXTURES[] = {
    {"wall.kvi", 64, 64, 1, 1, 0, PATTERN_BRICKS, 0, 0},
    {"floor.kvi", 64, 64, 1, 3, 12, PATTERN_TILES, 4, 0},
    {"ceil.kvi", 64, 64, 1, 10, 2, PATTERN_PLANKS, 6, 0},
    {"door.kvi", 32, 64, 1, 2, 10, PATTERN_PLANKS, 0, 0},
    {"lift.kvi", 32, 32, 1, 0, 12, PATTERN_TILES, 4, 0},
    {"chest.kvi", 32, 32, 1, 10, 9, PATTERN_PLANKS, 4, 0},
    {"sky1.kvi", 128, 64, 1, 6, 15, PATTERN_SKY, 4, 0},
    {"water2.kvi", 32, 32, 1, 11, 6, PATTERN_WATER, 0, 0},
    {"lava00.kvi", 32, 32, 1, 8, 4, PATTERN_WATER, 0, 0},  // a floor that burns
    {"torch.kvi", 16, 32, 2, 8, 9, PATTERN_FLAME, 4, 4},
    {"start.kvi", 8, 8, 1, 0, 0, PATTERN_CLEAR, 0, 0},  // the start marker's picture: see-through
    {"monster1.kvi", 8, 8, 1, 0, 0, PATTERN_CLEAR, 0, 0},  // a spawn point's: see-through
    // The keeper: an animated picture (still flats are not drawn by
    // default), at half size (a little taller than the player's eye), and
    // scaled below 1 so that he stands on his feet.
    {"keeper.kvi", 56, 168, 2, 14, 2, PATTERN_PERSON, 4, 700, 128},
    // Spells in flight and their explosions by element (fire, cold,
    // poison, shock, magic), and the sparkle of a spell on oneself.
    {"spel00.kvi", 32, 32, 2, 8, 9, PATTERN_ORB, 4, 4},
    {"spel01.kvi", 32, 32, 2, 7, 15, PATTERN_ORB, 4, 4},
    {"spel02.kvi", 32, 32, 2, 5, 5, PATTERN_ORB, 4, 4},
    {"spel03.kvi", 32, 32, 2, 15, 7, PATTERN_ORB, 4, 4},
    {"spel04.kvi", 32, 32, 2, 14, 13, PATTERN_ORB, 4, 4},
    {"expl00.kvi", 64, 64, 4, 8, 9, PATTERN_ORB, 4, 4},
    {"expl01.kvi", 64, 64, 4, 7, 15, PATTERN_ORB, 4, 4},
    {"expl02.kvi", 64, 64, 4, 5, 5, PATTERN_ORB, 4, 4},
    {"expl03.kvi", 64, 64, 4, 15, 7, PATTERN_ORB, 4, 4},
    {"expl04.kvi", 64, 64, 4, 14, 13, PATTERN_ORB, 4, 4},
    {"twinkle.kvi", 32, 32, 4, 15, 9, PATTERN_ORB, 4, 4},
    // The first stage's counter with none to five key shards placed, the
    // second stage's with none to four pieces, and the beam's light.
    {"1cnt01.kvi", 32, 32, 1, 12, 9, PATTERN_COUNTER, 0, 0, 0, 0, 5},
    {"1cnt02.kvi", 32, 32, 1, 12, 9, PATTERN_COUNTER, 0, 0, 0, 1, 5},
    {"1cnt03.kvi", 32, 32, 1, 12, 9, PATTERN_COUNTER, 0, 0, 0, 2, 5},
    {"1cnt04.kvi", 32, 32, 1, 12, 9, PATTERN_COUNTER, 0, 0, 0, 3, 5},
    {"1cnt05.kvi", 32, 32, 1, 12, 9, PATTERN_COUNTER, 0, 0, 0, 4, 5},
    {"1cnt06.kvi", 32, 32, 1, 12, 9, PATTERN_COUNTER, 0, 0, 0, 5, 5},
    {"alta01.kvi", 32, 32, 1, 14, 7, PATTERN_COUNTER, 0, 0, 0, 0, 4},
    {"alta02.kvi", 32, 32, 1, 14, 7, PATTERN_COUNTER, 0, 0, 0, 1, 4},
    {"alta03.kvi", 32, 32, 1, 14, 7, PATTERN_COUNTER, 0, 0, 0, 2, 4},
    {"alta04.kvi", 32, 32, 1, 14, 7, PATTERN_COUNTER, 0, 0, 0, 3, 4},
    {"alta05.kvi", 32, 32, 1, 14, 7, PATTERN_COUNTER, 0, 0, 0, 4, 4},
    {"tbeam.kvi", 32, 64, 1, 7, 15, PATTERN_WATER, 0, 0},
};

static u32 hash3(u32 a, u32 b, u32 c)
{
    u32 h = a * 73856093u ^ b * 19349663u ^ c * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

static u8 shade(u8 ramp, i32 s)
{
    return (u8)(ramp * 16 + (s < 0 ? 0 : s > 15 ? 15 : s));
}

static u8 texel(const DemoTexture &t, u32 x, u32 y, u32 frame)
{
    i32 noise = (i32)(hash3(x, y, t.ramp) % 3);
    switch (t.pattern) {
    case PATTERN_BRICKS: {
        u32 row = y / 16;
        u32 bx = (x + (row % 2) * 16) % 32;
        if (y % 16 == 15 || bx == 31) return shade(t.ramp2, 5);
        return shade(t.ramp, 7 + (i32)(hash3(row, (x + (row % 2) * 16) / 32, 1) % 5) + noise - 1);
    }
    case PATTERN_TILES: {
        if (x % 32 == 0 || y % 32 == 0) return shade(t.ramp2, 3);
        return shade(t.ramp, ((x / 32 + y / 32) % 2) ? 9 : 6);
    }
    case PATTERN_PLANKS: {
        if (x % 16 == 0) return shade(t.ramp2, 2);
        if (y % 24 == 12 && x % 16 == 8) return shade(t.ramp2, 12);  // a nail
        return shade(t.ramp, 8 + (i32)(hash3(x / 16, y / 5, 2) % 3));
    }
    case PATTERN_SKY: {
        // Long horizontal bands compress well as runs.
        u32 band = y / 8;
        bool cloud = (hash3(x / 24, band, 3) % 5) == 0 && y < t.height / 2;
        return cloud ? shade(t.ramp2, 14) : shade(t.ramp, 4 + (i32)(band * 11 / (t.height / 8)));
    }
    case PATTERN_CLEAR: return 0;
    case PATTERN_WATER: return shade(t.ramp, 6 + (i32)((x + 2 * y + hash3(x / 4, y / 4, 4) % 3) % 6));
    case PATTERN_ORB: {
        i32 c = (i32)t.width / 2, dx = (i32)x - c, dy = (i32)y - c;
        i32 radius = c - 1 - (i32)((t.frames - 1 - frame) * c / (2 * t.frames));
        i32 d2 = dx * dx + dy * dy;
        if (d2 > radius * radius) return 0;
        return d2 * 4 < radius * radius ? shade(t.ramp2, 14) : shade(t.ramp, 12 - (i32)(d2 * 6 / (radius * radius + 1)));
    }
    case PATTERN_PERSON: {
        // Head and face (ramp2), a hood, a robe widening to the hem with a
        // belt, and an arm held out a little further in the second frame.
        i32 w = (i32)t.width, cx = w / 2, X = (i32)x, Y = (i32)y, dx = X - cx;
        i32 hy = 20, r = 11;
        if (dx * dx + (Y - hy) * (Y - hy) <= r * r) {
            if (Y == hy - 2 && (dx == -4 || dx == 4)) return shade(12, 1);  // eyes
            if (Y >= hy + 4 && abs(dx) <= 5) return shade(15, 10);          // beard
            return shade(t.ramp2, 9 + (dx < 0 ? 1 : 0));
        }
        if (Y < hy - r + 4 && Y >= 4 && abs(dx) <= r + 2 && dx * dx + (Y - hy) * (Y - hy) <= (r + 3) * (r + 3))
            return shade(t.ramp, 6);  // the hood
        i32 top = 34;
        if (Y < top) return 0;
        i32 half = 10 + (Y - top) * (w / 2 - 12) / ((i32)t.height - top);
        if (abs(dx) <= half) {
            if (Y >= 78 && Y < 83) return shade(9, 8);  // the belt
            return shade(t.ramp, 7 + (abs(dx) < half / 2 ? 2 : 0) - (dx > half / 2 ? 2 : 0) + noise - 1);
        }
        i32 reach = frame ? 5 : 2;  // the right arm
        if (Y >= top + 4 && Y < top + 40 + (i32)frame * 6 && dx > half && dx <= half + reach + 3)
            return shade(t.ramp, 5);
        return 0;
    }
    case PATTERN_COUNTER: {
        // Slots side by side on a dark panel (the counter's face shows
        // the upper three quarters); a lit one glows.
        u32 slot_w = t.width / t.slots, slot = x / slot_w, in = x % slot_w;
        bool inside = slot < t.slots && in >= 1 && in + 1 < slot_w && y >= 4 && y < 20;
        if (!inside) return shade(t.ramp, 3 + noise);
        return slot < t.marks ? shade(t.ramp2, 14 - noise) : shade(t.ramp, 1);
    }
    case PATTERN_FLAME: {
        i32 cx = (i32)t.width / 2;
        i32 dx = abs((i32)x - cx);
        if (y >= 20) return (dx <= 1) ? shade(10, 6) : 0;  // the stick
        i32 flicker = (i32)(frame * 2 + (hash3(y, frame, 5) % 2));
        i32 reach = (i32)y * cx / 20 - flicker / 2;
        if (dx > reach) return 0;
        return dx < reach / 2 ? shade(t.ramp2, 15 - (i32)y / 4) : shade(t.ramp, 12 - (i32)y / 3);
    }
    }
    return 0;
}

static std::vector<u8> demo_palette()
{
    std::vector<u8> p(768);
    for (u32 r = 0; r < 16; r++) {
        for (u32 s = 0; s < 16; s++) {
            for (u32 c = 0; c < 3; c++) p[3 * (r * 16 + s) + c] = (u8)(RAMP_COLORS[r][c] * (s + 3) / 18);
        }
    }
    return p;
}

static DemoKviImage texture_image(const DemoTexture &t)
{
    DemoKviImage img = {};
    std::string name = t.file;
    img.name = name.substr(0, name.find('.'));
    img.width = t.width;
    img.height = t.height;
    img.frames = t.frames;
    img.rate = t.rate;
    img.encoding = t.encoding;
    if (t.pattern == PATTERN_FLAME) img.y_offset = (i16)t.height;
    if (t.pattern == PATTERN_ORB || t.pattern == PATTERN_PERSON) img.kind = 3;  // colour 0 is see-through
    img.scale = t.scale;
    img.pixels.resize((size_t)t.width * t.height * t.frames);
    for (u32 f = 0; f < t.frames; f++) {
        for (u32 y = 0; y < t.height; y++) {
            for (u32 x = 0; x < t.width; x++) img.pixels[((size_t)f * t.height + y) * t.width + x] = texel(t, x, y, f);
        }
    }
    img.cmap = demo_palette();
    // The colour of each pair of indices for the code that reads HICL.
    img.hicl.resize(128);
    for (u32 i = 0; i < 128; i++) {
        const u8 *c = &img.cmap[3 * 2 * i];
        img.hicl[i] = kvi_color16((u8)(c[0] >> 3), (u8)(c[1] >> 3), (u8)(c[2] >> 3));
    }
    return img;
}

// ---- Models ---------------------------------------------------------------

typedef std::array<i32, 3> Point;  // game units, y down

// Texture repeat: half a texel per game unit, in the model's 1/16 texels.
static constexpr i32 UV_PER_UNIT = 8;
static constexpr i32 MODEL_UNIT = 256;  // model vertices are in 1/256 game unit

static u32 add_vertex(DemoModel *m, const Point &p)
{
    Point v = {p[0] * MODEL_UNIT, p[1] * MODEL_UNIT, p[2] * MODEL_UNIT};
    for (u32 i = 0; i < m->vertices.size(); i++) {
        if (m->vertices[i] == v) return i;
    }
    m->vertices.push_back(v);
    return (u32)m->vertices.size() - 1;
}

static i32 length_of(const Point &a, const Point &b)
{
    i32 d = 0;
    for (int k = 0; k < 3; k++) d += abs(b[k] - a[k]);  // edges are axis-aligned
    return d;
}

// A quad a, b, c, d: u runs from a to b, v from a to d; normal in 1/256.
static void add_quad(DemoModel *m, const char *texture, const Point &a, const Point &b, const Point &c,
                     const Point &d, const Point &normal)
{
    i16 du = (i16)(length_of(a, b) * UV_PER_UNIT);
    i16 dv = (i16)(length_of(a, d) * UV_PER_UNIT);
    DemoModelFace f = {0, model3d_texture_id(texture), {normal[0] * 256, normal[1] * 256, normal[2] * 256}, {}};
    f.corners = {{add_vertex(m, a), 0, 0}, {add_vertex(m, b), du, 0}, {add_vertex(m, c), du, dv},
                 {add_vertex(m, d), 0, dv}};
    m->faces.push_back(f);
}

DemoModel demo_box_model(i32 sx, i32 sy, i32 sz, const char *texture)
{
    DemoModel m = {"v2.7", 256, {}, {}};
    i32 x0 = -sx / 2, x1 = sx / 2, z0 = -sz / 2, z1 = sz / 2, top = -sy;
    add_quad(&m, texture, {x0, top, z0}, {x1, top, z0}, {x1, top, z1}, {x0, top, z1}, {0, -1, 0});
    add_quad(&m, texture, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, {x0, 0, z0}, {0, 1, 0});
    add_quad(&m, texture, {x0, top, z0}, {x0, 0, z0}, {x1, 0, z0}, {x1, top, z0}, {0, 0, -1});
    add_quad(&m, texture, {x1, top, z1}, {x1, 0, z1}, {x0, 0, z1}, {x0, top, z1}, {0, 0, 1});
    add_quad(&m, texture, {x0, top, z1}, {x0, 0, z1}, {x0, 0, z0}, {x0, top, z0}, {-1, 0, 0});
    add_quad(&m, texture, {x1, top, z0}, {x1, 0, z0}, {x1, 0, z1}, {x1, top, z1}, {1, 0, 0});
    return m;
}

// A doorway in a room wall: the side ('N' at z1, 'S' at z0, 'E' at x1,
// 'W' at x0) and the centre of the opening along that wall.
struct DemoDoorway {
    char side;
    i32 centre;
};

struct DemoRoom {
    i32 x0, z0, x1, z1;  // the floor's rectangle
    i32 floor_y;         // y grows downward
    i32 height;
    const char *wall, *floor, *ceiling;  // texture names
    std::vector<DemoDoorway> doorways;
};

static constexpr i32 DOORWAY_WIDTH = 128;
static constexpr i32 DOORWAY_HEIGHT = 192;

// One wall from s0 to s1 along its side, with openings cut out of it.
static void add_wall(DemoModel *m, const DemoRoom &r, char side)
{
    i32 bottom = r.floor_y, top = r.floor_y - r.height;
    bool along_x = side == 'N' || side == 'S';
    i32 s0 = along_x ? r.x0 : r.z0, s1 = along_x ? r.x1 : r.z1;
    i32 fixed = side == 'N' ? r.z1 : side == 'S' ? r.z0 : side == 'E' ? r.x1 : r.x0;
    Point normal = side == 'N' ? Point{0, 0, -1} : side == 'S' ? Point{0, 0, 1} : side == 'E' ? Point{-1, 0, 0}
                                                                                             : Point{1, 0, 0};
    auto at = [&](i32 s, i32 y) { return along_x ? Point{s, y, fixed} : Point{fixed, y, s}; };
    // Corners run along the wall, then down; whether that turns towards the
    // room depends on the side, so the sides whose normal points the other
    // way run along the wall backwards and every wall faces into its room.
    bool backwards = along_x ? normal[2] < 0 : normal[0] > 0;
    auto piece = [&](i32 a, i32 b, i32 y_top, i32 y_bottom) {
        if (b <= a || y_bottom <= y_top) return;
        if (backwards) std::swap(a, b);
        add_quad(m, r.wall, at(a, y_top), at(b, y_top), at(b, y_bottom), at(a, y_bottom), normal);
    };
    i32 cursor = s0;
    for (const DemoDoorway &d : r.doorways) {
        if (d.side != side) continue;
        i32 a = d.centre - DOORWAY_WIDTH / 2, b = d.centre + DOORWAY_WIDTH / 2;
        piece(cursor, a, top, bottom);
        piece(a, b, top, bottom - DOORWAY_HEIGHT);  // the lintel
        cursor = b;
    }
    piece(cursor, s1, top, bottom);
}

static DemoModel rooms_model(const std::vector<DemoRoom> &rooms)
{
    DemoModel m = {"v2.7", 256, {}, {}};
    for (const DemoRoom &r : rooms) {
        i32 top = r.floor_y - r.height;
        add_quad(&m, r.floor, {r.x0, r.floor_y, r.z0}, {r.x1, r.floor_y, r.z0}, {r.x1, r.floor_y, r.z1},
                 {r.x0, r.floor_y, r.z1}, {0, -1, 0});
        add_quad(&m, r.ceiling, {r.x0, top, r.z1}, {r.x1, top, r.z1}, {r.x1, top, r.z0}, {r.x0, top, r.z0},
                 {0, 1, 0});
        for (char side : {'N', 'S', 'E', 'W'}) add_wall(&m, r, side);
    }
    return m;
}

// ---- Levels ---------------------------------------------------------------

// Logic records the game world reads.
static constexpr i32 OP_USE = 16;
static constexpr i32 OP_TOUCH = 5;
static constexpr i32 OP_MOVE = 261;
static constexpr i32 STRU_DOOR_TARGET = 100;
static constexpr i32 STRU_CARRIED_ITEM = 116;
static constexpr i32 STRU_MODE = 122;
static constexpr i32 STRU_SPAWN = 106;
static constexpr i32 STRU_TALK_CODE = 108;
static constexpr i32 STRU_FLOOR_ITEM = 105;
static constexpr i32 STRU_TEXT_AT = 107;
static constexpr i32 STRU_NUMBERED_AT = 115;
static constexpr i32 STRU_LOCKED = 103;
static constexpr const char *BEAM_MODEL = "l8tbeam.3d";  // the name makes it the beam

// An item the object holds: a magic-item id (10000 none) on a base.
static DemoKv6Logic held_item(i32 magic, i32 base)
{
    return {"STRU", STRU_CARRIED_ITEM, kv6_ints({magic, base, 0, 0}), 0};
}

// An item lying where the object stands, shown as the object: a base and a
// value (a magic-item id, 10000 none; a book's text; a sigil's id).
static DemoKv6Logic floor_item(i32 base, i32 value)
{
    return {"STRU", STRU_FLOOR_ITEM, kv6_ints({base, 0, 0, value}), 0};
}

static std::vector<u8> move_data(i32 dx, i32 dy, i32 dz, i32 ms, const char *flags)
{
    std::vector<u8> d = kv6_ints({dx, dy, dz, ms});
    for (const char *p = flags; *p; p++) d.push_back((u8)*p);
    d.push_back(0);
    return d;
}

// STRU 100: the target level's name in 14 bytes, then the arrival point.
static std::vector<u8> door_target(const char *level, i32 arrival)
{
    std::vector<u8> d(14, 0);
    for (u32 i = 0; level[i] && i < 14; i++) d[i] = (u8)level[i];
    std::vector<u8> a = kv6_ints({arrival});
    d.insert(d.end(), a.begin(), a.end());
    return d;
}

// A sliding door: Use lifts it out of the doorway; Use again lowers it.
static std::vector<DemoKv6Logic> sliding_door()
{
    return {{"CTRL", OP_USE, {}, 0}, {"CTRL", OP_MOVE, move_data(0, -(DOORWAY_HEIGHT - 8), 0, 1200, "R"), 0}};
}

// A door without the reversing flag: Use lifts it once and it stays open.
static std::vector<DemoKv6Logic> one_way_door()
{
    return {{"CTRL", OP_USE, {}, 0}, {"CTRL", OP_MOVE, move_data(0, -(DOORWAY_HEIGHT - 8), 0, 1200, ""), 0}};
}

// A door into another level: Use leads through it. It has no controller,
// as such doors in the game's own levels have none: its door target alone
// must keep it a thing the view can pick.
std::vector<DemoKv6Logic> demo_level_door(const char *level, i32 arrival)
{
    return {{"STRU", STRU_DOOR_TARGET, door_target(level, arrival), 0}};
}

static std::vector<DemoKv6Logic> level_door(const char *level, i32 arrival)
{
    return demo_level_door(level, arrival);
}

// A lift: stepping on it starts it riding up and down for good.
static std::vector<DemoKv6Logic> riding_lift(i32 rise)
{
    return {{"CTRL", OP_TOUCH, {}, 0}, {"CTRL", OP_MOVE, move_data(0, -rise, 0, 3000, "RC"), 0}};
}

struct DemoThing {
    const char *model;  // file name in 3D.KVA
    Point pos;
    i32 yaw;  // 2048ths of a turn
    std::vector<DemoKv6Logic> logic;
};

struct DemoTorch {
    Point pos;  // the flat; a light burns just in front of it
};

// A flat that talks: its picture and the talk code naming its talk files.
struct DemoTalker {
    Point pos;
    const char *image;
    const char *code;
};

// A monster's spawn point: a "monster1" flat naming its creature kind
// (kind + 1 in its first value) and the loot it holds.
struct DemoSpawn {
    Point pos;
    i32 kind;
    std::vector<DemoKv6Logic> loot;
};

struct DemoWorldLevel {
    const char *file;
    const char *room_model;
    std::vector<DemoRoom> rooms;
    std::vector<DemoThing> things;
    std::vector<DemoTorch> torches;
    std::vector<Point> arrivals;  // VIEW records, arrival points 0, 1, ...
    bool has_water;
    i32 water;
    std::vector<Point> start;  // a "start" flat: where the level is entered without an arrival point
    std::vector<DemoTalker> talkers;
    std::vector<DemoSpawn> spawns;
};

static const std::vector<DemoWorldLevel> &demo_world_levels()
{
    static const std::vector<DemoWorldLevel> levels = {
        {"l1.kv6",
         "l1room.3d",
         {
             // The hall, a side chamber east of it behind a door, and a tall
             // tower north of it with the lift.
             {0, 0, 1024, 768, 0, 320, "WALL", "FLOOR", "CEIL", {{'E', 448}, {'N', 768}}},
             {1024, 256, 1536, 640, 0, 256, "WALL", "FLOOR", "CEIL", {{'W', 448}}},
             {640, 768, 896, 1152, 0, 512, "WALL", "LIFT", "CEIL", {{'S', 768}}},
         },
         {
             {"door.3d", {1024, 0, 448}, 512, sliding_door()},
             {"door.3d", {768, 0, 768}, 0, one_way_door()},
             {"lift.3d", {768, 0, 1024}, 0, riding_lift(256)},
             // The chest holds a satchel, a spell-point potion and a magic
             // long sword.
             {"chest.3d", {1408, 0, 512}, 0, {held_item(10000, 17), held_item(40, 15), held_item(1, 2)}},
             // The door down to the cellar, against the north wall ahead of
             // the start.
             {"door.3d", {448, 0, 760}, 0, level_door("l1b", 0)},
             // The door out to the shore, in the west wall; the storeroom's
             // in the north wall of the side chamber.
             {"door.3d", {8, 0, 600}, 512, level_door("l1shore", -1)},
             {"door.3d", {1280, 0, 632}, 0, level_door("l1store", 1)},
             // Stairs up along the west wall to a ledge one jump higher.
             {"step.3d", {96, 48, 200}, 0, {}},
             {"step.3d", {96, 32, 232}, 0, {}},
             {"step.3d", {96, 16, 264}, 0, {}},
             {"step.3d", {96, 0, 296}, 0, {}},
             {"ledge.3d", {96, 24, 400}, 0, {}},
             // A ramp in the side chamber, and a beam low enough to duck under.
             {"ramp.3d", {1152, 0, 448}, 0, {}},
             {"beam.3d", {1400, -50, 448}, 0, {}},
             // Only where the level is not a normal one.
             {"chest.3d", {1408, 0, 320}, 0, {{"STRU", STRU_MODE, kv6_ints({1}), 0}}},
         },
         {{{8, -128, 384}}, {{1016, -128, 128}}, {{760, -160, 1144}}},
         {{512, -160, 384}, {192, -160, 96}, {1280, -140, 448}, {100, -128, 600}, {1280, -128, 540}},
         false,
         0,
         {{448, -100, 200}},
         // The gate keeper stands in the hall, to the east of the start.
         {{{768, 0, 300}, "keeper", "kep"}},
         {}},
        {"l1den.kv6",
         "l1droom.3d",
         {
             // The den: one wide room where the creatures live, the way on
             // to the keeper's lodge straight ahead across it, the way back
             // to the cellar behind the start.
             {0, 0, 1024, 1024, 0, 320, "WALL", "FLOOR", "CEIL", {}},
         },
         {
             {"door.3d", {512, 0, 1016}, 0, level_door("l1lodge", 0)},
             {"door.3d", {512, 0, 8}, 0, level_door("l1b", 2)},
         },
         {},
         {{512, -100, 120}, {512, -100, 900}},
         false,
         0,
         {{512, -100, 120}},
         {},
         // A Scamp straight ahead of the start guards arrows; a Skelk in the
         // far corner holds a helmet.
         {{{512, -10, 520}, 0, {held_item(10000, 22)}}, {{800, -10, 850}, 1, {held_item(10000, 24)}}}},
        {"l1store.kv6",
         "l1sroom.3d",
         {
             // A storeroom: a strongbox straight ahead of the start (in
             // reach), items on the floor and on a shelf.
             {0, 0, 512, 512, 0, 256, "WALL", "FLOOR", "CEIL", {}},
         },
         {
             {"strongbox.3d", {256, 0, 250}, 0, {held_item(10000, 17), held_item(40, 15), held_item(3, 19)}},
             {"shelf.3d", {60, 0, 440}, 0, {held_item(2, 24), held_item(10000, 18), held_item(10000, 33)}},
             {"lsword.3d", {120, 0, 300}, 512, {floor_item(2, 10000)}},
             {"arrows.3d", {390, 0, 300}, 0, {floor_item(22, 10000)}},
             {"arrows.3d", {420, 0, 330}, 0, {floor_item(22, 10000)}},
             {"potion.3d", {430, 0, 150}, 0, {{"STRU", STRU_NUMBERED_AT, kv6_ints({39}), 0}}},
             {"book.3d", {90, 0, 150}, 0, {floor_item(21, 1)}},
             {"scroll.3d", {200, 0, 430}, 0, {{"STRU", STRU_TEXT_AT, kv6_ints({3}), 0}}},
             // The sigil stone on its stand; a model named "sigil..." would
             // be a sigil barrier the stone does not open.
             {"plinth.3d", {320, 0, 430}, 0, {floor_item(31, 9005)}},
             {"door.3d", {504, 0, 256}, 512, level_door("l1vault", 1)},
             {"door.3d", {256, 0, 8}, 0, level_door("l1", 4)},
         },
         {},
         {{440, -140, 256}, {256, -100, 80}},
         false,
         0,
         {{256, -100, 80}},
         {},
         {}},
        {"l1lodge.kv6",
         "lodgeroom.3d",
         {
             // The keeper's lodge: the keeper stands straight ahead of the
             // start, in reach of a word.
             {0, 0, 512, 512, 0, 256, "WALL", "FLOOR", "CEIL", {}},
         },
         {
             {"step.3d", {40, 0, 40}, 0, {}},
             {"step.3d", {472, 0, 40}, 0, {}},
             {"step.3d", {40, 0, 472}, 0, {}},
             {"step.3d", {472, 0, 472}, 0, {}},
             // Level id 6, as the cellar door of the gatehouse: the door
             // his talk opens.
             {"door.3d", {504, 0, 256}, 512, sliding_door()},
             {"door.3d", {256, 0, 8}, 0, level_door("l1den", 1)},
         },
         {{{256, -140, 500}}},
         {{256, -100, 80}},
         false,
         0,
         {{256, -100, 80}},
         {{{256, 0, 220}, "keeper", "kep"}},
         {}},
        {"l1pit.kv6",
         "l1proom.3d",
         {
             // A hall opening north onto a floor of lava that burns
             // whoever stands on it.
             {0, 0, 512, 384, 0, 256, "WALL", "FLOOR", "CEIL", {{'N', 256}}},
             {0, 384, 512, 768, 0, 256, "WALL", "LAVA00", "CEIL", {{'S', 256}}},
         },
         {
             {"door.3d", {256, 0, 8}, 0, level_door("l1shore", -1)},
         },
         {{{256, -140, 760}}},
         {{256, -100, 80}},
         false,
         0,
         {{256, -100, 80}},
         {},
         {}},
        {"l1vault.kv6",
         "l1vroom.3d",
         {
             // The vault: its counter straight ahead of the start takes the
             // key shards lying about; the whole armour waits on a shelf
             // for whoever goes on through the north door to the beam.
             {0, 0, 512, 512, 0, 256, "WALL", "FLOOR", "CEIL", {}},
         },
         {
             // Locked, it takes a key shard at each use; the fifth fills
             // it, and it settles into the floor.
             {"counter.3d", {256, 0, 240}, 0, {{"STRU", STRU_LOCKED, {}, 0}, {"CTRL", OP_USE, {}, 0},
                                                {"CTRL", OP_MOVE, move_data(0, 8, 0, 600, ""), 0}}},
             {"shard.3d", {80, 0, 120}, 0, {floor_item(36, 10000)}},
             {"shard.3d", {430, 0, 120}, 0, {floor_item(36, 10000)}},
             {"shard.3d", {80, 0, 400}, 0, {floor_item(36, 10000)}},
             {"shard.3d", {430, 0, 400}, 0, {floor_item(36, 10000)}},
             {"shard.3d", {256, 0, 440}, 0, {floor_item(36, 10000)}},
             {"shelf.3d", {40, 0, 256}, 512,
              {held_item(10000, 24), held_item(10000, 25), held_item(10000, 26), held_item(10000, 27),
               held_item(10000, 28), held_item(10000, 29)}},
             {"door.3d", {256, 0, 504}, 0, level_door("l1beam", 0)},
             {"door.3d", {504, 0, 256}, 512, level_door("l1store", 0)},
         },
         {{{256, -140, 10}}},
         {{256, -140, 440}, {440, -140, 256}},
         false,
         0,
         {{256, -100, 80}},
         {},
         {}},
        {"l1beam.kv6",
         "l1bmroom.3d",
         {
             // The beam hall: the beam of light stands straight ahead of
             // the start; the door back to the vault is behind it.
             {0, 0, 512, 512, 0, 320, "WALL", "FLOOR", "CEIL", {}},
         },
         {
             {BEAM_MODEL, {256, 0, 230}, 0, {{"CTRL", OP_USE, {}, 0}, {"CTRL", OP_MOVE, move_data(0, -16, 0, 800, "R"), 0}}},
             {"door.3d", {256, 0, 8}, 0, level_door("l1vault", 0)},
         },
         {{{8, -140, 256}}, {{504, -140, 256}}},
         {{256, -140, 60}},
         false,
         0,
         {{256, -100, 80}},
         {},
         {}},
        {"l1b.kv6",
         "l1broom.3d",
         {
             // One long cellar, its floor deep enough under water to swim.
             {0, 0, 1536, 512, 100, 420, "WALL", "FLOOR", "CEIL", {}},
         },
         {
             {"door.3d", {128, 100, 8}, 0, level_door("l1", 1)},
             {"lift.3d", {1280, 100, 256}, 0, riding_lift(96)},
             // The way on to the den, straight ahead of the arrival.
             {"door.3d", {256, 100, 504}, 0, level_door("l1den", 0)},
         },
         {{{8, -160, 128}}, {{1528, -160, 384}}},
         {{256, -160, 128}, {1400, -160, 384}, {256, -160, 400}},
         true,
         -48,
         {},
         {},
         {}},
    };
    return levels;
}

static std::vector<u8> level_bytes(const DemoWorldLevel &w)
{
    DemoKv6Level l = {};
    l.models.push_back(w.room_model);
    l.objects.push_back({1, 0, {0, 0, 0}, {0, 0, 0}, 0, {}});
    i32 id = 2;
    for (const DemoThing &t : w.things) {
        i32 index = -1;
        for (u32 i = 0; i < l.models.size(); i++) {
            if (l.models[i] == t.model) index = (i32)i;
        }
        if (index < 0) {
            l.models.push_back(t.model);
            index = (i32)l.models.size() - 1;
        }
        l.objects.push_back({id++, index, {t.pos[0], t.pos[1], t.pos[2]}, {0, t.yaw, 0}, 0, t.logic});
    }
    for (const DemoTorch &t : w.torches) {
        l.flats.push_back({id++, "torch", {t.pos[0], t.pos[1], t.pos[2]}, 256, 255, 0, {}});
    }
    for (const Point &p : w.start) l.flats.push_back({id++, "start", {p[0], p[1], p[2]}, 0, 0, 0, {}});
    for (const DemoTalker &t : w.talkers) {
        std::vector<u8> code(t.code, t.code + strlen(t.code) + 1);
        l.flats.push_back({id++, t.image, {t.pos[0], t.pos[1], t.pos[2]}, 256, 255, 0, {{"STRU", STRU_TALK_CODE, code, 0}}});
    }
    for (const DemoSpawn &m : w.spawns) {
        std::vector<i32> values(13, 0);
        values[0] = m.kind + 1;
        std::vector<DemoKv6Logic> logic = {kv6_stru(STRU_SPAWN, values)};
        logic.insert(logic.end(), m.loot.begin(), m.loot.end());
        l.flats.push_back({id++, "monster1", {m.pos[0], m.pos[1], m.pos[2]}, 0, 0, 0, logic});
    }
    for (const DemoTorch &t : w.torches) {
        l.lights.push_back({id++, 1, {t.pos[0], t.pos[1] - 16, t.pos[2]}, 640, 220, {}});
    }
    i32 arrival = 0;
    for (const Point &p : w.arrivals) l.views.push_back({arrival++, 0, {p[0], p[1], p[2]}, {0, 0, 0}, 64});
    // The bounding box of every room.
    l.has_bbox = true;
    l.bbox[0] = l.bbox[1] = l.bbox[2] = 1 << 30;
    l.bbox[3] = l.bbox[4] = l.bbox[5] = -(1 << 30);
    for (const DemoRoom &r : w.rooms) {
        const i32 lo[3] = {r.x0, r.floor_y - r.height, r.z0}, hi[3] = {r.x1, r.floor_y, r.z1};
        for (int k = 0; k < 3; k++) {
            if (lo[k] < l.bbox[k]) l.bbox[k] = lo[k];
            if (hi[k] > l.bbox[3 + k]) l.bbox[3 + k] = hi[k];
        }
    }
    l.has_water = w.has_water;
    l.water = w.water;
    return kv6_write_level(l);
}

// The movable pieces, each one box with one texture.
struct DemoPiece {
    const char *file;
    i32 size[3];
    const char *texture;
};

static const DemoPiece DEMO_PIECES[] = {
    {"door.3d", {DOORWAY_WIDTH, DOORWAY_HEIGHT, 16}, "DOOR"},
    {"lift.3d", {128, 16, 128}, "LIFT"},
    {"chest.3d", {64, 40, 40}, "CHEST"},
    {"step.3d", {128, 64, 32}, "FLOOR"},
    {"ledge.3d", {128, 128, 176}, "FLOOR"},
    {"beam.3d", {40, 206, 384}, "CEIL"},
    {"shelf.3d", {96, 96, 32}, "CHEST"},
    {"strongbox.3d", {72, 96, 48}, "CHEST"},  // a chest tall enough to face
    {"plinth.3d", {32, 12, 32}, "LIFT"},  // a sigil stone lying on the floor
    {"counter.3d", {128, 96, 32}, "1CNT01"},
    {"l8tbeam.3d", {48, 256, 48}, "TBEAM"},
};

// A wedge rising along +z from the floor to `rise` over `length`.
static DemoModel ramp_model(i32 width, i32 rise, i32 length, const char *texture)
{
    DemoModel m = {"v2.7", 256, {}, {}};
    i32 x0 = -width / 2, x1 = width / 2, z0 = -length / 2, z1 = length / 2;
    add_quad(&m, texture, {x0, 0, z0}, {x1, 0, z0}, {x1, -rise, z1}, {x0, -rise, z1}, {0, -1, 0});
    add_quad(&m, texture, {x0, -rise, z1}, {x1, -rise, z1}, {x1, 0, z1}, {x0, 0, z1}, {0, 0, 1});
    return m;
}

// ---- Output ---------------------------------------------------------------

std::vector<DemoArchiveFile> demo_world_entries()
{
    std::vector<DemoArchiveFile> files;
    for (const DemoWorldLevel &w : demo_world_levels()) files.push_back({"KV6.KVA", w.file, 0, level_bytes(w), true});
    for (const DemoWorldLevel &w : demo_world_levels())
        files.push_back({"3D.KVA", w.room_model, 0, model3d_write(rooms_model(w.rooms)), false});
    for (const DemoPiece &p : DEMO_PIECES) {
        DemoModel m = demo_box_model(p.size[0], p.size[1], p.size[2], p.texture);
        // The archive's chest is the first release's; the loose one beside
        // the archives replaces it (demo_write_world_loose).
        if (std::string(p.file) == "chest.3d") m.version = "v2.6";
        files.push_back({"3D.KVA", p.file, 0, model3d_write(m), false});
    }
    files.push_back({"3D.KVA", "ramp.3d", 0, model3d_write(ramp_model(128, 64, 256, "FLOOR")), false});
    for (const DemoTexture &t : DEMO_TEXTURES)
        files.push_back({"KVI.KVA", t.file, 0, kvi_write({texture_image(t)}, t.encoding == 6), t.encoding != 0});
    return files;
}

// A picture of an image's pixels made straight from the generator's own
// arrays through its palette, for checking the image reader against.
static std::vector<u8> reference_png(const DemoKviImage &img)
{
    u32 rows = (u32)img.height * img.frames;
    std::vector<u8> rgb((size_t)img.width * rows * 3);
    for (size_t i = 0; i < (size_t)img.width * rows; i++) {
        for (int c = 0; c < 3; c++) rgb[3 * i + c] = img.cmap[3 * img.pixels[i] + c];
    }
    u8 *png = nullptr;
    u64 length = 0;
    std::vector<u8> out;
    if (png_encode(img.width, rows, 3, rgb.data(), nullptr, -1, &png, &length) == STATUS_OK) out.assign(png, png + length);
    free(png);
    return out;
}

void demo_write_world_loose(DemoOutput *out)
{
    for (const DemoPiece &p : DEMO_PIECES) {
        if (std::string(p.file) != "chest.3d") continue;
        demo_write(out, std::string("GAMEDATA/") + p.file, model3d_write(demo_box_model(p.size[0], p.size[1], p.size[2], p.texture)));
    }
    // A raw and a row-encoded texture with their pictures.
    for (const DemoTexture &t : DEMO_TEXTURES) {
        const char *as = std::string(t.file) == "wall.kvi" ? "raw" : std::string(t.file) == "floor.kvi" ? "rle" : nullptr;
        if (!as) continue;
        DemoKviImage img = texture_image(t);
        std::vector<u8> png = reference_png(img);
        if (png.empty()) {
            fprintf(stderr, "velmorane-demo: cannot make the picture of %s\n", t.file);
            out->ok = false;
        }
        demo_write(out, std::string("REFERENCE/") + as + ".kvi", kvi_write({img}, false));
        demo_write(out, std::string("REFERENCE/") + as + ".png", png);
    }
}
