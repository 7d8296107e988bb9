#include "audio/music.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

struct MusicDecoder {
    OggVorbis_File file;
    u8 open;    // file holds a decoder (a failed reopen leaves it cleared)
    u8 failed;  // the decoder reported a fault: nothing more is read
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

static long memory_tell(void *source)
{
    return (long)((MusicDecoder *)source)->position;
}

// Opened as a stream that cannot seek: the decoder then reads the headers and
// nothing more, and every pass through the file, the first and each loop,
// starts from the same fresh state (see music_rewind).
static const ov_callbacks MEMORY_CALLBACKS = {memory_read, nullptr, nullptr, memory_tell};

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

// Opens the decoder over the bytes dec already points at.
static Status decoder_start(MusicDecoder *dec)
{
    dec->position = 0;
    dec->open = 0;
    if (ov_open_callbacks(dec, &dec->file, nullptr, 0, MEMORY_CALLBACKS) != 0)
        return STATUS_MALFORMED_DATA;  // the file is cleared by a failed open
    dec->open = 1;
    vorbis_info *info = ov_info(&dec->file, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1 || info->rate > INT_MAX) {
        ov_clear(&dec->file);
        dec->open = 0;
        return STATUS_MALFORMED_DATA;
    }
    dec->rate = (i32)info->rate;
    dec->channels = info->channels < 2 ? 1 : 2;
    return STATUS_OK;
}

static Status decoder_new(const void *data, u64 len, MusicDecoder **out)
{
    *out = nullptr;
    MusicDecoder *dec = (MusicDecoder *)calloc(1, sizeof *dec);
    if (dec == nullptr) return STATUS_OUT_OF_MEMORY;
    dec->data = (const u8 *)data;
    dec->size = len;
    Status st = decoder_start(dec);
    if (st != STATUS_OK) {
        free(dec);
        return st;
    }
    *out = dec;
    return STATUS_OK;
}

// The whole file decoded once, as the music voice will decode it: whether it
// opens, yields sound and reaches its end without a fault.
static Status music_trial(const void *data, u64 len)
{
    MusicDecoder *dec = nullptr;
    Status st = decoder_new(data, len, &dec);
    if (st != STATUS_OK) return st;
    i16 buffer[MUSIC_READ_FRAMES * MUSIC_MAX_CHANNELS];
    u64 frames = 0;
    u32 n;
    while ((n = music_read(dec, buffer, MUSIC_READ_FRAMES)) > 0) frames += n;
    st = dec->failed || frames == 0 ? STATUS_MALFORMED_DATA : STATUS_OK;
    music_close(dec);
    return st;
}

// The trial runs in a child process: some damaged files make the system's
// Vorbis library divide by zero or read wild, and that must end the child,
// not the game. The child gets the default action for every fault and a
// bound on its processor time, so a decoder that spins ends too.
static constexpr rlim_t TRIAL_CPU_SECONDS = 20;
static constexpr int TRIAL_OK = 0, TRIAL_REFUSED = 1;

static Status music_trial_apart(const void *data, u64 len)
{
    pid_t child = fork();
    if (child < 0) return STATUS_IO_ERROR;
    if (child == 0) {
        for (int sig : {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGXCPU}) signal(sig, SIG_DFL);
        struct rlimit cpu = {TRIAL_CPU_SECONDS, TRIAL_CPU_SECONDS};
        setrlimit(RLIMIT_CPU, &cpu);
        // No exit handlers: the child shares the parent's files and buffers.
        _exit(music_trial(data, len) == STATUS_OK ? TRIAL_OK : TRIAL_REFUSED);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return STATUS_IO_ERROR;
    return WIFEXITED(status) && WEXITSTATUS(status) == TRIAL_OK ? STATUS_OK : STATUS_MALFORMED_DATA;
}

Status music_open(const void *data, u64 len, MusicDecoder **out)
{
    *out = nullptr;
    if (len > INT_MAX) return STATUS_UNSUPPORTED;
    Status st = music_trial_apart(data, len);
    if (st != STATUS_OK) return st;
    return decoder_new(data, len, out);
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
// output keeps the count it opened with. A fault of the decoder ends the
// reading for good: it is never asked again.
u32 music_read(MusicDecoder *dec, i16 *out, u32 frames)
{
    if (frames > MUSIC_READ_FRAMES) frames = MUSIC_READ_FRAMES;
    if (frames == 0 || !dec->open || dec->failed) return 0;
    float **pcm = nullptr;
    int link = 0;
    long n = 0;
    // A hole is a gap in the data that the decoder steps over; each one
    // consumes input, so this ends.
    do n = ov_read_float(&dec->file, &pcm, (int)frames, &link);
    while (n == OV_HOLE);
    if (n < 0) dec->failed = 1;
    if (n <= 0) return 0;
    vorbis_info *info = ov_info(&dec->file, link);
    int channels = info ? info->channels : 0;
    if (channels < 1) {
        dec->failed = 1;
        return 0;
    }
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

// Going back to the start opens the decoder afresh rather than seeking: the
// next pass then repeats exactly the pass music_open tried in its child, so
// what was safe once stays safe on every loop (a seek left the library in a
// state no trial had covered, and some damaged files fault there).
u8 music_rewind(MusicDecoder *dec)
{
    if (dec->failed) return 0;
    if (dec->open) ov_clear(&dec->file);
    dec->open = 0;
    return decoder_start(dec) == STATUS_OK ? 1 : 0;
}

void music_close(MusicDecoder *dec)
{
    if (dec == nullptr) return;
    if (dec->open) ov_clear(&dec->file);
    free(dec);
}
