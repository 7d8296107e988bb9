// The FLI/FLC decoder of the talking heads: checks an animation held in
// memory and applies its frame chunks one by one to an 8-bit picture with a
// palette. The picture lives in the caller's arena; the caller keeps the
// file's bytes alive and owns the timing and the conversion to colours.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u16 FLC_MAGIC_FLI = 0xAF11;  // speed in 1/70 s
constexpr u16 FLC_MAGIC_FLC = 0xAF12;  // speed in milliseconds
constexpr u32 FLC_MAX_SIZE = 4096;

struct FlcHeader {
    const u8 *data;
    u64 size;
    u16 magic;
    u16 width;
    u16 height;
    u16 frames;
    u32 speed;     // as stored: 1/70 s for FLI, milliseconds for FLC
    u32 speed_ms;  // the delay between frames in milliseconds, whatever the kind
    u64 first_frame;
};

struct FlcDecoder {
    const FlcHeader *header;
    u64 offset;  // next chunk
    u32 frame_index;
    u8 *pixels;  // width x height palette indices
    u8 palette[768];  // 256 x RGB, 8 bits a component
};

// STATUS_MALFORMED_DATA for anything that is not a sound FLI/FLC header,
// STATUS_UNSUPPORTED for a depth other than 8 bits.
Status flc_open(const u8 *data, u64 size, FlcHeader *out);
// The header must outlive the decoder.
Status flc_init(FlcDecoder *decoder, const FlcHeader *header, Arena *arena);
// Applies the next frame chunk; *end is set, with STATUS_OK, when none is left.
Status flc_next_frame(FlcDecoder *decoder, u8 *end);
