/*
 * Commits a save's text and picture to a temporary slot folder through savegame_commit, then reads
 * the folder back to see which save survived. A Slot holds an old and a new pair of contents: a
 * test commits the old pair, then the new one with an injected fault, a real failure or nothing in
 * its way. The text file decides which save a slot holds, so the checks compare its bytes or load
 * it and look at the name, while the picture is compared separately.
 */
#include "saves/savegame.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Two texts from here differ only in the name passed in, which is how loaded_name can tell the old
// save from the new one.
std::string save_text(const char *name)
{
    std::unique_ptr<SaveState> s(new SaveState());
    savegame_defaults(s.get());
    snprintf(s->save_name, sizeof s->save_name, "%s", name);
    snprintf(s->level, sizeof s->level, "l1.kv6");
    s->level_number = 1;
    s->table_automap_present = 1;
    // Gives the text its bulk: RealFailuresKeepTheOldSave asserts that it is longer than the
    // 4096-byte limit set there.
    memset(s->table_automap, 1, sizeof s->table_automap);  // a text of some size
    char *text = nullptr;
    u64 length = 0;
    EXPECT_EQ(savegame_write(s.get(), nullptr, &text, &length), STATUS_OK);
    std::string out(text, (size_t)length);
    // The text is the caller's to free, and out already holds its own copy.
    free(text);
    return out;
}

// The name the slot's GAME.KVS loads with, or "" when it does not load.
std::string loaded_name(const TempDir &dir)
{
    std::string text = read_file(dir.file("GAME.KVS"));
    Arena arena;
    arena_init(&arena, 0);
    std::unique_ptr<SaveState> s(new SaveState());
    char error[SAVE_ERROR_SIZE];
    Status st = savegame_read(text.data(), text.size(), nullptr, nullptr, &arena, s.get(), error);
    // The arena can go before the name is returned, because save_name is an array inside the state
    // itself.
    arena_free(&arena);
    return st == STATUS_OK ? s->save_name : "";
}

// A fresh folder with two saves ready to commit. Nothing is on disk until commit is called, so a
// test must commit the old pair before it can check that the old save was kept.
struct Slot {
    TempDir dir;
    std::string old_text = save_text("old");
    std::string new_text = save_text("new");
    std::string old_picture = std::string(THUMB_BYTES, 'o');
    std::string new_picture = std::string(THUMB_BYTES, 'n');
    // The initialisers above can use this constant although it is declared after them, since a
    // static constexpr member takes no part in the order of construction.
    static constexpr u64 THUMB_BYTES = 8000;
    Status commit(const std::string &text, const std::string &picture, const SaveCommitFault *fault)
    {
        return savegame_commit(dir.path.c_str(), text.data(), text.size(), (const u8 *)picture.data(), picture.size(),
                               nullptr, nullptr, fault);
    }
    bool has(const char *name) const { return std::filesystem::exists(dir.file(name)); }
};

}  // namespace

TEST(SaveCommit, PutsTheTextAndPictureInPlace)
{
    Slot slot;
    ASSERT_EQ(slot.commit(slot.old_text, slot.old_picture, nullptr), STATUS_OK);
    EXPECT_EQ(read_file(slot.dir.file("GAME.KVS")), slot.old_text);
    EXPECT_EQ(read_file(slot.dir.file("IMAGE.RAW")), slot.old_picture);
    // Committing over an existing save checks that both files are replaced, not merely created.
    ASSERT_EQ(slot.commit(slot.new_text, slot.new_picture, nullptr), STATUS_OK);
    EXPECT_EQ(loaded_name(slot.dir), "new");
    EXPECT_EQ(read_file(slot.dir.file("IMAGE.RAW")), slot.new_picture);
    EXPECT_FALSE(slot.has("GAME.KVS.tmp"));
    EXPECT_FALSE(slot.has("IMAGE.RAW.tmp"));
}

TEST(SaveCommit, EveryFaultBeforeTheCommitKeepsTheOldSave)
{
    const SaveCommitStep steps[] = {SAVE_STEP_WRITE_TEXT, SAVE_STEP_WRITE_PICTURE, SAVE_STEP_READ_BACK,
                                    SAVE_STEP_COMPARE, SAVE_STEP_RENAME_PICTURE, SAVE_STEP_RENAME_TEXT};
    // With kill 0 the step fails and the commit cleans up after itself. With kill 1 it stops as if
    // the process had died, so temporary files may remain and only the text is checked before the
    // next commit.
    for (u8 kill = 0; kill < 2; kill++) {
        for (SaveCommitStep step : steps) {
            Slot slot;
            ASSERT_EQ(slot.commit(slot.old_text, slot.old_picture, nullptr), STATUS_OK);
            SaveCommitFault fault = {step, kill};
            // The plus sign prints kill as a number; a u8 would otherwise be streamed as a
            // character.
            EXPECT_NE(slot.commit(slot.new_text, slot.new_picture, &fault), STATUS_OK) << step << " kill " << +kill;
            EXPECT_EQ(read_file(slot.dir.file("GAME.KVS")), slot.old_text) << step << " kill " << +kill;
            EXPECT_EQ(loaded_name(slot.dir), "old") << step;
            // Only the thumbnail may already be the new one, once its rename ran.
            if (!kill) {
                // The picture is renamed before the text, so a failure at SAVE_STEP_RENAME_TEXT
                // leaves the new picture beside the old text.
                EXPECT_EQ(read_file(slot.dir.file("IMAGE.RAW")),
                          step == SAVE_STEP_RENAME_TEXT ? slot.new_picture : slot.old_picture)
                    << step;
                EXPECT_FALSE(slot.has("GAME.KVS.tmp")) << step;
                EXPECT_FALSE(slot.has("IMAGE.RAW.tmp")) << step;
            }
            // What a killed save left behind does not stand in the next one's way.
            ASSERT_EQ(slot.commit(slot.new_text, slot.new_picture, nullptr), STATUS_OK) << step;
            EXPECT_EQ(loaded_name(slot.dir), "new") << step;
        }
    }
}

