// Any bytes compressed by the demo's compressor must expand back to
// themselves. The compressor searches its whole window for every byte, so
// inputs are held to two kilobytes: matches of every length, reaching back
// into the window's first spaces, and quick enough to run many.
#include <cstdlib>
#include <cstring>

#include "../tools/writers/kva_writer.h"
#include "gamedata/lzss.h"

static constexpr size_t MAX_INPUT = 1 << 11;

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    if (size > MAX_INPUT) return 0;
    Arena arena;
    arena_init(&arena, 1 << 14);
    std::vector<u8> packed = lzss_compress(data, size);
    u8 *back = nullptr;
    u64 back_length = 0;
    if (lzss_decompress(packed.data(), packed.size(), &arena, &back, &back_length) != STATUS_OK) abort();
    if (back_length != size || (size && memcmp(back, data, size) != 0)) abort();
    arena_free(&arena);
    return 0;
}
