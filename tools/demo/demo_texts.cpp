// The demo's texts: TEXT.RSC with inscriptions, a book page, help and a
// caption; ten fonts drawn from one small bitmap alphabet; the general and
// special magic items; the talk tables of a keeper and a Skelk; and the
// navigation graph of the first level.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "demo.h"
#include "demo_archives.h"
#include "font_writer.h"
#include "mgtxt_writer.h"
#include "navgraph_writer.h"
#include "talktable_writer.h"
#include "textrsc_writer.h"

// ---------------------------------------------------------------- TEXT.RSC

// The game's text control bytes: 252 breaks a line, 253 a paragraph, 250
// carries one argument byte.
#define BR "\xFC"
#define PARA "\xFD"

static const std::vector<DemoText> DEMO_TEXTS = {
    {1, "THE GATEHOUSE" BR "Travellers report to the keeper before dusk."},
    {2, "A worn plaque reads:" BR "\"Here stood Orrin Vale, who held the gate"
        " for forty winters and never once let it fall.\""},
    {3, "The Book of Tallies" PARA "Grain, twelve sacks. Lamp oil, four jars. "
        "One caf\xE9 chair, broken." PARA "The keeper\x92s note: the cellar floods every spring."},
    {10, "Walk with the movement keys and look around with the mouse." BR
         "Use things under the crosshair with the left button."},
    {11, "Hold the right button and move the mouse to swing your weapon:" BR
         "down chops, across slashes, up thrusts."},
    {12, "Talk to people by using them. Choose a reply with the mouse; " "\xFA\x01" "Exit" "\xFA\x00"
         " ends the talk."},
    {100, "Long ago, the old gate closed for the last time..."},
    {1058, "Your watch is over. The gate will wait for another keeper."},  // the death video's caption
};

// ------------------------------------------------------------------ fonts

// The demo's own 5-wide alphabet: rows top to bottom, '#' ink, separated by
// blanks; rows 7 and 8 hang below the line. Missing rows are empty.
struct DemoLetter {
    char c;
    const char *rows;
};

