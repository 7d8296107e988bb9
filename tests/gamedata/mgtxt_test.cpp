/*
 * Checks the parser for magic item definitions, where an item is a block of lines, each a key, a
 * tab and a value, and blank lines part the blocks. Most tests start from one good block and
 * change a single line or the way blocks are joined, so a failure points at one rule. Damage in
 * any block rejects the whole text and leaves an empty result. The integer and key helpers are
 * tested on their own, and the demo's real tables are read through the resource manager and
 * compared with the base item names.
 */
#include "gamedata/mgtxt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/item_tables.h"
#include "gamedata/resources.h"
#include "mgtxt_writer.h"

struct Mgtxt : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    Status parse(const std::string &text, MagicItemDefs *defs)
    {
        return mgtxt_parse(text.data(), text.size(), &arena, defs);
    }
};

// One complete item without a blank line after it, so a test that wants two items has to add the
// separator itself. Each line ends in a newline, which replace_line depends on.
static const char BLOCK[] =
    "Name\t\"Ember Blade\"\n"
    "ID#\t7\n"
    "Item\t2\n"
    "Spell\t18,0,0,0,3\n"
    "App\t5,2,100\n"
    "Adv\t12,-30\n"
    "Uses\t20\n"
    "Level\t4\n";

TEST_F(Mgtxt, WriterItemsReadBack)
{
    // The first item has an empty Adv list and the second fills App to its limit of 20 numbers.
    // The second also gives one spell out of five, a large id and a negative level.
    std::vector<DemoMagicItem> items = {
        {"Ember Blade", 1, 2, {18, 0, 0, 0, 4}, {5, 2}, {}, 20, 2},
        {"Ring", 1000000, 30, {3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {-1},
         0, -3},
    };
    MagicItemDefs defs;
    ASSERT_EQ(parse(mgtxt_write(items), &defs), STATUS_OK);
    ASSERT_EQ(defs.count, 2u);
    const MagicItemDef &a = defs.defs[0];
    EXPECT_STREQ(a.name, "Ember Blade");
    // The same value is kept twice: name without the quotes and quoted_name with them.
    EXPECT_STREQ(a.quoted_name, "\"Ember Blade\"");
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(a.item, 2);
    EXPECT_EQ(std::vector<i32>(a.spells, a.spells + 5), (std::vector<i32>{18, 0, 0, 0, 4}));
    EXPECT_EQ(a.app_count, 2);
    EXPECT_EQ(a.app[1], 2);
    // The item must still have an Adv line with nothing after the key, since a block without that
    // key is malformed.
    EXPECT_EQ(a.adv_count, 0);
    EXPECT_EQ(a.uses, 20);
    EXPECT_EQ(a.level, 2);
    const MagicItemDef &b = defs.defs[1];
    EXPECT_EQ(b.id, 1000000);
    EXPECT_EQ(b.spells[0], 3);
    EXPECT_EQ(b.spells[1], 0);  // a shorter list leaves the rest 0
    EXPECT_EQ(b.app_count, 20);
    EXPECT_EQ(b.app[19], 20);
    EXPECT_EQ(b.adv_count, 1);
    EXPECT_EQ(b.adv[0], -1);
    EXPECT_EQ(b.level, -3);
}

TEST_F(Mgtxt, BlockSeparatorsAndLineEnds)
{
    std::string block = BLOCK;
    std::string crlf;
    for (char c : block) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Each text with a count of 2 holds the block twice, parted by a different kind of blank line.
    // A line holding just 0x1A separates like any other, and the block after it is still read. The
    // unknown Note key belongs to the same block as the item below it, so it is passed over
    // without starting an item.
    struct {
        const char *what;
        std::string text;
        u32 count;
    } cases[] = {
        {"last block without a blank line after it", block + "\n" + block.substr(0, block.size() - 1), 2},
        {"CR LF lines, blank line CR LF", crlf + "\r\n" + crlf, 2},
        {"several blank lines", "\n\n" + block + "\n\n\n" + block + "\n", 2},
        {"a line of blanks separates", block + " \t\r\n" + block, 2},
        {"a 0x1A line separates and ends the text", block + "\x1A\n" + block + "\x1A", 2},
        {"empty text", "", 0},
        {"only blank lines", "\r\n\r\n\x1A", 0},
        {"lines of other keys are skipped", "Note\tnothing\n" + block, 1},
    };
    for (auto &c : cases) {
        MagicItemDefs defs;
        ASSERT_EQ(parse(c.text, &defs), STATUS_OK) << c.what;
        ASSERT_EQ(defs.count, c.count) << c.what;
        for (u32 i = 0; i < defs.count; i++) {
            EXPECT_STREQ(defs.defs[i].name, "Ember Blade") << c.what;
            EXPECT_EQ(defs.defs[i].level, 4) << c.what;  // no CR left on the last value
            EXPECT_EQ(defs.defs[i].adv[1], -30) << c.what;
        }
    }
}

// Returns BLOCK with each line that begins with key replaced by line, which is given without its
// newline. An empty line removes the key altogether, which differs from a key with an empty value
// such as "ID#\t".
static std::string replace_line(const std::string &key, const std::string &line)
{
    std::string out;
    size_t at = 0;
    std::string block = BLOCK;
    while (at < block.size()) {
        // Needs BLOCK to end in a newline. Otherwise find would return npos, end + 1 would wrap to
        // 0 and the loop would start again from the top.
        size_t end = block.find('\n', at);
        std::string l = block.substr(at, end - at);
        if (l.compare(0, key.size(), key) == 0) {
            if (!line.empty()) out += line + "\n";
        } else {
            out += l + "\n";
        }
        at = end + 1;
    }
    return out;
}

TEST_F(Mgtxt, BrokenBlocksAreMalformed)
{
    // Each text breaks one rule and keeps the rest of the block good. In the case with two blocks
    // the first is intact, yet the result must be empty: one broken block costs the whole table.
    struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"no Name", replace_line("Name", "")},
        {"no ID#", replace_line("ID#", "")},
        {"no Level", replace_line("Level", "")},
        {"no Adv", replace_line("Adv", "")},
        {"second block lacks Uses", std::string(BLOCK) + "\n" + replace_line("Uses", "")},
        {"ID# not a number", replace_line("ID#", "ID#\tseven")},
        {"ID# empty", replace_line("ID#", "ID#\t")},
        {"Item with two values", replace_line("Item", "Item\t2,3")},
        {"key without a value", replace_line("Uses", "Uses")},
        {"21 App numbers", replace_line("App", "App\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21")},
        {"21 Adv numbers", replace_line("Adv", "Adv\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21")},
        {"6 spells", replace_line("Spell", "Spell\t1,2,3,4,5,6")},
        {"empty field in a list", replace_line("App", "App\t5,,2")},
        {"trailing comma", replace_line("App", "App\t5,2,")},
        {"letters in a list", replace_line("Adv", "Adv\t12,x")},
    };
    for (auto &c : cases) {
        // Filled with a junk pointer and count, so the checks below prove that a failed parse
        // clears both. The pointer is only compared, never followed.
        MagicItemDefs defs = {(MagicItemDef *)1, 5};
        EXPECT_EQ(parse(c.text, &defs), STATUS_MALFORMED_DATA) << c.what;
        EXPECT_EQ(defs.defs, nullptr) << c.what;
        EXPECT_EQ(defs.count, 0u) << c.what;
    }
}

