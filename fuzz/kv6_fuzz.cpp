// Level files from anywhere: the parser, then every record's logic and the
// mode filter over whatever parsed.
#include "gamedata/kv6.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    Arena arena;
    arena_init(&arena, 1 << 14);  // small blocks: a fresh megabyte an input is most of the run
    LevelFile level;
    if (kv6_parse_level(data, size, &arena, &level) == STATUS_OK) {
        for (u32 i = 0; i < level.object_count; i++) {
            ObjectLogic logic;
            if (kv6_parse_logic(&level.objects[i].raw, &arena, &logic) == STATUS_OK) {
                kv6_rawd_int(kv6_find_stru(&logic, KV6_STRU_MODE), 3);
                kv6_logic_is_special(&logic);
            }
            Mat3 m;
            kv6_angles_to_matrix(level.objects[i].angles, &m);
        }
        for (u32 i = 0; i < level.flat_count; i++) {
            ObjectLogic logic;
            kv6_parse_logic(&level.flats[i].raw, &arena, &logic);
        }
        kv6_filter_by_mode(&level, (i32)(size & 1));
    }
    arena_free(&arena);
    return 0;
}
