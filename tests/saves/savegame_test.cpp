/*
 * Checks that a SaveState survives being written as text and read back, and that the reader and
 * the writer refuse bad input. The round trips start from fill_full, which loads a Fixture with
 * long strings and extreme values; savegame_write turns it into a Text, and ReadFixture::read
 * parses that into a second state to compare. Tests of single rules build their text by hand,
 * often from MINIMAL, and add the last line with closed. Item and creature names come through
 * LOOKUPS from two static tables that outlive a test, so a test that looks for a certain name
 * fills them first.
 */
#include "saves/savegame.h"

#include "saves/kvs_local.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Owns the buffer savegame_write hands out and releases it with free, so data must come from
// malloc or be null. A copy would leave two owners of one buffer; each write therefore gets a Text
// of its own.
struct Text {
    char *data = nullptr;
    u64 length = 0;
    ~Text() { free(data); }
    // Takes the length from the writer, not from a terminator. A null data is replaced by an empty
    // literal, which works as long as length is 0 too.
    std::string str() const { return std::string(data ? data : "", (size_t)length); }
};

// A SaveState on the heap with arrays the test owns.
struct Fixture {
    std::unique_ptr<SaveState> state{new SaveState()};
    std::vector<SaveItem> items;
    std::vector<KeptMonster> monsters;
    std::vector<KeptObject> objects;
    std::vector<KeptController> controllers;
    // Points the state at the vectors' storage and copies their sizes. It must run after the last
    // push_back, since growth can move the storage and leaves the counts behind. Changing an
    // element in place afterwards needs no second call, which the tests that spoil one item rely
    // on.
    void attach()
    {
        state->items = items.data();
        state->item_count = (u32)items.size();
        state->monsters = monsters.data();
        state->monster_count = (u32)monsters.size();
        state->objects = objects.data();
        state->object_count = (u32)objects.size();
        state->controllers = controllers.data();
        state->controller_count = (u32)controllers.size();
    }
};

// Repeats pattern until size - 1 characters are set, then ends them with a zero, so the field is
// as long as it can be. The pattern must not be empty, since its length is the divisor, and size
// must be at least 1. With size 8, "lvl" gives "lvllvll".
void fill_name(char *out, u32 size, const char *pattern)
{
    for (u32 i = 0; i + 1 < size; i++) out[i] = pattern[i % strlen(pattern)];
    out[size - 1] = 0;
}

// Keeps the names of whichever test filled it last. Lookups by number work even while the names
// are still empty.
static ItemType g_bases[SAVE_ITEM_BASES];
static CreatureKind g_creatures[SAVE_CREATURE_KINDS];
// The ignored first parameter is there to fit the callback type in SaveLookups. A number past the
// table gives null, not a pointer outside it.
const ItemType *base_cb(void *, u32 n) { return n < SAVE_ITEM_BASES ? &g_bases[n] : nullptr; }
const CreatureKind *creature_cb(void *, u32 n) { return n < SAVE_CREATURE_KINDS ? &g_creatures[n] : nullptr; }
const SaveLookups LOOKUPS = {base_cb, creature_cb, nullptr, nullptr};

