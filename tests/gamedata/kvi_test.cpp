/*
 * Checks reading of KVI image files: the chunk rules, the row decoder, the colour conversions and
 * complete pictures. Most inputs are built in memory, by kvi_write for whole files or by joining
 * single chunks where a test needs something broken, and go through kvi_parse into the fixture's
 * arena. A parsed image can point back into the input, so the file bytes must outlive the
 * ImageSet. The last test reads demo textures from disk and compares them with reference PNGs by
 * running pngcheck and ImageMagick's compare, which must be installed.
 */
#include "gamedata/kvi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/files.h"
#include "core/png.h"
#include "kvi_writer.h"
#include "support/temp_dir.h"

typedef std::vector<u8> Bytes;

struct KviFixture : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    Status parse(const Bytes &b, ImageSet *set) { return kvi_parse(b.data(), b.size(), &arena, set); }
};

static Bytes cat(const std::vector<Bytes> &parts)
{
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Makes an image whose neighbouring pixels differ, so its rows contain no runs. With width 8 the
// first row is 0, 7, 14 and so on, and the second starts at 8 * 7 + 1 = 57. The extra i / w shifts
// each row, so mixed-up rows show. A width of 0 gives no pixels, and the division is never
// reached.
static DemoKviImage image(u16 w, u16 h, u16 frames, u16 encoding)
{
    DemoKviImage img = {};
    img.width = w;
    img.height = h;
    img.frames = frames;
    img.encoding = encoding;
    img.pixels.resize((size_t)w * h * frames);
    for (size_t i = 0; i < img.pixels.size(); i++) img.pixels[i] = (u8)(i * 7 + i / w);
    return img;
}

// A BHDR chunk with no pixels behind it, so tests can state sizes that disagree with the DATA that
// follows.
static Bytes bhdr(u16 w, u16 h, u16 frames, u16 encoding)
{
    DemoKviImage img = {};
    img.width = w;
    img.height = h;
    img.frames = frames;
    img.encoding = encoding;
    return kvi_chunk("BHDR", kvi_bhdr(img));
}

// The DATA payload of one row-encoded row of the given bytes.
static Bytes one_row(const Bytes &row_bytes, bool rle)
{
    // A row table entry is the row's offset from the start of DATA, with the top bit set for a
    // packed row. The table for one row is 4 bytes long, so the row starts at 4; a packed one is
    // stored as 04 00 00 80.
    u32 entry = 4 | (rle ? 0x80000000u : 0);
    Bytes out = {(u8)entry, (u8)(entry >> 8), (u8)(entry >> 16), (u8)(entry >> 24)};
    out.insert(out.end(), row_bytes.begin(), row_bytes.end());
    return out;
}

TEST_F(KviFixture, RoundTripOfRawAndRowImages)
{
    DemoKviImage a = image(8, 4, 2, 0);
    a.name = "first";
    a.x_offset = -3;
    a.y_offset = 5;
    a.kind = 3;
    a.rate = 4;
    a.scale = 128;
    a.cmap.assign(768, 0);
    // Values run down from 255, so cmap[1] must read back as 254: the map holds full 8-bit colours
    // and is not scaled.
    for (int i = 0; i < 768; i++) a.cmap[i] = (u8)(255 - i % 256);
    DemoKviImage b = image(16, 5, 1, 4);
    for (int x = 0; x < 16; x++) b.pixels[16 + x] = 9;  // a row the writer packs as runs
    b.hicl.assign(128, 0);
    // 128 colours serve 256 pixel values, two neighbouring values to each entry. Pixel value 7
    // therefore uses entry 7 / 2 = 3, the one set here.
    b.hicl[3] = kvi_color16(31, 0, 31);
    // The same picture under encoding 6, so both row encodings must give back identical pixels.
    DemoKviImage c = b;
    c.encoding = 6;
    Bytes file = kvi_write({a, b, c}, true);
    ImageSet set;
    ASSERT_EQ(parse(file, &set), STATUS_OK);
    ASSERT_EQ(set.count, 3u);
    const Image &ia = set.images[0];
    EXPECT_STREQ(ia.name, "first");
    EXPECT_EQ(ia.x_offset, -3);
    EXPECT_EQ(ia.y_offset, 5);
    EXPECT_EQ(ia.kind3, 1);
    EXPECT_EQ(ia.bhdr[8], 4);
    EXPECT_EQ(ia.bhdr[11], 128);
    EXPECT_EQ(ia.frame_count, 2);
    ASSERT_EQ(ia.has_cmap, 1);
    EXPECT_EQ(ia.cmap[1], 254);
    EXPECT_EQ(ia.has_hicl, 0);
    EXPECT_EQ(Bytes(ia.pixels, ia.pixels + a.pixels.size()), a.pixels);
    for (int i = 1; i < 3; i++) {
        const Image &ib = set.images[i];
        EXPECT_EQ(ib.encoding, i == 1 ? 4 : 6);
        EXPECT_EQ(Bytes(ib.pixels, ib.pixels + b.pixels.size()), b.pixels);
        u8 rgb[3];
        kvi_hicolor_rgb(&ib, 7, rgb);  // index 7 shares entry 3
        EXPECT_EQ(rgb[0], 255);
        EXPECT_EQ(rgb[1], 0);
        EXPECT_EQ(rgb[2], 255);
    }
    // The writer chose both kinds of row for b, so both decoders ran.
    Bytes data = kvi_encode_pixels(b);
    bool saw_rle = false, saw_raw = false;
    // Table entries are 4 bytes with the low byte first, so the top bit of byte 4 * r + 3 tells
    // whether row r is packed. The conditional picks which of the two variables is set to true.
    for (int r = 0; r < 5; r++) ((data[4 * r + 3] & 0x80) ? saw_rle : saw_raw) = true;
    EXPECT_TRUE(saw_rle && saw_raw);
}

struct FileCase {
    const char *what;
    Bytes file;
    Status expected;
    // Stays 0 for a refused file, even if complete images came before the fault.
    u32 count;
};

TEST_F(KviFixture, ChunkRules)
{
    // Four bytes are just enough for a 2 by 2 image. More than needed is accepted, as with the 1
    // by 1 image below, while 2 by 3 needs 6 and is refused.
    Bytes data4 = kvi_chunk("DATA", Bytes(4, 1));
    // The whole 8 bytes are a file header to skip. The BHDR in it has no length or payload, and
    // counting it as a chunk would break the case that uses it.
    Bytes kvif = {'K', 'V', 'I', 'F', 'B', 'H', 'D', 'R'};
    // The length field says at least 256 in either byte order, but two payload bytes follow.
    Bytes big = {'D', 'A', 'T', 'A', 0, 0, 1, 0, 1, 2};
    // DATA completes an image, and chunks before it belong to the image being built. Reaching the
    // end with such a chunk still waiting is an error, while anything after END is not looked at.
    // Fewer than 8 bytes cannot hold a chunk header and count as an empty file. The sizes 25, 767,
    // 255 and 8191 are each one short. 0x7FFF by 0x7FFF is about 1 GiB, and it must be reported as
    // unsupported even though its DATA is also too short, so the size limit is checked first.
    const std::vector<FileCase> cases = {
        {"empty", {}, STATUS_OK, 0},
        {"seven bytes", Bytes(7, 'x'), STATUS_OK, 0},
        {"END alone", kvi_chunk("END ", {}), STATUS_OK, 0},
        {"KVIF header skipped", cat({kvif, bhdr(2, 2, 1, 0), data4}), STATUS_OK, 1},
        {"two images", cat({bhdr(2, 2, 1, 0), kvi_chunk("NAME", {'a'}), data4, bhdr(1, 1, 1, 0), data4}), STATUS_OK, 2},
        {"chunks after END ignored", cat({bhdr(2, 2, 1, 0), data4, kvi_chunk("END ", {}), bhdr(2, 2, 1, 0)}),
         STATUS_OK, 1},
        {"NAME left open", cat({bhdr(2, 2, 1, 0), data4, kvi_chunk("NAME", {'a'})}), STATUS_MALFORMED_DATA, 0},
        {"unknown chunk left open", cat({bhdr(2, 2, 1, 0), data4, kvi_chunk("ZZZZ", {})}), STATUS_MALFORMED_DATA, 0},
        {"BHDR of 25 bytes", cat({kvi_chunk("BHDR", Bytes(25, 0)), data4}), STATUS_MALFORMED_DATA, 0},
        {"two BHDR", cat({bhdr(2, 2, 1, 0), bhdr(2, 2, 1, 0), data4}), STATUS_MALFORMED_DATA, 0},
        {"width with the top bit", cat({bhdr(0x8000, 1, 1, 0), data4}), STATUS_MALFORMED_DATA, 0},
        {"frames with the top bit", cat({bhdr(1, 1, 0x8001, 0), data4}), STATUS_MALFORMED_DATA, 0},
        {"IFHD before BHDR", cat({kvi_chunk("IFHD", {1, 2}), bhdr(2, 2, 1, 0), data4}), STATUS_OK, 1},
        {"IFHD after BHDR", cat({bhdr(2, 2, 1, 0), kvi_chunk("IFHD", {}), data4}), STATUS_MALFORMED_DATA, 0},
        {"DATA without BHDR", data4, STATUS_MALFORMED_DATA, 0},
        {"CMAP of 767", cat({bhdr(2, 2, 1, 0), kvi_chunk("CMAP", Bytes(767, 0)), data4}), STATUS_MALFORMED_DATA, 0},
        {"HICL of 255", cat({bhdr(2, 2, 1, 0), kvi_chunk("HICL", Bytes(255, 0)), data4}), STATUS_MALFORMED_DATA, 0},
        {"HTBL of 8191", cat({bhdr(2, 2, 1, 0), kvi_chunk("HTBL", Bytes(8191, 0)), data4}), STATUS_MALFORMED_DATA, 0},
        {"payload past the end", cat({bhdr(2, 2, 1, 0), big}), STATUS_MALFORMED_DATA, 0},
        {"raw DATA too short", cat({bhdr(2, 3, 1, 0), data4}), STATUS_MALFORMED_DATA, 0},
        {"encoding 5", cat({bhdr(2, 2, 1, 5), data4}), STATUS_UNSUPPORTED, 0},
        {"over 64 MiB", cat({bhdr(0x7FFF, 0x7FFF, 1, 0), data4}), STATUS_UNSUPPORTED, 0},
        {"zero frames", cat({bhdr(2, 2, 0, 0), kvi_chunk("DATA", {})}), STATUS_OK, 1},
    };
    for (const FileCase &c : cases) {
        // Not initialised, so the parser must set the count itself, on refusal too.
        ImageSet set;
        EXPECT_EQ(parse(c.file, &set), c.expected) << c.what;
        EXPECT_EQ(set.count, c.count) << c.what;
    }
}

TEST_F(KviFixture, ImageDetails)
{
    Bytes file = cat({bhdr(3, 2, 0, 0), kvi_chunk("NAME", Bytes(32, 'n')), kvi_chunk("HTBL", Bytes(8192, 6)),
                      kvi_chunk("DATA", {}), bhdr(1, 1, 1, 0), kvi_chunk("DATA", {5})});
    ImageSet set;
    ASSERT_EQ(parse(file, &set), STATUS_OK);
    ASSERT_EQ(set.count, 2u);
    // All 32 bytes of the name are used, and the last gives way to the terminator, which leaves 31
    // letters.
    EXPECT_EQ(std::string(set.images[0].name), std::string(31, 'n'));
    // The table is not copied but points into the file. Its position is the 8 + 26 bytes of BHDR,
    // the 8 + 32 of NAME and HTBL's own 8-byte header, 82 in total.
    EXPECT_EQ(set.images[0].htbl, file.data() + 26 + 8 + 32 + 8 + 8);
    // No frames still gives frame 0 a zero-filled buffer to read.
    ASSERT_NE(set.images[0].pixels, nullptr);
    for (int i = 0; i < 6; i++) EXPECT_EQ(set.images[0].pixels[i], 0);
    // Name and table belong to the first image alone and must not carry over to the next.
    EXPECT_STREQ(set.images[1].name, "");
    EXPECT_EQ(set.images[1].htbl, nullptr);
    EXPECT_EQ(set.images[1].pixels[0], 5);
}

struct RowCase {
    const char *what;
    Bytes data;
    u32 width;
    Status expected;
    Bytes pixels;
};

// In a packed row, a control byte with the top bit set repeats the next byte as often as its low
// seven bits say: 83 07 gives 7, 7, 7. Otherwise it is followed by that many bytes to copy, so 02
// 4 5 82 9 gives 4, 5, 9, 9. A run that overshoots the width is refused, not clipped, and so is
// data that ends early. An offset equal to the data length is allowed for a row of width 0.
TEST(KviRows, RowDecoding)
{
    const std::vector<RowCase> cases = {
        {"repeat fills the row", one_row({0x83, 0x07}, true), 3, STATUS_OK, {7, 7, 7}},
        {"repeat longer than the row", one_row({0x83, 0x07}, true), 2, STATUS_MALFORMED_DATA, {}},
        {"copy then repeat", one_row({0x02, 4, 5, 0x82, 9}, true), 4, STATUS_OK, {4, 5, 9, 9}},
        {"copy past the data", one_row({0x03, 4, 5}, true), 3, STATUS_MALFORMED_DATA, {}},
        {"repeat without its value", one_row({0x83}, true), 3, STATUS_MALFORMED_DATA, {}},
        {"data ends before the row", one_row({0x81, 1}, true), 3, STATUS_MALFORMED_DATA, {}},
        {"raw row", one_row({1, 2, 3}, false), 3, STATUS_OK, {1, 2, 3}},
        {"raw row cut short", one_row({1, 2}, false), 3, STATUS_MALFORMED_DATA, {}},
        {"offset past the data", {9, 0, 0, 0x80}, 1, STATUS_MALFORMED_DATA, {}},
        {"row table does not fit", {4, 0, 0}, 1, STATUS_MALFORMED_DATA, {}},
        {"empty RLE row at the end", {4, 0, 0, 0x80}, 0, STATUS_OK, {}},
    };
    for (const RowCase &c : cases) {
        for (u16 encoding : {4, 6}) {
            // One byte more than the row, filled with a marker, so a write past the row's end
            // shows up.
            Bytes out(c.width + 1, 0xEE);
            Status st = kvi_decode_pixels(c.data.data(), c.data.size(), encoding, c.width, 1, 1, out.data());
            EXPECT_EQ(st, c.expected) << c.what;
            if (st == STATUS_OK) {
                EXPECT_EQ(Bytes(out.begin(), out.begin() + c.width), c.pixels) << c.what;
                EXPECT_EQ(out[c.width], 0xEE) << c.what;  // nothing past the row
            }
        }
    }
}

TEST(KviColors, Conversions)
{
    u8 rgb[3];
    kvi_color16_to_rgb(0xFFFF, rgb);
    EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{255, 255, 255}));
    kvi_color16_to_rgb(0x0001, rgb);
    // The lowest bit is not part of the colour in this format, so 0x0001 is still black. In the
    // 555 format below the same bit is the lowest of blue and gives 8.
    EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{0, 0, 0}));
    kvi_color16_to_rgb(kvi_color16(1, 16, 30), rgb);
    // Five-bit values are scaled by 255 / 31 and rounded down: 16 gives 131 and 30 gives 246.
    // Copying the high bits into the low ones would give 132 and 247.
    EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{8, 131, 246}));
    color555_to_rgb(0x7C00 | 0x0001, rgb);
    EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{255, 0, 8}));

    // An image without a colour table gives black, and the function must write it, since rgb still
    // holds the previous result.
    Image plain = {};
    kvi_hicolor_rgb(&plain, 200, rgb);
    EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{0, 0, 0}));

    Bytes six(768, 63);
    // 31 scales to 31 * 255 / 63 = 125, rounded down. The 0x40 bit must be masked off before
    // scaling.
    six[1] = 0x40 | 31;  // only the low six bits count
    Bytes eight(768);
    ASSERT_EQ(palette6_to_rgb8(six.data(), six.size(), eight.data()), STATUS_OK);
    EXPECT_EQ(eight[0], 255);
    EXPECT_EQ(eight[1], 125);
    EXPECT_EQ(palette6_to_rgb8(six.data(), 767, eight.data()), STATUS_MALFORMED_DATA);

    // A palette file is 776 bytes, 8 of header and 768 of colours, and starts with its own length,
    // low byte first: 08 03 00 00. Colours are taken unscaled, so a 3 stays 3. One byte added
    // makes the length disagree with the header, and the file is refused.
    Bytes pal_file(776, 3);
    pal_file[0] = 776 & 255;
    pal_file[1] = 776 >> 8;
    pal_file[2] = pal_file[3] = 0;
    u8 pal[768];
    EXPECT_EQ(palette_parse(pal_file.data(), pal_file.size(), pal), STATUS_OK);
    EXPECT_EQ(pal[767], 3);
    pal_file.push_back(0);
    EXPECT_EQ(palette_parse(pal_file.data(), pal_file.size(), pal), STATUS_MALFORMED_DATA);
}

