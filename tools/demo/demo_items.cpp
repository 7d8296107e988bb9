// The title picture and the models every level loads: the weapons in hand,
// the arrow and the jump marker.
#include <string>
#include <vector>

#include "demo.h"
#include "demo_archives.h"
#include "demo_world.h"
#include "kvi_writer.h"

static constexpr u16 TITLE_WIDTH = 640, TITLE_HEIGHT = 480;

// Dusk-coloured bands, with the title's two labelled buttons (New Game at y 258..286,
// the idle Multiplayer at 295..323, x 195..426) and the exit corner marked.
static DemoKviImage title_picture()
{
    DemoKviImage img{};
    img.name = "mult01";
    img.width = TITLE_WIDTH;
    img.height = TITLE_HEIGHT;
    img.frames = 1;
    img.pixels.resize((size_t)TITLE_WIDTH * TITLE_HEIGHT);
    // 128 colours: a ramp from deep blue to amber; the pixel index 2k uses
    // colour k.
    img.hicl.resize(128);
    for (u32 k = 0; k < 128; k++) img.hicl[k] = kvi_color16((u8)(k / 5), (u8)(k / 9), (u8)(31 - k / 5));
    for (u32 y = 0; y < TITLE_HEIGHT; y++) {
        for (u32 x = 0; x < TITLE_WIDTH; x++) {
            u32 colour = y * 100 / TITLE_HEIGHT;
            bool button = x >= 195 && x <= 426 && ((y >= 258 && y <= 286) || (y >= 295 && y <= 323));
            bool exit_corner = x >= 576 && y >= 416;
            bool border = button && (x == 195 || x == 426 || y == 258 || y == 286 || y == 295 || y == 323);
            if (button) colour = border ? 127 : 110;
            if (exit_corner) colour = 120;
            img.pixels[(size_t)y * TITLE_WIDTH + x] = (u8)(colour * 2);
        }
    }
    // The labels, dark on the light buttons.
    const struct {
        const char *text;
        int x0, y0, x1, y1;
    } labels[] = {{"Single Player", 195, 258, 426, 286}, {"Multiplayer", 195, 295, 426, 323}, {"Exit", 576, 416, 639, 479}};
    for (const auto &l : labels) {
        int w = demo_text_width(l.text, 2);
        demo_paint_text(img.pixels, TITLE_WIDTH, TITLE_HEIGHT, l.x0 + (l.x1 - l.x0 + 1 - w) / 2,
                        l.y0 + (l.y1 - l.y0 + 1 - 18) / 2 + 2, l.text, 2, 0);
    }
    return img;
}

std::vector<DemoArchiveFile> demo_item_entries()
{
    std::vector<DemoArchiveFile> files;
    files.push_back({"KVI.KVA", "mult01.kvi", 0, kvi_write({title_picture()}, false), true});
    // Long, thin boxes: blades and hafts held out in front of the player,
    // reaching from the hand (the model's origin, at the player's hip) up
    // and forward into the lower right of the view.
    DemoModel blade = demo_box_model(6, 8, 80, "DOOR");
    for (auto &v : blade.vertices) {
        v[1] -= 8 * 256;
        v[2] += 60 * 256;
    }
    for (const std::string &name : demo_hand_models())
        files.push_back({"3D.KVA", name, 0, model3d_write(blade), false});
    files.push_back({"3D.KVA", "earrow.3d", 0, model3d_write(demo_box_model(2, 2, 32, "DOOR")), false});
    // The marker that shows where a charged jump will land.
    files.push_back({"3D.KVA", "jumper.3d", 0, model3d_write(demo_box_model(24, 2, 24, "LIFT")), false});
    return files;
}
