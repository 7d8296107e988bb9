#include "exe_writer.h"

#include <cstring>

// A 64-byte DOS header: "MZ", one 64-byte page, no relocations, a header of
// four paragraphs, and 0 at offset 0x3C (no newer executable follows).
std::vector<u8> exe_write_mz_stub()
{
    std::vector<u8> exe(64, 0);
    exe[0] = 'M';
    exe[1] = 'Z';
    exe[2] = 64;    // bytes in the last page
    exe[4] = 1;     // pages in the file
    exe[8] = 4;     // header size in 16-byte paragraphs
    exe[0x18] = 0x40;  // relocation table offset
    return exe;
}

std::vector<u8> exe_write_mz_header(u32 next_header, u32 size, const std::string &text)
{
    std::vector<u8> exe = exe_write_mz_stub();
    u64 total = 64 + text.size() + 1;
    if (size > total) total = size;
    exe.resize(total, 0);
    memcpy(exe.data() + 64, text.data(), text.size());
    exe[2] = (u8)(total % 512);
    exe[3] = (u8)((total % 512) >> 8);
    exe[4] = (u8)((total + 511) / 512);
    exe[5] = (u8)(((total + 511) / 512) >> 8);
    for (u32 i = 0; i < 4; i++) exe[0x3C + i] = (u8)(next_header >> (8 * i));
    return exe;
}