// Runs a shell command and returns its exit code, or -1 if it could not be started or did not exit
// normally. Output is cleared first, and stderr is merged in because compare prints its result
// there. The shell splits the command at spaces, so paths must not contain them.
static int run(const std::string &command, std::string *output)
{
    output->clear();
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The demo generator writes a raw and a row-encoded texture beside PNG
// pictures it made from its own pixel arrays; decoding the textures must
// give exactly those pictures.
TEST_F(KviFixture, DecodedDemoTexturesMatchTheGeneratorsPictures)
{
    TempDir tmp;
    for (const char *name : {"raw", "rle"}) {
        std::string base = std::string(VM_DEMO_DIR) + "/REFERENCE/" + name;
        u8 *bytes = nullptr;
        u64 length = 0;
        ASSERT_EQ(file_read_all((base + ".kvi").c_str(), &arena, &bytes, &length), STATUS_OK) << base;
        ImageSet set;
        ASSERT_EQ(kvi_parse(bytes, length, &arena, &set), STATUS_OK);
        ASSERT_GE(set.count, 1u);
        const Image &img = set.images[0];
        EXPECT_EQ(img.encoding, std::string(name) == "raw" ? 0 : 4);
        ASSERT_EQ(img.has_cmap, 1);
        std::string decoded = tmp.file(std::string(name) + ".png");
        // Frames are stacked in one tall picture. An image with no frames counts as one, because
        // frame 0 has a buffer even then.
        ASSERT_EQ(png_write_indexed(decoded.c_str(), img.width, (u32)img.height * (img.frame_count ? img.frame_count : 1),
                                    img.pixels, img.cmap, -1),
                  STATUS_OK);
        std::string out;
        EXPECT_EQ(run("pngcheck " + decoded, &out), 0) << out;
        EXPECT_EQ(run("pngcheck " + base + ".png", &out), 0) << out;
        // The AE metric is the number of differing pixels, so both the exit code and the printed
        // "0" must show an exact match.
        EXPECT_EQ(run("compare -metric AE " + decoded + " " + base + ".png null:", &out), 0) << out;
        EXPECT_EQ(out, "0") << name;
    }
}
