/*
 * Checks the talk system from its smallest parts up to whole conversations. Name hashing,
 * conditions, action parsing and the choice of talk files are tested from tables of cases. A
 * conversation then starts from two parsed tables: the control table picks the opening line by
 * condition or by visit count, and the text table holds the lines and the replies to them.
 * Choosing a reply moves the conversation on, returns its actions and may set a story variable;
 * the variables and visit counts outlive the conversation and steer the next one. The last part
 * plays scripted visits on the demo data and compares a full transcript.
 */
#include "world/dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"
#include "fs/vfs.h"
#include "gamedata/creatures.h"
#include "gamedata/kva.h"
#include "kva_writer.h"
#include "talktable_writer.h"
#include "support/temp_dir.h"
#include "world/talk.h"

// The position of a code is the creature number that parsed actions carry, so the order matters:
// sk is 1 and ms is 15 in the cases below.
static const CreatureCodes CODES = {{"sc", "sk", "mw", "ch", "bt", "gs", "vg", "rw", "fi", "fw", "wt", "cl", "ag", "nh",
                                     "hk", "ms"}};

struct DialogueTest : ::testing::Test {
    Arena arena;
    // The parentheses zero the variables, so a test starts with no globals, speakers or visits.
    std::unique_ptr<StoryVars> vars{new StoryVars()};
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    // The written text is gone once this returns, so callers rely on the parsed table keeping no
    // pointer into it. The arena must outlive the table. The status check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    TalkTable table(const std::vector<DemoTalkRow> &rows)
    {
        std::string text = talktable_write(rows);
        TalkTable t{};
        EXPECT_EQ(talktable_parse(text.data(), text.size(), &arena, &t), STATUS_OK);
        return t;
    }
};

TEST(ScriptNameHash, SkipsBlanksAndOneAmpersandAndFoldsCase)
{
    // Each character shifts the sum four bits left and adds its upper case code: 0x41 becomes
    // 0x410, and adding 0x42 gives 0x452.
    const u32 ab = ((u32)'A' << 4) + 'B';
    struct Case {
        const char *name;
        u32 hash;
    } cases[] = {
        {"", 0}, {"&", 0}, {"A", 'A'}, {"ab", ab}, {"&aB", ab}, {"  &AB", ab}, {"ab cd", ab}, {"&&a", ((u32)'&' << 4) + 'A'},
    };
    for (const Case &c : cases) EXPECT_EQ(script_name_hash(c.name), c.hash) << c.name;
    // Past eight characters the first ones rotate round the word and carry.
    EXPECT_EQ(script_name_hash("ABCDEFGHI"), 0x6789ac0eu);
    EXPECT_EQ(script_name_hash("abcdefghi"), 0x6789ac0eu);
}

TEST_F(DialogueTest, ConditionsReadLocalsBeforeGlobalsLeftToRight)
{
    story_var_set(vars.get(), "Brusk", 1);
    story_var_set(vars.get(), "Ulva", 0);
    story_var_set(vars.get(), "Three", 3);
    story_var_set(vars.get(), "Shadowed", 1);
    // The condition holds because the unknown Mine counts as 0 and Shadowed is 1. The row names
    // just the letter X, and the conversation opens at X0001.
    TalkTable control = table({{"", "talkcheck"}, {"", "not &Mine and &Shadowed", "X"}, {""}});
    TalkTable text = table({{"", "X0001", "hello"}});
    Conversation c;
    ASSERT_EQ(dialogue_start(&c, vars.get(), &CODES, &control, &text, 42, -1, nullptr, nullptr, 0), DIALOGUE_OPEN);
    // Mine became a local of 0; Shadowed is a global, not declared again.
    ASSERT_GE(c.speaker_slot, 0);
    // Mine is the speaker's first local. Giving it 5 makes "&Mine" true below, as a value need not
    // be 1 to count as true.
    vars->speakers[c.speaker_slot].locals[0].value = 5;
    struct Case {
        const char *text;
        bool result;
    } cases[] = {
        {"", true},
        {"true", true},
        {"&Brusk", true},
        {"&Three", true},
        {"&Ulva", false},
        {"&Unknown", false},
        {"not &Brusk and &Ulva", false},
        {"not &Ulva and &Brusk", true},
        {"not not &Brusk", true},
        {"&Ulva or &Brusk", true},
        {"&Brusk or &Ulva and &Ulva", false},  // no precedence: (Brusk or Ulva) and Ulva
        {"Brusk", true},                       // a bare name is ignored
        {"Ulva", true},
        {"&Mine", true},  // the speaker's local
        {"NOT &brusk", false},
        {"&Ulva OR TRUE", true},
    };
    for (const Case &k : cases) EXPECT_EQ(dialogue_condition(&c, k.text), k.result) << k.text;
}

