/*
 * Exercises wav_parse from three sides: a buffer from wav_write, hand-built RIFF images, and files
 * converted by sox. Small serialisers turn numbers into little-endian strings, and riff joins
 * Chunk records into a file image whose size fields may be false, so a broken layout fits in one
 * table row. A successful parse yields a pointer into the caller's buffer, so that buffer must
 * outlive the checks on the WavSound.
 */
#include "audio/wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "wav_writer.h"

// Shifting makes the byte order independent of the host. The brace list builds the string from
// exactly two chars, so a zero byte is kept instead of ending the text.
static std::string le16(u32 v)
{
    return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)};
}

// The low half goes first: 0x12345678 becomes the bytes 78 56 34 12.
static std::string le32(u32 v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// Builds the 16 bytes of a plain fmt chunk, deriving byte rate and frame size from the other
// fields. For 2 channels, 22050 Hz and 16 bits these are 88200 and 4.
static std::string fmt_body(u16 tag, u16 channels, u32 rate, u16 bits)
{
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
           le16(channels * bits / 8) + le16(bits);
}

struct Chunk {
    std::string id;
    std::string body;
    // Signed and 64 bits wide, so that a stated size of 0xFFFFFFFF stays distinct from the -1
    // marker.
    i64 size = -1;     // the size field written; -1 for the body's length
    bool pad = false;  // a pad byte after an odd body
};

static std::string riff(const std::vector<Chunk> &chunks)
{
    std::string out;
    for (const Chunk &c : chunks) {
        out += c.id + le32(c.size < 0 ? (u32)c.body.size() : (u32)c.size) + c.body;
        // Whether a pad is due depends on the real body length, not the stated size, and the pad
        // is never counted in the chunk's own size field.
        if (c.pad && (c.body.size() & 1)) out += '\0';
    }
    // The RIFF size covers "WAVE" as well as the chunks, hence the 4. A 16-byte fmt and a 4-byte
    // data chunk take 24 + 12 bytes, so the field says 40 and the file is 48 bytes long.
    return "RIFF" + le32((u32)out.size() + 4) + "WAVE" + out;
}

// One frame is 4 bytes here, so 10 data bytes make 2 whole frames with 2 bytes left over.
static const std::string PCM16_STEREO = fmt_body(1, 2, 22050, 16);

TEST(WavParse, ReadsTheWritersFileInPlace)
{
    const i16 pcm[] = {0, 1000, -1000, 32767, -32768, 7};
    // Six 16-bit samples over two channels make 12 bytes, or 3 frames.
    std::vector<u8> file = wav_write({16, 2, 44100}, pcm, sizeof pcm);
    WavSound wav;
    ASSERT_EQ(wav_parse(file.data(), file.size(), &wav), STATUS_OK);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.byte_length, sizeof pcm);
    EXPECT_EQ(wav.frames, 3u);
    // The 44 is 12 bytes of RIFF header, 8 + 16 for the fmt chunk and 8 for the data chunk's
    // header.
    EXPECT_EQ(wav.data, file.data() + 44);  // points into the buffer, no copy
    EXPECT_EQ(memcmp(wav.data, pcm, sizeof pcm), 0);
}

