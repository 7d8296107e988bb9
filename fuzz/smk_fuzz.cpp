// Any bytes as a Smacker video: opening and decoding every frame must end
// in a status, and a frame that decodes must leave its sound within bounds.
#include "video/smk.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    // A copy of exactly the input's size, so reading one byte past it is caught.
    u8 *bytes = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(bytes, data, size);
    Arena arena;
    arena_init(&arena, 0);
    SmkDecoder d;
    Status st = smk_open(bytes, size, &arena, &d);
    if (st == STATUS_OK) {
        if (d.width == 0 || d.width % 4 || d.height == 0 || d.height % 4 || d.frame_count < d.frames) abort();
        // A bounded number of frames keeps each input quick.
        for (u32 n = 0; n < 64; n++) {
            st = smk_next_frame(&d);
            if (st == STATUS_NOT_FOUND) break;
            if (st != STATUS_OK) {
                if (st != STATUS_MALFORMED_DATA && st != STATUS_OUT_OF_MEMORY) abort();
                break;
            }
            u32 sum = 0;
            for (u32 t = 0; t < SMK_TRACKS; t++) {
                if (d.audio_length[t] > d.audio_capacity[t]) abort();
                for (u32 i = 0; i < d.audio_length[t]; i++) sum += d.audio[t][i];
            }
            if (sum == 0xFFFFFFFF) abort();
        }
        smk_free_audio(&d);
    } else if (st != STATUS_MALFORMED_DATA && st != STATUS_UNSUPPORTED && st != STATUS_OUT_OF_MEMORY) {
        abort();
    }
    arena_free(&arena);
    free(bytes);
    return 0;
}
