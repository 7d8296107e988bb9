// The pictures of play's own bar and pages: the HUD's panel art with its
// see-through face well, the two gauges (health blue, spell points yellow,
// as the help says) and the compasses, the character sheet and its level-up
// form, and the spell book's strip.
#include <cmath>
#include <string>
#include <vector>

#include "demo_canvas.h"

namespace {

// A gauge of 32 frames stacked: frame 0 full, each frame one step emptier.
Canvas gauge(const char *name, i16 x, u8 colour)
{
    const u16 w = 12, h = 64;
    Canvas c = demo_canvas(name, x, 396, w, h, GAUGE_EMPTY);
    c.img.frames = 32;
    c.img.pixels.assign((size_t)w * h * 32, (u8)(GAUGE_EMPTY * 2));
    for (u32 f = 0; f < 32; f++) {
        u32 filled = h * (32 - f) / 32;
        for (u32 y = h - filled; y < h; y++)
            for (u32 x2 = 1; x2 < (u32)w - 1; x2++) c.img.pixels[((size_t)f * h + y) * w + x2] = (u8)(colour * 2);
    }
    return c;
}

// A compass of 37 frames: a needle turning once around the dial.
Canvas compass(const char *name, i16 x, i16 y, u16 size)
{
    Canvas c = demo_canvas(name, x, y, size, size, PANEL);
    c.img.frames = 37;
    c.img.pixels.assign((size_t)size * size * 37, (u8)(PANEL * 2));
    for (u32 f = 0; f < 37; f++) {
        f64 a = f * 2 * 3.14159265358979 / 37;
        for (u32 r = 0; r < size / 2u; r++) {
            i32 px = size / 2 + (i32)(r * sin(a)), py = size / 2 - (i32)(r * cos(a));
            if (px >= 0 && py >= 0 && px < size && py < size)
                c.img.pixels[((size_t)f * size + py) * size + px] = (u8)(NEEDLE * 2);
        }
    }
    return c;
}

// Where the demo's faces show in the well: the hair's band above the
// shoulders, then the body's width (the doll's head layers drawn where the
// HUD puts them). Everything else of the well is the panel's own.
struct FaceWindow {
    i32 x0, x1, y0, y1;
};
constexpr FaceWindow FACE_WINDOW[2] = {{50, 139, 381, 393}, {46, 143, 394, 478}};

}  // namespace

std::vector<Canvas> demo_hud_gauges()
{
    return {gauge("engy01", 180, HEALTH), gauge("engy02", 200, SPELL), compass("comp00", 530, 390, 80),
            compass("comp01", 600, 440, 32)};
}

// The HUD's panel art: image 0 is not drawn; images 1 to 5 make the bar
// (help corner, face well, gauges, buttons, compass well). The face is drawn
// before the panel, so the well is see-through where the face shows.
std::vector<DemoKviImage> demo_hud_panel()
{
    std::vector<DemoKviImage> parts;
    parts.push_back(demo_canvas("panel", 0, 380, 4, 4, PANEL).img);
    const i32 boxes[5][4] = {{0, 380, 32, 479}, {33, 380, 167, 479}, {168, 380, 228, 479}, {229, 380, 417, 479},
                             {418, 380, 639, 479}};
    for (const auto &b : boxes) {
        Canvas c = demo_canvas("panel", (i16)b[0], (i16)b[1], (u16)(b[2] - b[0] + 1), (u16)(b[3] - b[1] + 1), PANEL);
        c.frame(0, 0, b[2] - b[0], b[3] - b[1], FRAME);
        auto local = [&](i32 x0, i32 y0, i32 x1, i32 y1, const char *label) {
            c.button(x0 - b[0], y0 - b[1], x1 - b[0], y1 - b[1], label);
        };
        switch (b[0]) {
        case 0:
            local(9, 455, 32, 477, "?");
            break;
        case 33:
            for (const FaceWindow &w : FACE_WINDOW) c.fill(w.x0 - b[0], w.y0 - b[1], w.x1 - b[0], w.y1 - b[1], INK);
            break;
        case 168:
            c.centred(180 - b[0], 191 - b[0], 464 - b[1], "HP");
            c.centred(200 - b[0], 211 - b[0], 464 - b[1], "SP");
            break;
        case 229:
            local(229, 380, 327, 429, "Spells");
            local(229, 430, 327, 479, "Automap");
            local(330, 380, 417, 428, "Inventory");
            local(330, 430, 417, 479, "Options");
            break;
        default:
            c.centred(500 - b[0], 639 - b[0], 470 - b[1], "Hot keys");
            break;
        }
        parts.push_back(c.img);
    }
    return parts;
}

