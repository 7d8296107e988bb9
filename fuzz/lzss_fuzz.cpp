// Any bytes as LZSS input: the expansion must match the counted size and
// stay in its buffer. (The compressor's round trip is lzss_round_trip_fuzz.)
#include <cstdlib>
#include <cstring>

#include "gamedata/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *copy = (u8 *)malloc(size ? size : 1);
    memcpy(copy, data, size);
    Arena arena;
    arena_init(&arena, 1 << 14);
    u8 *out = nullptr;
    u64 length = 0;
    if (lzss_decompress(copy, size, &arena, &out, &length) != STATUS_OK) abort();
    if (length != lzss_decoded_size(copy, size) || out[length] != 0) abort();
    arena_free(&arena);
    free(copy);
    return 0;
}
