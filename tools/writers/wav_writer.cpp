/*
 * Builds WAV images in memory, synthesises mono samples, and turns a WAV image into Ogg by running
 * an external encoder on scratch files. The two generators shape their samples with the same edge
 * fade, and their output can go to wav_write as raw PCM bytes.
 */
#include "wav_writer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/arena.h"
#include "core/files.h"

extern char **environ;

static void put_u16(std::vector<u8> &out, u32 v)
{
    out.push_back((u8)v);
    out.push_back((u8)(v >> 8));
}

static void put_u32(std::vector<u8> &out, u32 v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

static void put_tag(std::vector<u8> &out, const char *tag)
{
    for (int i = 0; i < 4; i++) out.push_back((u8)tag[i]);
}

std::vector<u8> wav_write(const WavFormat &format, const void *pcm, u64 bytes)
{
    u32 block = format.channels * (format.bits / 8u);
    u64 padded = bytes + (bytes & 1);
    std::vector<u8> out;
    put_tag(out, "RIFF");
    // Counts all that follows this field, pad included: 3 PCM bytes give 36 + 4 = 40, while the
    // data chunk's own size stays 3.
    put_u32(out, (u32)(4 + 8 + 16 + 8 + padded));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, format.channels);
    put_u32(out, format.rate);
    put_u32(out, format.rate * block);
    put_u16(out, block);
    put_u16(out, format.bits);
    put_tag(out, "data");
    put_u32(out, (u32)bytes);
    size_t header = out.size();
    out.resize(header + padded, 0);
    // The resize has already zeroed the pad byte; with no bytes, pcm is not touched and may be
    // null.
    if (bytes) memcpy(out.data() + header, pcm, bytes);
    return out;
}

// Linear gain from the nearer end, capped at 1: at 8000 Hz the edge is 40 samples, so sample 10
// gets 0.25. Needs i < frames, or the unsigned subtraction wraps.
static f64 fade(u32 rate, u32 i, u32 frames)
{
    f64 edge = rate * 0.005;
    f64 from_start = i / edge;
    f64 from_end = (frames - 1 - i) / edge;
    f64 f = from_start < from_end ? from_start : from_end;
    return f < 1.0 ? f : 1.0;
}

std::vector<i16> wav_tone(u32 rate, u32 frames, f64 frequency, f64 amplitude)
{
    std::vector<i16> out(frames);
    for (u32 i = 0; i < frames; i++) {
        // Nothing clamps the result, so amplitude must fit an i16.
        f64 s = amplitude * std::sin(2.0 * M_PI * frequency * i / rate) * fade(rate, i, frames);
        out[i] = (i16)std::lround(s);
    }
    return out;
}

std::vector<i16> wav_noise(u32 rate, u32 frames, f64 amplitude, f64 decay, u32 seed)
{
    std::vector<i16> out(frames);
    // Xorshift never leaves zero, so seed 0 acts as seed 1.
    u32 state = seed ? seed : 1;
    for (u32 i = 0; i < frames; i++) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Read as signed, the state scales to -1 up to just under 1.
        f64 white = (f64)(i32)state / 2147483648.0;
        f64 envelope = decay > 0 ? std::exp(-(f64)i / rate / decay) : 1.0;
        out[i] = (i16)std::lround(amplitude * white * envelope * fade(rate, i, frames));
    }
    return out;
}

bool wav_encode_ogg(const std::vector<u8> &wav, const std::string &scratch_dir, u32 serial, std::vector<u8> *ogg)
{
    ogg->clear();
    // Process id and serial keep scratch names apart between concurrent processes and between
    // serials.
    std::string tag = std::to_string(getpid()) + "-" + std::to_string(serial);
    std::string in = scratch_dir + "/oggenc-" + tag + ".wav";
    std::string out = scratch_dir + "/oggenc-" + tag + ".ogg";
    if (file_write_all(in.c_str(), wav.data(), wav.size()) != STATUS_OK) {
        fprintf(stderr, "wav_encode_ogg: cannot write %s\n", in.c_str());
        return false;
    }
    std::string serial_text = std::to_string(serial);
    const char *argv[] = {"oggenc", "-Q", "-q", "2", "-s", serial_text.c_str(), "-o", out.c_str(), in.c_str(), nullptr};
    pid_t pid;
    int status = 0;
    // Waits only after a successful spawn, when pid is set; death by signal counts as failure.
    bool ok = posix_spawnp(&pid, "oggenc", nullptr, nullptr, (char *const *)argv, environ) == 0 &&
              waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ok) {
        Arena arena;
        arena_init(&arena, ARENA_DEFAULT_BLOCK_SIZE);
        u8 *bytes = nullptr;
        u64 length = 0;
        ok = file_read_all(out.c_str(), &arena, &bytes, &length) == STATUS_OK;
        // Copied out before the arena is freed.
        if (ok) ogg->assign(bytes, bytes + length);
        arena_free(&arena);
    }
    if (!ok) fprintf(stderr, "wav_encode_ogg: oggenc failed (is vorbis-tools installed?)\n");
    unlink(in.c_str());
    unlink(out.c_str());
    return ok;
}
