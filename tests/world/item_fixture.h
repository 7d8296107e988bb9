// A small item catalog built in the test: a few item types with the roles
// the rules give them, weapon kinds with their skills, materials, two
// magic-item definitions and a list of image names.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "world/character.h"
#include "world/items.h"

// The catalog holds pointers into this same object: to its tables, its two definition lists and
// its name pointers. A copy would go on reading the object it was copied from, so a test keeps one
// fixture in place and passes its catalog by address.
struct ItemFixture {
    ItemTables tables{};
    MagicItemDefs general{}, special{};
    std::vector<MagicItemDef> general_defs, special_defs;
    std::vector<std::string> names;
    std::vector<char *> name_ptrs;
    ItemCatalog catalog{};

    // Writes over whatever the row held before, so a later call for the same base wins. The base
    // is used as an index without a check and must be below GX_ITEM_TYPES.
    void type(u32 base, const char *name, const char *model_base, u16 weight, u32 condition = 100, u8 flag = 0)
    {
        ItemType &t = tables.item_types[base];
        snprintf(t.name, sizeof t.name, "%s", name);
        snprintf(t.model_base, sizeof t.model_base, "%s", model_base);
        t.weight = weight;
        t.max_condition = condition;
        t.flag = flag;
        t.model_slot = (u16)base;
    }
    // The new definition may make its vector move while the catalog still has the old address and
    // count, so bind() has to run after the last call.
    void magic(bool special_table, i32 id, const char *name, i32 item_kind)
    {
        MagicItemDef d{};
        snprintf(d.name, sizeof d.name, "%s", name);
        d.id = id;
        d.item = item_kind;
        (special_table ? special_defs : general_defs).push_back(d);
    }
    // Replaces the whole list. The strings are copied first and the pointers then point into the
    // copies, so the caller's list may be a temporary.
    void images(const std::vector<std::string> &list)
    {
        names = list;
        name_ptrs.clear();
        for (std::string &s : names) name_ptrs.push_back(s.data());
        catalog.image_names = name_ptrs.data();
        catalog.image_name_count = (u32)name_ptrs.size();
    }
    void bind()
    {
        general = MagicItemDefs{general_defs.data(), (u32)general_defs.size()};
        special = MagicItemDefs{special_defs.data(), (u32)special_defs.size()};
        catalog.tables = &tables;
        catalog.magic_general = &general;
        catalog.magic_special = &special;
    }

    ItemFixture()
    {
        // Plain rows come first, so that a base without a line of its own below still has a name
        // and a weight.
        for (u32 b = 0; b < GX_ITEM_TYPES; b++) type(b, "Thing", "", 2);
        type(0, "Dagger", "xdagger", 2);
        type(2, "Long Sword", "xlsword", 6);
        type(9, "Long Bow", "xlbow", 4, 3);
        type(15, "Potion", "", 1);
        type(16, "Bag", "", 1, 100, 1);
        type(17, "Chest", "", 20, 100, 1);
        type(19, "Ring", "", 1);
        type(21, "Book", "", 2);
        type(22, "Arrow", "arrow", 0);
        type(24, "Helmet", "helm", 5);
        type(25, "Cuirass", "xbody", 10);
        type(31, "Sigil Stone", "", 1);
        type(32, "Note", "", 0);
        const i32 skills[GX_WEAPON_KINDS] = {14, 14, 15, 15, 17, 17, 18, 18, 19, 19, 19, 16, 18, 14, 15, 16};
        for (u32 k = 0; k < GX_WEAPON_KINDS; k++) tables.weapon_kinds[k].skill = skills[k];
        const char *materials[GX_MATERIALS] = {"Iron", "Steel", "Silver", "Elven", "Dwarven",
                                               "Mithril", "Adamant", "Ebony", "Glass", "Star"};
        for (u32 m = 0; m < GX_MATERIALS; m++) snprintf(tables.material_names[m], 16, "%s", materials[m]);
        magic(false, 3001, "of Flame", 1);
        magic(false, 3002, "of Warding", 0);
        magic(true, 9005, "Sigil E", 0);
        images({"mlsword", "fhelm02", "mhelm01", "mhelm03x", "mcape01", "marrow"});
        bind();
    }
};

// Takes no catalog: the condition is 100 whatever the base, material and magic are 0 and the
// picture is empty.
inline ItemDesc item_of(u16 base, i32 quantity = 1, i32 number = 0)
{
    ItemDesc d{};
    d.base = base;
    d.quantity = quantity;
    d.number = number;
    d.condition = d.condition_max = 100;
    return d;
}
