/*
 * Wraps raw pixels in a PNG file image without compressing them. Both file writers go through
 * png_write, which has png_encode build the bytes on the heap, passes them to file_write_all and
 * frees them. png_encode fills one buffer with the zlib stream and then copies it as a chunk into
 * a second, so both exist at once. The CRC table is shared state, built by the first checksum.
 */
#include "core/png.h"

#include <cstdlib>
#include <cstring>

#include "core/files.h"

static u32 g_crc_table[256];

static void crc_table_build()
{
    for (u32 n = 0; n < 256; n++) {
        u32 c = n;
        // The reflected CRC-32 polynomial, one bit per step: n = 128 shifts down to 1 in seven
        // steps, and the eighth makes entry 128 equal 0xEDB88320.
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_crc_table[n] = c;
    }
}

static u32 crc32_of(const u8 *data, u64 length)
{
    // Entry 1 is never 0 once built, so it tells whether the table exists.
    if (g_crc_table[1] == 0) crc_table_build();
    u32 c = 0xFFFFFFFFu;
    for (u64 i = 0; i < length; i++) c = g_crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

static u8 *put_be32(u8 *p, u32 v)
{
    p[0] = (u8)(v >> 24);
    p[1] = (u8)(v >> 16);
    p[2] = (u8)(v >> 8);
    p[3] = (u8)v;
    return p + 4;
}

// A chunk at p: length, type, data, CRC over type and data.
static u8 *put_chunk(u8 *p, const char *type, const u8 *data, u32 length)
{
    p = put_be32(p, length);
    u8 *crc_start = p;
    memcpy(p, type, 4);
    p += 4;
    if (length) memcpy(p, data, length);
    p += length;
    // The CRC starts at the type, so the 4 is the type's bytes; the length field stays out of it.
    return put_be32(p, crc32_of(crc_start, (u64)length + 4));
}

static constexpr u64 STORED_BLOCK_MAX = 65535;

Status png_encode(u32 width, u32 height, u32 bytes_per_pixel, const u8 *pixels, const u8 *palette,
                  i32 transparent_index, u8 **out, u64 *out_length)
{
    *out = nullptr;
    *out_length = 0;
    if (width == 0 || height == 0) return STATUS_INVALID_ARGUMENT;
    bool indexed = bytes_per_pixel == 1;
    u64 row = (u64)width * bytes_per_pixel + 1;
    u64 raw_len = row * height;
    // Rounds up. A 200x200 RGB image has rows of 601 bytes and raw_len 120200, which takes 2
    // blocks, so zlib_len is 2 + 10 + 120200 + 4 = 120216.
    u64 blocks = (raw_len + STORED_BLOCK_MAX - 1) / STORED_BLOCK_MAX;
    u64 zlib_len = 2 + blocks * 5 + raw_len + 4;
    if (zlib_len > 0x7FFFFFFFu) return STATUS_INVALID_ARGUMENT;  // one IDAT holds at most 2^31-1 bytes

    u8 *zlib = (u8 *)malloc((size_t)zlib_len);
    // Signature, then IHDR, PLTE, tRNS, IDAT and IEND at 12 bytes each beyond their data. The
    // palette chunks are counted even for RGB, so this is an upper bound.
    u64 file_cap = 8 + (12 + 13) + (12 + 768) + (12 + 256) + (12 + zlib_len) + 12;
    u8 *file = (u8 *)malloc((size_t)file_cap);
    if (!zlib || !file) {
        free(zlib);
        free(file);
        return STATUS_OUT_OF_MEMORY;
    }

    // The zlib stream: header, stored blocks over the filtered rows, Adler-32.
    u8 *z = zlib;
    *z++ = 0x78;
    *z++ = 0x01;
    u32 adler_a = 1, adler_b = 0;
    u64 block_left = 0, raw_done = 0;
    for (u32 y = 0; y < height; y++) {
        const u8 *src = pixels + (u64)y * width * bytes_per_pixel;
        for (u64 i = 0; i < row; i++) {
            if (block_left == 0) {
                // Blocks ignore row ends: 120200 bytes split into 65535 and 54665, and only the
                // second carries the final flag. The length and its complement go low byte first.
                u64 n = raw_len - raw_done < STORED_BLOCK_MAX ? raw_len - raw_done : STORED_BLOCK_MAX;
                *z++ = raw_done + n == raw_len ? 1 : 0;
                *z++ = (u8)n;
                *z++ = (u8)(n >> 8);
                *z++ = (u8)~n;
                *z++ = (u8)(~n >> 8);
                block_left = n;
            }
            // Each row starts with filter type 0, meaning its bytes are stored unfiltered.
            u8 b = i == 0 ? 0 : src[i - 1];
            *z++ = b;
            // Adler-32 covers the filter bytes and pixels but not the block headers.
            adler_a = (adler_a + b) % 65521;
            adler_b = (adler_b + adler_a) % 65521;
            block_left--;
            raw_done++;
        }
    }
    z = put_be32(z, (adler_b << 16) | adler_a);

    static const u8 SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    u8 *p = file;
    memcpy(p, SIGNATURE, 8);
    p += 8;
    u8 ihdr[13];
    put_be32(ihdr, width);
    put_be32(ihdr + 4, height);
    ihdr[8] = 8;
    ihdr[9] = indexed ? 3 : 2;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    p = put_chunk(p, "IHDR", ihdr, 13);
    if (indexed) {
        p = put_chunk(p, "PLTE", palette, 768);
        if (transparent_index >= 0 && transparent_index <= 255) {
            u8 trns[256];
            memset(trns, 255, sizeof trns);
            trns[transparent_index] = 0;
            // Entries past the end of tRNS count as opaque, so the chunk stops at the transparent
            // one: index 5 writes five 255s and a 0.
            p = put_chunk(p, "tRNS", trns, (u32)transparent_index + 1);
        }
    }
    p = put_chunk(p, "IDAT", zlib, (u32)zlib_len);
    p = put_chunk(p, "IEND", nullptr, 0);
    free(zlib);
    *out = file;
    *out_length = (u64)(p - file);
    return STATUS_OK;
}

static Status png_write(const char *path, u32 width, u32 height, u32 bpp, const u8 *pixels, const u8 *palette,
                        i32 transparent_index)
{
    u8 *data;
    u64 length;
    Status st = png_encode(width, height, bpp, pixels, palette, transparent_index, &data, &length);
    if (st != STATUS_OK) return st;
    st = file_write_all(path, data, length);
    free(data);
    return st;
}

Status png_write_rgb(const char *path, u32 width, u32 height, const u8 *rgb)
{
    return png_write(path, width, height, 3, rgb, nullptr, -1);
}

Status png_write_indexed(const char *path, u32 width, u32 height, const u8 *indices, const u8 *palette,
                         i32 transparent_index)
{
    return png_write(path, width, height, 1, indices, palette, transparent_index);
}
