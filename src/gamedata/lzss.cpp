#include "gamedata/lzss.h"

#include <cstring>

static constexpr u32 RING_MASK = LZSS_RING_SIZE - 1;

u64 lzss_decoded_size(const u8 *data, u64 length)
{
    // The same walk as the expansion: a flag byte, then eight items, each a
    // literal byte (bit set) or a two-byte reference of 3 to 18 bytes.
    u64 total = 0;
    u64 i = 0;
    while (i < length) {
        u32 flags = data[i++];
        for (u32 bit = 0; bit < 8; bit++) {
            if (flags & (1u << bit)) {
                if (i >= length) return total;
                i++;
                total++;
            } else {
                if (length - i < 2) return total;
                total += (u64)(data[i + 1] & 0x0F) + LZSS_MIN_MATCH;
                i += 2;
            }
        }
    }
    return total;
}

// Writes exactly what lzss_decoded_size counted: both stop at the same
// places, and out_size bounds every write in case they ever disagree.
// The ring is never kept: output byte i is what ring position
// (LZSS_RING_START + i) mod 4096 holds until 4096 more bytes are written, so
// a reference is a copy from d = 1..4096 bytes back in the output, where
// bytes before the start read as the ring's initial spaces.
static void lzss_expand(const u8 *data, u64 length, u8 *out, u64 out_size)
{
    u64 o = 0;
    u64 i = 0;
    while (i < length) {
        u32 flags = data[i++];
        for (u32 bit = 0; bit < 8; bit++) {
            if (flags & (1u << bit)) {
                if (i >= length || o >= out_size) return;
                out[o++] = data[i++];
            } else {
                if (length - i < 2) return;
                u32 b0 = data[i], b1 = data[i + 1];
                i += 2;
                u32 position = b0 | (b1 & 0xF0) << 4;
                u32 count = (b1 & 0x0F) + LZSS_MIN_MATCH;
                if (out_size - o < count) return;
                u32 r = (u32)((LZSS_RING_START + o) & RING_MASK);
                u64 back = (r - position) & RING_MASK;
                if (back == 0) back = LZSS_RING_SIZE;
                if (back <= o && back >= count) {
                    memcpy(out + o, out + o - back, count);
                    o += count;
                } else {
                    // Overlapping its own output, or reaching before the start.
                    for (u32 k = 0; k < count; k++, o++) out[o] = o >= back ? out[o - back] : LZSS_RING_FILL;
                }
            }
        }
    }
}

Status lzss_decompress(const u8 *data, u64 length, Arena *arena, u8 **buffer, u64 *out_length)
{
    *buffer = nullptr;
    *out_length = 0;
    if (!data) length = 0;
    u64 size = lzss_decoded_size(data, length);
    if (size == UINT64_MAX) return STATUS_OUT_OF_MEMORY;
    u8 *out = (u8 *)arena_alloc(arena, size + 1, 16);
    if (!out) return STATUS_OUT_OF_MEMORY;
    lzss_expand(data, length, out, size);
    out[size] = 0;
    *buffer = out;
    *out_length = size;
    return STATUS_OK;
}
