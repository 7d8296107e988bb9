// The WAV reader: a RIFF/WAVE file held in memory, read into a WavSound
// that points at the file's own PCM bytes. Nothing is copied, so the caller's
// buffer must outlive the sound. Pure code, no SDL.
#pragma once

#include "core/status.h"
#include "core/types.h"

constexpr u16 WAV_MAX_CHANNELS = 8;

struct WavSound {
    u16 channels;      // 1..WAV_MAX_CHANNELS
    u32 rate;          // samples per second, never 0
    u16 bits;          // 8 (unsigned) or 16 (signed little-endian)
    const u8 *data;    // first PCM byte inside the caller's buffer
    u64 byte_length;   // PCM bytes actually present
    u32 frames;        // byte_length / (bits / 8 * channels), rounded down
};

// STATUS_MALFORMED_DATA for a broken file (bad header, short chunk, "data"
// before a usable "fmt ", no "data"); STATUS_UNSUPPORTED for a format other
// than 8- or 16-bit PCM of 1..8 channels at a non-zero rate.
Status wav_parse(const void *data, u64 length, WavSound *out);
