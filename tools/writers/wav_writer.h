// Writes RIFF/WAVE files of 8- or 16-bit PCM, the inverse of the WAV
// reader, and makes the tones and noises the demo's sounds are built from.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct WavFormat {
    u16 bits;      // 8 (unsigned) or 16 (signed little-endian)
    u16 channels;  // interleaved
    u32 rate;      // frames per second
};

// A canonical file: "RIFF", "WAVE", a 16-byte "fmt " chunk and one "data"
// chunk with a pad byte after an odd length.
std::vector<u8> wav_write(const WavFormat &format, const void *pcm, u64 bytes);

// Mono 16-bit PCM, frames samples long: a sine of the given frequency and
// peak amplitude, faded in and out over the first and last 5 ms so it starts
// and ends without a click.
std::vector<i16> wav_tone(u32 rate, u32 frames, f64 frequency, f64 amplitude);
// Mono 16-bit noise from a fixed seed, with an exponential decay of the
// given time constant in seconds (0 for none).
std::vector<i16> wav_noise(u32 rate, u32 frames, f64 amplitude, f64 decay, u32 seed);

// Ogg Vorbis of a WAV file, made by Debian's oggenc (vorbis-tools) in the
// given scratch folder, with a fixed stream serial so the bytes are the
// same on every run. False, with a line on standard error, when oggenc is
// missing or fails.
bool wav_encode_ogg(const std::vector<u8> &wav, const std::string &scratch_dir, u32 serial, std::vector<u8> *ogg);
