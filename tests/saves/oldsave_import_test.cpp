// The original game's saves into the staging record: saves written by an
// independent writer (tests/saves/oldsave_writer.py) from the record layout,
// imported and checked field by field, and damaged ones refused at the
// stage that finds the fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kv6_writer.h"
#include "saves/oldsave.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

struct OldSave {
    std::string tree, vars;
};

OldSave write_old_save(const TempDir &dir, const std::string &json)
{
    write_file(dir.file("save.json"), json);
    ProgramResult r = run_program(
        "/usr/bin/python3", {VM_SOURCE_DIR "/tests/saves/oldsave_writer.py", dir.file("save.json"), dir.file("SAVE4")},
        {}, 60);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return {read_file(dir.file("SAVE4/SAVETREE.DAT")), read_file(dir.file("SAVE4/SAVEVARS.DAT"))};
}

// Reads and imports without a level set; the first failing stage's status.
Status import(const OldSave &save, Arena *arena, SaveState *state, const SpellRecord *spells = nullptr)
{
    static OldsaveTree tree;
    static OldsaveVars vars;
    Status st = oldsave_read_tree((const u8 *)save.tree.data(), save.tree.size(), arena, &tree);
    if (st == STATUS_OK) st = oldsave_read_vars((const u8 *)save.vars.data(), save.vars.size(), &vars);
    if (st == STATUS_OK) st = oldsave_import(&tree, &vars, nullptr, spells, arena, state);
    return st;
}

const char *const SAVE = R"({
  "character": {"name": "Wren", "female": 1, "race": 3, "hair": 2, "eyes": 4, "mouth": 1,
    "level": 5, "points": 7, "health": 33, "health_max": 40, "spell_points": 12, "spell_points_max": 20,
    "attributes": [41, 42, 43, 44, 45, 46, 47, 48],
    "skills": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21],
    "skill_uses": [0,0,5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,9],
    "class": "Warden", "position": [1200, -300, 640], "angles": [2000, 3000, 0],
    "hotkeys": [3, 9, 40, 0, 0, 0, 0, 0], "secondary": 80002},
  "spells": [[3, "Spark"], [5, "Mend"]],
  "items": [
    {"id": 80003, "holder": 80004, "base": 7, "condition": 3, "condition_max": 9},
    {"id": 80001, "holder": 50000, "base": 2, "condition": 30, "condition_max": 40, "material": 4,
     "picture": "swordf", "worn": 1},
    {"id": 80002, "holder": 50000, "base": 3, "quantity": -2147483643},
    {"id": 80004, "holder": 50000, "base": 18},
    {"id": 80005, "holder": 12, "base": 31, "material": 77},
    {"id": 80006, "holder": 1, "base": 60, "position": [10, 20, 30]},
    {"id": 80007, "holder": 90001, "base": 5}],
  "objects": [{"kind": 6, "id": 12, "position": [500, 0, 500], "angles": [0, 4095, 0]},
              {"kind": 33, "id": 14, "gone": 1}],
  "creatures": [{"id": 90001, "kind": 3, "position": [800, 0, 900], "angle": 2100, "health": 17, "skill": 6,
                 "summoned": 1, "summoner": 123, "payload": 700},
                {"id": 90002, "kind": 5, "payload": 560, "skill": 8, "summoned": 1, "summoner": 50000},
                {"id": 90003, "kind": -4, "payload": 600}],
  "automap": [0, 41, 1199],
  "globals": [[7001, 5], [7002, -3]],
  "speakers": [[44, [[9, 1], [10, 2]]]]
})";

