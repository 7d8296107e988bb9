/*
 * Writes the directory in one pass and the bytes in a second, both in the caller's order so the
 * offsets match.
 */
#include "textrsc_writer.h"

static void put_u16(std::vector<u8> &out, u32 v)
{
    out.push_back((u8)v);
    out.push_back((u8)(v >> 8));
}

static void put_u32(std::vector<u8> &out, u64 v)
{
    for (int i = 0; i < 4; i++) out.push_back((u8)(v >> (8 * i)));
}

std::vector<u8> textrsc_write(const std::vector<DemoText> &texts)
{
    u64 dir_size = 6 * (texts.size() + 1);
    std::vector<u8> out;
    put_u16(out, (u32)dir_size);
    // Offsets count from the file's start: texts of 3 and 5 bytes get 20 and 24, end 30.
    u64 offset = 2 + dir_size;
    for (const DemoText &t : texts) {
        put_u16(out, t.id);
        put_u32(out, offset);
        offset += t.bytes.size() + 1;
    }
    put_u16(out, 0xFFFF);
    put_u32(out, offset);
    for (const DemoText &t : texts) {
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
        out.push_back(0xFE);
    }
    return out;
}