// Every array at its limit, every string at its length, every location kind.
void fill_full(Fixture &f)
{
    // The line break in each name, like the TAB in the spells' names below, has to come out as a
    // blank. Otherwise the comment after "base = 35" would spill its number onto a line of its
    // own.
    for (u32 n = 0; n < SAVE_ITEM_BASES; n++) snprintf(g_bases[n].name, sizeof g_bases[n].name, "Base\n%u", n);
    for (u32 n = 0; n < SAVE_CREATURE_KINDS; n++) snprintf(g_creatures[n].name, 32, "Beast %u", n);
    SaveState *s = f.state.get();
    // Runs before the assignments below so that it can't undo them; what they leave out, such as
    // athleticism, keeps the value set here.
    savegame_defaults(s);
    // The strings from here on hold characters the file format gives a meaning, such as #, quotes
    // and backslashes, and blanks at either end. All of them must come back unchanged.
    fill_name(s->save_name, SAVE_NAME_SIZE, " lead# blank\\");
    snprintf(s->level, sizeof s->level, "\"quoted.kv6");
    snprintf(s->campaign, sizeof s->campaign, "trail #x ");
    s->level_number = 99;
    s->clock = 4294967295u;
    fill_name(s->player_name, SAVE_PLAYER_NAME_SIZE, "Ana\\Bel#");
    s->female = 1;
    s->race = 5;
    s->hair = 255;
    s->eyes = 3;
    s->mouth = 0;
    Character *c = &s->character;
    for (u32 i = 0; i < SAVE_ATTRIBUTES; i++) c->attributes[i] = (i32)(i * 140);
    for (u32 i = 0; i < SAVE_SKILLS; i++) {
        c->skills[i] = (i32)(1000 - i);
        // With 21 skills the last count is 20 * 1000 = 20000, the highest the reader takes; 20001
        // is refused in the damaged-file cases.
        c->skill_uses[i] = (i32)(i * 1000);
    }
    c->points = -1000000;
    c->level = 100;
    c->health = -5;
    c->health_max = 1000000;
    c->spell_points = 65535;
    c->spell_points_max = 65535;
    c->acute_hearing = c->regenerate_sp = c->no_spell_point_potions = 1;
    c->resists = 31;
    c->immune = 255;
    // Bit n - 1 stands for spell n, so these 31 bits make all 31 spells known. The hotkeys below
    // depend on it, because the reader clears a hotkey whose spell isn't known.
    c->known_spells = 0x7fffffffu;
    // Spell numbers start at 1 and the array at 0, so spell 31 is spells[30]. The remainders give
    // that one icon 4, element 1 and detonation 14.
    for (u32 n = 1; n <= GX_SPELLS; n++) {
        SpellRecord *sp = &c->spells[n - 1];
        snprintf(sp->name, sizeof sp->name, "Spell\t%u", n);
        sp->number = (u8)n;
        sp->icon = (u8)(n % 27);
        sp->element = (u8)(n % 5);
        sp->delivery = (u8)((n + 1) % 5);
        sp->detonation = (i32)(n % 17);
        sp->cost_skill = -1;
    }
    for (u32 i = 0; i < SAVE_HOTKEYS; i++) c->hotkeys[i] = (u8)(i * 4);
    for (u32 i = 0; i < SAVE_EFFECTS; i++) {
        ActiveEffect *e = &c->effects[i];
        // Wraps after spell 31: effect 30 has spell 31, and effect 31 has spell 1 again.
        e->spell = (u8)(i % 31 + 1);
        e->icon = 26;
        e->flags = 0x80000000u | i;
        e->until = 4000000000u;
        // The lowest i32, written as a subtraction because 2147483648 doesn't fit an int, so a
        // minus sign in front of it wouldn't give an int either.
        e->tick_damage = -2147483647 - 1;
        e->tick_ms = 250;
        e->tick_last = i;
        for (u32 a = 0; a < SAVE_ATTRIBUTES; a++) e->attributes[a] = (i32)a - 4;
        e->pools[0] = 2147483647;
    }
    c->shield = 7;
    c->confused_until = 1;
    c->anchor_set = 1;
    c->anchor[0] = -7.25f;
    // Has more decimals than the file keeps. It is written as 1234.568, so the round trip compares
    // it with a tolerance.
    c->anchor[1] = 1234.5678f;
    c->anchor[2] = 0.1f;
    c->water_breathing_until = 99;
    fill_name(c->class_name, SAVE_CLASS_SIZE, "Night blade");
    // Eleven slots get skills 10 to 20, the highest index there is, and the twelfth gets -1, which
    // names no skill.
    for (u32 i = 0; i < SAVE_CLASS_SKILLS; i++) c->class_skills[i] = (i8)(i < 11 ? i + 10 : -1);
    c->magery = 100000;
    s->forbidden_weapons = 31;
    s->armour = 0;
    s->material = 9;
    s->pos[0] = 100.0f;
    // Comes back as 0, since the file keeps thousandths. The two texts still agree although the
    // two states differ here.
    s->pos[1] = -0.0002f;
    s->pos[2] = 12.5f;
    s->yaw = 2047;
    s->pitch = -1024;
    s->script_progress = 255;
    s->script_done = 1;
    s->beamed = 1;
    s->captive_at = 123456;
    s->ride = 4000000000u;
    s->other_level_count = SAVE_OTHER_LEVELS;
    for (u32 i = 0; i < SAVE_OTHER_LEVELS; i++) {
        fill_name(s->other_level_names[i], SAVE_NAME_SIZE, "lvl");
        // Two digits and 29 letters make 31 characters, the most that SAVE_NAME_SIZE holds. The
        // digits keep the 32 names distinct, without which the writer refuses the state.
        snprintf(s->other_level_names[i], SAVE_NAME_SIZE, "%02u%s", i, std::string(29, 'k').c_str());
        s->other_level_monsters[i] = i % 2;
    }
    // Monsters: one in the current level and one in each other level.
    for (i32 l = -1; l < (i32)SAVE_OTHER_LEVELS; l++) {
        // Entry l + 1 of the list belongs to level l, where -1 is the current level and 0 to 31
        // index other_level_names. The monster of level 3 is therefore entry 4 with spawn id 504,
        // which one of the items below counts on.
        KeptMonster m = {};
        m.spawn_id = (u32)(500 + (l + 1));
        m.kind = (u32)((l + 1) % 16);
        m.x = (f32)l * 3.333f;
        m.angle = 2047;
        m.health = -3;
        m.health_max = 30;
        for (u32 a = 0; a < SAVE_ATTRIBUTES; a++) m.attributes[a] = (i32)a;
        m.flags = 0xdeadbeefu;
        m.state = 31;
        m.greeted = m.ally = 1;
        m.level = l;
        f.monsters.push_back(m);
    }
    // Items in every place: carried and worn, a bag with something nested, a
    // chest's, a floor one, one a monster of the current and of a kept level
    // holds, one nowhere.
    auto item = [&](u32 id, SaveItemWhere where, u32 value, i32 level) {
        SaveItem it = {};
        it.desc.base = (u16)(id % SAVE_ITEM_BASES);
        it.id = id;
        it.where = where;
        // Its meaning depends on where: for an item or a monster it is an index into the fixture's
        // list, for an object it is the object's id.
        it.where_value = value;
        it.level = level;
        it.desc.quantity = 1;
        it.desc.condition = 10;
        it.desc.condition_max = 20;
        f.items.push_back(it);
        // Valid until the next call, since adding an item may move the vector's storage. The code
        // below finishes with each pointer before it adds another item.
        return &f.items.back();
    };
    item(1000000, SAVE_WHERE_CARRIED, 0, -1)->worn = 1;
    SaveItem *bag = item(1000001, SAVE_WHERE_CARRIED, 0, -1);
    bag->secondary = 1;
    bag->desc.material = 65535;
    bag->desc.magic = -9;
    bag->desc.number = 9052;
    bag->desc.quantity = 1000000;
    snprintf(bag->desc.picture, sizeof bag->desc.picture, "#pict\\re");
    // Index 1 is the bag. This item becomes index 2, which the next line names as its container,
    // so the nesting is two deep.
    item(1000002, SAVE_WHERE_ITEM, 1, -1);
    item(1000003, SAVE_WHERE_ITEM, 2, -1);
    // No object in the list has this id, and the reference still has to come back unchanged,
    // unlike one to a missing item or monster.
    item(77, SAVE_WHERE_OBJECT, 4000000000u, -1);
    SaveItem *floor = item(78, SAVE_WHERE_FLOOR, 0, -1);
    floor->pos[0] = -1e9f;
    floor->pos[1] = 1234.5f;
    floor->pos[2] = 3.0004f;
    item(1000004, SAVE_WHERE_MONSTER, 0, -1);
    // Entry 4 is the monster of level 3, so the item's level agrees with its holder's.
    item(1000005, SAVE_WHERE_MONSTER, 4, 3);
    item(1000006, SAVE_WHERE_NOWHERE, 0, 31);
    for (u32 i = 0; i < 3; i++) {
        // The three objects differ in kind, level and state: the first is locked, the second
        // active, the third gone. A value that lands on the wrong entry therefore shows.
        KeptObject o = {};
        o.id = 10 + i;
        o.kind = i;
        o.active = i == 1;
        o.x = 1.5f;
        o.y = -2.0f;
        o.z = (f32)i;
        o.angles[0] = -2048;
        o.angles[2] = 512;
        o.flags = i == 0 ? KEPT_OBJECT_LOCKED : 0;
        o.usable_again = i == 2 ? 60000 : 0;
        o.gone = i == 2;
        o.level = (i32)i - 1;
        f.objects.push_back(o);
    }
    for (u32 i = 0; i < 2; i++) {
        KeptController k = {};
        k.id = 40 + i;
        k.kind = i;
        k.action = 255;
        k.reversed = (u8)i;
        // The first controller runs and the second is reversed, so swapped flags would be noticed.
        // The one at rest keeps a start time and start values of 0.
        k.running = (u8)(1 - i);
        k.start_time = k.running ? 4294967295u : 0;
        k.start_values[0] = k.running ? -2147483647 - 1 : 0;
        k.level = i ? 31 : -1;
        f.controllers.push_back(k);
    }
    s->controllers_present = 1;
    s->level_automap_present = 1;
    for (u32 i = 0; i < SAVE_AUTOMAP_CELLS; i++) s->level_automap[i] = i % 3 == 0;
    s->table_automap_present = 1;
    for (u32 a = 0; a < SAVE_AUTOMAP_AREAS; a++) {
        // Shifts the pattern by one cell per area so that neighbouring areas differ: area 0 starts
        // with cells 0, 7 and 14, area 1 with cells 6, 13 and 20.
        for (u32 i = 0; i < SAVE_AUTOMAP_CELLS; i++) s->table_automap[a][i] = (i + a) % 7 == 0;
    }
    StoryVars *v = &s->story_vars;
    // The cast keeps the 32 bits, so the first hash is stored as -1, while the file's @ form
    // counts from 0 to 4294967295. The hashes must all differ, or the writer refuses the state.
    for (u32 i = 0; i < SAVE_VARIABLES; i++) v->globals[i] = {(i32)(4294967295u - i), (i32)i - 128};
    v->global_count = SAVE_VARIABLES;
    for (u32 i = 0; i < SAVE_SPEAKERS; i++) {
        v->speakers[i].id = (i32)(4294967295u - i);
        for (u32 k = 0; k < SAVE_SPEAKER_VARIABLES; k++) v->speakers[i].locals[k] = {(i32)k + 1, -(i32)k};
    }
    for (u32 i = 0; i < SAVE_VISITS; i++) v->visits[i] = (u8)(i * 17);
    for (u32 i = 0; i < SAVE_LEAVING; i++) s->leaving[i] = {4294967295u - i, 4000000000u + i};
    for (u32 i = 0; i < SAVE_SIGILS; i++) {
        s->sigil_ids[i] = 4294967295u - i;
        // Every third sigil gets -1; for the others the level index wraps after 32, so sigil 34
        // gets level 2.
        s->sigil_levels[i] = i % 3 == 0 ? -1 : (i32)(i % SAVE_OTHER_LEVELS);
    }
    s->sigil_count = SAVE_SIGILS;
    f.attach();
}

