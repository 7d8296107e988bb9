// Writes KVI images, the inverse of the image reader: an optional "KVIF"
// header, then per image its BHDR, NAME, colour tables and DATA chunks
// (big-endian lengths), then "END ". Row-encoded images get a row table and
// each row run-length encoded when that is shorter, raw otherwise.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct DemoKviImage {
    std::string name;   // no NAME chunk when empty
    i16 x_offset;
    i16 y_offset;
    u16 width;
    u16 height;
    u16 frames;         // frame count written in the header
    u16 kind;           // header word 4
    u16 rate;           // animation rate, 0 for a still image
    i16 scale;          // 1/256, <= 0 unscaled
    u16 encoding;       // 0 raw, 4 or 6 rows
    std::vector<u8> pixels;  // width x height x frames palette indices
    std::vector<u8> cmap;    // 768 bytes or empty
    std::vector<u16> hicl;   // 128 colours or empty
};

// The whole file; "KVIF" and 4 zero bytes first when file_header is set.
std::vector<u8> kvi_write(const std::vector<DemoKviImage> &images, bool file_header);
// A chunk: tag, u32 BIG-endian payload length, payload.
std::vector<u8> kvi_chunk(const char *tag, const std::vector<u8> &payload);
// The 26-byte BHDR payload of an image.
std::vector<u8> kvi_bhdr(const DemoKviImage &image);
// The DATA payload of an image in its encoding.
std::vector<u8> kvi_encode_pixels(const DemoKviImage &image);
// One row as run-length control bytes.
std::vector<u8> kvi_rle_row(const u8 *row, u32 width);
// A 16-bit colour of 5-bit channels as the reader expands it (bit 0 unused).
u16 kvi_color16(u8 r5, u8 g5, u8 b5);
