/*
 * Writes images as a flat run of chunks closed by "END ". Lengths in chunk headers are big-endian,
 * while the header words, 16-bit colours and row table are little-endian, so the two must not
 * share a helper. kvi_write asks the other functions for each payload and wraps it, leaving out
 * optional chunks that are empty.
 */
#include "kvi_writer.h"

static void put_u16le(std::vector<u8> *out, u16 v)
{
    out->push_back((u8)v);
    out->push_back((u8)(v >> 8));
}

std::vector<u8> kvi_chunk(const char *tag, const std::vector<u8> &payload)
{
    std::vector<u8> out(tag, tag + 4);
    u32 n = (u32)payload.size();
    for (int i = 3; i >= 0; i--) out.push_back((u8)(n >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<u8> kvi_bhdr(const DemoKviImage &image)
{
    // Words 5, 6, 9 and 10 stay zero. Signed fields keep their two's complement bits.
    u16 w[13] = {};
    w[0] = (u16)image.x_offset;
    w[1] = (u16)image.y_offset;
    w[2] = image.width;
    w[3] = image.height;
    w[4] = image.kind;
    w[7] = image.frames;
    w[8] = image.rate;
    w[11] = (u16)image.scale;
    w[12] = image.encoding;
    std::vector<u8> out;
    for (u16 v : w) put_u16le(&out, v);
    return out;
}

std::vector<u8> kvi_rle_row(const u8 *row, u32 width)
{
    std::vector<u8> out;
    u32 i = 0;
    while (i < width) {
        // Runs stop at 127 because the top bit of the control byte marks a run and seven bits are
        // left for the count.
        u32 run = 1;
        while (i + run < width && run < 127 && row[i + run] == row[i]) run++;
        // A run costs two bytes, so pairs gain nothing and go in with the literals. The row 5 5 5
        // 5 7 8 becomes 84 05 02 07 08 in hex.
        if (run >= 3) {
            out.push_back((u8)(0x80 | run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // Literal bytes up to the next run of three.
        u32 start = i;
        // No run of three starts at the first byte here, or it would have been taken above, so at
        // least one byte is consumed and the count is never zero.
        while (i < width && i - start < 127) {
            if (i + 2 < width && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            i++;
        }
        out.push_back((u8)(i - start));
        out.insert(out.end(), row + start, row + i);
    }
    return out;
}

std::vector<u8> kvi_encode_pixels(const DemoKviImage &image)
{
    if (image.encoding == 0) return image.pixels;
    u64 rows = (u64)image.height * image.frames;
    // The row table comes first and its offsets count from the start of the payload, so with two
    // rows the first entry points at 8.
    std::vector<u8> out(rows * 4, 0);
    for (u64 r = 0; r < rows; r++) {
        const u8 *row = image.pixels.data() + r * image.width;
        std::vector<u8> rle = kvi_rle_row(row, image.width);
        u32 entry = (u32)out.size();
        // On a tie the row is stored raw. The top bit of the entry tells the two forms apart,
        // which leaves 31 bits for the offset.
        if (rle.size() < image.width) {
            entry |= 0x80000000u;
            out.insert(out.end(), rle.begin(), rle.end());
        } else {
            out.insert(out.end(), row, row + image.width);
        }
        for (int i = 0; i < 4; i++) out[4 * r + i] = (u8)(entry >> (8 * i));
    }
    return out;
}

std::vector<u8> kvi_write(const std::vector<DemoKviImage> &images, bool file_header)
{
    std::vector<u8> out;
    if (file_header) {
        for (u8 c : {'K', 'V', 'I', 'F', '\0', '\0', '\0', '\0'}) out.push_back(c);
    }
    auto add = [&out](const std::vector<u8> &c) { out.insert(out.end(), c.begin(), c.end()); };
    for (const DemoKviImage &img : images) {
        add(kvi_chunk("BHDR", kvi_bhdr(img)));
        if (!img.name.empty()) add(kvi_chunk("NAME", std::vector<u8>(img.name.begin(), img.name.end())));
        if (!img.cmap.empty()) add(kvi_chunk("CMAP", img.cmap));
        if (!img.hicl.empty()) {
            std::vector<u8> h;
            for (u16 c : img.hicl) put_u16le(&h, c);
            add(kvi_chunk("HICL", h));
        }
        add(kvi_chunk("DATA", kvi_encode_pixels(img)));
    }
    add(kvi_chunk("END ", {}));
    return out;
}

u16 kvi_color16(u8 r5, u8 g5, u8 b5)
{
    // Channels are masked to five bits: 31, 0, 0 gives 0xF800 and full white gives 0xFFFE.
    return (u16)((r5 & 31) << 11 | (g5 & 31) << 6 | (b5 & 31) << 1);
}
