#include "exe_writer.h"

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
