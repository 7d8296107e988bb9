// The real program, run as a player or a script would run it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exe_writer.h"
#include "support/ogg_damage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

// Runs the velmorane program as a child process and judges it by its exit code, its captured
// stdout and stderr, and the files it leaves behind. Tests hand run_velmorane a temporary home
// folder, the arguments and, where needed, environment settings. Those that need a damaged
// installation copy the demo folder, change one file in the copy and point --data at it, so the
// shared demo data stays as it was. A screenshot serves as evidence that the program got as far as
// a picture, and read_png_header lets the tests look at it without an image library.
static std::string expected_help()
{
    // The texts as the player reads them, first and last lines of each.
    return "usage: velmorane [-d install-dir] [options]\n";
}

enum Stream { NONE, OUT, ERR };

// The pairs "--bogus -h" and "-h --bogus" pin the order of parsing: the first argument that
// settles the matter wins, so the former is an error (2, stderr) and the latter plain help (0,
// stdout). Width 63 is refused here while other tests run at 64x64, which fixes the lower limit;
// 99999999999 does not fit in 32 bits and must be refused, not wrapped.
TEST(Program, CommandLineExitCodesAndWhereTheHelpGoes)
{
    TempDir home;
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        Stream help_on;
    } cases[] = {
        {{"--help"}, 0, OUT},
        {{"-h"}, 0, OUT},
        {{"--bogus", "-h"}, 2, ERR},
        {{"-h", "--bogus"}, 0, OUT},
        {{"--size", "63x480"}, 2, ERR},
        {{"--size", "100000x100000"}, 2, ERR},
        {{"--size", "99999999999x64"}, 2, ERR},
        {{"--race", "BR"}, 2, ERR},
        {{"--keys", "azerty"}, 2, ERR},
        {{"--screenshot"}, 2, ERR},
        {{"nonsense"}, 2, ERR},
    };
    for (const Case &c : cases) {
        std::string shown;
        for (const std::string &a : c.args) shown += a + " ";
        ProgramResult r = run_velmorane(c.args, home.path);
        EXPECT_EQ(r.exit_code, c.exit_code) << shown << "\n" << r.err;
        // The usage text must be on one stream and the other must stay empty, so that a script
        // reading stdout never gets help it did not ask for.
        const std::string &help = c.help_on == OUT ? r.out : r.err;
        const std::string &other = c.help_on == OUT ? r.err : r.out;
        // rfind with position 0 can match at the very start alone, which makes this a prefix test:
        // nothing may be printed ahead of the usage line.
        EXPECT_EQ(help.rfind(expected_help(), 0), 0u) << shown;
        // The leading newline ties the phrase to the start of a line, as the trailing one in the
        // next check ties its phrase to the end of a line.
        EXPECT_NE(help.find("\nAny key skips the intro;"), std::string::npos) << shown;
        EXPECT_NE(help.find("Esc options (End Game goes back to the title)\n"), std::string::npos) << shown;
        EXPECT_EQ(other, "") << shown;
    }
}

// A folder that has some, but not all, of what an installation needs.
static void make_partial_install(const std::string &root, bool exe, bool gamedata, bool levels)
{
    namespace fs = std::filesystem;
    if (exe) {
        std::vector<u8> stub = exe_write_mz_stub();
        write_file(root + "/GAME.EXE", std::string(stub.begin(), stub.end()));
    }
    // The folder has to come before LEVELS.TXT, which is written inside it; callers that ask for
    // levels therefore ask for gamedata too.
    if (gamedata) fs::create_directory(root + "/GAMEDATA");
    if (levels) write_file(root + "/GAMEDATA/LEVELS.TXT", "l1.kv6 A 0 N xxxx none 1500 xxxx 0 256 0 Title\n");
}

// A fatal start-up error also opens a modal message box, which would wait
// for a click forever on the X display; SDL's offscreen video driver gives
// the same OpenGL context and has no message boxes, so the program ends.
static const std::vector<std::string> NO_MESSAGE_BOXES{"SDL_VIDEO_DRIVER=offscreen"};

