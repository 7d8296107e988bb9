/*
 * Parses small INI texts and checks the sections, keys, values and line numbers that come out,
 * then checks the text that the ini_write functions append to a StrBuf. The reader tests share a
 * fixture whose parse fills doc, drawing on an arena that is set up before each test and freed
 * after it, and reports the failing line in error_line. The last writer test sends its output back
 * through ini_parse, so quoting and unquoting have to agree.
 */
#include "core/ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

struct IniFixture : ::testing::Test {
    Arena arena;
    IniDocument doc;
    // Counts lines from 1; a successful parse sets it to 0.
    u32 error_line;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    Status parse(const std::string &text)
    {
        return ini_parse(text.data(), text.size(), &arena, &doc, &error_line);
    }
};

TEST_F(IniFixture, SyntaxErrorsNameTheirLine)
{
    struct Case {
        const char *what;
        std::string text;
        u32 line;
    } cases[] = {
        {"header without its bracket", "a = 1\n[data\n", 2},
        {"text after a header", "[data] # note\n", 1},
        {"a lone bracket", "[\n", 1},
        {"no equals sign", "# fine\n\njust words\n", 3},
        {"nothing before the equals sign", "[s]\n=1\n", 2},
        {"blank name", "   = 1\n", 1},
        {"unclosed quote", "k = \"abc\n", 1},
        {"text after the closing quote", "k = \"abc\" def\n", 1},
        {"escaped closing quote", "k = \"abc\\\"\n", 1},
        {"CRLF keeps the count", "a=1\r\nb=2\r\nbad\r\n", 3},
        {"a NUL ends a line", std::string("a=1\0oops\nb=2\n", 13), 2},
    };
    for (const Case &c : cases) {
        // Starts as a non-null pointer, so the null check below shows that a failed parse clears
        // the document rather than leaving it as it was.
        doc.sections = (IniSection *)1;
        EXPECT_EQ(parse(c.text), STATUS_MALFORMED_DATA) << c.what;
        EXPECT_EQ(error_line, c.line) << c.what;
        EXPECT_EQ(doc.sections, nullptr) << c.what;
        EXPECT_EQ(doc.section_count, 0u) << c.what;
    }
}

TEST_F(IniFixture, ValuesCommentsAndQuotes)
{
    // A # starts a comment only at the start of the value or after a blank: "a#b" stays whole, "a
    // #b" gives "a". Between quotes it is plain text, and after the closing quote it needs no
    // blank. Quotes that do not open the value are kept as written.
    struct Case {
        const char *line;
        const char *name;
        const char *value;
    } cases[] = {
        {"k = v", "k", "v"},
        {"  spaced key\t=\t value with  inner  blanks \t", "spaced key", "value with  inner  blanks"},
        {"k = a#b", "k", "a#b"},
        {"k = a #b", "k", "a"},
        {"k = a\t#b", "k", "a"},
        {"k = #b", "k", ""},
        {"k =", "k", ""},
        {"k=v=w", "k", "v=w"},
        {"k = \"a #b\"", "k", "a #b"},
        {"k = \"  lead and trail  \"  # comment", "k", "  lead and trail  "},
        {"k = \"x\"#c", "k", "x"},
        {"k = \"say \\\"hi\\\" \\\\ done\"", "k", "say \"hi\" \\ done"},
        {"k = \"back\\slash \\n\"", "k", "back\\slash \\n"},  // other escapes stay as written
        {"k = \"\"", "k", ""},
        {"k = plain \"quotes\" inside", "k", "plain \"quotes\" inside"},
    };
    for (const Case &c : cases) {
        // The added CRLF must not reach the value. The one section expected is the unnamed one
        // that takes keys met before any header.
        ASSERT_EQ(parse(std::string(c.line) + "\r\n"), STATUS_OK) << c.line << " (line " << error_line << ")";
        ASSERT_EQ(doc.section_count, 1u);
        ASSERT_EQ(doc.sections[0].key_count, 1u) << c.line;
        EXPECT_STREQ(doc.sections[0].keys[0].name, c.name) << c.line;
        EXPECT_STREQ(doc.sections[0].keys[0].value, c.value) << c.line;
    }
}

TEST_F(IniFixture, SectionsKeysAndLines)
{
    const std::string text = "top = 1\r\n"
                             "; a comment\r\n"
                             "# another\r\n"
                             "\r\n"
                             "[screen]\r\n"
                             "view_size = 3\r\n"
                             "view_size = 4\r\n"
                             "[ data ]\r\n"
                             "dir = /games/kv\r\n"
                             "[]\r\n"
                             "[data]\r\n"
                             "dir = second\r\n"
                             "   [screen]   \r\n"
                             "last=x";
    ASSERT_EQ(parse(text), STATUS_OK);
    EXPECT_EQ(error_line, 0u);
    ASSERT_EQ(doc.section_count, 6u);
    struct Expected {
        const char *name;
        i32 line;
        u32 keys;
    } expected[] = {{"", 0, 1}, {"screen", 5, 2}, {"data", 8, 1}, {"", 10, 0}, {"data", 11, 1}, {"screen", 13, 1}};
    for (u32 i = 0; i < 6; i++) {
        EXPECT_STREQ(doc.sections[i].name, expected[i].name) << i;
        EXPECT_EQ(doc.sections[i].line, expected[i].line) << i;
        EXPECT_EQ(doc.sections[i].key_count, expected[i].keys) << i;
    }
    EXPECT_STREQ(ini_section_get(&doc.sections[0], "top"), "1");
    EXPECT_EQ(doc.sections[0].keys[0].line, 1);

    // Repeated keys are all kept; the lookup gives the first.
    const IniSection *screen = &doc.sections[1];
    EXPECT_STREQ(screen->keys[0].value, "3");
    EXPECT_STREQ(screen->keys[1].value, "4");
    EXPECT_EQ(screen->keys[1].line, 7);
    EXPECT_STREQ(ini_section_get(screen, "view_size"), "3");
    EXPECT_EQ(ini_section_get(screen, "VIEW_SIZE"), nullptr);  // exact names only
    EXPECT_EQ(ini_section_get(screen, "top"), nullptr);        // only this section

    // Two [data] sections stay apart.
    EXPECT_STREQ(ini_section_get(&doc.sections[2], "dir"), "/games/kv");
    EXPECT_STREQ(ini_section_get(&doc.sections[4], "dir"), "second");
    EXPECT_EQ(ini_section_get(&doc.sections[3], "dir"), nullptr);
    EXPECT_STREQ(ini_section_get(&doc.sections[5], "last"), "x");  // no newline at the end
}