TEST(DialogueActions, SplitAtTheWordAndParseArguments)
{
    // Expected actions list kind, arg, value and creature. For a summon or command with a creature
    // code, arg and creature both hold the code's number and value the number after it; -1 stands
    // for no creature.
    struct Case {
        const char *text;
        std::vector<DialogueAction> actions;
    } cases[] = {
        {"", {}},
        {"KILL AND TELEPORT_2", {{DLG_ACT_KILL, 0, 0, -1}, {DLG_ACT_TELEPORT, 2, 0, -1}}},
        {"kill and put_33", {{DLG_ACT_KILL, 0, 0, -1}, {DLG_ACT_PUT, 33, 0, -1}}},
        {"MONSTERWANDER", {{DLG_ACT_COMMAND, 14, 14, -1}}},
        {"MONSTERATTACK AND MONSTERSEEK AND MONSTERFLEE AND MONSTERWAIT",
         {{DLG_ACT_COMMAND, 8, 8, -1}, {DLG_ACT_COMMAND, 8, 8, -1}, {DLG_ACT_COMMAND, 14, 14, -1},
          {DLG_ACT_COMMAND, 13, 13, -1}}},
        {"COMMAND_sk_13", {{DLG_ACT_COMMAND, 1, 13, 1}}},
        {"COMMANDALL MS 14", {{DLG_ACT_COMMANDALL, 15, 14, 15}}},
        {"SUMMON_sk_2 AND MONSTERLEAD", {{DLG_ACT_SUMMON, 1, 2, 1}}},
        {"SUMMON_zz_2", {{DLG_ACT_SUMMON, -1, 2, -1}}},
        {"MONSTERRALLY AND MONSTERRALLY_7", {{DLG_ACT_MONSTERRALLY, 4, 0, -1}, {DLG_ACT_MONSTERRALLY, 7, 0, -1}}},
        {"TAKE_32_10000 AND DROP_34", {{DLG_ACT_TAKE, 32, 10000, -1}, {DLG_ACT_DROP, 34, 0, -1}}},
        {"DROPREADYWEAPON AND HEALTHHALF AND PCTEAM",
         {{DLG_ACT_DROPREADYWEAPON, 0, 0, -1}, {DLG_ACT_HEALTHHALF, 0, 0, -1}, {DLG_ACT_PCTEAM, 0, 0, -1}}},
        {"DIALOGLINK_6 AND ENDFRAME_1058", {{DLG_ACT_DIALOGLINK, 6, 0, -1}, {DLG_ACT_ENDFRAME, 1058, 0, -1}}},
        {"PCATTACK AND PAINSFX AND MONSTERGUARD AND DANCE_3", {}},
        {"TELEPORT_-1", {{DLG_ACT_TELEPORT, -1, 0, -1}}},
        {"STAND AND DELIVER AND KILL", {{DLG_ACT_KILL, 0, 0, -1}}},
    };
    for (const Case &c : cases) {
        DialogueAction out[8];
        u32 n = dialogue_parse_actions(c.text, &CODES, out, 8, nullptr);
        ASSERT_EQ(n, c.actions.size()) << c.text;
        for (u32 i = 0; i < n; i++) {
            EXPECT_EQ(out[i].kind, c.actions[i].kind) << c.text << " #" << i;
            EXPECT_EQ(out[i].arg, c.actions[i].arg) << c.text << " #" << i;
            EXPECT_EQ(out[i].value, c.actions[i].value) << c.text << " #" << i;
            EXPECT_EQ(out[i].creature, c.actions[i].creature) << c.text << " #" << i;
        }
    }
    DialogueAction two[2];
    // The result counts the actions stored, not those found: three in the text and room for two
    // gives 2.
    EXPECT_EQ(dialogue_parse_actions("KILL AND KILL AND KILL", &CODES, two, 2, nullptr), 2u);
    EXPECT_EQ(dialogue_parse_actions("SUMMON_sk_2", nullptr, two, 2, nullptr), 1u);
    EXPECT_EQ(two[0].creature, -1);  // no codes known
}

