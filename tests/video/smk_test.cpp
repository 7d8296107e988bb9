/*
 * Builds Smacker videos in memory with smk_write, decodes them with SmkDecoder and checks pictures
 * and sound against ffmpeg's output. The synthetic input is computed from frame numbers and fixed
 * seeds, so a failing case gives the same bytes on the next run. decode_all drives the decoder
 * from open to its last status, and expect_same_as_ffmpeg compares its result frame by frame. The
 * later tests patch or cut the written bytes, or use the decoder directly to look at its header
 * fields, palette and sound. A decoder is opened on an arena that has to be initialised first and
 * is freed last.
 */
#include "video/smk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ffmpeg_decode.h"
#include "smk_writer.h"
#include "support/temp_dir.h"

namespace {

// A complete decode has end_status STATUS_NOT_FOUND, the decoder's answer after the last frame.
// STATUS_OK there means the file never opened, so open_status has to be looked at first.
struct Decoded {
    Status open_status = STATUS_OK;
    Status end_status = STATUS_OK;
    u32 frames = 0;
    std::string rgb;          // every decoded frame, packed RGB
    std::string audio[SMK_TRACKS];
};

// Pixels and sound are appended after each successful smk_next_frame, before the next call
// replaces the decoder's state. The sound buffers are freed only if the open succeeded, the arena
// in both cases.
Decoded decode_all(const std::vector<u8> &file)
{
    Decoded out;
    Arena arena;
    arena_init(&arena, 0);
    SmkDecoder d;
    out.open_status = smk_open(file.data(), file.size(), &arena, &d);
    if (out.open_status == STATUS_OK) {
        for (;;) {
            Status st = smk_next_frame(&d);
            if (st != STATUS_OK) {
                out.end_status = st;
                break;
            }
            out.frames++;
            for (u64 i = 0; i < (u64)d.width * d.height; i++) {
                // Pixels are palette indices and the palette holds three bytes per entry: index 5
                // reads bytes 15 to 17.
                const u8 *c = &d.palette[3 * d.pixels[i]];
                out.rgb.append((const char *)c, 3);
            }
            for (u32 t = 0; t < SMK_TRACKS; t++) out.audio[t].append((const char *)d.audio[t], d.audio_length[t]);
        }
        smk_free_audio(&d);
    }
    arena_free(&arena);
    return out;
}

// Components stay within 0 to 63, the six-bit range of the stored palettes. The result depends on
// the seed alone, so scene_video can compute an earlier frame's palette again instead of keeping
// it.
std::vector<u8> palette6(u32 seed)
{
    std::vector<u8> p(768);
    for (u32 i = 0; i < 768; i++) p[i] = (u8)((i * 7 + seed * 13 + (i / 3) * seed) % 64);
    return p;
}

// A xorshift generator. The state must not be zero, since zero would stay zero for good; scene
// starts it at 12345 or more.
u32 noise(u32 *state)
{
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

// Still solid blocks on the left (solid, then unchanged), two-colour
// patterns in the middle, noise on the right in a band that moves, and a
// square that travels across all of them.
std::vector<u8> scene(u32 w, u32 h, u32 f)
{
    std::vector<u8> px(w * h);
    // Seeded from the frame number, so a frame's noise does not depend on which frames were made
    // before it.
    u32 rng = 12345 + f * 77;
    for (u32 y = 0; y < h; y++) {
        for (u32 x = 0; x < w; x++) {
            u8 v;
            // The divisions by 4 give one value to a whole 4x4 block, and f is left out so that
            // the block repeats in the next frame unless the square crosses it.
            if (x < w / 3)
                v = (u8)((y / 4) * 7 + (x / 4) * 3);
            else if (x < 2 * w / 3)
                v = ((x ^ y) & 1) ? (u8)(10 + (y / 4 + f) % 3) : (u8)200;
            else if ((y / 4 + f) % 3 == 0)
                v = (u8)noise(&rng);
            else
                v = (u8)(x * 5 + y);
            px[y * w + x] = v;
        }
    }
    // The square's corner wraps before the square would leave the picture: at 36x20, frame 4 has
    // sx = 24 % 29 = 24 and sy = 12 % 13 = 12, covering columns 24 to 30 and rows 12 to 18. Sizes
    // of 8 or less give a modulus of 1, hence corner 0, and the loop bounds clip the square in the
    // 4x4 video.
    u32 sx = (f * 6) % (w > 8 ? w - 7 : 1), sy = (f * 3) % (h > 8 ? h - 7 : 1);
    for (u32 y = sy; y < sy + 7 && y < h; y++)
        for (u32 x = sx; x < sx + 7 && x < w; x++) px[y * w + x] = 99;
    return px;
}

// Channels are interleaved; 16-bit samples are signed with the low byte first, 8-bit ones unsigned
// around 128. The sum of sines stays within 0.9, so values reach at most 18000 or 128 plus or
// minus 90 and do not overflow. The phase comes from the absolute sample number, which lets the
// tone run on from frame to frame.
std::vector<u8> tone(const SmkWriterTrack &t, u32 first, u32 frames)
{
    u32 channels = t.stereo ? 2 : 1;
    std::vector<u8> out;
    for (u32 i = first; i < first + frames; i++) {
        for (u32 c = 0; c < channels; c++) {
            f64 s = std::sin(i * (0.05 + 0.03 * c)) * (c ? 0.4 : 0.8) + std::sin(i * 0.9) * 0.1;
            if (t.bits16) {
                i16 v = (i16)(s * 20000);
                out.push_back((u8)v);
                out.push_back((u8)((u16)v >> 8));
            } else {
                out.push_back((u8)(128 + s * 100));
            }
        }
    }
    return out;
}

// Odd frames leave their palette empty, which means no change.
SmkWriterVideo scene_video(u32 w, u32 h, u32 frames)
{
    SmkWriterVideo v{};
    v.width = w;
    v.height = h;
    v.rate = 50;
    for (u32 f = 0; f < frames; f++) {
        SmkWriterFrame frame;
        frame.pixels = scene(w, h, f);
        if (f % 2 == 0) {
            // Later palettes keep some entries, move others and make new ones.
            std::vector<u8> p = palette6(f);
            // Only even frames get here, so f is at least 2 and f - 2 cannot wrap. In frame 2,
            // entries 0 to 59 equal those of frame 0, entries 100 to 129 repeat its entries 20 to
            // 49, and the rest are new.
            if (f > 0) {
                std::vector<u8> old = palette6(f - 2);
                memcpy(&p[0], &old[0], 60 * 3);
                memcpy(&p[100 * 3], &old[20 * 3], 30 * 3);
            }
            frame.palette = p;
        }
        v.frames.push_back(frame);
    }
    return v;
}

// The frames must already be in the video. Their sound differs in length by up to two samples, so
// a decoder cannot rely on a fixed size: with 400 per frame, frame 1 gets 401 samples, 400 to 800,
// and frame 2 starts again at 800.
void add_sound(SmkWriterVideo *v, SmkWriterTrack track, u32 samples_per_frame)
{
    v->tracks[0] = track;
    for (size_t f = 0; f < v->frames.size(); f++)
        v->frames[f].audio[0] = tone(track, (u32)f * samples_per_frame, samples_per_frame + (f % 3));
}

// A failed ASSERT leaves only this helper and the caller goes on to its next case, so what names
// the case in each message.
void expect_same_as_ffmpeg(const std::vector<u8> &file, const std::string &what)
{
    TempDir dir;
    std::string path = dir.file("video.smk");
    write_file(path, std::string(file.begin(), file.end()));
    Decoded ours = decode_all(file);
    ASSERT_EQ(ours.open_status, STATUS_OK) << what;
    ASSERT_EQ(ours.end_status, STATUS_NOT_FOUND) << what;
    FfmpegOutput theirs = ffmpeg_video_rgb(path);
    ASSERT_TRUE(theirs.ok) << what << ": " << theirs.error;
    ASSERT_EQ(ours.rgb.size(), theirs.bytes.size()) << what;
    // The size is read from the file itself, low byte first. The total lengths were found equal
    // above, so the offsets below fall in the same place in both strings.
    u32 w = file[4] | (file[5] << 8), h = file[8] | (file[9] << 8);
    u64 frame_bytes = 3ull * w * h;
    for (u32 f = 0; f < ours.frames; f++) {
        bool same = ours.rgb.compare(f * frame_bytes, frame_bytes, theirs.bytes, f * frame_bytes, frame_bytes) == 0;
        EXPECT_TRUE(same) << what << ": frame " << f << " differs";
        if (!same) break;
    }
    // The rate word of track 0: bit 30 says the track is present, bit 29 that it is 16-bit, which
    // selects the sample format asked of ffmpeg. Videos without that track skip the sound
    // comparison.
    u32 rate_word = file[72] | (file[73] << 8) | (file[74] << 16) | ((u32)file[75] << 24);
    if (rate_word & (1u << 30)) {
        FfmpegOutput pcm = ffmpeg_audio_pcm(path, (rate_word >> 29) & 1);
        ASSERT_TRUE(pcm.ok) << what << ": " << pcm.error;
        EXPECT_GT(ours.audio[0].size(), 0u) << what;
        EXPECT_TRUE(ours.audio[0] == pcm.bytes)
            << what << ": audio differs (" << ours.audio[0].size() << " bytes, ffmpeg " << pcm.bytes.size() << ")";
    }
}

// Counts the steps from the root to the deepest leaf, so a lone root gives 0, as does an empty
// tree with its negative root. A negative child0 marks a leaf. The explicit stack avoids recursion
// on chain-shaped trees.
u32 max_depth(const SmkBigTree *t)
{
    if (t->root < 0) return 0;
    std::vector<std::pair<i32, u32>> stack{{t->root, 0}};
    u32 best = 0;
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        best = std::max(best, depth);
        if (t->nodes[n].child0 >= 0) {
            stack.push_back({t->nodes[n].child0, depth + 1});
            stack.push_back({t->nodes[n].child1, depth + 1});
        }
    }
    return best;
}

// Overwrites four bytes, low byte first: 322 becomes 42 01 00 00 in hex. The vector must already
// reach at + 4, as it is not grown.
void put32(std::vector<u8> *file, u64 at, u32 v)
{
    for (u32 i = 0; i < 4; i++) (*file)[at + i] = (u8)(v >> (8 * i));
}

}  // namespace

