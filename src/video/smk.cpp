/*
 * Decodes a Smacker video held in memory into 8-bit palette pixels, a palette and PCM sound.
 * smk_open reads the header and frame table, checks that the frames lie inside the file and builds
 * four Huffman trees; smk_next_frame then decodes frames in order: palette, sound tracks, picture.
 * Pixels and palette carry over between frames, because a frame may code only what changed, so the
 * only jump is smk_rewind. Tables, trees and pixels live in the caller's arena, while sound
 * buffers are on the heap and need smk_free_audio. The file's bytes are not copied and must
 * outlive the decoder.
 */
#include "video/smk.h"

#include <cstdlib>
#include <cstring>

#include "core/bytes.h"

// Has to equal the bytes smk_open reads before the frame table, since its size check counts the
// table from here.
static constexpr u64 SMK_HEADER_SIZE = 104;
static constexpr u32 SMK_BIG_TREE_LIMIT = 0x3FFFF4;

// Run lengths in blocks, indexed by six bits of a block type value: 0 to 58 give 1 to 59, then 59
// to 63 jump to 128 up to 2048. No entry is 0, so decode_video moves on with each run.
static const u32 SMK_RUNS[64] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,  16,  17,  18,  19,   20,   21,  22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,  38,  39,  40,  41,   42,   43,  44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048,
};

// Least significant bit first. A read past the end gives 0 and sets the
// sticky overrun flag, so callers test it once after a run of reads.
struct SmkBitReader {
    const u8 *data;
    u64 bits;
    // Next bit to read; it is kept at or below bits, or the subtraction in bits_left would wrap.
    u64 pos;
    u8 overrun;
};

static void bits_init(SmkBitReader *br, const u8 *data, u64 size)
{
    br->data = data;
    br->bits = size * 8;
    br->pos = 0;
    br->overrun = 0;
}

static inline u32 bits_read1(SmkBitReader *br)
{
    // The position stays at the end on an overrun, so more reads keep returning 0 without touching
    // memory.
    if (br->pos >= br->bits) {
        br->overrun = 1;
        return 0;
    }
    u32 bit = (br->data[br->pos >> 3] >> (br->pos & 7)) & 1;
    br->pos++;
    return bit;
}

static u32 bits_read(SmkBitReader *br, u32 n)
{
    u32 v = 0;
    for (u32 i = 0; i < n; i++) v |= bits_read1(br) << i;
    return v;
}

static u64 bits_left(const SmkBitReader *br)
{
    return br->bits - br->pos;
}

// The next n (<= 24) bits without consuming them; bits past the end read
// as 0, as a walk past the end would read them.
static inline u32 bits_peek(const SmkBitReader *br, u32 n)
{
    u64 byte = br->pos >> 3;
    u64 bytes = br->bits >> 3;
    u64 v = 0;
    if (byte + 8 <= bytes) {
        memcpy(&v, br->data + byte, 8);  // little-endian hosts only
    } else {
        for (u64 i = 0; byte + i < bytes && i < 8; i++) v |= (u64)br->data[byte + i] << (8 * i);
    }
    // The shift drops at most 7 bits, which leaves 57 of the 64 loaded, more than the 24 a caller
    // may ask for.
    return (u32)(v >> (br->pos & 7)) & ((1u << n) - 1);
}

// The 8-bit trees are small and shallow; their depth limit keeps a corrupt
// file from describing a code no real encoder makes.
static constexpr u32 SMK_TREE_MAX_DEPTH = 32;

