/*
 * Turns a linear executable into relocated memory buffers, one per object. gx_load_le_within reads
 * the header, sizes the objects, allocates and fills their buffers, then walks the fixup records
 * page by page. The order matters: a fixup may point into a later object, so the bases must be
 * known first, and it patches bytes that load_pages must already have copied. The early checks on
 * the header and tables allow the later steps to index the raw bytes directly. The caller's
 * GameExe stays empty unless the whole load succeeds.
 */
#include "gamedata/gameexe.h"

#include <cstring>

#include "core/bytes.h"

namespace {

constexpr u64 OBJECT_ENTRY_SIZE = 24;
constexpr u64 PAGE_MAP_ENTRY_SIZE = 4;

// Fixup source kinds (the low four bits of a record's first byte).
enum : u8 {
    SOURCE_BYTE = 0,
    SOURCE_SELECTOR = 2,
    SOURCE_FAR16 = 3,
    SOURCE_OFFSET16 = 5,
    SOURCE_FAR32 = 6,
    SOURCE_OFFSET32 = 7,
    SOURCE_RELATIVE32 = 8,
};
// Set in a record's first byte when it patches several places; a count then stands where the
// single offset would be.
constexpr u8 SOURCE_LIST = 0x20;

// Target kinds, the low two bits of a record's second byte. The TARGET_ constants after them are
// higher bits of the same byte; apart from TARGET_ADDITIVE, they choose the width of a field.
enum : u8 {
    TARGET_INTERNAL = 0,
    TARGET_IMPORT_ORDINAL = 1,
    TARGET_IMPORT_NAME = 2,
    TARGET_ENTRY = 3,
};
constexpr u8 TARGET_ADDITIVE = 0x04;
constexpr u8 TARGET_OFFSET32 = 0x10;
constexpr u8 TARGET_ADDITIVE32 = 0x20;
constexpr u8 TARGET_OBJECT16 = 0x40;
constexpr u8 TARGET_ORDINAL8 = 0x80;

// The module-wide header fields the loader needs, file offsets made absolute.
struct LeHeader {
    u64 object_table;
    u64 page_map;
    u64 fixup_pages;
    u64 fixup_records;
    u64 data_pages;
    // Zero means that the last page is a full one.
    u32 last_page_bytes;
};

}  // namespace

// The bytes a source occupies, used for the bounds check. This can be more than apply_source
// writes: a 16:32 far pointer takes 6 bytes, but only its 4-byte offset is patched.
static u32 source_size(u8 kind)
{
    switch (kind) {
    case SOURCE_BYTE: return 1;
    case SOURCE_SELECTOR: return 2;
    case SOURCE_FAR16: return 4;
    case SOURCE_OFFSET16: return 2;
    case SOURCE_FAR32: return 6;
    case SOURCE_OFFSET32: return 4;
    case SOURCE_RELATIVE32: return 4;
    default: return 0;
    }
}

