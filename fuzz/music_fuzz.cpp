// Any bytes as a music track, through the decoder the audio device uses:
// opening either refuses or gives a playable stream, and decoding it to the
// end (with one rewind, as looping music does) stays inside the input.
#include "audio/music.h"

#include <cstdlib>
#include <cstring>

// Enough frames to pass the headers into the audio of any small input; a
// valid stream can hold far more audio than bytes, which would only slow the
// run down without reaching new code.
static constexpr u32 MAX_FRAMES = 1 << 18;

static void decode(MusicDecoder *dec)
{
    i16 buffer[MUSIC_READ_FRAMES * MUSIC_MAX_CHANNELS];
    u32 total = 0, n;
    while (total < MAX_FRAMES && (n = music_read(dec, buffer, MUSIC_READ_FRAMES)) > 0) {
        if (n > MUSIC_READ_FRAMES) abort();
        total += n;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *bytes = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(bytes, data, size);
    MusicDecoder *dec = nullptr;
    Status st = music_open(bytes, size, &dec);
    if (st == STATUS_OK) {
        if (music_rate(dec) < 1 || music_channels(dec) < 1 || music_channels(dec) > MUSIC_MAX_CHANNELS) abort();
        decode(dec);
        if (music_rewind(dec)) decode(dec);
        music_close(dec);
    } else if (dec != nullptr) {
        abort();
    }
    free(bytes);
    return 0;
}