TEST(OldsaveImport, CharacterItemsMonstersAndStoryComeBackAsWritten)
{
    TempDir dir;
    OldSave save = write_old_save(dir, SAVE);
    Arena arena;
    arena_init(&arena, 0);
    static SaveState s;
    ASSERT_EQ(import(save, &arena, &s), STATUS_OK);

    EXPECT_STREQ(s.player_name, "Wren");
    EXPECT_EQ(s.female, 1);
    EXPECT_EQ(s.race, 3);
    EXPECT_EQ(s.hair, 2);
    EXPECT_EQ(s.eyes, 4);
    EXPECT_EQ(s.mouth, 1);
    EXPECT_STREQ(s.level, "");  // found by its stage when loaded
    EXPECT_EQ(s.level_number, OLDSAVE_LEVEL_NUMBER);
    EXPECT_EQ(s.pos[0], 1200.0f);
    EXPECT_EQ(s.pos[1], -300.0f);
    EXPECT_EQ(s.pos[2], 640.0f);
    EXPECT_EQ(s.yaw, 3000 & 2047);
    EXPECT_EQ(s.pitch, 2000 - 2048);  // bit 10 set: looking down
    const Character &c = s.character;
    EXPECT_EQ(c.level, 5);
    EXPECT_EQ(c.points, 7);
    EXPECT_EQ(c.health, 33);
    EXPECT_EQ(c.health_max, 40);
    EXPECT_EQ(c.spell_points, 12);
    EXPECT_EQ(c.spell_points_max, 20);
    for (u32 i = 0; i < 8; i++) EXPECT_EQ(c.attributes[i], 41 + (i32)i);  // the base values, not the current
    EXPECT_EQ(c.skills[0], 1);
    EXPECT_EQ(c.skills[20], 21);
    EXPECT_EQ(c.skill_uses[2], 5);
    EXPECT_EQ(c.skill_uses[20], 9);
    EXPECT_STREQ(c.class_name, "Warden");
    EXPECT_EQ(c.known_spells, (1u << 2) | (1u << 4));
    EXPECT_STREQ(c.spells[2].name, "Spark");
    // A hot key stays only on a known spell.
    EXPECT_EQ(c.hotkeys[0], 3);
    EXPECT_EQ(c.hotkeys[1], 0);
    EXPECT_EQ(c.hotkeys[2], 0);

    ASSERT_EQ(s.item_count, 7u);
    auto item = [&](u32 id) -> const SaveItem & {
        for (u32 i = 0; i < s.item_count; i++)
            if (s.items[i].id == id) return s.items[i];
        static SaveItem none;
        ADD_FAILURE() << "no item " << id;
        return none;
    };
    const SaveItem &sword = item(80001);
    EXPECT_EQ(sword.where, SAVE_WHERE_CARRIED);
    EXPECT_EQ(sword.level, -1);
    EXPECT_EQ(sword.worn, 1);
    EXPECT_EQ(sword.secondary, 0);
    EXPECT_EQ(sword.desc.base, 2);
    EXPECT_EQ(sword.desc.condition, 30);
    EXPECT_EQ(sword.desc.condition_max, 40);
    EXPECT_EQ(sword.desc.material, 4);
    EXPECT_STREQ(sword.desc.picture, "swordf");
    EXPECT_EQ(item(80002).secondary, 1);
    EXPECT_EQ(item(80002).desc.quantity, 5);  // the top bit is not part of the count
    // Written before its bag, which comes later in the file.
    EXPECT_EQ(item(80003).where, SAVE_WHERE_ITEM);
    EXPECT_EQ(&s.items[item(80003).where_value], &item(80004));
    // The chest's item: held by the level object of id 12.
    EXPECT_EQ(item(80005).where, SAVE_WHERE_OBJECT);
    EXPECT_EQ(item(80005).where_value, 12u);
    EXPECT_EQ(item(80005).desc.number, 77);  // a sigil's number is its material word
    EXPECT_EQ(item(80006).where, SAVE_WHERE_FLOOR);
    EXPECT_EQ(item(80006).desc.base, 0);  // past the item tables
    EXPECT_EQ(item(80006).pos[2], 30.0f);
    EXPECT_EQ(item(80007).where, SAVE_WHERE_MONSTER);
    EXPECT_EQ(s.monsters[item(80007).where_value].spawn_id, 90001u);

    ASSERT_EQ(s.object_count, 2u);
    EXPECT_EQ(s.objects[0].id, 12u);
    EXPECT_EQ(s.objects[0].kind, 0u);
    EXPECT_EQ(s.objects[0].angles[1], 2047);
    EXPECT_EQ(s.objects[0].gone, 0);
    EXPECT_EQ(s.objects[1].kind, 1u);
    EXPECT_EQ(s.objects[1].gone, 1);

    ASSERT_EQ(s.monster_count, 3u);
    const KeptMonster &m = s.monsters[0];
    EXPECT_EQ(m.spawn_id, 90001u);
    EXPECT_EQ(m.kind, 3u);
    EXPECT_EQ(m.x, 800.0f);
    EXPECT_EQ(m.angle, 2100 & 2047);
    EXPECT_EQ(m.health, 17);
    EXPECT_EQ(m.attributes[0], 30);
    EXPECT_EQ(m.skill, 6);
    EXPECT_EQ(m.summoned, 1);
    EXPECT_EQ(m.ally, 0);  // summoned by someone else
    // A payload of 560 bytes ends before the kind but holds the summoner:
    // the player's ally.
    EXPECT_EQ(s.monsters[1].kind, 0u);
    EXPECT_EQ(s.monsters[1].skill, 8);
    EXPECT_EQ(s.monsters[1].ally, 1);
    EXPECT_EQ(s.monsters[2].kind, 0u);  // a negative kind

    EXPECT_EQ(s.level_automap_present, 1);
    EXPECT_EQ(s.table_automap_present, 0);
    EXPECT_EQ(s.level_automap[0] + s.level_automap[41] + s.level_automap[1199], 3);
    EXPECT_EQ(s.level_automap[40], 0);

    ASSERT_EQ(s.story_vars.global_count, 2);
    EXPECT_EQ(s.story_vars.globals[1].hash, 7002);
    EXPECT_EQ(s.story_vars.globals[1].value, -3);
    EXPECT_EQ(s.story_vars.speakers[0].id, 44);
    EXPECT_EQ(s.story_vars.speakers[0].locals[1].hash, 10);
    EXPECT_EQ(s.story_vars.speakers[0].locals[1].value, 2);
    EXPECT_EQ(s.controllers_present, 0);  // no level set: the controllers start as the level begins

    // What the import stages is a save the program's own writer takes.
    char *text = nullptr;
    u64 length = 0;
    EXPECT_EQ(savegame_write(&s, nullptr, &text, &length), STATUS_OK);
    free(text);
    arena_free(&arena);
}

