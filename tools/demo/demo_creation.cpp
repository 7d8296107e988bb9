// The making of a character: the creation screens' backgrounds with their
// buttons and labels drawn in, the paper-doll body and face parts of each
// sex and race, and the game's own class files in GAMEDATA.
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_archives.h"
#include "kvi_writer.h"
#include "qcl_writer.h"

namespace {

// Paints the creation screens, their overlays and the paper-doll parts as palette-indexed images,
// and builds the class files. Every image starts in picture(), which attaches a palette and a
// background; Picture's drawing methods then work in Colour values and double them into pixel
// indices. demo_creation_entries() wraps each finished image as a compressed KVI.KVA entry, while
// demo_write_classes() bypasses the archives and writes its files straight into the installation.
// The overlays repeat coordinates used by the screens, so the two have to be changed together.
enum Colour : u8 {
    CLEAR = 0,
    BACKDROP = 1,
    FRAME = 2,
    BUTTON = 3,
    LABEL = 4,
    HEADING = 5,
    SKIN = 6,
    HAIR_FIRST = 7,  // three hair colours
    // Hair is picked as HAIR_FIRST + n for n = 0..2, so 7, 8 and 9 are taken and the next colour
    // can't start below 10.
    EYES = 10,
    MOUTH = 11,
    ROBE = 12,
    SELECTED = 13,
};

// Only the green of BACKDROP follows tint: 0 gives 2 and 10 gives 12. Each screen passes a
// different tint and so gets its own backdrop, while the other colours stay alike everywhere.
std::vector<u16> palette(u8 tint)
{
    // One entry for each even pixel index a byte can hold (0..254). Entries not set below, CLEAR
    // among them, stay black.
    std::vector<u16> hicl(128, kvi_color16(0, 0, 0));
    hicl[BACKDROP] = kvi_color16(3, (u8)(2 + tint), 8);
    hicl[FRAME] = kvi_color16(27, 22, 11);
    hicl[BUTTON] = kvi_color16(10, 7, 16);
    hicl[LABEL] = kvi_color16(31, 31, 28);
    hicl[HEADING] = kvi_color16(31, 26, 10);
    hicl[SKIN] = kvi_color16(26, 19, 14);
    hicl[HAIR_FIRST] = kvi_color16(6, 3, 1);
    hicl[HAIR_FIRST + 1] = kvi_color16(28, 22, 6);
    hicl[HAIR_FIRST + 2] = kvi_color16(22, 6, 2);
    hicl[EYES] = kvi_color16(4, 10, 28);
    hicl[MOUTH] = kvi_color16(24, 4, 6);
    hicl[ROBE] = kvi_color16(8, 16, 10);
    hicl[SELECTED] = kvi_color16(16, 13, 24);
    return hicl;
}

// An image and the tools to draw on it. Coordinates are local to the picture and both corners are
// inclusive; later drawing simply overwrites earlier drawing.
struct Picture {
    DemoKviImage img;
    void fill(int x0, int y0, int x1, int y1, u8 c)
    {
        // Pixels outside the picture are skipped one by one, which keeps the index within pixels,
        // so a shape may hang over an edge. Corners given in the wrong order paint nothing.
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.pixels[(size_t)y * img.width + x] = (u8)(c * 2);
    }
    void frame(int x0, int y0, int x1, int y1)
    {
        fill(x0, y0, x1, y0, FRAME);
        fill(x0, y1, x1, y1, FRAME);
        fill(x0, y0, x0, y1, FRAME);
        fill(x1, y0, x1, y1, FRAME);
    }
    void text(int x, int y, const std::string &s, int scale, u8 c)
    {
        // demo_paint_text takes a pixel index, not a Colour, so the doubling that fill() does has
        // to be done here too.
        demo_paint_text(img.pixels, img.width, img.height, x, y, s, scale, (u8)(c * 2));
    }
    // A button over an inclusive hit box, its label centred.
    void button(int x0, int y0, int x1, int y1, const std::string &label)
    {
        fill(x0, y0, x1, y1, BUTTON);
        frame(x0, y0, x1, y1);
        // Boxes at least 31 pixels tall get the double-size label. The Back button (430..465)
        // does; the face screen's arrows (y..y + 29) miss it by one pixel and stay small.
        int scale = y1 - y0 >= 30 ? 2 : 1;
        int w = demo_text_width(label, scale);
        // A text line counts as 9 pixels per scale step, then moves down by one step. For Back
        // that is 430 + (36 - 18) / 2 + 2 = 441. A label wider than the box gives a negative
        // margin and begins left of x0.
        text(x0 + (x1 - x0 + 1 - w) / 2, y0 + (y1 - y0 + 1 - 9 * scale) / 2 + scale, label, scale, LABEL);
    }
    void box(int x0, int y0, int x1, int y1)
    {
        fill(x0, y0, x1, y1, BUTTON);
        frame(x0, y0, x1, y1);
    }
};

// The background is painted over the whole picture here, so callers draw only what differs from
// it. x and y are stored as the image's offsets and don't shift the drawing. Full screens keep
// kind 0; the overlays and doll parts pass 3.
Picture picture(const std::string &name, u16 w, u16 h, u8 background, u8 tint, i16 x = 0, i16 y = 0, u16 kind = 0)
{
    Picture p;
    p.img.name = name;
    p.img.x_offset = x;
    p.img.y_offset = y;
    p.img.width = w;
    p.img.height = h;
    p.img.frames = 1;
    p.img.kind = kind;
    p.img.encoding = 4;
    p.img.hicl = palette(tint);
    p.img.pixels.assign((size_t)w * h, (u8)(background * 2));
    return p;
}

// Every screen's help button.
void help(Picture &p) { p.button(616, 2, 637, 22, "?"); }

Picture screen(const std::string &name, const std::string &heading, u8 tint)
{
    Picture p = picture(name, 640, 480, BACKDROP, tint);
    p.frame(4, 4, 635, 475);
    p.text((640 - demo_text_width(heading, 3)) / 2, 24, heading, 3, HEADING);
    // Drawn after the frame because the button (616..637, 2..22) covers the frame's top right
    // corner at (635, 4); in the other order the frame lines would run across it.
    help(p);
    return p;
}

void back(Picture &p) { p.button(20, 430, 139, 465, "Back"); }
// Mirrors Back: 20 pixels are left free at the right edge (619) as at the left, and both share the
// rows 430..465.
void next(Picture &p, const char *label = "Next") { p.button(500, 430, 619, 465, label); }

// The race names of the demo's world, in race-index order.
const char *const RACES[6] = {"Ashwarden", "Calvaran", "Skerrin", "Aurelin", "Umbrith", "Fernkin"};

std::vector<Picture> backgrounds()
{
    std::vector<Picture> out;
    Picture menu = screen("mult02", "A New Game", 0);
    menu.button(220, 200, 419, 235, "New Game");
    menu.button(220, 250, 419, 285, "Load Game");
    menu.button(220, 300, 419, 335, "Back");
    out.push_back(menu);

    Picture load = screen("load00", "Load a Game", 10);
    // Rows are 28 pixels tall and 30 apart, leaving two pixels between them; the last covers
    // 350..377, above the bottom buttons.
    for (int n = 0; n < 10; n++) load.frame(100, 80 + 30 * n, 539, 107 + 30 * n);
    back(load);
    next(load, "Load");
    out.push_back(load);

    Picture name = screen("name00", "Your Name", 1);
    name.text(170, 200, "Type the name of your character:", 1, LABEL);
    name.box(170, 220, 469, 251);
    back(name);
    next(name);
    out.push_back(name);

    Picture sex = screen("gender", "Man or Woman", 2);
    sex.button(120, 180, 299, 299, "Male");
    sex.button(340, 180, 519, 299, "Female");
    back(sex);
    out.push_back(sex);

    Picture race = screen("char13", "Your People", 3);
    const int boxes[6][2] = {{100, 120}, {340, 120}, {100, 200}, {340, 200}, {100, 280}, {340, 280}};
    // Boxes go left to right, then down, in the order of RACES: index 3 takes the right column of
    // the second row, 340..539 by 200..249.
    for (int i = 0; i < 6; i++) race.button(boxes[i][0], boxes[i][1], boxes[i][0] + 199, boxes[i][1] + 49, RACES[i]);
    back(race);
    out.push_back(race);

    Picture face = screen("face00", "Your Face", 4);
    const char *parts[3] = {"Hair", "Eyes", "Mouth"};
    for (int k = 0; k < 3; k++) {
        int y = 120 + 70 * k;
        face.text(60, y - 14, parts[k], 1, LABEL);
        face.button(60, y, 99, y + 29, "<");
        // The arrows leave columns 100..159 free between them.
        face.button(160, y, 199, y + 29, ">");
    }
    back(face);
    next(face);
    out.push_back(face);

    Picture choice = screen("clas00", "Your Class", 5);
    choice.button(170, 170, 469, 219, "Existing Class");
    choice.button(170, 250, 469, 299, "New Class");
    back(choice);
    out.push_back(choice);

    Picture list = screen("clas01", "Choose a Class", 6);
    list.box(100, 80, 539, 367);
    list.button(560, 80, 599, 119, "Up");
    list.button(560, 328, 599, 367, "Dn");
    back(list);
    next(list, "Choose");
    out.push_back(list);

    // The sheet's three pages share the name field, the budget and the
    // buttons along the bottom.
    auto sheet = [](const char *name, const char *heading, u8 tint) {
        // Built from picture() rather than screen(), whose large centred heading at y = 24 would
        // run into the class name field (rows 20..43).
        Picture p = picture(name, 640, 480, BACKDROP, tint);
        p.frame(4, 4, 635, 475);
        p.text(20, 28, "Class:", 1, LABEL);
        p.box(100, 20, 339, 43);
        p.text(360, 28, heading, 1, HEADING);
        back(p);
        p.button(180, 430, 299, 465, "Page");
        // The "exist0" plate has this button's exact size and place (120 x 36 at 340, 430), so
        // moving one without the other leaves part of the button showing.
        p.button(340, 430, 459, 465, "Save");
        next(p, "Done");
        help(p);
        return p;
    };
    Picture stats = sheet("char09", "Attributes and skills", 7);
    // Twelve rows 26 apart end at y = 375; the twelve skill rows beside them are 24 apart and end
    // at 353.
    for (int i = 0; i < 12; i++) {
        int y = 70 + 26 * i;
        stats.button(200, y, 219, y + 19, "-");
        stats.button(225, y, 244, y + 19, "+");
    }
    stats.text(300, 56, "Class skills (click to choose)", 1, HEADING);
    for (int k = 0; k < 12; k++) {
        int y = 70 + 24 * k;
        stats.box(300, y, 529, y + 19);
        stats.button(540, y, 559, y + 19, "-");
        stats.button(565, y, 584, y + 19, "+");
    }
    out.push_back(stats);

    Picture adv = sheet("char10", "Advantages and spells", 8);
    const char *specials[9] = {"Acute hearing", "Absorbs spells", "Double healing", "Regenerates health",
                               "Regenerates spell points", "Athleticism", "Adrenaline rush",
                               "No spell-point potions", "Steady hand"};
    for (int t = 0; t < 9; t++) {
        int y = 60 + 22 * t;
        adv.frame(40, y, 259, y + 17);
        // The 18-pixel square at the row's left end is its tick box. Inside its frame are 16
        // pixels, so the 12-pixel "dlct00" mark fits with two to spare on each side.
        adv.frame(40, y, 57, y + 17);
        adv.text(64, y + 5, specials[t], 1, LABEL);
    }
    adv.text(40, 266, "Weapons forbidden", 1, HEADING);
    for (int b = 0; b < 5; b++) {
        int y = 280 + 22 * b;
        adv.frame(40, y, 259, y + 17);
        adv.frame(40, y, 57, y + 17);
        adv.text(64, y + 5, "Weapon class " + std::to_string(b + 1), 1, LABEL);
    }
    const char *sets[4] = {"Resist", "Immune", "Weak", "Fatal"};
    const char *elements[5] = {"Magic", "Fire", "Cold", "Shock", "Poison"};
    // One column per set, 60 apart, and one row per element, 22 apart. "Weak" against "Cold" (set
    // 2, element 2) is the cell at x = 420, y = 104.
    for (int set = 0; set < 4; set++) {
        adv.text(300 + 60 * set, 46, sets[set], 1, HEADING);
        for (int e = 0; e < 5; e++) {
            int x = 300 + 60 * set, y = 60 + 22 * e;
            adv.frame(x, y, x + 49, y + 17);
            adv.frame(x, y, x + 17, y + 17);
        }
    }
    // Element names are painted once, right of the last column (which ends at 529), and five
    // pixels below each row's top like the other lists.
    for (int e = 0; e < 5; e++) adv.text(545, 65 + 22 * e, elements[e], 1, LABEL);
    adv.text(300, 168, "Spells", 1, HEADING);
    out.push_back(adv);

    Picture kit = sheet("char11", "Starting kit", 9);
    kit.text(60, 50, "Arms and armour", 1, HEADING);  // after the sheet's "Cost"
    kit.text(225, 50, "Supplies", 1, HEADING);
    kit.text(440, 44, "Preview", 1, HEADING);  // above the preview's border
    kit.box(439, 59, 620, 240);
    out.push_back(kit);
    return out;
}

// A border round an inclusive box of the screen: a gold band four pixels
// wide outside it and a light line on the box's edge, clear inside so what
// the box shows stays seen. Placed by its offsets.
Picture border(const std::string &name, int x0, int y0, int x1, int y1)
{
    const int band = 4;
    // The picture is the box grown by the band on all four sides. For "brdr02" the box 439..620 is
    // 182 wide, so the picture is 190 wide and its x offset is 435; the light line at local column
    // 4 then lands on screen column 439.
    Picture p = picture(name, (u16)(x1 - x0 + 1 + 2 * band), (u16)(y1 - y0 + 1 + 2 * band), CLEAR, 0, (i16)(x0 - band),
                        (i16)(y0 - band), 3);
    int w = p.img.width, h = p.img.height;
    p.fill(0, 0, w - 1, band - 1, FRAME);
    p.fill(0, h - band, w - 1, h - 1, FRAME);
    p.fill(0, 0, band - 1, h - 1, FRAME);
    p.fill(w - band, 0, w - 1, h - 1, FRAME);
    p.fill(band, band, w - band - 1, band, HEADING);
    p.fill(band, h - band - 1, w - band - 1, h - band - 1, HEADING);
    p.fill(band, band, band, h - band - 1, HEADING);
    p.fill(w - band - 1, band, w - band - 1, h - band - 1, HEADING);
    return p;
}

// The frames and markers the creation screens draw over their backgrounds:
// the face preview's and the item preview's borders, the class list's
// frame, the bar under a selected row, the mark of a chosen box, the plate
// of a listed class (over the sheet's Save button) with its words.
std::vector<Picture> frames_and_markers()
{
    std::vector<Picture> out;
    out.push_back(border("brdr00", 330, 70, 469, 409));
    // This box is the one "char11" paints for the preview, and the next is the list box of
    // "clas01".
    out.push_back(border("brdr02", 439, 59, 620, 240));
    out.push_back(border("plst00", 100, 80, 539, 367));

    // As wide as the class list's box, 100..539.
    Picture bar = picture("slct00", 440, 22, SELECTED, 0, 0, 0, 3);
    bar.fill(0, 0, 439, 0, HEADING);
    bar.fill(0, 21, 439, 21, HEADING);
    bar.fill(0, 0, 3, 21, HEADING);
    out.push_back(bar);

    // A tick on a gold square.
    Picture tick = picture("dlct00", 12, 12, HEADING, 0, 0, 0, 3);
    // Both strokes are chains of 2 x 2 squares stepping diagonally: the short one falls from (2,
    // 5) to (6, 9), the long one rises from (6, 8) to (11, 3).
    for (int i = 0; i < 4; i++) tick.fill(2 + i, 5 + i, 3 + i, 6 + i, BACKDROP);
    for (int i = 0; i < 5; i++) tick.fill(6 + i, 7 - i, 7 + i, 8 - i, BACKDROP);
    out.push_back(tick);

    Picture plate = picture("exist0", 120, 36, BUTTON, 0, 340, 430, 3);
    plate.frame(0, 0, 119, 35);
    plate.frame(2, 2, 117, 33);
    const std::string words = "Existing class";
    plate.text((120 - demo_text_width(words, 1)) / 2, 14, words, 1, HEADING);
    out.push_back(plate);
    return out;
}

// Two letters are the limit: sex, code, part and three digits make eight characters, and ".kvi"
// brings the name to the twelve that demo_write_archive_set() accepts.
const char RACE_CODES[6][3] = {"aw", "br", "no", "hi", "dk", "wd"};

// The paper doll of each sex and race and three of each face part, in the
// doll's frame (300 x 390, each picture placed by its offsets) that the
// inventory shows too: the body, hair over the head, eyes, mouth. The
// inventory's pictures already hold race "br"'s body and first parts; the
// others are made here.
std::vector<Picture> faces()
{
    std::vector<Picture> out;
    for (char sex : {'m', 'f'})
        for (int r = 0; r < 6; r++) {
            std::string prefix = std::string(1, sex) + RACE_CODES[r];
            // Index 1 is "br", whose body and first parts are skipped so that KVI.KVA doesn't get
            // them twice.
            bool first_given = r == 1;
            if (!first_given) {
                Picture body = picture(prefix + "bd001", 100, 300, ROBE, 0, 100, 60, 3);
                body.fill(0, 0, 99, 79, SKIN);
                body.fill(40 - 2 * r, 80, 59 + 2 * r, 89, SKIN);  // the neck, wider by race
                out.push_back(body);
            }
            for (int n = 0; n < 3; n++) {
                char hair_num[16], num[16];
                // Hair counts from 000 but eyes and mouths from 001, so style n = 0 is "hr000"
                // beside "ey001" and "mt001".
                snprintf(hair_num, sizeof hair_num, "%03d", n);
                snprintf(num, sizeof num, "%03d", n + 1);
                if (first_given && n == 0) continue;
                // Higher styles grow upward: height 14 + 8n and top 52 - 8n keep the bottom row at
                // 65, six rows over the head, which starts at 60. For n = 2 the hair covers rows
                // 36..65.
                out.push_back(picture(prefix + "hr" + hair_num, 92, (u16)(14 + 8 * n), (u8)(HAIR_FIRST + n), 0, 104,
                                      (i16)(52 - 8 * n), 3));
                Picture eyes = picture(prefix + "ey" + num, 50, 8, CLEAR, 0, 125, 82, 3);
                // The eyes widen towards each other, from 5 pixels to 13 at n = 2, where they
                // still end at column 14 and start at 35.
                eyes.fill(2, 0, 6 + 4 * n, 7, EYES);
                eyes.fill(43 - 4 * n, 0, 47, 7, EYES);
                out.push_back(eyes);
                Picture mouth = picture(prefix + "mt" + num, 40, 6, CLEAR, 0, 130, 108, 3);
                // Widths are 12, 24 and 36 pixels around the same centre; the widest covers
                // columns 2..37 of 40.
                mouth.fill(14 - 6 * n, 0, 25 + 6 * n, 2 + n, MOUTH);
                out.push_back(mouth);
            }
        }
    return out;
}

DemoClassDesc base_class(const char *name, const char *character)
{
    // Value-initialised, so whatever isn't set here or by the class itself, such as points or
    // resists, stays zero or empty.
    DemoClassDesc c{};
    c.name = name;
    c.character = character;
    c.level = 1;
    for (i32 &a : c.attributes) a = 50;
    c.health = 60;
    for (i32 &s : c.skills) s = 5;
    for (u8 &k : c.class_skills) k = 255;
    c.magery = 256;
    c.armour = 3;
    c.material = 9;
    return c;
}

// The demo's own classes: a fighter with a kit of arms, a caster with
// spells, and a scout who carries a bit of both.
std::vector<DemoClassDesc> classes()
{
    DemoClassDesc warden = base_class("Warden", "Warden");
    warden.attributes[0] = 65;
    warden.attributes[4] = 60;
    warden.health = 110;
    // Slot k names a skill, and the value goes to that skill's own index: slot 0 holds 15, so
    // skills[15] becomes 40. Unlisted skills keep the 5 from base_class(). The numbers must
    // differ, since a repeat would use two slots and keep only the later value.
    const u8 warden_skills[12] = {15, 17, 6, 18, 16, 19, 4, 3, 1, 5, 20, 9};
    const i32 warden_values[12] = {40, 35, 30, 25, 22, 20, 15, 15, 15, 15, 15, 15};
    for (int k = 0; k < 12; k++) {
        warden.class_skills[k] = warden_skills[k];
        warden.skills[warden_skills[k]] = warden_values[k];
    }
    warden.points = 150;
    warden.items = {{0, "Long Sword", 2, 3, 0, 300, 1, "mlsw01"},
                    {0, "Helmet", 24, 2, 0, 200, 1, ""},
                    {1, "Healing Potion", 15, 0, 40, 20, 1, ""}};

    DemoClassDesc seer = base_class("Seer", "Seer");
    seer.attributes[1] = 70;
    seer.attributes[2] = 60;
    seer.magery = 512;
    seer.armour = 1;
    seer.advantages[4] = 1;
    seer.resists = 2;
    const u8 seer_skills[12] = {8, 11, 9, 13, 10, 12, 14, 6, 3, 4, 1, 20};
    for (int k = 0; k < 12; k++) {
        seer.class_skills[k] = seer_skills[k];
        // Table order sets the value: slots 0..2 get 40, 3..5 get 25 and the rest 15, so skill 13
        // in slot 3 starts at 25.
        seer.skills[seer_skills[k]] = k < 3 ? 40 : k < 6 ? 25 : 15;
    }
    seer.points = 20;
    // Indices must lie within demo_spell_record()'s range, 0..30.
    for (u32 s : {2u, 4u, 8u}) seer.spells.push_back(demo_spell_record(s));
    seer.items = {{1, "Healing Potion", 15, 0, 40, 20, 1, ""}};

    DemoClassDesc scout = base_class("Scout", "Scout");
    scout.attributes[3] = 65;
    scout.attributes[6] = 60;
    scout.advantages[5] = 1;
    const u8 scout_skills[12] = {19, 3, 5, 14, 1, 6, 4, 20, 16, 9, 11, 13};
    for (int k = 0; k < 12; k++) {
        scout.class_skills[k] = scout_skills[k];
        scout.skills[scout_skills[k]] = k < 3 ? 35 : k < 6 ? 20 : 15;
    }
    scout.spells.push_back(demo_spell_record(0));
    scout.items = {{0, "Short Bow", 8, 2, 0, 250, 1, ""}, {0, "Arrows", 22, 0, 0, 1, 24, ""}};
    return {warden, seer, scout};
}

}  // namespace