// The decoder against ffmpeg on videos that together use every block type,
// palette changes of every kind, several picture sizes and tree shapes.
TEST(SmkDecoder, PicturesMatchFfmpeg)
{
    struct Case {
        const char *name;
        u32 w, h, frames;
        bool chain, long_runs, ring;
    };
    const Case cases[] = {
        {"mixed 48x32", 48, 32, 6, false, false, false}, {"one block", 4, 4, 3, false, false, false},
        {"odd block counts 36x20", 36, 20, 5, false, false, false}, {"deep trees", 40, 24, 4, true, false, false},
        {"runs past the end", 64, 64, 4, false, true, false},     {"ring frame", 32, 16, 5, false, false, true},
    };
    for (const Case &c : cases) {
        SmkWriterVideo v = scene_video(c.w, c.h, c.frames);
        v.chain_trees = c.chain;
        v.long_final_runs = c.long_runs;
        // The ring frame is an extra one after the c.frames shown ones, here a copy of frame 0
        // without a palette.
        if (c.ring) {
            v.flags = SMK_FLAG_RING_FRAME;
            v.frames.push_back(v.frames[0]);
            v.frames.back().palette.clear();
        }
        expect_same_as_ffmpeg(smk_write(v), c.name);
    }
}

// Blocks forced to types the encoder would not choose (a solid block sent as
// MONO or FULL, two colours as FULL) decode the same way in both decoders.
TEST(SmkDecoder, ForcedBlockTypesMatchFfmpeg)
{
    SmkWriterVideo v = scene_video(32, 32, 4);
    const i8 kinds[] = {SMK_WRITER_MONO, SMK_WRITER_FULL, SMK_WRITER_VOID, SMK_WRITER_SOLID};
    for (u32 f = 0; f < 4; f++) {
        // A 32x32 picture has 8 x 8 = 64 blocks. Adding f rotates the kinds, so each block takes
        // all four over the four frames; block 0 goes MONO, FULL, VOID, SOLID. The forced types
        // may lose detail of the scene, so ffmpeg's picture is the reference and not the input
        // pixels.
        v.frames[f].block_types.resize(64);
        for (u32 b = 0; b < 64; b++) v.frames[f].block_types[b] = kinds[(b + f) % 4];
    }
    expect_same_as_ffmpeg(smk_write(v), "forced types");
}