// Reads a tree of byte values stored in preorder: a 1 bit is an inner node followed by its two
// subtrees, a 0 bit is a leaf followed by its 8-bit value. False means the data ran out or the
// tree broke the node or depth limit.
static bool read_tree(SmkBitReader *br, SmkTree *tree)
{
    tree->count = 0;
    tree->capacity = SMK_TREE_NODES;
    tree->root = -1;
    // A leading 0 bit means there is no tree. That is valid: the root stays -1 and tree_decode
    // then gives 0 without using any bits.
    if (!bits_read1(br)) return !br->overrun;
    // Pending child slots: node index (or -1 for the root), which child, depth.
    struct Slot {
        i32 parent;
        u8 which;
        u8 depth;
    };
    Slot stack[SMK_TREE_NODES + 1];
    u32 top = 0;
    stack[top++] = {-1, 0, 0};
    while (top > 0) {
        Slot slot = stack[--top];
        if (tree->count >= tree->capacity || slot.depth > SMK_TREE_MAX_DEPTH) return false;
        i32 index = (i32)tree->count++;
        SmkNode *node = &tree->nodes[index];
        node->child0 = node->child1 = -1;
        node->value = 0;
        if (slot.parent < 0)
            tree->root = index;
        else if (slot.which)
            tree->nodes[slot.parent].child1 = index;
        else
            tree->nodes[slot.parent].child0 = index;
        if (bits_read1(br)) {
            // Child 0 is read first, so it goes on the stack last.
            if (top + 2 > SMK_TREE_NODES + 1) return false;
            stack[top++] = {index, 1, (u8)(slot.depth + 1)};
            stack[top++] = {index, 0, (u8)(slot.depth + 1)};
        } else {
            node->value = bits_read(br, 8);
        }
        if (br->overrun) return false;
    }
    // A closing bit follows the tree; it has to be consumed or whatever comes next in the stream
    // would be read one bit early.
    bits_read1(br);
    // For each possible next byte, store the node reached and the bits used, as index * 16 +
    // depth. A leaf at depth 3 fills 32 entries, one for each value of the five bits after its
    // code. Codes longer than 8 bits store the inner node at depth 8, from which tree_decode walks
    // on.
    for (u32 bits = 0; bits < 256; bits++) {
        i32 n = tree->root;
        u32 depth = 0;
        while (depth < 8 && tree->nodes[n].child0 >= 0)
            n = ((bits >> depth++) & 1) ? tree->nodes[n].child1 : tree->nodes[n].child0;
        tree->lookup[bits] = (u16)(((u32)n << 4) | depth);
    }
    return !br->overrun;
}

static inline u32 tree_decode(SmkBitReader *br, const SmkTree *tree)
{
    if (tree->root < 0) return 0;
    const SmkNode *nodes = tree->nodes;
    i32 n = tree->root;
    // With fewer than 8 bits left the table could match on bits that don't exist, so the walk
    // below starts at the root and lets bits_read1 flag the overrun.
    if (bits_left(br) >= 8) {
        u32 entry = tree->lookup[bits_peek(br, 8)];
        n = (i32)(entry >> 4);
        br->pos += entry & 15;
    }
    while (nodes[n].child0 >= 0) n = bits_read1(br) ? nodes[n].child1 : nodes[n].child0;
    return nodes[n].value;
}

static bool tree_build_lookup(SmkBigTree *tree, u32 depth, Arena *arena);

