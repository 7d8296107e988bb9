// Any bytes as an FLI/FLC animation: the header check and every frame must
// end in a status, and the end is reported once no frame chunk is left.
#include "video/flc.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    // A copy of exactly the input's size, so reading one byte past it is caught.
    u8 *bytes = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(bytes, data, size);
    FlcHeader header;
    Status st = flc_open(bytes, size, &header);
    if (st == STATUS_OK) {
        if (header.width == 0 || header.height == 0 || header.first_frame > size) abort();
        Arena arena;
        arena_init(&arena, 1 << 14);  // small blocks: a fresh megabyte an input is most of the run
        FlcDecoder dec;
        if (flc_init(&dec, &header, &arena) == STATUS_OK) {
            for (u32 n = 0; n < 256; n++) {
                u8 end = 0;
                u64 before = dec.offset;
                st = flc_next_frame(&dec, &end);
                if (st != STATUS_OK) {
                    if (st != STATUS_MALFORMED_DATA) abort();
                    break;
                }
                if (end) break;
                if (dec.offset <= before || dec.offset > size) abort();
            }
        }
        arena_free(&arena);
    } else if (st != STATUS_MALFORMED_DATA && st != STATUS_UNSUPPORTED) {
        abort();
    }
    free(bytes);
    return 0;
}
