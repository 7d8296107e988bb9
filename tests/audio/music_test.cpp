/*
 * Checks the music decoder against an independent one and against broken input. Tones are encoded
 * to Ogg Vorbis in a temporary directory, opened from memory, read to the end and compared with
 * the output of /usr/bin/oggdec, before and after a rewind. A second test damages a real track in
 * several ways and demands either a refusal or a decode that ends within limits of time and size.
 * Both tests read through the same loop, which stops only when the decoder returns zero frames.
 */
#include "audio/music.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/ogg_damage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "wav_writer.h"

// Channel c carries the tone divided by c + 1, so a peak of 12000 becomes 12000 and 6000 in
// stereo, and swapped channels would not go unseen.
static std::vector<u8> make_ogg(const TempDir &dir, u16 channels, u32 frames)
{
    std::vector<i16> mono = wav_tone(22050, frames, 440, 12000);
    std::vector<i16> pcm(frames * channels);
    for (u32 i = 0; i < frames; i++)
        for (u32 c = 0; c < channels; c++) pcm[i * channels + c] = (i16)(mono[i] / (i16)(c + 1));
    std::vector<u8> ogg;
    // A function that returns a value cannot use ASSERT_TRUE, so a failed encode is recorded here
    // and the vector goes back as it is.
    EXPECT_TRUE(wav_encode_ogg(wav_write({16, channels, 22050}, pcm.data(), pcm.size() * 2), dir.path,
                               channels * 100 + frames, &ogg));
    return ogg;
}

static std::vector<i16> decode_all(MusicDecoder *dec)
{
    std::vector<i16> out;
    i16 buffer[MUSIC_READ_FRAMES * MUSIC_MAX_CHANNELS];
    u32 n;
    while ((n = music_read(dec, buffer, MUSIC_READ_FRAMES)) > 0) {
        EXPECT_LE(n, MUSIC_READ_FRAMES);
        // music_read counts frames, so 100 stereo frames add 200 samples.
        out.insert(out.end(), buffer, buffer + n * music_channels(dec));
    }
    return out;
}

