// What the items look like: a model for every item type that has one (on
// the floor, as a level object, turning in the inventory), the paper doll's
// layers for both sexes of the default race (body, eyes, mouth, hair and
// the worn images the item types name), the inventory screen's background,
// category buttons and scroll arrows, the reader's page, and two books.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_archives.h"
#include "demo_world.h"
#include "kvi_writer.h"

static constexpr u16 SCREEN_W = 640, SCREEN_H = 480;

struct Rgb5 {
    u8 r, g, b;  // 0..31
};

// One still image filled with a colour; transparent images keep index 0
// (see-through) on a one-pixel rim so their outline is their own.
static DemoKviImage solid(const std::string &name, i16 x, i16 y, u16 w, u16 h, Rgb5 c, bool transparent)
{
    DemoKviImage img{};
    img.name = name;
    img.x_offset = x;
    img.y_offset = y;
    img.width = w;
    img.height = h;
    img.frames = 1;
    img.kind = transparent ? 3 : 0;
    img.hicl.assign(128, 0);
    img.hicl[1] = kvi_color16(c.r, c.g, c.b);
    img.hicl[2] = kvi_color16(c.r / 2, c.g / 2, c.b / 2);
    img.pixels.assign((size_t)w * h, 2);  // colour 1
    for (u16 yy = 0; yy < h; yy++)
        for (u16 xx = 0; xx < w; xx++) {
            bool rim = xx == 0 || yy == 0 || xx + 1 == w || yy + 1 == h;
            if (rim) img.pixels[(size_t)yy * w + xx] = transparent ? 0 : 4;  // colour 2: a darker frame
        }
    return img;
}

struct DollPiece {
    const char *stem;  // after the sex letter
    i16 x, y;
    u16 w, h;
    Rgb5 colour;
};

// On the doll (x 1..299, y 1..389), but left of x 239, where the sheet
// draws the level-up's lower buttons and its skill list over the doll;
// each worn image's number (from its sixth character) orders the layers,
// so the helmet lies over the hair.
static const DollPiece DOLL_PIECES[] = {
    {"brbd001", 100, 60, 100, 300, {26, 20, 15}}, {"brey001", 125, 82, 50, 8, {4, 6, 20}},
    {"brmt001", 130, 108, 40, 6, {24, 4, 4}},     {"brhr000", 104, 40, 92, 26, {12, 7, 2}},
    {"helm012", 98, 30, 104, 46, {6, 24, 30}},    {"cuir023", 95, 130, 110, 100, {20, 20, 22}},
    {"quiv01", 204, 120, 16, 90, {31, 28, 0}},    {"shrt01", 96, 132, 108, 90, {4, 20, 6}},
    {"cape01", 84, 120, 132, 210, {20, 2, 6}},    {"gaun01", 68, 220, 30, 30, {14, 10, 6}},
    // A tunic is drawn as one of four garments, chosen when it is made.
    {"armb01", 80, 140, 140, 20, {26, 16, 6}},    {"pnts01", 102, 226, 96, 100, {6, 8, 18}},
    {"grev01", 110, 262, 80, 60, {10, 10, 14}},   {"boot01", 104, 330, 92, 30, {8, 5, 2}},
    {"shld01", 16, 150, 60, 80, {18, 14, 4}},     {"lsword", 60, 110, 16, 210, {0, 31, 31}},
    {"lbow", 222, 70, 16, 250, {31, 16, 0}},      {"dagger", 62, 180, 12, 80, {31, 31, 31}},
    {"ssword", 60, 140, 14, 150, {28, 28, 31}},   {"bsword", 58, 120, 18, 190, {26, 26, 31}},
    {"bataxe", 52, 120, 30, 190, {24, 24, 24}},   {"haxe", 56, 160, 24, 120, {24, 22, 20}},
    {"mace", 58, 150, 20, 140, {22, 22, 22}},     {"hammer", 54, 140, 26, 160, {20, 20, 20}},
    {"sbow", 222, 100, 14, 190, {28, 14, 0}},     {"xbow", 196, 150, 40, 90, {22, 12, 4}},
    {"spear", 64, 40, 10, 300, {20, 16, 8}},      {"flail", 56, 150, 24, 150, {18, 18, 20}},
    {"club", 60, 170, 18, 110, {16, 10, 4}},      {"staff", 64, 50, 12, 290, {18, 12, 6}},
};

// The six category buttons, from x 272 at 56 or 57 pixel steps, and the
// kinds of item each shows (bits 0 to 5 of the screen's filters).
static const i16 FILTER_X[6] = {272, 329, 385, 441, 497, 553};
static const char *const FILTER_NAMES[6] = {"Weapons", "Magic", "Gear", "Rings", "Potions", "Sigils"};

