// Any bytes as LZSS input: the expansion must match the counted size and
// stay in its buffer; and any bytes compressed by the demo's compressor
// must expand back to themselves.
#include <cstdlib>
#include <cstring>

#include "../tools/writers/kva_writer.h"
#include "gamedata/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *copy = (u8 *)malloc(size ? size : 1);
    memcpy(copy, data, size);
    Arena arena;
    arena_init(&arena, 0);
    u8 *out = nullptr;
    u64 length = 0;
    if (lzss_decompress(copy, size, &arena, &out, &length) != STATUS_OK) abort();
    if (length != lzss_decoded_size(copy, size) || out[length] != 0) abort();

    std::vector<u8> packed = lzss_compress(copy, size);
    u8 *back = nullptr;
    u64 back_length = 0;
    if (lzss_decompress(packed.data(), packed.size(), &arena, &back, &back_length) != STATUS_OK) abort();
    if (back_length != size || memcmp(back, copy, size) != 0) abort();
    arena_free(&arena);
    free(copy);
    return 0;
}
