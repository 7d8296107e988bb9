#include "video/flc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/stream.h"
#include "ffmpeg_decode.h"
#include "gamedata/kva.h"
#include "flc_writer.h"
#include "support/temp_dir.h"

namespace {

struct Decoded {
    Status status = STATUS_OK;  // of flc_open, flc_init or the failing frame
    u32 frames = 0;
    std::string indices;  // every frame's palette indices
    std::string rgb;      // every frame through its palette
};

Decoded decode_all(const std::vector<u8> &file)
{
    Decoded out;
    FlcHeader header;
    out.status = flc_open(file.data(), file.size(), &header);
    if (out.status != STATUS_OK) return out;
    Arena arena;
    arena_init(&arena, 0);
    FlcDecoder dec;
    out.status = flc_init(&dec, &header, &arena);
    while (out.status == STATUS_OK) {
        u8 end = 0;
        out.status = flc_next_frame(&dec, &end);
        if (out.status != STATUS_OK || end) break;
        out.frames++;
        u64 n = (u64)header.width * header.height;
        out.indices.append((const char *)dec.pixels, n);
        for (u64 i = 0; i < n; i++) out.rgb.append((const char *)&dec.palette[3 * dec.pixels[i]], 3);
    }
    arena_free(&arena);
    return out;
}

// A small face: a still background, blinking eyes and a mouth that opens.
std::vector<u8> face(u32 w, u32 h, u32 f)
{
    std::vector<u8> px(w * h);
    for (u32 y = 0; y < h; y++)
        for (u32 x = 0; x < w; x++) px[y * w + x] = (u8)(1 + (x / 5 + y / 3) % 6);
    auto rect = [&](u32 x0, u32 y0, u32 rw, u32 rh, u8 v) {
        for (u32 y = y0; y < y0 + rh && y < h; y++)
            for (u32 x = x0; x < x0 + rw && x < w; x++) px[y * w + x] = v;
    };
    rect(w / 4, h / 4, w / 2 + 1, h / 2 + 1, 40);
    rect(w / 3, h / 3, 3, f % 4 == 3 ? 1 : 3, 50);
    rect(w - w / 3 - 3, h / 3, 3, f % 4 == 3 ? 1 : 3, 50);
    rect(w / 2 - 4, h * 2 / 3, 9, 1 + f % 3, (u8)(60 + f % 2));
    for (u32 x = f % 7; x < w; x += 7) px[(h - 1) * w + x] = (u8)(200 + f);  // scattered changes
    px[w - 1] = (u8)(90 + f);  // the last column changes too
    // A dithered band, so repeated pixel pairs hold two different values.
    for (u32 x = 0; x < w; x++) px[(h / 2) * w + x] = (x & 1) ? (u8)(70 + f % 3) : (u8)(75 + f % 2);
    return px;
}

std::vector<u8> palette(u32 seed, bool six_bit)
{
    std::vector<u8> p(768);
    for (u32 i = 0; i < 768; i++) p[i] = (u8)((i * 37 + seed * 11) % (six_bit ? 64 : 256));
    return p;
}

// Frames through every picture chunk kind, partial and whole palettes.
FlcWriterAnim head(u16 w, u16 h, bool fli)
{
    FlcWriterAnim a{};
    a.width = w;
    a.height = h;
    a.fli = fli;
    a.speed = fli ? 5 : 70;
    const i8 kinds[] = {FLC_WRITER_BYTE_RUN, FLC_WRITER_DELTA_FLC, FLC_WRITER_DELTA_FLI, FLC_WRITER_COPY,
                        FLC_WRITER_BLACK,    FLC_WRITER_BYTE_RUN,  FLC_WRITER_NONE,      FLC_WRITER_DELTA_FLC,
                        FLC_WRITER_DELTA_FLI};
    for (u32 f = 0; f < 9; f++) {
        FlcWriterFrame frame;
        frame.chunk = kinds[f];
        frame.pixels = kinds[f] == FLC_WRITER_BLACK ? std::vector<u8>(w * h, 0) : face(w, h, f);
        if (kinds[f] == FLC_WRITER_NONE) frame.pixels = a.frames.back().pixels;
        if (f == 0) frame.palette = palette(0, fli);
        if (f == 5) {
            frame.palette = palette(0, fli);
            for (u32 i = 30; i < 45; i++) frame.palette[i] ^= 1;
            for (u32 i = 600; i < 700; i++) frame.palette[i] = (u8)(frame.palette[i] / 2);
        }
        a.frames.push_back(frame);
    }
    return a;
}

void expect_same_as_ffmpeg(const std::vector<u8> &file, int tolerance, const std::string &what)
{
    TempDir dir;
    std::string path = dir.file("head.flc");
    write_file(path, std::string(file.begin(), file.end()));
    Decoded ours = decode_all(file);
    ASSERT_EQ(ours.status, STATUS_OK) << what;
    FfmpegOutput theirs = ffmpeg_video_rgb(path);
    ASSERT_TRUE(theirs.ok) << what << ": " << theirs.error;
    ASSERT_EQ(ours.rgb.size(), theirs.bytes.size()) << what;
    int worst = 0;
    for (size_t i = 0; i < ours.rgb.size(); i++)
        worst = std::max(worst, std::abs((int)(u8)ours.rgb[i] - (int)(u8)theirs.bytes[i]));
    EXPECT_LE(worst, tolerance) << what;
}

void set16(std::vector<u8> *f, size_t at, u32 v)
{
    (*f)[at] = (u8)v;
    (*f)[at + 1] = (u8)(v >> 8);
}

void set32(std::vector<u8> *f, size_t at, u32 v)
{
    set16(f, at, v & 0xFFFF);
    set16(f, at + 2, v >> 16);
}

// An FLC of one frame holding the given sub-chunk (type and body).
std::vector<u8> one_chunk_file(u16 w, u16 h, u16 type, const std::vector<u8> &body)
{
    FlcWriterAnim a{};
    a.width = w;
    a.height = h;
    a.speed = 10;
    std::vector<u8> file = flc_write(a);
    std::vector<u8> frame(16, 0);
    set32(&frame, 0, 16 + 6 + (u32)body.size());
    set16(&frame, 4, 0xF1FA);
    set16(&frame, 6, 1);
    std::vector<u8> sub(6, 0);
    set32(&sub, 0, 6 + (u32)body.size());
    set16(&sub, 4, type);
    frame.insert(frame.end(), sub.begin(), sub.end());
    frame.insert(frame.end(), body.begin(), body.end());
    file.insert(file.end(), frame.begin(), frame.end());
    set32(&file, 0, (u32)file.size());
    return file;
}

}  // namespace

