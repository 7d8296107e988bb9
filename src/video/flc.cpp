/*
 * Walks a chunked animation in memory and keeps one picture and palette that each frame changes in
 * place. flc_open must succeed first, as it validates the sizes and finds the first chunk that
 * flc_init and flc_next_frame start from. Each flc_next_frame call hands one frame chunk to
 * apply_frame, which passes its sub-chunks to the apply functions. Deltas touch only part of the
 * picture, so frames must be applied in order on the same decoder. Input is checked as it is
 * decoded, so an error can leave a frame partly drawn.
 */
#include "video/flc.h"

#include <cstring>

#include "core/bytes.h"

static constexpr u64 FLC_HEADER_SIZE = 128;
static constexpr u16 FLC_CHUNK_PREFIX = 0xF100;
static constexpr u16 FLC_CHUNK_FRAME = 0xF1FA;

enum : u16 {
    FLC_COLOR_256 = 4,
    FLC_DELTA_FLC = 7,
    FLC_COLOR_64 = 11,
    FLC_DELTA_FLI = 12,
    FLC_BLACK = 13,
    FLC_BYTE_RUN = 15,
    FLC_FLI_COPY = 16,
};

Status flc_open(const u8 *data, u64 size, FlcHeader *out)
{
    // Cleared before any check, so a failed open leaves an all-zero header.
    memset(out, 0, sizeof *out);
    if (!data || size < FLC_HEADER_SIZE) return STATUS_MALFORMED_DATA;
    ByteReader r;
    reader_init(&r, data, size);
    reader_u32le(&r);
    u16 magic = reader_u16le(&r);
    u16 frames = reader_u16le(&r);
    u16 width = reader_u16le(&r);
    u16 height = reader_u16le(&r);
    u16 depth = reader_u16le(&r);
    // Skips two bytes so that the speed is read from offset 16.
    reader_u16le(&r);
    u32 speed = reader_u32le(&r);
    if (r.error) return STATUS_MALFORMED_DATA;
    if (magic != FLC_MAGIC_FLI && magic != FLC_MAGIC_FLC) return STATUS_MALFORMED_DATA;
    // A stored depth of 0 is accepted as 8 bits.
    if (depth != 0 && depth != 8) return STATUS_UNSUPPORTED;
    if (width == 0 || width > FLC_MAX_SIZE || height == 0 || height > FLC_MAX_SIZE) return STATUS_MALFORMED_DATA;

    u64 d = FLC_HEADER_SIZE;
    if (magic == FLC_MAGIC_FLC) {
        // An FLC stores the offset of its first frame at byte 80. A value inside the header or
        // past the end is ignored, and chunks are then read from byte 128.
        reader_seek(&r, 80);
        u32 first = reader_u32le(&r);
        if (!r.error && first >= FLC_HEADER_SIZE && first < size) d = first;
    }
    u64 first_frame = d;
    if (d + 6 <= size) {
        reader_init(&r, data + d, size - d);
        u32 chunk_size = reader_u32le(&r);
        u16 type = reader_u16le(&r);
        // Steps over a leading prefix chunk, but only if it fits in the file; otherwise
        // flc_next_frame meets it and judges its size.
        if (type == FLC_CHUNK_PREFIX && chunk_size >= 6 && chunk_size <= size - d) first_frame = d + chunk_size;
    }

    out->data = data;
    out->size = size;
    out->magic = magic;
    out->width = width;
    out->height = height;
    out->frames = frames;
    out->speed = speed;
    // An FLI counts its delay in 70ths of a second.
    out->speed_ms = magic == FLC_MAGIC_FLI ? (u32)(((u64)speed * 1000 + 35) / 70) : speed;
    out->first_frame = first_frame;
    return STATUS_OK;
}

Status flc_init(FlcDecoder *decoder, const FlcHeader *header, Arena *arena)
{
    // Starts the palette black and frame_index at 0; the header is kept by pointer, not copied.
    memset(decoder, 0, sizeof *decoder);
    decoder->header = header;
    decoder->offset = header->first_frame;
    decoder->pixels = (u8 *)arena_alloc(arena, (u64)header->width * header->height, 16);
    if (!decoder->pixels) return STATUS_OUT_OF_MEMORY;
    return STATUS_OK;
}