// Real videos have 16-bit trees far deeper than the 8-bit ones, so the only
// bound on their depth is the node capacity, and they are built with an
// explicit stack instead of recursion.
static bool read_big_tree(SmkBitReader *br, u32 declared_size, Arena *arena, SmkBigTree *tree)
{
    tree->nodes = nullptr;
    tree->count = 0;
    tree->capacity = 0;
    tree->root = -1;
    tree->escape_leaf[0] = tree->escape_leaf[1] = tree->escape_leaf[2] = -1;
    tree->lookup = nullptr;
    // The limit also keeps node indices small enough for the lookup entries: the largest accepted
    // size gives 1048572 + 4 = 1048576 nodes, so an index fits in the 24 bits above the entry's
    // flag and length.
    if (declared_size >= SMK_BIG_TREE_LIMIT) return false;
    if (!bits_read1(br)) return !br->overrun;

    // Every node costs at least one bit, so the data bounds the pool too.
    u64 capacity = declared_size / 4 + 4;
    u64 by_bits = bits_left(br) + 4;
    if (capacity > by_bits) capacity = by_bits;
    tree->capacity = (u32)capacity;
    tree->nodes = (SmkNode *)arena_alloc(arena, capacity * sizeof(SmkNode), 8);
    if (!tree->nodes) return false;

    // The 16-bit leaf values are themselves coded, with one 8-bit tree for the low byte and one
    // for the high byte. Both are needed only while this tree is built.
    SmkTree *bytes = (SmkTree *)malloc(2 * sizeof(SmkTree));
    if (!bytes) return false;
    bool ok = read_tree(br, &bytes[0]) && read_tree(br, &bytes[1]);
    // Three 16-bit marker values. A leaf that holds one of them stands for a recently decoded
    // value instead of a fixed one.
    u32 escape[3] = {0, 0, 0};
    for (u32 i = 0; i < 3; i++) escape[i] = bits_read(br, 16);
    if (br->overrun) ok = false;

    // The mark is taken after the nodes are allocated, so releasing it drops the work stack alone
    // and the lookup table can reuse that space.
    ArenaMark mark;
    arena_mark(&mark, arena);
    struct Slot {
        i32 parent;
        u32 which;
        u32 depth;
    };
    Slot *stack = ok ? (Slot *)arena_alloc(arena, (capacity + 1) * sizeof(Slot), 8) : nullptr;
    if (!stack) ok = false;
    u64 top = 0;
    u32 depth = 0;
    if (ok) stack[top++] = {-1, 0, 0};
    while (ok && top > 0) {
        Slot slot = stack[--top];
        // The deepest level seen sizes the lookup table, so shallow trees get a small one.
        if (slot.depth > depth) depth = slot.depth;
        if (tree->count >= tree->capacity) {
            ok = false;
            break;
        }
        i32 index = (i32)tree->count++;
        SmkNode *node = &tree->nodes[index];
        node->child0 = node->child1 = -1;
        node->value = 0;
        if (slot.parent < 0)
            tree->root = index;
        else if (slot.which)
            tree->nodes[slot.parent].child1 = index;
        else
            tree->nodes[slot.parent].child0 = index;
        if (bits_read1(br)) {
            if (top + 2 > capacity + 1) {
                ok = false;
                break;
            }
            stack[top++] = {index, 1, slot.depth + 1};
            stack[top++] = {index, 0, slot.depth + 1};
        } else {
            u32 v = tree_decode(br, &bytes[0]) | (tree_decode(br, &bytes[1]) << 8);
            // The leaf's index is remembered and its value starts at 0, to be rewritten as
            // decoding goes on. If two markers are equal, the first takes the leaf and the other
            // gets a spare node below.
            for (u32 i = 0; i < 3; i++) {
                if (v == escape[i]) {
                    tree->escape_leaf[i] = index;
                    v = 0;
                    break;
                }
            }
            node->value = v;
        }
        if (br->overrun) ok = false;
    }
    arena_release(arena, &mark);
    free(bytes);
    if (!ok) return false;
    // The closing bit, as in read_tree; the next big tree starts right after it in the same
    // stream.
    bits_read1(br);
    if (br->overrun) return false;
    // A marker that no leaf used still gets a node, unreachable from the root, so big_tree_decode
    // can shift its history through three slots without testing for missing ones.
    for (u32 i = 0; i < 3; i++) {
        if (tree->escape_leaf[i] >= 0) continue;
        if (tree->count >= tree->capacity) {
            // The pool was cut to the data; room for the escapes is kept.
            return false;
        }
        i32 index = (i32)tree->count++;
        tree->nodes[index] = {-1, -1, 0};
        tree->escape_leaf[i] = index;
    }
    if (!tree_build_lookup(tree, depth, arena)) return false;
    return true;
}

// One look at the next bits resolves every code as long as the tree is
// deep, up to SMK_LOOKUP_MAX_BITS; a code's entries repeat for every value
// of the bits after it.
static bool tree_build_lookup(SmkBigTree *tree, u32 depth, Arena *arena)
{
    u32 bits = depth < SMK_LOOKUP_MAX_BITS ? depth : SMK_LOOKUP_MAX_BITS;
    tree->lookup_bits = bits;
    // A tree that is a single leaf has depth 0 and gets a table of one entry, which uses no bits.
    tree->lookup = (u32 *)arena_alloc(arena, sizeof(u32) << bits, 4);
    if (!tree->lookup) return false;
    struct Visit {
        i32 node;
        u32 depth;
        u32 code;
    };
    // A walk of the top `bits` levels needs at most one pending node per level.
    Visit stack[SMK_LOOKUP_MAX_BITS + 2];
    u32 top = 0;
    stack[top++] = {tree->root, 0, 0};
    const i32 *e = tree->escape_leaf;
    while (top > 0) {
        Visit v = stack[--top];
        const SmkNode *node = &tree->nodes[v.node];
        if (node->child0 >= 0 && v.depth < bits) {
            stack[top++] = {node->child1, v.depth + 1, v.code | (1u << v.depth)};
            stack[top++] = {node->child0, v.depth + 1, v.code};
            continue;
        }
        // Escape leaves change their value during decoding, so a copy in the table would go stale;
        // their entries hold the node index instead.
        bool escape = v.node == e[0] || v.node == e[1] || v.node == e[2];
        // Entry layout: the low 5 bits are the code length, bit 0x20 says the value is ready, and
        // the rest is that value or the index of the node to go on from.
        u32 entry = node->child0 < 0 && !escape ? (node->value << 8) | 0x20 | v.depth : ((u32)v.node << 8) | v.depth;
        // The first bit read is the lowest of the index, so entries sharing a code are 1 << depth
        // apart. Code 01 of depth 2 in a 4-bit table fills entries 1, 5, 9 and 13.
        for (u32 k = v.code; k < (1u << bits); k += 1u << v.depth) tree->lookup[k] = entry;
    }
    return true;
}

