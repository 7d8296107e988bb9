// The demo installation as one world: read with the game's own readers,
// every level it lists is reached on foot from a new game's first level
// through the doors into other levels (and the stage jump once the stage's
// end is reachable), every door leads to a listed level and an arrival
// point it has, and no level object is a sigil barrier by accident.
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
constexpr i32 STRU_LOCKED = 103;
constexpr i32 STRU_ITEM_AT = 105;
constexpr i32 STRU_ITEM_HELD = 116;

struct Door {
    std::string level;
    i32 arrival;
};

// What the world needs to know of one level.
struct DemoLevel {
    std::vector<Door> doors;
    u32 arrivals = 0;
    u32 stage_pieces = 0;  // items of the stage's piece base lying or held here
    u32 door_panels = 0;
    bool locked_object = false;
    bool stage_pad = false;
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

void count_pieces(const ObjectLogic &logic, DemoLevel *out)
{
    for (u32 r = 0; r < logic.stru_count; r++) {
        const LogicRecord *rec = &logic.stru[r];
        if ((rec->id == STRU_ITEM_AT && kv6_rawd_int(rec, 0) == ITEM_BASE_STAGE1_PIECE) ||
            (rec->id == STRU_ITEM_HELD && kv6_rawd_int(rec, 1) == ITEM_BASE_STAGE1_PIECE))
            out->stage_pieces++;
    }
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
            if (ascii_ncasecmp(model.c_str(), "1doorpan", 8) == 0) out.door_panels++;
            StageState stage{1, 0, 1};
            StageEndInfo on{model.c_str(), 0, "", 5};
            if (special_stage_end_reached(&stage, &on)) out.stage_pad = true;
            ObjectLogic logic;
            ASSERT_EQ(kv6_parse_logic(&level.objects[i].raw, &arena, &logic), STATUS_OK) << file << " object " << i;
            const LogicRecord *door = kv6_find_stru(&logic, STRU_DOOR_TARGET);
            if (door && door->length > 17) {
                std::string name((const char *)door->data, strnlen((const char *)door->data, 14));
                i32 arrival;
                memcpy(&arrival, door->data + 14, 4);
                out.doors.push_back({level_file(name.c_str()), arrival});
            }
            if (kv6_find_stru(&logic, STRU_LOCKED)) out.locked_object = true;
            count_pieces(logic, &out);
        }
        for (u32 i = 0; i < level.flat_count; i++) {
            ObjectLogic logic;
            ASSERT_EQ(kv6_parse_logic(&level.flats[i].raw, &arena, &logic), STATUS_OK) << file << " flat " << i;
            count_pieces(logic, &out);  // a monster's loot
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
    std::string first_of_stage(u32 stage) const
    {
        for (u32 i = 0; i < list.count; i++)
            if (list.entries[i].kind[0] == 'N' && levels_txt_music_section(&list.entries[i]) == stage)
                return lower(list.entries[i].file);
        return "";
    }
};

TEST_F(DemoWorld, EveryLevelIsReachedFromTheFirstAndTheFirstStageEnds)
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
    // The stage's end: a pad to stand on and five door panels in one
    // level, a counter the pieces go into, five pieces, all found on foot.
    // The counter's level has no panels: once it is full, standing in a
    // level whose panels are all shut would end the game.
    std::string ending;
    u32 pieces = 0;
    bool counter = false;
    for (const std::string &l : reached) {
        const DemoLevel &d = levels[l];
        pieces += d.stage_pieces;
        if (d.locked_object) {
            counter = true;
            EXPECT_EQ(d.door_panels, 0u) << l;
        }
        if (d.stage_pad && d.door_panels >= 5) ending = l;
    }
    ASSERT_FALSE(ending.empty()) << "no level ends the first stage";
    EXPECT_TRUE(counter) << "no counter takes the pieces";
    EXPECT_GE(pieces, 5u) << "the counter needs five pieces";
    // The stage jump leads on to the next stage's first level.
    std::string next = first_of_stage(2);
    ASSERT_FALSE(next.empty());
    reached.insert(next);
    for (u32 i = 0; i < list.count; i++) EXPECT_TRUE(reached.count(lower(list.entries[i].file))) << list.entries[i].file;
    for (const auto &[name, level] : levels)
        EXPECT_TRUE(level.sigil_objects.empty()) << name << ": " << level.sigil_objects[0] << " is a sigil barrier";
}

}  // namespace