std::vector<DemoArchiveFile> demo_creation_entries()
{
    std::vector<DemoArchiveFile> files;
    // Each image becomes a file of its own. The number 0 is just a filler, as KVI.KVA is a named
    // archive.
    for (const Picture &p : backgrounds()) files.push_back({"KVI.KVA", p.img.name + ".kvi", 0, kvi_write({p.img}, false), true});
    for (const Picture &p : faces()) files.push_back({"KVI.KVA", p.img.name + ".kvi", 0, kvi_write({p.img}, false), true});
    for (const Picture &p : frames_and_markers())
        files.push_back({"KVI.KVA", p.img.name + ".kvi", 0, kvi_write({p.img}, false), true});
    return files;
}

// Numbered 1, 2 and 4, so the lowest free number is 0 and 3 lies between.
void demo_write_classes(DemoOutput *out)
{
    // Paired with classes() by position, so Scout becomes CLASS004.QCL. A class added there needs
    // a number here, or the loop reads past the array.
    const int numbers[3] = {1, 2, 4};
    std::vector<DemoClassDesc> list = classes();
    for (size_t i = 0; i < list.size(); i++) {
        char name[64];
        snprintf(name, sizeof name, "GAMEDATA/CLASS%03d.QCL", numbers[i]);
        // A failed write clears out->ok inside demo_write(), and the loop goes on to the next
        // class.
        demo_write(out, name, qcl_write(list[i]));
    }
}