TEST(OldsaveImport, EffectsTakeTheSpellTheyNameOrAreDropped)
{
    TempDir dir;
    OldSave save = write_old_save(dir, R"({"spells": [[5, "Mend"]], "effects": [
      {"spell": "Gloom"},
      {"spell": "Mend", "attributes": [0, 0, 3], "tick_damage": -2, "tick_last": 500, "tick_ms": 250,
       "icon": 7, "until": 90000, "flags": 17, "pools": [1, 2, 3]},
      {"spell": "Spell 9", "icon": 0}]})");
    Arena arena;
    arena_init(&arena, 0);
    static SaveState s;
    ASSERT_EQ(import(save, &arena, &s), STATUS_OK);
    // "Gloom" is no known spell and there is no table: dropped; so is "Spell 9".
    const ActiveEffect &e = s.character.effects[0];
    EXPECT_EQ(e.spell, 5);
    EXPECT_EQ(e.icon, 6);
    EXPECT_EQ(e.until, 90000u);
    EXPECT_EQ(e.flags, 17u);
    EXPECT_EQ(e.tick_damage, -2);
    EXPECT_EQ(e.tick_last, 500u);
    EXPECT_EQ(e.tick_ms, 250u);
    EXPECT_EQ(e.attributes[2], 3);
    EXPECT_EQ(e.pools[2], 3);
    EXPECT_EQ(s.character.effects[1].spell, 0);

    // With the installed table, a spell the character does not know names
    // an effect too.
    SpellRecord table[GX_SPELLS] = {};
    for (u32 i = 0; i < GX_SPELLS; i++) snprintf(table[i].name, sizeof table[i].name, "Spell %u", i + 1);
    ASSERT_EQ(import(save, &arena, &s, table), STATUS_OK);
    EXPECT_EQ(s.character.effects[1].spell, 9);
    EXPECT_EQ(s.character.effects[1].icon, 0);
    arena_free(&arena);
}