TEST_F(IniFixture, EmptyAndKeylessDocuments)
{
    // Even an empty text yields the unnamed section, so sections[0] can be read after each of
    // these parses. "[a]\n[b]\n" gives three sections, none with keys.
    const std::string texts[] = {"", "\n\n", "# only a comment", "[a]\n[b]\n"};
    for (const std::string &t : texts) {
        ASSERT_EQ(parse(t), STATUS_OK) << t;
        ASSERT_GE(doc.section_count, 1u);
        EXPECT_STREQ(doc.sections[0].name, "");
        for (u32 i = 0; i < doc.section_count; i++) {
            EXPECT_EQ(doc.sections[i].keys, nullptr);
            EXPECT_EQ(doc.sections[i].key_count, 0u);
        }
    }
    // With a length of 0 the text may be null, and so may the error line.
    EXPECT_EQ(ini_parse(nullptr, 0, &arena, &doc, nullptr), STATUS_OK);
    EXPECT_EQ(doc.section_count, 1u);
}

TEST_F(IniFixture, LineLimit)
{
    // Newlines alone make as many lines as there are newlines, since nothing follows the last one.
    // The limit itself passes; the key added next lands one line beyond it.
    std::string text(INI_MAX_LINES, '\n');
    ASSERT_EQ(parse(text), STATUS_OK);
    text += "k=v\n";
    EXPECT_EQ(parse(text), STATUS_MALFORMED_DATA);
    EXPECT_EQ(error_line, INI_MAX_LINES + 1);
}

TEST(IniWriter, SectionsAndFormattedKeys)
{
    StrBuf b;
    strbuf_init(&b);
    ini_write_section(&b, "screen");
    // A null or empty comment writes none. The blank line goes before [data] but not before
    // [screen], where the buffer is still empty.
    ini_write_keyf(&b, "view_size", nullptr, "%d", 3);
    ini_write_keyf(&b, "turn_rate", "degrees a second", "%.1f", 2.5);
    ini_write_keyf(&b, "help_popups", "", "%s", "1");
    ini_write_section(&b, "data");
    ASSERT_FALSE(b.failed);
    EXPECT_STREQ(b.data, "[screen]\n"
                         "view_size = 3\n"
                         "turn_rate = 2.5  # degrees a second\n"
                         "help_popups = 1\n"
                         "\n"
                         "[data]\n");
    strbuf_free(&b);
}

TEST(IniWriter, StringValuesReadBackUnchanged)
{
    // Blanks at either end, an opening quote, a # or a backslash bring on quoting, with inner
    // quotes and backslashes escaped; quotes further in do not by themselves. A newline is written
    // as a space, since a value must stay on one line, so that is the one case whose read-back
    // differs.
    struct Case {
        const char *value;
        const char *written;  // the line after "k = "
        const char *read_back;
    } cases[] = {
        {"", "", ""},
        {"plain words", "plain words", "plain words"},
        {"C:\\Games\\KV", "\"C:\\\\Games\\\\KV\"", "C:\\Games\\KV"},
        {"say \"hi\"", "say \"hi\"", "say \"hi\""},
        {"\"quoted\"", "\"\\\"quoted\\\"\"", "\"quoted\""},
        {"a#b", "\"a#b\"", "a#b"},
        {"a #b", "\"a #b\"", "a #b"},
        {"  leading", "\"  leading\"", "  leading"},
        {"trailing\t", "\"trailing\t\"", "trailing\t"},
        {"ends in CR\r", "\"ends in CR\r\"", "ends in CR\r"},
        {"two\nlines", "\"two lines\"", "two lines"},
        {"mid\rcr", "mid\rcr", "mid\rcr"},
        {"\\\"", "\"\\\\\\\"\"", "\\\""},
    };
    for (const Case &c : cases) {
        StrBuf b;
        strbuf_init(&b);
        ini_write_key_string(&b, "k", c.value);
        ASSERT_FALSE(b.failed);
        EXPECT_EQ(std::string(b.data), std::string("k = ") + c.written + "\n") << c.value;

        Arena arena;
        arena_init(&arena, 0);
        IniDocument doc;
        u32 line = 0;
        ASSERT_EQ(ini_parse(b.data, b.length, &arena, &doc, &line), STATUS_OK) << b.data;
        EXPECT_STREQ(ini_section_get(&doc.sections[0], "k"), c.read_back) << c.value;
        arena_free(&arena);
        strbuf_free(&b);
    }
}
