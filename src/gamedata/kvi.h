// KVI images: the palette-indexed pictures of the game (textures, sprites,
// flats, screens, icons), decoded from their chunk stream into an ImageSet,
// and the colour conversions the renderer and overlay use. Images and their
// pixels live in the caller's arena; an image's HTBL points into the file
// buffer, which must outlive the set.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 KVI_BHDR_WORDS = 13;
constexpr u64 KVI_MAX_PIXELS = 67108864;  // 64 MiB of palette indices
constexpr u32 KVI_HTBL_SIZE = 8192;

enum : u16 {
    KVI_ENCODING_RAW = 0,
    KVI_ENCODING_ROWS = 4,   // row table, raw and run-length rows
    KVI_ENCODING_ROWS6 = 6,  // the same rules as 4
};

struct Image {
    char name[32];
    u16 bhdr[KVI_BHDR_WORDS];
    i16 x_offset;
    i16 y_offset;
    u16 width;
    u16 height;
    u16 frame_count;  // frames stacked vertically; 0 still has one frame of pixels
    u16 encoding;
    u8 kind3;
    u8 has_hicl;
    u16 hicl[128];
    const u8 *htbl;  // KVI_HTBL_SIZE bytes in the file buffer, or null
    u8 has_cmap;
    u8 cmap[768];
    u8 *pixels;  // width x height x max(frame_count, 1) indices; null without DATA
};

struct ImageSet {
    Image *images;
    u32 count;
};

Status kvi_parse(const u8 *bytes, u64 length, Arena *arena, ImageSet *set);
// The same with a smaller limit on each image's pixels (a fuzzer's, so that
// each input costs about what its size says); above KVI_MAX_PIXELS it is that.
Status kvi_parse_within(const u8 *bytes, u64 length, u64 max_pixels, Arena *arena, ImageSet *set);
// Decodes width x height x frames pixels of a DATA payload into destination.
Status kvi_decode_pixels(const u8 *data, u64 length, u16 encoding, u32 width, u32 height, u32 frames,
                         u8 *destination);
// The colour of a palette index through the image's HICL; black without one.
void kvi_hicolor_rgb(const Image *image, u8 index, u8 rgb[3]);
// Red bits 11-15, green 6-10, blue 1-5; bit 0 is not a colour bit.
void kvi_color16_to_rgb(u16 color, u8 rgb[3]);
// Red bits 10-14, green 5-9, blue 0-4.
void color555_to_rgb(u16 color, u8 rgb[3]);
// 256 entries of 6-bit components widened to 8 bits; rgb holds 768 bytes.
Status palette6_to_rgb8(const u8 *palette, u64 length, u8 *rgb);
// A palette file: u32 total size (the length), a u32 not used, 768 bytes.
Status palette_parse(const u8 *bytes, u64 length, u8 palette[768]);