// Each test gets a fresh arena and state, but the reads within one test share them, so checks on
// the state have to follow the read they are about.
struct ReadFixture : ::testing::Test {
    Arena arena;
    std::unique_ptr<SaveState> state{new SaveState()};
    // Holds the reader's message after a failed read, which is when the tests look at it.
    char error[SAVE_ERROR_SIZE];
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    // With a null spells, a [spell] section starts from defaults and not from a table's record.
    Status read(const std::string &text, const SpellRecord *spells = nullptr)
    {
        return savegame_read(text.data(), text.size(), spells, &LOOKUPS, &arena, state.get(), error);
    }
};

// Ends inside [player], so a bare key added to it is read as one of that section's keys.
const char MINIMAL[] =
    "[save]\nversion = 2\nlevel = l1.kv6\nother_level = l2.kv6 monsters\nlevel_number = 1\n"
    "[player]\nname = Ana\n";

// Adds the line by which the reader tells a whole text from one that was cut short. Without it
// that is the error reported, even when level_number is missing as well.
std::string closed(const std::string &body)
{
    return body + "# end of the saved game\n";
}

}  // namespace

// Three decimals are kept: 1234.5678 goes up to 1234.568, and 3.0004 loses its decimals together
// with the point. 0.0005 rounds away from zero for either sign, and -0.0002 gives 0 without a
// minus.
TEST(SaveFloat, ThousandthsWithoutTrailingZeros)
{
    struct Case {
        f32 x;
        const char *text;
    } cases[] = {{100.0f, "100"}, {0.1f, "0.1"},    {-7.25f, "-7.25"}, {1234.5678f, "1234.568"},
                 {12.5f, "12.5"}, {3.0004f, "3"},   {-0.0002f, "0"},   {0.0005f, "0.001"},
                 {-0.0005f, "-0.001"}, {-1e9f, "-1000000000"}};
    for (const Case &c : cases) {
        char out[32];
        kvs_format_float(c.x, out);
        EXPECT_STREQ(out, c.text) << c.x;
    }
}

