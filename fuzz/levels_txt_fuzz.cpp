// Level lists from anywhere, and the music section of every entry.
#include "gamedata/levels_txt.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    Arena arena;
    arena_init(&arena, 1 << 14);  // small blocks: a fresh megabyte an input is most of the run
    LevelsTxt list;
    if (levels_txt_parse((const char *)data, size, &arena, &list) == STATUS_OK) {
        for (u32 i = 0; i < list.count; i++) levels_txt_music_section(&list.entries[i]);
    }
    arena_free(&arena);
    return 0;
}