// Odd-sized chunks appear both with and without a pad byte: the 3-byte LIST has one, the 17-byte
// fmt has none, and the data chunk must be found after either. Always skipping a byte after an odd
// size would break the second row.
TEST(WavParse, ChunkLayouts)
{
    // Rows with a failing status leave the last three fields at zero or empty; the loop does not
    // read them, but expects a cleared result.
    struct Case {
        const char *what;
        std::string file;
        Status status;
        u64 byte_length;
        u32 frames;
        std::string first;  // the first PCM bytes expected
    } cases[] = {
        {"data size overstates the file",
         riff({{"fmt ", PCM16_STEREO}, {"data", "abcdefgh", 1000}}), STATUS_OK, 8, 2, "abcdefgh"},
        {"odd bytes count in byte_length only",
         riff({{"fmt ", PCM16_STEREO}, {"data", "0123456789"}}), STATUS_OK, 10, 2, "0123456789"},
        {"odd-sized other chunk is followed by a pad byte",
         riff({{"fmt ", PCM16_STEREO}, {"LIST", "abc", -1, true}, {"data", "wxyz"}}), STATUS_OK, 4, 1, "wxyz"},
        {"odd-sized fmt chunk has no pad byte after it",
         riff({{"fmt ", PCM16_STEREO + "x"}, {"data", "wxyz"}}), STATUS_OK, 4, 1, "wxyz"},
        {"unknown chunks before fmt are skipped",
         riff({{"junk", std::string(6, 'j')}, {"fmt ", PCM16_STEREO}, {"data", "wxyz"}}), STATUS_OK, 4, 1,
         "wxyz"},
        {"empty data", riff({{"fmt ", PCM16_STEREO}, {"data", ""}}), STATUS_OK, 0, 0, ""},
        {"data before fmt", riff({{"data", "wxyz"}, {"fmt ", PCM16_STEREO}}), STATUS_MALFORMED_DATA, 0, 0, ""},
        {"no data chunk", riff({{"fmt ", PCM16_STEREO}}), STATUS_MALFORMED_DATA, 0, 0, ""},
        {"fmt chunk shorter than its fields", riff({{"fmt ", PCM16_STEREO.substr(0, 14)}, {"data", "wxyz"}}),
         STATUS_MALFORMED_DATA, 0, 0, ""},
        {"fmt size past the end of the file", riff({{"fmt ", PCM16_STEREO, 0xFFFFFFFF}}), STATUS_MALFORMED_DATA,
         0, 0, ""},
        // 0xFFFFFFFF rounded up to even must not wrap to 0 and land on the
        // chunk's own bytes as if they were the next chunk.
        {"other chunk of size 0xFFFFFFFF",
         riff({{"fmt ", PCM16_STEREO}, {"junk", "data" + le32(4) + "wxyz", 0xFFFFFFFF}}), STATUS_MALFORMED_DATA,
         0, 0, ""},
        {"float", riff({{"fmt ", fmt_body(3, 1, 8000, 16)}, {"data", "wxyz"}}), STATUS_UNSUPPORTED, 0, 0, ""},
        {"extensible", riff({{"fmt ", fmt_body(0xFFFE, 2, 8000, 16)}, {"data", "wxyz"}}), STATUS_UNSUPPORTED, 0, 0,
         ""},
        {"24-bit", riff({{"fmt ", fmt_body(1, 1, 8000, 24)}, {"data", "wxyz"}}), STATUS_UNSUPPORTED, 0, 0, ""},
        {"0-bit", riff({{"fmt ", fmt_body(1, 1, 8000, 0)}, {"data", "wxyz"}}), STATUS_UNSUPPORTED, 0, 0, ""},
        {"nine channels", riff({{"fmt ", fmt_body(1, 9, 8000, 8)}, {"data", "wxyz"}}), STATUS_UNSUPPORTED, 0, 0,
         ""},
        {"0 channels", riff({{"fmt ", fmt_body(1, 0, 8000, 8)}, {"data", "wxyz"}}), STATUS_UNSUPPORTED, 0, 0, ""},
        {"0 Hz", riff({{"fmt ", fmt_body(1, 1, 0, 8)}, {"data", "wxyz"}}), STATUS_UNSUPPORTED, 0, 0, ""},
        {"eight channels of 8 bits", riff({{"fmt ", fmt_body(1, 8, 8000, 8)}, {"data", std::string(17, 'p')}}),
         STATUS_OK, 17, 2, "pppppppp"},
        {"not RIFF", "RIFX" + riff({{"fmt ", PCM16_STEREO}, {"data", "wxyz"}}).substr(4), STATUS_MALFORMED_DATA,
         0, 0, ""},
        {"not WAVE", riff({{"fmt ", PCM16_STEREO}, {"data", "wxyz"}}).replace(8, 4, "AVI "),
         STATUS_MALFORMED_DATA, 0, 0, ""},
        {"header cut short", "RIFF" + le32(4) + "WAV", STATUS_MALFORMED_DATA, 0, 0, ""},
        {"nothing", "", STATUS_MALFORMED_DATA, 0, 0, ""},
    };
    for (const Case &c : cases) {
        // An exact-size heap copy, so a read past the end is caught under ASan.
        std::vector<u8> bytes(c.file.begin(), c.file.end());
        WavSound wav;
        // Filling the struct with junk first means that the null data and zero length expected
        // after a failure must have been written by wav_parse.
        memset(&wav, 0x5A, sizeof wav);
        // The "nothing" row makes an empty vector, whose data() may be null, so a null pointer
        // with size 0 has to be accepted as input.
        Status st = wav_parse(bytes.data(), bytes.size(), &wav);
        EXPECT_EQ(st, c.status) << c.what;
        if (st != STATUS_OK) {
            EXPECT_EQ(wav.data, nullptr) << c.what;
            EXPECT_EQ(wav.byte_length, 0u) << c.what;
            continue;
        }
        EXPECT_EQ(wav.byte_length, c.byte_length) << c.what;
        EXPECT_EQ(wav.frames, c.frames) << c.what;
        // Must stop the test when too short, because the next check reads that many bytes through
        // wav.data.
        ASSERT_GE(wav.byte_length, c.first.size()) << c.what;
        EXPECT_EQ(std::string((const char *)wav.data, c.first.size()), c.first) << c.what;
        // A stated size of 1000 over 8 real bytes has to be cut to 8, or the end would lie outside
        // the buffer.
        EXPECT_LE(wav.data + wav.byte_length, bytes.data() + bytes.size()) << c.what;
    }
}

