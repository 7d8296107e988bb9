/*
 * Builds font files in memory with the font writer, parses them and looks glyphs up by character,
 * then damages such files to see them refused. Glyph 0 belongs to '!', so a character's glyph
 * index is its code minus 33, and a glyph without pixels counts as absent. Each test hands the
 * fixture's arena to font_parse and keeps the file's bytes alive while it reads glyphs. The last
 * test parses the ten fonts of the demo installation in the same way.
 */
#include "gamedata/font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/files.h"
#include "font_writer.h"

typedef std::vector<u8> Bytes;

struct FontTest : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
};

// Despite the name the pixels all differ: each is base plus its row-major index, so a mix-up of
// rows and columns shows. In solid(3, 2, 0x7C00) the pixel at (2, 1) has index 1 * 3 + 2 = 5 and
// the value 0x7C05.
static DemoGlyph solid(u16 w, u16 h, u16 base)
{
    DemoGlyph g{w, h, {}};
    for (u32 i = 0; i < (u32)w * h; i++) g.pixels.push_back((u16)(base + i));
    return g;
}

// Overwrites four existing bytes in little-endian order; the caller makes sure that at + 3 is
// still inside the file.
static void set32(Bytes &b, size_t at, u32 v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (u8)(v >> (8 * i));
}

TEST_F(FontTest, GlyphsFromTheWriterKeepSizesAndPixels)
{
    // '!' 3x2, '"' empty, '#' 1x4; a wide glyph with the largest width, and
    // an empty glyph whose size is larger than every real one.
    std::vector<DemoGlyph> glyphs = {solid(3, 2, 0x7C00), DemoGlyph{20, 30, {}}, solid(1, 4, 0x0421), solid(7, 1, 5)};
    Bytes file = font_write(glyphs);
    Font font;
    ASSERT_EQ(font_parse(file.data(), file.size(), &arena, &font), STATUS_OK);
    EXPECT_EQ(font.glyph_count, 4u);
    EXPECT_EQ(font.max_width, 7);   // the empty glyph's 20 does not count
    EXPECT_EQ(font.max_height, 4);  // nor its 30

    const FontGlyph *bang = font_glyph(&font, '!');
    ASSERT_EQ(bang, &font.glyphs[0]);
    EXPECT_EQ(bang->width, 3);
    EXPECT_EQ(bang->height, 2);
    EXPECT_EQ(font_glyph_pixel(bang, 0, 0), 0x7C00);
    EXPECT_EQ(font_glyph_pixel(bang, 2, 1), 0x7C05);  // row-major
    const FontGlyph *hash = font_glyph(&font, '#');
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(font_glyph_pixel(hash, 0, 3), 0x0424);
}

TEST_F(FontTest, CharactersWithoutGlyphsGiveNull)
{
    // 200 glyphs cover the characters 33 to 232, so 232 is the last with a glyph and 233 the first
    // beyond the table.
    std::vector<DemoGlyph> glyphs(200, solid(1, 1, 1));
    glyphs[1] = DemoGlyph{4, 4, {}};  // '"' empty
    Bytes file = font_write(glyphs);
    Font font;
    ASSERT_EQ(font_parse(file.data(), file.size(), &arena, &font), STATUS_OK);
    struct {
        int c;
        int glyph;  // -1: null
    } cases[] = {{0, -1}, {' ', -1}, {'!', 0}, {'"', -1}, {'#', 2}, {232, 199}, {233, -1}, {255, -1}};
    for (auto &c : cases) {
        const FontGlyph *g = font_glyph(&font, (u8)c.c);
        if (c.glyph < 0) EXPECT_EQ(g, nullptr) << c.c;
        else EXPECT_EQ(g, &font.glyphs[c.glyph]) << c.c;
    }
    // A character passed as a plain char above 0x7F is still a high byte.
    char e_acute = (char)0xE8;
    // 0xE8 is 232, glyph 199. Where char is signed the variable holds -24, and the cast to u8
    // brings back 232.
    EXPECT_EQ(font_glyph(&font, (u8)e_acute), &font.glyphs[199]);
}

TEST_F(FontTest, BrokenFontsAreMalformed)
{
    // The file has 30 bytes, and count and tables take the first 20, so a cut to 19 loses the last
    // byte of the tables. The words patched at 12 and 16 are pixel offsets: 31 lies beyond the
    // end, and 29 leaves one byte where a pixel needs two.
    Bytes good = font_write({solid(2, 2, 1), solid(1, 1, 9)});  // 4 + 16 + 8 + 2 bytes
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"count cut", Bytes{1, 0}},
        {"count 0", Bytes{0, 0, 0, 0}},
        {"count 4097", [] { Bytes b(4 + 4097 * 8, 0); set32(b, 0, 4097); return b; }()},
        {"tables beyond the file", Bytes(good.begin(), good.begin() + 19)},
        {"offset beyond the file", [&] { Bytes b = good; set32(b, 12, (u32)b.size() + 1); return b; }()},
        {"pixels past the end", [&] { Bytes b = good; set32(b, 16, (u32)b.size() - 1); return b; }()},
        {"file cut inside the pixels", Bytes(good.begin(), good.end() - 1)},
    };
    for (const Case &c : cases) {
        // Filled with junk, so the checks below show that a failed parse clears the glyph pointer
        // and the count.
        Font font = {9, (FontGlyph *)1, 9, 9};
        EXPECT_EQ(font_parse(c.file.data(), c.file.size(), &arena, &font), STATUS_MALFORMED_DATA) << c.what;
        EXPECT_EQ(font.glyphs, nullptr) << c.what;
        EXPECT_EQ(font.glyph_count, 0u) << c.what;
    }
}

TEST_F(FontTest, LargestCountIsAccepted)
{
    std::vector<DemoGlyph> glyphs(FONT_MAX_GLYPHS, DemoGlyph{0, 0, {}});
    // Only the last glyph has pixels, so a max_height of 3 proves that the table was read to its
    // very end.
    glyphs.back() = solid(2, 3, 1);
    Bytes file = font_write(glyphs);
    Font font;
    ASSERT_EQ(font_parse(file.data(), file.size(), &arena, &font), STATUS_OK);
    EXPECT_EQ(font.glyph_count, FONT_MAX_GLYPHS);
    EXPECT_EQ(font.max_height, 3);
}

TEST_F(FontTest, DemoInstallationFontsParse)
{
    // The file contents get an arena of their own, apart from the one font_parse is given; both
    // keep growing until all ten fonts are done.
    Arena files;
    arena_init(&files, 0);
    for (int i = 1; i <= 10; i++) {
        char path[512];
        snprintf(path, sizeof path, "%s/GAMEDATA/FONT%04d.FNT", VM_DEMO_DIR, i);
        u8 *data = nullptr;
        u64 size = 0;
        ASSERT_EQ(file_read_all(path, &files, &data, &size), STATUS_OK) << path;
        Font font;
        ASSERT_EQ(font_parse(data, size, &arena, &font), STATUS_OK) << path;
        for (const char *c = "AZaz09!?.,"; *c; c++) EXPECT_NE(font_glyph(&font, (u8)*c), nullptr) << path << " " << *c;
        // 127 would be glyph 94, right after the one for '~'.
        EXPECT_EQ(font_glyph(&font, 127), nullptr) << path;
        EXPECT_GT(font.max_height, 0) << path;
    }
    arena_free(&files);
}