TEST(SmkDecoder, SoundMatchesFfmpeg)
{
    struct Case {
        const char *name;
        SmkWriterTrack track;
    };
    // The track values are present, compressed, 16-bit, stereo and the sample rate.
    const Case cases[] = {
        {"8-bit mono", {true, true, false, false, 11025}},
        {"8-bit stereo", {true, true, false, true, 11025}},
        {"16-bit mono", {true, true, true, false, 22050}},
        {"16-bit stereo", {true, true, true, true, 22050}},
        {"16-bit mono, not compressed", {true, false, true, false, 22050}},
    };
    for (const Case &c : cases) {
        SmkWriterVideo v = scene_video(16, 16, 5);
        add_sound(&v, c.track, 400);
        expect_same_as_ffmpeg(smk_write(v), c.name);
    }
}

TEST(SmkDecoder, DemoVideosMatchFfmpeg)
{
    for (const char *name : {"VIDEOS/STORY.SMK", "VIDEOS/JUMP.SMK"}) {
        std::string bytes = read_file(std::string(VM_DEMO_DIR) + "/" + name);
        // An empty read ends the test, so the demo's videos must be in place for it to pass.
        ASSERT_FALSE(bytes.empty()) << name;
        expect_same_as_ffmpeg(std::vector<u8>(bytes.begin(), bytes.end()), name);
    }
}

