// The level set's id lookups, apart from its loading so that readers of old
// saves use them without the controllers and the collision world.
#include "world/levelset.h"

i32 level_set_find(const LevelSet *set, i32 id_base)
{
    for (u32 i = 0; i < set->count; i++) {
        if (set->entries[i].id_base == id_base) return (i32)i;
    }
    return -1;
}

i32 level_set_find_id(const LevelSet *set, i32 id, i32 *local_id)
{
    *local_id = 0;
    for (u32 i = 0; i < set->count; i++) {
        const LevelSetEntry *e = &set->entries[i];
        if (e->id_base <= id && (i64)id - e->id_base <= e->largest_id) {
            *local_id = id - e->id_base;
            return (i32)i;
        }
    }
    return -1;
}