// Writes, reads and writes again. Equal texts show that the reader gives back what the writer
// needs to repeat itself; the field checks after that catch a value that both sides drop or
// misplace, which equal texts would hide.
TEST_F(ReadFixture, FullStateIsAFixpoint)
{
    Fixture f;
    fill_full(f);
    Text first;
    ASSERT_EQ(savegame_write(f.state.get(), &LOOKUPS, &first.data, &first.length), STATUS_OK);
    // The spells' names, their comments, come from the installed table.
    ASSERT_EQ(read(first.str(), f.state->character.spells), STATUS_OK) << error;
    Text second;
    ASSERT_EQ(savegame_write(state.get(), &LOOKUPS, &second.data, &second.length), STATUS_OK);
    EXPECT_EQ(first.str(), second.str());

    const SaveState *a = f.state.get();
    const SaveState *b = state.get();
    EXPECT_STREQ(b->save_name, a->save_name);
    EXPECT_STREQ(b->level, a->level);
    EXPECT_STREQ(b->campaign, a->campaign);
    EXPECT_STREQ(b->player_name, a->player_name);
    EXPECT_STREQ(b->character.class_name, a->character.class_name);
    EXPECT_EQ(b->clock, a->clock);
    EXPECT_EQ(b->race, 5);
    EXPECT_EQ(0, memcmp(b->character.skill_uses, a->character.skill_uses, sizeof a->character.skill_uses));
    EXPECT_EQ(0, memcmp(b->character.class_skills, a->character.class_skills, sizeof a->character.class_skills));
    EXPECT_EQ(b->character.known_spells, a->character.known_spells);
    EXPECT_EQ(b->character.spells[30].detonation, a->character.spells[30].detonation);
    EXPECT_EQ(0, memcmp(b->character.effects, a->character.effects, sizeof a->character.effects));
    EXPECT_EQ(b->character.acute_hearing + b->character.regenerate_sp + b->character.no_spell_point_potions, 3);
    EXPECT_EQ(b->character.athleticism, 0);
    EXPECT_NEAR(b->character.anchor[1], 1234.568f, 0.0005f);
    EXPECT_NEAR(b->pos[2], 12.5f, 0.0005f);
    EXPECT_EQ(b->other_level_count, SAVE_OTHER_LEVELS);
    EXPECT_STREQ(b->other_level_names[31], a->other_level_names[31]);
    EXPECT_EQ(b->other_level_monsters[1], 1);
    ASSERT_EQ(b->item_count, a->item_count);
    for (u32 i = 0; i < a->item_count; i++) {
        EXPECT_EQ(b->items[i].where, a->items[i].where) << i;
        // For containers and monsters the file holds ids and the state holds indexes, so equality
        // here shows that the ids were turned back into the same indexes.
        EXPECT_EQ(b->items[i].where_value, a->items[i].where_value) << i;
        EXPECT_EQ(b->items[i].level, a->items[i].level) << i;
    }
    EXPECT_STREQ(b->items[1].desc.picture, "#pict\\re");
    EXPECT_EQ(b->items[1].desc.quantity, 1000000);
    ASSERT_EQ(b->monster_count, a->monster_count);
    EXPECT_EQ(b->monsters[32].level, 31);
    EXPECT_EQ(b->monsters[0].flags, 0xdeadbeefu);
    ASSERT_EQ(b->object_count, 3u);
    EXPECT_EQ(b->objects[0].flags, KEPT_OBJECT_LOCKED);
    EXPECT_EQ(b->objects[2].kind, 2u);
    EXPECT_EQ(b->objects[2].usable_again, 60000u);
    ASSERT_EQ(b->controller_count, 2u);
    EXPECT_EQ(b->controllers[0].start_time, 4294967295u);
    EXPECT_EQ(b->controllers[1].reversed, 1);
    EXPECT_EQ(b->controllers[1].level, 31);
    EXPECT_EQ(b->sigil_count, SAVE_SIGILS);
    EXPECT_EQ(0, memcmp(b->level_automap, a->level_automap, SAVE_AUTOMAP_CELLS));
    EXPECT_EQ(0, memcmp(b->table_automap, a->table_automap, sizeof a->table_automap));
    EXPECT_EQ(b->story_vars.global_count, SAVE_VARIABLES);
    EXPECT_EQ(0, memcmp(&b->story_vars, &a->story_vars, sizeof a->story_vars));
    EXPECT_EQ(0, memcmp(b->leaving, a->leaving, sizeof a->leaving));
    EXPECT_EQ(b->ride, 4000000000u);
}

