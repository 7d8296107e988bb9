// Any bytes as a Smacker video: opening and decoding every frame must end
// in a status, and a frame that decodes must leave its sound within bounds.
#include "video/smk.h"

#include <cstdlib>
#include <cstring>

// Each input's work held near its size: a picture of a few thousand pixels
// and a handful of frames reach every decoding path, where a header's 4096 x
// 4096 and 64 frames would only make one input take a second.
static constexpr u64 MAX_PIXELS = 1 << 14;
static constexpr u32 MAX_FRAMES = 8;

static u32 header_u32(const u8 *data, size_t size, size_t at)
{
    return at + 4 <= size ? data[at] | data[at + 1] << 8 | data[at + 2] << 16 | (u32)data[at + 3] << 24 : 0;
}

// A compressed sound chunk names the length it unpacks to, up to 16 MiB a
// frame from a few bytes; those lengths are held to a few kilobytes in the
// copy, walking each frame's chunks as the decoder does.
static constexpr u32 MAX_FRAME_AUDIO = 1 << 12;

static void cap_frame_audio(const SmkDecoder *d, u8 *bytes, size_t size, u32 frames)
{
    for (u32 f = 0; f < frames && f < d->frame_count; f++) {
        u64 at = d->frame_offsets[f], end = at + d->frame_sizes[f];
        if (end > size) return;
        u8 t = d->frame_types[f];
        if (t & 1) {
            if (at >= end) continue;
            at += 4 * (u64)bytes[at];
        }
        for (u32 track = 0; track < SMK_TRACKS; track++) {
            if (!(t & (2u << track))) continue;
            if (at + 8 > end) break;
            u32 length = header_u32(bytes, size, at);
            if (d->tracks[track].compressed && header_u32(bytes, size, at + 4) > MAX_FRAME_AUDIO) {
                for (int i = 0; i < 4; i++) bytes[at + 4 + i] = (u8)(MAX_FRAME_AUDIO >> (8 * i));
            }
            if (length < 4 || length > end - at) break;
            at += length;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    // The picture is allocated and cleared at open, so a large one is
    // skipped before it (the width and height words of the header).
    if ((u64)header_u32(data, size, 4) * header_u32(data, size, 8) > MAX_PIXELS) return 0;
    // A copy of exactly the input's size, so reading one byte past it is caught.
    u8 *bytes = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(bytes, data, size);
    Arena arena;
    arena_init(&arena, 1 << 14);  // small blocks: a fresh megabyte an input is most of the run
    SmkDecoder d;
    Status st = smk_open(bytes, size, &arena, &d);
    if (st == STATUS_OK) {
        if (d.width == 0 || d.width % 4 || d.height == 0 || d.height % 4 || d.frame_count < d.frames) abort();
        cap_frame_audio(&d, bytes, size, MAX_FRAMES);
        for (u32 n = 0; n < MAX_FRAMES; n++) {
            st = smk_next_frame(&d);
            if (st == STATUS_NOT_FOUND) break;
            if (st != STATUS_OK) {
                if (st != STATUS_MALFORMED_DATA && st != STATUS_OUT_OF_MEMORY) abort();
                break;
            }
            u32 sum = 0;
            for (u32 t = 0; t < SMK_TRACKS; t++) {
                if (d.audio_length[t] > d.audio_capacity[t]) abort();
                for (u32 i = 0; i < d.audio_length[t]; i++) sum += d.audio[t][i];
            }
            if (sum == 0xFFFFFFFF) abort();
        }
        smk_free_audio(&d);
    } else if (st != STATUS_MALFORMED_DATA && st != STATUS_UNSUPPORTED && st != STATUS_OUT_OF_MEMORY) {
        abort();
    }
    arena_free(&arena);
    free(bytes);
    return 0;
}