// Files made by sox from raw PCM read back to the same samples, whatever
// sox puts around them (header layout, pad bytes, extra chunks).
TEST(WavParse, ReadsFilesMadeBySox)
{
    TempDir dir;
    struct Case {
        u16 bits;
        u16 channels;
        u32 rate;
        u32 frames;
        const char *extra;  // more sox options
    } cases[] = {
        {8, 1, 8000, 1001, ""},  // odd data size: a pad byte follows
        {8, 2, 11025, 500, ""},
        {16, 1, 22050, 777, ""},
        {16, 2, 44100, 640, ""},
        {16, 2, 48000, 333, "--comment=odd"},  // an odd-sized comment chunk before the data
        {8, 1, 96000, 31, "--comment=a three-word note"},
    };
    for (const Case &c : cases) {
        u64 bytes = (u64)c.frames * c.channels * (c.bits / 8);
        std::string raw(bytes, '\0');
        // The i * 37 part alone repeats every 256 bytes; i / 7 breaks that up, so byte 256 is 36
        // where byte 0 is 0, and data read from a shifted offset will not match.
        for (u64 i = 0; i < bytes; i++) raw[i] = (char)((i * 37 + i / 7) & 0xFF);
        write_file(dir.file("in.raw"), raw);
        // WAV stores 8-bit samples unsigned and 16-bit ones signed. Declaring the raw input the
        // same way lets sox carry the bytes over unchanged.
        std::vector<std::string> args{"-t", "raw", "-r", std::to_string(c.rate), "-e",
                                      c.bits == 8 ? "unsigned-integer" : "signed-integer", "-b",
                                      std::to_string(c.bits), "-c", std::to_string(c.channels), dir.file("in.raw")};
        // sox applies options to the file named after them, so this one must come between the
        // input and the output path.
        if (c.extra[0]) args.push_back(c.extra);
        args.push_back(dir.file("out.wav"));
        ProgramResult r = run_program("/usr/bin/sox", args, {}, 30);
        ASSERT_EQ(r.exit_code, 0) << "sox (scripts/deps.sh test installs it): " << r.err;
        std::string file = read_file(dir.file("out.wav"));
        WavSound wav;
        ASSERT_EQ(wav_parse(file.data(), file.size(), &wav), STATUS_OK) << c.bits << "/" << c.channels;
        EXPECT_EQ(wav.bits, c.bits);
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.rate, c.rate);
        EXPECT_EQ(wav.frames, c.frames);
        // Excludes any pad byte, as in the 1001-byte row, and guards the memcmp below against
        // reading too far.
        ASSERT_EQ(wav.byte_length, bytes);
        EXPECT_EQ(memcmp(wav.data, raw.data(), bytes), 0) << c.bits << "/" << c.channels << "/" << c.rate;
    }
}