// Separators in odd places lose no action, a creature code is never read
// out of the next action's "AND", and a number too big for 32 bits refuses
// its action with a warning that names the talk file.
TEST(DialogueActions, OddSeparatorsCodesAtTheEndAndNumbersThatDoNotFit)
{
    // "an" begins the word "AND", which makes it the code most easily misread. "SUMMON AND KILL"
    // must keep -1, while "SUMMON_an_1" must still find number 3.
    CreatureCodes codes = CODES;
    snprintf(codes.codes[3], sizeof codes.codes[3], "an");
    struct Case {
        const char *text;
        std::vector<DialogueAction> actions;
        bool warned;
    } cases[] = {
        {"KILL_AND_TAKE_3", {{DLG_ACT_KILL, 0, 0, -1}, {DLG_ACT_TAKE, 3, 0, -1}}, false},
        {"AND KILL", {{DLG_ACT_KILL, 0, 0, -1}}, false},
        {"KILL AND AND DROP_2 AND", {{DLG_ACT_KILL, 0, 0, -1}, {DLG_ACT_DROP, 2, 0, -1}}, false},
        {"SUMMON AND KILL", {{DLG_ACT_SUMMON, -1, 0, -1}, {DLG_ACT_KILL, 0, 0, -1}}, false},
        {"SUMMON_an_1", {{DLG_ACT_SUMMON, 3, 1, 3}}, false},
        {"SUMMON_sk_99999999999", {}, true},
        {"TAKE_32_99999999999999999999 AND KILL", {{DLG_ACT_KILL, 0, 0, -1}}, true},
        {"TELEPORT_2147483648", {}, true},
        {"TELEPORT_2147483647 AND TELEPORT_-2147483648",
         {{DLG_ACT_TELEPORT, INT32_MAX, 0, -1}, {DLG_ACT_TELEPORT, INT32_MIN, 0, -1}}, false},
    };
    for (const Case &c : cases) {
        DialogueAction out[8];
        testing::internal::CaptureStderr();
        u32 n = dialogue_parse_actions(c.text, &codes, out, 8, "kepM.txt");
        // The capture has to end before the ASSERT below: a failed ASSERT returns at once and
        // would leave the error stream captured for later tests.
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(n, c.actions.size()) << c.text;
        for (u32 i = 0; i < n; i++) {
            EXPECT_EQ(out[i].kind, c.actions[i].kind) << c.text << " #" << i;
            EXPECT_EQ(out[i].arg, c.actions[i].arg) << c.text << " #" << i;
            EXPECT_EQ(out[i].value, c.actions[i].value) << c.text << " #" << i;
            EXPECT_EQ(out[i].creature, c.actions[i].creature) << c.text << " #" << i;
        }
        EXPECT_EQ(err.find("kepM.txt") != std::string::npos, c.warned) << c.text << ": " << err;
    }
}

TEST(DialogueTalkFiles, SpeakerPrefixFourthCharacterAndSex)
{
    // The results below are indexes into this list, and count limits how much of it is searched.
    // "kepT.dat" comes after "kepT.txt" but does not replace it, because the extension has to
    // match too.
    const char *names[] = {"kepT.txt", "kepB.txt", "KEPM.TXT", "kepF.txt", "kep.txt", "kepT.dat", "ke.txt", "sk1T.txt"};
    struct Case {
        const char *speaker;
        u8 female;
        u32 count;
        i32 text, table;
    } cases[] = {
        {"kep", 0, 8, 2, 0},  // the last of B and M wins
        {"kep", 1, 8, 3, 0},
        {"KEP", 0, 2, 1, 0},
        {"sk1", 0, 8, -1, 7},
        {"zz1", 0, 8, -1, -1},
    };
    for (const Case &c : cases) {
        // The 99s show that both results are written even when nothing is found, as -1.
        i32 text = 99, table = 99;
        dialogue_find_talk_files(names, c.count, c.speaker, c.female, &text, &table);
        EXPECT_EQ(text, c.text) << c.speaker << (int)c.female;
        EXPECT_EQ(table, c.table) << c.speaker << (int)c.female;
    }
}

