// Any bytes as a class file: a read either fails with the class cleared or
// gives a class within its limits, which writes and reads back the same and
// is applied to a character without overflowing, every figure within what
// the editor could give.
#include <cstdlib>
#include <cstring>

#include "saves/classdef.h"
#include "saves/oldsave.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    ClassDefinition c;
    if (oldsave_read_class_file(data, size, &c) != STATUS_OK) {
        static const ClassDefinition zero{};
        if (memcmp(&c, &zero, sizeof c) != 0) abort();
        return 0;
    }
    if (c.spell_count > CLASS_MAX_SPELLS || c.item_count > CLASS_MAX_ITEMS || c.level < 1) abort();
    if (!memchr(c.name, 0, sizeof c.name)) abort();
    ClassFileContent f{};
    f.class_def = &c;
    u8 *buf = nullptr;
    u64 len = 0;
    if (oldsave_write_class_file(&f, &buf, &len) != STATUS_OK) abort();
    ClassDefinition back;
    if (oldsave_read_class_file(buf, len, &back) != STATUS_OK) abort();
    if (strcmp(back.name, c.name) != 0 || back.health != c.health || back.magery != c.magery ||
        memcmp(back.skills, c.skills, sizeof c.skills) != 0 ||
        memcmp(back.class_skills, c.class_skills, sizeof c.class_skills) != 0)
        abort();
    free(buf);
    Character ch;
    u8 limits[3];
    classdef_apply(&c, (u32)c.extra % 7, &ch, limits);
    if (ch.health < 50 || ch.health > 200 || ch.spell_points_max < 10 || ch.spell_points_max > 75 * 3 ||
        limits[1] > 3 || limits[2] > 9)
        abort();
    for (i32 s : ch.skills)
        if (s < 5 || s > 60 + 15) abort();
    ClassDefinition bounded = c;
    classdef_clamp_to_bounds(&bounded);
    if (classdef_out_of_bounds(&bounded)) abort();
    return 0;
}
