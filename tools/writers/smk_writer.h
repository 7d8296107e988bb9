// Writes Smacker version-2 videos, the inverse of the video decoder: frames
// of palette indices with optional palette changes and sound per track. The
// encoder picks a block type per 4x4 block (or takes the caller's), builds
// its Huffman trees from the frames' own values and compresses sound with
// the format's delta coding.
#pragma once

#include <vector>

#include "core/types.h"

constexpr u32 SMK_WRITER_TRACKS = 7;

enum : i8 {
    SMK_WRITER_AUTO = -1,
    SMK_WRITER_MONO = 0,
    SMK_WRITER_FULL = 1,
    SMK_WRITER_VOID = 2,
    SMK_WRITER_SOLID = 3,
};

struct SmkWriterTrack {
    bool present;
    bool compressed;
    bool bits16;
    bool stereo;
    u32 rate;  // Hz
};

struct SmkWriterFrame {
    std::vector<u8> pixels;   // width x height palette indices, top row first
    std::vector<u8> palette;  // 768 bytes of 6-bit components when it changes, else empty
    std::vector<u8> audio[SMK_WRITER_TRACKS];  // this frame's PCM per track (u8, or s16 little-endian)
    // Empty, or one SMK_WRITER_* per block in raster order; a type that cannot
    // hold a block exactly (MONO with three colours, ...) falls back to AUTO.
    std::vector<i8> block_types;
};

struct SmkWriterVideo {
    u32 width;   // multiple of 4
    u32 height;  // multiple of 4
    i32 rate;    // > 0 ms per frame, < 0 units of 10 microseconds
    u32 flags;   // 1 ring frame (the last of `frames`), 2 interlaced, 4 line-doubled
    SmkWriterTrack tracks[SMK_WRITER_TRACKS];
    std::vector<SmkWriterFrame> frames;
    bool chain_trees;       // 16-bit trees as one deep chain instead of Huffman codes
    bool long_final_runs;   // a frame's last run of VOID or SOLID blocks reaches past the end
};

std::vector<u8> smk_write(const SmkWriterVideo &video);
