/*
 * Opens an archive whose directory sits at the end of the file, and hands out the bytes of its
 * entries. kva_open reads the four-byte header, locates the directory from its entry count, and
 * derives each entry's offset by adding up the stored sizes. It also fills an index that both find
 * functions use, with numbers turned into decimal text. The entry found is then passed to kva_read
 * or kva_read_raw, which go back to the stream, so the archive must stay open until reading is
 * done.
 */
#include "gamedata/kva.h"

#include <cstdio>
#include <cstdlib>

#include "core/bytes.h"
#include "core/log.h"
#include "core/strings.h"
#include "gamedata/lzss.h"

static constexpr u64 KVA_ARENA_BLOCK = 65536;

// Takes the archive and the stream separately because the archive's stream field is filled in only
// once opening has succeeded.
static Status kva_fail(KvaArchive *a, ReadStream *stream, Status st)
{
    if (a) {
        namemap_free(&a->index);
        arena_free(&a->arena);
        free(a);
    }
    stream_close(stream);
    return st;
}

Status kva_open(ReadStream *stream, KvaArchive **archive)
{
    *archive = nullptr;
    KvaArchive *a = (KvaArchive *)calloc(1, sizeof *a);
    if (!a) return kva_fail(nullptr, stream, STATUS_OUT_OF_MEMORY);
    // The arena and index must be set up before the first failure that passes the archive to
    // kva_fail, which frees both.
    arena_init(&a->arena, KVA_ARENA_BLOCK);
    namemap_init(&a->index);

    u8 head[KVA_HEADER_SIZE];
    Status st = stream_read_at(stream, 0, head, sizeof head);
    if (st != STATUS_OK) return kva_fail(a, stream, st);
    u32 count = (u32)head[0] | (u32)head[1] << 8;
    u16 kind = (u16)(head[2] | head[3] << 8);
    if (kind != KVA_KIND_NAMED && kind != KVA_KIND_NUMBERED) return kva_fail(a, stream, STATUS_UNSUPPORTED);

    u64 entry_size = kind == KVA_KIND_NAMED ? KVA_NAMED_ENTRY_SIZE : KVA_NUMBERED_ENTRY_SIZE;
    u64 dir_length = (u64)count * entry_size;
    if (stream->size < KVA_HEADER_SIZE || stream->size - KVA_HEADER_SIZE < dir_length)
        return kva_fail(a, stream, STATUS_MALFORMED_DATA);
    // Two named entries take 36 bytes, so in a 100-byte file the directory starts at 64 and the
    // entries share bytes 4 to 63.
    u64 dir_start = stream->size - dir_length;

    u8 *dir = nullptr;
    st = stream_read_alloc(stream, dir_start, dir_length, &a->arena, &dir);
    if (st != STATUS_OK) return kva_fail(a, stream, st);
    KvaEntry *entries = (KvaEntry *)arena_alloc(&a->arena, (u64)(count ? count : 1) * sizeof(KvaEntry), 8);
    if (!entries) return kva_fail(a, stream, STATUS_OUT_OF_MEMORY);

    ByteReader r;
    reader_init(&r, dir, dir_length);
    // Entries carry no offset of their own. p never passes dir_start, so the subtraction in the
    // size check below cannot wrap.
    u64 p = KVA_HEADER_SIZE;
    for (u32 i = 0; i < count; i++) {
        KvaEntry *e = &entries[i];
        if (kind == KVA_KIND_NAMED)
            reader_fixed_string(&r, KVA_NAME_LENGTH, e->name, sizeof e->name);
        else
            e->number = reader_u16le(&r);
        e->flags = reader_u16le(&r);
        e->size = reader_u32le(&r);
        if (r.error) return kva_fail(a, stream, STATUS_MALFORMED_DATA);
        if (dir_start - p < e->size) return kva_fail(a, stream, STATUS_MALFORMED_DATA);
        e->offset = p;
        p += e->size;
        // Lookups go through the index, so a name costs the same in a small
        // archive as in a large one; the first of equal names stays found.
        char key[KVA_NAME_LENGTH + 1];
        const char *name = e->name;
        if (kind == KVA_KIND_NUMBERED) {
            // Number 7 gets the key "7"; kva_find_number must format its key the same way.
            snprintf(key, sizeof key, "%u", e->number);
            name = key;
        }
        if (!namemap_get(&a->index, name, nullptr) && namemap_put(&a->index, name, e) != STATUS_OK)
            return kva_fail(a, stream, STATUS_OUT_OF_MEMORY);
    }
    // A gap does not stop the archive from opening: with the directory at 64 and sizes 20 and 30,
    // p ends at 54 and 10 bytes are reported.
    if (p < dir_start)
        log_message(LOG_WARN, "KVA: %llu unaccounted bytes before directory", (unsigned long long)(dir_start - p));

    a->stream = stream;
    a->kind = kind;
    a->entry_count = count;
    a->entries = entries;
    *archive = a;
    return STATUS_OK;
}

Status kva_open_path(Vfs *vfs, const char *relative, KvaArchive **archive)
{
    *archive = nullptr;
    ReadStream *stream = nullptr;
    Status st = vfs_open(vfs, relative, &stream);
    if (st != STATUS_OK) return st;
    // From here kva_open owns the stream, so there is nothing to close on failure.
    return kva_open(stream, archive);
}

// Entries returned by the find functions live in the archive's arena and are invalid after this.
void kva_close(KvaArchive *archive)
{
    if (!archive) return;
    stream_close(archive->stream);
    namemap_free(&archive->index);
    arena_free(&archive->arena);
    free(archive);
}

const KvaEntry *kva_find_name(const KvaArchive *archive, const char *name)
{
    // Numbered entries all have the empty name.
    if (archive->kind != KVA_KIND_NAMED) return name[0] == 0 && archive->entry_count ? &archive->entries[0] : nullptr;
    void *entry = nullptr;
    return namemap_get(&archive->index, name, &entry) ? (const KvaEntry *)entry : nullptr;
}

const KvaEntry *kva_find_number(const KvaArchive *archive, u16 number)
{
    if (archive->kind != KVA_KIND_NUMBERED) return nullptr;
    char key[8];
    snprintf(key, sizeof key, "%u", number);
    void *entry = nullptr;
    return namemap_get(&archive->index, key, &entry) ? (const KvaEntry *)entry : nullptr;
}

Status kva_read_raw(KvaArchive *archive, const KvaEntry *entry, Arena *arena, u8 **buffer, u64 *length)
{
    *buffer = nullptr;
    *length = 0;
    Status st = stream_read_alloc(archive->stream, entry->offset, entry->size, arena, buffer);
    if (st == STATUS_OK) *length = entry->size;
    return st;
}

Status kva_read(KvaArchive *archive, const KvaEntry *entry, Arena *arena, u8 **buffer, u64 *length)
{
    *buffer = nullptr;
    *length = 0;
    if (!(entry->flags & KVA_ENTRY_LZSS)) return kva_read_raw(archive, entry, arena, buffer, length);

    // The stored bytes are only needed until they are expanded, so they go
    // on the heap rather than into the caller's arena.
    u8 *stored = (u8 *)malloc(entry->size ? entry->size : 1);
    // At least one byte is requested, so null means out of memory even for an empty entry.
    if (!stored) return STATUS_OUT_OF_MEMORY;
    Status st = stream_read_at(archive->stream, entry->offset, stored, entry->size);
    if (st == STATUS_OK) st = lzss_decompress(stored, entry->size, arena, buffer, length);
    free(stored);
    return st;
}
