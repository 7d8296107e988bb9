/*
 * Encodes 8-bit frames and optional sound as a Smacker file in memory, in two passes. The first
 * cuts each frame into 4x4 blocks, picks a type for each and records the symbols to code, keeping
 * the recent-value caches a decoder keeps. The symbols of all frames are then counted to build the
 * four video trees, which must exist before any frame's video bits can be written. The second pass
 * writes each frame's palette, sound and video, and the header and tables are put in front once
 * the sizes are known.
 */
#include "smk_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <queue>

namespace {

// Least significant bit first, as the decoder reads.
struct BitWriter {
    std::vector<u8> bytes;
    u32 used = 0;  // bits used in the last byte (0 = a new byte is needed)
};

// A byte is added only when a bit needs it, so an unused writer has no bytes and the spare high
// bits of the last one stay 0. Writing 1, 0, 1 gives the byte 5.
void put_bit(BitWriter *w, u32 bit)
{
    if (w->used == 0) w->bytes.push_back(0);
    if (bit) w->bytes.back() |= (u8)(1u << w->used);
    w->used = (w->used + 1) & 7;
}

void put_bits(BitWriter *w, u32 value, u32 n)
{
    for (u32 i = 0; i < n; i++) put_bit(w, (value >> i) & 1);
}

// A code: the branch taken at each depth from the root, first in bit 0.
struct Code {
    std::vector<u8> path;
};

// Children are indexes into the same tree's nodes, so a tree can be copied or appended to without
// adjusting links.
struct HuffNode {
    i32 child0, child1;  // -1 in a leaf
    u32 symbol;
};

// The root stays -1 when there were no symbols, which callers test before writing the tree.
struct Huffman {
    std::vector<HuffNode> nodes;  // nodes[root]
    i32 root = -1;
    std::map<u32, Code> codes;
};

// Extends a copy of the path on the way down, 0 for child0 and 1 for child1. A tree of one leaf
// gives its symbol an empty path, which costs no bits in the stream.
void assign_codes(Huffman *h, i32 n, Code code)
{
    const HuffNode &node = h->nodes[n];
    if (node.child0 < 0) {
        h->codes[node.symbol] = code;
        return;
    }
    Code zero = code, one = code;
    zero.path.push_back(0);
    one.path.push_back(1);
    assign_codes(h, node.child0, zero);
    assign_codes(h, node.child1, one);
}

u32 tree_depth(const Huffman &h, i32 n)
{
    const HuffNode &node = h.nodes[n];
    if (node.child0 < 0) return 0;
    return 1 + std::max(tree_depth(h, node.child0), tree_depth(h, node.child1));
}

// Huffman codes over the counted symbols, flattened until no code is
// longer than max_depth.
Huffman build_huffman(const std::map<u32, u64> &counts, u32 max_depth)
{
    std::map<u32, u64> weights = counts;
    for (;;) {
        Huffman h;
        typedef std::pair<u64, i32> Item;
        // Lightest first; equal weights are settled by node index, so the same counts give the
        // same tree.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        for (const auto &[symbol, weight] : weights) {
            h.nodes.push_back({-1, -1, symbol});
            queue.push({weight, (i32)h.nodes.size() - 1});
        }
        if (queue.empty()) return h;
        while (queue.size() > 1) {
            Item a = queue.top();
            queue.pop();
            Item b = queue.top();
            queue.pop();
            h.nodes.push_back({a.second, b.second, 0});
            queue.push({a.first + b.first, (i32)h.nodes.size() - 1});
        }
        h.root = queue.top().second;
        if (tree_depth(h, h.root) <= max_depth) {
            assign_codes(&h, h.root, Code());
            return h;
        }
        // Halving evens out the weights while the low bit keeps them above 0: 100 becomes 51, then
        // 25. At worst all reach 1 and the tree is balanced, 8 levels for 256 symbols, so the loop
        // ends for the depth limits used here.
        for (auto &entry : weights) entry.second = (entry.second >> 1) | 1;
    }
}

