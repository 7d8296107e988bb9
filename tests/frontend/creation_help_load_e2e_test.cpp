// The creation screens' help and the load list in the real program
// (creation_help_load_e2e.sh): the help pages stand in place of a creation
// screen, turn, and close back to that screen as it was; a saved game is
// loaded from the load list behind the title and stands where it was saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/path.h"
#include "saves/savegame.h"

#include "support/picture_mean.h"
#include "support/png_pixels.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// One start's part of the standard error.
std::string start_err(const std::string &err, const std::string &start)
{
    size_t at = err.find("--- " + start + "\n");
    if (at == std::string::npos) return "";
    size_t end = err.find("\n--- ", at + 1);
    return err.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(CreationProgram, HelpOverTheNameScreenAndASaveLoadedFromTheLoadList)
{
    TempDir dir;
    // A save on the first level, turned round from where the level starts.
    std::string slot = dir.file("saves/SAVE3");
    ASSERT_EQ(path_make_dirs(slot.c_str()), STATUS_OK);
    std::unique_ptr<SaveState> save(new SaveState);
    savegame_defaults(save.get());
    snprintf(save->save_name, sizeof save->save_name, "By the gate");
    snprintf(save->level, sizeof save->level, "l1.kv6");
    save->level_number = 1;
    snprintf(save->player_name, sizeof save->player_name, "Brannoc");
    save->race = 1;
    save->pos[0] = 527.9f;
    save->pos[2] = 356.0f;
    save->yaw = 1024;
    char *text = nullptr;
    u64 length = 0;
    ASSERT_EQ(savegame_write(save.get(), nullptr, &text, &length), STATUS_OK);
    write_file(slot + "/GAME.KVS", std::string(text, length));
    free(text);

    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/creation_help_load_e2e.sh", VM_PROGRAM_PATH,
                                   VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 280);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    // The help page in place of the name screen: each of the demo's pages
    // has its own title along its top. Through the view's window in its
    // middle the name screen shows.
    std::string name = dir.file("name.png"), first = dir.file("help-first.png"), second = dir.file("help-second.png");
    const long help_page = png_pixel(first, 3, 300);
    ASSERT_NE(png_pixel(name, 10, 10), -1) << r.out;
    auto title = [](const std::string &png) { return picture_mean_colour(png, 160, 8, 320, 19); };
    PictureMean first_title = title(first), second_title = title(second);
    ASSERT_TRUE(first_title.ok && second_title.ok) << r.out;
    EXPECT_GT(picture_spread(first, 160, 8, 320, 19), 0.05) << "a title is written";
    EXPECT_NE(first_title.r + first_title.g + first_title.b, second_title.r + second_title.g + second_title.b);
    EXPECT_EQ(png_pixel(first, 320, 240), png_pixel(name, 320, 240));
    EXPECT_NE(png_pixel(name, 3, 300), help_page);

    // Escape, and later the help's Back, return to the name screen with the
    // typed name; its Next then goes on.
    EXPECT_EQ(png_differing_pixels(name, dir.file("help-closed.png")), 0);
    PictureMean again = title(dir.file("help-again.png"));
    EXPECT_EQ(again.r + again.g + again.b, first_title.r + first_title.g + first_title.b);
    EXPECT_EQ(png_differing_pixels(name, dir.file("help-back.png")), 0);
    EXPECT_GT(png_differing_pixels(name, dir.file("sex.png")), 640L * 480L / 20);

    // The save is loaded from the load list into play on its level, standing
    // where it was saved: as --load shows it, not where the level starts.
    EXPECT_NE(r.out.find("load: Velmorane - "), std::string::npos) << r.out;
    std::string err = read_file(dir.file("stderr.txt"));
    std::string load = start_err(err, "load");
    EXPECT_NE(load.find("loading l1.kv6"), std::string::npos) << err;
    EXPECT_EQ(load.find("cannot"), std::string::npos) << load;
    std::string reference = dir.file("reference.png"), loaded = dir.file("loaded.png");
    long total = 640L * 480L;
    EXPECT_GT(png_differing_pixels(dir.file("start.png"), reference), total / 20) << r.out;
    long off = png_differing_pixels(reference, loaded);
    EXPECT_GE(off, 0);
    EXPECT_LT(off, total / 100) << r.out;
}

}  // namespace