// Each packet's skip counts from the end of the previous one: skip 10, count 2 fills entries 10
// and 11, then skip 3 goes on at entry 15.
static Status apply_color(FlcDecoder *dec, ByteReader *r, bool six_bit)
{
    u32 packets = reader_u16le(r);
    u32 index = 0;
    for (u32 p = 0; p < packets; p++) {
        index += reader_u8(r);
        u32 n = reader_u8(r);
        // A byte can't hold 256, so 0 stands for it; that fits only when index is 0.
        if (n == 0) n = 256;
        if (r->error || index + n > 256) return STATUS_MALFORMED_DATA;
        const u8 *rgb = reader_take(r, 3 * n);
        if (!rgb) return STATUS_MALFORMED_DATA;
        for (u32 k = 0; k < 3 * n; k++)
            dec->palette[index * 3 + k] = six_bit ? (u8)((rgb[k] & 0x3F) * 255 / 63) : rgb[k];
        index += n;
    }
    return r->error ? STATUS_MALFORMED_DATA : STATUS_OK;
}

static Status apply_delta_flc(FlcDecoder *dec, ByteReader *r)
{
    u32 width = dec->header->width, height = dec->header->height;
    u32 lines = reader_u16le(r);
    u32 y = 0;
    u32 done = 0;
    while (done < lines) {
        u16 word = reader_u16le(r);
        if (r->error) return STATUS_MALFORMED_DATA;
        if ((word & 0xC000) == 0xC000) {
            // With both top bits set the word is a negative line skip: 0xFFFD gives 0x10000 -
            // 0xFFFD = 3 lines. Skipped lines don't count towards done.
            u32 skip = 0x10000u - word;
            if (skip > height - y) return STATUS_MALFORMED_DATA;
            y += skip;
            continue;
        }
        if (y >= height) return STATUS_MALFORMED_DATA;
        u8 *line = dec->pixels + (u64)y * width;
        if ((word & 0xC000) == 0x8000) {
            // Packets write pixels in pairs, so this word can set the odd last pixel by itself. y
            // stays put because the packet count for the same line is still to come.
            line[width - 1] = (u8)word;
            continue;
        }
        u32 x = 0;
        for (u32 p = 0; p < word; p++) {
            x += reader_u8(r);
            i8 c = (i8)reader_u8(r);
            // Rejecting x > width first keeps width - x below from wrapping around.
            if (r->error || x > width) return STATUS_MALFORMED_DATA;
            // Counts are in pixel pairs: 3 copies six bytes, -3 repeats one pair three times, and
            // 0 only moves x, which allows skips beyond 255.
            if (c > 0) {
                u32 n = 2 * (u32)c;
                const u8 *bytes = reader_take(r, n);
                if (!bytes || n > width - x) return STATUS_MALFORMED_DATA;
                memcpy(line + x, bytes, n);
                x += n;
            } else if (c < 0) {
                u32 n = 2 * (u32)(-c);
                u8 a = reader_u8(r), b = reader_u8(r);
                if (r->error || n > width - x) return STATUS_MALFORMED_DATA;
                for (u32 k = 0; k < n; k += 2) {
                    line[x + k] = a;
                    line[x + k + 1] = b;
                }
                x += n;
            }
        }
        y++;
        done++;
    }
    return STATUS_OK;
}

// Like apply_delta_flc, but for one contiguous band of lines, with counts in single pixels and
// runs of one value.
static Status apply_delta_fli(FlcDecoder *dec, ByteReader *r)
{
    u32 width = dec->header->width, height = dec->header->height;
    u32 first = reader_u16le(r);
    u32 lines = reader_u16le(r);
    if (r->error || first > height || lines > height - first) return STATUS_MALFORMED_DATA;
    for (u32 y = first; y < first + lines; y++) {
        u8 *line = dec->pixels + (u64)y * width;
        u32 packets = reader_u8(r);
        u32 x = 0;
        for (u32 p = 0; p < packets; p++) {
            x += reader_u8(r);
            i8 c = (i8)reader_u8(r);
            if (r->error || x > width) return STATUS_MALFORMED_DATA;
            if (c > 0) {
                const u8 *bytes = reader_take(r, (u32)c);
                if (!bytes || (u32)c > width - x) return STATUS_MALFORMED_DATA;
                memcpy(line + x, bytes, (u32)c);
                x += (u32)c;
            } else if (c < 0) {
                u32 n = (u32)(-c);
                u8 v = reader_u8(r);
                if (r->error || n > width - x) return STATUS_MALFORMED_DATA;
                memset(line + x, v, n);
                x += n;
            }
        }
        if (r->error) return STATUS_MALFORMED_DATA;
    }
    return STATUS_OK;
}