// Decodes one 16-bit value and updates the tree's history of recent values, so the result depends
// on the calls made since big_tree_reset and none may be skipped or reordered.
static inline u32 big_tree_decode(SmkBitReader *br, SmkBigTree *tree)
{
    if (tree->root < 0) return 0;
    SmkNode *nodes = tree->nodes;
    u32 entry = tree->lookup[bits_peek(br, tree->lookup_bits)];
    br->pos += entry & 0x1F;
    // bits_peek pads with zeros past the end, so a code can match on bits that aren't there.
    // Pulling the position back keeps bits_left from wrapping, and the flag reports it.
    if (br->pos > br->bits) {
        br->pos = br->bits;
        br->overrun = 1;
    }
    u32 v;
    if (entry & 0x20) {
        v = entry >> 8;
    } else {
        i32 n = (i32)(entry >> 8);
        while (nodes[n].child0 >= 0) n = bits_read1(br) ? nodes[n].child1 : nodes[n].child0;
        v = nodes[n].value;
    }
    const i32 *e = tree->escape_leaf;
    // Shift the history unless the value is already the newest. With A, B, C stored, a new D
    // leaves D, A, B. Reaching B through its escape leaf leaves B, A, B: the value is put in front
    // without being removed from its old slot.
    if (v != nodes[e[0]].value) {
        nodes[e[2]].value = nodes[e[1]].value;
        nodes[e[1]].value = nodes[e[0]].value;
        nodes[e[0]].value = v;
    }
    return v;
}

// Sets the history to zeros, as the start of a frame's picture expects. An empty tree has no
// nodes, so the root is tested first.
static void big_tree_reset(SmkBigTree *tree)
{
    if (tree->root < 0) return;
    for (u32 i = 0; i < 3; i++) tree->nodes[tree->escape_leaf[i]].value = 0;
}

