// The Smacker decoder: checks a version-2 video held in memory, reads its
// frame table and Huffman trees, and decodes one frame at a time into an
// 8-bit picture with its palette and the frame's sound per audio track.
// Tables and the picture live in the caller's arena; the seven audio buffers
// are the decoder's own (smk_free_audio). The caller keeps the file's bytes.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 SMK_TRACKS = 7;
constexpr u32 SMK_MAX_SIZE = 4096;        // widest and tallest picture
constexpr u32 SMK_MAX_FRAMES = 100000;
constexpr u32 SMK_MAX_AUDIO = 0x1000000;  // most bytes of one track in one frame
constexpr u32 SMK_TREE_NODES = 512;
// The widest decode table of a 16-bit tree: codes up to this long resolve
// in one look; longer ones walk on from the node the table reaches.
constexpr u32 SMK_LOOKUP_MAX_BITS = 16;

enum : u32 {
    SMK_FLAG_RING_FRAME = 1,
    SMK_FLAG_INTERLACED = 2,
    SMK_FLAG_DOUBLED = 4,
};

// A leaf has child0 == child1 == -1.
struct SmkNode {
    i32 child0;
    i32 child1;
    u32 value;
};

// A tree of 8-bit values.
struct SmkTree {
    SmkNode nodes[SMK_TREE_NODES];
    u32 count;
    u32 capacity;
    i32 root;  // -1 when empty
    u16 lookup[256];  // per next 8 bits: (node << 4) | bits taken, as for SmkBigTree
};

// A tree of 16-bit values whose three escape leaves hold the most recent
// distinct values decoded with it.
struct SmkBigTree {
    SmkNode *nodes;
    u32 count;
    u32 capacity;
    i32 root;  // -1 when empty
    i32 escape_leaf[3];
    // For each value of the next lookup_bits bits (the tree's depth, at most
    // SMK_LOOKUP_MAX_BITS): bits 0-4 how many bits the code takes; with
    // bit 5 set the code's value in bits 8-23, else the node those bits lead
    // to in bits 8-31 (an escape leaf, whose value changes, or an inner node
    // of a deeper code).
    u32 *lookup;
    u32 lookup_bits;
};

struct SmkTrack {
    u8 present;
    u8 compressed;
    u8 bits16;
    u8 stereo;
    u32 rate;  // Hz
};

struct SmkDecoder {
    u32 width;
    u32 height;
    u32 frames;    // from the header, without the ring frame
    u32 flags;     // SMK_FLAG_*
    u32 y_scale;   // 1 line-doubled, 2 interlaced, 0 neither
    f64 frame_ms;  // milliseconds per frame
    SmkTrack tracks[SMK_TRACKS];
    u32 current;     // next frame to decode
    u8 *pixels;      // width x height palette indices, kept between frames
    u8 palette[768]; // 256 x RGB, 8 bits a component
    u8 *audio[SMK_TRACKS];  // heap; PCM of the current frame
    u32 audio_length[SMK_TRACKS];
    u32 audio_capacity[SMK_TRACKS];
    const u8 *data;
    u64 size;
    u32 frame_count;  // frames + the ring frame
    u32 *frame_offsets;
    u32 *frame_sizes;
    u8 *frame_types;
    SmkBigTree *mmap;
    SmkBigTree *mclr;
    SmkBigTree *full;
    SmkBigTree *type;
};

// STATUS_MALFORMED_DATA for anything that is not a sound Smacker file,
// STATUS_UNSUPPORTED for another version, STATUS_OUT_OF_MEMORY.
Status smk_open(const u8 *data, u64 size, Arena *arena, SmkDecoder *out);
// Decodes frame `current` and moves on; STATUS_NOT_FOUND after the last one
// (the ring frame included). After a failure only smk_free_audio is safe.
Status smk_next_frame(SmkDecoder *decoder);
void smk_free_audio(SmkDecoder *decoder);
// Back to the first frame with a black picture and palette.
void smk_rewind(SmkDecoder *decoder);