// Trees of 16-bit values deeper than 32 levels occur in real videos.
TEST(SmkDecoder, DeepTreesOpen)
{
    SmkWriterVideo v = scene_video(64, 32, 2);
    v.chain_trees = true;
    std::vector<u8> file = smk_write(v);
    Arena arena;
    arena_init(&arena, 0);
    SmkDecoder d;
    ASSERT_EQ(smk_open(file.data(), file.size(), &arena, &d), STATUS_OK);
    // Proves that the written tree really is deep; otherwise the successful open above would show
    // nothing.
    EXPECT_GT(max_depth(d.full), 100u);
    EXPECT_EQ(smk_next_frame(&d), STATUS_OK);
    smk_free_audio(&d);
    arena_free(&arena);
}

TEST(SmkDecoder, HeaderFields)
{
    SmkWriterVideo v = scene_video(16, 8, 3);
    v.flags = SMK_FLAG_RING_FRAME | SMK_FLAG_INTERLACED;
    v.tracks[2] = {true, true, true, true, 44100};
    std::vector<u8> file = smk_write(v);
    struct Case {
        i32 rate;
        f64 ms;
    };
    // A positive rate is in milliseconds, a negative one in hundredths of a millisecond (-6667
    // gives 66.67), and zero means 100 ms.
    for (Case c : {Case{-10000, 100.0}, Case{0, 100.0}, Case{33, 33.0}, Case{-6667, 66.67}}) {
        put32(&file, 16, (u32)c.rate);
        Arena arena;
        arena_init(&arena, 0);
        SmkDecoder d;
        ASSERT_EQ(smk_open(file.data(), file.size(), &arena, &d), STATUS_OK);
        EXPECT_NEAR(d.frame_ms, c.ms, 1e-9) << c.rate;
        // Three frames were written, but the ring flag makes the last one the ring frame: frames
        // leaves it out, frame_count includes it.
        EXPECT_EQ(d.frames, 2u);
        EXPECT_EQ(d.frame_count, 3u);
        EXPECT_EQ(d.y_scale, 2u);
        EXPECT_TRUE(d.tracks[2].present && d.tracks[2].compressed && d.tracks[2].bits16 && d.tracks[2].stereo);
        EXPECT_EQ(d.tracks[2].rate, 44100u);
        EXPECT_FALSE(d.tracks[0].present);
        arena_free(&arena);
    }
    // Replaces the whole flag word, which clears the ring flag too. With both line flags set the
    // height is not scaled.
    put32(&file, 20, SMK_FLAG_DOUBLED | SMK_FLAG_INTERLACED);
    Arena arena;
    arena_init(&arena, 0);
    SmkDecoder d;
    ASSERT_EQ(smk_open(file.data(), file.size(), &arena, &d), STATUS_OK);
    EXPECT_EQ(d.y_scale, 1u);
    arena_free(&arena);
}

