// Character creation in the real program, driven by injected clicks and
// keys (creation_e2e.sh): an existing class and a new one made in the
// editor both lead into play with that class's character, and the made
// class is listed on the next start; on the class editor's kit page the
// candidate under the mouse turns in the preview (creation_preview_e2e.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/picture_mean.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// The character line of a start's standard error, "" without one.
std::string character_line(const std::string &err)
{
    size_t at = err.find("new character: ");
    if (at == std::string::npos) return "";
    return err.substr(at, err.find('\n', at) - at);
}

// Whether two pictures differ (ImageMagick's count of differing pixels);
// a and b may name a part as "file[WxH+X+Y]".
bool differ(const std::string &a, const std::string &b)
{
    std::string cmd = "compare -metric AE '" + a + "' '" + b + "' null: 2>&1";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return false;
    double n = 0;
    if (fscanf(f, "%lf", &n) != 1) n = 0;
    pclose(f);
    return n > 0;
}

TEST(CreationProgram, ExistingClassNewClassAndTheNewClassListedAgain)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/creation_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR,
                                   dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 280);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    // Every start ends in play on the first level.
    for (const char *start : {"existing", "new", "again"})
        EXPECT_NE(r.out.find(std::string(start) + ": Velmorane - "), std::string::npos) << r.out;

    // The demo's second class, with its skills, spells and kit; the race's
    // bonus on top (the sixth race: +15 on jumping and dodging).
    std::string existing = character_line(read_file(dir.file("existing.err")));
    EXPECT_NE(existing.find("Aldra, female wd, class Seer"), std::string::npos) << existing;
    EXPECT_NE(existing.find("3 spells, 1 items"), std::string::npos) << existing;
    EXPECT_NE(existing.find("destruction 40"), std::string::npos) << existing;
    EXPECT_NE(existing.find("jumping 30"), std::string::npos) << existing;

    // The class made in the editor: its first skill raised by one.
    std::string made = character_line(read_file(dir.file("new.err")));
    EXPECT_NE(made.find("Borin, female wd, class Ranger"), std::string::npos) << made;
    EXPECT_NE(made.find("jumping 46"), std::string::npos) << made;
    // Under the first number from 1 free in both folders (the demo's own
    // classes are 1, 2 and 4), the number its message and the list show.
    std::string saved = read_file(dir.file("Velmorane/Velmorane/saves/classes/CLASS003.QCL"));
    EXPECT_FALSE(saved.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("Velmorane/Velmorane/saves/classes/CLASS000.QCL")));

    // The next start lists it first and plays it.
    std::string again = character_line(read_file(dir.file("again.err")));
    EXPECT_NE(again.find("Cade, female wd, class Ranger"), std::string::npos) << again;

    // The pictures on the way: the title's labels are drawn, the typed name
    // shows, the hair changes the face, the raised skill the sheet.
    EXPECT_TRUE(differ(dir.file("existing-face-before.png"), dir.file("existing-face.png")));
    EXPECT_TRUE(differ(dir.file("new-skills.png"), dir.file("new-raised.png")));
    EXPECT_TRUE(differ(dir.file("existing-list.png"), dir.file("again-list.png"))) << "the made class is listed";
}

