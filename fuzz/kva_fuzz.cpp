// Any bytes as a KVA archive: a directory that opens must describe entries
// inside the file, and every entry must read (expanded or not) without
// touching anything outside it.
#include <cstdlib>
#include <cstring>

#include "gamedata/kva.h"
#include "gamedata/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *copy = (u8 *)malloc(size ? size : 1);
    memcpy(copy, data, size);
    ReadStream *stream = nullptr;
    if (stream_open_memory(copy, size, &stream) != STATUS_OK) abort();
    KvaArchive *archive = nullptr;
    if (kva_open(stream, &archive) == STATUS_OK) {
        Arena arena;
        arena_init(&arena, 1 << 14);  // small blocks: a fresh megabyte an input is most of the run
        for (u32 i = 0; i < archive->entry_count; i++) {
            const KvaEntry *e = &archive->entries[i];
            if (e->offset + e->size > size) abort();
            u8 *buf = nullptr;
            u64 len = 0;
            if (kva_read(archive, e, &arena, &buf, &len) != STATUS_OK) abort();
            if (!(e->flags & KVA_ENTRY_LZSS) && len != e->size) abort();
            if (buf[len] != 0) abort();
            if (archive->kind == KVA_KIND_NAMED && kva_find_name(archive, e->name) == nullptr) abort();
            if (archive->kind == KVA_KIND_NUMBERED && kva_find_number(archive, e->number) == nullptr) abort();
        }
        arena_free(&arena);
        kva_close(archive);
    }
    free(copy);
    return 0;
}
