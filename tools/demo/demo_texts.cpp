// The demo's texts: TEXT.RSC with inscriptions, a book page, help and a
// caption; ten fonts drawn from one small bitmap alphabet; the general and
// special magic items; one conversation's talk tables; and the navigation
// graph of the first level.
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
};

static const DemoFontStyle DEMO_FONT_STYLES[10] = {
    {1, rgb555(31, 31, 31), rgb555(2, 2, 4)},    // FONT0001: messages and most screens
    {2, rgb555(31, 27, 12), rgb555(6, 3, 0)},    // FONT0002: large titles
    {1, rgb555(31, 29, 14), 0},                  // FONT0003: highlighted lines
    {1, rgb555(20, 20, 22), 0},                  // FONT0004: dim text
    {2, rgb555(31, 31, 31), 0},                  // FONT0005: large plain
    {1, rgb555(12, 28, 12), 0},                  // FONT0006: green
    {1, rgb555(31, 10, 8), 0},                   // FONT0007: red warnings
    {1, rgb555(6, 5, 3), 0},                     // FONT0008: dark ink on parchment
    {1, rgb555(14, 20, 31), rgb555(0, 0, 6)},    // FONT0009: blue
    {2, rgb555(8, 6, 4), 0},                     // FONT0010: large dark ink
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
    g.height = (u16)(LETTER_ROWS * style.scale + extra);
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
                        int y = r * style.scale + dy + shift;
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

// ------------------------------------------------------------ magic items

static const std::vector<DemoMagicItem> DEMO_MAGIC_GENERAL = {
    {"Ember Blade", 1, 2, {18, 0, 0, 0, 0}, {5, 2}, {}, 20, 2},
    {"Warden's Helm", 2, 24, {0, 0, 0, 0, 0}, {3, 4, 100}, {9}, 0, 1},
    {"Ring of Quiet Steps", 3, 30, {3, 0, 0, 0, 0}, {}, {19, 21}, 0, 3},
    {"Salt-Cured Bow", 4, 9, {0, 0, 0, 0, 0}, {7, 3}, {-1}, 0, 1},
};

static const std::vector<DemoMagicItem> DEMO_MAGIC_SPECIAL = {
    {"The Keeper's Key", 101, 31, {0, 0, 0, 0, 0}, {}, {}, 1, 0},
    {"Lantern of Orrin Vale", 102, 32, {21, 0, 0, 0, 0}, {1, 5, 2, 5}, {12, -30}, 5, 2},
};

// ---------------------------------------------------------- conversation

// The gate keeper "kep": the control table picks the opening line by how
// often the player has talked to him; the text table holds the lines and the
// replies (id, line, parent, three conditions, reply, next node, actions,
// variable).
static const std::vector<DemoTalkRow> DEMO_KEEPER_CONTROL = {
    {"", "talktable", ""},
    {"", "visit1", "KP001"},
    {"", "visit2", "KP010"},
    {"", "visit3", "KP010"},
    {""},
};

static const std::vector<DemoTalkRow> DEMO_KEEPER_TEXT = {
    {"", "KP001", "Halt, traveller. Nobody passes the gate after dark."},
    {"", "KP001a", "", "KP001", "", "", "", "Who are you?", "KP002", "", ""},
    {"", "KP001b", "", "KP001", "", "", "", "Let me through.", "KP003", "", "AskedPass"},
    {"", "KP001c", "", "KP001", "", "", "", "Goodbye.", "end", "", ""},
    {"", "KP002", "I keep this gate, as my father did before me."},
    {"", "KP002a", "", "KP002", "", "", "", "Then let me through.", "KP003", "", "AskedPass"},
    {"", "KP002b", "", "KP002", "", "", "", "Farewell.", "end", "", ""},
    {"", "KP003", "The cellar is flooded and the key is lost. Come back with it."},
    {"", "KP003a", "", "KP003", "", "", "", "I will.", "end", "", ""},
    {"", "KP010", "[Back again? The key, traveller, the key.]"},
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

static std::vector<u8> bytes_of(const std::string &text)
{
    return std::vector<u8>(text.begin(), text.end());
}

// The keeper's tables in TXT.KVA: the control table stored, the text table
// LZSS-compressed, so conversations are read both ways.
std::vector<DemoArchiveFile> demo_talk_entries()
{
    return {{"TXT.KVA", "kepT.txt", 0, bytes_of(talktable_write(DEMO_KEEPER_CONTROL)), false},
            {"TXT.KVA", "kepB.txt", 0, bytes_of(talktable_write(DEMO_KEEPER_TEXT)), true}};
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
}