TEST(FlcDecoder, PicturesMatchFfmpeg)
{
    struct Case {
        const char *name;
        u16 w, h;
        bool fli, prefix, ring;
        int tolerance;  // 6-bit colours are widened differently by ffmpeg
    };
    const Case cases[] = {
        {"FLC 64x40", 64, 40, false, false, false, 0},
        {"FLC with prefix and ring frame", 48, 30, false, true, true, 0},
        {"FLI 6-bit palette", 64, 40, true, false, false, 1},
        {"FLI ring frame", 40, 20, true, true, true, 1},
        {"wide FLC 320x8", 320, 8, false, false, false, 0},
    };
    for (const Case &c : cases) {
        FlcWriterAnim a = head(c.w, c.h, c.fli);
        a.prefix = c.prefix;
        if (c.ring) {
            a.ring = true;
            a.frames.push_back(a.frames[0]);
            a.frames.back().chunk = FLC_WRITER_AUTO;
            a.frames.back().palette.clear();
        }
        expect_same_as_ffmpeg(flc_write(a), c.tolerance, c.name);
    }
}

// ffmpeg places the last column of an odd-width delta at the wrong place,
// so odd widths are checked against the frames the writer was given.
TEST(FlcDecoder, OddWidthsMatchTheirFrames)
{
    for (u16 w : {33, 7, 1}) {
        FlcWriterAnim a = head(w, 9, false);
        Decoded d = decode_all(flc_write(a));
        ASSERT_EQ(d.status, STATUS_OK) << w;
        ASSERT_EQ(d.frames, a.frames.size()) << w;
        for (size_t f = 0; f < a.frames.size(); f++)
            EXPECT_EQ(d.indices.substr(f * w * 9, w * 9),
                      std::string(a.frames[f].pixels.begin(), a.frames[f].pixels.end()))
                << "width " << w << " frame " << f;
    }
}

