// The pictures of the in-game pages: options with its volume bars and the
// End Game / Quit question, the screen-size page, the controls page, the
// save and load screen, the map of mark and recall, the dialogue's frame,
// the automap's background and the demo level's map, and the border around
// a shrunken view. Each is drawn from boxes over the page's click regions,
// with the words an installation's pictures carry painted in (the program
// writes the values, key names and lists itself), in one small palette.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_archives.h"
#include "demo_canvas.h"
#include "kvi_writer.h"

std::vector<u16> demo_screen_palette()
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
    hicl[HEALTH] = kvi_color16(6, 12, 31);
    hicl[SPELL] = kvi_color16(30, 27, 4);
    hicl[NEEDLE] = kvi_color16(31, 31, 20);
    hicl[GAUGE_EMPTY] = kvi_color16(3, 3, 3);
    hicl[ARROW] = kvi_color16(31, 31, 31);
    hicl[SHEET] = kvi_color16(10, 7, 4);
    hicl[SHEET_LEVELUP] = kvi_color16(6, 9, 4);
    hicl[BOOK] = kvi_color16(12, 9, 5);
    for (u32 k = 0; k < 37; k++)
        hicl[ICON_BASE + k] = kvi_color16((u8)(8 + k * 7 % 24), (u8)(8 + k * 11 % 24), (u8)(8 + k * 13 % 24));
    hicl[SHEET_LIST] = kvi_color16(15, 12, 7);
    hicl[DARK_INK] = kvi_color16(4, 3, 2);
    hicl[BACKSCREEN] = kvi_color16(20, 12, 6);
    hicl[SHADOW] = kvi_color16(1, 1, 2);
    // Pale and not reddish: the controls page copies its reddish pixels.
    hicl[WORDS] = kvi_color16(28, 28, 25);
    hicl[DIM] = kvi_color16(17, 16, 19);
    return hicl;
}

void Canvas::fill(i32 x0, i32 y0, i32 x1, i32 y1, u8 c)
{
    for (i32 y = y0; y <= y1; y++)
        for (i32 x = x0; x <= x1; x++)
            if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.pixels[(size_t)y * img.width + x] = (u8)(c * 2);
}

void Canvas::frame(i32 x0, i32 y0, i32 x1, i32 y1, u8 c)
{
    fill(x0, y0, x1, y0, c);
    fill(x0, y1, x1, y1, c);
    fill(x0, y0, x0, y1, c);
    fill(x1, y0, x1, y1, c);
}

void Canvas::button(i32 x0, i32 y0, i32 x1, i32 y1)
{
    fill(x0, y0, x1, y1, BUTTON);
    frame(x0, y0, x1, y1, FRAME);
}

void Canvas::button(i32 x0, i32 y0, i32 x1, i32 y1, const std::string &label, u8 colour)
{
    button(x0, y0, x1, y1);
    centred(x0, x1, y0 + (y1 - y0 + 1 - 7) / 2, label, colour);
}

void Canvas::text(i32 x, i32 y, const std::string &words, u8 colour, int scale)
{
    if (colour != DARK_INK)
        demo_paint_text(img.pixels, img.width, img.height, x + 1, y + 1, words, scale, (u8)(SHADOW * 2));
    demo_paint_text(img.pixels, img.width, img.height, x, y, words, scale, (u8)(colour * 2));
}

void Canvas::centred(i32 x0, i32 x1, i32 y, const std::string &words, u8 colour, int scale)
{
    text(x0 + (x1 - x0 + 1 - demo_text_width(words, scale)) / 2, y, words, colour, scale);
}

void Canvas::right(i32 x, i32 y, const std::string &words, u8 colour, int scale)
{
    text(x - demo_text_width(words, scale), y, words, colour, scale);
}

void Canvas::arrow(i32 cx, i32 cy, i32 dir, u8 colour)
{
    for (i32 r = 0; r < 5; r++) fill(cx - r, cy + 2 * dir - r * dir, cx + r, cy + 2 * dir - r * dir, colour);
}

Canvas demo_canvas(const char *name, i16 x, i16 y, u16 w, u16 h, u8 background)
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
    c.img.hicl = demo_screen_palette();
    c.img.pixels.assign((size_t)w * h, (u8)(background * 2));
    return c;
}

