// The demo's GAME.EXE tables played through the program's own rules: a new
// character of every class the demo lists swings each weapon quickly
// enough to fight with, a new warden with the long sword beats every
// creature of the den in a fight driven through the combat pass, and every
// message the program shows has words of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "demo_fixture.h"
#include "gamedata/gx_messages.h"
#include "gamedata/model3d.h"
#include "../world/monster_fixture.h"
#include "saves/classdef.h"

namespace {

// The mouse motion that selects a swing sector (the middle of its arc).
void sector_motion(u32 sector, f32 *dx, f32 *dy)
{
    const f32 length = 200;
    i32 a = (i32)sector * 128 + 64;
    bool left = a >= 1024;
    if (left) a = 2047 - a;
    f32 angle = (f32)a * 3.14f / 1024.0f;
    *dx = (left ? -1.0f : 1.0f) * sinf(angle) * length;
    *dy = cosf(angle) * length;
}

// The class's new character in the world, its kit carried, nothing worn.
void make_character(MonsterWorld &w, const ClassDefinition &c, u32 race, u8 limits[3])
{
    ClassKit kit;
    classdef_kit_from_items(&c, &kit);
    classdef_make_character(&c, &kit, race, nullptr, &w.character, &w.items, limits);
    w.items.grid_cell_size = 256;
}

i32 carried_of_base(const ItemStore &items, u16 base)
{
    for (u32 i = 0; i < items.count; i++)
        if (items.records[i].desc.base == base && items.records[i].location_kind == ITEM_LOC_CARRIED) return (i32)i;
    return -1;
}

void wait_idle(MonsterWorld &w)
{
    for (u32 f = 0; f < 500 && !swing_is_idle(&w.ms.swing); f++) w.frame();
}

// The longest swing of a weapon kind over every sector, as the combat pass
// queues it from a mouse motion; 0 when none was queued.
i32 longest_swing(MonsterWorld &w, u16 kind)
{
    item_store_free(&w.items);
    w.items.grid_cell_size = 256;
    ItemDesc weapon;
    item_make(&w.items_catalog.catalog, kind, 1, 0, &w.rng, &weapon);
    i32 at = item_store_add(&w.items, &weapon, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0);
    const u8 any[3] = {0, 255, 255};
    if (at < 0 || item_wear(&w.items, &w.items_catalog.catalog, (u32)at, any, 100) != ITEM_WEAR_OK) return 0;
    w.frame();
    wait_idle(w);
    i32 longest = 0;
    for (u32 s = 0; s < 16; s++) {
        f32 dx, dy;
        sector_motion(s, &dx, &dy);
        combat_swing_motion_add(&w.ms, dx, dy);
        w.frame(true);
        i32 state = w.ms.swing.queued_swing;
        if (state < 0) return 0;
        if (w.ms.swing.power[state] > longest) longest = w.ms.swing.power[state];
        w.frame();
        wait_idle(w);
    }
    return longest;
}

// The weapon kinds swung by hand, and the longest swing a new character
// may have with each: a dagger's, a one-handed weapon's, a two-handed one's.
struct KindLimit {
    u16 kind;
    i32 limit_ms;
};
const KindLimit SWUNG_KINDS[] = {
    {0, 500},   {1, 800},   {2, 800},   {5, 800},   {6, 800},   {11, 800}, {12, 800}, {13, 800},
    {3, 1200},  {4, 1200},  {7, 1200},  {14, 1200},
};

}  // namespace

TEST(DemoGameExe, EveryClassSwingsEveryWeaponQuickly)
{
    DemoGame demo;
    ASSERT_NO_FATAL_FAILURE(demo.load());
    std::string report;
    for (const ClassDefinition &c : demo.classes) {
        for (u32 race = 0; race < CLASS_RACES; race++) {
            MonsterWorld w;
            w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
            w.items_catalog.tables = demo.tables;
            const f32 at[3] = {0, 0, 0};
            w.start(at, 0);
            u8 limits[3];
            make_character(w, c, race, limits);
            EXPECT_EQ(w.character.level, 1) << c.name;
            char line[512];
            int n = snprintf(line, sizeof line, "%s (race %u):", c.name, race);
            for (const KindLimit &k : SWUNG_KINDS) {
                i32 ms = longest_swing(w, k.kind);
                EXPECT_GT(ms, 0) << c.name << " kind " << k.kind << ": no swing was queued";
                EXPECT_LE(ms, k.limit_ms) << c.name << " race " << race << ", " << demo.tables.item_types[k.kind].name;
                n += snprintf(line + n, sizeof line - (size_t)n, " %s %d ms,", demo.tables.item_types[k.kind].name, ms);
            }
            if (race == 0) report += std::string(line) + "\n";
        }
    }
    printf("%s", report.c_str());
    RecordProperty("swing_durations", report);
}

// The player faces the monster and swings down at it whenever the weapon
// is ready, as a player would; whether the monster died before the player.
static bool sword_fight(MonsterWorld &w, u32 frames)
{
    for (u32 f = 0; f < frames; f++) {
        const Monster &m = w.ms.monsters[0];
        if (m.dead) return w.ms.death_time == 0;
        if (w.ms.death_time != 0 || w.character.health <= 0) return false;
        w.ctx.yaw = atan2f(m.body.x - w.player.x, m.body.z - w.player.z);
        bool swing = swing_is_idle(&w.ms.swing) && f % 2 == 0;
        if (swing) combat_swing_motion_add(&w.ms, 0, 160);
        w.frame(swing);
    }
    return false;
}