TEST(StoryVars, GlobalsStopAt256AndSpeakerZeroKeepsNoLocals)
{
    std::unique_ptr<StoryVars> v(new StoryVars());
    dialogue_vars_clear(v.get());
    // The names are set with an ampersand and read back without one, which the hash treats as the
    // same name.
    for (u32 i = 0; i < STORY_GLOBALS; i++) ASSERT_TRUE(story_var_set(v.get(), ("&V" + std::to_string(i)).c_str(), 1));
    // A full table refuses a new name and says so, and reading that name then gives 0, as for any
    // name that was never set.
    EXPECT_FALSE(story_var_set(v.get(), "Extra", 1));
    EXPECT_EQ(story_var_get(v.get(), "Extra"), 0);
    EXPECT_EQ(story_var_get(v.get(), "V255"), 1);
    EXPECT_EQ(v->global_count, 256);

    Arena arena;
    arena_init(&arena, 0);
    // The first row that holds decides: A once the speaker knows Secret, otherwise B, whose
    // condition is always true.
    std::string ctl = talktable_write({{"", "talkcheck"}, {"", "&Secret", "A"}, {"", "true", "B"}, {""}});
    std::string txt = talktable_write({{"", "A0001", "You know."}, {"", "B0001", "Hello."},
                                       {"", "B0001a", "", "B0001", "", "", "", "Tell me.", "end", "", "Secret"}});
    TalkTable control{}, text{};
    ASSERT_EQ(talktable_parse(ctl.data(), ctl.size(), &arena, &control), STATUS_OK);
    ASSERT_EQ(talktable_parse(txt.data(), txt.size(), &arena, &text), STATUS_OK);
    std::unique_ptr<StoryVars> s(new StoryVars());
    Conversation c;
    DialogueAction acts[8];
    // A real speaker learns its secret as a local; another speaker does not know it.
    ASSERT_EQ(dialogue_start(&c, s.get(), &CODES, &control, &text, 7, -1, nullptr, nullptr, 0), DIALOGUE_OPEN);
    EXPECT_STREQ(dialogue_node_text(&c), "Hello.");
    dialogue_choose(&c, 0, nullptr, acts, 8);
    // Reading through story_var_get sees the globals, so 0 here shows that the secret went to
    // speaker 7 alone. The restart below proves it was stored, as it opens at A.
    EXPECT_EQ(story_var_get(s.get(), "Secret"), 0);
    ASSERT_EQ(dialogue_start(&c, s.get(), &CODES, &control, &text, 7, -1, nullptr, nullptr, 0), DIALOGUE_OPEN);
    EXPECT_STREQ(dialogue_node_text(&c), "You know.");
    ASSERT_EQ(dialogue_start(&c, s.get(), &CODES, &control, &text, 8, -1, nullptr, nullptr, 0), DIALOGUE_OPEN);
    EXPECT_STREQ(dialogue_node_text(&c), "Hello.");
    // Speaker id 0 never takes a slot (0 marks a free one): its variable is a global.
    ASSERT_EQ(dialogue_start(&c, s.get(), &CODES, &control, &text, 0, -1, nullptr, nullptr, 0), DIALOGUE_OPEN);
    EXPECT_EQ(c.speaker_slot, -1);
    dialogue_choose(&c, 0, nullptr, acts, 8);
    EXPECT_EQ(story_var_get(s.get(), "Secret"), 1);
    for (const StorySpeaker &sp : s->speakers) EXPECT_NE(sp.id == 0 && sp.locals[0].hash != 0, true);
    // With every slot taken the last one is shared.
    for (u32 i = 0; i < STORY_SPEAKERS; i++) s->speakers[i].id = 1000 + (i32)i;
    dialogue_start(&c, s.get(), &CODES, &control, &text, 5, -1, nullptr, nullptr, 0);
    EXPECT_EQ(c.speaker_slot, (i32)STORY_SPEAKERS - 1);
    arena_free(&arena);
}

