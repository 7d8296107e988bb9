// The pictures of the in-game pages: options with its volume bars and the
// End Game / Quit question, the screen-size page, the controls page, the
// automap's background and the demo level's map, the help pages, the HUD,
// and the border around a shrunken view. Each is drawn from boxes over the
// page's click regions, so a player sees where to click, in one small
// palette of its own.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_archives.h"
#include "kvi_writer.h"

namespace {

// The palette's entries (pixel index 2k shows colour k).
enum Colour : u8 {
    INK = 0,        // transparent in the overlay's eyes: the page's holes
    PANEL = 1,      // the pages' dark violet
    FRAME = 2,      // button frames
    BUTTON = 3,     // button faces
    TRACK = 4,      // slider tracks
    BAR = 5,        // volume and size bars
    MARK = 6,       // toggles that are on
    REDDISH = 7,    // the controls page's own red marks
    PARCHMENT = 8,  // the automap's background
    MAP_FLOOR = 9,  // rooms on the level map
    MAP_WALL = 10,  // walls on the level map
    HELP_PAGE = 11, // help page background
    HELP_BLOCK = 12, // help page markers, one more per page
    HEALTH = 13,     // the health gauge
    SPELL = 14,      // the spell-point gauge
    NEEDLE = 15,     // the compass needle
    GAUGE_EMPTY = 16,
    ARROW = 17,      // cursor-movement arrows
    SHEET = 18,      // the character sheet's background
    SHEET_LEVELUP = 19,
    BOOK = 20,       // the spell book's strip
    ICON_BASE = 21,  // icons, deliveries and elements: 21.. onwards, one colour each (37 of them)
    SHEET_LIST = 58, // the character sheet's skill list, light enough for its dark ink
    BACKSCREEN = 60  // the border around a shrunken view
};

std::vector<u16> palette()
{
    std::vector<u16> hicl(128, kvi_color16(0, 0, 0));
    hicl[INK] = kvi_color16(0, 0, 0);
    hicl[PANEL] = kvi_color16(6, 3, 10);
    hicl[FRAME] = kvi_color16(27, 22, 11);
    hicl[BUTTON] = kvi_color16(11, 8, 17);
    hicl[TRACK] = kvi_color16(4, 4, 4);
    hicl[BAR] = kvi_color16(8, 26, 8);
    hicl[MARK] = kvi_color16(30, 28, 6);
    hicl[REDDISH] = kvi_color16(28, 6, 4);
    hicl[PARCHMENT] = kvi_color16(25, 22, 15);
    hicl[MAP_FLOOR] = kvi_color16(18, 15, 9);
    hicl[MAP_WALL] = kvi_color16(6, 4, 2);
    hicl[HELP_PAGE] = kvi_color16(4, 8, 14);
    hicl[HELP_BLOCK] = kvi_color16(20, 24, 30);
    hicl[HEALTH] = kvi_color16(28, 4, 4);
    hicl[SPELL] = kvi_color16(4, 10, 30);
    hicl[NEEDLE] = kvi_color16(31, 31, 20);
    hicl[GAUGE_EMPTY] = kvi_color16(3, 3, 3);
    hicl[ARROW] = kvi_color16(31, 31, 31);
    hicl[SHEET] = kvi_color16(10, 7, 4);
    hicl[SHEET_LEVELUP] = kvi_color16(6, 9, 4);
    hicl[BOOK] = kvi_color16(12, 9, 5);
    for (u32 k = 0; k < 37; k++)
        hicl[ICON_BASE + k] = kvi_color16((u8)(8 + k * 7 % 24), (u8)(8 + k * 11 % 24), (u8)(8 + k * 13 % 24));
    hicl[SHEET_LIST] = kvi_color16(15, 12, 7);
    hicl[BACKSCREEN] = kvi_color16(20, 12, 6);
    return hicl;
}

struct Canvas {
    DemoKviImage img;
    void fill(i32 x0, i32 y0, i32 x1, i32 y1, u8 c)
    {
        for (i32 y = y0; y <= y1; y++)
            for (i32 x = x0; x <= x1; x++)
                if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.pixels[(size_t)y * img.width + x] = (u8)(c * 2);
    }
    void frame(i32 x0, i32 y0, i32 x1, i32 y1, u8 c)
    {
        fill(x0, y0, x1, y0, c);
        fill(x0, y1, x1, y1, c);
        fill(x0, y0, x0, y1, c);
        fill(x1, y0, x1, y1, c);
    }
    void button(i32 x0, i32 y0, i32 x1, i32 y1)
    {
        fill(x0, y0, x1, y1, BUTTON);
        frame(x0, y0, x1, y1, FRAME);
    }
    // A button with its word centred on it.
    void button(i32 x0, i32 y0, i32 x1, i32 y1, const std::string &label)
    {
        button(x0, y0, x1, y1);
        i32 w = demo_text_width(label, 1);
        demo_paint_text(img.pixels, img.width, img.height, x0 + (x1 - x0 + 1 - w) / 2, y0 + (y1 - y0 + 1 - 9) / 2 + 1,
                        label, 1, (u8)(ARROW * 2));
    }
};

// An image of its own size placed at (x, y) on the page.
Canvas canvas(const char *name, i16 x, i16 y, u16 w, u16 h, u8 background)
{
    Canvas c;
    c.img.name = name;
    c.img.x_offset = x;
    c.img.y_offset = y;
    c.img.width = w;
    c.img.height = h;
    c.img.frames = 1;
    c.img.encoding = 4;
    c.img.kind = 3;  // colour 0 lets what lies beneath show
    c.img.hicl = palette();
    c.img.pixels.assign((size_t)w * h, (u8)(background * 2));
    return c;
}

Canvas page(const char *name, u8 background) { return canvas(name, 0, 0, 640, 480, background); }

// The options page: the view shows above it, the buttons lie in its lower
// band. The boxes are the page's click regions.
Canvas options_page()
{
    Canvas c = page("options", INK);
    c.fill(0, 380, 639, 479, PANEL);
    const i32 buttons[][4] = {{52, 389, 183, 423},  {189, 391, 311, 424}, {286, 432, 408, 466}, {314, 393, 373, 423},
                              {380, 393, 439, 423}, {446, 390, 568, 423}, {419, 432, 574, 465}, {590, 427, 634, 473},
                              {9, 455, 32, 477}};
    for (const auto &b : buttons) c.button(b[0], b[1], b[2], b[3]);
    c.fill(120, 439, 251, 446, TRACK);
    c.fill(120, 454, 251, 461, TRACK);
    return c;
}

Canvas volume_bar(const char *name, i16 y)
{
    Canvas c = canvas(name, 120, y, 132, 8, BAR);
    for (i32 x = 0; x < 132; x += 12) c.fill(x, 0, x, 7, MARK);
    return c;
}

Canvas confirm_box()
{
    Canvas c = canvas("sure00", 190, 180, 240, 80, PANEL);
    c.frame(0, 0, 239, 79, FRAME);
    c.button(209 - 190, 217 - 180, 278 - 190, 243 - 180);
    c.button(342 - 190, 217 - 180, 410 - 190, 243 - 180);
    return c;
}

Canvas screen_size_page()
{
    Canvas c = canvas("screen00", 240, 170, 210, 165, PANEL);
    c.frame(0, 0, 209, 164, FRAME);
    c.button(317 - 240, 179 - 170, 430 - 240, 209 - 170);
    c.fill(323 - 240, 234 - 170, 434 - 240, 248 - 170, TRACK);
    for (i32 k = 0; k <= 7; k++) c.fill(323 - 240 + 16 * k, 250 - 170, 323 - 240 + 16 * k, 253 - 170, FRAME);
    c.button(254 - 240, 287 - 170, 389 - 240, 323 - 170);
    return c;
}

// The controls page: the binding boxes of three columns, the sliders, the
// choices of movement and swing, defaults and done.
Canvas controls_page()
{
    Canvas c = page("controls", PANEL);
    for (i32 column = 0; column < 3; column++) {
        i32 x = column == 0 ? 176 : column == 1 ? 368 : 560;
        i32 rows = column < 2 ? 12 : 2;
        for (i32 row = 0; row < rows; row++) c.frame(x, 16 + 32 * row, x + 64, 32 + 32 * row, FRAME);
    }
    c.button(592, 80, 624, 96);
    c.fill(468, 132, 622, 140, TRACK);
    c.fill(468, 148, 622, 156, TRACK);
    c.fill(452, 196, 620, 204, TRACK);
    c.fill(452, 244, 620, 252, TRACK);
    c.button(451, 311, 525, 337);
    c.button(548, 311, 621, 337);
    c.fill(451, 370, 525, 396, BUTTON);
    c.fill(548, 370, 621, 396, BUTTON);
    c.button(256, 416, 366, 453);
    c.button(576, 416, 639, 479);
    c.button(616, 2, 637, 22);
    // The marks the page copies under its movement choices.
    c.fill(84, 308, 140, 317, REDDISH);
    c.fill(20, 308, 64, 317, REDDISH);
    return c;
}

Canvas choice_marker(const char *name, i16 x, i16 y, u16 w, u16 h)
{
    Canvas c = canvas(name, x, y, w, h, MARK);
    c.frame(0, 0, w - 1, h - 1, FRAME);
    return c;
}

Canvas automap_page()
{
    Canvas c = page("map030", PARCHMENT);
    c.frame(0, 0, 639, 479, MAP_WALL);
    c.button(590, 427, 634, 473);
    return c;
}

// The demo's first level from above: a hall and rooms on a grid, as seen
// cells reveal it.
Canvas level_map(const char *name)
{
    Canvas c = page(name, MAP_WALL);
    c.fill(60, 60, 580, 420, MAP_FLOOR);
    for (i32 x = 60; x <= 580; x += 80) c.fill(x, 60, x + 1, 420, MAP_WALL);
    for (i32 y = 60; y <= 420; y += 60) c.fill(60, y, 580, y + 1, MAP_WALL);
    return c;
}

// A help page: its number shown as that many markers, and its buttons.
Canvas help_page(i32 number)
{
    char name[16];
    snprintf(name, sizeof name, "help%02d", number);
    Canvas c = page(name, HELP_PAGE);
    for (i32 k = 0; k < number % 10 + 1; k++) c.fill(20 + 24 * k, 20, 36 + 24 * k, 36, HELP_BLOCK);
    c.button(368, 438, 489, 469, "Previous");
    c.button(494, 438, 560, 467, "Next");
    c.button(567, 436, 634, 467, "Back");
    // The pop-ups switch: on, off.
    demo_paint_text(c.img.pixels, c.img.width, c.img.height, 275 - 6 - demo_text_width("Pop-ups", 1), 452, "Pop-ups", 1,
                    (u8)(ARROW * 2));
    c.frame(275, 451, 294, 462, FRAME);
    c.frame(301, 451, 318, 462, FRAME);
    return c;
}

// A gauge of 32 frames stacked: frame 0 full, each frame one step emptier.
Canvas gauge(const char *name, i16 x, u8 colour)
{
    const u16 w = 12, h = 64;
    Canvas c = canvas(name, x, 396, w, h, GAUGE_EMPTY);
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
    Canvas c = canvas(name, x, y, size, size, PANEL);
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

// The HUD's panel art: image 0 is not drawn; images 1 to 5 make the bar
// (left, face well, buttons, gauges, compass well).
std::vector<DemoKviImage> hud_panel()
{
    std::vector<DemoKviImage> parts;
    Canvas unused = canvas("panel", 0, 380, 4, 4, PANEL);
    parts.push_back(unused.img);
    const i32 boxes[5][4] = {{0, 380, 32, 479}, {33, 380, 167, 479}, {168, 380, 499, 479}, {229, 380, 417, 479},
                             {500, 380, 639, 479}};
    for (const auto &b : boxes) {
        Canvas c = canvas("panel", (i16)b[0], (i16)b[1], (u16)(b[2] - b[0] + 1), (u16)(b[3] - b[1] + 1), PANEL);
        c.frame(0, 0, b[2] - b[0], b[3] - b[1], FRAME);
        if (b[0] == 229) {
            // Spell book and automap, inventory and options.
            c.button(0, 0, 98, 49);
            c.button(0, 50, 98, 99);
            c.button(101, 0, 188, 48);
            c.button(101, 50, 188, 99);
        }
        parts.push_back(c.img);
    }
    return parts;
}

// One arrow a zone of the view: a small wedge pointing away from the centre.
Canvas arrow(u32 zone)
{
    char name[16];
    snprintf(name, sizeof name, "direc%u", zone);
    Canvas c = canvas(name, -8, -8, 17, 17, INK);
    i32 dx = (i32)(zone % 3) - 1, dy = (i32)(zone / 3) - 1;
    for (i32 t = -8; t <= 8; t++) c.fill(8 + dx * t / 2, 8 + dy * t / 2, 8 + dx * t / 2, 8 + dy * t / 2, ARROW);
    c.fill(6, 6, 10, 10, ARROW);
    return c;
}

Canvas sheet(const char *name, u8 background)
{
    Canvas c = page(name, background);
    c.frame(250, 28, 500, 60, FRAME);
    for (i32 n = 0; n < 8; n++) c.frame(560, 31 + 50 * n, 617, 70 + 50 * n, FRAME);
    c.fill(272, 128, 495, 271, SHEET_LIST);
    c.frame(271, 127, 496, 272, FRAME);
    c.button(522, 115, 543, 156);
    c.button(522, 247, 543, 288);
    c.button(263, 420, 388, 456);
    c.button(407, 420, 531, 456);
    c.button(583, 425, 632, 475);
    c.button(616, 2, 637, 22);
    return c;
}

// The spell book's strip: the list, its scroll buttons, the spell's icon,
// delivery and element wells, detonation, name line, Cast and Close. The
// last image of the set is drawn first, as the strip's background.
std::vector<DemoKviImage> spell_book()
{
    Canvas strip = canvas("spmenu", 0, 380, 640, 100, BOOK);
    strip.frame(0, 0, 639, 99, FRAME);
    strip.frame(18, 15, 199, 89, FRAME);
    strip.button(218, 1, 238, 26);
    strip.button(218, 80, 238, 99);
    strip.frame(251, 10, 288, 46, FRAME);
    strip.frame(306, 10, 345, 48, FRAME);
    strip.frame(362, 10, 397, 44, FRAME);
    strip.frame(411, 35, 576, 58, FRAME);
    strip.frame(412, 9, 554, 31, FRAME);
    strip.button(563, 9, 631, 34);
    strip.button(590, 47, 634, 93);
    Canvas figures = canvas("spmenu", 300, 445, 300, 20, INK);
    figures.frame(0, 0, 299, 19, FRAME);
    return {figures.img, strip.img};
}

// The map of mark and recall: two buttons over a parchment.
Canvas teleport_map()
{
    Canvas c = canvas("teleport", 150, 150, 314, 80, PARCHMENT);
    c.frame(0, 0, 313, 79, MAP_WALL);
    c.button(166 - 150, 182 - 150, 300 - 150, 213 - 150);
    c.button(313 - 150, 182 - 150, 447 - 150, 213 - 150);
    return c;
}

// The dialogue's frame: the talking head shows through the hole at the
// left; the line stands in the top band, the replies on the right, the
// history between the arrows at the bottom, Exit in the corner.
Canvas talk_cover()
{
    Canvas c = page("covr00", PANEL);
    c.fill(0, 60, 319, 379, INK);
    c.frame(0, 59, 320, 380, FRAME);
    c.fill(324, 90, 635, 376, PARCHMENT);
    c.button(537, 386, 558, 427);
    c.button(537, 432, 558, 472);
    c.button(584, 425, 631, 474);
    return c;
}

// The save and load screen: ten dark wells where the slots' pictures go,
// the line above them, the name line, OK and Exit; a banner for each mode and the selection frame.
Canvas save_load_page()
{
    Canvas c = page("loadsave", PANEL);
    for (i32 s = 0; s < 10; s++) {
        i32 x = 48 + 112 * (s % 5), y = s < 5 ? 192 : 304;
        c.fill(x, y, x + 79, y + 49, INK);
        c.frame(x - 2, y - 2, x + 81, y + 51, FRAME);
    }
    c.frame(130, 390, 510, 416, FRAME);
    // Parchment under the dark line that says whose saves are listed.
    c.fill(150, 156, 490, 173, PARCHMENT);
    c.button(252, 434, 375, 467);
    c.button(590, 427, 634, 473);
    return c;
}

Canvas mode_banner(const char *name, u8 colour)
{
    Canvas c = canvas(name, 245, 100, 150, 36, colour);
    c.frame(0, 0, 149, 35, FRAME);
    return c;
}

Canvas selection_frame()
{
    Canvas c = canvas("brdr01", 0, 0, 88, 58, INK);
    c.frame(0, 0, 87, 57, MARK);
    c.frame(1, 1, 86, 56, MARK);
    return c;
}

// A hand in the view's lower right: four frames that rise and fall, in the
// colour of a spell's element or the fist's.
Canvas hand(const char *name, u32 colour)
{
    const u16 w = 80, h = 90, frames = 4;
    Canvas c = canvas(name, 480, 290, w, h, INK);
    c.img.frames = frames;
    c.img.rate = 80;
    c.img.pixels.assign((size_t)w * h * frames, (u8)(INK * 2));
    for (u32 f = 0; f < frames; f++) {
        u32 top = 10 + 15 * (f < 2 ? f : 3 - f);
        for (u32 y = top; y < h; y++)
            for (u32 x = 20; x < 60; x++) c.img.pixels[((size_t)f * h + y) * w + x] = (u8)((ICON_BASE + colour) * 2);
    }
    return c;
}

// A small picture in a colour of its own, so each one drawn can be told.
Canvas swatch(const char *format, u32 n, u32 colour, u16 size)
{
    char name[16];
    snprintf(name, sizeof name, format, n);
    Canvas c = canvas(name, 0, 0, size, size, (u8)(ICON_BASE + colour));
    c.frame(0, 0, size - 1, size - 1, FRAME);
    return c;
}

}  // namespace

std::vector<DemoArchiveFile> demo_screen_entries()
{
    std::vector<Canvas> images = {
        options_page(),
        volume_bar("optn07", 439),
        volume_bar("optn08", 454),
        confirm_box(),
        choice_marker("optnon00", 56, 393, 20, 12),
        screen_size_page(),
        choice_marker("screen01", 321, 183, 20, 22),
        canvas("screen02", 323, 234, 112, 15, BAR),
        controls_page(),
        choice_marker("cursor", 548, 311, 74, 27),
        choice_marker("view", 451, 311, 75, 27),
        choice_marker("mrev00", 596, 84, 25, 9),
        automap_page(),
        level_map("map000"),
        choice_marker("hyes00", 277, 453, 16, 8),
        choice_marker("hno000", 303, 453, 14, 8),
    };
    for (i32 n : {11, 12, 13, 14, 15, 16, 20, 21}) images.push_back(help_page(n));
    images.push_back(gauge("engy01", 180, HEALTH));
    images.push_back(gauge("engy02", 200, SPELL));
    images.push_back(compass("comp00", 530, 390, 80));
    images.push_back(compass("comp01", 600, 440, 32));
    for (u32 zone = 0; zone < 9; zone++) images.push_back(arrow(zone));
    images.push_back(sheet("cscr00", SHEET));
    images.push_back(sheet("cscr01", SHEET_LEVELUP));
    images.push_back(teleport_map());
    images.push_back(hand("punch0", 36));
    for (u32 n = 0; n < 5; n++) {
        char name[16];
        snprintf(name, sizeof name, "cast%02u", n);
        images.push_back(hand(name, 5 + n));
    }
    images.push_back(save_load_page());
    images.push_back(talk_cover());
    images.push_back(mode_banner("save", REDDISH));
    images.push_back(mode_banner("load", BAR));
    images.push_back(selection_frame());
    for (u32 n = 0; n < 5; n++) images.push_back(swatch("dlvr%02u", n, n, 30));
    for (u32 n = 0; n < 5; n++) images.push_back(swatch("elmt%02u", n, 5 + n, 30));
    for (u32 n = 0; n < 27; n++) images.push_back(swatch("symb%02u", n, 10 + n, 16));
    // The border around a shrunken view: brown stone with a golden edge.
    Canvas border = page("backscrn", BACKSCREEN);
    border.frame(0, 0, 639, 479, FRAME);
    images.push_back(border);
    std::vector<DemoArchiveFile> files;
    files.push_back({"KVI.KVA", "panel.kvi", 0, kvi_write(hud_panel(), false), true});
    files.push_back({"KVI.KVA", "spmenu.kvi", 0, kvi_write(spell_book(), false), true});
    for (const Canvas &c : images) files.push_back({"KVI.KVA", c.img.name + ".kvi", 0, kvi_write({c.img}, false), true});
    return files;
}