constexpr size_t CHAIN_LENGTH = 200;

// Every symbol one level deeper than the one before: the deepest tree the
// symbols allow, to exercise decoders on long codes.
Huffman build_chain(const std::map<u32, u64> &counts)
{
    Huffman h;
    std::vector<u32> symbols;
    for (const auto &entry : counts) symbols.push_back(entry.first);
    if (symbols.empty()) return h;
    i32 rest = -1;
    // Past CHAIN_LENGTH levels the rest hang in an ordinary subtree, since
    // decoders bound a tree's depth somewhere (ffmpeg at 500).
    if (symbols.size() > CHAIN_LENGTH) {
        std::map<u32, u64> tail;
        for (size_t i = CHAIN_LENGTH; i < symbols.size(); i++) tail[symbols[i]] = counts.at(symbols[i]);
        Huffman sub = build_huffman(tail, 60);
        // The subtree's nodes come first, so its child indexes stay valid when the chain is
        // appended. The longest code is then 200 + 60 = 260 bits.
        h.nodes = sub.nodes;
        rest = sub.root;
        symbols.resize(CHAIN_LENGTH);
    }
    // Built from the deepest symbol upward, each step joining a leaf to all that came before.
    // Three symbols get the codes 0, 10 and 11 in ascending order.
    for (size_t i = symbols.size(); i-- > 0;) {
        h.nodes.push_back({-1, -1, symbols[i]});
        i32 leaf = (i32)h.nodes.size() - 1;
        if (rest < 0) {
            rest = leaf;
        } else {
            h.nodes.push_back({leaf, rest, 0});
            rest = (i32)h.nodes.size() - 1;
        }
    }
    h.root = rest;
    assign_codes(&h, h.root, Code());
    return h;
}

// The symbol must have been counted when the tree was built, since at() throws for one without a
// code.
void put_code(BitWriter *w, const Huffman &h, u32 symbol)
{
    const Code &code = h.codes.at(symbol);
    for (u8 bit : code.path) put_bit(w, bit);
}

// An 8-bit tree as the decoder reads it: presence bit, nodes in preorder,
// one closing bit. Audio trees are always written present.
void put_small_tree_nodes(BitWriter *w, const Huffman &h, i32 n)
{
    const HuffNode &node = h.nodes[n];
    // A leaf is a 0 bit and its byte, an inner node a 1 bit and then both subtrees.
    if (node.child0 < 0) {
        put_bit(w, 0);
        put_bits(w, node.symbol, 8);
        return;
    }
    put_bit(w, 1);
    put_small_tree_nodes(w, h, node.child0);
    put_small_tree_nodes(w, h, node.child1);
}

void put_small_tree(BitWriter *w, const Huffman &h, bool always_present)
{
    // With no symbols, an optional tree is a single 0 bit; a required one gets a lone leaf for
    // byte 0.
    if (h.root < 0) {
        if (!always_present) {
            put_bit(w, 0);
            return;
        }
        put_bit(w, 1);
        put_bit(w, 0);
        put_bits(w, 0, 8);
        put_bit(w, 0);
        return;
    }
    put_bit(w, 1);
    put_small_tree_nodes(w, h, h.root);
    put_bit(w, 0);
}

constexpr u32 SMALL_TREE_DEPTH = 24;
constexpr u32 BIG_TREE_DEPTH = 60;
constexpr u32 ESCAPE_SYMBOL = 0x10000;  // + 0, 1, 2: the escape leaves

// One of the four 16-bit trees while a video is encoded: the values in the
// order they are coded, already mapped onto escape leaves where the
// decoder's cache of recent values holds them.
struct BigTreeCoder {
    u32 cache[3];
    std::map<u32, u64> counts;  // literal values and escape symbols
    std::vector<bool> used_values = std::vector<bool>(65536, false);
    u16 escapes[3] = {0, 0, 0};
    Huffman huffman;
    Huffman low, high;
};