// Fills *out only on success; until then it stays zeroed. Failures leave partial allocations in
// the arena for the caller to free, but never a heap buffer, since sound buffers are first
// allocated by decode_audio.
Status smk_open(const u8 *data, u64 size, Arena *arena, SmkDecoder *out)
{
    memset(out, 0, sizeof *out);
    if (!data || size < 4 || memcmp(data, "SMK", 3) != 0) return STATUS_MALFORMED_DATA;
    if (data[3] != '2') return STATUS_UNSUPPORTED;
    ByteReader r;
    reader_init(&r, data, size);
    reader_skip(&r, 4);
    u32 width = reader_u32le(&r);
    u32 height = reader_u32le(&r);
    u32 frames = reader_u32le(&r);
    i32 rate = reader_i32le(&r);
    u32 flags = reader_u32le(&r);
    reader_skip(&r, 4 * SMK_TRACKS);  // largest sound per track and frame
    u32 trees_size = reader_u32le(&r);
    u32 tree_sizes[4];
    for (u32 i = 0; i < 4; i++) tree_sizes[i] = reader_u32le(&r);
    u32 rates[SMK_TRACKS];
    for (u32 i = 0; i < SMK_TRACKS; i++) rates[i] = reader_u32le(&r);
    reader_u32le(&r);
    if (r.error) return STATUS_MALFORMED_DATA;
    // Sizes must be multiples of 4 because the picture is coded in 4x4 blocks; decode_video
    // divides by 4 without a remainder to handle.
    if (width < 1 || width > SMK_MAX_SIZE || width % 4 != 0 || height < 1 || height > SMK_MAX_SIZE ||
        height % 4 != 0 || frames < 1 || frames > SMK_MAX_FRAMES)
        return STATUS_MALFORMED_DATA;

    SmkDecoder d;
    memset(&d, 0, sizeof d);
    d.width = width;
    d.height = height;
    d.frames = frames;
    d.flags = flags;
    // The pixels keep the coded height; this only tells the player how to stretch it: 1 repeats
    // each line, 2 puts black lines between. Doubling wins if both flags are set.
    d.y_scale = (flags & SMK_FLAG_DOUBLED) ? 1 : (flags & SMK_FLAG_INTERLACED) ? 2 : 0;
    // A positive rate is milliseconds per frame, a negative one hundredths of a millisecond: -6667
    // gives 66.67 ms, about 15 frames per second. Converting to f64 before negating avoids
    // overflow for the smallest i32.
    if (rate > 0)
        d.frame_ms = rate;
    else if (rate < 0)
        d.frame_ms = -(f64)rate / 100.0;
    else
        d.frame_ms = 100.0;
    for (u32 i = 0; i < SMK_TRACKS; i++) {
        d.tracks[i].compressed = (rates[i] >> 31) & 1;
        d.tracks[i].present = (rates[i] >> 30) & 1;
        d.tracks[i].bits16 = (rates[i] >> 29) & 1;
        d.tracks[i].stereo = (rates[i] >> 28) & 1;
        d.tracks[i].rate = rates[i] & 0xFFFFFF;
    }
    d.data = data;
    d.size = size;
    // The flag's bit is added as a number, which relies on it being 1. d.frames leaves the ring
    // frame out, while the tables below include it.
    d.frame_count = frames + (flags & SMK_FLAG_RING_FRAME);

    // The frame table must be in the file before anything is allocated.
    u64 table_end = SMK_HEADER_SIZE + 5 * (u64)d.frame_count;
    if (table_end > size) return STATUS_MALFORMED_DATA;
    d.frame_offsets = (u32 *)arena_alloc(arena, 4 * (u64)d.frame_count, 4);
    d.frame_sizes = (u32 *)arena_alloc(arena, 4 * (u64)d.frame_count, 4);
    d.frame_types = (u8 *)arena_alloc(arena, d.frame_count, 1);
    if (!d.frame_offsets || !d.frame_sizes || !d.frame_types) return STATUS_OUT_OF_MEMORY;
    // The two low bits are not part of the size: 0x1235 means 0x1234 bytes.
    for (u32 i = 0; i < d.frame_count; i++) d.frame_sizes[i] = reader_u32le(&r) & ~3u;
    reader_read_bytes(&r, d.frame_types, d.frame_count);
    const u8 *tree_data = reader_take(&r, trees_size);
    if (r.error || !tree_data) return STATUS_MALFORMED_DATA;

    SmkBigTree *trees = (SmkBigTree *)arena_alloc(arena, 4 * sizeof(SmkBigTree), 8);
    if (!trees) return STATUS_OUT_OF_MEMORY;
    SmkBitReader br;
    bits_init(&br, tree_data, trees_size);
    // The four trees share one bit stream, so they have to be read in this order, and one that
    // fails makes the ones after it unreadable.
    for (u32 i = 0; i < 4; i++)
        if (!read_big_tree(&br, tree_sizes[i], arena, &trees[i])) return STATUS_MALFORMED_DATA;
    d.mmap = &trees[0];
    d.mclr = &trees[1];
    d.full = &trees[2];
    d.type = &trees[3];

    u64 offset = r.pos;
    for (u32 i = 0; i < d.frame_count; i++) {
        // offset never exceeds size here, so the subtraction can't wrap. Checking the whole table
        // now lets smk_next_frame use offsets and sizes without testing them again.
        if (d.frame_sizes[i] > size - offset || offset > 0xFFFFFFFFu) return STATUS_MALFORMED_DATA;
        d.frame_offsets[i] = (u32)offset;
        offset += d.frame_sizes[i];
    }

    d.pixels = (u8 *)arena_alloc(arena, (u64)width * height, 16);
    if (!d.pixels) return STATUS_OUT_OF_MEMORY;
    // The sound buffers grow to what the frames really hold: the header's
    // largest sizes are only a hint, not trusted for an allocation.
    *out = d;
    return STATUS_OK;
}

// Updates the 256-entry palette from three kinds of command: skip entries, copy a range from the
// previous palette, or set one new colour. Entries not reached before the data ends keep their
// colours.
static Status decode_palette(SmkDecoder *d, const u8 *bytes, u64 n)
{
    // Copies refer to the palette as it was before this frame, while the loop is already
    // overwriting entries, so they need a snapshot.
    u8 previous[768];
    memcpy(previous, d->palette, sizeof previous);
    u64 p = 0;
    u32 i = 0;
    while (p < n && i <= 255) {
        u8 b = bytes[p++];
        if (b & 0x80) {
            i += (b & 0x7F) + 1;
        } else if (b & 0x40) {
            if (p >= n) return STATUS_MALFORMED_DATA;
            u32 c = bytes[p++];
            u32 count = (b & 0x3F) + 1;
            if (c + count > 256 || i + count > 256) return STATUS_MALFORMED_DATA;
            memcpy(&d->palette[i * 3], &previous[c * 3], count * 3);
            i += count;
        } else {
            if (p + 2 > n) return STATUS_MALFORMED_DATA;
            u8 rgb[3] = {(u8)(b & 0x3F), (u8)(bytes[p] & 0x3F), (u8)(bytes[p + 1] & 0x3F)};
            p += 2;
            // Widens 6 bits to 8 by repeating the top bits at the bottom, so the full range is
            // reached: 63 becomes 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
            for (u32 k = 0; k < 3; k++) d->palette[i * 3 + k] = (u8)((rgb[k] << 2) | (rgb[k] >> 4));
            i++;
        }
    }
    return STATUS_OK;
}