TEST(CreationProgram, TheKitCandidatePointedAtTurnsInThePreview)
{
    TempDir dir, copy;
    // A copy of the demo whose first level is not there: the preview has
    // no models to show.
    std::filesystem::copy(VM_DEMO_DIR, copy.path, std::filesystem::copy_options::recursive);
    std::string levels = read_file(copy.file("GAMEDATA/LEVELS.TXT"));
    ASSERT_EQ(levels.rfind("l1.kv6    ", 0), 0u) << levels;
    write_file(copy.file("GAMEDATA/LEVELS.TXT"), "l1gone.kv6" + levels.substr(10));
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/creation_preview_e2e.sh", VM_PROGRAM_PATH,
                                   VM_DEMO_DIR, copy.path, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 200);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    // Inside the preview frame, clear of its outline.
    const int x = 442, y = 62, w = 176, h = 176;
    auto part = [&](const std::string &png) {
        return png + "[" + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
               std::to_string(y) + "]";
    };
    std::string away = dir.file("good/away.png"), pointed = dir.file("good/pointed.png");
    std::string later = dir.file("good/later.png"), broken = dir.file("broken/pointed.png");
    EXPECT_EQ(picture_spread(away, x, y, w, h), 0.0) << "nothing pointed at, nothing shown";
    EXPECT_GT(picture_spread(pointed, x, y, w, h), 0.01) << read_file(dir.file("good/stderr.txt"));
    EXPECT_TRUE(differ(part(pointed), part(later))) << "the model turns";
    EXPECT_EQ(read_file(dir.file("good/stderr.txt")).find("cannot load the item models"), std::string::npos);

    std::string err = read_file(dir.file("broken/stderr.txt"));
    const std::string warning = "l1gone.kv6: cannot load the item models";
    size_t at = err.find(warning);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(warning, at + warning.size()), std::string::npos) << "said once: " << err;
    EXPECT_EQ(picture_spread(broken, x, y, w, h), 0.0);
}

// A gold of the demo's frames: bright, with red well above blue.
bool gold(const std::string &png, int x, int y, int w, int h)
{
    PictureMean m = picture_mean_colour(png, x, y, w, h);
    return m.ok && m.r > 150 && m.r > m.b + 60;
}

std::string crop(const std::string &png, int x, int y, int w, int h)
{
    return png + "[" + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
           std::to_string(y) + "]";
}

TEST(CreationProgram, FramesMarkersAndTheQuestionBeforeBack)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/creation_frames_e2e.sh", VM_PROGRAM_PATH,
                                   VM_DEMO_DIR, dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 200);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    auto png = [&](const char *name) { return dir.file(name); };
    // The face preview's border, outside the preview's edge.
    EXPECT_TRUE(gold(png("face.png"), 326, 150, 4, 100));
    // The class list's frame, and the selection's bar on the first row.
    EXPECT_TRUE(gold(png("list.png"), 96, 150, 4, 100));
    EXPECT_TRUE(gold(png("list.png"), 100, 84, 4, 14));
    EXPECT_FALSE(gold(png("list.png"), 100, 108, 4, 14)) << "the second row is not selected";
    // A listed class: its plate over Save, and a word when a "+" is clicked.
    EXPECT_TRUE(gold(png("fixed.png"), 341, 430, 118, 1));
    EXPECT_TRUE(differ(crop(png("fixed.png"), 0, 0, 600, 16), crop(png("fixed-refused.png"), 0, 0, 600, 16)));
    EXPECT_FALSE(differ(crop(png("fixed.png"), 0, 60, 640, 360), crop(png("fixed-refused.png"), 0, 60, 640, 360)))
        << "the class itself does not change";
    // The marks of the two chosen advantages: a tick, not a flat square.
    for (int y : {63, 85}) {
        EXPECT_GT(picture_spread(png("marks.png"), 43, y, 12, 12), 0.05) << y;
        EXPECT_TRUE(gold(png("marks.png"), 43, y, 12, 12)) << y;
    }
    EXPECT_EQ(picture_spread(png("marks.png"), 44, 108, 10, 10), picture_spread(png("marks.png"), 44, 130, 10, 10))
        << "the third and fourth are not chosen";
    // The kit page: the preview's border, and the candidate described over
    // more than one line under it.
    EXPECT_TRUE(gold(png("kit.png"), 435, 100, 4, 100));
    EXPECT_GT(picture_spread(png("kit.png"), 440, 262, 180, 30), 0.01);
    // Back asked in its box over the page; No left the page as it was.
    EXPECT_TRUE(differ(crop(png("kit.png"), 190, 180, 240, 80), crop(png("sure.png"), 190, 180, 240, 80)));
    EXPECT_FALSE(differ(crop(png("kit.png"), 190, 180, 240, 80), crop(png("stayed.png"), 190, 180, 240, 80)));
    // Yes left it: the class choice led to the same list again.
    EXPECT_FALSE(differ(crop(png("list.png"), 90, 70, 460, 310), crop(png("list-again.png"), 90, 70, 460, 310)));
}

}  // namespace