TEST(SaveCommit, KilledAfterTheCommitTheNewSaveLoads)
{
    Slot slot;
    ASSERT_EQ(slot.commit(slot.old_text, slot.old_picture, nullptr), STATUS_OK);
    // The folder sync comes after both renames, so even a kill here reports STATUS_OK: the new
    // text is already in place.
    SaveCommitFault fault = {SAVE_STEP_SYNC_FOLDER, 1};
    EXPECT_EQ(slot.commit(slot.new_text, slot.new_picture, &fault), STATUS_OK);
    EXPECT_EQ(loaded_name(slot.dir), "new");
}

TEST(SaveCommit, RealFailuresKeepTheOldSave)
{
    Slot slot;
    ASSERT_EQ(slot.commit(slot.old_text, slot.old_picture, nullptr), STATUS_OK);

    // A full disk: writes past a size limit fail as they do on a full file system.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error instead.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops; keeping the hard limit lets the test raise it again without
    // privileges.
    struct rlimit small = {4096, old_limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ASSERT_GT(slot.new_text.size(), 4096u);
    Status full = slot.commit(slot.new_text, slot.new_picture, nullptr);
    // The limit covers the whole process, so it is lifted before the later commits, whose files
    // are larger than 4096 bytes.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(full, STATUS_IO_ERROR);
    EXPECT_EQ(read_file(slot.dir.file("GAME.KVS")), slot.old_text);
    EXPECT_FALSE(slot.has("GAME.KVS.tmp"));

    // A folder where the temporary file goes.
    ASSERT_EQ(mkdir(slot.dir.file("IMAGE.RAW.tmp").c_str(), 0755), 0);
    // A folder cannot be opened for writing as a file, so the picture's temporary file fails while
    // the old pair stays.
    EXPECT_EQ(slot.commit(slot.new_text, slot.new_picture, nullptr), STATUS_IO_ERROR);
    EXPECT_EQ(read_file(slot.dir.file("GAME.KVS")), slot.old_text);
    EXPECT_EQ(read_file(slot.dir.file("IMAGE.RAW")), slot.old_picture);
    // Left in place, the folder would also block the commits below, which are meant to fail on
    // their text.
    rmdir(slot.dir.file("IMAGE.RAW.tmp").c_str());

    // A text that does not read back, or reads back as another text.
    std::string cut = slot.new_text.substr(0, slot.new_text.rfind("# end"));
    EXPECT_EQ(slot.commit(cut, slot.new_picture, nullptr), STATUS_MALFORMED_DATA);
    std::string other = slot.new_text;
    // The 16 characters replaced are exactly "level_number = 1", present because save_text sets
    // that number. 0x1 is the same value spelled otherwise, so the text differs from what
    // savegame_write gives for it.
    other.replace(other.find("level_number = 1"), 16, "level_number = 0x1");
    EXPECT_EQ(slot.commit(other, slot.new_picture, nullptr), STATUS_MALFORMED_DATA);
    EXPECT_EQ(read_file(slot.dir.file("GAME.KVS")), slot.old_text);
    EXPECT_EQ(read_file(slot.dir.file("IMAGE.RAW")), slot.old_picture);
}

// Comments name things by the installed tables, which need not be the ones
// the state was made with: a spell named otherwise than in the table, or with
// no table at all, still saves; and so does a player's name with a line feed.
TEST(SaveCommit, WhatTheCommentsSayDoesNotStopASave)
{
    std::unique_ptr<SaveState> s(new SaveState());
    savegame_defaults(s.get());
    snprintf(s->level, sizeof s->level, "l1.kv6");
    s->level_number = 1;
    // Bit 2 goes with spells[2], whose number is 3: numbers start at 1, indexes at 0.
    s->character.known_spells = 1u << 2;
    SpellRecord *spell = &s->character.spells[2];
    spell->number = 3;
    snprintf(spell->name, sizeof spell->name, "Fireball");
    SpellRecord table[GX_SPELLS] = {};
    // Entry n - 1 gets number n, so spell 3 is "Mind Ward" here but "Fireball" in the state.
    for (u32 n = 1; n <= GX_SPELLS; n++) {
        table[n - 1].number = (u8)n;
        snprintf(table[n - 1].name, sizeof table[n - 1].name, "Mind Ward");
    }
    // The casts give both list elements one type, which the braced list needs.
    for (const SpellRecord *spells : {(const SpellRecord *)table, (const SpellRecord *)nullptr}) {
        char *text = nullptr;
        u64 length = 0;
        ASSERT_EQ(savegame_write(s.get(), nullptr, &text, &length), STATUS_OK);
        TempDir dir;
        std::string picture(8000, 'p');
        EXPECT_EQ(savegame_commit(dir.path.c_str(), text, length, (const u8 *)picture.data(), picture.size(), spells,
                                  nullptr, nullptr),
                  STATUS_OK)
            << (spells ? "another table" : "no table");
        free(text);
    }
}
