// A small monster world built in the test: a collision level of boxes, a
// level file with spawn flats, a hand-made creature table, the player's
// body, character and items, and the monster system driven frame by frame
// through the combat pass as play drives it.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "item_fixture.h"
#include "kv6_writer.h"
#include "world/monsters.h"
#include "world_fixture.h"

// A creature table whose kinds all share one line of stats, kind k with
// health `health` and a little more skill per kind.
inline CreatureTable test_creatures(i32 health = 30)
{
    CreatureTable t{};
    for (u32 k = 0; k < GX_CREATURE_KINDS; k++) {
        CreatureKind &c = t.kinds[k];
        snprintf(c.name, sizeof c.name, "Beast%u", k);
        for (i32 a = 0; a < 8; a++) c.stats[a] = 50;
        c.values[0] = 40;      // skill
        c.values[1] = health;  // health
        c.values[2] = 0;       // spell points
        c.values[3] = 1;       // level
        c.values[4] = 0;       // armour
        c.value124 = 40;       // weight
        i32 lo = 2, hi = 4;
        memcpy(c.block126 + 12, &lo, 4);
        memcpy(c.block126 + 16, &hi, 4);
    }
    for (u32 i = 0; i < GX_CREATURE_SMALL_VALUES; i++) t.small_values[i] = (u8)(i % 4);
    for (u32 i = 0; i < GX_CREATURE_IDS; i++) t.ids[i] = 200 + i;
    return t;
}

inline DemoKv6Flat spawn_flat(i32 id, i32 x, i32 y, i32 z, i32 kind_plus_one, std::vector<DemoKv6Logic> more = {})
{
    DemoKv6Flat f{};
    f.id = id;
    f.image = "monster1";
    f.pos[0] = x;
    f.pos[1] = y;
    f.pos[2] = z;
    if (kind_plus_one >= 0) {
        std::vector<i32> v(SPAWN_VALUES, 0);
        v[0] = kind_plus_one;
        f.logic.push_back(kv6_stru(106, v));
    }
    for (DemoKv6Logic &l : more) f.logic.push_back(l);
    return f;
}

// A loot line: a plain item of a base held by the spawn point.
inline DemoKv6Logic loot(u32 base)
{
    return kv6_stru(116, {(i32)ITEM_SPEC_NONE, (i32)base, 0, 0});
}

struct MonsterWorld {
    Arena arena;
    TestLevel geometry;
    CollisionWorld collision{};
    DemoKv6Level file{};
    LevelFile level{};
    std::vector<u8> level_bytes;
    MonsterSystem ms{};
    CreatureTable table = test_creatures();
    ItemFixture items_catalog;
    ItemStore items{};
    Character character{};
    Body player{};
    RngState rng = 12345;
    u32 now = 1000;
    MonsterContext ctx{};
    std::vector<NavNode> nodes;
    std::vector<std::vector<NavLink>> links;
    std::vector<i32> sounds;
    std::vector<std::string> messages;

    MonsterWorld() { arena_init(&arena, 0); }
    ~MonsterWorld()
    {
        monsters_free(&ms);
        item_store_free(&items);
        arena_free(&arena);
    }

    static void hook_sound(void *user, i32 sound, u32, const f32 *)
    {
        ((MonsterWorld *)user)->sounds.push_back(sound);
    }
    static const char *hook_text(void *, i32 n)
    {
        return n == MESSAGE_NO_EFFECT - 1 ? "%s was killed." : n == 115 ? "%s was killed." : "A message.";
    }
    static void hook_post(void *user, const char *text) { ((MonsterWorld *)user)->messages.push_back(text); }

    // A node of the navigation graph with links (target, cost) both ways.
    u32 node(f32 x, f32 y, f32 z)
    {
        NavNode n{};
        n.x = x;
        n.y = y;
        n.z = z;
        nodes.push_back(n);
        links.emplace_back();
        return (u32)nodes.size() - 1;
    }
    void link(u32 a, u32 b, u16 cost)
    {
        links[a].push_back({cost, (u16)b});
        links[b].push_back({cost, (u16)a});
    }

    // Builds everything and enters the level: the monsters spawn.
    void start(const f32 player_at[3], f32 yaw = 0, bool with_graph = false, u8 enabled = 1)
    {
        ASSERT_EQ(geometry.build(&arena, &collision), STATUS_OK);
        level_bytes = kv6_write_level(file);
        ASSERT_EQ(kv6_parse_level(level_bytes.data(), level_bytes.size(), &arena, &level), STATUS_OK);
        monsters_load_tables(&ms, &table, enabled);
        player_reset_defaults(&character);
        character.health = character.health_max = 10000;
        body_init(&player, player_at, yaw);
        player.on_ground = 1;
        items.grid_cell_size = 256;
        ctx.items = &items;
        ctx.catalog = &items_catalog.catalog;
        ctx.character = &character;
        ctx.body = &player;
        ctx.yaw = yaw;
        ctx.collision = &collision;
        ctx.level = &level;
        ctx.rng = &rng;
        ctx.now = now;
        ctx.stage = 1;
        ctx.sight = 1500;
        ctx.cell_size = 256;
        ctx.hooks = MonsterHooks{this, hook_text, hook_post, hook_sound};
        monsters_level_start(&ms, &ctx, nullptr, &arena, true);
        if (with_graph) {
            for (size_t i = 0; i < nodes.size(); i++) {
                nodes[i].link_count = (u8)links[i].size();
                nodes[i].links = links[i].data();
            }
            ms.nav = NavGraph{nodes.data(), (u32)nodes.size()};
            ms.nav_loaded = 1;
        }
    }
    void wield(const char *list)
    {
        u8 limits[3] = {0, 255, 255};
        item_give_list(&items, &items_catalog.catalog, list, limits, &rng);
    }
    // One 20 ms frame of the combat pass; whether items were dropped.
    bool frame(bool attack = false, u32 dt = 20)
    {
        now += dt;
        ctx.now = now;
        return combat_frame(&ms, &ctx, attack, dt);
    }
    f32 distance_to_player(u32 m) const
    {
        f32 dx = ms.monsters[m].body.x - player.x, dz = ms.monsters[m].body.z - player.z;
        return sqrtf(dx * dx + dz * dz);
    }
    u32 floor_items_of(u16 base, f32 near_x, f32 near_z, f32 within) const
    {
        u32 n = 0;
        for (u32 i = 0; i < items.count; i++) {
            const ItemRecord &r = items.records[i];
            if (r.location_kind != ITEM_LOC_FLOOR || r.desc.base != base) continue;
            if (fabsf(r.x - near_x) <= within && fabsf(r.z - near_z) <= within) n++;
        }
        return n;
    }
};
