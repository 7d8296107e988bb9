// The demo's pages carry their words, as an installation's pictures do:
// each page is opened in the real program and its picture's labels are
// found where the page's buttons and rows are. The demo paints its words
// in colours of their own, which none of the program's fonts uses, so
// what is counted is the picture's words, not what the program writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/kvi.h"
#include "kvi_writer.h"
#include "support/png_pixels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

long demo_colour(u8 r, u8 g, u8 b)
{
    u8 rgb[3];
    kvi_color16_to_rgb(kvi_color16(r, g, b), rgb);
    return (long)rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

const long WORDS = demo_colour(28, 28, 25);     // labels
const long DARK_INK = demo_colour(4, 3, 2);     // words on parchment and lit buttons
const long HEADING = demo_colour(20, 24, 30);   // the help pages' titles and headings
// A word of a few letters has at least this many pixels of its colour.
constexpr int INKED = 8;

struct Label {
    const char *shot;
    std::string words;
    int x0, y0, x1, y1;  // inclusive box where the picture writes them
    long colour;
};

// Each page's words, by where the page's own regions put them.
std::vector<Label> labels()
{
    std::vector<Label> all = {
        {"play", "Spells", 229, 380, 327, 429, WORDS},
        {"play", "Automap", 229, 430, 327, 479, WORDS},
        {"play", "Inventory", 330, 380, 417, 428, WORDS},
        {"play", "Options", 330, 430, 417, 479, WORDS},
        {"play", "HP and SP", 176, 462, 215, 474, WORDS},
        {"play", "Hot keys", 500, 468, 639, 479, WORDS},
        {"play", "?", 9, 455, 32, 477, WORDS},
        {"options", "Options", 0, 364, 79, 379, WORDS},
        {"options", "Hide HUD", 78, 389, 183, 423, WORDS},
        {"options", "Screen Size", 189, 391, 311, 424, WORDS},
        {"options", "Controls", 286, 432, 408, 466, WORDS},
        {"options", "Load", 314, 393, 373, 423, WORDS},
        {"options", "Save", 380, 393, 439, 423, WORDS},
        {"options", "End Game", 446, 390, 568, 423, WORDS},
        {"options", "Quit", 419, 432, 574, 465, WORDS},
        {"options", "Resume", 590, 427, 634, 473, WORDS},
        {"options", "Effects", 40, 436, 116, 448, WORDS},
        {"options", "Music", 40, 451, 116, 463, WORDS},
        {"quit", "Are you sure?", 190, 186, 429, 202, WORDS},
        {"quit", "Yes", 209, 217, 278, 243, WORDS},
        {"quit", "No", 342, 217, 410, 243, WORDS},
        {"controls", "Reverse mouse", 444, 80, 590, 96, WORDS},
        {"controls", "Mouse speed", 444, 114, 639, 130, WORDS},
        {"controls", "Double-click time", 444, 180, 639, 194, WORDS},
        {"controls", "Turn rate", 444, 228, 639, 242, WORDS},
        {"controls", "Movement", 444, 295, 639, 309, WORDS},
        {"controls", "View and Cursor", 451, 311, 621, 337, DARK_INK},
        {"controls", "Weapon swing", 444, 354, 639, 368, WORDS},
        {"controls", "Defaults", 256, 416, 366, 453, WORDS},
        {"controls", "Done", 576, 416, 639, 479, WORDS},
        {"controls", "Controls", 10, 396, 240, 420, WORDS},
        {"save", "Save Game", 170, 96, 469, 155, WORDS},
        {"save", "Name", 70, 395, 128, 410, WORDS},
        {"save", "OK", 252, 434, 375, 467, WORDS},
        {"save", "Exit", 590, 427, 634, 473, WORDS},
        {"load", "Load Game", 225, 96, 415, 130, WORDS},
        {"load", "OK", 252, 434, 375, 467, WORDS},
        {"load", "Exit", 590, 427, 634, 473, WORDS},
        {"inventory", "Show", 230, 10, 270, 24, WORDS},
        {"inventory", "Carried", 320, 418, 416, 432, WORDS},
        {"inventory", "Here", 464, 418, 560, 432, WORDS},
        {"inventory", "Second weapon", 16, 389, 112, 399, WORDS},
        {"inventory", "Arrows", 128, 389, 224, 399, WORDS},
        {"inventory", "Damage", 226, 386, 277, 398, WORDS},
        {"inventory", "Head to Feet", 226, 403, 277, 472, WORDS},
        {"inventory", "Exit", 582, 424, 630, 474, WORDS},
        {"sheet", "Character", 250, 4, 500, 26, WORDS},
        {"sheet", "Skills", 270, 112, 330, 124, WORDS},
        {"sheet", "Health", 300, 352, 364, 364, WORDS},
        {"sheet", "Spell points", 340, 320, 420, 332, WORDS},
        {"sheet", "Load", 380, 384, 420, 396, WORDS},
        {"sheet", "Automap", 263, 420, 388, 456, WORDS},
        {"sheet", "Inventory", 407, 420, 531, 456, WORDS},
        {"sheet", "Exit", 583, 425, 632, 475, WORDS},
        {"book", "Known spells", 18, 382, 199, 394, WORDS},
        {"book", "Icon", 251, 428, 288, 440, WORDS},
        {"book", "Delivery", 300, 429, 351, 441, WORDS},
        {"book", "Element", 356, 429, 403, 441, WORDS},
        {"book", "Blast", 412, 418, 450, 432, WORDS},
        {"book", "Hot key", 440, 393, 495, 407, WORDS},
        {"book", "Cast", 563, 389, 631, 414, WORDS},
        {"book", "Close", 590, 427, 634, 473, WORDS},
        {"book", "SP, Lasts, Power", 300, 446, 461, 463, WORDS},
        {"teleport", "Mark and Recall", 150, 155, 463, 172, DARK_INK},
        {"teleport", "Mark this place", 166, 182, 300, 213, WORDS},
        {"teleport", "Return to mark", 313, 182, 447, 213, WORDS},
        {"help", "title", 0, 6, 639, 26, HEADING},
        {"help", "the lines above the view", 0, 30, 639, 118, WORDS},
        {"help", "the lines below it", 0, 364, 639, 432, WORDS},
        {"help", "Previous", 368, 438, 489, 469, WORDS},
        {"help", "Next", 494, 438, 560, 467, WORDS},
        {"help", "Back", 567, 436, 634, 467, WORDS},
        {"help", "Pop-ups", 220, 450, 272, 464, WORDS},
        {"help2", "title", 0, 6, 639, 26, HEADING},
        {"help2", "the keys beside the view", 0, 121, 159, 360, WORDS},
        {"help2", "the other layout's keys", 480, 121, 639, 360, WORDS},
    };
    // The controls page names every action beside its box.
    static const int NAME_X[3][2] = {{8, 172}, {244, 366}, {444, 558}};
    for (int action = 0; action < 26; action++) {
        int column = action < 24 ? action / 12 : 2, row = action < 24 ? action % 12 : action - 24;
        all.push_back({"controls", "action " + std::to_string(action), NAME_X[column][0], 16 + 32 * row,
                       NAME_X[column][1], 32 + 32 * row, WORDS});
    }
    // The sheet names every attribute above its band.
    for (int n = 0; n < 8; n++) all.push_back({"sheet", "attribute", 558, 19 + 50 * n, 639, 30 + 50 * n, WORDS});
    // Each category button, lit while its kind is shown.
    for (int x : {272, 329, 385, 441, 497, 553}) all.push_back({"inventory", "category", x, 8, x + 55, 26, DARK_INK});
    // The save screen numbers its slots.
    for (int s = 0; s < 10; s++) {
        int x = 48 + 112 * (s % 5), y = (s < 5 ? 192 : 304) + 54;
        all.push_back({"save", "slot number", x, y, x + 79, y + 12, WORDS});
    }
    return all;
}

TEST(ScreenWordsProgram, EveryPageShowsItsPicturesWords)
{
    TempDir dir;
    ProgramResult r = run_program(
        "/bin/bash", {VM_SOURCE_DIR "/tests/frontend/screen_words_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
        {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 280);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const char *shot : {"play", "options", "quit", "controls", "save", "load", "inventory", "sheet", "book",
                             "teleport", "help", "help2"})
        ASSERT_NE(png_pixel(dir.file(std::string(shot) + ".png"), 0, 0), -1) << shot << "\n" << r.out;
    for (const Label &l : labels()) {
        int inked = png_count_colour(dir.file(std::string(l.shot) + ".png"), l.colour, l.x0, l.y0, l.x1 - l.x0 + 1,
                                     l.y1 - l.y0 + 1);
        EXPECT_GE(inked, INKED) << l.shot << ": " << l.words;
    }
    // The two help pages are two pages, and the question is not on the
    // options page before it is asked.
    EXPECT_GT(png_differing_pixels(dir.file("help.png"), dir.file("help2.png")), 2000);
    EXPECT_LT(png_count_colour(dir.file("options.png"), WORDS, 190, 186, 240, 17), INKED);
}

}  // namespace
