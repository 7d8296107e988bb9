// Any bytes as TEXT.RSC: an accepted file's records lie inside it in
// ascending id order, each is found by its id, and converts to UTF-8.
#include "gamedata/textrsc.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    u8 *copy = (u8 *)malloc(size ? size : 1);
    if (size) memcpy(copy, data, size);
    Arena arena;
    arena_init(&arena, 4096);
    TextResource res;
    Status st = textrsc_parse(copy, size, &arena, &res);
    if (st == STATUS_OK) {
        for (u32 i = 0; i < res.count; i++) {
            const TextRecord *r = &res.records[i];
            if (r->data < copy || r->length > size || r->data + r->length > copy + size) abort();
            if (i > 0 && r->id <= res.records[i - 1].id) abort();
            if (textrsc_find(&res, r->id) != r) abort();
            char *text = textrsc_to_utf8(&res, r, &arena);
            if (!text || strlen(text) > r->length * 4) abort();
        }
    } else if (res.records || res.count) {
        abort();
    }
    arena_free(&arena);
    free(copy);
    return 0;
}
