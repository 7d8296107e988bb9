/*
 * Lays out a linear executable in memory: the objects are cut into pages, the fixups encoded and
 * grouped by page, and then the optional MZ stub, header, tables, fixup records and page data are
 * appended in that order. Space for the header and the object table is reserved as zeros and
 * filled at the end, when the offsets are known. Page numbers start at 1 and run on through all
 * objects, so le_object_pages and le_first_page must agree wherever pages are counted.
 */
#include "le_writer.h"

#include <cstring>

#include "exe_writer.h"

constexpr u32 LE_HEADER_SIZE = 0xB0;
constexpr u32 OBJECT_ENTRY_SIZE = 24;

// Overwrites four bytes that must already exist, unlike append, which grows the buffer.
static void put32(std::vector<u8> &out, u64 at, u32 v)
{
    for (u32 i = 0; i < 4; i++) out[at + i] = (u8)(v >> (8 * i));
}

static void append(std::vector<u8> &out, u32 v, u32 bytes)
{
    for (u32 i = 0; i < bytes; i++) out.push_back((u8)(v >> (8 * i)));
}

u32 le_object_pages(const LeImageDesc &image, u32 object_index)
{
    const LeObjectDesc &o = image.objects[object_index];
    // An explicit count wins over the data length. Otherwise the length is rounded up: 4097 bytes
    // in 4096-byte pages take 2, and an empty object takes none.
    if (o.page_count) return o.page_count;
    return (u32)((o.data.size() + image.page_size - 1) / image.page_size);
}

u32 le_first_page(const LeImageDesc &image, u32 object_index)
{
    u32 page = 1;
    for (u32 i = 0; i < object_index; i++) page += le_object_pages(image, i);
    // An object without pages reports 0, as no page has that number.
    return le_object_pages(image, object_index) ? page : 0;
}

LeFixupDesc le_internal_fixup(const LeImageDesc &image, u32 source_object, u32 at, u8 kind, u32 target_object,
                              u32 target_offset)
{
    LeFixupDesc f{};
    // Object numbers are 1-based here, while le_first_page takes an index. With 4096-byte pages
    // and a first page of 3, at = 0x1234 falls on page 4 at offset 0x234.
    f.page = le_first_page(image, source_object - 1) + at / image.page_size;
    f.source = kind;
    // Flag 0x10 makes encode_fixup write the target in four bytes instead of two, so it has to be
    // set once the offset passes 0xFFFF.
    f.flags = target_offset > 0xFFFF ? 0x10 : 0;
    f.sources = {(i16)(at % image.page_size)};
    f.object = target_object;
    f.target = target_offset;
    return f;
}

static void encode_fixup(std::vector<u8> &out, const LeFixupDesc &f)
{
    // With the list bit set, a one-byte count stands here and the source offsets follow at the
    // very end of the record; without it the single offset stands here.
    bool list = (f.source & 0x20) != 0;
    u8 kind = f.source & 0x0F;
    out.push_back(f.source);
    out.push_back(f.flags);
    if (list) out.push_back((u8)f.sources.size());
    else append(out, (u16)(f.sources.empty() ? 0 : f.sources[0]), 2);
    u32 wide = (f.flags & 0x40) ? 2 : 1;
    // The low two flag bits choose the target: an internal offset, an import by ordinal, an import
    // by name or an entry-table number.
    switch (f.flags & 3) {
    case 0:
        append(out, f.object, wide);
        // Source kind 2 is a bare selector, so it carries no offset.
        if (kind != 2) append(out, f.target, (f.flags & 0x10) ? 4 : 2);
        break;
    case 1:
        append(out, f.object, wide);
        append(out, f.target, (f.flags & 0x80) ? 1 : (f.flags & 0x10) ? 4 : 2);
        break;
    case 2:
        append(out, f.object, wide);
        append(out, f.target, (f.flags & 0x10) ? 4 : 2);
        break;
    case 3: append(out, f.object, wide); break;
    }
    if (f.flags & 4) append(out, f.additive, (f.flags & 0x20) ? 4 : 2);
    if (list)
        for (i16 s : f.sources) append(out, (u16)s, 2);
}

