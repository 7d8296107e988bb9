// The --spells list as start-up reads it.
#include "frontend/startup.h"

#include <gtest/gtest.h>

namespace {

u32 bits(std::initializer_list<u32> spells)
{
    u32 m = 0;
    for (u32 n : spells) m |= 1u << (n - 1);
    return m;
}

TEST(StartupSpells, ListsAreReadUpToTheirEndOrAnEmptyItem)
{
    const u32 all = 0x7FFFFFFFu;
    struct Case {
        const char *list;
        u32 mask;
    } cases[] = {
        {"7,,9", bits({7})},  // the empty item ends the list
        {",5", 0},
        {"7,", bits({7})},
        {"3,12,31", bits({3, 12, 31})},
        {"0,32,5,-1", bits({5})},
        {"all,3", all},
        {"3,all", all},
        {"allspells", all},
        {"x,4", bits({4})},  // an item that is no number adds nothing and the list goes on
        {"", 0},
        {nullptr, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(startup_spell_mask(c.list), c.mask) << (c.list ? c.list : "(null)");
}

}  // namespace
