/*
 * Encodes a sequence of palette-index pictures into one FLI or FLC byte stream. flc_write takes
 * the frames in order and keeps the last picture and palette, because the delta encoders store
 * only what differs from them. Each encoder returns a bare body, put_chunk adds size and type, and
 * a frame chunk wraps the palette and picture chunks. Counts and sizes known only at the end are
 * reserved as zeros and patched afterwards.
 */
#include "flc_writer.h"

#include <algorithm>
#include <cstring>

namespace {

void put16(std::vector<u8> *out, u32 v)
{
    out->push_back((u8)v);
    out->push_back((u8)(v >> 8));
}

void put32(std::vector<u8> *out, u32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void set32(std::vector<u8> *out, size_t at, u32 v)
{
    for (u32 i = 0; i < 4; i++) (*out)[at + i] = (u8)(v >> (8 * i));
}

// Packets of (skip, count, triples) over the entries that changed; a whole
// new palette is one packet of count 0, which means 256.
std::vector<u8> color_body(const u8 *previous, const u8 *next, bool whole)
{
    std::vector<u8> body;
    put16(&body, 0);
    u32 packets = 0;
    if (whole) {
        body.push_back(0);
        body.push_back(0);
        body.insert(body.end(), next, next + 768);
        packets = 1;
    } else {
        u32 i = 0, last = 0;
        while (i < 256) {
            if (memcmp(previous + 3 * i, next + 3 * i, 3) == 0) {
                i++;
                continue;
            }
            u32 end = i;
            while (end < 256 && memcmp(previous + 3 * end, next + 3 * end, 3) != 0) end++;
            // The skip counts from the end of the previous packet: changes at entry 3 and entries
            // 10 to 11 give (3, 1) and (6, 2). When all 256 entries changed, the count wraps to 0,
            // which again means 256.
            body.push_back((u8)(i - last));
            body.push_back((u8)(end - i));
            body.insert(body.end(), next + 3 * i, next + 3 * end);
            packets++;
            i = last = end;
        }
    }
    body[0] = (u8)packets;
    body[1] = (u8)(packets >> 8);
    return body;
}

std::vector<u8> byte_run_body(const u8 *px, u32 w, u32 h)
{
    std::vector<u8> body;
    for (u32 y = 0; y < h; y++) {
        const u8 *line = px + (size_t)y * w;
        size_t count_at = body.size();
        body.push_back(0);
        u32 packets = 0, x = 0;
        while (x < w) {
            u32 same = 1;
            while (x + same < w && same < 127 && line[x + same] == line[x]) same++;
            // A run shorter than three is taken only when it ends the line; elsewhere its bytes
            // join the literals.
            if (same >= 3 || x + same == w) {
                body.push_back((u8)same);
                body.push_back(line[x]);
                x += same;
            } else {
                u32 n = 0;
                while (x + n < w && n < 128) {
                    if (x + n + 2 < w && line[x + n] == line[x + n + 1] && line[x + n] == line[x + n + 2]) break;
                    n++;
                }
                if (n == 0) n = 1;
                body.push_back((u8)(i8)-(i32)n);
                body.insert(body.end(), line + x, line + x + n);
                x += n;
            }
            packets++;
        }
        body[count_at] = (u8)std::min(packets, 255u);
    }
    return body;
}

// Stores the span from the first changed line to the last. An unchanged line inside it still takes
// one byte, a packet count of 0.
std::vector<u8> delta_fli_body(const u8 *prev, const u8 *px, u32 w, u32 h)
{
    u32 first = h, last = 0;
    for (u32 y = 0; y < h; y++) {
        if (memcmp(prev + (size_t)y * w, px + (size_t)y * w, w) != 0) {
            first = std::min(first, y);
            last = y;
        }
    }
    std::vector<u8> body;
    if (first == h) {
        put16(&body, 0);
        put16(&body, 0);
        return body;
    }
    put16(&body, first);
    put16(&body, last - first + 1);
    for (u32 y = first; y <= last; y++) {
        const u8 *a = prev + (size_t)y * w, *b = px + (size_t)y * w;
        size_t count_at = body.size();
        body.push_back(0);
        u32 packets = 0, x = 0, at = 0;
        while (x < w) {
            if (a[x] == b[x]) {
                x++;
                continue;
            }
            // A skip is one byte, so a longer gap is bridged by packets that skip 255 and write
            // nothing: 600 becomes 255, 255 and a skip of 90.
            while (x - at > 255) {
                body.push_back(255);
                body.push_back(0);
                at += 255;
                packets++;
            }
            u32 skip = x - at;
            // The run compares new pixels only, so it may pass over unchanged ones, which are
            // rewritten with the value they already have.
            u32 same = 1;
            while (x + same < w && same < 128 && b[x + same] == b[x]) same++;
            body.push_back((u8)skip);
            if (same >= 3) {
                body.push_back((u8)(i8)-(i32)same);
                body.push_back(b[x]);
                x += same;
            } else {
                u32 n = 0;
                while (x + n < w && n < 127 && a[x + n] != b[x + n]) n++;
                body.push_back((u8)n);
                body.insert(body.end(), b + x, b + x + n);
                x += n;
            }
            at = x;
            packets++;
        }
        body[count_at] = (u8)packets;
    }
    return body;
}

// Counts changed lines only; unchanged lines at the bottom are not written, since skips go out
// just ahead of a changed line. An odd width leaves its last column out of the pairs: 321 pixels
// make 160 pairs and one column handled alone.
std::vector<u8> delta_flc_body(const u8 *prev, const u8 *px, u32 w, u32 h)
{
    std::vector<u8> body;
    put16(&body, 0);
    u32 lines = 0, skipped = 0;
    u32 pairs = w / 2;
    for (u32 y = 0; y < h; y++) {
        const u8 *a = prev + (size_t)y * w, *b = px + (size_t)y * w;
        if (memcmp(a, b, w) == 0) {
            skipped++;
            continue;
        }
        while (skipped > 0) {
            u32 n = std::min(skipped, 0x3FFFu);
            // A line skip is a negative word: 3 unchanged lines give 0xFFFD. The limit of 0x3FFF
            // keeps both top bits set, which tells a skip from a last-column word, where only the
            // top bit is set.
            put16(&body, 0x10000 - n);
            skipped -= n;
        }
        // An odd last column has a word of its own.
        if ((w & 1) && a[w - 1] != b[w - 1]) put16(&body, 0x8000 | b[w - 1]);
        size_t count_at = body.size();
        put16(&body, 0);
        u32 packets = 0, p = 0, at = 0;
        while (p < pairs) {
            if (a[2 * p] == b[2 * p] && a[2 * p + 1] == b[2 * p + 1]) {
                p++;
                continue;
            }
            // Skips count bytes but move by whole pairs, so the largest is 254, or 127 pairs. A
            // gap of 200 pairs becomes 254 and then 146.
            while (2 * (p - at) > 254) {
                body.push_back(254);
                body.push_back(0);
                at += 127;
                packets++;
            }
            body.push_back((u8)(2 * (p - at)));
            u32 same = 1;
            while (p + same < pairs && same < 128 && b[2 * (p + same)] == b[2 * p] &&
                   b[2 * (p + same) + 1] == b[2 * p + 1])
                same++;
            // Two equal pairs already pay: a run takes 4 bytes, two literal pairs take 6.
            if (same >= 2) {
                body.push_back((u8)(i8)-(i32)same);
                body.push_back(b[2 * p]);
                body.push_back(b[2 * p + 1]);
                p += same;
            } else {
                u32 n = 0;
                while (p + n < pairs && n < 127 && memcmp(a + 2 * (p + n), b + 2 * (p + n), 2) != 0) n++;
                body.push_back((u8)n);
                body.insert(body.end(), b + 2 * p, b + 2 * (p + n));
                p += n;
            }
            at = p;
            packets++;
        }
        body[count_at] = (u8)packets;
        body[count_at + 1] = (u8)(packets >> 8);
        lines++;
    }
    body[0] = (u8)lines;
    body[1] = (u8)(lines >> 8);
    return body;
}

void put_chunk(std::vector<u8> *out, u16 type, const std::vector<u8> &body)
{
    // The size includes the 6-byte header, so a chunk without a body has size 6.
    put32(out, (u32)body.size() + 6);
    put16(out, type);
    out->insert(out->end(), body.begin(), body.end());
}

}  // namespace

std::vector<u8> flc_write(const FlcWriterAnim &anim)
{
    u32 w = anim.width, h = anim.height;
    std::vector<u8> out(128, 0);
    // Starts as zeros, so a delta requested for the first frame is taken against a black picture.
    std::vector<u8> prev(w * h, 0);
    u8 palette[768] = {0};
    bool have_palette = false;
    if (anim.prefix) put_chunk(&out, 0xF100, std::vector<u8>(10, 0));
    u32 first_frame = (u32)out.size();
    u32 second_frame = first_frame;
    for (size_t f = 0; f < anim.frames.size(); f++) {
        const FlcWriterFrame &frame = anim.frames[f];
        if (f == 1) second_frame = (u32)out.size();
        std::vector<u8> subs;
        u32 count = 0;
        if (frame.palette.size() == 768) {
            put_chunk(&subs, anim.fli ? 11 : 4, color_body(palette, frame.palette.data(), !have_palette));
            memcpy(palette, frame.palette.data(), 768);
            have_palette = true;
            count++;
        }
        i8 kind = frame.chunk;
        if (kind == FLC_WRITER_AUTO) {
            bool black = std::all_of(frame.pixels.begin(), frame.pixels.end(), [](u8 v) { return v == 0; });
            if (f == 0)
                kind = black ? FLC_WRITER_BLACK : FLC_WRITER_BYTE_RUN;
            else if (frame.pixels == prev)
                kind = FLC_WRITER_NONE;
            else
                kind = anim.fli ? FLC_WRITER_DELTA_FLI : FLC_WRITER_DELTA_FLC;
        }
        const u8 *px = frame.pixels.data();
        switch (kind) {
        case FLC_WRITER_BLACK:
            put_chunk(&subs, 13, {});
            break;
        case FLC_WRITER_BYTE_RUN:
            put_chunk(&subs, 15, byte_run_body(px, w, h));
            break;
        case FLC_WRITER_COPY:
            put_chunk(&subs, 16, frame.pixels);
            break;
        case FLC_WRITER_DELTA_FLI:
            put_chunk(&subs, 12, delta_fli_body(prev.data(), px, w, h));
            break;
        case FLC_WRITER_DELTA_FLC:
            put_chunk(&subs, 7, delta_flc_body(prev.data(), px, w, h));
            break;
        default:
            break;
        }
        if (kind != FLC_WRITER_NONE) count++;
        std::vector<u8> body;
        put16(&body, count);
        body.resize(10, 0);
        body.insert(body.end(), subs.begin(), subs.end());
        put_chunk(&out, 0xF1FA, body);
        // The next delta is measured against these pixels, so a frame forced to FLC_WRITER_NONE
        // must carry the same picture as the one before it.
        prev = frame.pixels;
    }
    set32(&out, 0, (u32)out.size());
    u16 magic = anim.fli ? 0xAF11 : 0xAF12;
    out[4] = (u8)magic;
    out[5] = (u8)(magic >> 8);
    // The ring frame is stored but not counted: 11 frames with ring set give 10.
    u32 frames = (u32)anim.frames.size() - (anim.ring ? 1 : 0);
    out[6] = (u8)frames;
    out[7] = (u8)(frames >> 8);
    out[8] = (u8)w;
    out[9] = (u8)(w >> 8);
    out[10] = (u8)h;
    out[11] = (u8)(h >> 8);
    out[12] = 8;
    out[14] = 3;
    set32(&out, 16, anim.speed);
    if (!anim.fli) {
        // With these offsets a player can loop from the ring frame straight to the second frame.
        set32(&out, 80, first_frame);
        set32(&out, 84, second_frame);
    }
    return out;
}