TEST_F(ReadFixture, WrittenTextNamesItsTablesAndEndsWithItsClosingLine)
{
    Fixture f;
    fill_full(f);
    Text t;
    ASSERT_EQ(savegame_write(f.state.get(), &LOOKUPS, &t.data, &t.length), STATUS_OK);
    std::string s = t.str();
    EXPECT_EQ(s.rfind("# Velmorane saved game (docs/formats/game-save.md)\n", 0), 0u);
    // The closing line is 24 characters with its line break. The 25th is the break before it,
    // which proves that it stands on a line of its own.
    EXPECT_EQ(s.substr(s.size() - 25), "\n# end of the saved game\n");
    // Comments from the game's tables never break a line.
    EXPECT_NE(s.find("base = 35  # Base 35\n"), std::string::npos);
    EXPECT_NE(s.find("number = 2  # Spell 2\n"), std::string::npos);
    EXPECT_NE(s.find("creature = 1  # Beast 1\n"), std::string::npos);
    // References are written as ids: the bag at index 1 appears as 1000001, and below, the monster
    // at index 4 as 504.
    EXPECT_NE(s.find("where = item 1000001\n"), std::string::npos);
    EXPECT_NE(s.find("where = monster 504\n"), std::string::npos);
    // The leading blank and the # survive inside quotes, and each backslash is doubled. The
    // pattern has 13 characters, so 31 of them are two full rounds and " lead".
    EXPECT_NE(s.find("name = \" lead# blank\\\\ lead# blank\\\\ lead\"\n"), std::string::npos);
    // Race 5 is written by its short name, the last of aw, br, no, hi, dk and wd when counted from
    // 0.
    EXPECT_NE(s.find("race = wd"), std::string::npos);
}

TEST_F(ReadFixture, ReadsAnotherWritersLayout)
{
    // Sections out of order, hexadecimal and octal numbers, TABs, names
    // instead of numbers, and a second [save] whose level_number wins.
    std::string text = closed(
        "[player]\nhotkeys = 5\t0 0 0 0 0 0 3\nspell_points = 400\nadvantages =\trunning_fix\n"
        "[save]\nlevel_number = 0x10\nlevel = a.kv6\n"
        "[item]\nwhere = item   0x10\nbase = base 3\nid = 2\n"
        "[spell]\nicon = 4\nnumber = 3\n"
        "[item]\nid = 16\nbase = 010\n"
        "[save]\nlevel_number = 010\n"
        "[variables]\nQuest = 3\n@7 = -1\nquest = 4\n");
    // Sets the names again, because fill_full in an earlier test leaves a line break in them. The
    // text's "base 3" has to match "Base 3" whatever the case of the letters.
    for (u32 n = 0; n < SAVE_ITEM_BASES; n++) snprintf(g_bases[n].name, 32, "Base %u", n);
    ASSERT_EQ(read(text), STATUS_MALFORMED_DATA);
    EXPECT_STREQ(error, "line 4: advantages: no 'running_fix'");
    size_t at = text.find("running_fix");
    // 11 is the length of the word taken out; the rest of the text stays the same for the second
    // read.
    text.replace(at, 11, "athleticism");
    ASSERT_EQ(read(text), STATUS_OK) << error;
    const SaveState *s = state.get();
    // The leading zero makes 010 octal, so 8, and it replaces the 0x10, 16, of the first [save].
    EXPECT_EQ(s->level_number, 8u);
    EXPECT_EQ(s->character.athleticism, 1);
    EXPECT_EQ(s->character.spell_points, 50);  // lowered to the default maximum
    EXPECT_EQ(s->character.hotkeys[0], 0);     // spell 5 is not known
    // Spell 3 is known through its [spell] section, which comes after the hotkeys in the text.
    // Hotkeys therefore can't be judged while their own line is being read.
    EXPECT_EQ(s->character.hotkeys[7], 3);
    EXPECT_EQ(s->character.spells[2].icon, 4);
    EXPECT_EQ(s->character.spells[2].cost_skill, -1);
    ASSERT_EQ(s->item_count, 2u);
    EXPECT_EQ(s->items[0].desc.base, 3);
    EXPECT_EQ(s->items[0].where, SAVE_WHERE_ITEM);
    // The text names id 0x10, which belongs to an item further down. The reference is resolved
    // once that item is known, and id 16 becomes index 1.
    EXPECT_EQ(s->items[0].where_value, 1u);
    EXPECT_EQ(s->items[1].desc.base, 8);
    EXPECT_EQ(s->items[1].where, SAVE_WHERE_CARRIED);
    ASSERT_EQ(s->story_vars.global_count, 2u);  // Quest and quest are one name
    // The later value wins but stays in the first slot, so @7 is still at index 1.
    EXPECT_EQ(s->story_vars.globals[0].value, 4);
    EXPECT_EQ(s->story_vars.globals[1].hash, 7u);
}

