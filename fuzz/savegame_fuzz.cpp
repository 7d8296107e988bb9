// Any bytes as a saved game: the strict read must end cleanly, and a state
// it accepts must write and read back to the very same text.
#include "saves/savegame.h"

#include <cstdlib>
#include <cstring>

static SaveState g_first;
static SaveState g_second;

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    char *text = (char *)malloc(size ? size : 1);
    if (size) memcpy(text, data, size);
    Arena arena;
    arena_init(&arena, 4096);
    char error[SAVE_ERROR_SIZE];
    Status st = savegame_read(text, size, nullptr, nullptr, &arena, &g_first, error);
    if (st == STATUS_OK) {
        char *once = nullptr;
        u64 once_length = 0;
        if (savegame_write(&g_first, nullptr, &once, &once_length) != STATUS_OK) abort();
        if (savegame_read(once, once_length, nullptr, nullptr, &arena, &g_second, error) != STATUS_OK) abort();
        char *twice = nullptr;
        u64 twice_length = 0;
        if (savegame_write(&g_second, nullptr, &twice, &twice_length) != STATUS_OK) abort();
        if (once_length != twice_length || memcmp(once, twice, once_length) != 0) abort();
        free(once);
        free(twice);
    } else if (st == STATUS_MALFORMED_DATA && (!error[0] || strlen(error) >= SAVE_ERROR_SIZE)) {
        abort();
    }
    arena_free(&arena);
    free(text);
    return 0;
}
