// The original game's saves in the real program: an installation's SAVE4
// loaded with --load 4 plays in its level with the player, the carried
// sword and the chest's helmet as the old save wrote them (checked by saving
// the game again in our own format); an old save folder named by its path
// stands the player where it says; the load screen's page of old saves
// loads the slot too; damaged old saves end in their message and exit
// code 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Pixels that differ by more than a little between two pictures, within a
// box (WxH+X+Y) when one is given.
long differing_pixels(const std::string &a, const std::string &b, const std::string &box = "")
{
    std::string crop = box.empty() ? "" : " -crop " + box + " +repage";
    std::string cmd = "compare -metric AE -fuzz 6% \\( " + a + crop + " \\) \\( " + b + crop + " \\) null: 2>&1";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    char buf[64] = "";
    if (!fgets(buf, sizeof buf, f)) buf[0] = 0;
    pclose(f);
    return buf[0] ? std::stol(buf) : -1;
}

// The [item] section of the saved text that holds the line, or "".
std::string item_with(const std::string &kvs, const std::string &line)
{
    for (size_t at = kvs.find("[item]"); at != std::string::npos; at = kvs.find("[item]", at + 1)) {
        size_t end = kvs.find("\n[", at + 1);
        std::string section = kvs.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (section.find("\n" + line + "\n") != std::string::npos) return section;
    }
    return "";
}

TEST(OldsaveProgram, AnOldSlotPlaysOnAndDamagedOnesAreRefused)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/saves/oldsave_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 240);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("title: Velmorane - The Gatehouse\ntitle: Velmorane - The Gatehouse\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[info] loading l1.kv6: 2 items, 0 monsters\n"), std::string::npos) << r.out;

    // Saved again by the program: what it plays is what the old save held.
    std::string kvs = read_file(dir.file("saves/SAVE2/GAME.KVS"));
    ASSERT_FALSE(kvs.empty()) << r.out;
    EXPECT_NE(kvs.find("\nlevel = l1.kv6\n"), std::string::npos) << kvs;
    EXPECT_NE(kvs.find("\n[player]\nname = Wren\n"), std::string::npos) << kvs;
    EXPECT_NE(kvs.find("\nhealth = 30\nhealth_max = 40\n"), std::string::npos) << kvs;
    EXPECT_NE(kvs.find("\npos = 512 0 384\n"), std::string::npos) << kvs;
    std::string sword = item_with(kvs, "base = 2  # Long Sword");
    EXPECT_NE(sword.find("\ncondition = 30\ncondition_max = 40\nwhere = carried\nworn = yes"), std::string::npos)
        << kvs;
    // The chest holds the old save's helmet, and not what the level file
    // puts in it.
    std::string helmet = item_with(kvs, "base = 24  # Helmet");
    EXPECT_NE(helmet.find("\ncondition = 7\ncondition_max = 9\nwhere = object 5"), std::string::npos) << kvs;
    EXPECT_EQ(kvs.find("# Satchel"), std::string::npos) << kvs;
    // The automap cells the old save had seen.
    EXPECT_NE(kvs.find("\nrow = xxx....."), std::string::npos) << kvs;

    // Another place, another view.
    long total = 640L * 480L;
    EXPECT_GT(differing_pixels(dir.file("slot.png"), dir.file("elsewhere.png")), total / 10) << r.out;
    // Slot 4 chosen on the load screen's page of old saves brings back the
    // view that --load 4 showed (left of the sword in hand, which sways).
    EXPECT_GT(differing_pixels(dir.file("oldpage.png"), dir.file("screen_loaded.png")), total / 10) << r.out;
    long back = differing_pixels(dir.file("slot.png"), dir.file("screen_loaded.png"), "400x330+0+0");
    EXPECT_GE(back, 0);
    EXPECT_LT(back, 400L * 330L / 100) << r.out;
    EXPECT_GT(differing_pixels(dir.file("elsewhere.png"), dir.file("screen_loaded.png"), "400x330+0+0"),
              400L * 330L / 10) << r.out;

    const char *const messages[][2] = {
        {"short_vars", "short_vars: SAVEVARS.DAT is too short\n"},
        {"no_character", "no_character: SAVETREE.DAT holds no player record\n"},
        {"record_too_long", "record_too_long: SAVETREE.DAT is damaged: its records do not read\n"},
        {"no_vars", "no_vars: SAVEVARS.DAT is missing\n"},
    };
    for (const auto &m : messages) {
        EXPECT_NE(r.out.find(std::string(m[0]) + " exit: 1\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(m[1]), std::string::npos) << r.out;
    }
}

}  // namespace