void coder_reset(BigTreeCoder *c)
{
    // Runs before each frame, so a frame's symbols don't depend on the values of the one before.
    c->cache[0] = c->cache[1] = c->cache[2] = 0;
}

// Returns the escape for the first cache slot holding the value, or the value itself, then updates
// the cache. From 0, 0, 0 the values 5, 5, 0 give literal 5, escape 0 and escape 1, leaving 0, 5,
// 0. Calls must follow the order in which the decoder reads the values.
u32 coder_symbol(BigTreeCoder *c, u32 value)
{
    u32 symbol = value;
    for (u32 k = 0; k < 3; k++) {
        if (c->cache[k] == value) {
            symbol = ESCAPE_SYMBOL + k;
            break;
        }
    }
    // A value already in front changes nothing; one found further back is still pushed in front
    // and can then be in the cache twice.
    if (value != c->cache[0]) {
        c->cache[2] = c->cache[1];
        c->cache[1] = c->cache[0];
        c->cache[0] = value;
    }
    c->used_values[value] = true;
    return symbol;
}

void coder_build(BigTreeCoder *c, bool chain)
{
    // Escape values no literal uses, so no literal leaf turns into one.
    u32 found = 0;
    for (u32 v = 0x5A5A; found < 3 && v < 0x5A5A + 65536; v++) {
        u32 value = v & 0xFFFF;
        if (!c->used_values[value]) c->escapes[found++] = (u16)value;
    }
    c->huffman = chain ? build_chain(c->counts) : build_huffman(c->counts, BIG_TREE_DEPTH);
    std::map<u32, u64> low, high;
    for (const auto &[symbol, weight] : c->counts) {
        // Leaves are written through the two byte trees, so both bytes of each leaf must be
        // counted here. A leaf 0x1234 adds 0x34 to low and 0x12 to high; an escape leaf adds the
        // bytes of its escape value.
        u32 value = symbol >= ESCAPE_SYMBOL ? c->escapes[symbol - ESCAPE_SYMBOL] : symbol;
        low[value & 0xFF] += weight;
        high[value >> 8] += weight;
    }
    c->low = build_huffman(low, SMALL_TREE_DEPTH);
    c->high = build_huffman(high, SMALL_TREE_DEPTH);
}

void put_big_tree_nodes(BitWriter *w, const BigTreeCoder &c, i32 n)
{
    const HuffNode &node = c.huffman.nodes[n];
    if (node.child0 < 0) {
        put_bit(w, 0);
        u32 value = node.symbol >= ESCAPE_SYMBOL ? c.escapes[node.symbol - ESCAPE_SYMBOL] : node.symbol;
        if (c.low.root >= 0) put_code(w, c.low, value & 0xFF);
        if (c.high.root >= 0) put_code(w, c.high, value >> 8);
        return;
    }
    put_bit(w, 1);
    put_big_tree_nodes(w, c, node.child0);
    put_big_tree_nodes(w, c, node.child1);
}

// Returns the size to declare in the header.
u32 put_big_tree(BitWriter *w, const BigTreeCoder &c)
{
    if (c.huffman.root < 0) {
        put_bit(w, 0);
        return 0;
    }
    put_bit(w, 1);
    // The byte trees and escape values go ahead of the nodes because the reader needs them to make
    // out the leaves.
    put_small_tree(w, c.low, false);
    put_small_tree(w, c.high, false);
    for (u32 k = 0; k < 3; k++) put_bits(w, c.escapes[k], 16);
    put_big_tree_nodes(w, c, c.huffman.root);
    put_bit(w, 0);
    // Four bytes for each node and for three entries more: three leaves make five nodes, so 4 * (5
    // + 3) = 32.
    return 4 * ((u32)c.huffman.nodes.size() + 3);
}

// Run lengths by their six-bit index: the index plus one up to 59, then powers of two from 128 to
// 2048.
const u32 RUN_SIZES[64] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,  16,  17,  18,  19,   20,   21,  22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,  38,  39,  40,  41,   42,   43,  44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048,
};

