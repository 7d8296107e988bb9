// The sprites of the demo's creatures that walk its levels: every one of
// the 47 images of the Scamp and the Skelk. The standing, attacking and
// walking images come in five views (front, front-right, right, back-right,
// back; the left side is their mirror), each view marked by where its dark
// band lies, and the animations have several frames.
#include "demo_archives.h"
#include "kvi_writer.h"

namespace {

struct CreatureLook {
    const char *prefix;
    u8 r, g, b;  // the body's colour (5 bits each)
};

// The Scamp is pure red so that a picture of the view can find it.
const CreatureLook LOOKS[] = {
    {"smpw", 31, 0, 0},
    {"sklk", 27, 27, 22},
};

constexpr u16 WIDTH = 40, HEIGHT = 80;
constexpr u16 FRAME_MS = 90;

u16 frames_of(u32 image)
{
    if (image >= 5 && image <= 9) return 6;    // attacking
    if (image >= 40 && image <= 44) return 4;  // walking
    if (image == 45) return 3;                 // hit and falling
    return 1;
}

DemoKviImage sprite(const CreatureLook &look, u32 image)
{
    DemoKviImage img{};
    u16 frames = frames_of(image);
    img.width = WIDTH;
    img.height = HEIGHT;
    img.frames = frames;
    img.kind = 3;  // index 0 is see-through
    img.rate = frames > 1 ? FRAME_MS : 0;
    img.hicl.assign(128, 0);
    img.hicl[1] = kvi_color16(look.r, look.g, look.b);
    img.hicl[2] = kvi_color16(look.r / 3, look.g / 3, look.b / 3);
    img.pixels.assign((size_t)WIDTH * HEIGHT * frames, 0);
    u32 view = image < 45 ? image % 5 : 0;
    for (u16 f = 0; f < frames; f++) {
        u8 *p = &img.pixels[(size_t)f * WIDTH * HEIGHT];
        // A rounded body a little narrower than the picture, standing on
        // its bottom row, and swaying a pixel or two from frame to frame.
        i32 sway = (i32)(f % 3) - 1;
        for (u16 y = 4; y < HEIGHT; y++)
            for (u16 x = 6; x < WIDTH - 6; x++) {
                i32 xx = x + sway;
                if (xx < 1 || xx >= WIDTH - 1) continue;
                bool head = y < 24;
                if (head && (x < 12 || x > WIDTH - 13)) continue;
                p[(size_t)y * WIDTH + xx] = 2;  // colour 1
            }
        // The view's dark band: centred seen from the front, at the side
        // seen from the side, gone from behind.
        if (view < 4) {
            u16 band = (u16)(14 + view * 4);
            for (u16 y = 10; y < HEIGHT - 10; y++)
                for (u16 x = band; x < band + 4; x++) p[(size_t)y * WIDTH + x] = 4;  // colour 2
        }
    }
    return img;
}

char decimal_digit(u32 d)
{
    return (char)('0' + d);
}

}  // namespace

std::vector<DemoArchiveFile> demo_creature_entries()
{
    std::vector<DemoArchiveFile> files;
    for (const CreatureLook &look : LOOKS) {
        for (u32 i = 0; i < 47; i++) {
            std::string name = std::string(look.prefix) + decimal_digit(i / 10) + decimal_digit(i % 10) + ".kvi";
            files.push_back({"KVI.KVA", name, 0, kvi_write({sprite(look, i)}, false), i % 2 == 0});
        }
    }
    return files;
}
