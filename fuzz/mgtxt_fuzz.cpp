// Any bytes as a magic-item text: accepted definitions have terminated names
// and list counts within their arrays, and each id finds a definition.
#include "gamedata/mgtxt.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    char *text = (char *)malloc(size ? size : 1);
    if (size) memcpy(text, data, size);
    Arena arena;
    arena_init(&arena, 4096);
    MagicItemDefs defs;
    Status st = mgtxt_parse(text, size, &arena, &defs);
    if (st == STATUS_OK) {
        for (u32 i = 0; i < defs.count; i++) {
            const MagicItemDef *d = &defs.defs[i];
            if (!memchr(d->name, 0, sizeof d->name) || !memchr(d->quoted_name, 0, sizeof d->quoted_name)) abort();
            if (d->app_count > MGTXT_LIST_MAX || d->adv_count > MGTXT_LIST_MAX) abort();
            const MagicItemDef *found = mgtxt_find(&defs, d->id);
            if (!found || found->id != d->id || found > d) abort();
        }
    } else if (defs.defs || defs.count) {
        abort();
    }
    // The integer reader on the same bytes as one value.
    char *value = (char *)malloc(size + 1);
    if (size) memcpy(value, data, size);
    value[size] = 0;
    i32 v = 0;
    int r = mgtxt_parse_int(value, &v);
    if (r < -1 || r > 1 || (r != 1 && v != 0)) abort();
    free(value);
    arena_free(&arena);
    free(text);
    return 0;
}
