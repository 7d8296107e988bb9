// Writes the DOS header that starts the game's executable: either alone (an
// executable with nothing behind it) or pointing at the linear executable
// that follows it.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

// A bare 64-byte DOS header with 0 at 0x3C: no newer executable follows.
std::vector<u8> exe_write_mz_stub();
// A DOS header whose offset at 0x3C names `next_header`, followed by `text`
// (a stub's message, NUL-terminated) and padded with zeros to `size` bytes
// (at least 64 plus the text).
std::vector<u8> exe_write_mz_header(u32 next_header, u32 size, const std::string &text);
