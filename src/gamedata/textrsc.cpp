/*
 * Reads a directory of ids and offsets into records that point at the input's own bytes, finds a
 * record by id and renders it as UTF-8. Parsing walks the directory twice, first to check and
 * count, then to fill an array of the exact size. The strictly rising ids enforced by the first
 * walk are what the binary search depends on.
 */
#include "gamedata/textrsc.h"

#include <cstdio>

#include "core/bytes.h"
#include "core/cp1252.h"

constexpr u64 TEXTRSC_ENTRY_SIZE = 6;
constexpr u8 TEXTRSC_RECORD_END = 0xFE;
constexpr u8 TEXTRSC_PAIR = 250;
constexpr u8 TEXTRSC_BREAK_A = 252;
constexpr u8 TEXTRSC_BREAK_B = 253;

Status textrsc_parse(const u8 *bytes, u64 length, Arena *arena, TextResource *resource)
{
    *resource = {};
    ByteReader r;
    reader_init(&r, bytes, length);
    u64 dir_size = reader_u16le(&r);
    if (r.error || dir_size < TEXTRSC_ENTRY_SIZE || dir_size % TEXTRSC_ENTRY_SIZE != 0) return STATUS_MALFORMED_DATA;
    u64 max_entries = dir_size / TEXTRSC_ENTRY_SIZE;

    // First pass: check the directory and find its end, so the records are
    // allocated once.
    u64 records = 0;
    bool ended = false;
    u32 prev_id = 0;
    // The first text may start no earlier than the end of the directory and its two-byte size
    // field.
    u64 prev_offset = dir_size + 2;
    for (u64 i = 0; i < max_entries && !ended; i++) {
        u32 id = reader_u16le(&r);
        u64 offset = reader_u32le(&r);
        if (r.error) return STATUS_MALFORMED_DATA;
        if (i > 0 && id <= prev_id) return STATUS_MALFORMED_DATA;
        // Equal offsets are allowed and give an empty record. Falling ones are refused, so the
        // length subtraction in the second pass cannot wrap.
        if (offset < prev_offset || offset > length) return STATUS_MALFORMED_DATA;
        prev_id = id;
        prev_offset = offset;
        if (id == TEXTRSC_END_ID) ended = true;
        else records++;
    }
    if (!ended) return STATUS_MALFORMED_DATA;
    if (records == 0) return STATUS_OK;

    TextRecord *out = (TextRecord *)arena_alloc(arena, records * sizeof(TextRecord), alignof(TextRecord));
    if (!out) return STATUS_OUT_OF_MEMORY;
    // Second pass over the checked directory: each record runs to the next offset.
    reader_seek(&r, 2);
    u64 start = 0;
    // Runs one step past the last record to read the end entry, whose offset closes that record.
    // Offsets 20 and 50 give 30 bytes, or 29 when the last one is 0xFE.
    for (u64 i = 0; i <= records; i++) {
        u16 id = reader_u16le(&r);
        u64 offset = reader_u32le(&r);
        if (i > 0) {
            u64 n = offset - start;
            if (n > 0 && bytes[start + n - 1] == TEXTRSC_RECORD_END) n--;
            out[i - 1].data = bytes + start;
            out[i - 1].length = n;
        }
        if (i < records) out[i].id = id;
        start = offset;
    }
    resource->records = out;
    resource->count = (u32)records;
    return STATUS_OK;
}

const TextRecord *textrsc_find(const TextResource *resource, u16 id)
{
    u32 lo = 0, hi = resource->count;
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        u16 got = resource->records[mid].id;
        if (got == id) return &resource->records[mid];
        // The range excludes hi: mid is dropped when going up and becomes the new bound when going
        // down.
        if (got < id) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

static bool textrsc_is_plain(u8 b)
{
    return b == '\t' || b == '\n' || b == '\r' || (b >= 32 && b <= 239);
}

char *textrsc_to_utf8(const TextResource *resource, const TextRecord *record, Arena *arena)
{
    (void)resource;
    if (!record) return nullptr;
    // Every byte takes at most four output bytes ("{XX}"); a 250 pair seven for two.
    if (record->length > (~(u64)0 - 1) / 4) return nullptr;
    char *out = (char *)arena_alloc(arena, record->length * 4 + 1, 1);
    if (!out) return nullptr;
    u64 at = 0;
    const u8 *p = record->data;
    for (u64 i = 0; i < record->length; i++) {
        u8 b = p[i];
        if (b == TEXTRSC_BREAK_A || b == TEXTRSC_BREAK_B) {
            out[at++] = '\n';
        } else if (textrsc_is_plain(b)) {
            at += utf8_encode(cp1252_to_unicode(b), (u8 *)out + at);
        } else if (b == TEXTRSC_PAIR && i + 1 < record->length) {
            // Seven characters and a NUL; the next output overwrites the NUL. The bytes 250 and 3
            // give "{FA:03}".
            at += (u64)snprintf(out + at, 8, "{%02X:%02X}", b, p[i + 1]);
            i++;
        } else {
            // Also takes a 250 that ends the record: with no second byte it shows as "{FA}".
            at += (u64)snprintf(out + at, 5, "{%02X}", b);
        }
    }
    out[at] = 0;
    return out;
}
