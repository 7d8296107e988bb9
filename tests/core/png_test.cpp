/*
 * Writes PNG files and checks them with two outside programs, a Python decoder and pngcheck, so
 * the writer is not judged by code that could share its mistakes. Pixel data comes from pattern
 * and is compared as hex text. A separate walk over the encoded bytes checks how the image data is
 * cut into stored deflate blocks, which decoded pixels would not reveal. Running the tests needs a
 * POSIX shell, python3 and pngcheck.
 */
#include "core/png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"

static std::string run_capture(const std::string &command, int *exit_code)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose returns a wait status, not an exit code; a command that did not exit normally is
    // reported as -1.
    int st = pclose(p);
    *exit_code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

static std::string hex_of(const std::vector<u8> &bytes)
{
    static const char *digits = "0123456789abcdef";
    std::string s;
    for (u8 b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Decodes with the independent reader and checks that pngcheck accepts the file.
static std::string decode_independently(const std::string &path)
{
    int code = -1;
    std::string decoded = run_capture("python3 " VM_SOURCE_DIR "/tests/support/png_decode.py " + path, &code);
    EXPECT_EQ(code, 0) << decoded;
    // Standard error is merged in because popen captures standard output only, and the text is
    // shown if the check fails.
    std::string check = run_capture("pngcheck " + path + " 2>&1", &code);
    EXPECT_EQ(code, 0) << check;
    return decoded;
}

static std::vector<u8> pattern(u64 n, u32 seed)
{
    std::vector<u8> v(n);
    // The i * 7 part repeats every 256 bytes; adding i >> 8 shifts each repeat by one, so
    // misplaced data shows. With seed 1, byte 0 is 13 and byte 256 is 14.
    for (u64 i = 0; i < n; i++) v[i] = (u8)((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
    return v;
}

TEST(PngWriter, RgbImagesDecodePixelForPixel)
{
    TempDir dir;
    struct Case {
        u32 w, h;
    } cases[] = {{1, 1}, {3, 2}, {640, 48}, {200, 120}};
    for (const Case &c : cases) {
        std::vector<u8> rgb = pattern((u64)c.w * c.h * 3, c.w);
        std::string path = dir.file("rgb.png");
        ASSERT_EQ(png_write_rgb(path.c_str(), c.w, c.h, rgb.data()), STATUS_OK);
        // The last number of the first line is 2 for RGB and 3 for indexed images, as in PNG's
        // colour types.
        std::string expected = std::to_string(c.w) + " " + std::to_string(c.h) + " 2\n" + hex_of(rgb) + "\n";
        EXPECT_EQ(decode_independently(path), expected) << c.w << "x" << c.h;
    }
}

TEST(PngWriter, IndexedImagesCarryPaletteAndTransparency)
{
    TempDir dir;
    std::vector<u8> palette = pattern(768, 5), indices = pattern(7 * 5, 9);
    std::string path = dir.file("indexed.png");
    // With index 2 transparent, tRNS holds one alpha byte for each of the indices 0 to 2: ff, ff,
    // 00. PNG treats later palette entries as opaque.
    ASSERT_EQ(png_write_indexed(path.c_str(), 7, 5, indices.data(), palette.data(), 2), STATUS_OK);
    std::string expected = "7 5 3\n" + hex_of(indices) + "\nPLTE " + hex_of(palette) + "\ntRNS ffff00\n";
    EXPECT_EQ(decode_independently(path), expected);

    // An index outside 0..255 writes no transparency.
    ASSERT_EQ(png_write_indexed(path.c_str(), 7, 5, indices.data(), palette.data(), 256), STATUS_OK);
    EXPECT_EQ(decode_independently(path), "7 5 3\n" + hex_of(indices) + "\nPLTE " + hex_of(palette) + "\n");
}

// Walks the stored deflate blocks of the encoded file's IDAT and returns the
// BFINAL bit and length of each.
static std::vector<std::pair<int, u32>> stored_blocks(const u8 *file, u64 len)
{
    std::vector<std::pair<int, u32>> blocks;
    // Skips the 8-byte signature. Each chunk then adds 12 bytes to its data: length, type and CRC.
    u64 pos = 8;
    while (pos + 12 <= len) {
        u32 n = (u32)file[pos] << 24 | (u32)file[pos + 1] << 16 | (u32)file[pos + 2] << 8 | file[pos + 3];
        if (std::string((const char *)file + pos + 4, 4) == "IDAT") {
            const u8 *z = file + pos + 8 + 2;  // past the zlib header
            // Leaves out the 4-byte Adler-32 checksum that ends the zlib stream.
            const u8 *end = file + pos + 8 + n - 4;
            while (z < end) {
                // Unlike the big-endian chunk length, these are little-endian, and the second is
                // the complement of the first.
                u32 blen = z[1] | (u32)z[2] << 8, nlen = z[3] | (u32)z[4] << 8;
                EXPECT_EQ(blen ^ 0xFFFF, nlen);
                blocks.push_back({z[0] & 1, blen});
                z += 5 + blen;
            }
        }
        pos += 12 + n;
    }
    return blocks;
}

TEST(PngWriter, StoredBlocksAreSplitAtTheLimitWithBfinalOnlyOnTheLast)
{
    // Each row is a filter byte plus 3 bytes a pixel, and a block holds at most 65535 bytes
    // because its length field has 16 bits. For 200 x 120 that is 120 * 601 = 72120 bytes: one
    // full block and a final one of 6585.
    struct Case {
        u32 w, h;
        std::vector<std::pair<int, u32>> blocks;
    } cases[] = {
        {1, 1, {{1, 4}}},
        {200, 120, {{0, 65535}, {1, 120 * 601 - 65535}}},
        {1000, 50, {{0, 65535}, {0, 65535}, {1, 50 * 3001 - 2 * 65535}}},
    };
    for (const Case &c : cases) {
        std::vector<u8> rgb = pattern((u64)c.w * c.h * 3, 1);
        u8 *file;
        u64 len;
        ASSERT_EQ(png_encode(c.w, c.h, 3, rgb.data(), nullptr, -1, &file, &len), STATUS_OK);
        EXPECT_EQ(stored_blocks(file, len), c.blocks) << c.w << "x" << c.h;
        // The encoder allocates the buffer and the caller has to free it.
        free(file);
    }
}

TEST(PngWriter, FailuresAreReportedAndWriteNothing)
{
    TempDir dir;
    u8 px[3] = {1, 2, 3};
    std::string path = dir.file("none.png");
    EXPECT_EQ(png_write_rgb(path.c_str(), 0, 1, px), STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(png_write_rgb(path.c_str(), 1, 0, px), STATUS_INVALID_ARGUMENT);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // A full device fails at write or close, never silently.
    EXPECT_EQ(png_write_rgb("/dev/full", 1, 1, px), STATUS_IO_ERROR);
    // A folder where the file should go.
    EXPECT_EQ(png_write_rgb(dir.path.c_str(), 1, 1, px), STATUS_IO_ERROR);
}
