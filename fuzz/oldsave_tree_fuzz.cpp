// Any bytes as SAVETREE.DAT, as a bare record stream and as an entry list:
// records lie inside the data, holders are other records with the holder's
// id, and every payload read stays within its record.
#include <cstdlib>
#include <cstring>

#include "saves/oldsave.h"

static bool never(const OldRecord *, void *)
{
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    Arena arena;
    arena_init(&arena, 65536);
    OldsaveTree tree;
    if (oldsave_read_tree(data, size, &arena, &tree) == STATUS_OK) {
        if (tree.tail + tree.tail_length != data + size) abort();
        for (u32 i = 0; i < tree.count; i++) {
            const OldRecord *r = &tree.records[i];
            if (r->head < data || r->payload + r->payload_length > data + size) abort();
            if (r->holder >= 0 && ((u32)r->holder >= tree.count || (u32)r->holder == i ||
                                   tree.records[r->holder].id != r->holder_id))
                abort();
            OldCharacter ch;
            oldsave_read_character(r->payload, r->payload_length, &ch);
            if (!memchr(ch.name, 0, sizeof ch.name) || !memchr(ch.class_def.name, 0, sizeof ch.class_def.name))
                abort();
            OldItem item;
            oldsave_read_item_record(r, &item);
            if (oldsave_walk_holders(&tree, i, never, nullptr) != -1) abort();
        }
    }
    OldRecord *records;
    u32 count;
    u64 end;
    if (oldsave_read_stream(data, size, &arena, &records, &count, &end) == STATUS_OK && end > size) abort();
    const u32 groups[] = {(u32)(size % 7), 2};
    OldEntry *entries;
    u32 n, extra_length;
    u8 *extra;
    oldsave_read_entries(data, size, groups, 2, &arena, &entries, &n, &extra, &extra_length);
    OldsaveVars vars;
    oldsave_read_vars(data, size, &vars);
    arena_free(&arena);
    return 0;
}
