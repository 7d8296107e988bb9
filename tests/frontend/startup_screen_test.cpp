// The startup screen's folder rules and its drawing on the CPU: what a typed,
// pasted or dropped path becomes, and the colours that tell the player
// whether Play can be pressed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/startup_screen.h"
#include "support/temp_dir.h"

namespace {

// The strings own their text because most inputs and expected folders are put together at run time
// from the demo folder and the temporary one.
struct FolderCase {
    const char *name;
    std::string input;
    std::string expected_text;
    StartupFolderState expected_state;
};

class StartupFolder : public ::testing::Test {
protected:
    TempDir dir;
    char text[1024] = {};
    StartupScreen screen{};

    void SetUp() override
    {
        // Only "empty" is made. "missing" is never created, which is what sets its case apart from
        // that of an existing folder without the game.
        mkdir(dir.file("empty").c_str(), 0755);
        // The screen writes into the fixture's own array. The capacity counts the terminating zero
        // too, so at most 1023 bytes of path fit.
        screen.text = text;
        screen.capacity = sizeof text;
    }
};

TEST_F(StartupFolder, PathsBecomeTheirFolderAndItsState)
{
    const std::string demo = VM_DEMO_DIR;
    // A dropped file gives way to the folder holding it and no further up: LEVELS.TXT becomes
    // GAMEDATA, which is not itself an installation although its parent is.
    const FolderCase cases[] = {
        {"empty", "", "", STARTUP_FOLDER_EMPTY},
        {"blanks only", " \t\r\n", "", STARTUP_FOLDER_EMPTY},
        {"the installation", demo, demo, STARTUP_FOLDER_OK},
        {"pasted in quotes with a newline", "\"" + demo + "\"\r\n", demo, STARTUP_FOLDER_OK},
        {"leading blanks, trailing tab", " \t" + demo + "\t ", demo, STARTUP_FOLDER_OK},
        {"GAME.EXE dropped", demo + "/GAME.EXE", demo, STARTUP_FOLDER_OK},
        {"a file in GAMEDATA dropped", demo + "/GAMEDATA/LEVELS.TXT", demo + "/GAMEDATA", STARTUP_FOLDER_NOT_GAME},
        {"a folder without the game", dir.file("empty"), dir.file("empty"), STARTUP_FOLDER_NOT_GAME},
        {"no such folder", dir.file("missing"), dir.file("missing"), STARTUP_FOLDER_MISSING},
    };
    for (const FolderCase &c : cases) {
        // Old text and an old error go in before each case, so an empty result proves that the
        // call cleared them and not that they were never set.
        strcpy(text, "previous");
        strcpy(screen.dialog_error, "an old error");
        startup_set_folder(&screen, c.input.c_str());
        EXPECT_EQ(std::string(text), c.expected_text) << c.name;
        EXPECT_EQ(screen.state, c.expected_state) << c.name;
        EXPECT_EQ(screen.dialog_error[0], 0) << c.name;
    }
}

TEST_F(StartupFolder, TextLongerThanTheBufferIsIgnored)
{
    startup_set_folder(&screen, VM_DEMO_DIR);
    ASSERT_EQ(screen.state, STARTUP_FOLDER_OK);
    // 1024 characters are one too many for the 1024-byte buffer once the terminator is counted,
    // the shortest path that must be refused.
    std::string long_path(sizeof text, 'a');
    startup_set_folder(&screen, long_path.c_str());
    EXPECT_EQ(std::string(text), VM_DEMO_DIR);
    // The state must stay with the text: had the long path been looked up, it could not have
    // passed for an installation.
    EXPECT_EQ(screen.state, STARTUP_FOLDER_OK);
}

// The screen drawn on its own surface, as the program draws it.
class StartupDrawing : public StartupFolder {
protected:
    void SetUp() override
    {
        // The base sets the text buffer and its capacity, which the folder calls in the drawing
        // tests need. This override hides it, so it must be called by name.
        StartupFolder::SetUp();
        screen.surface = SDL_CreateSurface(STARTUP_WIDTH, STARTUP_HEIGHT, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(screen.surface, nullptr) << SDL_GetError();
        screen.renderer = SDL_CreateSoftwareRenderer(screen.surface);
        ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
        screen.hovered = STARTUP_BUTTON_NONE;
        screen.pressed = STARTUP_BUTTON_NONE;
    }
    void TearDown() override
    {
        // The renderer draws into the surface, so it goes first.
        SDL_DestroyRenderer(screen.renderer);
        SDL_DestroySurface(screen.surface);
    }
    u32 pixel(int x, int y) const
    {
        // RGBA32 means the bytes R, G, B, A in memory on any machine. Rows are stepped by the
        // pitch, which may be more than four times the width. Bytes 3A 2A 5C give 0x3A2A5C; alpha
        // is dropped.
        const u8 *p = (const u8 *)screen.surface->pixels + y * screen.surface->pitch + x * 4;
        return (u32)p[0] << 16 | (u32)p[1] << 8 | p[2];
    }
    // Both ends of each range are included and nothing is clipped, so the box must lie within the
    // surface. Text is looked for this way because its exact pixels depend on the glyphs.
    bool row_has(int x0, int x1, int y0, int y1, u32 rgb) const
    {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (pixel(x, y) == rgb) return true;
        return false;
    }
};

constexpr u32 BUTTON_ENABLED = 0x3A2A5C;   // (58, 42, 92)
constexpr u32 BUTTON_DISABLED = 0x2A2433;  // (42, 36, 51)
constexpr u32 BUTTON_HOVERED = 0x55407F;   // (85, 64, 127)
constexpr u32 GOLD = 0xD9B45A;
constexpr u32 GREY = 0x8A8098;
constexpr u32 FOUND = 0x7FD47F;
constexpr u32 ALERT = 0xE06A5A;

TEST_F(StartupDrawing, PlayIsEnabledOnlyForAnInstallation)
{
    startup_set_folder(&screen, dir.file("empty").c_str());
    startup_draw(&screen, 0);
    EXPECT_EQ(pixel(193, 373), BUTTON_DISABLED);  // Play
    EXPECT_EQ(pixel(333, 373), BUTTON_ENABLED);   // Quit
    EXPECT_EQ(pixel(40, 200), GREY);              // the folder box's outline
    EXPECT_TRUE(row_has(40, 600, 228, 236, ALERT));

    startup_set_folder(&screen, VM_DEMO_DIR);
    // The hover is set directly, with no mouse event; Browse must then differ from the merely
    // enabled Play.
    screen.hovered = STARTUP_BUTTON_BROWSE;
    startup_draw(&screen, 0);
    EXPECT_EQ(pixel(193, 373), BUTTON_ENABLED);
    EXPECT_EQ(pixel(40, 200), GOLD);
    EXPECT_EQ(pixel(512, 192), BUTTON_HOVERED);
    EXPECT_TRUE(row_has(40, 600, 228, 236, FOUND));
    // The second drawing must leave nothing of the earlier warning behind.
    EXPECT_FALSE(row_has(40, 600, 228, 236, ALERT));
}

TEST_F(StartupDrawing, AnOpenDialogDisablesPlayAndBrowseAndHidesTheCaret)
{
    // With a valid folder Play would be enabled, so only the open dialog can account for the
    // disabled colour.
    startup_set_folder(&screen, VM_DEMO_DIR);
    screen.dialog_open = 1;
    startup_draw(&screen, 0);
    EXPECT_EQ(pixel(193, 373), BUTTON_DISABLED);
    EXPECT_EQ(pixel(512, 192), BUTTON_DISABLED);
    EXPECT_EQ(pixel(333, 373), BUTTON_ENABLED);
    // Text starts at x 46 with 8 pixels a character, and one more pixel lands in the caret: 20
    // characters give 46 + 160 + 1 = 207. Using strlen holds only while the demo path is plain
    // ASCII.
    int caret_x = 46 + 8 * (int)strlen(text) + 1;
    EXPECT_NE(pixel(caret_x, 200), 0xE8E0D0u);
    screen.dialog_open = 0;
    startup_draw(&screen, 0);
    EXPECT_EQ(pixel(caret_x, 200), 0xE8E0D0u);  // the caret, in the text colour
    startup_draw(&screen, 500);
    EXPECT_NE(pixel(caret_x, 200), 0xE8E0D0u);  // blinked off
}

TEST_F(StartupDrawing, ALongErrorWrapsInsideTheFrameAndTheCaretCountsCharacters)
{
    // The message has 114 characters. At the folder box's 8 pixels each that is 912 pixels, far
    // more than the span from 40 to 620.
    strcpy(screen.dialog_error,
           "No folder dialog (org.freedesktop.portal.Desktop was not provided by any .service files): type the "
           "folder instead.");
    startup_draw(&screen, 0);
    // Nothing of the error reaches the inner frame's right edge; it goes on
    // on a second line, and the hint stands below it.
    EXPECT_TRUE(row_has(40, 620, 228, 236, ALERT));
    EXPECT_FALSE(row_has(621, 639, 220, 300, ALERT));
    EXPECT_TRUE(row_has(40, 620, 240, 248, ALERT));
    // Grey here would mean that the hint had stayed in place and been drawn over the error's
    // second line.
    EXPECT_FALSE(row_has(40, 620, 240, 248, GREY));
    EXPECT_TRUE(row_has(40, 620, 256, 264, GREY));

    // "/tmp/caf\xC3\xA9" is nine characters in ten bytes: the caret follows the
    // ninth cell.
    screen.dialog_error[0] = 0;
    startup_set_folder(&screen, "/tmp/caf\xC3\xA9");
    ASSERT_STREQ(text, "/tmp/caf\xC3\xA9");
    startup_draw(&screen, 0);
    EXPECT_EQ(pixel(46 + 8 * 9 + 1, 200), 0xE8E0D0u);
    // x 127 is where a count of bytes would put the caret; nine characters put it at 46 + 72 + 1 =
    // 119.
    EXPECT_NE(pixel(46 + 8 * 10 + 1, 200), 0xE8E0D0u);
}

TEST(StartupText, CellsAndLinesCountCharactersNotBytes)
{
    // The accented letter takes two bytes and the dash three, so these 9 cells are 12 bytes.
    EXPECT_EQ(startup_text_cells("caf\xC3\xA9 \xE2\x80\x94 ok"), 9u);
    char lines[4][STARTUP_LINE_SIZE];
    struct Case {
        const char *text;
        u32 width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 13, {"one two three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},                    // a word longer than a line is cut
        {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9", 3, {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},  // never inside a character
        {"  ", 5, {}},
        {"a b c d e f", 1, {"a", "b", "c", "d"}},  // at most four lines asked for
    };
    for (const Case &c : cases) {
        u32 n = startup_wrap(c.text, c.width, lines, 4);
        // Only the first n rows are read, since the later ones may still hold lines of an earlier
        // case.
        std::vector<std::string> got(lines, lines + n);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

// The dialog's answers still queued when the screen ends go with the text
// they carry: a chosen folder and a failure's message (the sanitizer build
// reports that text should it leak).
TEST(StartupDialog, AnswersLeftInTheQueueAreDroppedWithTheirText)
{
    ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
    u32 type = SDL_RegisterEvents(1);
    ASSERT_NE(type, 0u);
    // SDL ends the list of chosen paths with a null pointer; a null list, as in the second call,
    // reports a failure instead.
    const char *chosen[] = {"/a/chosen/folder", nullptr};
    // The event type travels in the callback's user pointer, as a number and not an address.
    startup_folder_dialog_cb((void *)(uintptr_t)type, chosen, 0);
    // The failure's message is taken from SDL's error text, so it must be set before the callback
    // runs.
    SDL_SetError("no portal");
    startup_folder_dialog_cb((void *)(uintptr_t)type, nullptr, 0);
    SDL_Event queued[4];
    // Peeking copies the events and leaves them queued. The copies share their text pointers with
    // the queue, so the text has to be compared before the answers are dropped.
    ASSERT_EQ(SDL_PeepEvents(queued, 4, SDL_PEEKEVENT, type, type), 2);
    EXPECT_STREQ((const char *)queued[0].user.data1, "/a/chosen/folder");
    EXPECT_STREQ((const char *)queued[1].user.data1, "no portal");
    startup_drop_dialog_answers(type);
    EXPECT_EQ(SDL_PeepEvents(queued, 4, SDL_PEEKEVENT, type, type), 0);
    SDL_Quit();
}

}  // namespace