Canvas demo_page(const char *name, u8 background) { return demo_canvas(name, 0, 0, 640, 480, background); }

namespace {

Canvas canvas(const char *name, i16 x, i16 y, u16 w, u16 h, u8 background)
{
    return demo_canvas(name, x, y, w, h, background);
}

Canvas page(const char *name, u8 background) { return demo_page(name, background); }

// The options page: the view shows above it, the buttons lie in its lower
// band, its name on a tab above the band.
Canvas options_page()
{
    Canvas c = page("options", INK);
    c.fill(0, 380, 639, 479, PANEL);
    c.fill(0, 364, 79, 379, PANEL);
    c.frame(0, 364, 79, 380, FRAME);
    c.centred(0, 79, 368, "Options");
    // Hide HUD: the box at its left fills while the HUD is hidden.
    c.button(52, 389, 183, 423);
    c.frame(55, 392, 76, 405, FRAME);
    c.centred(78, 183, 402, "Hide HUD");
    c.button(189, 391, 311, 424, "Screen Size");
    c.button(286, 432, 408, 466, "Controls");
    c.button(314, 393, 373, 423, "Load");
    c.button(380, 393, 439, 423, "Save");
    c.button(446, 390, 568, 423, "End Game");
    c.button(419, 432, 574, 465, "Quit");
    c.button(590, 427, 634, 473, "Resume");
    c.button(9, 455, 32, 477, "?");
    c.fill(120, 439, 251, 446, TRACK);
    c.fill(120, 454, 251, 461, TRACK);
    c.right(114, 438, "Effects");
    c.right(114, 453, "Music");
    return c;
}

Canvas volume_bar(const char *name, i16 y)
{
    Canvas c = canvas(name, 120, y, 132, 8, BAR);
    for (i32 x = 0; x < 132; x += 12) c.fill(x, 0, x, 7, MARK);
    return c;
}

// One question for both End Game and Quit.
Canvas confirm_box()
{
    Canvas c = canvas("sure00", 190, 180, 240, 80, PANEL);
    c.frame(0, 0, 239, 79, FRAME);
    c.centred(0, 239, 12, "Are you sure?");
    c.button(209 - 190, 217 - 180, 278 - 190, 243 - 180, "Yes");
    c.button(342 - 190, 217 - 180, 410 - 190, 243 - 180, "No");
    c.centred(0, 239, 68, "Y or N");
    return c;
}

// The screen-size page over the options: full detail (its box fills when
// the view is drawn at full resolution), the view's size, and Back.
Canvas screen_size_page()
{
    Canvas c = canvas("screen00", 240, 170, 210, 165, PANEL);
    c.frame(0, 0, 209, 164, FRAME);
    c.text(8, 12, "Detail");
    c.button(317 - 240, 179 - 170, 430 - 240, 209 - 170);
    c.frame(320 - 240, 182 - 170, 341 - 240, 205 - 170, FRAME);
    c.centred(343 - 240, 430 - 240, 20, "Full detail");
    c.centred(0, 209, 48, "Screen Size");
    c.right(318 - 240, 237 - 170, "View");
    c.fill(323 - 240, 234 - 170, 434 - 240, 248 - 170, TRACK);
    for (i32 k = 0; k <= 7; k++) c.fill(323 - 240 + 16 * k, 250 - 170, 323 - 240 + 16 * k, 253 - 170, FRAME);
    for (i32 k = 1; k <= 7; k++) c.centred(323 - 240 + 16 * (k - 1), 323 - 240 + 16 * k - 1, 256 - 170, std::to_string(k));
    c.button(254 - 240, 287 - 170, 389 - 240, 323 - 170, "Back");
    return c;
}

// The actions of the binding boxes, in the page's order: twelve a column.
const char *const ACTION_NAMES[26] = {
    "Inventory",  "Automap",   "Character",  "Chat bar",  "Chat room", "Hide HUD",  "Leave boat",
    "Switch weapon", "Special moves", "Swing weapon", "Sneak", "Spell book", "Forward",  "Backward",
    "Step left",  "Step right", "Jump",      "Turn right", "Turn left", "Look up",   "Look down",
    "Rise",       "Sink",      "Cursor",     "Use",       "Lantern",
};

// The controls page: the binding boxes of three columns with their actions'
// names, the sliders, the choices of movement and swing, defaults and done.
// The program writes the key names in the boxes and the swing choices' words.
Canvas controls_page()
{
    Canvas c = page("controls", PANEL);
    for (i32 action = 0; action < 26; action++) {
        i32 column = action < 24 ? action / 12 : 2, row = action < 24 ? action % 12 : action - 24;
        i32 x = column == 0 ? 176 : column == 1 ? 368 : 560;
        c.frame(x, 16 + 32 * row, x + 64, 32 + 32 * row, FRAME);
        i32 name_x = column == 0 ? 17 : column == 1 ? 250 : 448;
        c.text(name_x, 20 + 32 * row, ACTION_NAMES[action]);
    }
    c.text(17, 400, "Controls", WORDS, 2);
    c.text(17, 424, "Click a box, then press the key");
    c.text(17, 436, "or mouse button for its action.");
    c.text(17, 452, "Esc or Done goes back.");
    c.text(448, 84, "Reverse mouse");
    c.button(592, 80, 624, 96);
    c.text(448, 118, "Mouse speed");
    c.text(456, 132, "X");
    c.text(456, 148, "Y");
    c.fill(468, 132, 622, 140, TRACK);
    c.fill(468, 148, 622, 156, TRACK);
    c.text(448, 183, "Double-click time");
    c.fill(452, 196, 620, 204, TRACK);
    c.text(448, 231, "Turn rate");
    c.fill(452, 244, 620, 252, TRACK);
    c.text(448, 298, "Movement");
    c.button(451, 311, 525, 337, "View", DIM);
    c.button(548, 311, 621, 337, "Cursor", DIM);
    c.text(448, 357, "Weapon swing");
    c.fill(451, 370, 525, 396, BUTTON);
    c.fill(548, 370, 621, 396, BUTTON);
    c.button(256, 416, 366, 453, "Defaults");
    c.button(576, 416, 639, 479, "Done");
    c.button(616, 2, 637, 22, "?");
    return c;
}

// A chosen movement: the lit button drawn over its unlit one.
Canvas lit_choice(const char *name, i16 x, i16 y, u16 w, u16 h, const char *label)
{
    Canvas c = canvas(name, x, y, w, h, MARK);
    c.frame(0, 0, w - 1, h - 1, FRAME);
    c.centred(0, w - 1, (h - 7) / 2, label, DARK_INK);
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
    c.text(8, 458, "Automap   F11 or Esc: back", DARK_INK);
    c.button(590, 427, 634, 473, "Exit");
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

// The map of mark and recall: two buttons over a parchment.
Canvas teleport_map()
{
    Canvas c = canvas("teleport", 150, 150, 314, 80, PARCHMENT);
    c.frame(0, 0, 313, 79, MAP_WALL);
    c.centred(0, 313, 9, "Mark and Recall", DARK_INK);
    c.button(166 - 150, 182 - 150, 300 - 150, 213 - 150, "Mark this place");
    c.button(313 - 150, 182 - 150, 447 - 150, 213 - 150, "Return to mark");
    c.centred(0, 313, 67, "Esc: neither", DARK_INK);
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
    c.arrow(547, 406, -1);
    c.button(537, 432, 558, 472);
    c.arrow(547, 452, 1);
    c.button(584, 425, 631, 474, "Exit");
    return c;
}

// The save and load screen: ten dark wells where the slots' pictures go,
// numbered as the load list numbers them, the name line, OK and Exit.
Canvas save_load_page()
{
    Canvas c = page("loadsave", PANEL);
    for (i32 s = 0; s < 10; s++) {
        i32 x = 48 + 112 * (s % 5), y = s < 5 ? 192 : 304;
        c.fill(x, y, x + 79, y + 49, INK);
        c.frame(x - 2, y - 2, x + 81, y + 51, FRAME);
        c.centred(x, x + 79, y + 57, std::to_string(s));
    }
    c.right(124, 399, "Name");
    c.frame(130, 390, 510, 416, FRAME);
    c.button(252, 434, 375, 467, "OK");
    c.button(590, 427, 634, 473, "Exit");
    c.text(20, 440, "Arrows or a click pick a slot;");
    c.text(20, 452, "Enter, OK or a second click");
    c.text(20, 464, "goes on. Esc goes back.");
    return c;
}

// Each mode's banner: saving asks for a name; loading lists whose saves
// show on the parchment line the program writes on.
Canvas save_banner()
{
    Canvas c = canvas("save", 170, 96, 300, 60, REDDISH);
    c.frame(0, 0, 299, 59, FRAME);
    c.centred(0, 299, 8, "Save Game", WORDS, 2);
    c.centred(0, 299, 38, "Pick a slot, then type a name");
    return c;
}

Canvas load_banner()
{
    Canvas c = canvas("load", 150, 96, 341, 78, INK);
    c.fill(75, 0, 265, 59, BAR);
    c.frame(75, 0, 265, 59, FRAME);
    c.centred(75, 265, 8, "Load Game", WORDS, 2);
    c.centred(75, 265, 38, "Pick the save to play", DARK_INK);
    // Parchment under the dark line that says whose saves are listed.
    c.fill(0, 60, 340, 77, PARCHMENT);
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
        lit_choice("cursor", 548, 311, 74, 27, "Cursor"),
        lit_choice("view", 451, 311, 75, 27, "View"),
        choice_marker("mrev00", 596, 84, 25, 9),
        automap_page(),
        level_map("map000"),
        choice_marker("hyes00", 277, 453, 16, 8),
        choice_marker("hno000", 303, 453, 14, 8),
    };
    for (const Canvas &help : demo_help_pages()) images.push_back(help);
    for (const Canvas &gauge : demo_hud_gauges()) images.push_back(gauge);
    for (u32 zone = 0; zone < 9; zone++) images.push_back(arrow(zone));
    images.push_back(demo_sheet("cscr00", false));
    images.push_back(demo_sheet("cscr01", true));
    images.push_back(teleport_map());
    images.push_back(hand("punch0", 36));
    for (u32 n = 0; n < 5; n++) {
        char name[16];
        snprintf(name, sizeof name, "cast%02u", n);
        images.push_back(hand(name, 5 + n));
    }
    images.push_back(save_load_page());
    images.push_back(talk_cover());
    images.push_back(save_banner());
    images.push_back(load_banner());
    images.push_back(selection_frame());
    // Each delivery says where the spell goes: the first, on the caster,
    // says so plainly, for a harmful spell cast so strikes oneself.
    const char *const DELIVERY_WORDS[5][2] = {
        {"ON", "YOU"}, {"TOUCH", ""}, {"BOLT", ""}, {"BURST", ""}, {"BURST", "ALL"}};
    for (u32 n = 0; n < 5; n++) {
        Canvas c = swatch("dlvr%02u", n, n, 30);
        bool two = DELIVERY_WORDS[n][1][0] != 0;
        c.centred(0, 29, two ? 5 : 11, DELIVERY_WORDS[n][0]);
        if (two) c.centred(0, 29, 16, DELIVERY_WORDS[n][1]);
        images.push_back(c);
    }
    for (u32 n = 0; n < 5; n++) images.push_back(swatch("elmt%02u", n, 5 + n, 30));
    for (u32 n = 0; n < 27; n++) images.push_back(swatch("symb%02u", n, 10 + n, 16));
    // The border around a shrunken view: brown stone with a golden edge.
    Canvas border = page("backscrn", BACKSCREEN);
    border.frame(0, 0, 639, 479, FRAME);
    images.push_back(border);
    std::vector<DemoArchiveFile> files;
    files.push_back({"KVI.KVA", "panel.kvi", 0, kvi_write(demo_hud_panel(), false), true});
    files.push_back({"KVI.KVA", "spmenu.kvi", 0, kvi_write(demo_spell_book(), false), true});
    for (const Canvas &c : images) files.push_back({"KVI.KVA", c.img.name + ".kvi", 0, kvi_write({c.img}, false), true});
    return files;
}