// Makes room for length bytes, which callers have already checked against SMK_MAX_AUDIO, so the
// cap can't cut below the request. Doubling keeps reallocations rare: from 1000, a request for
// 1200 gives 2000 and one for 5000 gives 5000. If realloc fails, the old buffer stays owned by the
// decoder.
static bool audio_reserve(SmkDecoder *d, u32 track, u32 length)
{
    if (length <= d->audio_capacity[track]) return true;
    u64 capacity = 2 * (u64)d->audio_capacity[track];
    if (capacity < length) capacity = length;
    if (capacity > SMK_MAX_AUDIO) capacity = SMK_MAX_AUDIO;
    u8 *grown = (u8 *)realloc(d->audio[track], capacity);
    if (!grown) return false;
    d->audio[track] = grown;
    d->audio_capacity[track] = (u32)capacity;
    return true;
}

// Leaves one track's PCM bytes in d->audio[track]. audio_length is set only on success; otherwise
// it keeps the 0 that smk_next_frame gave it.
static Status decode_audio(SmkDecoder *d, u32 track, const u8 *bytes, u64 n)
{
    const SmkTrack *t = &d->tracks[track];
    if (!t->compressed) {
        if (n > SMK_MAX_AUDIO) return STATUS_MALFORMED_DATA;
        if (!audio_reserve(d, track, (u32)n)) return STATUS_OUT_OF_MEMORY;
        if (n) memcpy(d->audio[track], bytes, n);
        d->audio_length[track] = (u32)n;
        return STATUS_OK;
    }
    if (n < 4) return STATUS_MALFORMED_DATA;
    u32 unpacked = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | ((u32)bytes[3] << 24);
    if (unpacked > SMK_MAX_AUDIO) return STATUS_MALFORMED_DATA;
    SmkBitReader br;
    bits_init(&br, bytes + 4, n - 4);
    // A clear first bit means the frame has no sound for this track, which is not an error.
    if (bits_left(&br) == 0 || !bits_read1(&br)) return STATUS_OK;
    u32 stereo = bits_read1(&br);
    u32 bits16 = bits_read1(&br);
    if (br.overrun || stereo != t->stereo || bits16 != t->bits16) return STATUS_MALFORMED_DATA;
    // One tree per byte of a sample and per channel: 1 for 8-bit mono, 2 for 8-bit stereo or
    // 16-bit mono, 4 for 16-bit stereo.
    u32 tree_count = 1u << (stereo + bits16);
    SmkTree *trees = (SmkTree *)malloc(tree_count * sizeof(SmkTree));
    if (!trees) return STATUS_OUT_OF_MEMORY;
    Status st = STATUS_OK;
    for (u32 i = 0; i < tree_count && st == STATUS_OK; i++)
        if (!read_tree(&br, &trees[i])) st = STATUS_MALFORMED_DATA;
    if (st == STATUS_OK && !audio_reserve(d, track, unpacked)) st = STATUS_OUT_OF_MEMORY;
    if (st != STATUS_OK) {
        free(trees);
        return st;
    }
    u8 *out = d->audio[track];
    u32 channels = stereo + 1;
    if (bits16) {
        u32 pred[2] = {0, 0};
        // The second channel's start value comes first in the stream. Its high byte also comes
        // first, so a read of 0x3412 means 0x1234.
        for (i32 ch = (i32)stereo; ch >= 0; ch--) {
            u32 v = bits_read(&br, 16);
            pred[ch] = ((v & 0xFF) << 8) | (v >> 8);
        }
        u32 samples = unpacked / 2;
        // The start values are samples themselves, but only as far as the
        // frame's sound reaches.
        u32 i = 0;
        for (; i < channels && i < samples; i++) {
            out[2 * i] = (u8)pred[i];
            out[2 * i + 1] = (u8)(pred[i] >> 8);
        }
        for (; i < samples; i++) {
            // Stereo samples alternate between the channels; with stereo 0 the mask keeps this at
            // channel 0.
            u32 ch = i & stereo;
            u32 delta = tree_decode(&br, &trees[2 * ch]) | (tree_decode(&br, &trees[2 * ch + 1]) << 8);
            // Samples are coded as differences that wrap at 16 bits: 0xFFFE plus 5 gives 3.
            pred[ch] = (pred[ch] + delta) & 0xFFFF;
            out[2 * i] = (u8)pred[ch];
            out[2 * i + 1] = (u8)(pred[ch] >> 8);
        }
        // An odd length leaves one byte that no sample covers; it is cleared so the buffer holds
        // no leftover data.
        if (unpacked & 1) out[unpacked - 1] = 0;
    } else {
        u32 pred[2] = {0, 0};
        for (i32 ch = (i32)stereo; ch >= 0; ch--) pred[ch] = bits_read(&br, 8);
        u32 i = 0;
        for (; i < channels && i < unpacked; i++) out[i] = (u8)pred[i];
        for (; i < unpacked; i++) {
            u32 ch = i & stereo;
            pred[ch] = (pred[ch] + tree_decode(&br, &trees[ch])) & 0xFF;
            out[i] = (u8)pred[ch];
        }
    }
    free(trees);
    // One test after the loops is enough: reads past the end give 0 and the writes are bounded by
    // unpacked, not by the bits.
    if (br.overrun) return STATUS_MALFORMED_DATA;
    d->audio_length[track] = unpacked;
    return STATUS_OK;
}

