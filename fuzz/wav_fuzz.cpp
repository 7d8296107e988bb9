// Any bytes as a WAV file: the parse must end cleanly, and a sound it
// accepts must lie inside the input and hold a format it can play.
#include "audio/wav.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    // A copy of exactly the input's size, so reading one byte past it is caught.
    u8 *bytes = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(bytes, data, size);
    WavSound wav;
    Status st = wav_parse(bytes, size, &wav);
    if (st == STATUS_OK) {
        if (wav.data < bytes || wav.byte_length > (u64)(bytes + size - wav.data)) abort();
        if (wav.bits != 8 && wav.bits != 16) abort();
        if (wav.channels < 1 || wav.channels > WAV_MAX_CHANNELS || wav.rate == 0) abort();
        if ((u64)wav.frames != wav.byte_length / ((u64)wav.channels * (wav.bits / 8))) abort();
        // Touch every PCM byte the sound claims.
        u32 sum = 0;
        for (u64 i = 0; i < wav.byte_length; i++) sum += wav.data[i];
        if (sum == 0xFFFFFFFF) abort();
    } else if (wav.data != nullptr || wav.byte_length != 0) {
        abort();
    }
    free(bytes);
    return 0;
}