TEST_F(Mgtxt, NamesAndEmptyLists)
{
    // Longer than a name may be; both fields come back cut short and the parse still succeeds.
    std::string long_name(60, 'n');
    // Blanks and extra tabs outside the quotes are dropped from both fields. An opening quote is
    // taken off name even when no closing quote follows, and quoted_name keeps it.
    struct {
        std::string line;
        const char *name, *quoted;
    } cases[] = {
        {"Name\tPlain", "Plain", "Plain"},
        {"Name\t\t  \"Spaced\"  ", "Spaced", "\"Spaced\""},
        {"Name\t\"Half", "Half", "\"Half"},
        {"Name\t" + long_name, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
    };
    for (auto &c : cases) {
        MagicItemDefs defs;
        ASSERT_EQ(parse(replace_line("Name", c.line), &defs), STATUS_OK) << c.line;
        EXPECT_STREQ(defs.defs[0].name, c.name);
        EXPECT_STREQ(defs.defs[0].quoted_name, c.quoted);
    }
    MagicItemDefs defs;
    // A list may be empty as long as the key and its tab are there, whereas a single number such
    // as ID# may not.
    ASSERT_EQ(parse(replace_line("App", "App\t"), &defs), STATUS_OK);
    EXPECT_EQ(defs.defs[0].app_count, 0);
}

TEST_F(Mgtxt, FindTakesTheFirstOfEqualIds)
{
    MagicItemDefs defs;
    // A and C share id 5, and the search must return A, the earlier one.
    ASSERT_EQ(parse(mgtxt_write({{"A", 5, 1, {}, {}, {}, 0, 0}, {"B", 6, 1, {}, {}, {}, 0, 0},
                                 {"C", 5, 1, {}, {}, {}, 0, 0}}),
                    &defs),
              STATUS_OK);
    ASSERT_NE(mgtxt_find(&defs, 5), nullptr);
    EXPECT_STREQ(mgtxt_find(&defs, 5)->name, "A");
    EXPECT_STREQ(mgtxt_find(&defs, 6)->name, "B");
    EXPECT_EQ(mgtxt_find(&defs, 7), nullptr);
    MagicItemDefs none = {};
    EXPECT_EQ(mgtxt_find(&none, 5), nullptr);
}

TEST(MgtxtInt, Values)
{
    // The result is 1 for a number, 0 for text that is empty or blank and -1 for anything else,
    // including numbers outside an i32. Blanks around the number are allowed, but not between
    // digits.
    struct {
        const char *text;
        int result;
        i32 value;
    } cases[] = {
        {"42", 1, 42},
        {"  -7\t", 1, -7},
        {"0", 1, 0},
        {"2147483647", 1, 2147483647},
        {"-2147483648", 1, -2147483647 - 1},
        {"", 0, 0},
        {" \t ", 0, 0},
        {"2147483648", -1, 0},
        {"123456789012345", -1, 0},   // 15 characters, but beyond an i32
        {"1234567890123456", -1, 0},  // 16 characters
        {"5,6", -1, 0},
        {",5", -1, 0},
        {"5 6", -1, 0},
        {"12x", -1, 0},
        {"x", -1, 0},
        {"-", -1, 0},
        {"0x10", -1, 0},
        {"\xE9", -1, 0},
    };
    for (auto &c : cases) {
        // Starts at 99 so that the rows expecting 0 prove the value is written even when no number
        // was read.
        i32 v = 99;
        EXPECT_EQ(mgtxt_parse_int(c.text, &v), c.result) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(MgtxtKey, FirstFourCharactersCaseSensitive)
{
    // At most four characters count: "Spells" matches "Spell" because both begin with "Spel",
    // while "Levl" differs from "Level" at the fourth. A shorter key such as "ID#" is compared
    // over its own length, so the tab after it does no harm.
    EXPECT_TRUE(mgtxt_key_is("Level\t3", "Leve"));
    EXPECT_FALSE(mgtxt_key_is("Levl\t3", "Level"));
    EXPECT_TRUE(mgtxt_key_is("Spells\t1", "Spell"));
    EXPECT_TRUE(mgtxt_key_is("ID#\t1", "ID#"));
    EXPECT_FALSE(mgtxt_key_is("name\tx", "Name"));
    EXPECT_FALSE(mgtxt_key_is("Na", "Name"));
}

// Opened in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, with no error reported here.
static std::string read_demo_file(const char *name)
{
    std::ifstream f(std::string(VM_DEMO_DIR) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST_F(Mgtxt, DemoInstallationTablesParse)
{
    // Read the way start-up reads them: by bare name through the resources.
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
    ResourceManager *res = nullptr;
    ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
    std::string exe = read_demo_file("GAME.EXE");
    static ItemTables tables;
    ASSERT_EQ(gx_read_item_tables((const u8 *)exe.data(), exe.size(), &tables), STATUS_OK);
    for (const char *name : {"MG0_GEN.TXT", "MG2_SPC.TXT"}) {
        u8 *data = nullptr;
        u64 size = 0;
        ASSERT_EQ(res_read_file(res, name, &arena, &data, &size), STATUS_OK) << name;
        MagicItemDefs defs;
        ASSERT_EQ(mgtxt_parse((const char *)data, size, &arena, &defs), STATUS_OK) << name;
        EXPECT_GE(defs.count, 2u) << name;
        // A magic item is called by its base's name and then its own, so
        // its own holds no base's name ("Ring Ring of ..." reads broken).
        for (u32 i = 0; i < defs.count; i++)
            for (const ItemType &t : tables.item_types) {
                // An empty name has to be skipped: strstr finds an empty string at the start of
                // any text, so the check below would fail for every item.
                if (!t.name[0]) continue;
                EXPECT_EQ(strstr(defs.defs[i].name, t.name), nullptr) << defs.defs[i].name << " / " << t.name;
            }
    }
    // The manager was created on top of the file system, so it goes first.
    res_manager_free(res);
    vfs_free(&vfs);
}
