/*
 * Writes an archive as a 4-byte header, the entries' bytes back to back and then the directory.
 * The directory is collected on the side because the stored size of a compressed entry is known
 * only once it has been compressed. The compressor finds earlier copies through chains of
 * positions that share a hash of three bytes, and takes the longest copy it meets at the current
 * position.
 */
#include "kva_writer.h"

#include <cstring>

static constexpr u32 RING = 4096;
static constexpr u32 RING_START = 4096 - 18;
static constexpr u32 MIN_MATCH = 3;
// The length is stored less MIN_MATCH in four bits, so 3 + 15 = 18 is the most a match can say.
static constexpr u32 MAX_MATCH = 18;
static constexpr u32 HASH_BITS = 14;
static constexpr u32 CHAIN_LIMIT = 48;

static void put16(std::vector<u8> *out, u32 v)
{
    out->push_back((u8)v);
    out->push_back((u8)(v >> 8));
}

static void put32(std::vector<u8> *out, u32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Reads three bytes, so the caller must have that many left. Different triples may share a value,
// which costs time but no correctness, as the matcher compares the bytes.
static u32 hash3(const u8 *p)
{
    u32 v = (u32)p[0] << 16 | (u32)p[1] << 8 | p[2];
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

std::vector<u8> lzss_compress(const u8 *data, u64 size)
{
    // The history starts as the ring's 4096 spaces: byte i of this buffer
    // sits at ring position (i + RING_START) mod 4096 while it is there, so a
    // match at distance 1..4096 can be named by its ring position.
    std::vector<u8> hist(RING + size, ' ');
    if (size) memcpy(&hist[RING], data, (size_t)size);
    u64 total = hist.size();
    // head holds the newest position for a hash and prev leads from a position to the next older
    // one; -1 ends a chain.
    std::vector<i64> head((size_t)1 << HASH_BITS, -1);
    std::vector<i64> prev(total, -1);
    auto insert = [&](u64 i) {
        if (total - i < MIN_MATCH) return;
        u32 h = hash3(&hist[i]);
        prev[i] = head[h];
        head[h] = (i64)i;
    };
    // Only the last stretch of the spaces can still be reached.
    for (u64 i = RING - MAX_MATCH; i < RING; i++) insert(i);

    std::vector<u8> out;
    u64 flag_at = 0;
    // Starting at 8 makes the first item open a flag byte, while empty input produces no output at
    // all.
    u32 bit = 8;
    u64 pos = RING;
    while (pos < total) {
        if (bit == 8) {
            flag_at = out.size();
            out.push_back(0);
            bit = 0;
        }
        u32 best_len = 0;
        u64 best_src = 0;
        u64 left = total - pos;
        u32 limit = left < MAX_MATCH ? (u32)left : MAX_MATCH;
        if (limit >= MIN_MATCH) {
            i64 cand = head[hash3(&hist[pos])];
            for (u32 n = 0; cand >= 0 && n < CHAIN_LIMIT; n++, cand = prev[(size_t)cand]) {
                u64 src = (u64)cand;
                // Chains run from newer to older, so the positions after this one would be out of
                // reach as well.
                if (pos - src > RING) break;
                // The copy may run past pos into bytes it produces itself: in a long run of one
                // byte, distance 1 still gives length 18.
                u32 len = 0;
                while (len < limit && hist[src + len] == hist[pos + len]) len++;
                if (len > best_len) {
                    best_len = len;
                    best_src = src;
                    if (len == limit) break;
                }
            }
        }
        if (best_len >= MIN_MATCH) {
            // The first input byte sits at index 4096 and so at ring position 4078, 0xFEE. A match
            // of 5 there is written as 0xEE, then 0xF2: the high four position bits and 5 - 3.
            u32 ring_pos = (u32)((best_src + RING_START) % RING);
            out.push_back((u8)ring_pos);
            out.push_back((u8)(((ring_pos >> 4) & 0xF0) | (best_len - MIN_MATCH)));
            // Positions inside the match are entered too, so later matches can start there.
            for (u32 k = 0; k < best_len; k++) insert(pos + k);
            pos += best_len;
        } else {
            // A set bit marks a literal, a clear one a match; bits are used from the lowest up.
            out[flag_at] |= (u8)(1u << bit);
            out.push_back(hist[pos]);
            insert(pos);
            pos++;
        }
        bit++;
    }
    return out;
}

std::vector<u8> lzss_compress(const std::vector<u8> &data)
{
    return lzss_compress(data.data(), data.size());
}

std::vector<u8> kva_write(u16 kind, const std::vector<KvaWriterEntry> &entries)
{
    std::vector<u8> out;
    put16(&out, (u32)entries.size());
    put16(&out, kind);
    std::vector<u8> dir;
    for (const KvaWriterEntry &e : entries) {
        std::vector<u8> stored = e.compressed ? lzss_compress(e.data) : e.data;
        out.insert(out.end(), stored.begin(), stored.end());
        // Any kind other than 0x200 gets 12-byte names, zero-padded or cut. A directory entry is
        // thus 8 or 18 bytes.
        if (kind == 0x200) {
            put16(&dir, e.number);
        } else {
            char name[12] = {};
            memcpy(name, e.name.data(), e.name.size() < 12 ? e.name.size() : 12);
            dir.insert(dir.end(), name, name + 12);
        }
        put16(&dir, e.compressed ? 0x100 : 0);
        // The size as stored, after compression. No offsets are written, so the directory must
        // keep the order of the data.
        put32(&dir, (u32)stored.size());
    }
    out.insert(out.end(), dir.begin(), dir.end());
    return out;
}