// A missing GAME.EXE and a missing GAMEDATA share one message, so three of the cases expect the
// same text. The last case has both and lacks just the level list, which must be named by itself.
TEST(Program, FoldersThatAreNotInstallationsAreRefused)
{
    TempDir home;
    struct Case {
        const char *name;
        bool exe, gamedata, levels;
        const char *missing;
    } cases[] = {
        {"empty", false, false, false, "GAME.EXE and GAMEDATA aren't"},
        {"no-exe", false, true, true, "GAME.EXE and GAMEDATA aren't"},
        {"no-gamedata", true, false, false, "GAME.EXE and GAMEDATA aren't"},
        {"no-levels", true, true, false, "GAMEDATA/LEVELS.TXT isn't"},
    };
    // The install folder is made anew inside the loop, so no file from an earlier case can
    // complete a later one.
    for (const Case &c : cases) {
        TempDir install;
        make_partial_install(install.path, c.exe, c.gamedata, c.levels);
        ProgramResult r = run_velmorane({"--data", install.path, "--no-intro"}, home.path, NO_MESSAGE_BOXES);
        EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("velmorane: '" + install.path + "' is not a Korvanath installation (" + c.missing +
                             " in it).\n"),
                  std::string::npos)
            << c.name << "\n" << r.err;
    }
    // A path that does not exist gets the same refusal; the reason in brackets is left unchecked
    // here.
    ProgramResult r = run_velmorane({"--data", "/nonexistent"}, home.path, NO_MESSAGE_BOXES);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("velmorane: '/nonexistent' is not a Korvanath installation"), std::string::npos) << r.err;
}

struct PngHeader {
    u32 width, height;
    int depth, colour_type;
};

// Returns false, with *h untouched, when the file is too short or does not begin as a PNG does;
// the chunk's checksum is not verified.
static bool read_png_header(const std::string &path, PngHeader *h)
{
    std::string d = read_file(path);
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. The size test comes first because the reads below go up to offset
    // 25.
    if (d.size() < 33 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || d.compare(12, 4, "IHDR") != 0) return false;
    // PNG stores numbers with the high byte first: 00 00 03 C0 gives 3 * 256 + 192 = 960. Each
    // char goes through u8 before it is widened, since where char is signed C0 would turn into
    // FFFFFFC0 and spoil the upper bytes.
    auto be32 = [&](size_t at) {
        return (u32)(u8)d[at] << 24 | (u32)(u8)d[at + 1] << 16 | (u32)(u8)d[at + 2] << 8 | (u8)d[at + 3];
    };
    h->width = be32(16);
    h->height = be32(20);
    h->depth = (u8)d[24];
    h->colour_type = (u8)d[25];
    return true;
}

TEST(Program, ScreenshotOfTheDemoIsAPngOfTheWindowsSize)
{
    TempDir home, out;
    struct Case {
        std::vector<std::string> args;
        u32 w, h;
    } cases[] = {
        {{"--no-intro"}, 1280, 960},
        {{"--size", "64x64"}, 64, 64},       // through the intro's place to the title
        {{"--no-intro", "--size", "320x200"}, 320, 200},
    };
    for (const Case &c : cases) {
        std::string png = out.file("shot.png");
        // The cases share one file name, so the previous picture is removed first; otherwise a run
        // that wrote nothing could pass on the old one.
        std::filesystem::remove(png);
        std::vector<std::string> args{"--data", VM_DEMO_DIR, "--screenshot", png};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramResult r = run_velmorane(args, home.path);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        PngHeader h;
        ASSERT_TRUE(read_png_header(png, &h));
        EXPECT_EQ(h.width, c.w);
        EXPECT_EQ(h.height, c.h);
        EXPECT_EQ(h.depth, 8);
        // Colour type 2 is plain RGB, with no palette and no alpha channel.
        EXPECT_EQ(h.colour_type, 2);
        // pngcheck reads the whole file, beyond the header fields tested above. It has to be
        // installed on the test machine: if the shell cannot find it, the result is not 0 and the
        // check fails.
        EXPECT_EQ(system(("pngcheck -q " + png).c_str()), 0);
    }
    // The installation folder may come from the environment instead.
    std::string png = out.file("env.png");
    // No --data is given here, so the demo folder can be found through KV_DATA_DIR alone.
    ProgramResult r = run_velmorane({"--no-intro", "--size", "64x64", "--screenshot", png}, home.path,
                                    {std::string("KV_DATA_DIR=") + VM_DEMO_DIR});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    PngHeader h;
    EXPECT_TRUE(read_png_header(png, &h));
}