static Status apply_byte_run(FlcDecoder *dec, ByteReader *r)
{
    u32 width = dec->header->width, height = dec->header->height;
    for (u32 y = 0; y < height; y++) {
        u8 *line = dec->pixels + (u64)y * width;
        // The line's packet count is dropped; a line ends when its width is filled.
        reader_u8(r);
        u32 x = 0;
        while (x < width) {
            i8 c = (i8)reader_u8(r);
            if (r->error) return STATUS_MALFORMED_DATA;
            // The signs are the reverse of the delta chunks: positive repeats one value, negative
            // copies literal bytes.
            if (c > 0) {
                u8 v = reader_u8(r);
                if (r->error || (u32)c > width - x) return STATUS_MALFORMED_DATA;
                memset(line + x, v, (u32)c);
                x += (u32)c;
            } else if (c < 0) {
                u32 n = (u32)(-c);
                const u8 *bytes = reader_take(r, n);
                if (!bytes || n > width - x) return STATUS_MALFORMED_DATA;
                memcpy(line + x, bytes, n);
                x += n;
            }
        }
    }
    return STATUS_OK;
}

static Status apply_frame(FlcDecoder *dec, ByteReader *frame)
{
    u32 count = reader_u16le(frame);
    // Passes the rest of the frame header, so the first sub-chunk comes next.
    reader_skip(frame, 8);
    if (frame->error) return STATUS_MALFORMED_DATA;
    u64 pixels = (u64)dec->header->width * dec->header->height;
    for (u32 i = 0; i < count; i++) {
        u32 size = reader_u32le(frame);
        u16 type = reader_u16le(frame);
        if (frame->error || size < 6) return STATUS_MALFORMED_DATA;
        ByteReader body;
        // Confines the decoder to its own sub-chunk, and the next one is found by size, however
        // many bytes were consumed.
        reader_sub(&body, frame, size - 6);
        if (frame->error) return STATUS_MALFORMED_DATA;
        Status st = STATUS_OK;
        switch (type) {
        case FLC_COLOR_256:
            st = apply_color(dec, &body, false);
            break;
        case FLC_COLOR_64:
            st = apply_color(dec, &body, true);
            break;
        case FLC_DELTA_FLC:
            st = apply_delta_flc(dec, &body);
            break;
        case FLC_DELTA_FLI:
            st = apply_delta_fli(dec, &body);
            break;
        case FLC_BLACK:
            memset(dec->pixels, 0, pixels);
            break;
        case FLC_BYTE_RUN:
            st = apply_byte_run(dec, &body);
            break;
        case FLC_FLI_COPY:
            if (!reader_read_bytes(&body, dec->pixels, pixels)) st = STATUS_MALFORMED_DATA;
            break;
        // Unknown types are skipped without an error.
        default:
            break;
        }
        if (st != STATUS_OK) return st;
        // Catches a body that ran short while its decoder still returned STATUS_OK.
        if (body.error) return STATUS_MALFORMED_DATA;
    }
    return STATUS_OK;
}

Status flc_next_frame(FlcDecoder *dec, u8 *end)
{
    *end = 0;
    const FlcHeader *h = dec->header;
    // Fewer than six bytes can't hold a chunk header, so such a tail counts as the end. The
    // header's frame count plays no part here.
    while (dec->offset < h->size && h->size - dec->offset > 5) {
        ByteReader r;
        reader_init(&r, h->data + dec->offset, h->size - dec->offset);
        u32 size = reader_u32le(&r);
        u16 type = reader_u16le(&r);
        // The lower bound also guarantees progress: a size of 0 would otherwise loop forever.
        if (size < 6 || size > h->size - dec->offset) return STATUS_MALFORMED_DATA;
        // Advanced before decoding, so after a bad frame the next call goes on with the following
        // chunk.
        dec->offset += size;
        if (type != FLC_CHUNK_FRAME) continue;
        ByteReader frame;
        reader_sub(&frame, &r, size - 6);
        Status st = apply_frame(dec, &frame);
        if (st != STATUS_OK) return st;
        dec->frame_index++;
        return STATUS_OK;
    }
    *end = 1;
    return STATUS_OK;
}
