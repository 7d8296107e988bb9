/*
 * Writes small settings files into a temporary directory, loads them with settings_read and checks
 * what arrives through the pointers in a SettingsTargets. Other tests go the whole way round:
 * settings_write saves one set of panels and controls, and settings_read loads the file into a
 * second set, so a match shows the values passed through the file. A value that is refused leaves
 * its target as it was, so the tests put known values in place before each read.
 */
#include "frontend/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

struct SettingsFixture : ::testing::Test {
    TempDir dir;
    PanelState panels;
    Controls controls;
    char install_dir[1024] = "";
    u32 frame_rate_cap = 0;
    // The pointers lead to the fixture's own members, so a test sees a read's result by looking at
    // them. The 0 says the keys did not come from --keys; the two nulls stand where the --keys
    // test passes its saved controls and its marks of rebound rows.
    SettingsTargets targets{&panels, &controls, 0, install_dir, &frame_rate_cap, nullptr, nullptr};
    void SetUp() override
    {
        panel_init(&panels);
        controls_init(&controls, KEY_LAYOUT_MODERN);
    }
};

TEST_F(SettingsFixture, ScreenValues)
{
    struct Case {
        const char *text;
        i32 view_size;
        // Sizes 10 and -1 are both refused, not clamped: each leaves the 7 that panel_init set.
        // The switches turn off for a lower-case "no"; "false" and "No" leave them at 1.
        u8 low, help;
    } cases[] = {
        {"[screen]\nview_size = 3\nlow_resolution = no\nhelp_popups = no\n", 3, 0, 0},
        {"[screen]\nview_size = 10\nlow_resolution = false\n", 7, 1, 1},
        {"[screen]\nview_size = -1\nlow_resolution = No\n", 7, 1, 1},
        {"[screen]\nview_size = 2\n[screen]\nview_size = 5\n", 5, 1, 1},  // the later section wins
    };
    for (const Case &c : cases) {
        // Without this reset the 3 read by the first case would still be there in the second,
        // whose own size is refused.
        panel_init(&panels);
        write_file(dir.file("s.ini"), c.text);
        settings_read(dir.file("s.ini").c_str(), &targets);
        EXPECT_EQ(panels.view_size, c.view_size) << c.text;
        EXPECT_EQ(panels.low_resolution, c.low) << c.text;
        EXPECT_EQ(panels.help_popups, c.help) << c.text;
    }
}

TEST_F(SettingsFixture, FrameRateCap)
{
    struct Case {
        const char *value;
        // Too large a number is cut to the maximum, as 5000 is, but the five digits of 12345 are
        // refused outright, like a sign or trailing letters.
        u32 cap;
    } cases[] = {{"240", 240}, {"0", 0}, {"5000", FRAME_RATE_CAP_MAX}, {"-30", 77}, {"30fps", 77}, {"12345", 77}, {"", 77}};
    for (const Case &c : cases) {
        // No case writes 77, so finding it afterwards means the value was refused.
        frame_rate_cap = 77;
        write_file(dir.file("s.ini"), std::string("[screen]\nframe_rate_cap = ") + c.value + "\n");
        settings_read(dir.file("s.ini").c_str(), &targets);
        EXPECT_EQ(frame_rate_cap, c.cap) << c.value;
    }
    frame_rate_cap = 30;
    ASSERT_EQ(settings_write(dir.file("w.ini").c_str(), &targets), STATUS_OK);
    // Cleared so that the 30 checked below can come from nowhere but the file.
    frame_rate_cap = 0;
    settings_read(dir.file("w.ini").c_str(), &targets);
    EXPECT_EQ(frame_rate_cap, 30u);
}

// A line that cannot be read is told by its number and passed over; the
// other settings are kept, and a byte-order mark is no fault at all.
TEST_F(SettingsFixture, ABadLineIsSkippedAndTheRestKept)
{
    const std::string path = dir.file("s.ini");
    struct Case {
        const char *what;
        std::string text;
        i32 view_size;
        u8 low;
        // The exact text expected on stderr. Lines count from 1 and a byte-order mark does not
        // shift them. After the broken header, view_size = 1 belongs to no section: it is passed
        // over without a warning and the size stays 7.
        std::string warnings;
    } cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF[screen]\nview_size = 3\nlow_resolution = no\n", 3, 0, ""},
        {"a bad line between two settings", "[screen]\nview_size = 3\nthis is no setting\nlow_resolution = no\n", 3, 0,
         "[warn] " + path + ": line 3 is not a setting: skipped\n"},
        {"two bad lines after a mark", "\xEF\xBB\xBF[screen]\n= 1\nview_size = 2\n\x01\x02\nlow_resolution = no\n", 2, 0,
         "[warn] " + path + ": line 2 is not a setting: skipped\n[warn] " + path +
             ": line 4 is not a setting: skipped\n"},
        {"a broken section header", "[screen\nview_size = 1\n", 7, 1,
         "[warn] " + path + ": line 1 is not a setting: skipped\n"},
    };
    for (const Case &c : cases) {
        panel_init(&panels);
        write_file(path, c.text);
        testing::internal::CaptureStderr();
        settings_read(path.c_str(), &targets);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings) << c.what;
        EXPECT_EQ(panels.view_size, c.view_size) << c.what;
        EXPECT_EQ(panels.low_resolution, c.low) << c.what;
    }
    panel_init(&panels);
    settings_read(dir.file("missing.ini").c_str(), &targets);  // no file: nothing at all
    EXPECT_EQ(panels.view_size, 7);
}