static u32 read_u32_at(const u8 *p)
{
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

static void put_le(u8 *p, u32 value, u32 bytes)
{
    for (u32 i = 0; i < bytes; i++) p[i] = (u8)(value >> (8 * i));
}

static bool power_of_two_page(u32 size)
{
    // 4096 & 4095 is 0, while 6144 & 6143 is not. Zero would pass that test but is already below
    // 512.
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

static Status read_header(const u8 *bytes, u64 length, GameExe *exe, LeHeader *h)
{
    u64 le = 0;
    if (length >= 64 && bytes[0] == 'M' && bytes[1] == 'Z') {
        le = read_u32_at(bytes + 60);
    } else if (!(length >= 2 && bytes[0] == 'L' && bytes[1] == 'E')) {
        return STATUS_MALFORMED_DATA;
    }
    // le is 64 bits wide, so le + 4 cannot wrap even when the stub holds 0xFFFFFFFF. A bare image
    // has le = 0.
    if (le + 4 > length || memcmp(bytes + le, "LE\0\0", 4) != 0) return STATUS_MALFORMED_DATA;

    ByteReader r;
    reader_init(&r, bytes, length);
    // Offsets are relative to the LE header. The reads are not checked one by one; r.error is
    // tested once after the last of them, before any value is relied on.
    auto field = [&](u64 offset) {
        reader_seek(&r, le + offset);
        return reader_u32le(&r);
    };
    exe->le_offset = (u32)le;
    exe->page_count = field(20);
    exe->eip_object = field(24);
    exe->eip = field(28);
    exe->esp_object = field(32);
    exe->esp = field(36);
    exe->page_size = field(40);
    h->last_page_bytes = field(44);
    h->object_table = le + field(64);
    exe->object_count = field(68);
    h->page_map = le + field(72);
    h->fixup_pages = le + field(104);
    h->fixup_records = le + field(108);
    // Unlike the tables above, the data pages are located from the start of the file, so le is not
    // added.
    h->data_pages = field(128);
    if (r.error) return STATUS_MALFORMED_DATA;
    if (!power_of_two_page(exe->page_size) || h->last_page_bytes > exe->page_size) return STATUS_MALFORMED_DATA;
    if (exe->object_count < 1 || exe->object_count > GX_MAX_OBJECTS) return STATUS_MALFORMED_DATA;
    // load_pages reads map entries without a check of its own and depends on this one.
    if (h->page_map + (u64)exe->page_count * PAGE_MAP_ENTRY_SIZE > length) return STATUS_MALFORMED_DATA;
    if (h->object_table + exe->object_count * OBJECT_ENTRY_SIZE > length) return STATUS_MALFORMED_DATA;
    return STATUS_OK;
}

// Copies the object's pages into its buffer (zero pages stay zero).
static Status load_pages(const u8 *bytes, u64 length, const GameExe *exe, const LeHeader *h, GameExeObject *obj)
{
    for (u32 i = 0; i < obj->page_count; i++) {
        u64 module_page = (u64)obj->first_page + i;  // 1-based
        // The caller has verified that the object's pages lie within 1..page_count, so the entry
        // is inside the page map.
        const u8 *entry = bytes + h->page_map + (module_page - 1) * PAGE_MAP_ENTRY_SIZE;
        // The page number is stored high byte first, unlike the other fields: bytes 0, 1, 2 give
        // 258.
        u32 number = (u32)entry[0] << 16 | (u32)entry[1] << 8 | entry[2];
        u8 kind = entry[3];
        if (kind != 0 && kind != 2 && kind != 3) return STATUS_UNSUPPORTED;
        // Numbers count from 1; a zero would wrap in number - 1 below.
        if (number == 0) return STATUS_UNSUPPORTED;
        if (kind != 0) continue;
        u64 page_bytes = exe->page_size;
        // The short size goes by the page's number in the file, not by its place in the object.
        // The rest of that page's slot is not written.
        if (h->last_page_bytes != 0 && number == exe->page_count) page_bytes = h->last_page_bytes;
        u64 at = h->data_pages + (u64)(number - 1) * exe->page_size;
        // at is tested first so that length - at cannot wrap.
        if (at > length || page_bytes > length - at) return STATUS_MALFORMED_DATA;
        memcpy(obj->data + (u64)i * exe->page_size, bytes + at, page_bytes);
    }
    return STATUS_OK;
}

static void count_applied(GameExe *exe, u8 kind)
{
    switch (kind) {
    case SOURCE_BYTE: exe->byte_fixups++; break;
    case SOURCE_SELECTOR: exe->selector_fixups++; break;
    case SOURCE_FAR16: exe->far16_fixups++; break;
    case SOURCE_OFFSET16: exe->offset16_fixups++; break;
    case SOURCE_FAR32: exe->far32_fixups++; break;
    case SOURCE_OFFSET32: exe->offset32_fixups++; break;
    case SOURCE_RELATIVE32: exe->relative32_fixups++; break;
    default: exe->skipped_fixups++; break;
    }
}

// Patches one source of an internal fixup at byte `position` of the object.
static Status apply_source(GameExe *exe, GameExeObject *obj, u8 kind, i64 position, u32 target)
{
    u32 size = source_size(kind);
    // The limit is loaded_size, not size: the zero-filled tail beyond the object's pages cannot be
    // patched. Selectors are held to it too, although nothing is written for them.
    if (position < 0 || (u64)position + size > obj->loaded_size) return STATUS_MALFORMED_DATA;
    u8 *at = obj->data + position;
    switch (kind) {
    case SOURCE_BYTE: put_le(at, target, 1); break;
    case SOURCE_FAR16:
    case SOURCE_OFFSET16: put_le(at, target, 2); break;
    case SOURCE_FAR32:
    case SOURCE_OFFSET32: put_le(at, target, 4); break;
    // The stored value is the distance from the end of the 4-byte field. With base 0x10000,
    // position 0x20 and target 0x10100 it is 0x10100 - 0x10024 = 0xDC. A target further back wraps
    // to the matching negative number.
    case SOURCE_RELATIVE32: put_le(at, target - (obj->base + (u32)position + 4), 4); break;
    default: break;  // selectors and unknown kinds patch nothing
    }
    count_applied(exe, kind);
    return STATUS_OK;
}

// Walks the fixup records of the object's page `page_index` (0-based).
static Status apply_page_fixups(const u8 *bytes, u64 length, GameExe *exe, const LeHeader *h, GameExeObject *obj,
                                u32 page_index)
{
    u64 module_page = (u64)obj->first_page + page_index;
    // The fixup page table has one entry more than there are pages: a page's records run from its
    // own entry up to the next one, so equal entries mean a page without fixups.
    u64 start = h->fixup_records + read_u32_at(bytes + h->fixup_pages + (module_page - 1) * 4);
    u64 end = h->fixup_records + read_u32_at(bytes + h->fixup_pages + module_page * 4);
    if (end < start || end > length) return STATUS_MALFORMED_DATA;

    ByteReader r;
    reader_init(&r, bytes + start, end - start);
    i64 page_start = (i64)page_index * exe->page_size;
    while (r.pos < r.size) {
        u8 source = reader_u8(&r);
        u8 flags = reader_u8(&r);
        u8 kind = source & 0x0F;
        bool list = (source & SOURCE_LIST) != 0;
        u32 count = 1;
        i16 single = 0;
        // In list form the source offsets come after the target fields and are taken further down.
        if (list) count = reader_u8(&r);
        else single = (i16)reader_u16le(&r);

        u32 object_number = 0, offset = 0;
        switch (flags & 3) {
        case TARGET_INTERNAL:
            object_number = (flags & TARGET_OBJECT16) ? reader_u16le(&r) : reader_u8(&r);
            // A selector names only an object, so its record has no offset field to read.
            if (kind != SOURCE_SELECTOR) offset = (flags & TARGET_OFFSET32) ? reader_u32le(&r) : reader_u16le(&r);
            break;
        case TARGET_IMPORT_ORDINAL:
            // Imported targets are not resolved, but their fields must be stepped over at the
            // right width, or the next record would be read from the wrong place.
            reader_skip(&r, (flags & TARGET_OBJECT16) ? 2 : 1);
            reader_skip(&r, (flags & TARGET_ORDINAL8) ? 1 : (flags & TARGET_OFFSET32) ? 4 : 2);
            break;
        case TARGET_IMPORT_NAME:
            reader_skip(&r, (flags & TARGET_OBJECT16) ? 2 : 1);
            reader_skip(&r, (flags & TARGET_OFFSET32) ? 4 : 2);
            break;
        case TARGET_ENTRY: reader_skip(&r, (flags & TARGET_OBJECT16) ? 2 : 1); break;
        }
        u32 additive = 0;
        if (flags & TARGET_ADDITIVE) additive = (flags & TARGET_ADDITIVE32) ? reader_u32le(&r) : reader_u16le(&r);
        const u8 *sources = nullptr;
        if (list) sources = reader_take(&r, (u64)count * 2);
        // The reader ends with this page's records, so one that is cut short fails here, before
        // sources is used.
        if (r.error) return STATUS_MALFORMED_DATA;

        bool internal = (flags & 3) == TARGET_INTERNAL;
        if (internal && (object_number < 1 || object_number > exe->object_count)) return STATUS_MALFORMED_DATA;
        // The address comes from the target object's preferred base, not from where its buffer
        // lies in memory.
        u32 target = internal ? exe->objects[object_number - 1].base + offset + additive : 0;
        for (u32 i = 0; i < count; i++) {
            i16 s = list ? (i16)(sources[2 * i] | sources[2 * i + 1] << 8) : single;
            if (!internal) {
                exe->skipped_fixups++;
                continue;
            }
            // s is signed and may reach into the page before: with 4096-byte pages, page_index 1
            // and s = -2 give position 4094. This works because an object's pages lie next to each
            // other in one buffer.
            Status st = apply_source(exe, obj, kind, page_start + s, target);
            if (st != STATUS_OK) return st;
        }
    }
    return STATUS_OK;
}

Status gx_load_le(const u8 *bytes, u64 length, Arena *arena, GameExe *exe)
{
    return gx_load_le_within(bytes, length, GX_MAX_IMAGE_BYTES, arena, exe);
}

Status gx_load_le_within(const u8 *bytes, u64 length, u64 max_image_bytes, Arena *arena, GameExe *exe)
{
    if (max_image_bytes > GX_MAX_IMAGE_BYTES) max_image_bytes = GX_MAX_IMAGE_BYTES;
    if (!exe) return STATUS_INVALID_ARGUMENT;
    *exe = GameExe{};
    if ((!bytes && length) || !arena) return STATUS_INVALID_ARGUMENT;

    GameExe out{};
    LeHeader h{};
    Status st = read_header(bytes, length, &out, &h);
    if (st != STATUS_OK) return st;

    out.objects = (GameExeObject *)arena_alloc(arena, out.object_count * sizeof(GameExeObject), 8);
    if (!out.objects) return STATUS_OUT_OF_MEMORY;
    u64 total = 0;
    for (u32 n = 0; n < out.object_count; n++) {
        GameExeObject *obj = &out.objects[n];
        const u8 *e = bytes + h.object_table + n * OBJECT_ENTRY_SIZE;
        obj->virtual_size = read_u32_at(e);
        obj->base = read_u32_at(e + 4);
        obj->flags = read_u32_at(e + 8);
        obj->first_page = read_u32_at(e + 12);
        obj->page_count = read_u32_at(e + 16);
        u64 loaded = 0;
        if (obj->page_count > 0) {
            if (obj->first_page < 1 || obj->first_page > out.page_count) return STATUS_MALFORMED_DATA;
            // The last page is first_page + page_count - 1: first page 5 with 3 pages needs a
            // module of at least 7.
            if ((u64)obj->first_page + obj->page_count - 1 > out.page_count) return STATUS_MALFORMED_DATA;
            loaded = (u64)obj->page_count * out.page_size;
        }
        // A virtual size of 5000 with one 4096-byte page gives a 5000-byte buffer; a virtual size
        // of 3000 gives 4096.
        u64 size = loaded > obj->virtual_size ? loaded : obj->virtual_size;
        total += size;
        // The running total is checked before any object buffer is allocated. The cap also
        // guarantees that both sizes fit the u32 fields below.
        if (total > max_image_bytes) return STATUS_UNSUPPORTED;
        obj->loaded_size = (u32)loaded;
        obj->size = (u32)size;
    }
    for (u32 n = 0; n < out.object_count; n++) {
        GameExeObject *obj = &out.objects[n];
        // An empty object still gets one byte, so that null can only mean the arena is full.
        obj->data = (u8 *)arena_alloc(arena, obj->size ? obj->size : 1, 16);
        if (!obj->data) return STATUS_OUT_OF_MEMORY;
        st = load_pages(bytes, length, &out, &h, obj);
        if (st != STATUS_OK) return st;
    }

    // apply_page_fixups reads entry page_count as the end of the last page, hence the + 1.
    if (h.fixup_pages + ((u64)out.page_count + 1) * 4 > length || h.fixup_records > length)
        return STATUS_MALFORMED_DATA;
    for (u32 n = 0; n < out.object_count; n++) {
        GameExeObject *obj = &out.objects[n];
        for (u32 k = 0; k < obj->page_count; k++) {
            st = apply_page_fixups(bytes, length, &out, &h, obj, k);
            if (st != STATUS_OK) return st;
        }
    }
    // A missing entry object is no error; entry_address then stays 0.
    if (out.eip_object >= 1 && out.eip_object <= out.object_count)
        out.entry_address = out.objects[out.eip_object - 1].base + out.eip;
    *exe = out;
    return STATUS_OK;
}