// An old save's raw values may lie beyond what a save of ours holds: they
// are brought into range as they are imported, and the import then saves,
// with no spell table (its spells' names are then in no table at all).
TEST(OldsaveImport, ExtremeValuesAreBroughtIntoRangeAndSave)
{
    TempDir dir;
    OldSave save = write_old_save(dir, R"({
      "character": {"name": "Line\nfeed", "level": 150, "health_max": 2000000000, "spell_points_max": 65535,
        "points": -2000000000, "attributes": [5000, 0, 0, 0, 0, 0, 0, -3], "position": [2000000000, 0, -2147483647]},
      "spells": [[3, "Fireball"]],
      "effects": [{"spell": "Fireball", "icon": 200}],
      "items": [{"id": 80001, "holder": 50000, "base": 3, "quantity": 5000000},
                {"id": 80002, "holder": 50000, "base": 3, "quantity": -5},
                {"id": 80003, "holder": 1, "base": 3, "material": 9, "position": [2147483647, 0, 0]},
                {"id": 80004, "holder": 90001, "base": 3}],
      "creatures": [{"id": 90001, "kind": 99, "position": [640, 0, 320]}, {"id": 90002, "kind": 2}]})");
    Arena arena;
    arena_init(&arena, 0);
    static SaveState s;
    ASSERT_EQ(import(save, &arena, &s), STATUS_OK);
    EXPECT_GE(s.level_number, 1u) << "a stage a save can hold";
    EXPECT_STREQ(s.player_name, "Line feed");
    EXPECT_EQ(s.character.level, 100);
    EXPECT_EQ(s.character.attributes[0], 1000);
    EXPECT_EQ(s.character.attributes[7], 0);
    EXPECT_EQ(s.character.effects[0].icon, 26);
    auto item = [&](u32 id) -> const SaveItem & {
        for (u32 i = 0; i < s.item_count; i++)
            if (s.items[i].id == id) return s.items[i];
        static SaveItem none{};
        ADD_FAILURE() << "no item " << id;
        return none;
    };
    EXPECT_EQ(item(80001).desc.quantity, 1000000);
    EXPECT_EQ(item(80002).desc.quantity, 1000000);  // the count without the top bit
    EXPECT_LE(item(80003).pos[0], 1e9f);
    // A creature of no known kind is left out; what it held lies where it stood.
    ASSERT_EQ(s.monster_count, 1u);
    EXPECT_EQ(s.monsters[0].kind, 2u);
    EXPECT_EQ(item(80004).where, SAVE_WHERE_FLOOR);
    EXPECT_FLOAT_EQ(item(80004).pos[0], 640);
    char *text = nullptr;
    u64 length = 0;
    ASSERT_EQ(savegame_write(&s, nullptr, &text, &length), STATUS_OK);
    EXPECT_EQ(savegame_saves_again(text, length, nullptr, nullptr), STATUS_OK);
    free(text);
    arena_free(&arena);
}

