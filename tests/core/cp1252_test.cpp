/*
 * Checks the path from a Windows-1252 byte to a code point and on to UTF-8, first step by step and
 * then through cp1252_to_utf8, which puts the whole text in an arena. iconv serves as the
 * independent reference for the defined bytes, while fixed tables cover the undefined ones and the
 * limits of each UTF-8 length.
 */
#include "core/cp1252.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// Windows-1252 assigns no character to these five bytes, so they are kept out of the iconv
// comparison. NotableBytes expects each to map to the code point of the same number.
static const u8 UNDEFINED[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

static bool is_undefined(int b)
{
    for (u8 u : UNDEFINED) {
        if (u == b) return true;
    }
    return false;
}

// Length of the UTF-8 sequence that starts with this byte.
static size_t utf8_sequence_length(u8 lead)
{
    // Valid only for a lead byte: 0xE2 gives 3, but a continuation byte such as 0x82 would be
    // taken for the start of a pair.
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

TEST(Cp1252, EveryDefinedByteMatchesIconv)
{
    if (system("command -v iconv >/dev/null 2>&1") != 0) GTEST_SKIP() << "iconv is not on PATH";
    TempDir dir;
    std::vector<u8> bytes;
    for (int b = 0; b < 256; b++) {
        if (!is_undefined(b)) bytes.push_back((u8)b);
    }
    write_file(dir.file("in"), std::string(bytes.begin(), bytes.end()));
    std::string command = "iconv -f WINDOWS-1252 -t UTF-8 '" + dir.file("in") + "' > '" + dir.file("out") + "'";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    std::string expected = read_file(dir.file("out"));

    size_t at = 0;
    for (u8 b : bytes) {
        // Has to stop the test, because the next line indexes expected at this position.
        ASSERT_LT(at, expected.size()) << "iconv gave too little";
        size_t n = utf8_sequence_length((u8)expected[at]);
        std::string want = expected.substr(at, n);
        at += n;
        u8 got[4];
        u32 len = utf8_encode(cp1252_to_unicode(b), got);
        EXPECT_EQ(std::string((const char *)got, len), want) << "byte 0x" << std::hex << (int)b;
    }
    EXPECT_EQ(at, expected.size());

    // The whole run converted at once gives the same text.
    Arena arena;
    arena_init(&arena, 0);
    // Byte 0 comes first in the list and would end the C string at once. It is one byte in UTF-8
    // too, so dropping one byte from each side keeps them aligned.
    const char *all = cp1252_to_utf8(&arena, bytes.data() + 1, bytes.size() - 1);  // without the NUL
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(all), expected.substr(1));
    arena_free(&arena);
}

TEST(Cp1252, NotableBytes)
{
    struct Case {
        u8 byte;
        u32 code_point;
        const char *utf8;
    } cases[] = {
        {0x41, 0x41, "A"},
        {0x80, 0x20AC, "\xE2\x82\xAC"},
        {0x81, 0x81, "\xC2\x81"},
        {0x8D, 0x8D, "\xC2\x8D"},
        {0x8F, 0x8F, "\xC2\x8F"},
        {0x90, 0x90, "\xC2\x90"},
        {0x9D, 0x9D, "\xC2\x9D"},
        {0x9F, 0x178, "\xC5\xB8"},
        {0xA0, 0xA0, "\xC2\xA0"},
        {0xE9, 0xE9, "\xC3\xA9"},
        {0xFF, 0xFF, "\xC3\xBF"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cp1252_to_unicode(c.byte), c.code_point) << (int)c.byte;
        u8 out[4];
        // Encodes the expected code point, not the converter's result, so a fault in one step is
        // not reported against the other.
        u32 n = utf8_encode(c.code_point, out);
        EXPECT_EQ(std::string((const char *)out, n), c.utf8) << (int)c.byte;
    }
}

TEST(Utf8, EncodingBoundaries)
{
    struct Case {
        u32 code_point;
        const char *utf8;
    } cases[] = {
        {0x00, ""},  // one byte, the NUL itself
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},  // surrogates and values past Unicode become U+FFFD
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case &c : cases) {
        u8 out[4];
        u32 n = utf8_encode(c.code_point, out);
        // A C string cannot show a lone NUL, so the row for code point 0 gets its one-byte string
        // here.
        std::string want = c.code_point == 0 ? std::string(1, '\0') : std::string(c.utf8);
        EXPECT_EQ(std::string((const char *)out, n), want) << std::hex << c.code_point;
    }
}

TEST(Cp1252, ConversionLimits)
{
    Arena arena;
    arena_init(&arena, 0);
    const u8 text[] = {'C', 'a', 'f', 0xE9, ' ', 0x80, 0x85};
    const char *s = cp1252_to_utf8(&arena, text, sizeof text);
    ASSERT_NE(s, nullptr);
    // The 7 input bytes become 12: 0xE9 takes two bytes, 0x80 and 0x85 three each, and the other
    // four one each.
    EXPECT_STREQ(s, "Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\xA6");
    const char *empty = cp1252_to_utf8(&arena, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    // At up to three UTF-8 bytes per input byte this length needs exactly UINT64_MAX, and one more
    // for the NUL wraps to 0. The refusal must come before any reading, as text holds only 7
    // bytes.
    EXPECT_EQ(cp1252_to_utf8(&arena, text, UINT64_MAX / 3), nullptr);  // too long to size
    arena_free(&arena);
}