TEST(DemoGameExe, ANewWardenWithTheLongSwordBeatsEveryCreatureOfTheDen)
{
    DemoGame demo;
    ASSERT_NO_FATAL_FAILURE(demo.load());
    const ClassDefinition *warden = nullptr;
    for (const ClassDefinition &c : demo.classes) {
        bool sword = false;
        for (u32 i = 0; i < c.item_count; i++) sword |= c.items[i].base == 2;
        if (sword && !warden) warden = &c;
        if (getenv("ANY_CLASS") && c.name[0] == getenv("ANY_CLASS")[0]) warden = &c;
    }
    ASSERT_NE(warden, nullptr) << "a class starts with the long sword";
    std::vector<u32> kinds = demo.spawned_kinds("l1den.kv6");
    ASSERT_FALSE(kinds.empty()) << "the den has creatures";
    for (u32 kind : kinds) {
        // Several fights, each with its own luck.
        for (RngState seed : {1u, 7u, 99u, 1234u, 40404u, 77777u}) {
            MonsterWorld w;
            w.geometry.box(-2000, 0, -2000, 2000, 16, 2000);
            w.file.flats.push_back(spawn_flat(600, 0, -10, 200, (i32)kind + 1));
            w.table = demo.creatures;
            w.items_catalog.tables = demo.tables;
            w.ctx.resources = demo.res;  // the sprites set the pace of the creature's blows
            w.rng = seed;
            const f32 at[3] = {0, 0, 0};
            w.start(at, 0);
            ASSERT_EQ(w.ms.count, 1u);
            ASSERT_GT(w.ms.kind_images[kind].frames[5], 1u) << "the attack sprite's frames are read";
            u8 limits[3];
            make_character(w, *warden, 0, limits);
            if (getenv("ANY_CLASS")) { ItemDesc d; item_make(&w.items_catalog.catalog, 2, 1, 0, &w.rng, &d); item_store_add(&w.items, &d, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0); limits[0]=0; limits[1]=255; limits[2]=255; }
            i32 sword = carried_of_base(w.items, 2);
            ASSERT_GE(sword, 0);
            ASSERT_EQ(item_wear(&w.items, &w.items_catalog.catalog, (u32)sword, limits, 100), ITEM_WEAR_OK);
            bool won = sword_fight(w, 60 * 50);
            EXPECT_TRUE(won) << warden->name << " against the " << demo.creatures.kinds[kind].name << ", seed " << seed
                             << ": player health " << w.character.health << ", the creature's "
                             << w.ms.monsters[0].health;
            if (seed == 1u)
                printf("%s against the %s: won %d after %.1f s, health %d of %d left\n", warden->name,
                       demo.creatures.kinds[kind].name, won, (w.now - 1000) / 1000.0, w.character.health,
                       w.character.health_max);
        }
    }
}

// The "%s" and "%d" blanks of a text, in order.
static std::string blanks_of(const char *text)
{
    std::string out;
    for (const char *p = text; *p; p++) {
        if (p[0] != '%' || !p[1]) continue;
        if (p[1] == 's' || p[1] == 'd') out += std::string("%") + p[1];
        p++;
    }
    return out;
}

TEST(DemoGameExe, EveryShownMessageHasWordsOfItsOwn)
{
    DemoGame demo;
    ASSERT_NO_FATAL_FAILURE(demo.load());
    u32 shown = 0;
    for (const GxShownMessage &m : GX_SHOWN_MESSAGES) {
        ASSERT_LE(m.first, m.last) << m.shown_for;
        for (i32 n = m.first; n <= m.last; n++, shown++) {
            const char *text = gx_message(&demo.messages, (u32)n);
            EXPECT_GE(strlen(text), 4u) << "message " << n << " (" << m.shown_for << ") has no words: \"" << text << "\"";
            EXPECT_EQ(blanks_of(text), m.fills) << "message " << n << " (" << m.shown_for << "): \"" << text << "\"";
        }
    }
    EXPECT_GT(shown, 0u);
    // No numbered filler anywhere, shown or not.
    for (u32 n = 0; n < demo.messages.count; n++) {
        unsigned number = 0;
        char end = 0;
        const char *text = gx_message(&demo.messages, n);
        EXPECT_FALSE(sscanf(text, "Message %u%c", &number, &end) == 2 && end == '.') << n << ": " << text;
    }
}

// Every item's model, as the program names it from the item tables (a sigil
// stone by its letter), is drawn at one scale in the inventory's list.
TEST(DemoGameExe, EveryItemModelIsAtTheListsScale)
{
    DemoGame demo;
    ASSERT_NO_FATAL_FAILURE(demo.load());
    ASSERT_EQ(gx_read_weapon_models(&demo.exe, &demo.tables), STATUS_OK);
    struct Named {
        u32 type;
        i32 value;
    };
    std::vector<Named> items;
    for (u32 t = 0; t < GX_ITEM_TYPES; t++) items.push_back({t, 0});
    for (i32 v = 9001; v <= 9052; v++) items.push_back({ITEM_BASE_SIGIL, v});
    char dagger_name[GX_NAME_SLOT];
    const Model *dagger = res_get_model(demo.res, gx_item_model_name(&demo.tables, 0, 0, dagger_name));
    ASSERT_NE(dagger, nullptr);
    u32 models = 0;
    for (const Named &item : items) {
        char name[GX_NAME_SLOT];
        if (!gx_item_model_name(&demo.tables, item.type, item.value, name)[0]) continue;
        const Model *model = res_get_model(demo.res, name);
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(model->scale, dagger->scale) << name << " of item type " << item.type << " value " << item.value;
        models++;
    }
    EXPECT_GT(models, 60u);
}