// The largest run the table has that does not pass `remaining`.
u32 run_index(u32 remaining)
{
    // With 100 blocks left this gives index 58, a run of 59, and the next call covers the other
    // 41.
    for (u32 i = 64; i-- > 0;)
        if (RUN_SIZES[i] <= remaining) return i;
    return 0;
}

// The values index the coders, so they also set the order in which the trees and their sizes are
// written.
enum TreeId { TREE_MMAP, TREE_MCLR, TREE_FULL, TREE_TYPE };

// A symbol waiting for its code, kept in stream order between the two passes.
struct Coded {
    u8 tree;
    u32 symbol;
};

struct Block {
    u8 kind;
    u8 solid;
    u32 mclr, mmap;
    u32 full[8];
};

// Tells whether a kind can reproduce the 4x4 pixels exactly and fills in its data. No kind loses
// anything, so the source pixels can serve as the previous frame the decoder will hold.
bool block_fits(const u8 *cur, const u8 *prev, u32 stride, i8 kind, bool have_prev, Block *b)
{
    u8 px[16];
    for (u32 r = 0; r < 4; r++) memcpy(px + 4 * r, cur + r * stride, 4);
    b->kind = (u8)kind;
    switch (kind) {
    case SMK_WRITER_VOID:
        if (!have_prev) return false;
        for (u32 r = 0; r < 4; r++)
            if (memcmp(cur + r * stride, prev + r * stride, 4) != 0) return false;
        return true;
    case SMK_WRITER_SOLID:
        for (u32 i = 1; i < 16; i++)
            if (px[i] != px[0]) return false;
        b->solid = px[0];
        return true;
    case SMK_WRITER_MONO: {
        // The first pixel's colour is lo and the next different one hi; a third fails. Pixels 5,
        // 5, 9 and then only 5s give mclr 0x0905 and mmap 4, bit 2 for the third pixel. A single
        // colour passes with an empty map.
        u8 lo = px[0], hi = px[0];
        for (u32 i = 1; i < 16; i++) {
            if (px[i] == lo) continue;
            if (hi != lo && px[i] != hi) return false;
            hi = px[i];
        }
        u32 map = 0;
        for (u32 i = 0; i < 16; i++)
            if (px[i] == hi && hi != lo) map |= 1u << i;
        b->mclr = lo | ((u32)hi << 8);
        b->mmap = map;
        return true;
    }
    default:
        for (u32 r = 0; r < 4; r++) {
            // The right pair of a row goes before the left: 1, 2, 3, 4 gives 0x0403, then 0x0201.
            b->full[2 * r] = px[4 * r + 2] | ((u32)px[4 * r + 3] << 8);
            b->full[2 * r + 1] = px[4 * r] | ((u32)px[4 * r + 1] << 8);
        }
        b->kind = SMK_WRITER_FULL;
        return true;
    }
}

void choose_block(const u8 *cur, const u8 *prev, u32 stride, i8 forced, bool have_prev, Block *b)
{
    // A forced type that can't hold these pixels falls through to the normal choice, which always
    // succeeds because the full type takes any block.
    if (forced != SMK_WRITER_AUTO && block_fits(cur, prev, stride, forced, have_prev, b)) return;
    const i8 order[4] = {SMK_WRITER_VOID, SMK_WRITER_SOLID, SMK_WRITER_MONO, SMK_WRITER_FULL};
    for (i8 kind : order)
        if (block_fits(cur, prev, stride, kind, have_prev, b)) return;
}

