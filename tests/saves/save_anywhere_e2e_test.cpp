// Every state the real program reaches can be saved: each demo level entered
// and saved, a save of a campaign's level loaded keeping the campaign, an old save with extreme values loaded and saved, a save under
// a file-size limit refused while the program plays on, a slot folder in
// lower case loaded from the load screen, and what start-up refuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// The part of standard error after "=== NAME" up to the next "===".
std::string part(const std::string &err, const std::string &name)
{
    size_t at = err.find("=== " + name + "\n");
    if (at == std::string::npos) return "";
    size_t end = err.find("\n=== ", at + 1);
    return err.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(SaveAnywhere, EveryLevelAnImportAndTheFaultsAPlayerMeets)
{
    TempDir dir;
    ProgramResult r = run_program(
        "/bin/bash", {VM_SOURCE_DIR "/tests/saves/save_anywhere_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR, dir.path},
        {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 290);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    // Every level the demo lists, each in a saves folder of its own.
    std::vector<std::string> levels;
    std::istringstream list(read_file(VM_DEMO_DIR "/GAMEDATA/LEVELS.TXT"));
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string file;
        if (words >> file) levels.push_back(file);
    }
    EXPECT_GE(levels.size(), 7u);
    for (const std::string &level : levels) {
        std::string log = part(r.out, level);
        EXPECT_NE(log.find("[info] saved "), std::string::npos) << level << "\n" << log;
        std::string folder =
            level == "l1.kv6" ? dir.file("home/.local/share/Velmorane/Velmorane/saves") : dir.file("saves-" + level);
        std::string kvs = read_file(folder + "/SAVE3/GAME.KVS");
        EXPECT_NE(kvs.find("\nlevel = " + level + "\n"), std::string::npos) << level << "\n" << kvs;
    }

    // The storeroom saved as a level of the gatehouse's campaign.
    EXPECT_NE(r.out.find("campaign title: Velmorane - The Gatehouse\n"), std::string::npos) << r.out;
    std::string campaign = read_file(dir.file("saves-campaign/SAVE3/GAME.KVS"));
    EXPECT_NE(campaign.find("\nlevel = l1store.kv6\ncampaign = l1.kv6\n"), std::string::npos) << campaign;

    std::string old = part(r.out, "old");
    EXPECT_NE(old.find("[info] saved "), std::string::npos) << old;
    std::string kvs = read_file(dir.file("saves-old/SAVE3/GAME.KVS"));
    EXPECT_NE(kvs.find("\nname = Far Wren\n"), std::string::npos) << kvs;
    EXPECT_NE(kvs.find("\nlevel = 100\n"), std::string::npos) << kvs;

    // The limited save failed, said so, and left the slot's save as it was.
    std::string limit = part(r.out, "limit");
    EXPECT_NE(limit.find("save into slot 3: "), std::string::npos) << limit;
    EXPECT_EQ(limit.find("[info] saved "), std::string::npos) << limit;
    EXPECT_NE(r.out.find("alive after the limited save"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir.file("saves-limit/SAVE3/GAME.KVS")), read_file(dir.file("saves-l1b.kv6/SAVE3/GAME.KVS")));

    std::string lower = part(r.out, "lower");
    EXPECT_NE(lower.find("[info] loading l1store.kv6"), std::string::npos) << lower;

    EXPECT_NE(r.out.find("refused exit: 2\nvelmorane: --level xstore.kv6: LEVELS.TXT gives this level no stage"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("refused exit: 2\nvelmorane: --saves '" + dir.file("inst") + "' is the installation folder"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("fifo exit: 1\nvelmorane: cannot load the saved game in " + dir.file("fifo") +
                         ": GAME.KVS: "),
              std::string::npos)
        << r.out;
}

}  // namespace
