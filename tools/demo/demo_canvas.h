// The in-game pages' pictures as boxes, frames and words painted into one
// small palette (demo_screens.cpp), shared by the files that draw them: the
// pages of the options, the HUD, the sheet and the spell book, and help.
// A Canvas owns its image; its words are painted in the fonts' alphabet.
#pragma once

#include <string>
#include <vector>

#include "demo.h"
#include "kvi_writer.h"

// The palette's entries (pixel index 2k shows colour k).
enum DemoColour : u8 {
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
    HELP_BLOCK = 12, // help page headings
    HEALTH = 13,     // the health gauge: blue, as the help says
    SPELL = 14,      // the spell-point gauge: yellow
    NEEDLE = 15,     // the compass needle
    GAUGE_EMPTY = 16,
    ARROW = 17,      // cursor-movement arrows; white words
    SHEET = 18,      // the character sheet's background
    SHEET_LEVELUP = 19,
    BOOK = 20,       // the spell book's strip
    ICON_BASE = 21,  // icons, deliveries and elements: 21.. onwards, one colour each (37 of them)
    SHEET_LIST = 58, // the character sheet's skill list, light enough for its dark ink
    BACKSCREEN = 60, // the border around a shrunken view
    SHADOW = 61,     // under painted words
    WORDS = 62,      // labels: pale gold
    DIM = 63,        // words of what is off or not chosen
    DARK_INK = 59    // words on parchment and lit buttons
};

std::vector<u16> demo_screen_palette();

struct Canvas {
    DemoKviImage img;
    void fill(i32 x0, i32 y0, i32 x1, i32 y1, u8 c);
    void frame(i32 x0, i32 y0, i32 x1, i32 y1, u8 c);
    void button(i32 x0, i32 y0, i32 x1, i32 y1);
    // A button over an inclusive box with its word centred on it.
    void button(i32 x0, i32 y0, i32 x1, i32 y1, const std::string &label, u8 colour = WORDS);
    // Words with their top-left at (x, y), over a shadow one pixel down and
    // right unless the colour is dark ink; centred on a column between x0
    // and x1; right-aligned to end at x.
    void text(i32 x, i32 y, const std::string &words, u8 colour = WORDS, int scale = 1);
    void centred(i32 x0, i32 x1, i32 y, const std::string &words, u8 colour = WORDS, int scale = 1);
    void right(i32 x, i32 y, const std::string &words, u8 colour = WORDS, int scale = 1);
    // A small arrow pointing up (dir -1) or down (1) centred on (cx, cy).
    void arrow(i32 cx, i32 cy, i32 dir, u8 colour = ARROW);
};

// An image of its own size placed at (x, y) on the page, with colour 0
// see-through; a page covers the whole 640x480 canvas.
Canvas demo_canvas(const char *name, i16 x, i16 y, u16 w, u16 h, u8 background);
Canvas demo_page(const char *name, u8 background);

// The parts of the pages, each in its own file.
std::vector<DemoKviImage> demo_hud_panel();        // demo_play_pages.cpp
std::vector<Canvas> demo_hud_gauges();             // the gauges and compasses
Canvas demo_sheet(const char *name, bool levelup);
std::vector<DemoKviImage> demo_spell_book();
std::vector<Canvas> demo_help_pages();             // demo_help.cpp