// Each of a row's four pixels as 0xFF where its bit of a mono block's map
// nibble is set, for choosing between the block's two colours at once.
static constexpr u32 row_mask(u32 nibble)
{
    // Bit 0 selects the lowest byte, which is the leftmost pixel in memory on a little-endian
    // host: nibble 5 gives 0x00FF00FF.
    return ((nibble & 1) ? 0xFFu : 0) | ((nibble & 2) ? 0xFF00u : 0) | ((nibble & 4) ? 0xFF0000u : 0) |
           ((nibble & 8) ? 0xFF000000u : 0);
}

static constexpr u32 ROW_MASKS[16] = {row_mask(0),  row_mask(1),  row_mask(2),  row_mask(3),
                                      row_mask(4),  row_mask(5),  row_mask(6),  row_mask(7),
                                      row_mask(8),  row_mask(9),  row_mask(10), row_mask(11),
                                      row_mask(12), row_mask(13), row_mask(14), row_mask(15)};

// Draws the picture over the last one, in 4x4 blocks from left to right and top to bottom. A type
// value holds the block kind in bits 0-1, a run index in bits 2-7 and the colour of a solid run in
// the high byte: 0x07FF is 2048 solid blocks of colour 7.
static Status decode_video(SmkDecoder *d, const u8 *bytes, u64 n)
{
    // The histories must start from zero for each frame, or the escape codes would give values
    // left over from the frame before.
    big_tree_reset(d->mmap);
    big_tree_reset(d->mclr);
    big_tree_reset(d->full);
    big_tree_reset(d->type);
    SmkBitReader br;
    bits_init(&br, bytes, n);
    const u32 bw = d->width / 4;
    const u32 blocks = bw * (d->height / 4);
    const u32 stride = d->width;
    u32 blk = 0;
    while (blk < blocks) {
        if (br.overrun) return STATUS_MALFORMED_DATA;
        u32 v = big_tree_decode(&br, d->type);
        u32 kind = v & 3;
        u32 run = SMK_RUNS[(v >> 2) & 63];
        // A run may be longer than what is left of the picture; cutting it keeps the writes below
        // inside the pixels.
        if (run > blocks - blk) run = blocks - blk;
        if (kind == 2) {
            blk += run;  // unchanged blocks
            continue;
        }
        u32 by = blk / bw, bx = blk % bw;
        u8 *p = d->pixels + (u64)by * 4 * stride + bx * 4;
        if (kind == 3) {
            // A solid run fills whole rows of the blocks it covers, a block
            // row at a time.
            u8 colour = (u8)(v >> 8);
            while (run > 0) {
                // The span stops at the right edge: with 80 blocks per row, a run of 5 starting at
                // block 78 fills 2 blocks, then 3 on the next row.
                u32 span = bw - bx < run ? bw - bx : run;
                for (u32 row = 0; row < 4; row++) memset(p + row * stride, colour, 4 * (u64)span);
                run -= span;
                blk += span;
                bx = 0;
                p = d->pixels + (u64)(blk / bw) * 4 * stride;
            }
            continue;
        }
        for (u32 k = 0; k < run; k++, blk++) {
            if (kind == 0) {
                u32 colours = big_tree_decode(&br, d->mclr);
                u32 map = big_tree_decode(&br, d->mmap);
                // The multiplication repeats the colour in four bytes, 0x2A becoming 0x2A2A2A2A.
                // Set map bits take the high byte's colour and clear bits the low byte's; the
                // map's lowest nibble is the top row.
                u32 hi = (colours >> 8) * 0x01010101u, lo = (colours & 0xFF) * 0x01010101u;
                for (u32 row = 0; row < 4; row++, map >>= 4) {
                    u32 m = ROW_MASKS[map & 15];
                    u32 pixels = (hi & m) | (lo & ~m);
                    memcpy(p + row * stride, &pixels, 4);  // little-endian hosts only
                }
            } else {
                for (u32 row = 0; row < 4; row++) {
                    // The right pair of pixels comes before the left one in the stream, so these
                    // two reads can't be swapped.
                    u32 right = big_tree_decode(&br, d->full);
                    u32 left = big_tree_decode(&br, d->full);
                    u8 *q = p + row * stride;
                    q[0] = (u8)left;
                    q[1] = (u8)(left >> 8);
                    q[2] = (u8)right;
                    q[3] = (u8)(right >> 8);
                }
            }
            if (++bx == bw) {
                bx = 0;
                // From the last block of a row, 4 pixels reach the end of its first line and three
                // more lines reach the next block row.
                p += 3 * (u64)stride + 4;
            } else {
                p += 4;
            }
        }
    }
    if (br.overrun) return STATUS_MALFORMED_DATA;
    return STATUS_OK;
}