// The character sheet: the name box, the eight attribute bands with their
// names above them, the skill list with its scroll arrows, the figures'
// names, Automap, Inventory, Exit and help. The level-up form adds raise
// and lower buttons to every skill row (16 pixels apart, as the rows are
// listed) and to the halves of every attribute band.
Canvas demo_sheet(const char *name, bool levelup)
{
    static const char *const ATTRIBUTES[8] = {"Strength",  "Intelligence", "Willpower", "Agility",
                                              "Endurance", "Personality",  "Speed",     "Luck"};
    Canvas c = demo_page(name, levelup ? SHEET_LEVELUP : SHEET);
    c.centred(250, 500, 6, levelup ? "Level Up" : "Character", WORDS, 2);
    c.frame(250, 28, 500, 60, FRAME);
    for (i32 n = 0; n < 8; n++) {
        c.text(561, 21 + 50 * n, ATTRIBUTES[n]);
        c.frame(560, 31 + 50 * n, 617, 70 + 50 * n, FRAME);
        if (levelup) {
            c.arrow(610, 41 + 50 * n, -1);
            c.arrow(610, 61 + 50 * n, 1);
        }
    }
    c.text(272, 114, "Skills");
    c.fill(272, 128, 495, 271, SHEET_LIST);
    c.frame(271, 127, 496, 272, FRAME);
    if (levelup) {
        for (i32 row = 0; row < 9; row++) {
            i32 y = 126 + 16 * row;
            c.button(503, y + 1, 518, y + 14, "+");
            c.button(239, y + 1, 254, y + 14, "-");
        }
        c.centred(336, 496, 404, "Points left");
        c.text(10, 424, "Click + or the upper half of an");
        c.text(10, 436, "attribute to raise it, - or the");
        c.text(10, 448, "lower half to lower it. Shift:");
        c.text(10, 460, "ten at once. Exit keeps the rest.");
    }
    c.button(522, 115, 543, 156);
    c.arrow(532, 135, -1);
    c.button(522, 247, 543, 288);
    c.arrow(532, 267, 1);
    c.right(362, 354, "Health");
    c.right(418, 322, "Spell points");
    c.right(418, 386, "Load");
    // A level-up is finished before the sheet is left, so its Automap and
    // Inventory are dim, and lower, under the points left written at y 416.
    u8 browse = levelup ? DIM : WORDS;
    i32 browse_top = levelup ? 428 : 420;
    c.button(263, browse_top, 388, 456, "Automap", browse);
    c.button(407, browse_top, 531, 456, "Inventory", browse);
    c.button(583, 425, 632, 475, "Exit");
    c.button(616, 2, 637, 22, "?");
    return c;
}

// The spell book's strip: the list, its scroll buttons, the spell's icon,
// delivery and element wells, detonation, name line, Cast and Close, and
// the names of the figures the program writes. The last image of the set
// is drawn first, as the strip's background.
std::vector<DemoKviImage> demo_spell_book()
{
    Canvas strip = demo_canvas("spmenu", 0, 380, 640, 100, BOOK);
    strip.frame(0, 0, 639, 99, FRAME);
    strip.text(22, 4, "Known spells");
    strip.fill(18, 15, 199, 89, PARCHMENT);  // under the list's dark ink
    strip.frame(18, 15, 199, 89, FRAME);
    strip.button(218, 1, 238, 26);
    strip.arrow(228, 13, -1);
    strip.button(218, 80, 238, 99);
    strip.arrow(228, 89, 1);
    strip.frame(251, 10, 288, 46, FRAME);
    strip.centred(251, 288, 50, "Icon");
    strip.frame(306, 10, 345, 48, FRAME);
    strip.centred(306, 345, 51, "Delivery");
    strip.frame(362, 10, 397, 44, FRAME);
    strip.centred(362, 397, 51, "Element");
    strip.frame(411, 35, 576, 58, FRAME);
    strip.text(415, 40, "Blast");
    strip.frame(412, 9, 554, 31, FRAME);
    strip.right(493, 15, "Hot key");
    strip.button(563, 9, 631, 34, "Cast");
    strip.button(590, 47, 634, 93, "Close");
    Canvas figures = demo_canvas("spmenu", 300, 445, 286, 20, INK);
    figures.frame(0, 0, 285, 19, FRAME);
    figures.right(316 - 300, 5, "SP");
    figures.right(373 - 300, 5, "Lasts");
    figures.right(460 - 300, 5, "Power");
    return {figures.img, strip.img};
}