// Fields that a [spell] leaves out get defaults when there is no table, here cost 0. With a table
// they come from the record at number - 1, and the file's keys go on top: element 3 is the file's,
// cost 17 and icon 9 are the table's.
TEST_F(ReadFixture, SpellsStartFromTheInstalledTable)
{
    SpellRecord table[GX_SPELLS] = {};
    table[1].cost = 17;
    table[1].icon = 9;
    ASSERT_EQ(read(closed(std::string(MINIMAL) + "[spell]\nnumber = 2\nelement = 3\n")), STATUS_OK) << error;
    EXPECT_EQ(state->character.spells[1].cost, 0);
    ASSERT_EQ(read(closed(std::string(MINIMAL) + "[spell]\nnumber = 2\nelement = 3\n"), table), STATUS_OK);
    EXPECT_EQ(state->character.spells[1].cost, 17);
    EXPECT_EQ(state->character.spells[1].icon, 9);
    EXPECT_EQ(state->character.spells[1].element, 3);
    EXPECT_EQ(state->character.spells[1].number, 2);
    // Bit 1 stands for spell 2. The table's other records don't make their spells known.
    EXPECT_EQ(state->character.known_spells, 2u);
}

// Some cases fix the order of the checks: one text is called cut short without its closing line
// and lacks a level_number with it. A level_number of 0 counts as missing, whereas 100 is out of
// range. An item without an id appears in its message as item 0.
TEST_F(ReadFixture, DamagedFilesFailWithTheirMessage)
{
    // Most cases add to a good save, whose next line is line 8.
    struct Case {
        std::string text;
        // Compared in full. Lines count from 1 over the whole text; for a missing key the message
        // gives the line of the section's heading, which is 8 for the first one after MINIMAL.
        const char *message;
    } cases[] = {
        {"[save]\nlevel = x\n[player]\n", "the file ends before its last line ('# end of the saved game'): it was cut short"},
        {closed("[player]\n"), "no [save] or [player]: not a saved game"},
        {closed("key = 1\n[save]\n"), "no [save] or [player]: not a saved game"},
        {closed("[save\n"), "line 1: not a [section], key = value or # comment"},
        {closed("[save]\nlevel = x\n[player]\n"), "[save] has no level_number"},
        {closed("[save]\nlevel_number = 0\n[player]\n"), "[save] has no level_number"},
        {closed("[save]\nlevel_number = 100\n[player]\n"), "line 2: level_number: '100' isn't a number from 1 to 99"},
        {closed("[save]\nlevel_number = 1\nclock = -1\n[player]\n"),
         "line 3: clock: '-1' isn't a number from 0 to 4294967295"},
        {closed("[save]\nversion = 3\nlevel_number = 1\n[player]\n"), "line 2: version 3 is newer than this game's (2)"},
        {closed("[save]\nlevel_number = 1\nwhen = 1\n[player]\n"), "line 3: no key 'when' in [save]"},
        {closed("[save]\nlevel_number = 1\nname = " + std::string(32, 'n') + "\n[player]\n"),
         "line 3: name: longer than 31 characters"},
        {closed("[save]\nlevel_number = 1\nother_level = a.kv6 monster\n[player]\n"),
         "line 3: other_level: 'monster' after the file isn't 'monsters'"},
        {closed("[save]\nlevel_number = 1\nother_level = " + std::string(48, 'o') + "\n[player]\n"),
         "line 3: other_level: longer than 47 characters"},
        {closed("[save]\nlevel_number = 1\nother_level = a.kv6\nother_level = a.kv6 monsters\n[player]\n"),
         "line 4: other_level: 'a.kv6' is named twice"},
        {closed(MINIMAL + std::string("female = maybe\n")), "line 8: female: 'maybe' isn't yes or no"},
        {closed(MINIMAL + std::string("race = elf\n")),
         "line 8: race: 'elf' isn't aw, br, no, hi, dk, wd or a number from 0 to 5"},
        {closed(MINIMAL + std::string("pos = 1 2\n")), "line 8: pos: expected 3 numbers"},
        {closed(MINIMAL + std::string("pos = 1 2 nan\n")), "line 8: pos: expected 3 numbers"},
        {closed(MINIMAL + std::string("pos = 1,5 2 3\n")), "line 8: pos: expected 3 numbers"},
        {closed(MINIMAL + std::string("skill_uses = 1 2 3\n")), "line 8: skill_uses: expected 21 numbers"},
        {closed(MINIMAL + std::string("skill_uses = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 20001\n")),
         "line 8: skill_uses: 20001 is out of range (0 .. 20000)"},
        {closed(MINIMAL + std::string("class_skills = 0 0 0 0 0 0 0 0 0 0 0 21\n")), "line 8: class_skills: no skill 21"},
        {closed(MINIMAL + std::string("hotkeys = 0 0 0 0 0 0 0 32\n")), "line 8: hotkeys: no spell 32"},
        {closed(MINIMAL + std::string("class = " + std::string(24, 'c') + "\n")),
         "line 8: class: longer than 23 characters"},
        {closed(MINIMAL + std::string("advantages = athleticism " + std::string(40, 'z') + "\n")),
         "line 8: advantages: no 'zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz'"},
        {closed(MINIMAL + std::string("colour = red\n")), "line 8: no key 'colour' in [player]"},
        {closed(MINIMAL + std::string("[spell]\nicon = 1\n")), "[spell] at line 8 has no number"},
        {closed(MINIMAL + std::string("[spell]\nnumber = 32\n")), "line 9: number: '32' isn't a number from 1 to 31"},
        {closed(MINIMAL + std::string("[effect]\nicon = 1\n")), "[effect] at line 8 has no spell"},
        {closed(MINIMAL + std::string("[item]\nid = 3\nwhere = floor\n")), "[item] at line 8 has no base"},
        {closed(MINIMAL + std::string("[item]\nbase = Sword\n")), "line 9: base: no item 'Sword'"},
        {closed(MINIMAL + std::string("[item]\nbase = 1\nquantity = 0\n")),
         "line 10: quantity: '0' isn't a number from 1 to 1000000"},
        {closed(MINIMAL + std::string("[item]\nbase = 1\nwhere = pocket\n")),
         "line 10: where: 'pocket' isn't carried, floor, nowhere, item ID, object ID or monster ID"},
        {closed(MINIMAL + std::string("[item]\nbase = 1\nwhere = floor 3\n")), "line 10: where: nothing goes after 'floor'"},
        {closed(MINIMAL + std::string("[item]\nbase = 1\nwhere = item 5\n")), "line 10: item 0 is in item 5, which isn't there"},
        {closed(MINIMAL + std::string("[item]\nid = 9\nbase = 1\nwhere = monster 5\n")),
         "line 11: item 9 is held by monster 5, which isn't there"},
        {closed(MINIMAL + std::string("[item]\nbase = 1\nlevel = l3.kv6\n")),
         "line 10: level: 'l3.kv6' isn't one of [save]'s other_level"},
        {closed(MINIMAL + std::string("[object]\nkind = door\n")), "line 9: kind: 'door' isn't object, flat or light"},
        {closed(MINIMAL + std::string("[controller]\nindex = 256\n")), "line 9: index: '256' isn't a number from 0 to 255"},
        {closed(MINIMAL + std::string("[monster]\ncreature = 16\n")), "line 9: creature: '16' isn't a number from 0 to 15"},
        {closed(MINIMAL + std::string("[sigils]\ngone = 1 x\n")), "line 9: gone: a list of ids"},
        {closed(MINIMAL + std::string("[sigils]\nopen = 1\n")), "line 9: no key 'open' in [sigils]"},
        {closed(MINIMAL + std::string("[automap]\nrow = ...\n")), "[automap] at line 8 has no map"},
        {closed(MINIMAL + std::string("[automap]\nmap = 29\n")), "line 9: map: '29' isn't a number from -1 to 28"},
        {closed(MINIMAL + std::string("[automap]\nmap = 0\nrow = x\n")),
         "line 10: the automap has 30 rows of 40 cells ('x' seen, '.' not)"},
        {closed(MINIMAL + std::string("[dialogue]\nleaving = 1\n")), "line 9: leaving: expected 2 numbers"},
        {closed(MINIMAL + std::string("[variables]\n@x = 1\n")), "line 9: @x: 'x' isn't a number from 0 to 4294967295"},
        {closed(MINIMAL + std::string("[variables]\nq = 2147483648\n")),
         "line 9: q: '2147483648' isn't a number from -2147483648 to 2147483647"},
        {closed(MINIMAL + std::string("[locals]\n@1 = 2\n")), "[locals] at line 8 has no id"},
        {closed(MINIMAL + std::string("[shop]\n")), "line 8: no section [shop]"},
    };
    // The cases share one state and arena, so a failed read has to leave both usable for the next.
    for (const Case &c : cases) {
        EXPECT_EQ(read(c.text), STATUS_MALFORMED_DATA) << c.message;
        EXPECT_STREQ(error, c.message) << c.text;
    }
}

