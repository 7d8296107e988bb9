/*
 * Locates a block of creature records in the raw bytes of an executable by its text, then decodes
 * the parts that lie at fixed distances from it. gx_read_creature_table drives the work:
 * find_table gives the start, the records yield numbers and 32 string addresses, and those
 * addresses are followed through the loaded image or, if that fails, placed in the raw file by
 * resolve_codes. The result is built in a local copy, so the caller's table stays zeroed unless
 * the checks pass.
 */
#include "gamedata/creatures.h"

#include <cstring>

#include "core/bytes.h"

static const char FIRST_KIND[] = "Scamp";
static const char SECOND_KIND[] = "Skelk";
static const char FIRST_SPRITE[] = "smpw00.kvi";
// How far before the table the code strings are looked for.
constexpr u64 CODE_SEARCH_WINDOW = 16384;

static u32 load_u32(const u8 *p)
{
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

static i32 load_i32(const u8 *p)
{
    return (i32)load_u32(p);
}

// The compare takes in the terminating NUL, so a longer word that merely begins with text does not
// match. The caller must have strlen(text) + 1 bytes left at p.
static bool string_at(const u8 *p, const char *text)
{
    return memcmp(p, text, strlen(text) + 1) == 0;
}

static u64 find_table(const u8 *bytes, u64 length, bool *found)
{
    *found = false;
    // 206 + 6 = 212 bytes must remain at p. Testing length >= need first keeps length - need from
    // wrapping on short input.
    u64 need = GX_CREATURE_RECORD_SIZE + sizeof SECOND_KIND;
    for (u64 p = 0; length >= need && p <= length - need; p++) {
        if (bytes[p] == 'S' && string_at(bytes + p, FIRST_KIND) &&
            string_at(bytes + p + GX_CREATURE_RECORD_SIZE, SECOND_KIND)) {
            *found = true;
            return p;
        }
    }
    return 0;
}

// Length of a valid code string at file offset `at` (1..7 printable bytes
// and a NUL), or 0.
static u32 code_length(const u8 *bytes, u64 length, i64 at)
{
    if (at < 0 || (u64)at >= length) return 0;
    u32 n = 0;
    while ((u64)at + n < length && n <= GX_CREATURE_CODE_MAX && bytes[at + n] > 31) n++;
    // The loop can stop at n = 8, which marks a string that is too long. Running into the end of
    // the bytes fails too, since no NUL was seen.
    if (n == 0 || n > GX_CREATURE_CODE_MAX || (u64)at + n >= length || bytes[at + n] != 0) return 0;
    return n;
}

// The code strings' addresses are linear addresses of the running game. The
// string with the largest address is taken to be the one nearest before the
// table; the first placement of it that makes all 32 strings valid fixes the
// distance between addresses and file offsets.
static bool resolve_codes(const u8 *bytes, u64 length, u64 table, const u32 addresses[32], i64 *delta)
{
    u32 largest = 0;
    for (u32 i = 0; i < 32; i++)
        if (addresses[i] > largest) largest = addresses[i];
    u64 lowest = table > CODE_SEARCH_WINDOW ? table - CODE_SEARCH_WINDOW : 0;
    for (u64 q = table; q-- > lowest;) {
        // A code must start right after a NUL, or the tail of a longer string would pass for one.
        if (q > 0 && bytes[q - 1] != 0) continue;
        if (!code_length(bytes, length, (i64)q)) continue;
        // With a largest address of 5000 and q = 3000, d is 2000, and the address 4990 must then
        // have its string at offset 2990. d can be negative, hence the signed type.
        i64 d = (i64)largest - (i64)q;
        bool all = true;
        for (u32 i = 0; i < 32 && all; i++) all = code_length(bytes, length, (i64)addresses[i] - d) != 0;
        if (all) {
            *delta = d;
            return true;
        }
    }
    return false;
}

// The code string at a linear address of the loaded image, copied out; false
// when no object holds the address or no valid string starts there.
static bool code_in_image(const GameExe *exe, u32 address, char out[GX_CREATURE_CODE_MAX + 1])
{
    for (u32 i = 0; i < exe->object_count; i++) {
        const GameExeObject *o = &exe->objects[i];
        if (address < o->base || (u64)address - o->base >= o->size) continue;
        u64 at = (u64)address - o->base;
        u32 n = code_length(o->data, o->size, (i64)at);
        // The first object that holds the address decides; later ones are not tried.
        if (n == 0) return false;
        memcpy(out, o->data + at, n);
        out[n] = 0;
        return true;
    }
    return false;
}

static bool codes_from_image(const GameExe *exe, const u32 addresses[32], CreatureTable *out)
{
    if (exe == nullptr || exe->objects == nullptr) return false;
    // Address 5 fills code 1 of kind 2. A failure part way leaves the earlier codes written, so
    // the caller has to clear them.
    for (u32 i = 0; i < 32; i++)
        if (!code_in_image(exe, addresses[i], out->kinds[i / 2].codes[i % 2])) return false;
    return true;
}

Status gx_read_creature_table(const u8 *bytes, u64 length, const GameExe *exe, CreatureTable *table)
{
    if (!table) return STATUS_INVALID_ARGUMENT;
    memset(table, 0, sizeof *table);
    if (!bytes) return STATUS_NOT_FOUND;
    bool found;
    u64 t = find_table(bytes, length, &found);
    if (!found) return STATUS_NOT_FOUND;
    // One check covers the fixed offsets used below: the ids reach farthest and end at 48390 + 64
    // * 4 = 48646.
    if (length - t < GX_CREATURE_TABLE_END) return STATUS_MALFORMED_DATA;
    if (!string_at(bytes + t + GX_CREATURE_SPRITES_AT, FIRST_SPRITE)) return STATUS_MALFORMED_DATA;

    CreatureTable result{};
    CreatureTable *out = &result;
    Status st = STATUS_OK;
    u32 addresses[32];
    for (u32 k = 0; k < GX_CREATURE_KINDS && st == STATUS_OK; k++) {
        const u8 *rec = bytes + t + (u64)k * GX_CREATURE_RECORD_SIZE;
        CreatureKind *kind = &out->kinds[k];
        ByteReader r;
        reader_init(&r, rec, GX_CREATURE_RECORD_SIZE);
        reader_fixed_string(&r, 32, kind->name, sizeof kind->name);
        for (u32 i = 0; i < 8; i++) kind->stats[i] = reader_i32le(&r);
        static const u32 value_at[6] = {64, 68, 72, 76, 108, 112};
        for (u32 i = 0; i < 6; i++) kind->values[i] = load_i32(rec + value_at[i]);
        addresses[2 * k] = load_u32(rec + 116);
        addresses[2 * k + 1] = load_u32(rec + 120);
        kind->value124 = (u16)(rec[124] | rec[125] << 8);
        memcpy(kind->block126, rec + 126, sizeof kind->block126);
        kind->bytes[0] = rec[174];
        kind->bytes[1] = rec[175];
        kind->bytes[2] = rec[187];
        kind->bytes[3] = rec[188];
        // Record bytes 138 and 142 are the ints at 12 and 16 of block126, so a reversed range is
        // rejected here.
        if (!kind->name[0] || kind->values[1] < 1 || load_i32(rec + 142) < load_i32(rec + 138))
            st = STATUS_MALFORMED_DATA;
        const u8 *block = bytes + t + GX_CREATURE_SPRITES_AT + (u64)k * GX_CREATURE_SPRITE_BLOCK;
        for (u32 s = 0; s < GX_CREATURE_SPRITES; s++) {
            const u8 *name = block + (u64)s * GX_CREATURE_SPRITE_NAME;
            u32 n = 0;
            while (n + 1 < GX_CREATURE_SPRITE_NAME && name[n]) n++;
            // n is at most 12, so the last of the 13 bytes keeps the zero that result started with
            // and ends the name.
            memcpy(kind->sprite_names[s], name, n);
        }
    }
    i64 delta = 0;
    // addresses is complete only when all 16 records passed, so st is tested before it is used.
    bool mapped = st == STATUS_OK && codes_from_image(exe, addresses, out);
    if (st == STATUS_OK && !mapped) {
        // The image lookup may have filled some codes before it failed. They are wiped because the
        // copy below writes no NUL, and a shorter string would keep the end of a longer one.
        for (CreatureKind &k : out->kinds) memset(k.codes, 0, sizeof k.codes);
        if (!resolve_codes(bytes, length, t, addresses, &delta)) st = STATUS_MALFORMED_DATA;
    }
    for (u32 k = 0; k < GX_CREATURE_KINDS && st == STATUS_OK && !mapped; k++) {
        for (u32 c = 0; c < 2; c++) {
            i64 at = (i64)addresses[2 * k + c] - delta;
            // resolve_codes accepted all 32 offsets with this delta, so the length is 1..7 and
            // leaves room for the NUL.
            memcpy(out->kinds[k].codes[c], bytes + at, code_length(bytes, length, at));
        }
    }
    for (u32 i = 0; i < GX_CREATURE_SMALL_VALUES && st == STATUS_OK; i++) {
        out->small_values[i] = bytes[t + GX_CREATURE_SMALL_VALUES_AT + i];
        if (out->small_values[i] > 15) st = STATUS_MALFORMED_DATA;
    }
    for (u32 i = 0; i < GX_CREATURE_IDS && st == STATUS_OK; i++) {
        out->ids[i] = load_u32(bytes + t + GX_CREATURE_IDS_AT + 4 * (u64)i);
        if (out->ids[i] < 1 || out->ids[i] > 4096) st = STATUS_MALFORMED_DATA;
    }
    if (st == STATUS_OK) *table = result;
    return st;
}
