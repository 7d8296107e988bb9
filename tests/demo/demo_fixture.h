// The generated demo installation as the program reads it: GAME.EXE's item,
// creature and message tables, the class files a new player chooses from,
// and a resource manager over the installation (the monsters' sprites, the
// levels), for tests that check the demo plays through the game's own rules.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arena.h"
#include "fs/vfs.h"
#include "gamedata/creatures.h"
#include "gamedata/gameexe.h"
#include "gamedata/gx_strings.h"
#include "gamedata/item_tables.h"
#include "gamedata/resources.h"
#include "saves/oldsave.h"
#include "support/temp_dir.h"

struct DemoGame {
    std::string exe_bytes;
    Arena arena;
    GameExe exe{};
    ItemTables tables{};
    CreatureTable creatures{};
    MessageTable messages{};
    Vfs vfs{};
    ResourceManager *res = nullptr;
    std::vector<ClassDefinition> classes;

    DemoGame()
    {
        arena_init(&arena, 0);
        vfs_init(&vfs);
    }
    ~DemoGame()
    {
        res_manager_free(res);
        vfs_free(&vfs);
        arena_free(&arena);
    }
    DemoGame(const DemoGame &) = delete;
    DemoGame &operator=(const DemoGame &) = delete;

    // Reads everything; a failure is a test failure.
    void load()
    {
        exe_bytes = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
        const u8 *b = (const u8 *)exe_bytes.data();
        ASSERT_EQ(gx_load_le(b, exe_bytes.size(), &arena, &exe), STATUS_OK);
        ASSERT_EQ(gx_read_item_tables(b, exe_bytes.size(), &tables), STATUS_OK);
        ASSERT_EQ(gx_read_creature_table(b, exe_bytes.size(), &exe, &creatures), STATUS_OK);
        ASSERT_EQ(gx_read_messages(&exe, &arena, &messages), STATUS_OK);
        ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
        ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
        // The class list shows every CLASS%03d.QCL there is.
        for (int n = 0; n < 1000; n++) {
            char name[32];
            snprintf(name, sizeof name, "GAMEDATA/CLASS%03d.QCL", n);
            u8 *data = nullptr;
            u64 length = 0;
            if (vfs_read_all(&vfs, name, &arena, &data, &length) != STATUS_OK) continue;
            ClassDefinition c;
            ASSERT_EQ(oldsave_read_class_file(data, length, &c), STATUS_OK) << name;
            classes.push_back(c);
        }
        ASSERT_FALSE(classes.empty());
    }

    // The creature kinds whose spawn points a demo level holds.
    std::vector<u32> spawned_kinds(const char *level_name)
    {
        std::vector<u32> kinds;
        u8 *bytes = nullptr;
        u64 length = 0;
        EXPECT_EQ(res_read_file(res, level_name, &arena, &bytes, &length), STATUS_OK) << level_name;
        LevelFile level{};
        if (!bytes || kv6_parse_level(bytes, length, &arena, &level) != STATUS_OK) return kinds;
        for (u32 i = 0; i < level.flat_count; i++) {
            ObjectLogic logic{};
            if (kv6_parse_logic(&level.flats[i].raw, &arena, &logic) != STATUS_OK) continue;
            const LogicRecord *spawn = kv6_find_stru(&logic, 106);
            if (spawn && kv6_rawd_int(spawn, 0) >= 1) kinds.push_back((u32)(kv6_rawd_int(spawn, 0) - 1));
        }
        return kinds;
    }
};
