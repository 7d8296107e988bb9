// The demo installation as one world: read with the game's own readers,
// every level it lists is reached on foot from a new game's first level
// through the doors into other levels, every door leads to a listed level
// and an arrival point it has, and no level object is a sigil barrier by
// accident.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/strings.h"
#include "fs/vfs.h"
#include "gamedata/kv6.h"
#include "gamedata/levels_txt.h"
#include "gamedata/resources.h"
#include "world/stage.h"

namespace {

constexpr i32 STRU_DOOR_TARGET = 100;

struct Door {
    std::string level;
    i32 arrival;
};

// What the world needs to know of one level.
struct DemoLevel {
    std::vector<Door> doors;
    u32 arrivals = 0;
    std::vector<std::string> sigil_objects;
};

std::string lower(const std::string &s)
{
    std::string out = s;
    for (char &c : out) c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    return out;
}

// A door target names a level with or without ".kv6", as the Use action
// reads it.
std::string level_file(const char *name)
{
    std::string n = lower(name);
    return n.size() >= 4 && n.compare(n.size() - 4, 4, ".kv6") == 0 ? n : n + ".kv6";
}

struct DemoWorld : ::testing::Test {
    Vfs vfs;
    ResourceManager *res = nullptr;
    Arena arena;
    LevelsTxt list{};
    std::map<std::string, DemoLevel> levels;

    void SetUp() override
    {
        vfs_init(&vfs);
        arena_init(&arena, 0);
        ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
        ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
        u8 *text = nullptr;
        u64 length = 0;
        ASSERT_EQ(vfs_read_all(&vfs, "GAMEDATA/LEVELS.TXT", &arena, &text, &length), STATUS_OK);
        ASSERT_EQ(levels_txt_parse((const char *)text, length, &arena, &list), STATUS_OK);
        for (u32 i = 0; i < list.count; i++) ASSERT_NO_FATAL_FAILURE(read_level(list.entries[i].file));
    }
    void TearDown() override
    {
        if (res) res_manager_free(res);
        arena_free(&arena);
        vfs_free(&vfs);
    }

    void read_level(const char *file)
    {
        u8 *bytes = nullptr;
        u64 length = 0;
        ASSERT_EQ(res_read_file(res, file, &arena, &bytes, &length), STATUS_OK) << file;
        LevelFile level;
        ASSERT_EQ(kv6_parse_level(bytes, length, &arena, &level), STATUS_OK) << file;
        DemoLevel &out = levels[lower(file)];
        out.arrivals = level.view_count;
        for (u32 i = 0; i < level.object_count; i++) {
            u32 m = level.objects[i].model_index;
            std::string model = m < level.model_name_count && level.model_names[m] ? level.model_names[m] : "";
            u8 letter;
            if (special_sigil_name(model.c_str(), &letter)) out.sigil_objects.push_back(model);
            ObjectLogic logic;
            ASSERT_EQ(kv6_parse_logic(&level.objects[i].raw, &arena, &logic), STATUS_OK) << file << " object " << i;
            const LogicRecord *door = kv6_find_stru(&logic, STRU_DOOR_TARGET);
            if (door && door->length > 17) {
                std::string name((const char *)door->data, strnlen((const char *)door->data, 14));
                i32 arrival;
                memcpy(&arrival, door->data + 14, 4);
                out.doors.push_back({level_file(name.c_str()), arrival});
            }
        }
    }

    // A new game's first level: the first normal level of stage 1.
    std::string first_level() const
    {
        for (u32 i = 0; i < list.count; i++)
            if (list.entries[i].kind[0] == 'N' && levels_txt_music_section(&list.entries[i]) == 1)
                return lower(list.entries[i].file);
        return "l1.kv6";
    }
};

TEST_F(DemoWorld, EveryLevelIsReachedOnFootFromTheFirst)
{
    // Walking: doors into other levels, followed from the first level.
    std::set<std::string> reached;
    std::vector<std::string> todo = {first_level()};
    while (!todo.empty()) {
        std::string at = todo.back();
        todo.pop_back();
        if (!reached.insert(at).second) continue;
        for (const Door &d : levels[at].doors) {
            ASSERT_TRUE(levels.count(d.level)) << at << " has a door to the unlisted " << d.level;
            EXPECT_LT(d.arrival, (i32)levels[d.level].arrivals) << at << " -> " << d.level;
            EXPECT_GE(d.arrival, -1) << at << " -> " << d.level;
            todo.push_back(d.level);
        }
    }
    for (u32 i = 0; i < list.count; i++) EXPECT_TRUE(reached.count(lower(list.entries[i].file))) << list.entries[i].file;
    for (const auto &[name, level] : levels)
        EXPECT_TRUE(level.sigil_objects.empty()) << name << ": " << level.sigil_objects[0] << " is a sigil barrier";
}

}  // namespace
