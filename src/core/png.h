// PNG writer for screenshots: the image goes into stored (uncompressed)
// deflate blocks, so no compressor is needed. The whole file is built in
// memory before it is opened, so a failure never leaves half a picture.
#pragma once

#include "core/status.h"

// 24-bit RGB, rows top to bottom, 3 bytes a pixel.
Status png_write_rgb(const char *path, u32 width, u32 height, const u8 *rgb);
// 8-bit indexed with a 256-entry palette (768 bytes); a transparent index
// outside 0..255 writes no transparency chunk.
Status png_write_indexed(const char *path, u32 width, u32 height, const u8 *indices, const u8 *palette,
                         i32 transparent_index);

// The encoded file in memory (for tests and callers that store it elsewhere):
// *out is malloc'ed and owned by the caller.
Status png_encode(u32 width, u32 height, u32 bytes_per_pixel, const u8 *pixels, const u8 *palette,
                  i32 transparent_index, u8 **out, u64 *out_length);