TEST(Program, AScreenshotThatCannotBeWrittenIsAnError)
{
    TempDir home, out;
    // Two ways to fail: /dev/full can be opened but refuses the data with "no space left", while a
    // folder cannot be opened for writing at all. An error that shows up late, as data is flushed,
    // must count as well.
    for (std::string target : {std::string("/dev/full"), out.path}) {
        ProgramResult r = run_velmorane({"--data", VM_DEMO_DIR, "--no-intro", "--size", "64x64", "--screenshot", target},
                                        home.path);
        EXPECT_EQ(r.exit_code, 1) << target;
        EXPECT_NE(r.err.find("velmorane: cannot write " + target + "\n"), std::string::npos) << r.err;
    }
}

TEST(Program, ALevelThatCannotBeLoadedReturnsToTheTitle)
{
    TempDir home, out;
    std::string png = out.file("shot.png");
    ProgramResult r =
        run_velmorane({"--data", VM_DEMO_DIR, "--level", "nowhere.kv6", "--size", "64x64", "--screenshot", png},
                      home.path);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The text ends at the colon, leaving the cause that follows it free to vary.
    EXPECT_NE(r.err.find("velmorane: cannot load nowhere.kv6: "), std::string::npos) << r.err;
    PngHeader h;
    EXPECT_TRUE(read_png_header(png, &h));
}

