// The game's KVA archives: a directory at the end of the file naming (or
// numbering) entries whose bytes lie back to back from offset 4, some of
// them LZSS-compressed. An open archive owns its stream and keeps its
// directory in its own arena; entries read out go into the caller's arena.
#pragma once

#include "core/arena.h"
#include "core/namemap.h"
#include "core/status.h"
#include "core/stream.h"
#include "fs/vfs.h"

constexpr u16 KVA_KIND_NAMED = 0x100;
constexpr u16 KVA_KIND_NUMBERED = 0x200;
constexpr u16 KVA_ENTRY_LZSS = 0x100;  // the stored bytes are LZSS-compressed
constexpr u32 KVA_NAME_LENGTH = 12;
constexpr u32 KVA_NAMED_ENTRY_SIZE = 18;
constexpr u32 KVA_NUMBERED_ENTRY_SIZE = 8;
constexpr u64 KVA_HEADER_SIZE = 4;

struct KvaEntry {
    char name[KVA_NAME_LENGTH + 1];  // named archives; "" in numbered ones
    u16 number;                      // numbered archives; 0 in named ones
    u16 flags;
    u32 size;    // stored bytes
    u64 offset;  // file offset of the stored bytes
};

struct KvaArchive {
    ReadStream *stream;  // owned
    u16 kind;
    u32 entry_count;
    KvaEntry *entries;  // in arena, directory order
    NameMap index;      // name (or decimal number) -> the first such entry
    Arena arena;
};

// Takes ownership of the stream: it is closed on every failure, and by
// kva_close after success.
Status kva_open(ReadStream *stream, KvaArchive **archive);
Status kva_open_path(Vfs *vfs, const char *relative, KvaArchive **archive);
void kva_close(KvaArchive *archive);  // null is ignored
// The first entry with that name in any case, in directory order; or null.
const KvaEntry *kva_find_name(const KvaArchive *archive, const char *name);
// Numbered archives only (null for a named one): the first entry with that number.
const KvaEntry *kva_find_number(const KvaArchive *archive, u16 number);
// The entry's bytes, expanded when compressed, in a new arena buffer with a
// NUL after them.
Status kva_read(KvaArchive *archive, const KvaEntry *entry, Arena *arena, u8 **buffer, u64 *length);
// The stored bytes as they lie in the file.
Status kva_read_raw(KvaArchive *archive, const KvaEntry *entry, Arena *arena, u8 **buffer, u64 *length);