// Repeats a section until it passes a limit. Repeated ids count as well: twelve leaving lines with
// two ids between them exceed 8, and each [locals] takes a place although all have id 7. Nine
// sigil lines of 8 ids make 72, over the limit of 64.
TEST_F(ReadFixture, ElementLimitsFail)
{
    struct Case {
        std::string section;
        u32 times;
        const char *message;
    } cases[] = {
        {"[effect]\nspell = 1\n", SAVE_EFFECTS + 1, "more than 32 effects"},
        {"[dialogue]\nleaving = 1 2\nleaving = 3 4\nleaving = 1 2\nleaving = 3 4\n", 3, "at most 8 speakers leaving"},
        {"[locals]\nid = 1\n@1 = 1\n@2 = 1\n@3 = 1\n@4 = 1\n@5 = 1\n@6 = 1\n@7 = 1\n@8 = 1\n@9 = 1\n", 1,
         "a speaker has at most 8 variables"},
        {"[locals]\nid = 7\n", SAVE_SPEAKERS + 1, "too many [locals]"},
        {"[sigils]\ngone = 1 2 3 4 5 6 7 8\n", 9, "more than 64 sigils"},
    };
    for (const Case &c : cases) {
        std::string text = MINIMAL;
        for (u32 i = 0; i < c.times; i++) text += c.section;
        ASSERT_EQ(read(closed(text)), STATUS_MALFORMED_DATA) << c.message;
        // Compares a part of the message, which leaves open the line it names.
        EXPECT_NE(strstr(error, c.message), nullptr) << error;
    }
    std::string save = "[save]\nlevel_number = 1\n";
    for (u32 i = 0; i <= SAVE_OTHER_LEVELS; i++) save += "other_level = l" + std::to_string(i) + ".kv6\n";
    ASSERT_EQ(read(closed(save + "[player]\n")), STATUS_MALFORMED_DATA);
    EXPECT_STREQ(error, "line 35: more than 32 other levels");
    std::string vars = std::string(MINIMAL) + "[variables]\n";
    for (u32 i = 0; i <= SAVE_VARIABLES; i++) vars += "@" + std::to_string(i + 1) + " = 1\n";
    ASSERT_EQ(read(closed(vars)), STATUS_MALFORMED_DATA);
    EXPECT_STREQ(error, "line 265: more than 256 variables");
}

