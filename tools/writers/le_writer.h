// Writes a linear executable (LE) image: a header, the object table, the
// page map, the fixup tables and the pages, optionally behind a DOS header.
// The inverse of the executable loader, used by the demo's GAME.EXE and by
// tests that need small images with particular pages and fixups.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

// Page map kinds.
constexpr u8 LE_PAGE_IN_FILE = 0;
constexpr u8 LE_PAGE_ZERO = 2;

struct LeObjectDesc {
    u32 virtual_size;            // 0: the size of data
    u32 base;                    // preferred linear address
    u32 flags;
    std::vector<u8> data;        // contents, cut into pages
    u32 page_count;              // 0: enough pages for data
    std::vector<u8> page_kinds;  // per page, LE_PAGE_IN_FILE when missing
};

// One fixup record. The source and target bytes are written as the loader
// reads them: `source` is the source byte (kind in the low four bits, 0x20
// for a list), `flags` the target flags byte.
struct LeFixupDesc {
    u32 page;                 // module page (1-based) the record belongs to
    u8 source;
    u8 flags;
    std::vector<i16> sources; // page-relative source offsets
    u32 object;               // internal: target object; imports: module ordinal; entry: ordinal
    u32 target;               // internal: target offset; imports: import ordinal or name offset
    u32 additive;             // written when flags & 4
};

struct LeImageDesc {
    u32 page_size;
    bool mz_stub;             // a DOS header in front of the LE header
    std::string stub_text;    // bytes after the DOS header (a message)
    u32 eip_object, eip, esp_object, esp;
    std::vector<LeObjectDesc> objects;
    std::vector<LeFixupDesc> fixups;
};

// Where the parts went, as absolute file offsets, so tests can break them.
struct LeLayout {
    u32 le_offset;
    u32 object_table;
    u32 page_map;
    u32 fixup_pages;
    u32 fixup_records;
    u32 data_pages;
    u32 page_count;
    std::vector<u32> first_page;  // per object, 1-based (0 without pages)
};

// Pages are numbered in object order and stored in that order; the module's
// last page is short when the last object with pages does not fill it.
std::vector<u8> le_write(const LeImageDesc &image, LeLayout *layout);

// Pages of an object as the writer will number them.
u32 le_object_pages(const LeImageDesc &image, u32 object_index);
u32 le_first_page(const LeImageDesc &image, u32 object_index);
// An internal fixup whose source lies at byte `at` of object `source_object`
// (1-based), aiming at `target_offset` of `target_object`.
LeFixupDesc le_internal_fixup(const LeImageDesc &image, u32 source_object, u32 at, u8 kind, u32 target_object,
                              u32 target_offset);
