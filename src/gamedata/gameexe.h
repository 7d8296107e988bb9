// The installed game's executable loaded as data: its linear-executable
// objects copied into buffers and relocated as if each stood at its preferred
// base, so 32-bit addresses inside them can be followed. Nothing is executed.
// Everything returned lives in the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/status.h"

constexpr u32 GX_MAX_OBJECTS = 256;
// The largest image the loader accepts, all object buffers together.
constexpr u64 GX_MAX_IMAGE_BYTES = 64ull << 20;

struct GameExeObject {
    u32 virtual_size;
    u32 base;         // linear address of data[0]
    u32 flags;
    u32 first_page;   // 1-based module page, when the object has pages
    u32 page_count;
    u32 loaded_size;  // page_count x page size
    u32 size;         // buffer size: max(virtual_size, loaded_size)
    u8 *data;         // 16-byte aligned, zero beyond the copied pages
};

struct GameExe {
    u32 le_offset;
    u32 page_size;
    u32 page_count;
    u32 eip_object;      // 1-based
    u32 eip;
    u32 entry_address;   // base of the EIP object + eip, 0 when that object is missing
    u32 esp_object;
    u32 esp;
    u32 object_count;
    GameExeObject *objects;
    // Fixups applied (or skipped) by kind.
    u32 offset32_fixups;
    u32 relative32_fixups;
    u32 offset16_fixups;
    u32 far32_fixups;
    u32 far16_fixups;
    u32 byte_fixups;
    u32 selector_fixups;
    u32 skipped_fixups;  // imported targets and source kinds that patch nothing
};

// Loads the LE image behind an optional DOS stub. STATUS_MALFORMED_DATA for
// any structure that does not fit the bytes, STATUS_UNSUPPORTED for unknown
// page kinds or an image above GX_MAX_IMAGE_BYTES, STATUS_OUT_OF_MEMORY.
Status gx_load_le(const u8 *bytes, u64 length, Arena *arena, GameExe *exe);
// The same with a smaller limit on the image (a fuzzer's, so that each input
// costs about what its size says); above GX_MAX_IMAGE_BYTES it is that.
Status gx_load_le_within(const u8 *bytes, u64 length, u64 max_image_bytes, Arena *arena, GameExe *exe);