TEST(Program, TheTitleMusicPlaysUnlessMuted)
{
    TempDir home, out;
    for (bool mute : {false, true}) {
        // Each run has its own sound file, so the one from the unmuted run cannot be mistaken for
        // output of the muted run.
        std::string raw = out.file(mute ? "muted.raw" : "sound.raw");
        std::vector<std::string> args{"--data", VM_DEMO_DIR, "--no-intro", "--size", "64x64", "--screenshot",
                                      out.file("shot.png")};
        if (mute) args.push_back("--mute");
        // SDL's disk driver writes the mixed sound to a file instead of playing it, so the test
        // needs no sound card and can inspect the samples.
        ProgramResult r = run_velmorane(args, home.path,
                                        {"SDL_AUDIO_DRIVER=disk", "SDL_AUDIO_DISK_OUTPUT_FILE=" + raw,
                                         "SDL_AUDIO_DISK_TIMESCALE=1"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        if (mute) {
            EXPECT_FALSE(std::filesystem::exists(raw)) << "--mute opened an audio device";
            continue;
        }
        // The title music was mixed: the output holds sound, not silence.
        std::string mixed = read_file(raw);
        ASSERT_GT(mixed.size(), 44100u) << r.err;
        size_t loud = 0;
        // Samples are read as signed 16-bit, low byte first: E9 03 is 1001 and counts as loud, E8
        // 03 is 1000 and does not. The i + 1 bound leaves out an odd last byte.
        for (size_t i = 0; i + 1 < mixed.size(); i += 2) {
            i16 v = (i16)((u8)mixed[i] | (u8)mixed[i + 1] << 8);
            if (v > 1000 || v < -1000) loud++;
        }
        EXPECT_GT(loud, 1000u);
    }
}

// A damaged title track is one warning naming it; the title still comes up.
// The first codebook's damage once took the program down on the audio thread
// when the looping music went back to the start.
TEST(Program, ADamagedTitleTrackIsOneWarning)
{
    namespace fs = std::filesystem;
    std::string bytes = read_file(VM_DEMO_DIR "/MUSIC/Track06.ogg");
    const std::vector<u8> track(bytes.begin(), bytes.end());
    // Each damage function starts from the same undamaged bytes, so the faults do not add up from
    // one run to the next.
    for (auto damage : {ogg_damage_comment_length, ogg_damage_vendor_length, ogg_damage_first_codebook}) {
        TempDir home, copy, out;
        fs::copy(VM_DEMO_DIR, copy.path, fs::copy_options::recursive);
        std::vector<u8> ogg = damage(track);
        write_file(copy.file("MUSIC/Track06.ogg"), std::string(ogg.begin(), ogg.end()));
        std::string png = out.file("shot.png");
        ProgramResult r = run_velmorane({"--data", copy.path, "--no-intro", "--size", "64x64", "--screenshot", png},
                                        home.path, {"SDL_AUDIO_DRIVER=dummy"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::string warning = "cannot play the title music (MUSIC/Track06.ogg: ";
        size_t at = r.err.find(warning);
        EXPECT_NE(at, std::string::npos) << r.err;
        // Searching again from one past the first match shows that the warning is not repeated.
        EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << r.err;
        PngHeader h;
        EXPECT_TRUE(read_png_header(png, &h));
    }
}

// LEVELS.TXT from another editor: a byte-order mark is no fault, a line
// that is no entry is told by its number and skipped, and a list with no
// entries at all says so; the title comes up each time.
TEST(Program, LevelsTxtLinesThatAreNoEntryAreToldAndSkipped)
{
    namespace fs = std::filesystem;
    const std::string levels = read_file(VM_DEMO_DIR "/GAMEDATA/LEVELS.TXT");
    struct Case {
        const char *what;
        std::string text;
        const char *said;
    } cases[] = {
        {"a mark and a damaged first line", "\xEF\xBB\xBF" "garbled \x01 line\n" + levels,
         "[warn] LEVELS.TXT: line 1 is not a level entry: skipped\n"},
        {"no entries", "\n", "[warn] LEVELS.TXT lists no levels: they are entered by file name only\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home, copy, out;
        fs::copy(VM_DEMO_DIR, copy.path, fs::copy_options::recursive);
        write_file(copy.file("GAMEDATA/LEVELS.TXT"), c.text);
        std::string png = out.file("shot.png");
        ProgramResult r = run_velmorane({"--data", copy.path, "--no-intro", "--size", "64x64", "--screenshot", png},
                                        home.path, {"SDL_AUDIO_DRIVER=dummy"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // The prefix "[warn] " is 7 characters long, so at + 7 is where the file name stands
        // inside the expected message. Requiring the first mention to be there, and none after the
        // message, also proves that the byte-order mark drew no complaint.
        size_t at = r.err.find(c.said);
        EXPECT_NE(at, std::string::npos) << r.err;
        // The one message about the file.
        EXPECT_EQ(r.err.find("LEVELS.TXT"), at + 7) << r.err;
        EXPECT_EQ(r.err.find("LEVELS.TXT", at + strlen(c.said)), std::string::npos) << r.err;
    }
}

// An intro whose frames are damaged past its header stops with one warning
// that names the file and the fault.
TEST(Program, ADamagedIntroIsNamedWithItsFault)
{
    namespace fs = std::filesystem;
    TempDir home, copy, out;
    fs::copy(VM_DEMO_DIR, copy.path, fs::copy_options::recursive);
    std::string video = read_file(copy.file("VIDEOS/STORY.SMK"));
    // Makes sure that the overwriting below, which starts at byte 30000, spoils more than 30000
    // bytes and leaves the start of the file whole.
    ASSERT_GT(video.size(), 60000u);
    for (size_t i = 30000; i < video.size(); i++) video[i] = '\xFF';
    write_file(copy.file("VIDEOS/STORY.SMK"), video);
    ProgramResult r = run_velmorane({"--data", copy.path, "--size", "320x240", "--screenshot", out.file("shot.png")},
                                    home.path, {"SDL_AUDIO_DRIVER=dummy"});
    // A broken intro is not fatal: the program still takes its screenshot and ends with 0.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string said = "[warn] VIDEOS/STORY.SMK: malformed data\n";
    size_t at = r.err.find(said);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("STORY.SMK", at + said.size()), std::string::npos) << r.err;
}

TEST(Program, TheIntroVideoComesBeforeTheTitle)
{
    TempDir home, out;
    std::string intro = out.file("intro.png"), title = out.file("title.png");
    // The two runs use the same size and differ, apart from the output file, in --no-intro alone,
    // so a difference between the pictures comes from the intro and not from the dimensions.
    ProgramResult a = run_velmorane({"--data", VM_DEMO_DIR, "--size", "320x240", "--screenshot", intro}, home.path);
    ProgramResult b =
        run_velmorane({"--data", VM_DEMO_DIR, "--no-intro", "--size", "320x240", "--screenshot", title}, home.path);
    ASSERT_EQ(a.exit_code, 0) << a.err;
    ASSERT_EQ(b.exit_code, 0) << b.err;
    // Three seconds in, the intro is still running: its picture is not the title's.
    EXPECT_EQ(a.err.find("VIDEOS/STORY.SMK"), std::string::npos) << a.err;
    EXPECT_NE(read_file(intro), read_file(title));
}