// Describes the new palette as changes to the old, trying at each entry a run of unchanged
// colours, then a copy from elsewhere in the old palette, then a literal colour. Copies refer to
// the old palette as a whole, not to entries already rebuilt.
std::vector<u8> palette_chunk(const u8 *previous, const u8 *next)
{
    std::vector<u8> ops;
    u32 i = 0;
    while (i < 256) {
        u32 same = 0;
        while (i + same < 256 && same < 128 && memcmp(previous + 3 * (i + same), next + 3 * (i + same), 3) == 0)
            same++;
        if (same > 0) {
            // Bit 7 marks a skip of 1 to 128 entries, so an unchanged palette is two bytes of
            // 0xFF.
            ops.push_back((u8)(0x80 | (same - 1)));
            i += same;
            continue;
        }
        u32 best = 0, best_from = 0;
        for (u32 c = 0; c < 256; c++) {
            u32 k = 0;
            while (k < 64 && c + k < 256 && i + k < 256 && memcmp(previous + 3 * (c + k), next + 3 * (i + k), 3) == 0)
                k++;
            if (k > best) {
                best = k;
                best_from = c;
            }
        }
        if (best >= 2) {
            ops.push_back((u8)(0x40 | (best - 1)));
            ops.push_back((u8)best_from);
            i += best;
            continue;
        }
        // A literal has no marker, so its first component must be below 0x40 or it would read as a
        // skip or a copy.
        ops.push_back(next[3 * i]);
        ops.push_back(next[3 * i + 1]);
        ops.push_back(next[3 * i + 2]);
        i++;
    }
    // Counted in four-byte words, including the count's own byte: two operation bytes give (2 + 1
    // + 3) / 4 = 1. Even 256 literals give only 193, which fits a byte.
    u32 n = ((u32)ops.size() + 1 + 3) / 4;
    std::vector<u8> chunk;
    chunk.push_back((u8)n);
    chunk.insert(chunk.end(), ops.begin(), ops.end());
    chunk.resize(4 * n, 0);
    return chunk;
}

void put_u32(std::vector<u8> *out, u32 v)
{
    for (u32 i = 0; i < 4; i++) out->push_back((u8)(v >> (8 * i)));
}

