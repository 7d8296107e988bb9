/*
 * Runs command lines through the options parser and compares the verdict, the filled fields and
 * the two help texts with what is expected. The parsing tests go through one helper, which stores
 * the arguments for the life of the program, resets the options to their defaults and then parses
 * over them. The order matters because a parse changes only what the command line names. The help
 * texts are checked on their own, without a parse.
 */
#include "frontend/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The options point into the argument strings, so these live as long as the
// test that parsed them.
static std::vector<std::vector<std::string>> g_kept_arguments;

static OptionsResult parse(AppOptions *o, std::vector<std::string> args, const char *env = nullptr)
{
    // The program's name takes slot 0, as in a real argv, so {"--help"} arrives as two arguments.
    args.insert(args.begin(), "velmorane");
    // Growing the outer vector moves the inner ones, which leaves their strings where they are, so
    // pointers from earlier parses stay good.
    std::vector<std::string> &kept = g_kept_arguments.emplace_back(std::move(args));
    std::vector<char *> argv;
    for (std::string &a : kept) argv.push_back(a.data());
    // Without this reset a reused AppOptions would carry values over from the parse before.
    options_default(o, env);
    return options_parse(o, (int)argv.size(), argv.data());
}

TEST(Options, ResultOfEveryKindOfCommandLine)
{
    // Each side of a size may run from 64 to 16384 inclusive: 63 and 16385 fail while both ends
    // pass.
    struct Case {
        std::vector<std::string> args;
        OptionsResult result;
    } cases[] = {
        {{}, OPTIONS_RUN},
        {{"--help"}, OPTIONS_HELP},
        {{"-h", "--no-intro"}, OPTIONS_HELP},
        {{"--bogus", "-h"}, OPTIONS_BAD},         // the parse stops at the bad option
        {{"-h", "--bogus"}, OPTIONS_HELP},        // help was wanted before it
        {{"--race", "BR"}, OPTIONS_BAD},          // exactly as written
        {{"--race", "wd"}, OPTIONS_RUN},
        {{"--keys", "Modern"}, OPTIONS_BAD},
        {{"--keys", "original"}, OPTIONS_RUN},
        {{"--size", "63x480"}, OPTIONS_BAD},
        {{"--size", "640x63"}, OPTIONS_BAD},
        {{"--size", "640"}, OPTIONS_BAD},
        {{"--size", "64x64"}, OPTIONS_RUN},
        {{"--size", "16384x16384"}, OPTIONS_RUN},
        {{"--size", "16385x64"}, OPTIONS_BAD},          // above what a window may be
        {{"--size", "100000x100000"}, OPTIONS_BAD},
        {{"--size", "99999999999x64"}, OPTIONS_BAD},     // would overflow an int
        {{"--size", "64x18446744073709551617"}, OPTIONS_BAD},
        {{"--size", "-640x480"}, OPTIONS_BAD},
        {{"--size", "640x480x2"}, OPTIONS_BAD},
        {{"--level"}, OPTIONS_BAD},               // a value is needed
        {{"-h", "--screenshot"}, OPTIONS_HELP},
        {{"--NO-INTRO"}, OPTIONS_BAD},            // options are case-sensitive
        {{"-d", "/x", "--data", "/y", "--level", "l1.kv6", "--mute"}, OPTIONS_RUN},
    };
    for (const Case &c : cases) {
        AppOptions o;
        std::string shown;
        for (const std::string &a : c.args) shown += a + " ";
        EXPECT_EQ(parse(&o, c.args), c.result) << shown;
    }
}

TEST(Options, ValuesLandInTheirFields)
{
    AppOptions o;
    ASSERT_EQ(parse(&o, {"--size", "800x600", "--keys", "original", "--race", "dk", "--level-up", "7", "--name",
                         "Ysolde", "--female", "--no-monsters", "--saves", "/s", "--spells", "all", "--give", "9,22"},
                    "/from-env"),
              OPTIONS_RUN);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    // Tells a layout named on the command line from the default one; it is 0 again after the
    // second parse, which has no --keys.
    EXPECT_EQ(o.keys_given, 1);
    EXPECT_EQ(o.original_layout, 1);
    EXPECT_STREQ(o.race, "dk");
    EXPECT_EQ(o.level_up, 7);
    EXPECT_STREQ(o.name, "Ysolde");
    EXPECT_EQ(o.female, 1);
    EXPECT_EQ(o.no_monsters, 1);
    EXPECT_STREQ(o.saves, "/s");
    EXPECT_STREQ(o.spells, "all");
    // The list stays as typed; parsing does not split it at the comma.
    EXPECT_STREQ(o.give, "9,22");
    EXPECT_STREQ(o.data_dir, "/from-env");

    // Same object, same environment: --data wins over the environment's directory, and the size
    // falls back from 800x600 to the default.
    ASSERT_EQ(parse(&o, {"--data", "/given"}, "/from-env"), OPTIONS_RUN);
    EXPECT_STREQ(o.data_dir, "/given");
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 960);
    EXPECT_EQ(o.keys_given, 0);
}

TEST(Options, UsageAndKeyHelpEndInNewlinesAndHoldTheirBlankLine)
{
    std::string usage = options_usage_text(), keys = options_key_help_text();
    // An rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(usage.rfind("usage: velmorane [-d install-dir] [options]\n", 0), 0u);
    EXPECT_NE(usage.find("(for testing)\n\nAny key skips the intro;"), std::string::npos);
    EXPECT_EQ(keys.rfind("F12 opens the spell book:", 0), 0u);
    EXPECT_EQ(usage.back(), '\n');
    EXPECT_EQ(keys.back(), '\n');
    // These totals change with every line added to or taken from either text.
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 35);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '\n'), 30);
}
