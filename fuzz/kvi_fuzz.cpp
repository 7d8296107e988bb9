// Images from anywhere: the whole-file parser, then the row decoder alone
// with its sizes taken from the first bytes.
#include <vector>

#include "gamedata/kvi.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    // Pictures of a few thousand pixels reach every decoding path; a header's
    // millions would only make the run slow.
    Arena arena;
    arena_init(&arena, 1 << 14);
    ImageSet set;
    if (kvi_parse_within(data, size, 1 << 16, &arena, &set) == STATUS_OK) {
        for (u32 i = 0; i < set.count; i++) {
            u8 rgb[3];
            kvi_hicolor_rgb(&set.images[i], set.images[i].pixels[0], rgb);
        }
    }
    arena_free(&arena);
    if (size >= 3) {
        u32 width = data[0] % 64, height = data[1] % 16, frames = data[2] % 4;
        std::vector<u8> out((size_t)width * height * frames + 1);
        kvi_decode_pixels(data + 3, size - 3, 4, width, height, frames, out.data());
    }
    return 0;
}