TEST_F(SettingsFixture, WrittenFileReadsBackAndKeysKeepTheirLayout)
{
    panels.view_size = 4;
    panels.low_resolution = 0;
    controls.sensitivity_x = 2.5f;
    snprintf(install_dir, sizeof install_dir, "%s", "/games/with space/kv");
    std::string path = dir.file("settings.ini");
    ASSERT_EQ(settings_write(path.c_str(), &targets), STATUS_OK);
    std::string text = read_file(path);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // file's first line.
    EXPECT_EQ(text.rfind("# Velmorane's settings\n", 0), 0u);

    PanelState p2;
    panel_init(&p2);
    Controls c2;
    // Starts from the other layout than the one saved, so bindings taken from the file by mistake
    // would show.
    controls_init(&c2, KEY_LAYOUT_ORIGINAL);
    char dir2[1024] = "";
    SettingsTargets t2{&p2, &c2, 1, dir2, nullptr, nullptr, nullptr};  // as if started with --keys original
    settings_read(path.c_str(), &t2);
    EXPECT_EQ(p2.view_size, 4);
    EXPECT_EQ(p2.low_resolution, 0);
    EXPECT_STREQ(dir2, install_dir);
    EXPECT_EQ(c2.layout, KEY_LAYOUT_ORIGINAL);
    EXPECT_EQ(c2.bindings[ACTION_FORWARD][0], SDL_SCANCODE_UP);  // original bindings kept
    EXPECT_FLOAT_EQ(c2.sensitivity_x, 2.5f);                     // the file's sensitivity taken

    // A write that cannot happen is reported and leaves no file.
    testing::internal::CaptureStderr();
    // The path is the temporary directory itself, which cannot be written as a file.
    EXPECT_NE(settings_write(dir.path.c_str(), &targets), STATUS_OK);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(": not saved"), std::string::npos);
}

// Started with --keys, the program writes settings.ini when a page is left:
// the file keeps the player's own layout and bindings, and only the rows
// the player rebound on the controls page change.
TEST_F(SettingsFixture, KeysFromTheCommandLineNeverReplaceTheSavedBindings)
{
    controls.bindings[ACTION_JUMP][0] = SDL_SCANCODE_J;  // the player's own choice, saved earlier
    std::string path = dir.file("settings.ini");
    ASSERT_EQ(settings_write(path.c_str(), &targets), STATUS_OK);

    Controls running, saved;
    controls_init(&running, KEY_LAYOUT_ORIGINAL);  // --keys original
    // This copy holds the original keys too, so the modern layout and the J found at the end must
    // come from the file.
    saved = running;
    u8 changed[CONTROL_ACTION_COUNT] = {};
    PanelState p2;
    panel_init(&p2);
    char dir2[1024] = "";
    SettingsTargets keys{&p2, &running, 1, dir2, nullptr, &saved, changed};
    settings_read(path.c_str(), &keys);
    ASSERT_EQ(running.layout, KEY_LAYOUT_ORIGINAL);
    running.bindings[ACTION_LANTERN][0] = SDL_SCANCODE_K;  // rebound on the controls page
    // The mark is what tells this row from the others in running, which also differ from the file
    // but must not be saved.
    changed[ACTION_LANTERN] = 1;
    // Not a binding, so it has no mark and is saved all the same.
    running.turn_rate = 77;
    ASSERT_EQ(settings_write(path.c_str(), &keys), STATUS_OK);

    Controls after;
    controls_init(&after, KEY_LAYOUT_MODERN);
    // With 0 for --keys, the layout and bindings are taken from the file, which shows what the
    // second write left there.
    SettingsTargets plain{&p2, &after, 0, dir2, nullptr, nullptr, nullptr};
    settings_read(path.c_str(), &plain);
    EXPECT_EQ(after.layout, KEY_LAYOUT_MODERN);
    EXPECT_EQ(after.bindings[ACTION_JUMP][0], SDL_SCANCODE_J);
    // The fixture's controls made the first file, so an unmarked row must still equal theirs.
    EXPECT_EQ(after.bindings[ACTION_FORWARD][0], controls.bindings[ACTION_FORWARD][0]);
    EXPECT_EQ(after.bindings[ACTION_LANTERN][0], SDL_SCANCODE_K);
    EXPECT_EQ(after.turn_rate, 77);
}
