// Any bytes as INI text: the parse must end cleanly, and a document it
// accepts must hold what the syntax promises.
#include "core/ini.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    // A copy of exactly the input's size, so reading one byte past it is caught.
    char *text = (char *)malloc(size ? size : 1);
    if (size) memcpy(text, data, size);
    Arena arena;
    arena_init(&arena, 4096);
    IniDocument doc;
    u32 line = 0;
    Status st = ini_parse(text, size, &arena, &doc, &line);
    if (st == STATUS_OK) {
        if (doc.section_count < 1 || doc.sections[0].line != 0 || line != 0) abort();
        for (u32 i = 0; i < doc.section_count; i++) {
            const IniSection *s = &doc.sections[i];
            for (u32 k = 0; k < s->key_count; k++) {
                const IniKey *key = &s->keys[k];
                if (key->line < 1 || key->name[0] == 0) abort();
                if (ini_section_get(s, key->name) == nullptr) abort();
            }
        }
    } else if (line == 0 || doc.sections != nullptr) {
        abort();
    }
    arena_free(&arena);
    free(text);
    return 0;
}
