// Writes FLI and FLC animations, the inverse of the FLC decoder: frames of
// palette indices with palette changes, each frame stored as the chunk kind
// the caller asks for or as the delta the writer picks.
#pragma once

#include <vector>

#include "core/types.h"

enum : i8 {
    FLC_WRITER_AUTO = -1,  // byte runs for the first frame, then deltas
    FLC_WRITER_NONE = 0,   // no picture chunk: the frame repeats the last
    FLC_WRITER_BLACK = 13,
    FLC_WRITER_BYTE_RUN = 15,
    FLC_WRITER_COPY = 16,
    FLC_WRITER_DELTA_FLI = 12,  // changed lines, byte packets
    FLC_WRITER_DELTA_FLC = 7,   // changed lines, pixel-pair packets
};

struct FlcWriterFrame {
    std::vector<u8> pixels;   // width x height palette indices, top row first
    std::vector<u8> palette;  // 768 bytes when it changes (6-bit components in an FLI), else empty
    i8 chunk = FLC_WRITER_AUTO;
};

struct FlcWriterAnim {
    u16 width;
    u16 height;
    bool fli;      // magic 0xAF11, 6-bit palettes, speed in 1/70 s; else 0xAF12, speed in ms
    u32 speed;
    bool prefix;   // a prefix chunk before the first frame
    bool ring;     // the last frame is the ring frame, not counted in the header
    std::vector<FlcWriterFrame> frames;
};

std::vector<u8> flc_write(const FlcWriterAnim &anim);