// What Debian's oggdec makes of the file: raw signed 16-bit little-endian.
static std::vector<i16> oggdec(const TempDir &dir, const std::vector<u8> &ogg)
{
    std::string in = dir.file("in.ogg"), out = dir.file("out.raw");
    write_file(in, std::string(ogg.begin(), ogg.end()));
    ProgramResult r = run_program("/usr/bin/oggdec", {"-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", out, in},
                                  {}, 30);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string bytes = read_file(out);
    std::vector<i16> samples(bytes.size() / 2);
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (!samples.empty()) memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(Music, DecodesWhatOggdecDecodesAndRewinds)
{
    TempDir dir;
    for (u16 channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::vector<u8> ogg = make_ogg(dir, channels, 5000);
        MusicDecoder *dec = nullptr;
        ASSERT_EQ(music_open(ogg.data(), ogg.size(), &dec), STATUS_OK);
        EXPECT_EQ(music_rate(dec), 22050);
        EXPECT_EQ(music_channels(dec), channels);
        std::vector<i16> reference = oggdec(dir, ogg);
        ASSERT_EQ(reference.size(), 5000u * channels);
        EXPECT_EQ(decode_all(dec), reference);
        ASSERT_TRUE(music_rewind(dec));
        EXPECT_EQ(decode_all(dec), reference);
        music_close(dec);
    }

    // Six channels come out as two, each side a mix of its own channels.
    std::vector<u8> six = make_ogg(dir, 6, 3000);
    MusicDecoder *dec = nullptr;
    ASSERT_EQ(music_open(six.data(), six.size(), &dec), STATUS_OK);
    EXPECT_EQ(music_channels(dec), 2u);
    std::vector<i16> got = decode_all(dec);
    EXPECT_EQ(got.size(), 3000u * 2);
    i64 loud = 0;
    for (i16 s : got) loud = std::max<i64>(loud, std::abs((i32)s));
    // The loudest source channel peaks at about 12000, so passing one channel through would not be
    // enough; each side has to add channels together.
    EXPECT_GT(loud, 12000);
    music_close(dec);

    // Nothing at all, and a file that holds no samples: a stream that yields
    // no sound is as damaged as one that cannot be read.
    EXPECT_EQ(music_open("", 0, &dec), STATUS_MALFORMED_DATA);
    EXPECT_EQ(dec, nullptr);
    // One past the int limit: only the size can decide here, as the pointer has a single byte
    // behind it.
    EXPECT_EQ(music_open("", (u64)INT_MAX + 1, &dec), STATUS_UNSUPPORTED);
    std::vector<u8> empty = make_ogg(dir, 2, 0);
    EXPECT_EQ(music_open(empty.data(), empty.size(), &dec), STATUS_MALFORMED_DATA);
    EXPECT_EQ(dec, nullptr);
}

// The demo's own title track, damaged as a broken or hostile file would be,
// every page checksum made right again. Each is refused quickly, or plays
// out to its end, and none runs wild.
TEST(Music, DamagedTracksAreRefusedOrEndCleanly)
{
    std::string path = std::string(VM_DEMO_DIR) + "/MUSIC/Track06.ogg";
    std::string bytes = read_file(path);
    ASSERT_GT(bytes.size(), 6000u) << path;
    const std::vector<u8> track(bytes.begin(), bytes.end());
    ASSERT_GT(ogg_comment_header(track), 0u);

    struct Damage {
        const char *what;
        std::vector<u8> (*make)(const std::vector<u8> &track);
        bool opens;
    };
    const Damage cases[] = {
        {"a comment whose length is negative as an int", ogg_damage_comment_length, false},
        {"a vendor string of 1.33 GB in a 5.9 kB file", ogg_damage_vendor_length, false},
        {"a comment count far past the header",
         [](const std::vector<u8> &t) {
             std::vector<u8> o = t;
             ogg_put_u32(&o, ogg_comment_count(o), 0x7FFFFFFFu);
             return o;
         },
         false},
        {"cut inside the setup header",
         [](const std::vector<u8> &t) { return std::vector<u8>(t.begin(), t.begin() + (i64)ogg_comment_header(t) + 200); },
         false},
        {"the identification header's channels zeroed",
         [](const std::vector<u8> &t) {
             std::vector<u8> o = t;
             // The first Ogg page has 27 header bytes and one segment length; 7 bytes of packet
             // type and signature and 4 of version follow, which puts the channel count at 28 + 11
             // = 39.
             o[39] = 0;
             return o;
         },
         false},
        {"audio pages overwritten",
         [](const std::vector<u8> &t) {
             std::vector<u8> o = t;
             // XOR with a nonzero mask changes each byte it touches, and starting at the midpoint
             // leaves the front of the file, with its headers, whole.
             for (u64 i = o.size() / 2; i < o.size(); i += 7) o[i] ^= 0x5A;
             return o;
         },
         true},
    };
    for (const Damage &d : cases) {
        SCOPED_TRACE(d.what);
        std::vector<u8> ogg = d.make(track);
        // With a stale checksum the Ogg layer would drop the page, and the damage would not reach
        // the Vorbis decoder.
        ogg_fix_page_crcs(&ogg);
        // An exact-size copy, so a read past the end is caught by the
        // sanitizer build.
        u8 *copy = (u8 *)malloc(ogg.size());
        memcpy(copy, ogg.data(), ogg.size());
        auto start = std::chrono::steady_clock::now();
        MusicDecoder *dec = nullptr;
        Status st = music_open(copy, ogg.size(), &dec);
        EXPECT_EQ(st == STATUS_OK, d.opens) << status_text(st);
        if (st != STATUS_OK) {
            EXPECT_EQ(st, STATUS_MALFORMED_DATA);
            EXPECT_EQ(dec, nullptr);
        } else {
            // Forty seconds of stereo at 22050 Hz, 1,764,000 samples, is the ceiling for a decode
            // that ends.
            EXPECT_LT(decode_all(dec).size(), 40u * 22050 * 2);
            music_close(dec);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        free(copy);
    }
}
