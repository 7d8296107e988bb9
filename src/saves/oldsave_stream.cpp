/*
 * Parses a save's length-prefixed record stream, its packed entries and its fixed-offset
 * variables. Reading a stream takes two passes: the first checks lengths and counts records, the
 * second fills an arena array, and then holder ids are turned into indices into that array.
 * oldsave_read_tree adds the header before the stream and the tail after it, and the lookup
 * functions work on the resulting tree. Records, tail and variables keep pointers into the
 * caller's bytes, which must therefore outlive them.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/bytes.h"
#include "saves/oldsave.h"

static i16 get_i16(const u8 *p)
{
    return (i16)(u16)(p[0] | (p[1] << 8));
}

static u32 get_u32(const u8 *p)
{
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static i32 get_i32(const u8 *p)
{
    return (i32)get_u32(p);
}

static u64 get_u64(const u8 *p)
{
    return (u64)get_u32(p) | ((u64)get_u32(p + 4) << 32);
}

// `body` starts just after the length word. The caller must have checked that length is at least
// OLD_RECORD_HEAD_SIZE, or the payload_length subtraction would wrap.
static void record_from_head(OldRecord *r, const u8 *body, u32 length)
{
    r->kind = body[0];
    for (u32 i = 0; i < 3; i++) r->angles[i] = get_i16(body + 1 + 2 * i);
    for (u32 i = 0; i < 3; i++) r->position[i] = get_i32(body + 7 + 4 * i);
    r->word19 = get_i16(body + 19);
    r->value21 = get_i32(body + 21);
    r->id = get_i32(body + 29);
    r->value33 = get_i32(body + 33);
    r->word37 = get_i16(body + 37);
    r->word39 = get_i16(body + 39);
    r->holder_id = get_i32(body + 57);
    r->holder = -1;
    // Byte 20 is also the high byte of word19. Its bit 1 keeps a creature out of holder linking;
    // for other kinds it has no such effect.
    r->unlinked = r->kind == OLD_RECORD_CREATURE && (body[20] & 2) != 0;
    r->head = body;
    r->length = length;
    r->payload_length = length - OLD_RECORD_HEAD_SIZE;
    r->payload = body + OLD_RECORD_HEAD_SIZE;
}

struct IdIndex {
    i32 id;
    u32 index;
};

// Holders are found through the records sorted by id, so linking a large
// save takes n log n steps rather than a search per record.
static Status link_holders(OldRecord *records, u32 count)
{
    IdIndex *sorted = (IdIndex *)malloc((size_t)count * sizeof(IdIndex));
    if (!sorted) return STATUS_OUT_OF_MEMORY;
    for (u32 i = 0; i < count; i++) sorted[i] = IdIndex{records[i].id, i};
    // Equal ids are ordered by index, so that lower_bound, which compares ids alone, lands on the
    // earliest record in the file.
    std::sort(sorted, sorted + count,
              [](const IdIndex &a, const IdIndex &b) { return a.id != b.id ? a.id < b.id : a.index < b.index; });
    for (u32 i = 0; i < count; i++) {
        OldRecord *r = &records[i];
        if (r->holder_id <= 1 || r->unlinked) continue;
        const IdIndex key{r->holder_id, 0};
        const IdIndex *at = std::lower_bound(sorted, sorted + count, key,
                                             [](const IdIndex &a, const IdIndex &b) { return a.id < b.id; });
        // The first record with that id in file order, unless it is the
        // record itself: then the next one with the same id.
        if (at < sorted + count && at->id == r->holder_id && at->index == i) at++;
        // The id is compared again because the step above may have reached another id or the end.
        // With ids 5, 7, 5 and a holder_id of 5, record 0 gets holder 2 and record 2 gets holder
        // 0.
        if (at < sorted + count && at->id == r->holder_id) r->holder = (i32)at->index;
    }
    free(sorted);
    return STATUS_OK;
}

Status oldsave_read_stream(const u8 *data, u64 length, Arena *arena, OldRecord **records, u32 *count, u64 *end)
{
    *records = nullptr;
    *count = 0;
    if (end) *end = 0;
    if (!data) length = 0;
    // First pass: the records' count and the stream's end, before anything
    // is allocated.
    u64 pos = 0;
    u32 n = 0;
    for (;;) {
        // pos never passes length, so the subtraction cannot wrap. One to three leftover bytes are
        // too few for a length word and count as part of the stream.
        if (length - pos < 4) {
            pos = length;  // the data ends without a zero length
            break;
        }
        u32 l = get_u32(data + pos);
        pos += 4;
        if (l == 0) break;
        // Comparing l with what remains avoids an overflowing pos + l, and the minimum is what
        // record_from_head relies on.
        if (l < OLD_RECORD_HEAD_SIZE || l > length - pos || n >= OLD_RECORD_MAX_COUNT) return STATUS_MALFORMED_DATA;
        pos += l;
        n++;
    }
    u64 stream_end = pos;
    // An empty stream is a success with null records, so link_holders is never called with a count
    // of 0.
    if (n == 0) {
        if (end) *end = stream_end;
        return STATUS_OK;
    }
    OldRecord *out = (OldRecord *)arena_alloc(arena, (u64)n * sizeof(OldRecord), 8);
    if (!out) return STATUS_OUT_OF_MEMORY;
    pos = 0;
    for (u32 i = 0; i < n; i++) {
        // No bounds checks are needed here, as the first pass has accepted these same lengths.
        u32 l = get_u32(data + pos);
        record_from_head(&out[i], data + pos + 4, l);
        pos += 4 + (u64)l;
    }
    if (link_holders(out, n) != STATUS_OK) return STATUS_OUT_OF_MEMORY;
    *records = out;
    *count = n;
    if (end) *end = stream_end;
    return STATUS_OK;
}

Status oldsave_read_tree(const u8 *data, u64 length, Arena *arena, OldsaveTree *tree)
{
    memset(tree, 0, sizeof *tree);
    if (!data || length <= 7) return STATUS_MALFORMED_DATA;
    u32 header = get_u32(data);
    if (header < OLD_TREE_MIN_HEADER) return STATUS_MALFORMED_DATA;
    OldRecord *records = nullptr;
    u32 count = 0;
    u64 end = 0;
    Status st = oldsave_read_stream(data + 4, length - 4, arena, &records, &count, &end);
    if (st != STATUS_OK) return st;
    tree->header = header;
    tree->records = records;
    tree->count = count;
    // `end` counts from data + 4, so the header's four bytes are added back. With 20 bytes and an
    // end of 4, the tail starts at 8 and has 12 bytes.
    tree->tail = data + 4 + end;
    tree->tail_length = length - 4 - end;
    return STATUS_OK;
}

i32 oldsave_find_by_id(const OldsaveTree *tree, i32 id)
{
    for (u32 i = 0; i < tree->count; i++)
        if (tree->records[i].id == id) return (i32)i;
    return -1;
}

// Tests the starting record first, then its holder and so on, and returns the index where `stop`
// answers true, or -1. Holder links can form a loop, since two records with the same id may hold
// each other, so the walk gives up after tree->count + 1 records.
i32 oldsave_walk_holders(const OldsaveTree *tree, u32 index, OldHolderStopFn stop, void *user)
{
    i32 at = (i32)index;
    for (u32 steps = 0; at >= 0 && (u32)at < tree->count && steps <= tree->count; steps++) {
        if (stop(&tree->records[at], user)) return at;
        at = tree->records[at].holder;
    }
    return -1;
}

// One flags byte, then eleven i32 values (value, four in a, four in b, c and d): 1 + 4 * 11 = 45.
static constexpr u32 ENTRY_FULL_SIZE = 45;

Status oldsave_read_entries(const u8 *payload, u64 length, const u32 *group_sizes, u32 group_count, Arena *arena,
                            OldEntry **entries, u32 *count, u8 **extra, u32 *extra_length)
{
    *entries = nullptr;
    *count = 0;
    *extra = nullptr;
    *extra_length = 0;
    u64 total = 0;
    // The sum is kept in 64 bits so that large group sizes cannot wrap to a small total.
    for (u32 g = 0; g < group_count; g++) total += group_sizes[g];
    // Each entry takes at least one byte, so a count beyond the payload is
    // refused before anything is allocated for it.
    if (total > length) return STATUS_MALFORMED_DATA;
    ByteReader r;
    reader_init(&r, payload, length);
    OldEntry *out = total ? (OldEntry *)arena_alloc(arena, total * sizeof(OldEntry), 8) : nullptr;
    if (total && !out) return STATUS_OUT_OF_MEMORY;
    for (u64 i = 0; i < total; i++) {
        OldEntry *e = &out[i];
        e->flags = reader_u8(&r);
        // Without bit 0 an entry is its flags byte alone, so a short entry followed by a full one
        // takes 1 + 45 bytes.
        if (!(e->flags & 1)) continue;
        if (r.size - r.pos < ENTRY_FULL_SIZE - 1) return STATUS_MALFORMED_DATA;
        e->value = reader_i32le(&r);
        for (u32 k = 0; k < 4; k++) e->a[k] = reader_i32le(&r);
        for (u32 k = 0; k < 4; k++) e->b[k] = reader_i32le(&r);
        e->c = reader_i32le(&r);
        e->d = reader_i32le(&r);
    }
    u32 n = reader_u32le(&r);
    if (r.error || n > r.size - r.pos) return STATUS_MALFORMED_DATA;
    u8 *bytes = nullptr;
    if (n) {
        bytes = (u8 *)arena_memdup(arena, r.data + r.pos, n);
        if (!bytes) return STATUS_OUT_OF_MEMORY;
    }
    *entries = out;
    *count = (u32)total;
    *extra = bytes;
    *extra_length = n;
    return STATUS_OK;
}

// A stored 200 with a `most` of 128 gives 128, so a count cannot exceed the array it describes.
static u32 clamp_count(const u8 *data, u32 offset, u32 most)
{
    u32 n = get_u32(data + offset);
    return n > most ? most : n;
}

Status oldsave_read_vars(const u8 *d, u64 length, OldsaveVars *v)
{
    memset(v, 0, sizeof *v);
    // The reads below reach offset 34709, so OLDSAVE_VARS_SIZE must be no smaller.
    if (!d || length < OLDSAVE_VARS_SIZE) return STATUS_MALFORMED_DATA;
    v->data = d;
    v->character = d;
    v->at1051 = get_i32(d + 1051);
    v->at1055 = get_i32(d + 1055);
    for (u32 i = 0; i < 4; i++) v->at1059[i] = get_i32(d + 1059 + 4 * i);
    v->at1075 = (i64)get_u64(d + 1075);
    // The last element starts at 1083 + 8 * 158 = 2347, so it holds the same eight bytes as
    // at2347.
    for (u32 i = 0; i < 159; i++) v->at1083[i] = get_u64(d + 1083 + 8 * i);
    v->at2347 = get_u64(d + 2347);
    v->at2423 = get_i32(d + 2423);
    v->at2427 = get_i32(d + 2427);
    // The 128 slots are read whatever the count says; that count follows the table, at 3464 + 8 *
    // 128 = 4488.
    for (u32 i = 0; i < 128; i++) v->variables[i] = OldVarPair{get_u32(d + 3464 + 8 * i), get_u32(d + 3468 + 8 * i)};
    v->variable_count = clamp_count(d, 4488, 128);
    for (u32 i = 0; i < 128; i++) {
        v->named[i].value = get_i32(d + 4492 + 8 * i);
        memcpy(v->named[i].name, d + 4496 + 8 * i, 4);
    }
    v->named_count = clamp_count(d, 5516, 128);
    for (u32 i = 0; i < 128; i++)
        for (u32 k = 0; k < 14; k++) v->at5520[i][k] = get_u32(d + 5520 + 56 * i + 4 * k);
    v->at5520_count = clamp_count(d, 12688, 128);
    for (u32 i = 0; i < 128; i++) {
        // Elements are packed at nine bytes, two u32 and a flag byte, so many are unaligned and
        // must be read byte by byte.
        const u8 *p = d + 12692 + 9 * i;
        v->flagged[i] = OldFlaggedPair{get_u32(p), get_u32(p + 4), (u8)(p[8] != 0)};
    }
    v->flagged_count = clamp_count(d, 13844, 128);
    for (u32 i = 0; i < 128; i++) v->at13848[i] = get_u32(d + 13848 + 4 * i);
    v->at13848_count = clamp_count(d, 14360, 128);
    for (u32 i = 0; i < 64; i++)
        for (u32 k = 0; k < 3; k++) v->at14364[i][k] = get_u32(d + 14364 + 12 * i + 4 * k);
    v->at14364_count = clamp_count(d, 15132, 64);
    for (u32 i = 0; i < 24; i++) v->at15136[i] = get_u32(d + 15136 + 4 * i);
    // Unlike the counts above, this one comes before its pairs, which start four bytes later at
    // 15237.
    v->global_count = clamp_count(d, 15233, 256);
    for (u32 i = 0; i < 256; i++) v->globals[i] = OldVarPair{get_u32(d + 15237 + 8 * i), get_u32(d + 15241 + 8 * i)};
    for (u32 i = 0; i < 256; i++)
        for (u32 k = 0; k < 17; k++) v->at17285[i][k] = get_u32(d + 17285 + 68 * i + 4 * k);
    v->at34693 = (i64)get_u64(d + 34693);
    v->at34701 = (i64)get_u64(d + 34701);
    return STATUS_OK;
}