// The colours every picture of the screen adds for its words.
enum : u8 { WORDS = 5, SHADOW = 6, DARK_INK = 7, DIM = 8 };

static void add_word_colours(DemoKviImage &img)
{
    img.hicl[WORDS] = kvi_color16(28, 28, 25);
    img.hicl[SHADOW] = kvi_color16(1, 1, 2);
    img.hicl[DARK_INK] = kvi_color16(4, 3, 2);
    img.hicl[DIM] = kvi_color16(15, 15, 17);
}

// Words with their top-left at (x, y), or centred between x0 and x1; light
// words get a shadow.
static void words(DemoKviImage &img, int x, int y, const std::string &text, u8 colour)
{
    if (colour != DARK_INK) demo_paint_text(img.pixels, img.width, img.height, x + 1, y + 1, text, 1, SHADOW * 2);
    demo_paint_text(img.pixels, img.width, img.height, x, y, text, 1, (u8)(colour * 2));
}

static void centred(DemoKviImage &img, int x0, int x1, int y, const std::string &text, u8 colour)
{
    words(img, x0 + (x1 - x0 + 1 - demo_text_width(text, 1)) / 2, y, text, colour);
}

static void right(DemoKviImage &img, int x, int y, const std::string &text, u8 colour)
{
    words(img, x - demo_text_width(text, 1), y, text, colour);
}

// A scroll arrow filling a 22 x 20 box at (x, y): up (dir -1) or down.
static void arrow(DemoKviImage &img, int x, int y, int dir, u8 colour)
{
    for (int r = 0; r < 7; r++) {
        int row = y + 10 + dir * (3 - r);
        for (int dx = -r; dx <= r; dx++) img.pixels[(size_t)row * img.width + x + 11 + dx] = (u8)(colour * 2);
    }
}

// Where the scroll arrows of the two lists lie: up at the top of their
// column, down at its foot (the dimmed covers are drawn over them there).
static const int ARROW_X[2] = {430, 575};
static constexpr int ARROW_UP_Y = 102, ARROW_DOWN_Y = 390;