TEST(SmkDecoder, BadHeaders)
{
    const std::vector<u8> good = smk_write(scene_video(16, 8, 2));
    struct Case {
        const char *name;
        u64 at;  // where a u32 is replaced; ~0 for a cut
        u32 value;
        Status want;
    };
    // Neighbouring cases reach different checks: 322 is not a multiple of 4, while 4100 is one and
    // fails for its size. 90000 frames would need a table of 360000 bytes, far more than this
    // small file has.
    const Case cases[] = {
        {"signature", 0, 0x32584D53, STATUS_MALFORMED_DATA},  // "SMX2"
        {"version 4", 0, 0x344B4D53, STATUS_UNSUPPORTED},
        {"width 322", 4, 322, STATUS_MALFORMED_DATA},
        {"width 4100", 4, 4100, STATUS_MALFORMED_DATA},
        {"height 0", 8, 0, STATUS_MALFORMED_DATA},
        {"no frames", 12, 0, STATUS_MALFORMED_DATA},
        {"too many frames", 12, 100001, STATUS_MALFORMED_DATA},
        {"frame table past the end", 12, 90000, STATUS_MALFORMED_DATA},
        {"trees past the end", 52, 0x7FFFFFFF, STATUS_MALFORMED_DATA},
        {"tree declared too big", 56, 0x3FFFF4, STATUS_MALFORMED_DATA},
        {"first frame past the end", 104, 0x100000, STATUS_MALFORMED_DATA},
        {"short header", ~0ull, 60, STATUS_MALFORMED_DATA},
        {"signature only", ~0ull, 4, STATUS_MALFORMED_DATA},
    };
    for (const Case &c : cases) {
        std::vector<u8> file = good;
        // For a cut, value is the new length of the file and not a replacement word.
        if (c.at == ~0ull)
            file.resize(c.value);
        else
            put32(&file, c.at, c.value);
        // The tree sizes of a real file are needed only for the one case.
        Arena arena;
        arena_init(&arena, 0);
        SmkDecoder d;
        EXPECT_EQ(smk_open(file.data(), file.size(), &arena, &d), c.want) << c.name;
        arena_free(&arena);
    }
}

// A palette change that sets only some entries keeps the others.
TEST(SmkDecoder, PaletteChangeKeepsOtherEntries)
{
    SmkWriterVideo v = scene_video(8, 8, 2);
    // Frame 1 is odd and had no palette, so it gets frame 0's with only entry 5 changed.
    std::vector<u8> p = v.frames[0].palette;
    p[3 * 5] = 63;
    p[3 * 5 + 1] = 1;
    p[3 * 5 + 2] = 32;
    v.frames[1].palette = p;
    std::vector<u8> file = smk_write(v);
    Arena arena;
    arena_init(&arena, 0);
    SmkDecoder d;
    ASSERT_EQ(smk_open(file.data(), file.size(), &arena, &d), STATUS_OK);
    ASSERT_EQ(smk_next_frame(&d), STATUS_OK);
    u8 first[768];
    // Copied because the next frame changes d.palette in place.
    memcpy(first, d.palette, 768);
    ASSERT_EQ(smk_next_frame(&d), STATUS_OK);
    for (u32 i = 0; i < 256; i++) {
        if (i == 5) continue;
        EXPECT_EQ(memcmp(&first[3 * i], &d.palette[3 * i], 3), 0) << i;
    }
    // Six-bit values widen to eight as v * 4 + v / 16: 63 gives 252 + 3 = 255, 1 gives 4, and 32
    // gives 128 + 2 = 130.
    EXPECT_EQ(d.palette[15], 255);
    EXPECT_EQ(d.palette[16], 4);
    EXPECT_EQ(d.palette[17], 130);
    EXPECT_EQ(smk_next_frame(&d), STATUS_NOT_FOUND);
    smk_rewind(&d);
    EXPECT_EQ(d.current, 0u);
    // Zero shows that the rewind cleared the palette: frame 1 left 255 here, and frame 0 would set
    // 166, from 41 in six bits.
    EXPECT_EQ(d.palette[15], 0);
    EXPECT_EQ(smk_next_frame(&d), STATUS_OK);
    smk_free_audio(&d);
    arena_free(&arena);
}

