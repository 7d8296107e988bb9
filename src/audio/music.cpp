#include "audio/music.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct MusicDecoder {
    OggVorbis_File file;
    const u8 *data;
    u64 size;
    u64 position;
    i32 rate;
    u32 channels;
};

static size_t memory_read(void *ptr, size_t size, size_t count, void *source)
{
    MusicDecoder *dec = (MusicDecoder *)source;
    if (size == 0 || count == 0) return 0;
    u64 left = dec->size - dec->position;
    u64 want = (u64)count;
    if (want > left / size) want = left / size;
    memcpy(ptr, dec->data + dec->position, want * size);
    dec->position += want * size;
    return (size_t)want;
}

static int memory_seek(void *source, ogg_int64_t offset, int whence)
{
    MusicDecoder *dec = (MusicDecoder *)source;
    i64 base = 0;
    if (whence == SEEK_CUR) base = (i64)dec->position;
    else if (whence == SEEK_END) base = (i64)dec->size;
    else if (whence != SEEK_SET) return -1;
    if (offset < -base || offset > (i64)dec->size - base) return -1;
    dec->position = (u64)(base + offset);
    return 0;
}

static long memory_tell(void *source)
{
    return (long)((MusicDecoder *)source)->position;
}

static const ov_callbacks MEMORY_CALLBACKS = {memory_read, memory_seek, nullptr, memory_tell};

static i16 to_sample(float v)
{
    if (v != v) return 0;
    float s = rintf(v * 32768.0f);
    if (s > 32767.0f) return 32767;
    if (s < -32768.0f) return -32768;
    return (i16)s;
}

// Which side a channel of a file with more than two goes to, in Vorbis's own
// channel order for that count: 1 left, 2 right, 3 both (centre, low
// frequency and the rear centre).
static u32 channel_side(int count, int channel)
{
    static const u8 SIDES[9][8] = {
        {}, {3}, {1, 2}, {1, 3, 2}, {1, 2, 1, 2}, {1, 3, 2, 1, 2},
        {1, 3, 2, 1, 2, 3}, {1, 3, 2, 1, 2, 3, 3}, {1, 3, 2, 1, 2, 1, 2, 3},
    };
    if (count <= 8) return SIDES[count][channel];
    return channel % 2 ? 2 : 1;  // no layout for these: alternate
}

Status music_open(const void *data, u64 len, MusicDecoder **out)
{
    *out = nullptr;
    if (len > INT_MAX) return STATUS_UNSUPPORTED;
    MusicDecoder *dec = (MusicDecoder *)calloc(1, sizeof *dec);
    if (dec == nullptr) return STATUS_OUT_OF_MEMORY;
    dec->data = (const u8 *)data;
    dec->size = len;
    if (ov_open_callbacks(dec, &dec->file, nullptr, 0, MEMORY_CALLBACKS) != 0) {
        free(dec);  // the file is cleared by a failed open
        return STATUS_MALFORMED_DATA;
    }
    vorbis_info *info = ov_info(&dec->file, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1 || info->rate > INT_MAX) {
        ov_clear(&dec->file);
        free(dec);
        return STATUS_MALFORMED_DATA;
    }
    dec->rate = (i32)info->rate;
    dec->channels = info->channels < 2 ? 1 : 2;
    *out = dec;
    return STATUS_OK;
}

i32 music_rate(const MusicDecoder *dec)
{
    return dec->rate;
}

u32 music_channels(const MusicDecoder *dec)
{
    return dec->channels;
}

// A chained file may change its channel count from one link to the next; the
// output keeps the count it opened with.
u32 music_read(MusicDecoder *dec, i16 *out, u32 frames)
{
    if (frames > MUSIC_READ_FRAMES) frames = MUSIC_READ_FRAMES;
    if (frames == 0) return 0;
    float **pcm = nullptr;
    int link = 0;
    long n = 0;
    // A hole is a gap in the data that the decoder steps over; each one
    // consumes input, so this ends.
    do n = ov_read_float(&dec->file, &pcm, (int)frames, &link);
    while (n == OV_HOLE);
    if (n <= 0) return 0;
    vorbis_info *info = ov_info(&dec->file, link);
    int channels = info ? info->channels : 0;
    if (channels < 1) return 0;
    if (n > (long)frames) n = (long)frames;
    for (long i = 0; i < n; i++) {
        if (dec->channels == 1) {
            out[i] = to_sample(pcm[0][i]);
        } else if (channels == 1) {
            out[2 * i] = out[2 * i + 1] = to_sample(pcm[0][i]);
        } else if (channels == 2) {
            out[2 * i] = to_sample(pcm[0][i]);
            out[2 * i + 1] = to_sample(pcm[1][i]);
        } else {
            float left = 0, right = 0;
            for (int c = 0; c < channels; c++) {
                u32 side = channel_side(channels, c);
                if (side & 1) left += pcm[c][i];
                if (side & 2) right += pcm[c][i];
            }
            out[2 * i] = to_sample(left);
            out[2 * i + 1] = to_sample(right);
        }
    }
    return (u32)n;
}

u8 music_rewind(MusicDecoder *dec)
{
    return ov_raw_seek(&dec->file, 0) == 0 ? 1 : 0;
}

void music_close(MusicDecoder *dec)
{
    if (dec == nullptr) return;
    ov_clear(&dec->file);
    free(dec);
}