static std::vector<DemoKviImage> inventory_images()
{
    std::vector<DemoKviImage> images;
    for (char sex : {'m', 'f'})
        for (const DollPiece &p : DOLL_PIECES) {
            Rgb5 c = p.colour;
            if (sex == 'f' && std::string(p.stem) == "brbd001") c = {30, 22, 18};
            images.push_back(solid(std::string(1, sex) + p.stem, p.x, p.y, p.w, p.h, c, true));
        }
    DemoKviImage back = solid("char12", 0, 0, SCREEN_W, SCREEN_H, {3, 3, 5}, false);
    add_word_colours(back);
    // Lighter wells under the doll, the lists, the boxes and Exit.
    auto well = [&](u16 x0, u16 y0, u16 x1, u16 y1) {
        for (u16 y = y0; y <= y1; y++)
            for (u16 x = x0; x <= x1; x++) back.pixels[(size_t)y * SCREEN_W + x] = 6;
    };
    back.hicl[3] = kvi_color16(7, 7, 9);
    well(1, 1, 299, 389);
    well(320, 32, 416, 416);
    well(464, 32, 560, 416);
    well(16, 400, 112, 464);
    well(128, 400, 224, 464);
    well(582, 424, 630, 474);
    // Parchment under the damage and armour figures and under the selected
    // item's description, where the screen writes in dark ink.
    back.hicl[4] = kvi_color16(25, 22, 15);
    auto parchment = [&](u16 x0, u16 y0, u16 x1, u16 y1) {
        for (u16 y = y0; y <= y1; y++)
            for (u16 x = x0; x <= x1; x++) back.pixels[(size_t)y * SCREEN_W + x] = 8;
    };
    parchment(279, 385, 316, 475);
    parchment(320, 446, 578, 475);
    // The category buttons while their kind is hidden; lit ones lie over them.
    right(back, 268, 13, "Show", WORDS);
    for (int i = 0; i < 6; i++) {
        well((u16)FILTER_X[i], 8, (u16)(FILTER_X[i] + 55), 26);
        centred(back, FILTER_X[i], FILTER_X[i] + 55, 14, FILTER_NAMES[i], DIM);
    }
    centred(back, 320, 416, 421, "Carried", WORDS);
    centred(back, 464, 560, 421, "Here", WORDS);
    for (int x : ARROW_X) {
        arrow(back, x, ARROW_UP_Y, -1, WORDS);
        arrow(back, x, ARROW_DOWN_Y, 1, WORDS);
    }
    centred(back, 16, 112, 390, "Second weapon", WORDS);
    centred(back, 128, 224, 390, "Arrows", WORDS);
    static const char *const FIGURES[7] = {"Damage", "Head", "Hands", "Body", "Legs", "Shield", "Feet"};
    right(back, 275, 388, FIGURES[0], WORDS);
    for (int i = 1; i < 7; i++) right(back, 275, 405 + 11 * (i - 1), FIGURES[i], WORDS);
    centred(back, 582, 630, 445, "Exit", WORDS);
    images.push_back(back);
    // The reader's page, with darker boxes where a click turns back, turns
    // on and closes the text.
    DemoKviImage page = solid("textbk", 0, 0, SCREEN_W, SCREEN_H, {27, 24, 17}, false);
    add_word_colours(page);
    auto mark = [&](u16 x0, u16 y0, u16 x1, u16 y1) {
        for (u16 y = y0; y <= y1; y++)
            for (u16 x = x0; x <= x1; x++) page.pixels[(size_t)y * SCREEN_W + x] = 4;
    };
    mark(598, 79, 620, 119);
    mark(598, 362, 620, 401);
    mark(582, 424, 630, 474);
    arrow(page, 598, 89, -1, WORDS);
    arrow(page, 598, 372, 1, WORDS);
    centred(page, 582, 630, 445, "Exit", WORDS);
    centred(page, 0, 639, 460, "Page Up and Page Down turn the pages; Esc closes the text.", DARK_INK);
    images.push_back(page);
    const Rgb5 filter_colours[6] = {{31, 8, 8}, {8, 31, 8}, {8, 8, 31}, {31, 31, 8}, {31, 8, 31}, {8, 31, 31}};
    for (int i = 0; i < 6; i++) {
        char name[16];
        snprintf(name, sizeof name, "filt%02d", i);
        DemoKviImage lit = solid(name, FILTER_X[i], 8, 56, 19, filter_colours[i], false);
        add_word_colours(lit);
        centred(lit, 0, 55, 6, FILTER_NAMES[i], DARK_INK);
        images.push_back(lit);
    }
    // The covers of an arrow that cannot scroll further: the arrow dimmed.
    for (int n = 0; n < 2; n++) {
        DemoKviImage cover = solid(n ? "point1" : "point0", 0, 0, 22, 20, {7, 7, 9}, true);
        add_word_colours(cover);
        arrow(cover, 0, 0, n ? 1 : -1, DIM);
        images.push_back(cover);
    }
    return images;
}

// Weapons long and thin, everything else a small block. The header's scale
// (25) sets how far off the inventory shows the model and how near the Use
// ray must pass it on the floor.
static constexpr u32 ITEM_MODEL_SCALE = 25 * 256;

static DemoModel item_model(u32 index)
{
    DemoModel m = index < 15 ? demo_box_model(10, 10, 96, "CHEST") : demo_box_model(48, 32, 48, "CHEST");
    m.scale = ITEM_MODEL_SCALE;
    return m;
}

static std::vector<u8> text_bytes(const char *text)
{
    return std::vector<u8>(text, text + strlen(text));
}

std::vector<DemoArchiveFile> demo_inventory_entries()
{
    std::vector<DemoArchiveFile> files;
    for (const DemoKviImage &img : inventory_images())
        files.push_back({"KVI.KVA", img.name + ".kvi", 0, kvi_write({img}, false), img.width > 100});
    std::vector<std::string> models = demo_item_models();
    for (u32 i = 0; i < models.size(); i++)
        files.push_back({"3D.KVA", models[i], 0, model3d_write(item_model(i)), false});
    // The sigil stones of the 26 letters, at the scale of the other items so
    // the inventory's list shows them whole.
    for (char letter = 'a'; letter <= 'z'; letter++) {
        DemoModel sigil = demo_box_model(32, 12, 32, "LIFT");
        sigil.scale = ITEM_MODEL_SCALE;
        files.push_back({"3D.KVA", std::string("sigil") + letter + ".3d", 0, model3d_write(sigil), false});
    }
    files.push_back({"TXT.KVA", "BKDM001.TXT", 0,
                     text_bytes("The Keeper's Ledger. Seven lanterns were lit on the shore, and six came back. "
                                "Whoever reads this: the seventh still burns below the gate."),
                     true});
    files.push_back({"TXT.KVA", "BKDM003.TXT", 0, text_bytes("A scrap of a scroll: the cellar floods at the turn of the tide."),
                     false});
    return files;
}