// A pixel-pair delta assembled by hand: skip 1 line, set the odd last
// pixel of line 1, then copy one pair at column 2 and repeat a pair twice.
TEST(FlcDecoder, PairDeltaByHand)
{
    const std::vector<u8> body = {2,    0,                // two lines carry packets
                                  0xFF, 0xFF,             // skip one line
                                  0x09, 0x80,             // last pixel of line 1 = 9
                                  2,    0,                // two packets
                                  2,    1,    7, 8,       // skip 2, copy one pair
                                  0,    0xFE, 5, 6,       // repeat (5, 6) twice
                                  1,    0,                // line 2: one packet
                                  0,    0xFF, 3, 4};      // repeat (3, 4) once
    Decoded d = decode_all(one_chunk_file(9, 3, 7, body));
    ASSERT_EQ(d.status, STATUS_OK);
    ASSERT_EQ(d.frames, 1u);
    const u8 want[27] = {0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                         0, 0, 7, 8, 5, 6, 5, 6, 9,  //
                         3, 4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(d.indices, std::string((const char *)want, 27));
}

TEST(FlcDecoder, Header)
{
    FlcWriterAnim a = head(20, 10, false);
    a.speed = 120;
    std::vector<u8> file = flc_write(a);
    FlcHeader h;
    ASSERT_EQ(flc_open(file.data(), file.size(), &h), STATUS_OK);
    EXPECT_EQ(h.magic, FLC_MAGIC_FLC);
    EXPECT_EQ(h.width, 20);
    EXPECT_EQ(h.height, 10);
    EXPECT_EQ(h.frames, 9);
    EXPECT_EQ(h.speed_ms, 120u);
    EXPECT_EQ(h.first_frame, 128u);

    // An FLI counts 70ths of a second.
    FlcWriterAnim b = head(20, 10, true);
    b.speed = 5;
    std::vector<u8> fli = flc_write(b);
    ASSERT_EQ(flc_open(fli.data(), fli.size(), &h), STATUS_OK);
    EXPECT_EQ(h.speed, 5u);
    EXPECT_EQ(h.speed_ms, 71u);

    // The first frame's offset is taken only when it lies in the file, and a
    // prefix chunk found there is stepped over.
    a.prefix = true;
    file = flc_write(a);
    ASSERT_EQ(flc_open(file.data(), file.size(), &h), STATUS_OK);
    EXPECT_EQ(h.first_frame, 128u + 16);
    for (u32 offset : {100u, (u32)file.size(), 0xFFFFFFFFu}) {
        set32(&file, 80, offset);
        ASSERT_EQ(flc_open(file.data(), file.size(), &h), STATUS_OK);
        EXPECT_EQ(h.first_frame, 128u + 16) << offset;
        EXPECT_EQ(decode_all(file).frames, 9u) << offset;
    }
}

TEST(FlcDecoder, BadHeaders)
{
    const std::vector<u8> good = flc_write(head(16, 8, false));
    struct Case {
        const char *name;
        size_t at;
        u32 value;
        Status want;
    };
    const Case cases[] = {
        {"magic", 4, 0xAF13, STATUS_MALFORMED_DATA}, {"depth 16", 12, 16, STATUS_UNSUPPORTED},
        {"width 0", 8, 0, STATUS_MALFORMED_DATA},    {"width 4097", 8, 4097, STATUS_MALFORMED_DATA},
        {"height 4097", 10, 4097, STATUS_MALFORMED_DATA},
    };
    for (const Case &c : cases) {
        std::vector<u8> file = good;
        set16(&file, c.at, c.value);
        FlcHeader h;
        EXPECT_EQ(flc_open(file.data(), file.size(), &h), c.want) << c.name;
    }
    FlcHeader h;
    EXPECT_EQ(flc_open(good.data(), 127, &h), STATUS_MALFORMED_DATA);
    EXPECT_EQ(flc_open(nullptr, 0, &h), STATUS_MALFORMED_DATA);
    std::vector<u8> depth0 = good;
    set16(&depth0, 12, 0);
    EXPECT_EQ(flc_open(depth0.data(), depth0.size(), &h), STATUS_OK);
}

TEST(FlcDecoder, Palettes)
{
    // Count 0 replaces all 256 entries.
    std::vector<u8> body = {1, 0, 0, 0};
    for (u32 i = 0; i < 768; i++) body.push_back((u8)(255 - i % 256));
    {
        std::vector<u8> file = one_chunk_file(4, 4, 4, body);
        FlcHeader h;
        ASSERT_EQ(flc_open(file.data(), file.size(), &h), STATUS_OK);
        Arena arena;
        arena_init(&arena, 0);
        FlcDecoder dec;
        ASSERT_EQ(flc_init(&dec, &h, &arena), STATUS_OK);
        u8 end = 0;
        ASSERT_EQ(flc_next_frame(&dec, &end), STATUS_OK);
        EXPECT_EQ(dec.palette[0], 255);
        EXPECT_EQ(dec.palette[767], 255 - 767 % 256);
        // After the last frame the decoder ends without touching anything.
        memset(dec.pixels, 7, 16);
        ASSERT_EQ(flc_next_frame(&dec, &end), STATUS_OK);
        EXPECT_EQ(end, 1);
        EXPECT_EQ(dec.pixels[15], 7);
        EXPECT_EQ(dec.frame_index, 1u);
        arena_free(&arena);
    }
    // A packet that would run past entry 255.
    std::vector<u8> past = {1, 0, 250, 7};
    past.resize(4 + 21, 1);
    EXPECT_EQ(decode_all(one_chunk_file(4, 4, 4, past)).status, STATUS_MALFORMED_DATA);
    // 6-bit components widen to 8 bits.
    std::vector<u8> six = {1, 0, 0, 1, 63, 32, 0x41};
    Decoded d = decode_all(one_chunk_file(4, 4, 11, six));
    ASSERT_EQ(d.status, STATUS_OK);
    EXPECT_EQ(d.rgb.substr(0, 3), std::string("\xFF\x81\x04"));
}

// Every cut and every damaged byte ends in a status, never a crash (under
// the sanitizers: never a read or write outside the buffers).
TEST(FlcDecoder, DamagedFilesFailCleanly)
{
    FlcWriterAnim a = head(13, 6, false);
    a.prefix = true;
    const std::vector<u8> good = flc_write(a);
    ASSERT_EQ(decode_all(good).frames, 9u);
    auto check = [](std::vector<u8> file) {
        file.shrink_to_fit();
        Status st = decode_all(file).status;
        EXPECT_TRUE(st == STATUS_OK || st == STATUS_MALFORMED_DATA || st == STATUS_UNSUPPORTED) << st;
    };
    for (size_t n = 0; n < good.size(); n++) check(std::vector<u8>(good.begin(), good.begin() + (long)n));
    for (size_t i = 0; i < good.size(); i++) {
        for (u8 x : {0x01, 0x40, 0xFF}) {
            std::vector<u8> file = good;
            file[i] ^= x;
            check(file);
        }
    }
}

// The demo installation's talking heads, read from FLC.KVA as the dialogue
// screen reads them, against ffmpeg.
TEST(FlcDecoder, DemoTalkingHeadsMatchFfmpeg)
{
    ReadStream *stream = nullptr;
    ASSERT_EQ(stream_open_file((std::string(VM_DEMO_DIR) + "/GAMEDATA/FLC.KVA").c_str(), &stream), STATUS_OK);
    KvaArchive *archive = nullptr;
    ASSERT_EQ(kva_open(stream, &archive), STATUS_OK);
    Arena arena;
    arena_init(&arena, 0);
    u32 heads = 0;
    for (const char *name : {"KETALK00.FLC", "KETALK01.FLC", "KEWAIT00.FLC"}) {
        const KvaEntry *entry = kva_find_name(archive, name);
        ASSERT_NE(entry, nullptr) << name;
        u8 *bytes = nullptr;
        u64 length = 0;
        ASSERT_EQ(kva_read(archive, entry, &arena, &bytes, &length), STATUS_OK) << name;
        std::vector<u8> file(bytes, bytes + length);
        FlcHeader h;
        ASSERT_EQ(flc_open(file.data(), file.size(), &h), STATUS_OK) << name;
        EXPECT_GE(h.speed_ms, 70u) << name;
        EXPECT_LE(h.speed_ms, 110u) << name;
        expect_same_as_ffmpeg(file, h.magic == FLC_MAGIC_FLI ? 1 : 0, name);
        heads++;
    }
    EXPECT_EQ(heads, 3u);
    arena_free(&arena);
    kva_close(archive);
}
