#include "gamedata/lzss.h"

#include <cstring>

static constexpr u32 RING_MASK = LZSS_RING_SIZE - 1;

// A flag byte and eight items take at most this many input bytes...
static constexpr u64 GROUP_IN = 17;
// ...and write at most this many output bytes; the copies below may read
// and write up to 8 bytes past an item's end (the next items overwrite
// what they wrote there).
static constexpr u64 GROUP_OUT = 8 * LZSS_MAX_MATCH + 8;
static constexpr u64 GROUP_IN_SLACK = GROUP_IN + 8;

// What a flag byte says of its group: where each reference's length byte
// lies from the flag byte (unused slots point at the flag byte, masked to
// nothing), the group's output besides those lengths (a byte per literal,
// the minimum per reference) and its input size.
struct LzssGroupShape {
    u8 length_at[8];
    u8 length_mask[8];
    u8 fixed;
    u8 advance;
};

struct LzssGroupShapes {
    LzssGroupShape shape[256];
};

static constexpr LzssGroupShapes lzss_group_shapes()
{
    LzssGroupShapes t{};
    for (u32 flags = 0; flags < 256; flags++) {
        LzssGroupShape &g = t.shape[flags];
        u32 at = 1, refs = 0, fixed = 0;
        for (u32 bit = 0; bit < 8; bit++) {
            if (flags & (1u << bit)) {
                at++;
                fixed++;
            } else {
                g.length_at[refs] = (u8)(at + 1);
                g.length_mask[refs] = 0x0F;
                refs++;
                at += 2;
                fixed += LZSS_MIN_MATCH;
            }
        }
        g.fixed = (u8)fixed;
        g.advance = (u8)at;
    }
    return t;
}

static constexpr LzssGroupShapes LZSS_GROUP_SHAPES_TABLE = lzss_group_shapes();
static constexpr const LzssGroupShape *LZSS_GROUP_SHAPES = LZSS_GROUP_SHAPES_TABLE.shape;

u64 lzss_decoded_size(const u8 *data, u64 length)
{
    // The same walk as the expansion: a flag byte, then eight items, each a
    // literal byte (bit set) or a two-byte reference of 3 to 18 bytes.
    u64 total = 0;
    u64 i = 0;
    while (i < length) {
        if (length - i >= GROUP_IN) {
            // A whole group: no item can run out of input. Its flag byte
            // alone says where its references' length bytes lie, so they
            // are summed without walking the items one after another.
            const LzssGroupShape *g = &LZSS_GROUP_SHAPES[data[i]];
            const u8 *p = data + i;
            u32 sum = g->fixed;
            for (u32 k = 0; k < 8; k++) sum += p[g->length_at[k]] & g->length_mask[k];
            total += sum;
            i += g->advance;
            continue;
        }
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

// A reference of count bytes from back bytes behind o; bytes before the
// start of the output read as the ring's initial spaces.
static inline void copy_back(u8 *out, u64 o, u64 back, u32 count)
{
    for (u32 k = 0; k < count; k++, o++) out[o] = o >= back ? out[o - back] : LZSS_RING_FILL;
}

// The ring is never kept: output byte i is what ring position
// (LZSS_RING_START + i) mod 4096 holds until 4096 more bytes are written, so
// a reference is a copy from d = 1..4096 bytes back in the output, where
// bytes before the start read as the ring's initial spaces.
u64 lzss_expand(const u8 *data, u64 length, u8 *out, u64 out_size)
{
    u64 o = 0;
    u64 i = 0;
    while (i < length) {
        if (length - i >= GROUP_IN_SLACK && out_size - o >= GROUP_OUT) {
            // A whole group with room to spare: no bounds to test per item,
            // and references 8 or more bytes back copy 8 bytes at a time
            // (each 8 bytes read were written before).
            u32 flags = data[i++];
            for (u32 left = 8; left > 0;) {
                if (flags & 1) {
                    // A run of literals is one copy.
                    u32 n = (u32)__builtin_ctz(~flags);
                    if (n > left) n = left;
                    memcpy(out + o, data + i, 8);
                    o += n;
                    i += n;
                    flags >>= n;
                    left -= n;
                    continue;
                }
                flags >>= 1;
                left--;
                u32 b0 = data[i], b1 = data[i + 1];
                i += 2;
                u32 position = b0 | (b1 & 0xF0) << 4;
                u32 count = (b1 & 0x0F) + LZSS_MIN_MATCH;
                // 1..4096 bytes back: a distance of 0 is the whole ring.
                u64 back = (((LZSS_RING_START + o) - position - 1) & RING_MASK) + 1;
                if (back >= 8 && back <= o) {
                    // Always 24 bytes, whatever the count: no loop to mispredict.
                    u8 *dst = out + o;
                    const u8 *src = dst - back;
                    memcpy(dst, src, 8);
                    memcpy(dst + 8, src + 8, 8);
                    memcpy(dst + 16, src + 16, 8);
                } else {
                    copy_back(out, o, back, count);
                }
                o += count;
            }
            continue;
        }
        u32 flags = data[i++];
        for (u32 bit = 0; bit < 8; bit++) {
            if (flags & (1u << bit)) {
                if (i >= length || o >= out_size) return o;
                out[o++] = data[i++];
            } else {
                if (length - i < 2) return o;
                u32 b0 = data[i], b1 = data[i + 1];
                i += 2;
                u32 position = b0 | (b1 & 0xF0) << 4;
                u32 count = (b1 & 0x0F) + LZSS_MIN_MATCH;
                if (out_size - o < count) return o;
                u64 back = ((LZSS_RING_START + o) - position) & RING_MASK;
                if (back == 0) back = LZSS_RING_SIZE;
                copy_back(out, o, back, count);
                o += count;
            }
        }
    }
    return o;
}

Status lzss_decompress(const u8 *data, u64 length, Arena *arena, u8 **buffer, u64 *out_length)
{
    *buffer = nullptr;
    *out_length = 0;
    if (!data) length = 0;
    u64 size = lzss_decoded_size(data, length);
    if (size > UINT64_MAX - GROUP_OUT) return STATUS_OUT_OF_MEMORY;
    // Every byte up to the size is written, so the buffer is not cleared
    // first; the room past it lets whole groups run to the very end.
    u8 *out = (u8 *)arena_alloc_raw(arena, size + GROUP_OUT, 16);
    if (!out) return STATUS_OUT_OF_MEMORY;
    // Both walks stop at the same places, so this writes exactly size bytes.
    u64 written = lzss_expand(data, length, out, size + GROUP_OUT);
    if (written < size) size = written;
    out[size] = 0;
    *buffer = out;
    *out_length = size;
    return STATUS_OK;
}