static const DemoLetter DEMO_ALPHABET[] = {
    {'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.."},
    {'"', ".#.#. .#.#."},
    {'#', ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#."},
    {'$', "..#.. .#### #.#.. .###. ..#.# ####. ..#.."},
    {'%', "##..# ##.#. ...#. ..#.. .#... .#.## #..##"},
    {'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#"},
    {'\'', "..#.. ..#.. .#..."},
    {'(', "...#. ..#.. .#... .#... .#... ..#.. ...#."},
    {')', ".#... ..#.. ...#. ...#. ...#. ..#.. .#..."},
    {'*', "..... ..#.. #.#.# .###. #.#.# ..#.. ....."},
    {'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ....."},
    {',', "..... ..... ..... ..... ..... ..#.. ..#.. .#..."},
    {'-', "..... ..... ..... .###."},
    {'.', "..... ..... ..... ..... ..... ..... ..#.."},
    {'/', "....# ...#. ...#. ..#.. .#... .#... #...."},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###."},
    {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... #####"},
    {'3', ".###. #...# ....# ..##. ....# #...# .###."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {'5', "##### #.... ####. ....# ....# #...# .###."},
    {'6', "..##. .#... #.... ####. #...# #...# .###."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#..."},
    {'8', ".###. #...# #...# .###. #...# #...# .###."},
    {'9', ".###. #...# #...# .#### ....# ...#. .##.."},
    {':', "..... ..... ..#.. ..... ..... ..#.."},
    {';', "..... ..... ..#.. ..... ..... ..#.. .#..."},
    {'<', "...#. ..#.. .#... #.... .#... ..#.. ...#."},
    {'=', "..... ..... ##### ..... #####"},
    {'>', ".#... ..#.. ...#. ....# ...#. ..#.. .#..."},
    {'?', ".###. #...# ....# ...#. ..#.. ..... ..#.."},
    {'@', ".###. #...# #.### #.#.# #.### #.... .###."},
    {'A', ".###. #...# #...# ##### #...# #...# #...#"},
    {'B', "####. #...# #...# ####. #...# #...# ####."},
    {'C', ".###. #...# #.... #.... #.... #...# .###."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.."},
    {'E', "##### #.... #.... ####. #.... #.... #####"},
    {'F', "##### #.... #.... ####. #.... #.... #...."},
    {'G', ".###. #...# #.... #.### #...# #...# .####"},
    {'H', "#...# #...# #...# ##### #...# #...# #...#"},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {'L', "#.... #.... #.... #.... #.... #.... #####"},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {'N', "#...# #...# ##..# #.#.# #..## #...# #...#"},
    {'O', ".###. #...# #...# #...# #...# #...# .###."},
    {'P', "####. #...# #...# ####. #.... #.... #...."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S', ".###. #...# #.... .###. ....# #...# .###."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', "#...# #...# #...# #...# #...# #...# .###."},
    {'V', "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#."},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... #####"},
    {'[', ".###. .#... .#... .#... .#... .#... .###."},
    {'\\', "#.... .#... .#... ..#.. ...#. ...#. ....#"},
    {']', ".###. ...#. ...#. ...#. ...#. ...#. .###."},
    {'^', "..#.. .#.#. #...#"},
    {'_', "..... ..... ..... ..... ..... ..... ..... #####"},
    {'`', ".#... ..#.."},
    {'a', "..... ..... .###. ....# .#### #...# .####"},
    {'b', "#.... #.... ####. #...# #...# #...# ####."},
    {'c', "..... ..... .###. #.... #.... #...# .###."},
    {'d', "....# ....# .#### #...# #...# #...# .####"},
    {'e', "..... ..... .###. #...# ##### #.... .###."},
    {'f', "..##. .#..# .#... ###.. .#... .#... .#..."},
    {'g', "..... ..... .#### #...# #...# #...# .#### ....# .###."},
    {'h', "#.... #.... #.##. ##..# #...# #...# #...#"},
    {'i', "..#.. ..... .##.. ..#.. ..#.. ..#.. .###."},
    {'j', "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##.."},
    {'k', "#.... #.... #..#. #.#.. ##... #.#.. #..#."},
    {'l', ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'m', "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.#"},
    {'n', "..... ..... #.##. ##..# #...# #...# #...#"},
    {'o', "..... ..... .###. #...# #...# #...# .###."},
    {'p', "..... ..... ####. #...# #...# #...# ####. #.... #...."},
    {'q', "..... ..... .#### #...# #...# #...# .#### ....# ....#"},
    {'r', "..... ..... #.##. ##..# #.... #.... #...."},
    {'s', "..... ..... .###. #.... .###. ....# ####."},
    {'t', ".#... .#... ###.. .#... .#... .#..# ..##."},
    {'u', "..... ..... #...# #...# #...# #..## .##.#"},
    {'v', "..... ..... #...# #...# #...# .#.#. ..#.."},
    {'w', "..... ..... #...# #...# #.#.# #.#.# .#.#."},
    {'x', "..... ..... #...# .#.#. ..#.. .#.#. #...#"},
    {'y', "..... ..... #...# #...# #...# #...# .#### ....# .###."},
    {'z', "..... ..... ##### ...#. ..#.. .#... #####"},
    {'{', "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#."},
    {'|', "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'}', ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#..."},
    {'~', "..... ..... .#... #.#.# ...#."},
};

constexpr int LETTER_COLS = 5;
constexpr int LETTER_ROWS = 9;
constexpr int FIRST_CHAR = 33;
constexpr int LAST_CHAR = 126;

static u16 rgb555(u32 r, u32 g, u32 b)
{
    return (u16)((r << 10) | (g << 5) | b);
}

// How one of the ten fonts draws the alphabet.
struct DemoFontStyle {
    int scale;    // 1 or 2
    u16 ink;
    u16 shadow;   // 0: no shadow; otherwise one pixel down and right
    int line;     // 0: as tall as the letters; else every glyph this tall
    int top;      // blank rows above the letters
};

// The character sheet lists its skills in FONT0003 and its rows are 16
// pixels apart, so that font's lines are 16 tall; the letters stay at the
// top, because the same font is the messages' shadow under FONT0001 and
// must fall just below and right of its letters. FONT0002 writes key names
// from the top of the controls page's boxes, 16 pixels tall, so it is small
// and its letters stand a little down, in the boxes' middle.
static const DemoFontStyle DEMO_FONT_STYLES[10] = {
    {1, rgb555(31, 31, 31), rgb555(2, 2, 4), 0, 0},    // FONT0001: messages and most screens
    {1, rgb555(31, 27, 12), rgb555(6, 3, 0), 0, 3},    // FONT0002: gold: key names, lowered values
    // FONT0003: the messages' shadow under FONT0001 (so its letters are as
    // wide), and the dark ink of books and lists.
    {1, rgb555(3, 2, 2), rgb555(3, 2, 2), 16, 0},
    {1, rgb555(12, 26, 31), rgb555(1, 2, 5), 0, 0},    // FONT0004: bright blue: raised values, changed skills
    {2, rgb555(31, 31, 31), 0, 0, 0},                  // FONT0005: large plain
    {1, rgb555(12, 28, 12), 0, 0, 0},                  // FONT0006: green
    {1, rgb555(31, 10, 8), 0, 0, 0},                   // FONT0007: red warnings
    {1, rgb555(6, 5, 3), 0, 0, 0},                     // FONT0008: dark ink on parchment
    {1, rgb555(14, 20, 31), rgb555(0, 0, 6), 0, 0},    // FONT0009: blue
    {2, rgb555(8, 6, 4), 0, 0, 0},                     // FONT0010: large dark ink
};

static bool letter_ink(const DemoLetter &l, int col, int row)
{
    const char *p = l.rows;
    for (int r = 0; r < row; r++) {
        p = strchr(p, ' ');
        if (!p) return false;
        p++;
    }
    for (int c = 0; c < col; c++) {
        if (!p[c] || p[c] == ' ') return false;
    }
    return p[col] == '#';
}

static const DemoLetter *find_letter(int c)
{
    for (const DemoLetter &l : DEMO_ALPHABET) {
        if (l.c == c) return &l;
    }
    return nullptr;
}

// One glyph: the letter's inked columns only, so narrow letters stay narrow.
static DemoGlyph draw_glyph(const DemoLetter &l, const DemoFontStyle &style)
{
    int first = LETTER_COLS, last = -1;
    for (int c = 0; c < LETTER_COLS; c++) {
        for (int r = 0; r < LETTER_ROWS; r++) {
            if (letter_ink(l, c, r)) {
                if (c < first) first = c;
                if (c > last) last = c;
            }
        }
    }
    int cols = last - first + 1;
    int extra = style.shadow ? 1 : 0;
    DemoGlyph g;
    g.width = (u16)(cols * style.scale + extra);
    g.height = (u16)(style.top + LETTER_ROWS * style.scale + extra);
    if (style.line > g.height) g.height = (u16)style.line;
    g.pixels.assign((size_t)g.width * g.height, 0);
    for (int pass = style.shadow ? 0 : 1; pass < 2; pass++) {
        int shift = pass == 0 ? 1 : 0;
        u16 colour = pass == 0 ? style.shadow : style.ink;
        for (int r = 0; r < LETTER_ROWS; r++) {
            for (int c = 0; c < cols; c++) {
                if (!letter_ink(l, first + c, r)) continue;
                for (int dy = 0; dy < style.scale; dy++) {
                    for (int dx = 0; dx < style.scale; dx++) {
                        int x = c * style.scale + dx + shift;
                        int y = style.top + r * style.scale + dy + shift;
                        g.pixels[(size_t)y * g.width + x] = colour;
                    }
                }
            }
        }
    }
    return g;
}

static std::vector<DemoGlyph> draw_font(const DemoFontStyle &style)
{
    std::vector<DemoGlyph> glyphs;
    for (int c = FIRST_CHAR; c <= LAST_CHAR; c++) {
        const DemoLetter *l = find_letter(c);
        glyphs.push_back(l ? draw_glyph(*l, style) : DemoGlyph{0, 0, {}});
    }
    // 127 has no picture: the font's last glyph is empty.
    glyphs.push_back(DemoGlyph{0, 0, {}});
    return glyphs;
}

// Labels painted into the demo's pictures with the fonts' own alphabet, so
// a picture reads like a game's own artwork with its words drawn in.
int demo_text_width(const std::string &text, int scale)
{
    int w = 0;
    for (char ch : text) {
        const DemoLetter *l = find_letter((unsigned char)ch);
        if (!l) {
            w += 3 * scale;
            continue;
        }
        int first = LETTER_COLS, last = -1;
        for (int c = 0; c < LETTER_COLS; c++)
            for (int r = 0; r < LETTER_ROWS; r++)
                if (letter_ink(*l, c, r)) {
                    if (c < first) first = c;
                    if (c > last) last = c;
                }
        w += (last - first + 2) * scale;
    }
    return w;
}

void demo_paint_text(std::vector<u8> &pixels, int width, int height, int x, int y, const std::string &text, int scale,
                     u8 index)
{
    for (char ch : text) {
        const DemoLetter *l = find_letter((unsigned char)ch);
        if (!l) {
            x += 3 * scale;
            continue;
        }
        int first = LETTER_COLS, last = -1;
        for (int c = 0; c < LETTER_COLS; c++)
            for (int r = 0; r < LETTER_ROWS; r++)
                if (letter_ink(*l, c, r)) {
                    if (c < first) first = c;
                    if (c > last) last = c;
                }
        for (int r = 0; r < LETTER_ROWS; r++)
            for (int c = first; c <= last; c++) {
                if (!letter_ink(*l, c, r)) continue;
                for (int dy = 0; dy < scale; dy++)
                    for (int dx = 0; dx < scale; dx++) {
                        int px = x + (c - first) * scale + dx, py = y + r * scale + dy;
                        if (px >= 0 && py >= 0 && px < width && py < height) pixels[(size_t)py * width + px] = index;
                    }
            }
        x += (last - first + 2) * scale;
    }
}

// ------------------------------------------------------------ magic items
// An item is called by its base's name followed by its magic name, so the
// magic names go on from the base's: "Ring" "of Quiet Steps".

static const std::vector<DemoMagicItem> DEMO_MAGIC_GENERAL = {
    {"of Embers", 1, 2, {18, 0, 0, 0, 0}, {5, 2}, {}, 20, 2},
    {"of the Warden", 2, 24, {0, 0, 0, 0, 0}, {3, 4, 100}, {9}, 0, 1},
    {"of Quiet Steps", 3, 30, {3, 0, 0, 0, 0}, {}, {19, 21}, 0, 3},
    {"of the Salt Coast", 4, 9, {0, 0, 0, 0, 0}, {7, 3}, {-1}, 0, 1},
};

static const std::vector<DemoMagicItem> DEMO_MAGIC_SPECIAL = {
    {"of the Keeper", 101, 31, {0, 0, 0, 0, 0}, {}, {}, 1, 0},
    {"of Orrin Vale", 102, 32, {21, 0, 0, 0, 0}, {1, 5, 2, 5}, {12, -30}, 5, 2},
};

// ---------------------------------------------------------- conversation

// Rows of a text table: a node is its id and line; a reply names its node
// (parent), three conditions, its text, the next node, its actions and the
// variable it sets.
static DemoTalkRow node(const char *id, const char *line)
{
    return {"", id, line};
}
static DemoTalkRow reply(const char *id, const char *parent, const char *c1, const char *c2, const char *c3,
                         const char *text, const char *next, const char *actions = "", const char *sets = "")
{
    return {"", id, "", parent, c1, c2, c3, text, next, actions, sets};
}

// The gate keeper "kep", a flat: his control table opens by the story so far
// (AskedPass and KeyGiven become his own locals; Dagger and PCFemale are the
// game's flags); his replies give and take items, hurt, link to the cellar
// door, end the game and send him away (at once or a little later).
static const std::vector<DemoTalkRow> DEMO_KEEPER_CONTROL = {
    {"", "talkcheck"},
    {"", "&KeyGiven", "KP020"},
    {"", "&AskedPass and not &Dagger", "KP010"},
    {"", "true", "KP001"},
    {""},
};

static const std::vector<DemoTalkRow> DEMO_KEEPER_TEXT = {
    // Written in lower case, as some of the game's own tables are: its voice
    // is still the upper-case KP001.WAV.
    node("kp001", "Halt, traveller. Nobody passes the gate after dark."),
    reply("KP001a", "KP001", "", "", "", "Who are you?", "KP002"),
    reply("KP001b", "KP001", "", "", "", "Let me through.", "KP003", "", "AskedPass"),
    reply("KP001c", "KP001", "&PCFemale", "", "", "Is that how you greet a lady?", "KP004"),
    reply("KP001d", "KP001", "not &PCFemale", "", "", "Is that how you greet a guest?", "KP004"),
    reply("KP001e", "KP001", "", "", "", "Goodbye.", "end"),
    node("KP002", "I keep this gate, as my father did before me."),
    reply("KP002a", "KP002", "", "", "", "Then let me through.", "KP003", "", "AskedPass"),
    reply("KP002b", "KP002", "&Dagger or &WarAxe", "", "", "Put down your guard, old man.", "KP005",
          "DROPREADYWEAPON AND HEALTHHALF"),
    reply("KP002c", "KP002", "", "", "", "Farewell.", "end"),
    node("KP003", "The cellar is flooded and the key is lost. Come back with it."),
    reply("KP003a", "KP003", "", "", "", "I will.", "end"),
    reply("KP003b", "KP003", "&AskedPass", "true", "not &KeyGiven", "Lend me a torch, at least.",
          "01-50:KP006 51-00:KP007", "PUT_33 AND DIALOGLINK_6", "KeyGiven"),
    node("KP004", "Manners, manners."),
    reply("KP004a", "KP004", "", "", "", "Sorry.", "KP001"),
    node("KP005", "Hold, hold! Keep your blade."),
    reply("KP005a", "KP005", "", "", "", "Then take this bread.", "end", "DROP_34 AND TAKE_32_10000"),
    reply("KP005b", "KP005", "", "", "", "Then you die.", "end", "KILL AND ENDFRAME_1058"),
    node("KP006", "Here, and mind the water."),
    reply("KP006a", "KP006", "", "", "", "Thank you.", "end"),
    node("KP007", "Take it, then be gone."),
    reply("KP007a", "KP007", "", "", "", "Thank you.", "end"),
    node("KP010", "[[Back again? The key, traveller, the key.]]"),
    node("KP020", "You have your torch. Now go."),
    reply("KP020a", "KP020", "", "", "", "Going.", "end", "TELEPORT_3"),
    reply("KP020b", "KP020", "", "", "", "Go yourself.", "end", "TELEPORT_0"),
};

// The Skelk's talk ("sk1"), found through its creature code: it opens by
// how often a Skelk was talked to, the second time at random; its replies
// command it and its kin.
static const std::vector<DemoTalkRow> DEMO_SKELK_CONTROL = {
    {"", "talktable"},
    {"", "visit1", "SK001"},
    {"", "visit2", "GotoRandom"},
    {"", "visit3", "SK030"},
    {"", "random"},
    {"", "01-50", "SK010"},
    {"", "51-00", "SK020"},
    {""},
};

static const std::vector<DemoTalkRow> DEMO_SKELK_TEXT = {
    node("SK001", "Bones rattle. Who wakes the Skelk?"),
    reply("SK001a", "SK001", "", "", "", "A friend.", "SK002", "PCTEAM AND COMMAND_sk_13", "SkelkFriend"),
    reply("SK001b", "SK001", "", "", "", "Your end.", "end", "PCATTACK AND MONSTERATTACK AND MONSTERRALLY"),
    reply("SK001c", "SK001", "", "", "", "Nobody.", "end", "MONSTERWANDER"),
    node("SK002", "Then the Skelk serve."),
    reply("SK002a", "SK002", "", "", "", "Bring your kin.", "end", "SUMMON_sk_2 AND MONSTERLEAD"),
    reply("SK002b", "SK002", "", "", "", "Guard this hall.", "end", "COMMANDALL_sk_14 AND MONSTERGUARD AND MONSTERWAIT"),
    node("SK010", "Back, or bones crack."),
    reply("SK010a", "SK010", "&SkelkFriend", "", "", "Run, then.", "end", "MONSTERFLEE AND PAINSFX"),
    reply("SK010b", "SK010", "", "", "", "Leave me be.", "end"),
    node("SK020", "Seek, seek."),
    reply("SK020a", "SK020", "", "", "", "Seek the cellar.", "end", "MONSTERSEEK"),
    node("SK030", "[[The Skelk has said all it will say.]]"),
};

// ------------------------------------------------------ navigation graph

// Way points of the first level, on its floor (y 0): the hall's four
// quarters and centre, the east doorway and the side chamber behind it, the
// north doorway and the lift tower. All lie in one region.
struct DemoWayPoint {
    f32 x, z;
};

static const DemoWayPoint DEMO_L1_POINTS[] = {
    {256, 192}, {768, 192}, {768, 576}, {256, 576}, {512, 384},  // hall
    {1024, 448}, {1280, 448},                                    // east door, chamber
    {768, 768}, {768, 960},                                      // north door, tower
};

// Paths both ways between these pairs.
static const u16 DEMO_L1_EDGES[][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4},
    {1, 5}, {2, 5}, {5, 6}, {2, 7}, {7, 8},
};

constexpr u32 DEMO_L1_REGION = 1;

static std::vector<DemoNavNode> demo_l1_graph()
{
    std::vector<DemoNavNode> nodes;
    for (const DemoWayPoint &p : DEMO_L1_POINTS) nodes.push_back({p.x, 0, p.z, 0, DEMO_L1_REGION, 0, {}});
    for (const auto &e : DEMO_L1_EDGES) {
        f32 dx = nodes[e[0]].x - nodes[e[1]].x, dz = nodes[e[0]].z - nodes[e[1]].z;
        u16 cost = (u16)std::lround(std::sqrt(dx * dx + dz * dz));
        nodes[e[0]].links.push_back({cost, e[1]});
        nodes[e[1]].links.push_back({cost, e[0]});
    }
    return nodes;
}

// The den's ways: its four quarters round its centre, all one region.
static std::vector<DemoNavNode> demo_den_graph()
{
    const DemoWayPoint points[] = {{256, 256}, {768, 256}, {768, 768}, {256, 768}, {512, 512}};
    const u16 edges[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};
    std::vector<DemoNavNode> nodes;
    for (const DemoWayPoint &p : points) nodes.push_back({p.x, 0, p.z, 0, DEMO_L1_REGION, 0, {}});
    for (const auto &e : edges) {
        f32 dx = nodes[e[0]].x - nodes[e[1]].x, dz = nodes[e[0]].z - nodes[e[1]].z;
        u16 cost = (u16)std::lround(std::sqrt(dx * dx + dz * dz));
        nodes[e[0]].links.push_back({cost, e[1]});
        nodes[e[1]].links.push_back({cost, e[0]});
    }
    return nodes;
}

static std::vector<u8> bytes_of(const std::string &text)
{
    return std::vector<u8>(text.begin(), text.end());
}

// The talk tables in TXT.KVA, some stored and some LZSS-compressed, so
// conversations are read both ways.
std::vector<DemoArchiveFile> demo_talk_entries()
{
    return {{"TXT.KVA", "kepT.txt", 0, bytes_of(talktable_write(DEMO_KEEPER_CONTROL)), false},
            {"TXT.KVA", "kepB.txt", 0, bytes_of(talktable_write(DEMO_KEEPER_TEXT)), true},
            {"TXT.KVA", "sk1T.txt", 0, bytes_of(talktable_write(DEMO_SKELK_CONTROL)), true},
            {"TXT.KVA", "sk1B.txt", 0, bytes_of(talktable_write(DEMO_SKELK_TEXT)), false}};
}

void demo_write_texts(DemoOutput *out)
{
    demo_write(out, "GAMEDATA/TEXT.RSC", textrsc_write(DEMO_TEXTS));
    for (int i = 0; i < 10; i++) {
        char name[32];
        snprintf(name, sizeof name, "GAMEDATA/FONT%04d.FNT", i + 1);
        demo_write(out, name, font_write(draw_font(DEMO_FONT_STYLES[i])));
    }
    demo_write(out, "GAMEDATA/MG0_GEN.TXT", mgtxt_write(DEMO_MAGIC_GENERAL));
    demo_write(out, "GAMEDATA/MG2_SPC.TXT", mgtxt_write(DEMO_MAGIC_SPECIAL));
    demo_write(out, "GAMEDATA/l1.nav", navgraph_write(demo_l1_graph()));
    demo_write(out, "GAMEDATA/l1den.nav", navgraph_write(demo_den_graph()));
}
