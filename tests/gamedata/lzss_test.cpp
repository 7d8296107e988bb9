// LZSS expansion: the ring's starting state, literals, overlapping
// references, truncated inputs, and round trips through our compressor.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gamedata/lzss.h"
#include "kva_writer.h"

static std::string expand(const std::vector<u8> &in)
{
    Arena arena;
    arena_init(&arena, 0);
    u8 *out = nullptr;
    u64 length = 99;
    EXPECT_EQ(lzss_decompress(in.data(), in.size(), &arena, &out, &length), STATUS_OK);
    EXPECT_EQ(length, lzss_decoded_size(in.data(), in.size()));
    std::string s;
    if (out) {
        EXPECT_EQ(out[length], 0) << "the output is followed by a NUL";
        s.assign((const char *)out, length);
    }
    arena_free(&arena);
    return s;
}

TEST(Lzss, HandMadeStreams)
{
    struct Case {
        const char *what;
        std::vector<u8> in;
        std::string out;
    } cases[] = {
        {"eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "abcdefgh"},
        // position 4078 = 0xFEE: b0 0xEE, b1 0xF0 | (3 - 3)
        {"a reference before any literal reads the ring's spaces", {0x00, 0xEE, 0xF0}, "   "},
        {"a reference may reach the end of the ring and wrap", {0x00, 0xFF, 0xFF}, std::string(18, ' ')},
        // literal 'x' lands at 4078; a reference to 4078 of length 5 overlaps its own output
        {"a reference to r - 1 repeats the last byte", {0x01, 'x', 0xEE, 0xF2}, "xxxxxx"},
        {"a flag byte as the last byte ends decoding", {0x03, 'o', 'k', 0x01}, "ok"},
        {"a reference with one byte left ends decoding", {0x01, 'z', 0xEE}, "z"},
        {"flag bits are used from bit 0 upward", {0x02, 0xEE, 0xF0, 'q'}, "   q"},
        {"empty input", {}, ""},
    };
    for (const Case &c : cases) EXPECT_EQ(expand(c.in), c.out) << c.what;
}

TEST(Lzss, NullDataIsEmpty)
{
    Arena arena;
    arena_init(&arena, 0);
    u8 *out = nullptr;
    u64 length = 1;
    EXPECT_EQ(lzss_decompress(nullptr, 10, &arena, &out, &length), STATUS_OK);
    EXPECT_EQ(length, 0u);
    arena_free(&arena);
}

static std::vector<u8> mixed_payload(size_t size, u32 seed)
{
    std::mt19937 rng(seed);
    std::vector<u8> v;
    while (v.size() < size) {
        switch (rng() % 3) {
        case 0:  // noise
            for (int i = 0; i < 200; i++) v.push_back((u8)rng());
            break;
        case 1:  // a run
            v.insert(v.end(), 1 + rng() % 300, (u8)rng());
            break;
        default: {  // a repeat of something far back, near the edge of the ring
            size_t back = 1 + rng() % 4200;
            size_t n = 3 + rng() % 40;
            for (size_t i = 0; i < n; i++) v.push_back(v.size() >= back ? v[v.size() - back] : ' ');
        }
        }
    }
    v.resize(size);
    return v;
}

TEST(Lzss, OurCompressorRoundTrips)
{
    std::vector<std::vector<u8>> inputs = {
        {},
        {'a'},
        std::vector<u8>(20000, ' '),  // all matches against the ring's own spaces
        std::vector<u8>(5000, 0),
        mixed_payload(100000, 1),
        mixed_payload(4097, 2),
    };
    for (const std::vector<u8> &in : inputs) {
        std::vector<u8> packed = lzss_compress(in);
        std::string out = expand(packed);
        ASSERT_EQ(out.size(), in.size());
        EXPECT_TRUE(std::equal(in.begin(), in.end(), (const u8 *)out.data())) << "size " << in.size();
    }
    // Repetitive data really shrinks, so the matcher is used.
    EXPECT_LT(lzss_compress(std::vector<u8>(20000, 'q')).size(), 20000u / 8);
}

TEST(Lzss, TruncatedStreamsGiveAPrefix)
{
    std::vector<u8> in = mixed_payload(30000, 3);
    std::vector<u8> packed = lzss_compress(in);
    for (size_t cut : {packed.size() - 1, packed.size() / 2, (size_t)1}) {
        std::vector<u8> part(packed.begin(), packed.begin() + (long)cut);
        std::string out = expand(part);
        ASSERT_LE(out.size(), in.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin(), [](char a, u8 b) { return (u8)a == b; }));
    }
}

// The expansion written the plain way, through a real ring, as the rules
// describe it; the module copies from its output instead.
static std::string expand_through_ring(const std::vector<u8> &in)
{
    u8 ring[4096];
    memset(ring, ' ', sizeof ring);
    u32 r = 4078;
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        u8 flags = in[i++];
        for (int bit = 0; bit < 8; bit++) {
            if (flags >> bit & 1) {
                if (i >= in.size()) return out;
                out += (char)in[i];
                ring[r] = in[i++];
                r = (r + 1) % 4096;
            } else {
                if (in.size() - i < 2) return out;
                u32 position = in[i] | (in[i + 1] & 0xF0) << 4, count = (in[i + 1] & 0x0F) + 3;
                i += 2;
                for (u32 k = 0; k < count; k++) {
                    u8 c = ring[(position + k) % 4096];
                    out += (char)c;
                    ring[r] = c;
                    r = (r + 1) % 4096;
                }
            }
        }
    }
    return out;
}

TEST(Lzss, AnyBytesExpandAsThroughTheRing)
{
    // Random streams are mostly references: into the initial spaces, across
    // the start of the output, overlapping themselves, from 4096 bytes back.
    std::mt19937 rng(11);
    for (int round = 0; round < 200; round++) {
        std::vector<u8> in(1 + rng() % 3000);
        u32 literal_bias = rng() % 256;
        for (size_t k = 0; k < in.size(); k++) in[k] = (u8)(k % 9 == 0 ? (rng() | literal_bias) : rng());
        ASSERT_EQ(expand(in), expand_through_ring(in)) << "round " << round;
    }
}

// Where the size is known the bytes go straight into the caller's buffer:
// the same bytes as the ring gives, and never past the capacity, however
// much of the output it leaves out.
TEST(Lzss, OnePassIntoABufferOfKnownSize)
{
    for (u32 seed : {4u, 5u}) {
        std::vector<u8> in = mixed_payload(50000, seed);
        std::vector<u8> packed = lzss_compress(in);
        std::string ring = expand_through_ring(packed);
        for (u64 capacity : {(u64)in.size(), (u64)in.size() / 3, (u64)17, (u64)0}) {
            std::vector<u8> out(capacity + 64, 0xA5);
            u64 written = lzss_expand(packed.data(), packed.size(), out.data(), capacity);
            EXPECT_LE(written, capacity);
            EXPECT_GT(written + LZSS_MAX_MATCH, capacity) << "it stops only where the next item does not fit";
            EXPECT_EQ(std::string(out.begin(), out.begin() + (long)written), ring.substr(0, written)) << capacity;
            for (u64 k = capacity; k < out.size(); k++) ASSERT_EQ(out[k], 0xA5) << "written past the capacity at " << k;
        }
    }
}