TEST(OldsaveImport, SpellTableGivesKnownSpellsTheirCostSkill)
{
    TempDir dir;
    OldSave save = write_old_save(dir, R"({"spells": [[2, "Ward"]]})");
    SpellRecord table[GX_SPELLS] = {};
    for (u32 i = 0; i < GX_SPELLS; i++) {
        snprintf(table[i].name, sizeof table[i].name, "Spell %u", i + 1);
        table[i].number = (u8)(i + 1);
        table[i].cost_skill = (i32)i;
    }
    Arena arena;
    arena_init(&arena, 0);
    static SaveState s;
    ASSERT_EQ(import(save, &arena, &s, table), STATUS_OK);
    EXPECT_STREQ(s.character.spells[1].name, "Ward");
    EXPECT_EQ(s.character.spells[1].cost_skill, 1);
    arena_free(&arena);
}

TEST(OldsaveImport, DamagedSavesAreRefusedWhereTheFaultIs)
{
    struct Case {
        const char *damage;
        Status status;
    } cases[] = {
        {"short_vars", STATUS_MALFORMED_DATA},      {"small_header", STATUS_MALFORMED_DATA},
        {"no_character", STATUS_MALFORMED_DATA},    {"character_kind", STATUS_MALFORMED_DATA},
        {"record_too_long", STATUS_MALFORMED_DATA}, {"record_too_short", STATUS_MALFORMED_DATA},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.damage);
        TempDir dir;
        OldSave save = write_old_save(
            dir, std::string(R"({"items": [{"id": 80001}], "damage": ")") + k.damage + "\"}");
        Arena arena;
        arena_init(&arena, 0);
        static SaveState s;
        EXPECT_EQ(import(save, &arena, &s), k.status);
        arena_free(&arena);
    }
}

}  // namespace

namespace {

// Three levels numbered into one id space, as a level set numbers a main
// level and the two its doors lead to.
void three_levels(LevelSet *set, Arena *arena, Controller *controller, ControllerAction *actions)
{
    memset(set, 0, sizeof *set);
    const char *names[3] = {"main.kv6", "cellar.kv6", "shore.kv6"};
    const i32 bases[3] = {0, 150, 290}, largest[3] = {50, 40, 30};
    for (u32 e = 0; e < 3; e++) {
        snprintf(set->entries[e].name, sizeof set->entries[e].name, "%s", names[e]);
        set->entries[e].id_base = bases[e];
        set->entries[e].largest_id = largest[e];
    }
    set->count = 3;
    // The cellar's lift, with its second action running.
    memset(controller, 0, sizeof *controller);
    controller->kind = 0;
    controller->id = 12;
    controller->action_count = 2;
    memset(actions, 0, 2 * sizeof *actions);
    actions[1].running = 1;
    actions[1].start_time = 777;
    actions[1].start_values[0] = -40;
    set->entries[1].controllers.controllers = controller;
    set->entries[1].controllers.count = 1;
    set->entries[1].controllers.actions = actions;
    set->entries[1].controllers.action_count = 2;
    // The cellar's object 12 is a door its level file locks.
    static std::vector<u8> cellar;
    DemoKv6Level level = {};
    level.models = {"door.3d"};
    level.objects.push_back({12, 0, {0, 0, 0}, {0, 0, 0}, 0, {kv6_stru(103, {1})}});
    level.objects.push_back({13, 0, {0, 0, 0}, {0, 0, 0}, 0, {}});
    cellar = kv6_write_level(level);
    ASSERT_EQ(kv6_parse_level(cellar.data(), cellar.size(), arena, &set->entries[1].level), STATUS_OK);
}

TEST(OldsaveImport, ALevelSetPlacesThePlayerAndSortsRecordsIntoTheirLevels)
{
    TempDir dir;
    OldSave save = write_old_save(dir, R"({
      "character": {"name": "Wren", "level_id": 150},
      "items": [{"id": 80001, "holder": 162, "base": 7},
                {"id": 80002, "holder": 1, "base": 8},
                {"id": 80003, "holder": 90001, "base": 9}],
      "objects": [{"kind": 6, "id": 162, "position": [5, 6, 7]},
                  {"kind": 6, "id": 12}, {"kind": 6, "id": 162}, {"kind": 33, "id": 310}],
      "creatures": [{"id": 90001, "holder": 300, "payload": 700}]
    })");
    Arena arena;
    arena_init(&arena, 0);
    static LevelSet set;
    Controller controller;
    ControllerAction actions[2];
    three_levels(&set, &arena, &controller, actions);
    static OldsaveTree tree;
    static OldsaveVars vars;
    ASSERT_EQ(oldsave_read_tree((const u8 *)save.tree.data(), save.tree.size(), &arena, &tree), STATUS_OK);
    ASSERT_EQ(oldsave_read_vars((const u8 *)save.vars.data(), save.vars.size(), &vars), STATUS_OK);
    static SaveState s;
    ASSERT_EQ(oldsave_import(&tree, &vars, &set, nullptr, &arena, &s), STATUS_OK);