TEST_F(ReadFixture, CutShortFileNeverLoads)
{
    Fixture f;
    fill_full(f);
    Text t;
    ASSERT_EQ(savegame_write(f.state.get(), &LOOKUPS, &t.data, &t.length), STATUS_OK);
    std::string whole = t.str();
    // The whole text has to load first, so that the failures below can be put down to the cut.
    ASSERT_EQ(read(whole), STATUS_OK);
    // Cut at every section boundary: each would still parse.
    for (size_t at = whole.find("\n\n[", whole.find("[player]")); at != std::string::npos; at = whole.find("\n\n[", at + 1)) {
        // Keeps the first of the two line breaks, so the text ends with a complete line and lacks
        // just the later sections and the closing line.
        EXPECT_EQ(read(whole.substr(0, at + 1)), STATUS_MALFORMED_DATA) << at;
        EXPECT_NE(strstr(error, "cut short"), nullptr);
    }
}

// Spoils one thing per case in a newly built state, so faults don't add up. Several values are one
// step past the allowed range: other levels go from 0 to 31, bases from 0 to 42, yaw up to 2047. A
// blank inside a level's name would make the reader take the rest for the word that may follow the
// file.
TEST(SaveWrite, RefusesWhatTheReaderWouldRefuse)
{
    struct Case {
        const char *what;
        void (*spoil)(Fixture &);
    } cases[] = {
        {"no stage", [](Fixture &f) { f.state->level_number = 0; }},
        {"a stage past 99", [](Fixture &f) { f.state->level_number = 100; }},
        {"a quantity past its limit", [](Fixture &f) { f.items[0].desc.quantity = 1000001; }},
        {"an item of an unnamed level", [](Fixture &f) { f.items[0].level = 32; }},
        {"an other level with a blank", [](Fixture &f) { f.state->other_level_names[3][2] = ' '; }},
        {"two other levels of one name", [](Fixture &f) { strcpy(f.state->other_level_names[3], f.state->other_level_names[4]); }},
        {"a position that is not a number", [](Fixture &f) { f.state->pos[0] = NAN; }},
        {"a base past the tables", [](Fixture &f) { f.items[0].desc.base = 43; }},
        {"a yaw past a turn", [](Fixture &f) { f.state->yaw = 2048; }},
        {"a variable twice", [](Fixture &f) { f.state->story_vars.globals[1].hash = f.state->story_vars.globals[0].hash; }},
    };
    for (const Case &c : cases) {
        Fixture f;
        fill_full(f);
        c.spoil(f);
        Text t;
        EXPECT_EQ(savegame_write(f.state.get(), &LOOKUPS, &t.data, &t.length), STATUS_INVALID_ARGUMENT) << c.what;
        // A refused write hands out no buffer, so the caller has nothing to free.
        EXPECT_EQ(t.data, nullptr) << c.what;
    }
}

// A bad reference doesn't stop the save, unlike the faults in the test above: the item is kept and
// loses its place. Item 7, whose monster exists, shows that a good reference is left alone.
TEST_F(ReadFixture, DanglingReferencesAreWrittenAsNowhere)
{
    Fixture f;
    fill_full(f);
    f.items[2].where_value = 999;      // a container past the items
    f.items[3].where_value = 3;        // inside itself
    f.items[6].where_value = 999;      // a monster past the list
    Text t;
    ASSERT_EQ(savegame_write(f.state.get(), &LOOKUPS, &t.data, &t.length), STATUS_OK);
    ASSERT_EQ(read(t.str()), STATUS_OK) << error;
    EXPECT_EQ(state->items[2].where, SAVE_WHERE_NOWHERE);
    EXPECT_EQ(state->items[3].where, SAVE_WHERE_NOWHERE);
    EXPECT_EQ(state->items[6].where, SAVE_WHERE_NOWHERE);
    EXPECT_EQ(state->items[7].where, SAVE_WHERE_MONSTER);
}