TEST_F(DialogueTest, OneLineAnswersVisitsAndHistory)
{
    // A talktable row is picked by the visit count instead of a condition, and it names a full
    // line id.
    TalkTable control = table({{"", "talktable"}, {"", "v1", "A0001"}, {"", "v2", "Q0002"}, {"", "v3", "L0003"}, {""}});
    TalkTable text = table({
        {"", "A0001", "  \"[[Go away, please.]]\""},
        {"", "Q0002", "[[Not you again.]]"},
        {"", "L0003", "Loop."},
        {"", "L0003a", "", "L0003", "", "", "", "Again.", "L0003"},
        {"", "L0003b", "", "L0003", "&Never", "", "", "Hidden.", "end"},
    });
    const char *expected[] = {"Go away, please.", "Not you again.", nullptr, nullptr};
    for (u32 visit = 0; visit < 4; visit++) {
        Conversation c;
        char reply[64] = "x";
        // The conversation is new on each visit, and the count that moves it on lives in vars at
        // index 4. It stops at 3, the number of rows, so visits three and four read the same.
        DialogueStart r = dialogue_start(&c, vars.get(), &CODES, &control, &text, 3, 4, nullptr, reply, sizeof reply);
        if (expected[visit]) {
            EXPECT_EQ(r, DIALOGUE_ONE_LINE) << visit;
            EXPECT_STREQ(reply, expected[visit]) << visit;
            continue;
        }
        // The third and every later visit open at the third row.
        ASSERT_EQ(r, DIALOGUE_OPEN) << visit;
        EXPECT_EQ(vars->visits[4], 3);
        ASSERT_EQ(c.choice_count, 1);  // the hidden reply's condition fails
        EXPECT_STREQ(dialogue_choice_text(&c, 0), "Again.");
        // A choice past the end gives an empty string, not null, so callers can print it.
        EXPECT_STREQ(dialogue_choice_text(&c, 1), "");
        DialogueAction acts[8];
        // Each choice adds two lines, the reply and then the line it leads to. That is why "Loop."
        // is the newest at 63 and "Again." lies just below it.
        for (int i = 0; i < 40; i++) dialogue_choose(&c, 0, nullptr, acts, 8);
        // 1 + 40 x 2 lines: the 64 newest are kept.
        EXPECT_EQ(c.history_count, 64);
        EXPECT_EQ(c.history_newest, 63);
        EXPECT_STREQ(c.history[63], "Loop.");
        EXPECT_STREQ(c.history[62], "Again.");
        // A pick outside the offered choices returns no actions.
        EXPECT_EQ(dialogue_choose(&c, 5, nullptr, acts, 8), 0u);
    }
}