std::vector<u8> le_write(const LeImageDesc &image, LeLayout *layout)
{
    LeLayout l{};
    u32 page_size = image.page_size;
    u32 object_count = (u32)image.objects.size();
    for (u32 i = 0; i < object_count; i++) {
        l.first_page.push_back(le_first_page(image, i));
        l.page_count += le_object_pages(image, i);
    }

    // Every page's bytes, in module order; the last one cut to what it holds.
    std::vector<std::vector<u8>> pages;
    std::vector<u8> page_kinds;
    for (u32 i = 0; i < object_count; i++) {
        const LeObjectDesc &o = image.objects[i];
        for (u32 p = 0; p < le_object_pages(image, i); p++) {
            std::vector<u8> page(page_size, 0);
            u64 from = (u64)p * page_size;
            // Pages beyond the object's data stay all zero.
            if (from < o.data.size())
                memcpy(page.data(), o.data.data() + from,
                       o.data.size() - from < page_size ? o.data.size() - from : page_size);
            pages.push_back(page);
            page_kinds.push_back(p < o.page_kinds.size() ? o.page_kinds[p] : LE_PAGE_IN_FILE);
        }
    }
    u32 last_page_bytes = 0;
    // Walks back to the last object that has pages, since its final page is the final page of the
    // module. With 5000 bytes in 4096-byte pages that page is cut to 904. A full page, or one
    // without data, is left whole and the count stays 0.
    for (u32 i = object_count; i-- > 0;) {
        if (!le_object_pages(image, i)) continue;
        const LeObjectDesc &o = image.objects[i];
        // This wraps around when the data ends before the final page; the size test on the next
        // line rejects that case.
        u64 used = o.data.size() - (u64)(le_object_pages(image, i) - 1) * page_size;
        if (o.data.size() > (u64)(le_object_pages(image, i) - 1) * page_size && used < page_size) {
            last_page_bytes = (u32)used;
            pages.back().resize(used);
        }
        break;
    }

    // Fixup records grouped by module page.
    std::vector<std::vector<u8>> records(l.page_count + 1);
    for (const LeFixupDesc &f : image.fixups)
        if (f.page >= 1 && f.page <= l.page_count) encode_fixup(records[f.page], f);

    std::vector<u8> out;
    // Without a stub the header starts at offset 0.
    if (image.mz_stub) out = exe_write_mz_header(0, 0, image.stub_text);
    while (out.size() % 16) out.push_back(0);
    l.le_offset = (u32)out.size();
    out.resize(out.size() + LE_HEADER_SIZE, 0);
    l.object_table = (u32)out.size();
    out.resize(out.size() + (u64)object_count * OBJECT_ENTRY_SIZE, 0);
    l.page_map = (u32)out.size();
    for (u32 p = 0; p < l.page_count; p++) {
        // The page number is stored in three bytes, high byte first, unlike the other fields: page
        // 258 becomes 00 01 02.
        u32 number = p + 1;
        out.push_back((u8)(number >> 16));
        out.push_back((u8)(number >> 8));
        out.push_back((u8)number);
        out.push_back(page_kinds[p]);
    }
    l.fixup_pages = (u32)out.size();
    // One entry more than there are pages, so that a page's records end where the next entry
    // starts. With 7 bytes of records on page 1 and none on page 2 the entries are 0, 7, 7.
    out.resize(out.size() + ((u64)l.page_count + 1) * 4, 0);
    l.fixup_records = (u32)out.size();
    u32 offset = 0;
    for (u32 p = 1; p <= l.page_count; p++) {
        put32(out, l.fixup_pages + (p - 1) * 4, offset);
        out.insert(out.end(), records[p].begin(), records[p].end());
        offset += (u32)records[p].size();
    }
    put32(out, l.fixup_pages + l.page_count * 4, offset);
    while (out.size() % 16) out.push_back(0);
    l.data_pages = (u32)out.size();
    for (const std::vector<u8> &page : pages) out.insert(out.end(), page.begin(), page.end());

    // Offset 0x3C of the MZ header is where a loader looks for the new header.
    if (image.mz_stub) put32(out, 0x3C, l.le_offset);
    u32 le = l.le_offset;
    out[le] = 'L';
    out[le + 1] = 'E';
    put32(out, le + 8, 0x00010002);  // a 386, for an extended DOS
    put32(out, le + 20, l.page_count);
    put32(out, le + 24, image.eip_object);
    put32(out, le + 28, image.eip);
    put32(out, le + 32, image.esp_object);
    put32(out, le + 36, image.esp);
    put32(out, le + 40, page_size);
    put32(out, le + 44, last_page_bytes);
    put32(out, le + 48, offset);  // fixup section size
    put32(out, le + 64, l.object_table - le);
    put32(out, le + 68, object_count);
    put32(out, le + 72, l.page_map - le);
    put32(out, le + 104, l.fixup_pages - le);
    put32(out, le + 108, l.fixup_records - le);
    // Counted from the start of the file, while the table offsets above are relative to the LE
    // header.
    put32(out, le + 128, l.data_pages);
    for (u32 i = 0; i < object_count; i++) {
        const LeObjectDesc &o = image.objects[i];
        u64 at = l.object_table + (u64)i * OBJECT_ENTRY_SIZE;
        // A virtual size of 0 means the length of the data; a larger one lets an object occupy
        // more memory than it stores.
        put32(out, at, o.virtual_size ? o.virtual_size : (u32)o.data.size());
        put32(out, at + 4, o.base);
        put32(out, at + 8, o.flags);
        put32(out, at + 12, l.first_page[i]);
        put32(out, at + 16, le_object_pages(image, i));
    }
    if (layout) *layout = l;
    return out;
}
