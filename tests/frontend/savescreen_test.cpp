// The save and load screen without a window: the slot listing from folders
// laid out as the program and the original game leave them, and the keys,
// clicks and typing that choose a slot and a name.
#include "frontend/savescreen.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

SDL_Event key(SDL_Keycode k, SDL_Keymod mod = 0)
{
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = k;
    e.key.mod = mod;
    return e;
}

SDL_Event click()
{
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}

SDL_Event text(const char *t)
{
    SDL_Event e{};
    e.type = SDL_EVENT_TEXT_INPUT;
    e.text.text = t;
    return e;
}

std::vector<std::string> g_posted;
void post(void *, const char *t) { g_posted.push_back(t); }

void slot_file(const TempDir &dir, const std::string &slot, const std::string &name, const std::string &data)
{
    mkdir(dir.file(slot).c_str(), 0755);
    write_file(dir.file(slot + "/" + name), data);
}

struct SaveScreen : ::testing::Test {
    TempDir own, install;
    SavescreenState screen{};
    SavescreenContext ctx{};
    void SetUp() override
    {
        g_posted.clear();
        ctx.saves_folder = own.path.c_str();
        ctx.install_folder = install.path.c_str();
        ctx.double_click_ms = 300;
        ctx.ticks_ms = 1000;
        ctx.post_message = post;
    }
    SavescreenResult send(const SDL_Event &e, i32 x = 0, i32 y = 0)
    {
        return savescreen_handle_event(&screen, &ctx, &e, x, y);
    }
};

}  // namespace

TEST_F(SaveScreen, ListsOwnAndOriginalSavesWhateverTheirCase)
{
    slot_file(own, "SAVE1", "GAME.KVS", "# x\n[save]\nname = First\n[player]\n");
    slot_file(own, "SAVE1", "IMAGE.RAW", std::string(8000, '\xff'));
    slot_file(own, "save2", "game.kvs", "[save]\nlevel = a.kv6\n");           // no name: an empty one
    slot_file(own, "SAVE3", "GAME.KVS", "[player]\nname = Not a save\n");      // no [save]: empty
    slot_file(own, "SAVE4", "GAME.KVS", "[save]\nname = Small picture\n");
    slot_file(own, "SAVE4", "IMAGE.RAW", std::string(7999, '\xff'));
    slot_file(install, "Save7", "SAVENAME.DAT", std::string("Old one\0junk", 12));
    slot_file(install, "SAVE8", "savename.dat", std::string(30, 'n'));

    SaveSlotEntry slots[SAVESCREEN_SLOTS];
    savescreen_list(own.path.c_str(), 1, slots);
    EXPECT_TRUE(slots[1].exists);
    EXPECT_STREQ(slots[1].name, "First");
    ASSERT_TRUE(slots[1].has_picture);
    EXPECT_EQ(slots[1].thumbnail[0], 255);  // the top bit is unused, the rest white
    EXPECT_TRUE(slots[2].exists);
    EXPECT_STREQ(slots[2].name, "");
    EXPECT_FALSE(slots[3].exists);
    EXPECT_TRUE(slots[4].exists);
    EXPECT_FALSE(slots[4].has_picture) << "7,999 bytes are not a picture";
    EXPECT_FALSE(slots[0].exists);

    savescreen_list(install.path.c_str(), 0, slots);
    EXPECT_STREQ(slots[7].name, "Old one");
    EXPECT_EQ(std::string(slots[8].name), std::string(24, 'n')) << "24 characters at most";
    savescreen_list(nullptr, 1, slots);
    for (const SaveSlotEntry &s : slots) EXPECT_FALSE(s.exists);
}

TEST_F(SaveScreen, LoadModeKeysClicksAndPaging)
{
    slot_file(own, "SAVE6", "GAME.KVS", "[save]\nname = Six\n");
    slot_file(install, "SAVE0", "SAVENAME.DAT", "Original");
    savescreen_open(&screen, &ctx, SAVESCREEN_LOAD);
    EXPECT_EQ(screen.click_slot, -1);
    // Right, Down and Tab move the selection; Return on an empty slot does nothing.
    EXPECT_EQ(send(key(SDLK_RIGHT)), SAVESCREEN_NONE);
    EXPECT_EQ(send(key(SDLK_DOWN)), SAVESCREEN_NONE);
    EXPECT_EQ(screen.selected, 6);
    EXPECT_EQ(screen.previous, 1);
    send(key(SDLK_TAB, SDL_KMOD_LSHIFT));
    EXPECT_EQ(screen.selected, 5);
    EXPECT_EQ(send(key(SDLK_RETURN)), SAVESCREEN_NONE);
    send(key(SDLK_DOWN));  // no row below
    EXPECT_EQ(screen.selected, 5);
    // A double click on the slot that holds a save loads it.
    EXPECT_EQ(send(click(), 200, 330), SAVESCREEN_NONE);
    ctx.ticks_ms += 200;
    EXPECT_EQ(send(click(), 200, 330), SAVESCREEN_DO_LOAD);
    EXPECT_EQ(screen.selected, 6);
    EXPECT_FALSE(screen.open);

    // Page Down lists the original game's saves, Page Up ours again.
    savescreen_open(&screen, &ctx, SAVESCREEN_LOAD);
    send(key(SDLK_PAGEDOWN));
    EXPECT_TRUE(screen.old_saves);
    EXPECT_STREQ(screen.slots[0].name, "Original");
    EXPECT_FALSE(screen.slots[6].exists);
    send(key(SDLK_PAGEUP));
    EXPECT_FALSE(screen.old_saves);
    EXPECT_TRUE(screen.slots[6].exists);
    // Without the installation folder, Page Down does nothing.
    ctx.install_folder = nullptr;
    send(key(SDLK_PAGEDOWN));
    EXPECT_FALSE(screen.old_saves);
    EXPECT_EQ(send(click(), 600, 450), SAVESCREEN_CLOSE);  // Exit
}

TEST_F(SaveScreen, SaveModeNamesTheSlot)
{
    slot_file(own, "SAVE3", "GAME.KVS", "[save]\nname = Tower\n");
    savescreen_open(&screen, &ctx, SAVESCREEN_SAVE);
    send(key(SDLK_PAGEDOWN));
    EXPECT_FALSE(screen.old_saves) << "no paging in save mode";
    // A double click on an empty slot starts naming with an empty name.
    send(click(), 90, 210);
    EXPECT_EQ(send(click(), 90, 210), SAVESCREEN_NONE);
    EXPECT_TRUE(screen.naming);
    EXPECT_STREQ(screen.typed_name, "");
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0], "Enter name of save game.");
    EXPECT_EQ(send(key(SDLK_RETURN)), SAVESCREEN_NONE) << "an empty name is not saved";
    send(key(SDLK_ESCAPE));
    EXPECT_FALSE(screen.naming);
    EXPECT_TRUE(screen.open);

    // The OK button on a slot with a save starts from its name.
    send(click(), 400, 220);
    EXPECT_EQ(screen.selected, 3);
    send(click(), 300, 450);
    ASSERT_TRUE(screen.naming);
    EXPECT_STREQ(screen.typed_name, "Tower");
    send(key(SDLK_BACKSPACE));
    send(text(" top\x01\xc3\xa9" "12345678901234567890"));
    EXPECT_STREQ(screen.typed_name, "Towe top123456789012345") << "printable characters, 23 at most";
    EXPECT_EQ(send(key(SDLK_KP_ENTER)), SAVESCREEN_DO_SAVE);
    EXPECT_FALSE(screen.open);
    EXPECT_EQ(screen.selected, 3);
}