// A talk whose tables cannot be read says so, naming the speaker, the entry
// and the fault, where a speaker with no tables at all says nothing.
TEST(TalkSession, ADamagedTableIsNamedAndAMissingOneIsSilent)
{
    std::string good = talktable_write({{"", "talktable"}, {"", "v1", "A0001"}});
    std::string text = talktable_write({{"", "A0001", "[[Hello.]]"}});
    std::string junk = "\x13\x07garbled\tbytes\n\xff\xfe\n";
    auto bytes = [](const std::string &s) { return std::vector<u8>(s.begin(), s.end()); };
    struct Case {
        const char *what;
        std::string control;
        const char *speaker;
        DialogueStart result;
        const char *reply;
    } cases[] = {
        {"good tables", good, "kep", DIALOGUE_ONE_LINE, "Hello."},
        {"a control table with no header", junk, "kep", DIALOGUE_DAMAGED,
         "cannot talk to kep: TXT.KVA: kepT.txt: malformed data"},
        {"a speaker without tables", good, "zz1", DIALOGUE_NOTHING, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> archive =
            kva_write(0x100, {{"kepT.txt", 0, bytes(c.control), true}, {"kepM.txt", 0, bytes(text), false}});
        ReadStream *stream = nullptr;
        ASSERT_EQ(stream_open_memory(archive.data(), archive.size(), &stream), STATUS_OK);
        KvaArchive *txt = nullptr;
        ASSERT_EQ(kva_open(stream, &txt), STATUS_OK);
        std::unique_ptr<StoryVars> vars{new StoryVars()};
        TalkSpeaker who{};
        snprintf(who.name, sizeof who.name, "%s", c.speaker);
        // 0 is a valid creature number, so a speaker without a creature has to be marked with -1.
        who.creature_code = -1;
        TalkSession session{};
        RngState rng{};
        // The filler text shows that reply is overwritten with an empty string when there is
        // nothing to say.
        char reply[128] = "x";
        EXPECT_EQ(talk_session_start(&session, txt, vars.get(), &CODES, &who, 30, 0, &rng, reply, sizeof reply),
                  c.result);
        EXPECT_STREQ(reply, c.reply);
        // None of the three results leaves a session open, not even a spoken single line. Ending
        // such a session is still allowed, and it is done before its archive is closed.
        EXPECT_EQ(session.open, 0);
        talk_session_end(&session);
        kva_close(txt);
    }
}

TEST(StoryFlags, InventoryAndSex)
{
    std::unique_ptr<StoryVars> v(new StoryVars());
    auto has = [](void *, const char *base, i32) { return strcmp(base, "Dagger") == 0; };
    // The callback owns up to a dagger and nothing else, and the 1 selects female. Each flag with
    // an opposite gets both values written, so Armor 0 comes with NotArmor 1.
    story_vars_from_inventory(v.get(), 1, has, nullptr);
    struct Case {
        const char *name;
        i32 value;
    } cases[] = {{"Dagger", 1}, {"WarAxe", 0}, {"Galdren", 0}, {"NotGaldren", 1}, {"Armor", 0},
                 {"NotArmor", 1}, {"PCFemale", 1}, {"PCMale", 0}, {"SkelServe", 0}};
    for (const Case &c : cases) EXPECT_EQ(story_var_get(v.get(), c.name), c.value) << c.name;
    story_var_set(v.get(), "Dagger", 0);
    // Without a callback nothing is held, so Dagger keeps the 0 set above, while the sex flags are
    // written anew for a male player. The second pass updates the same names and adds none.
    story_vars_from_inventory(v.get(), 0, nullptr, nullptr);
    EXPECT_EQ(story_var_get(v.get(), "Dagger"), 0);
    EXPECT_EQ(story_var_get(v.get(), "PCMale"), 1);
    EXPECT_EQ(v->global_count, 25);  // 22 named rows and 3 more flags, each added once
}

// "Armor" needs all six pieces, in their three pairs; one missing piece
// leaves it unset and "NotArmor" set.
TEST(StoryFlags, TheArmourIsAllSixPieces)
{
    static const char *const SUIT[] = {"Helmet", "Cuirass", "Gauntlets", "Greaves", "Boots", "Round Shield"};
    // -1 matches no piece, so the first round has the whole suit. The other six rounds each take
    // one piece away.
    for (i32 missing = -1; missing < 6; missing++) {
        std::unique_ptr<StoryVars> v(new StoryVars());
        auto has = [](void *user, const char *base, i32) {
            i32 gone = *(i32 *)user;
            // The lambda has to convert to a plain function pointer, so it captures nothing: SUIT
            // is static and the missing piece comes in through user.
            for (i32 k = 0; k < 6; k++)
                if (strcmp(base, SUIT[k]) == 0) return k != gone;
            return false;
        };
        story_vars_from_inventory(v.get(), 0, has, &missing);
        EXPECT_EQ(story_var_get(v.get(), "Armor"), missing < 0 ? 1 : 0) << missing;
        EXPECT_EQ(story_var_get(v.get(), "NotArmor"), missing < 0 ? 0 : 1) << missing;
    }
}

// ------------------------------------------------ the demo's conversations

static std::string action_text(const DialogueAction &a)
{
    // The list is indexed by action kind, so its order must follow the DLG_ACT_ values. A new kind
    // needs a name here and a higher limit below, or it prints as "?".
    static const char *const names[] = {"DROPREADYWEAPON", "COMMAND", "MONSTERRALLY", "HEALTHHALF", "KILL",
                                        "PCTEAM",          "?",       "SUMMON",       "COMMANDALL", "PUT",
                                        "DROP",            "TAKE",    "DIALOGLINK",   "ENDFRAME",   "TELEPORT"};
    return std::string("  ! ") + (a.kind < 15 ? names[a.kind] : "?") + " " + std::to_string(a.arg) + " " +
           std::to_string(a.value) + " " + std::to_string(a.creature);
}

struct DemoTalk : ::testing::Test {
    Vfs vfs{};
    KvaArchive *txt = nullptr;
    TalkCodes codes{};
    std::unique_ptr<StoryVars> vars{new StoryVars()};
    TalkSession session{};
    // One generator runs through all visits of a test, so adding, removing or reordering visits
    // changes later random picks and with them the expected transcript.
    RngState rng = 12345;
    std::vector<std::string> transcript;

    void SetUp() override
    {
        vfs_init(&vfs);
        ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
        ASSERT_EQ(kva_open_path(&vfs, "GAMEDATA/TXT.KVA", &txt), STATUS_OK);
        std::string exe = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
        Arena arena;
        arena_init(&arena, 0);
        GameExe image;
        ASSERT_EQ(gx_load_le((const u8 *)exe.data(), exe.size(), &arena, &image), STATUS_OK);
        CreatureTable creatures;
        Status st = gx_read_creature_table((const u8 *)exe.data(), exe.size(), &image, &creatures);
        // The arena goes before the status is checked, so a failed read does not leak it. The
        // creature table is used afterwards and must hold nothing from the image.
        arena_free(&arena);
        ASSERT_EQ(st, STATUS_OK);
        // The codes come from the executable's creature table first. The archive's file names then
        // add the stage variants, such as sk1 for sk.
        talk_codes_from_creatures(&codes, &creatures);
        std::vector<const char *> names;
        for (u32 i = 0; i < txt->entry_count; i++) names.push_back(txt->entries[i].name);
        talk_codes_stage_variants(&codes, names.data(), (u32)names.size());
    }
    void TearDown() override
    {
        // The session ends before the archive it was started on is closed, and the archive before
        // the file system it was opened from.
        talk_session_end(&session);
        kva_close(txt);
        vfs_free(&vfs);
    }
    // One visit: the opening, then each scripted reply with its actions and
    // the next line.
    void visit(const TalkSpeaker &who, i32 speaker_id, bool dagger, const std::vector<i32> &script)
    {
        auto has = [](void *user, const char *base, i32) { return *(bool *)user && strcmp(base, "Dagger") == 0; };
        story_vars_from_inventory(vars.get(), 0, has, &dagger);
        char reply[512];
        DialogueStart r = talk_session_start(&session, txt, vars.get(), &codes.creatures, &who, speaker_id, 0, &rng,
                                             reply, sizeof reply);
        if (r == DIALOGUE_ONE_LINE) transcript.push_back(std::string(who.name) + " says: " + reply);
        if (r != DIALOGUE_OPEN) return;
        Conversation *c = &session.conversation;
        // Warnings about its actions name the file the lines came from.
        EXPECT_TRUE(c->source && ascii_ncasecmp(c->source, who.name, strlen(who.name)) == 0) << who.name;
        transcript.push_back(std::string(who.name) + ": " + dialogue_node_text(c));
        for (i32 pick : script) {
            std::string offered = "  (";
            for (i32 i = 0; i < c->choice_count; i++) offered += std::string(i ? " | " : "") + dialogue_choice_text(c, i);
            transcript.push_back(offered + ")");
            // The reply has to be read before it is chosen, since choosing moves the conversation
            // to another line with its own replies.
            transcript.push_back(std::string("  > ") + dialogue_choice_text(c, pick));
            DialogueAction acts[8];
            u32 n = dialogue_choose(c, pick, &rng, acts, 8);
            for (u32 i = 0; i < n; i++) transcript.push_back(action_text(acts[i]));
            // No line text means the conversation has ended, so any picks left over are dropped.
            if (!dialogue_node_text(c)) break;
            transcript.push_back(std::string(who.name) + ": " + dialogue_node_text(c));
        }
        // Reached when the script runs out first. The expected transcript has no such line, so
        // each script there leads to an end.
        if (dialogue_node_text(c)) transcript.push_back("  (still open)");
        if (c->kill) transcript.push_back("  (the speaker dies)");
    }
};

TEST_F(DemoTalk, KeeperAndSkelkVisitByVisit)
{
    TalkSpeaker keeper, skelk, nobody;
    ASSERT_TRUE(talk_speaker_find(&codes, "kep", -1, 1, &keeper));
    EXPECT_STREQ(keeper.anim_prefix, "KE");
    EXPECT_EQ(keeper.creature_code, -1);
    // The Skelk has no talk code of its own: its creature code and the
    // stage's variant name its files, on its own stage and later ones.
    ASSERT_TRUE(talk_speaker_find(&codes, "", 1, 1, &skelk));
    EXPECT_STREQ(skelk.name, "sk1");
    EXPECT_STREQ(skelk.anim_prefix, "SK");
    EXPECT_EQ(skelk.creature_code, 1);
    ASSERT_TRUE(talk_speaker_find(&codes, "", 1, 8, &nobody));
    EXPECT_STREQ(nobody.name, "sk1");
    EXPECT_FALSE(talk_speaker_find(&codes, "", 0, 1, &nobody));  // no Scamp talk in the demo
    EXPECT_FALSE(talk_speaker_find(&codes, "", 1, 9, &nobody));

    // Asks who he is, then to be let through, then for a torch, and thanks him. The torch reply
    // yields PUT 33 and DIALOGLINK 6, and the next visit opens at a line about the torch.
    visit(keeper, 30, false, {0, 0, 1, 0});
    visit(keeper, 30, false, {0});
    visit(keeper, 31, false, {1, 0});  // another keeper: his own locals
    visit(keeper, 31, false, {});
    // With the dagger, keeper 31 goes back to his first opening instead of the single line of the
    // visit before, and a third reply about his guard appears. Picking it and then the second
    // reply kills him.
    visit(keeper, 31, true, {0, 1, 1});
    // The first visit needs two picks and the second one. The last two give a single line, so
    // their picks are not used.
    for (int i = 0; i < 4; i++) visit(skelk, 100003, false, i == 0 ? std::vector<i32>{0, 0} : std::vector<i32>{0});
    // Seed 12345 draws 31 for the keeper's torch (KP006, not KP007) and 8
    // for the Skelk's second opening (SK010, not SK020).
    const std::vector<std::string> expected = {
        "kep: Halt, traveller. Nobody passes the gate after dark.",
        "  (Who are you? | Let me through. | Is that how you greet a guest? | Goodbye.)",
        "  > Who are you?",
        "kep: I keep this gate, as my father did before me.",
        "  (Then let me through. | Farewell.)",
        "  > Then let me through.",
        "kep: The cellar is flooded and the key is lost. Come back with it.",
        "  (I will. | Lend me a torch, at least.)",
        "  > Lend me a torch, at least.",
        "  ! PUT 33 0 -1",
        "  ! DIALOGLINK 6 0 -1",
        "kep: Here, and mind the water.",
        "  (Thank you.)",
        "  > Thank you.",
        "kep: You have your torch. Now go.",
        "  (Going. | Go yourself.)",
        "  > Going.",
        "  ! TELEPORT 3 0 -1",
        "kep: Halt, traveller. Nobody passes the gate after dark.",
        "  (Who are you? | Let me through. | Is that how you greet a guest? | Goodbye.)",
        "  > Let me through.",
        "kep: The cellar is flooded and the key is lost. Come back with it.",
        "  (I will. | Lend me a torch, at least.)",
        "  > I will.",
        "kep says: Back again? The key, traveller, the key.",
        "kep: Halt, traveller. Nobody passes the gate after dark.",
        "  (Who are you? | Let me through. | Is that how you greet a guest? | Goodbye.)",
        "  > Who are you?",
        "kep: I keep this gate, as my father did before me.",
        "  (Then let me through. | Put down your guard, old man. | Farewell.)",
        "  > Put down your guard, old man.",
        "  ! DROPREADYWEAPON 0 0 -1",
        "  ! HEALTHHALF 0 0 -1",
        "kep: Hold, hold! Keep your blade.",
        "  (Then take this bread. | Then you die.)",
        "  > Then you die.",
        "  ! KILL 0 0 -1",
        "  ! ENDFRAME 1058 0 -1",
        "  (the speaker dies)",
        "sk1: Bones rattle. Who wakes the Skelk?",
        "  (A friend. | Your end. | Nobody.)",
        "  > A friend.",
        "  ! PCTEAM 0 0 -1",
        "  ! COMMAND 1 13 1",
        "sk1: Then the Skelk serve.",
        "  (Bring your kin. | Guard this hall.)",
        "  > Bring your kin.",
        "  ! SUMMON 1 2 1",
        "sk1: Back, or bones crack.",
        "  (Run, then. | Leave me be.)",
        "  > Run, then.",
        "  ! COMMAND 14 14 -1",
        "sk1 says: The Skelk has said all it will say.",
        "sk1 says: The Skelk has said all it will say.",
    };
    // This check has to stop the test, because the loop below reads the transcript by the expected
    // index and would run past the end of a shorter one.
    ASSERT_EQ(transcript.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(transcript[i], expected[i]) << i;
}