// Puts a length that counts its own four bytes in front of one frame's sound for a track.
// Compressed samples are coded as differences within their channel, with trees made for this chunk
// alone.
std::vector<u8> audio_chunk(const SmkWriterTrack &t, const std::vector<u8> &pcm)
{
    std::vector<u8> body;
    if (!t.compressed) {
        body = pcm;
    } else {
        u32 channels = t.stereo ? 2 : 1;
        u32 width = t.bits16 ? 2 : 1;
        u32 samples = (u32)pcm.size() / width;
        std::vector<u32> values(samples);
        for (u32 i = 0; i < samples; i++) values[i] = t.bits16 ? (pcm[2 * i] | ((u32)pcm[2 * i + 1] << 8)) : pcm[i];
        // Deltas per channel, split into the bytes each tree codes.
        u32 tree_count = channels * width;
        std::vector<std::map<u32, u64>> counts(tree_count);
        std::vector<u32> deltas(samples, 0);
        u32 mask = t.bits16 ? 0xFFFF : 0xFF;
        for (u32 i = channels; i < samples; i++) {
            u32 ch = i % channels;
            // Differences wrap at the sample width, as the decoder's sum will: 250 followed by 4
            // in 8 bits gives 10.
            deltas[i] = (values[i] - values[i - channels]) & mask;
            if (t.bits16) {
                counts[2 * ch][deltas[i] & 0xFF]++;
                counts[2 * ch + 1][deltas[i] >> 8]++;
            } else {
                counts[ch][deltas[i]]++;
            }
        }
        std::vector<Huffman> trees;
        for (const auto &c : counts) trees.push_back(build_huffman(c, SMALL_TREE_DEPTH));
        BitWriter w;
        put_bit(&w, 1);
        put_bit(&w, t.stereo);
        put_bit(&w, t.bits16);
        for (const Huffman &h : trees) put_small_tree(&w, h, true);
        // The starting samples go last channel first and high byte first, while the differences
        // after them begin with channel 0 and the low byte.
        for (i32 ch = (i32)channels - 1; ch >= 0; ch--) {
            u32 v = (u32)ch < samples ? values[ch] : 0;
            if (t.bits16) {
                put_bits(&w, v >> 8, 8);
                put_bits(&w, v & 0xFF, 8);
            } else {
                put_bits(&w, v, 8);
            }
        }
        for (u32 i = channels; i < samples; i++) {
            u32 ch = i % channels;
            if (t.bits16) {
                if (trees[2 * ch].root >= 0) put_code(&w, trees[2 * ch], deltas[i] & 0xFF);
                if (trees[2 * ch + 1].root >= 0) put_code(&w, trees[2 * ch + 1], deltas[i] >> 8);
            } else if (trees[ch].root >= 0) {
                put_code(&w, trees[ch], deltas[i]);
            }
        }
        // The unpacked size goes ahead of the bits.
        put_u32(&body, (u32)pcm.size());
        body.insert(body.end(), w.bytes.begin(), w.bytes.end());
    }
    std::vector<u8> chunk;
    put_u32(&chunk, (u32)body.size() + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

}  // namespace

std::vector<u8> smk_write(const SmkWriterVideo &video)
{
    u32 w = video.width, h = video.height;
    u32 bw = w / 4, blocks = bw * (h / 4);
    BigTreeCoder coders[4];
    std::vector<std::vector<Coded>> frame_codes(video.frames.size());
    std::vector<u8> prev(w * h, 0);

    // Pass one: block types and the values each tree codes, frame by frame.
    for (size_t f = 0; f < video.frames.size(); f++) {
        const SmkWriterFrame &frame = video.frames[f];
        for (BigTreeCoder &c : coders) coder_reset(&c);
        std::vector<Block> chosen(blocks);
        for (u32 b = 0; b < blocks; b++) {
            // Offset of the block's top left pixel: at width 320 a row has 80 blocks, and block 81
            // starts at 4 * 320 + 4 = 1284.
            u64 at = (u64)(b / bw) * 4 * w + (b % bw) * 4;
            i8 forced = frame.block_types.empty() ? (i8)SMK_WRITER_AUTO : frame.block_types[b];
            choose_block(frame.pixels.data() + at, prev.data() + at, w, forced, f > 0, &chosen[b]);
        }
        std::vector<Coded> &codes = frame_codes[f];
        auto code = [&](TreeId tree, u32 value) { codes.push_back({(u8)tree, coder_symbol(&coders[tree], value)}); };
        u32 b = 0;
        while (b < blocks) {
            u32 end = b + 1;
            // A solid run must share its colour, as the type value holds only one; other kinds
            // have their data per block or none.
            while (end < blocks && chosen[end].kind == chosen[b].kind &&
                   (chosen[b].kind != SMK_WRITER_SOLID || chosen[end].solid == chosen[b].solid))
                end++;
            u32 remaining = end - b;
            u32 index = run_index(remaining);
            bool final_run = end == blocks;
            // Index 63 claims 2048 blocks even when fewer are left, relying on the decoder to stop
            // at the last one. The minimum below keeps this loop inside the frame.
            if (final_run && video.long_final_runs &&
                (chosen[b].kind == SMK_WRITER_VOID || chosen[b].kind == SMK_WRITER_SOLID))
                index = 63;
            u32 run = std::min(RUN_SIZES[index], remaining);
            u32 data = chosen[b].kind == SMK_WRITER_SOLID ? chosen[b].solid : 0;
            // Kind in bits 0 and 1, run index from bit 2, colour from bit 8: a solid run of 3 in
            // colour 7 adds 8 and 0x700 to the kind.
            code(TREE_TYPE, chosen[b].kind | (index << 2) | (data << 8));
            for (u32 k = b; k < b + run; k++) {
                if (chosen[k].kind == SMK_WRITER_MONO) {
                    code(TREE_MCLR, chosen[k].mclr);
                    code(TREE_MMAP, chosen[k].mmap);
                } else if (chosen[k].kind == SMK_WRITER_FULL) {
                    for (u32 v : chosen[k].full) code(TREE_FULL, v);
                }
            }
            b += run;
        }
        prev = frame.pixels;
    }
    // One set of trees serves the whole video, so all frames are counted before any tree is built.
    for (const auto &codes : frame_codes)
        for (const Coded &c : codes) coders[c.tree].counts[c.symbol]++;
    for (BigTreeCoder &c : coders) coder_build(&c, video.chain_trees);

    BitWriter trees;
    u32 tree_sizes[4];
    for (u32 i = 0; i < 4; i++) tree_sizes[i] = put_big_tree(&trees, coders[i]);

    // Pass two: the frames' bytes.
    std::vector<std::vector<u8>> frames;
    std::vector<u8> types;
    // The palette the decoder holds at this point, all zero at the start; each new one is coded
    // against it.
    u8 palette[768] = {0};
    u32 audio_max[SMK_WRITER_TRACKS] = {0};
    for (size_t f = 0; f < video.frames.size(); f++) {
        const SmkWriterFrame &frame = video.frames[f];
        std::vector<u8> bytes;
        u8 type = 0;
        if (frame.palette.size() == 768) {
            std::vector<u8> chunk = palette_chunk(palette, frame.palette.data());
            memcpy(palette, frame.palette.data(), 768);
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            type |= 1;
        }
        for (u32 t = 0; t < SMK_WRITER_TRACKS; t++) {
            if (!video.tracks[t].present || frame.audio[t].empty()) continue;
            std::vector<u8> chunk = audio_chunk(video.tracks[t], frame.audio[t]);
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            // Bit 0 announces a palette and bit t + 1 sound for track t, so track 2 sets 8. The
            // chunks must lie in that order, with the video last.
            type |= (u8)(2u << t);
            audio_max[t] = std::max(audio_max[t], (u32)frame.audio[t].size());
        }
        BitWriter v;
        for (const Coded &c : frame_codes[f]) {
            const BigTreeCoder &coder = coders[c.tree];
            if (coder.huffman.root >= 0) put_code(&v, coder.huffman, c.symbol);
        }
        // Trees of a single leaf cost no bits, so a frame can end up with none; it still gets a
        // byte, padded to four.
        if (v.bytes.empty()) v.bytes.push_back(0);
        bytes.insert(bytes.end(), v.bytes.begin(), v.bytes.end());
        // The low two bits of a frame's size are flags, so sizes are whole words.
        bytes.resize((bytes.size() + 3) & ~(size_t)3, 0);
        frames.push_back(bytes);
        types.push_back(type);
    }

    std::vector<u8> out = {'S', 'M', 'K', '2'};
    // With bit 0 of the flags set, one frame is left out of the count, though its size, type and
    // data are still written.
    u32 frame_count = (u32)video.frames.size() - (video.flags & 1);
    put_u32(&out, w);
    put_u32(&out, h);
    put_u32(&out, frame_count);
    put_u32(&out, (u32)video.rate);
    put_u32(&out, video.flags);
    for (u32 t = 0; t < SMK_WRITER_TRACKS; t++) put_u32(&out, audio_max[t]);
    put_u32(&out, (u32)trees.bytes.size());
    for (u32 i = 0; i < 4; i++) put_u32(&out, tree_sizes[i]);
    for (u32 t = 0; t < SMK_WRITER_TRACKS; t++) {
        const SmkWriterTrack &tr = video.tracks[t];
        // A present track that is uncompressed, 8-bit and mono at 22050 gives 0x40005622.
        u32 word = tr.present ? ((u32)tr.compressed << 31 | 1u << 30 | (u32)tr.bits16 << 29 |
                                 (u32)tr.stereo << 28 | (tr.rate & 0xFFFFFF))
                              : 0;
        put_u32(&out, word);
    }
    put_u32(&out, 0);
    // Sizes, types, trees and frame data follow in this order; a frame is found by adding up the
    // sizes before it.
    for (const auto &bytes : frames) put_u32(&out, (u32)bytes.size());
    out.insert(out.end(), types.begin(), types.end());
    out.insert(out.end(), trees.bytes.begin(), trees.bytes.end());
    for (const auto &bytes : frames) out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}
