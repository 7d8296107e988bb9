// The save and load screen without a window: the slot listing from folders
// laid out as the program and the original game leave them, and the keys,
// clicks and typing that choose a slot and a name.
#include "frontend/savescreen.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/path.h"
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

// A thumbnail shows only with the save it belongs to: one whose check value
// the save names, or one beside a save that names none. What a save cut off
// in its middle left in the slot goes when the slots are listed.
TEST_F(SaveScreen, AThumbnailShowsWithItsOwnSaveOnly)
{
    std::string picture(8000, '\x12'), other(8000, '\x34');
    char check[64];
    snprintf(check, sizeof check, "[save]\nname = Mine\npicture = 0x%x\n", thumb_check((const u8 *)picture.data()));
    slot_file(own, "SAVE0", "GAME.KVS", check);
    slot_file(own, "SAVE0", "IMAGE.RAW", picture + std::string(50000, 'x'));  // only the first 8,000 bytes count
    slot_file(own, "SAVE1", "GAME.KVS", check);
    slot_file(own, "SAVE1", "IMAGE.RAW", other);
    slot_file(own, "SAVE1", "GAME.KVS.tmp", "cut off");
    slot_file(own, "SAVE1", "IMAGE.RAW.tmp", other);
    slot_file(own, "SAVE2", "GAME.KVS", "[save]\nname = Older\n");
    slot_file(own, "SAVE2", "IMAGE.RAW", other);

    SaveSlotEntry slots[SAVESCREEN_SLOTS];
    savescreen_list(own.path.c_str(), 1, slots);
    EXPECT_TRUE(slots[0].has_picture);
    EXPECT_TRUE(slots[1].exists);
    EXPECT_FALSE(slots[1].has_picture) << "another save's thumbnail";
    EXPECT_TRUE(slots[2].has_picture) << "a save that names no check value";
    EXPECT_FALSE(std::filesystem::exists(own.file("SAVE1/GAME.KVS.tmp")));
    EXPECT_FALSE(std::filesystem::exists(own.file("SAVE1/IMAGE.RAW.tmp")));
    EXPECT_NE(thumb_check((const u8 *)picture.data()), thumb_check((const u8 *)other.data()));
}

// Loading finds a listed slot however the disk spells it, and a file that
// cannot be read is told apart from one that is missing.
TEST_F(SaveScreen, SlotFoldersAndTheirFilesAsTheDiskHasThem)
{
    slot_file(own, "save4", "game.kvs", "[save]\nname = Lower\n");
    char folder[PATH_BUFFER_SIZE];
    ASSERT_TRUE(savescreen_slot_folder(own.path.c_str(), 4, folder, sizeof folder));
    EXPECT_EQ(std::string(folder), own.file("save4"));
    ASSERT_TRUE(savescreen_slot_folder(own.path.c_str(), 5, folder, sizeof folder));
    EXPECT_EQ(std::string(folder), own.file("SAVE5")) << "a slot not there yet";

    Arena arena;
    arena_init(&arena, 0);
    u8 *data = nullptr;
    u64 size = 0;
    EXPECT_EQ(save_read_in_folder(own.file("save4").c_str(), "GAME.KVS", &arena, &data, &size), STATUS_OK);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(save_read_in_folder(own.file("save4").c_str(), "IMAGE.RAW", &arena, &data, &size), STATUS_NOT_FOUND);
    mkdir(own.file("SAVE6").c_str(), 0755);
    mkdir(own.file("SAVE6/GAME.KVS").c_str(), 0755);
    EXPECT_EQ(save_read_in_folder(own.file("SAVE6").c_str(), "GAME.KVS", &arena, &data, &size), STATUS_NOT_A_FILE);
    ASSERT_EQ(mkfifo(own.file("SAVE6/IMAGE.RAW").c_str(), 0644), 0);
    EXPECT_EQ(save_read_in_folder(own.file("SAVE6").c_str(), "IMAGE.RAW", &arena, &data, &size), STATUS_NOT_A_FILE);
    arena_free(&arena);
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
