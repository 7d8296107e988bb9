// Any bytes as a music track, through the decoder the audio device uses:
// opening either refuses or gives a playable stream, and decoding it to the
// end, rewinding and decoding again, as looping music does, stays inside the
// input and never takes the process down.
//
// Each Ogg page carries a checksum over its bytes, and the library drops a
// page whose checksum is wrong before the Vorbis decoder sees it, so the
// mutator makes every page's checksum right again after each mutation:
// otherwise nearly every input ends at the first damaged page.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/music.h"
#include "support/ogg_damage.h"

extern "C" size_t LLVMFuzzerMutate(u8 *data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(u8 *data, size_t size, size_t max_size, unsigned int seed)
{
    (void)seed;
    size = LLVMFuzzerMutate(data, size, max_size);
    std::vector<u8> ogg(data, data + size);
    ogg_fix_page_crcs(&ogg);
    memcpy(data, ogg.data(), size);
    return size;
}

// Enough frames to pass the headers into the audio of any small input; a
// valid stream can hold far more audio than bytes, which would only slow the
// run down without reaching new code.
static constexpr u32 MAX_FRAMES = 1 << 18;

static u32 decode(MusicDecoder *dec)
{
    i16 buffer[MUSIC_READ_FRAMES * MUSIC_MAX_CHANNELS];
    u32 total = 0, n;
    while (total < MAX_FRAMES && (n = music_read(dec, buffer, MUSIC_READ_FRAMES)) > 0) {
        if (n > MUSIC_READ_FRAMES) abort();
        total += n;
    }
    return total;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *bytes = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(bytes, data, size);
    MusicDecoder *dec = nullptr;
    Status st = music_open(bytes, size, &dec);
    if (st == STATUS_OK) {
        if (music_rate(dec) < 1 || music_channels(dec) < 1 || music_channels(dec) > MUSIC_MAX_CHANNELS) abort();
        // An accepted stream yields sound, and the same sound on every pass.
        u32 first = decode(dec);
        if (first == 0) abort();
        if (!music_rewind(dec)) abort();
        if (decode(dec) != first) abort();
        music_close(dec);
    } else if (dec != nullptr) {
        abort();
    }
    free(bytes);
    return 0;
}