// Decodes the next frame into pixels, palette and audio. Past the last frame, ring frame included,
// it gives STATUS_NOT_FOUND until smk_rewind.
Status smk_next_frame(SmkDecoder *d)
{
    if (d->current >= d->frame_count) return STATUS_NOT_FOUND;
    u32 index = d->current;
    ByteReader r;
    reader_init(&r, d->data + d->frame_offsets[index], d->frame_sizes[index]);
    // Cleared first so that a frame without sound reports 0 bytes and the caller doesn't play the
    // last frame's sound again.
    for (u32 i = 0; i < SMK_TRACKS; i++) d->audio_length[i] = 0;
    u8 t = d->frame_types[index];
    // Bit 0 of the type announces a palette and bit n + 1 sound for track n. The chunks are stored
    // in that order, and the picture takes what is left.
    if (t & 1) {
        u32 n = reader_u8(&r);
        if (r.error || n == 0) return STATUS_MALFORMED_DATA;
        // The size byte counts units of 4 bytes and includes itself: 3 means 12 bytes, 11 of them
        // after it.
        const u8 *bytes = reader_take(&r, 4 * (u64)n - 1);
        if (!bytes) return STATUS_MALFORMED_DATA;
        Status st = decode_palette(d, bytes, 4 * (u64)n - 1);
        if (st != STATUS_OK) return st;
    }
    for (u32 track = 0; track < SMK_TRACKS; track++) {
        if (!(t & (2u << track))) continue;
        u32 length = reader_u32le(&r);
        if (r.error || length < 4) return STATUS_MALFORMED_DATA;
        // The length includes its own 4 bytes, so 4 is a chunk without data, for which a null
        // pointer is accepted.
        const u8 *bytes = reader_take(&r, length - 4);
        if (!bytes && length > 4) return STATUS_MALFORMED_DATA;
        if (r.error) return STATUS_MALFORMED_DATA;
        Status st = decode_audio(d, track, bytes, length - 4);
        if (st != STATUS_OK) return st;
    }
    Status st = decode_video(d, r.data + r.pos, r.size - r.pos);
    if (st != STATUS_OK) return st;
    // Moves on only after the whole frame was decoded, so a failed frame stays the current one.
    d->current++;
    return STATUS_OK;
}

// Must run before the decoder is discarded, since freeing the arena doesn't reach these buffers.
// Pointers and capacities are reset together, so a second call frees nothing and audio_reserve can
// start again from null.
void smk_free_audio(SmkDecoder *d)
{
    for (u32 i = 0; i < SMK_TRACKS; i++) {
        free(d->audio[i]);
        d->audio[i] = nullptr;
        d->audio_length[i] = 0;
        d->audio_capacity[i] = 0;
    }
}

// Frames build on the pixels and palette before them, so both are cleared to replay from frame 0.
// The sound buffers are kept for reuse, and the tree histories need nothing here because
// decode_video resets them.
void smk_rewind(SmkDecoder *d)
{
    d->current = 0;
    if (d->pixels) memset(d->pixels, 0, (u64)d->width * d->height);
    memset(d->palette, 0, sizeof d->palette);
}
