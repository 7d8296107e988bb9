// The help pages: five pages that play and character creation open (the
// keys, fighting, spells and talk, items, the bar and the pages), and one
// page each for the character sheet, the options and the controls. The
// program shows the view in the page's middle, so the words stand around it.
#include <cstdio>
#include <string>
#include <vector>

#include "demo_canvas.h"

namespace {

// Where the words go: a band above the view, columns beside it, a band
// below it, clear of the page's buttons.
constexpr i32 TOP_Y = 32, BAND_X = 14, LINE = 11;
// Both columns start at row 126 and step by LINE, so entry 11 lands on 126 + 10 * 11 = 236. A
// column has room for 21 entries: a 22nd would start at 357, less than one LINE above the bottom
// band. The right column has only the pixels from 488 to the page's edge at 639, so its lines must
// be kept short.
constexpr i32 LEFT_X = 8, RIGHT_X = 488, SIDE_Y = 126;
// Six lines fit here, the last on row 421; a seventh would start at 432, just above the top of the
// Back button at 436.
constexpr i32 BOTTOM_Y = 366;

// The words of one page, already broken into lines by hand: help_page passes each string on as one
// line and neither measures nor wraps it. The members hold bare pointers, so the strings must
// outlive the table, as literals do.
struct HelpText {
    // Gives the page its name and, from 11 to 15, its place in the set, so two entries must not
    // share a number.
    i32 number;
    const char *title;
    // One string is one row. The first entry of left and right is that column's heading, so a
    // column without a heading would have its first line of words coloured as one. An empty list
    // draws nothing, as at the bottom of pages 16, 20 and 21.
    std::vector<const char *> top, left, right, bottom;
};

// The order here is the order in which demo_help_pages returns the pages. The table is built at
// run time during start-up, so the initialiser of a global in another source file must not rely on
// it being filled yet.
const std::vector<HelpText> HELP_TEXTS = {
    {11,
     "Getting Started",
     {"On the title, Enter is Single Player and Esc is Exit; any key skips the intro.",
      "Single Player makes your character: New Game, then a name, sex, race and face, and a class,",
      "one from the list or your own, changed in the CharacterMaker. Done starts the game.",
      "Load Game lists your saves: click one and OK (Page Down shows the original game's).",
      "In play, click the view to capture the mouse: it looks around. Hold Enter for a cursor.",
      "Previous and Next turn these pages; Back or Esc returns to where you were."},
     {"The demo's world:", "from the first hall", "doors lead on to", "the shore, the", "storeroom, the den,",
      "the lodge and the", "fire pit."},
     {"Pop-ups:", "the switch below is", "kept with your", "settings."},
     {"F9 character sheet, F11 automap, F12 spell book, I inventory, Esc options; the bar's ?",
      "shows this help. G switches to the classic look and back, M pauses the sound.",
      "The controls page (in the options) changes any key; --keys original starts with the",
      "original game's layout."}},
    {12,
     "Moving and Fighting",
     {"The left button uses what is under the crosshair: doors, levers, people, items.",
      "Hold the right button and move the mouse to swing your weapon: down chops, across",
      "slashes, up thrusts. With a bow, press it to shoot. The switch key swaps the weapon",
      "in hand for the secondary one. Hold the jump key to charge a jump (the pointer",
      "shows where you will land), release to jump. Sneak toggles slow movement."},
     {"Modern keys:", "W A S D  move", "Space  jump", "C  duck", "Ctrl  sneak", "E  use",
      "I or F10  inventory", "Q  switch weapon", "PgUp PgDn  up, down", "R V  up, down",
      "X  leave a boat"},
     {"Original keys:", "arrows  move", "Alt  jump", "Delete End  turn", "Insert Home  look",
      "S  sneak", "Space + back  duck", "A  switch weapon", "PgUp PgDn  up, down",
      "F10  inventory", "D  leave a boat"},
     {"In water, up and down rise and dive; the bar at the right is your breath. Use a boat",
      "or the balloon to get in: the sideways keys turn a boat, up and down move the balloon,",
      "and the leave key gets you out."}},
    {13,
     "Spells and Talk",
     {"F12 opens the spell book: pick a spell, click its icon, delivery, element and",
      "detonation to change them, press F1 to F8 to give it a hot key, Cast to cast it.",
      "In play F1 to F8 cast: a touch spell goes with the next use of a monster, a ranged",
      "one with the right button. Spells cost spell points, the yellow bar."},
     {"Talking:", "use a person, or a", "monster within reach.", "Click a reply or", "press its number.",
      "The arrows at the", "bottom go back over", "what was said.", "Exit when it is over."},
     {"The compass on the", "bar lists the spells", "on your hot keys.", "", "Mark and Recall:",
      "mark a place, and", "later return there."},
     {"A spell's figures in the book: SP is its cost, Lasts its time, Power its strength.",
      "Blast says what a thrown spell does when it hits: bursts, rebounds or rolls."}},
    {14,
     "Items",
     {"Using an item or a container opens the inventory: drag items between the lists,",
      "double-click a container to open it (its box at the top of the list to go back),",
      "drop items on the character to wear them, drag them off to take them off,",
      "double-click a book to read it or a potion to drink it; Esc or Exit closes it."},
     {"The buttons at the", "top show or hide a", "kind of item: click", "one to toggle it,",
      "Shift-click to show", "only that kind.", "", "The arrows beside a", "list scroll it."},
     {"Below the character:", "the second weapon", "and the arrows worn.", "Beside them: damage",
      "and armour figures.", "", "Click an item to", "read about it."},
     {"The left list holds what you carry; the right list what lies here, or what the",
      "opened chest holds. Too heavy a load will not be taken."}},
    {15,
     "The Bar and the Pages",
     {"The bar at the bottom shows health (blue), spell points (yellow) and the compass.",
      "Hold Enter for the cursor and click it: the face opens the character sheet (F9),",
      "the books the spell book and the automap (F11), the chest the inventory, the gears",
      "the options (Esc), the compass lists the hot keys, ? shows help. Tab hides the bar."},
     {"Options:", "Save picks a slot", "and takes a name.", "Load shows your", "saves; Page Down",
      "the original", "game's.", "", "Screen Size shrinks", "the view."},
     {"Cursor movement:", "the controls page", "leaves the mouse", "free: hold the left",
      "button over the view", "to go where the", "arrow points; in the", "centre a click uses."},
     {"Controls sets the keys (click a box, press a key or button), the mouse and the turn",
      "rate. Both pages are kept in settings.ini in your data folder."}},
    {16,
     "The Character Sheet",
     {"Your name, the eight attributes (right), health, spell points and the load you carry",
      "against what you can carry. Below the name: your skills, each with the attribute that",
      "governs it and its value. The arrows, the wheel or Up and Down scroll them.",
      "Automap and Inventory open those pages; Exit or F9 closes the sheet."},
     {"Level up:", "click + beside a", "skill, or the upper", "half of an attribute,", "to raise it;",
      "- or the lower half", "lowers it again.", "Shift: ten at once."},
     {"A skill cannot rise", "above the attribute", "that governs it.", "", "Points you do not",
      "spend are kept for", "your next level."},
     {}},
    {20,
     "Options",
     {"Hide HUD hides the bar (Tab does too). Screen Size shrinks the view and picks its",
      "detail. Controls sets the keys and the mouse. Load and Save open the slots.",
      "End Game returns to the title, Quit leaves the program: both ask first (Y or N).",
      "Effects and Music: click or drag their bars. Resume or Esc goes back to play."},
     {"Saving:", "pick a slot, press", "Enter or click it", "again, type a name", "and press Enter."},
     {"Loading:", "pick a slot and", "press Enter or OK.", "Page Down lists the", "original game's",
      "saves."},
     {}},
    {21,
     "Controls",
     {"Click a box and press the key or mouse button for its action; no key may do two",
      "things (the page keeps you here until none does). Defaults brings the layout back.",
      "Mouse speed across (X) and up and down (Y), the double-click time and the turn rate",
      "are bars: click or drag them. Reverse mouse turns looking up and down around."},
     {"Movement: View", "turns with the mouse;", "Cursor leaves the", "mouse free to point", "the way to go."},
     {"Weapon swing:", "Classic swings with", "the moving mouse;", "Click swings with", "the button alone."},
     {"Done or Esc goes back to the options; the settings are kept in settings.ini."}},
};

// Pages in a set turn with Next and Previous; each says where it stands.
const char *set_position(i32 number)
{
    // The total is written into each text, so a longer set needs new words here as well as a new
    // array size and a new range below.
    static const char *const FIVE[5] = {"Page 1 of 5", "Page 2 of 5", "Page 3 of 5", "Page 4 of 5", "Page 5 of 5"};
    // The range test comes before the index and keeps it within 0 to 4: number 13 gives FIVE[2],
    // "Page 3 of 5". Page 16 follows on in number but is outside the set, as are 20 and 21.
    return number >= 11 && number <= 15 ? FIVE[number - 11] : "";
}

// Draws one entry onto a fresh page: title line first, then the four blocks of words, then the
// buttons and the switch, whose places are the same on every page.
Canvas help_page(const HelpText &t)
{
    // Sixteen bytes hold "help", the longest possible i32 with its sign (11 characters) and the
    // closing zero.
    char name[16];
    // Number 11 gives "help11"; a number below 10 would be padded with a zero to two digits.
    snprintf(name, sizeof name, "help%02d", t.number);
    Canvas c = demo_page(name, HELP_PAGE);
    c.centred(0, 639, 8, t.title, HELP_BLOCK, 2);
    // Shares row 8 with the title, so a very long title could run into it.
    c.right(632, 8, set_position(t.number), DIM);
    // The index is cast to i32 to keep the sum in signed coordinates. The third line, i = 2, lands
    // on 32 + 22 = 54.
    for (size_t i = 0; i < t.top.size(); i++) c.text(BAND_X, TOP_Y + LINE * (i32)i, t.top[i]);
    // Only i = 0 is false in the colour test, so the heading takes the title's colour and the rest
    // take WORDS.
    for (size_t i = 0; i < t.left.size(); i++) c.text(LEFT_X, SIDE_Y + LINE * (i32)i, t.left[i], i ? WORDS : HELP_BLOCK);
    for (size_t i = 0; i < t.right.size(); i++)
        c.text(RIGHT_X, SIDE_Y + LINE * (i32)i, t.right[i], i ? WORDS : HELP_BLOCK);
    for (size_t i = 0; i < t.bottom.size(); i++) c.text(BAND_X, BOTTOM_Y + LINE * (i32)i, t.bottom[i]);
    // Corners are given as left, top, right, bottom. The three buttons differ slightly in height,
    // so their numbers can't be worked out from one another. They are drawn even on the pages
    // outside the set.
    c.button(368, 438, 489, 469, "Previous");
    c.button(494, 438, 560, 467, "Next");
    c.button(567, 436, 634, 467, "Back");
    // The pop-ups switch: on, off.
    c.right(269, 452, "Pop-ups");
    // Each label is centred over the same columns as its box below, 275 to 294 and 301 to 318, so
    // a box and its label have to be moved together.
    c.centred(275, 294, 441, "on");
    c.centred(301, 318, 441, "off");
    // Both boxes get the same plain frame and neither is marked, so the picture itself doesn't say
    // whether the switch is on or off.
    c.frame(275, 451, 294, 462, FRAME);
    c.frame(301, 451, 318, 462, FRAME);
    return c;
}

}  // namespace

// Draws every page anew at each call and hands the caller its own vector. A new entry in
// HELP_TEXTS becomes a page with no change here.
std::vector<Canvas> demo_help_pages()
{
    std::vector<Canvas> pages;
    // The reference avoids copying an entry's four lists of lines for each page.
    for (const HelpText &t : HELP_TEXTS) pages.push_back(help_page(t));
    return pages;
}
