// Writes KVA archives, named or numbered, with entries stored plain or
// LZSS-compressed, the inverse of the archive reader. The compressor is a
// greedy matcher over the same 4096-byte ring the reader expands into.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct KvaWriterEntry {
    std::string name;  // named archives: at most 12 characters
    u16 number;        // numbered archives
    std::vector<u8> data;
    bool compressed;   // stored LZSS-compressed, with the entry's LZSS flag
};

// kind is 0x100 (named) or 0x200 (numbered); entries lie in the given order.
std::vector<u8> kva_write(u16 kind, const std::vector<KvaWriterEntry> &entries);
// Any input; the output expands back to it exactly.
std::vector<u8> lzss_compress(const u8 *data, u64 size);
std::vector<u8> lzss_compress(const std::vector<u8> &data);