    // The player stands in the cellar, an interior of the main level.
    EXPECT_STREQ(s.level, "cellar.kv6");
    EXPECT_STREQ(s.campaign, "main.kv6");
    // The chest of the cellar (global id 162) is its object 12.
    ASSERT_EQ(s.item_count, 3u);
    EXPECT_EQ(s.items[0].where, SAVE_WHERE_OBJECT);
    EXPECT_EQ(s.items[0].where_value, 12u);
    EXPECT_EQ(s.items[0].level, -1);
    // An item on the floor with nothing known above it is the current level's.
    EXPECT_EQ(s.items[1].where, SAVE_WHERE_FLOOR);
    EXPECT_EQ(s.items[1].level, -1);
    // The shore's monster, and what it holds, go with the shore.
    ASSERT_EQ(s.monster_count, 1u);
    i32 shore = s.monsters[0].level;
    ASSERT_GE(shore, 0);
    EXPECT_STREQ(s.other_level_names[shore], "shore.kv6");
    EXPECT_EQ(s.other_level_monsters[shore], 1);
    EXPECT_EQ(s.items[2].where, SAVE_WHERE_MONSTER);
    EXPECT_EQ(s.items[2].level, shore);
    // Objects: the cellar's by their own ids, the main level's as an other
    // level, the shore's flat with the shore.
    ASSERT_EQ(s.object_count, 4u);
    EXPECT_EQ(s.objects[0].id, 12u);
    EXPECT_EQ(s.objects[0].level, -1);
    EXPECT_EQ(s.objects[0].x, 5.0f);
    // The record does not say whether a door is locked: the level file does.
    EXPECT_EQ(s.objects[0].flags, KEPT_OBJECT_LOCKED);
    EXPECT_EQ(s.objects[1].id, 12u);
    EXPECT_EQ(s.objects[1].flags, 0);
    EXPECT_STREQ(s.other_level_names[s.objects[1].level], "main.kv6");
    EXPECT_EQ(s.objects[3].id, 20u);
    EXPECT_EQ(s.objects[3].kind, 1u);
    EXPECT_EQ(s.objects[3].level, shore);
    EXPECT_EQ(s.other_level_count, 2u);
    // The running lift action, and its object marked active.
    EXPECT_EQ(s.controllers_present, 1);
    ASSERT_EQ(s.controller_count, 1u);
    EXPECT_EQ(s.controllers[0].id, 12u);
    EXPECT_EQ(s.controllers[0].action, 1u);
    EXPECT_EQ(s.controllers[0].start_time, 777u);
    EXPECT_EQ(s.controllers[0].start_values[0], -40);
    EXPECT_EQ(s.controllers[0].level, -1);
    EXPECT_EQ(s.objects[0].active, 1);
    EXPECT_EQ(s.objects[1].active, 0);
    // Only the current level's automap can be told from the records: the
    // other levels' areas stay unseen.
    EXPECT_EQ(s.table_automap_present, 0);
    arena_free(&arena);
}

}  // namespace