// A frame's sound shorter than its start values: only what the unpacked
// size holds is written.
TEST(SmkDecoder, SoundShorterThanItsStartValues)
{
    SmkWriterVideo v = scene_video(8, 8, 1);
    v.tracks[0] = {true, true, true, true, 22050};
    // Two bytes, where the start values of a 16-bit stereo track take four.
    v.frames[0].audio[0] = {0x34, 0x12};  // one left sample of a stereo track
    std::vector<u8> file = smk_write(v);
    Arena arena;
    arena_init(&arena, 0);
    SmkDecoder d;
    ASSERT_EQ(smk_open(file.data(), file.size(), &arena, &d), STATUS_OK);
    ASSERT_EQ(smk_next_frame(&d), STATUS_OK);
    // Has to hold before the two bytes below are read.
    ASSERT_EQ(d.audio_length[0], 2u);
    EXPECT_EQ(d.audio[0][0], 0x34);
    EXPECT_EQ(d.audio[0][1], 0x12);
    smk_free_audio(&d);
    arena_free(&arena);
}

// Every cut and every damaged byte of a small video with sound ends in a
// status, never a crash or a read outside the file (run under the sanitizers).
TEST(SmkDecoder, DamagedFilesFailCleanly)
{
    SmkWriterVideo v = scene_video(16, 12, 3);
    add_sound(&v, {true, true, true, true, 22050}, 30);
    // A second track, uncompressed and with sound in frame 1 only, puts the plain copy path under
    // the same damage.
    v.tracks[1] = {true, false, false, false, 8000};
    v.frames[1].audio[1] = {1, 2, 3, 4, 5};
    const std::vector<u8> good = smk_write(v);
    // The undamaged file must decode to its end, or the failures counted below would say nothing
    // about the damage.
    ASSERT_EQ(decode_all(good).end_status, STATUS_NOT_FOUND);
    u32 failures = 0;
    auto check = [&](const std::vector<u8> &file) {
        // An exact-size heap copy, so the sanitizers see any read past it.
        std::vector<u8> copy(file);
        copy.shrink_to_fit();
        Decoded d = decode_all(copy);
        // If the open failed, end_status still has its initial STATUS_OK, so the open status is
        // the one to judge.
        Status st = d.open_status != STATUS_OK ? d.open_status : d.end_status;
        EXPECT_TRUE(st == STATUS_NOT_FOUND || st == STATUS_MALFORMED_DATA || st == STATUS_UNSUPPORTED) << st;
        if (st != STATUS_NOT_FOUND) failures++;
    };
    for (u64 n = 0; n < good.size(); n++) check(std::vector<u8>(good.begin(), good.begin() + (long)n));
    // Must come before the loop below, which adds to the same counter.
    EXPECT_EQ(failures, good.size());  // every cut loses something the decoder needs
    for (u64 i = 0; i < good.size(); i++) {
        // Flips the lowest bit, the highest bit, then all eight. Some of these files may still
        // decode to the end, for example when only a colour changes, so the failures are not
        // counted here.
        for (u8 x : {0x01, 0x80, 0xFF}) {
            std::vector<u8> file = good;
            file[i] ^= x;
            check(file);
        }
    }
}
