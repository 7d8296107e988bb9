/*
 * Checks the rules of a character: the defaults, the price and strength of spells, the spell book,
 * using items, spending points at a new level and skills that rise by practice. Most tests take a
 * character from fresh(), change the few fields a rule looks at, call one function and compare the
 * result with figures worked out by hand. The item tests share UseFixture, whose store, character
 * and spell table item_use works on together. Limits get special care: numbers just outside a
 * range, full pools and sums too large for 32 bits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "item_fixture.h"
#include "support/temp_dir.h"
#include "world/effects.h"
#include "world/levelup.h"

static Character fresh()
{
    Character c;
    player_reset_defaults(&c);
    return c;
}

TEST(Character, DefaultsClearEverythingElse)
{
    Character c;
    // Filled with a non-zero byte first, so a field that the reset forgot would keep it and show
    // up below.
    memset(&c, 0x77, sizeof c);
    player_reset_defaults(&c);
    for (i32 a : c.attributes) EXPECT_EQ(a, 50);
    for (i32 s : c.skills) EXPECT_EQ(s, 50);
    for (i8 k : c.class_skills) EXPECT_EQ(k, -1);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.health_max, 50);
    EXPECT_EQ(c.spell_points, 50);
    EXPECT_EQ(c.magery, 256);
    EXPECT_EQ(c.known_spells, 0u);
    EXPECT_EQ(c.skill_uses[20], 0);
    EXPECT_EQ(c.effects[31].until, 0u);
    EXPECT_EQ(c.class_name[0], 0);
}

static SpellRecord spell(i32 base, i32 step, i32 div)
{
    SpellRecord s{};
    s.number = 4;
    s.duration_base = base;
    s.duration_step = step;
    s.duration_level_div = div;
    return s;
}

TEST(Character, SpellDurationNeverWrapsOrGoesNegative)
{
    // The length is base + step x (level / divisor) in units of 5000 ms, the division dropping its
    // remainder: 2 + 1 x (5 / 2) = 4 gives 20000. A base of 0 means no duration whatever the step
    // adds, a negative sum gives 0, and 429497 x 5000 just passes INT32_MAX and is held there.
    struct Case {
        SpellRecord s;
        i32 level;
        u32 ms;
    } cases[] = {
        {spell(0, 5, 1), 10, 0},
        {spell(2, 1, 0), 3, 25000},  // a divisor of 0 counts as 1
        {spell(2, 1, 2), 5, 20000},
        {spell(-10, 1, 1), 3, 0},
        {spell(429497, 0, 1), 1, (u32)INT32_MAX},
        {spell(INT32_MAX, INT32_MAX, 1), INT32_MAX, (u32)INT32_MAX},
        {spell(INT32_MIN, 1, 1), 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spell_duration_ms(&c.s, c.level), c.ms) << c.s.duration_base << " + " << c.level << " x "
                                                          << c.s.duration_step;
}

TEST(Character, SpellMagnitudeDrawsTheStepFirstAndClamps)
{
    SpellRecord s{};
    RngState r = 1234;
    EXPECT_EQ(spell_magnitude(&s, 9, &r), 0);
    EXPECT_EQ(r, 1234u) << "no draw without a magnitude";
    s.magnitude_min = 1;
    s.magnitude_max = 100;
    s.magnitude_step_min = 1000;
    s.magnitude_step_max = 1999;
    s.magnitude_level_div = 3;
    for (u32 seed = 1; seed < 50; seed++) {
        // The same generator state is copied and drawn from by hand. The step comes first and the
        // two ranges don't overlap, so drawing in the other order would give another sum. Level 7
        // over a divisor of 3 counts the step twice.
        RngState a = seed * 2654435761u, copy = a;
        i32 step = rng_range(&copy, 1000, 1999);
        i32 base = rng_range(&copy, 1, 100);
        ASSERT_EQ(spell_magnitude(&s, 7, &a), base + 2 * step);
    }
    s.magnitude_min = s.magnitude_max = INT32_MAX;
    s.magnitude_step_min = s.magnitude_step_max = INT32_MAX;
    s.magnitude_level_div = 1;
    EXPECT_EQ(spell_magnitude(&s, 1000, &r), INT32_MAX);
    s.magnitude_step_min = s.magnitude_step_max = INT32_MIN;
    s.magnitude_min = s.magnitude_max = -5;
    EXPECT_EQ(spell_magnitude(&s, 1000, &r), INT32_MIN);
}

TEST(Character, SpellCostAndDeliveryCycle)
{
    // The figures fit cost x (110 - skill) / 100, scaled by the delivery: 0.8 for 0, 0.9 for 1,
    // 1.2 for 4, and unchanged for 2 or an unknown 9. No spell costs less than 5, even where a
    // skill of 110 or more would bring the price to zero or below.
    struct Cost {
        i32 skill;
        i32 cost;
        u8 delivery;
        i32 want;
    } costs[] = {
        {50, 100, 2, 60}, {50, 100, 0, 48}, {50, 100, 4, 72}, {50, 100, 9, 60},
        {110, 100, 2, 5}, {200, 100, 4, 5}, {0, 3, 2, 5},     {10, 1000, 1, 900},
    };
    for (const Cost &c : costs) {
        SpellRecord s{};
        s.cost = c.cost;
        s.delivery = c.delivery;
        EXPECT_EQ(spell_point_cost(&s, c.skill), c.want) << c.skill << " " << c.cost << " " << (int)c.delivery;
    }
    // Without flags the delivery stays as it is. Otherwise it goes up by one and, from 4 or
    // beyond, wraps to 1 if flag 1 is set and to 0 if just flag 2 is.
    struct Next {
        u8 flags;
        i32 from;
        i32 to;
    } next[] = {
        {0, 3, 3}, {0, 4, 4}, {1, 4, 1}, {1, 0, 1}, {1, 2, 3}, {2, 4, 0}, {2, 3, 4}, {2, 260, 0}, {3, 9, 1},
    };
    for (const Next &n : next) {
        SpellRecord s{};
        s.delivery_flags = n.flags;
        EXPECT_EQ(spell_delivery_next(&s, n.from), n.to) << (int)n.flags << " from " << n.from;
    }
}

// Spell n takes slot n - 1 and bit n - 1 of known_spells, so 31 sets bit 30. A refused spell
// leaves the book untouched: the name stored first stays.
TEST(Character, SpellbookAddRefusesZeroThirtyTwoAndKnown)
{
    Character c = fresh();
    SpellRecord s{};
    snprintf(s.name, sizeof s.name, "Light");
    for (u8 n : {0, 32, 200}) {
        s.number = n;
        EXPECT_EQ(spellbook_add(&c, &s), 0) << (int)n;
    }
    EXPECT_EQ(c.known_spells, 0u);
    s.number = 31;
    EXPECT_EQ(spellbook_add(&c, &s), 1);
    EXPECT_EQ(c.known_spells, 1u << 30);
    EXPECT_STREQ(c.spells[30].name, "Light");
    snprintf(s.name, sizeof s.name, "Other");
    EXPECT_EQ(spellbook_add(&c, &s), 0);
    EXPECT_STREQ(c.spells[30].name, "Light");
}

TEST(Character, RestorePercentClamps)
{
    struct Case {
        u8 sp;
        i32 from, percent, to, change;
    } cases[] = {{0, 10, 50, 35, 25}, {0, 40, 100, 50, 10}, {1, 20, -200, 0, -20}, {1, 0, 3, 1, 1}};
    for (const Case &k : cases) {
        Character c = fresh();
        (k.sp ? c.spell_points : c.health) = k.from;
        EXPECT_EQ(character_restore_percent(&c, k.sp, k.percent), k.change);
        EXPECT_EQ(k.sp ? c.spell_points : c.health, k.to);
        EXPECT_EQ(k.sp ? c.health : c.spell_points, 50) << "the other pool stays";
    }
}

struct UseFixture : ::testing::Test {
    ItemFixture f;
    ItemStore s{};
    Character c = fresh();
    SpellRecord spells[GX_SPELLS]{};
    void SetUp() override
    {
        for (u32 i = 0; i < GX_SPELLS; i++) {
            // Numbers start at 1, so spell n sits at index n - 1.
            spells[i].number = (u8)(i + 1);
            snprintf(spells[i].name, sizeof spells[i].name, "Spell %u", i + 1);
        }
    }
    void TearDown() override { item_store_free(&s); }
    // Returns the item's index in the store, which the tests use to look at its record after
    // item_use.
    i32 add(u16 base, i32 number, i32 quantity = 1)
    {
        ItemDesc d = item_of(base, quantity, number);
        return item_store_add(&s, &d, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0);
    }
};

// The use is spent even when it achieves nothing: at full points, for a class potions don't work
// on, or for a number that is no spell. The last one of a stack is not erased; its record moves to
// ITEM_LOC_NOWHERE, so the index stays good for checking.
TEST_F(UseFixture, NumberedItemsAlwaysSpendOneUse)
{
    struct Case {
        const char *what;
        i32 number;
        i32 quantity;
        u8 no_potions;
        i32 sp_before;
        i32 message;
        i32 cast;
        i32 quantity_after;  // -1 gone
        i32 sp_after;
    } cases[] = {
        {"spell points restored", 40, 1, 0, 10, 247, 0, -1, 50},
        {"spell points full", 40, 3, 0, 50, 246, 0, 2, 50},
        {"potions do nothing to this class", 40, 0, 1, 10, 245, 0, -1, 10},
        {"a spell", 5, 2, 0, 50, 433, 5, 1, 50},
        {"not a spell", 33, 1, 0, 50, 433, 0, -1, 50},
    };
    for (const Case &k : cases) {
        c.spell_points = k.sp_before;
        c.no_spell_point_potions = k.no_potions;
        i32 i = add(15, k.number, k.quantity);
        ItemUseResult r;
        item_use(&r, &s, &f.catalog, (u32)i, &c, spells, 1000);
        EXPECT_EQ(r.action, ITEM_USE_MESSAGES_SHOWN) << k.what;
        ASSERT_EQ(r.message_count, 1) << k.what;
        EXPECT_EQ(r.messages[0].message, k.message) << k.what;
        EXPECT_EQ(r.cast_spell, k.cast) << k.what;
        EXPECT_EQ(c.spell_points, k.sp_after) << k.what;
        if (k.quantity_after < 0) EXPECT_EQ(s.records[i].location_kind, ITEM_LOC_NOWHERE) << k.what;
        else EXPECT_EQ(s.records[i].desc.quantity, k.quantity_after) << k.what;
    }
    ItemUseResult r;
    i32 i = add(15, 5);
    item_use(&r, &s, &f.catalog, (u32)i, &c, nullptr, 0);
    EXPECT_EQ(r.cast_spell, 0) << "no spell table: nothing to cast";
    i = add(15, 39);
    item_use(&r, &s, &f.catalog, (u32)i, &c, spells, 1000);
    // The time of use, 1000, plus 300000 ms.
    EXPECT_EQ(c.water_breathing_until, 301000u);
    EXPECT_EQ(r.messages[0].message, 432);
}

TEST_F(UseFixture, BooksTextsAndLearnedSpells)
{
    ItemUseResult r;
    i32 book = add(21, 7);
    item_use(&r, &s, &f.catalog, (u32)book, &c, spells, 0);
    EXPECT_EQ(r.action, ITEM_USE_SHOW_TEXT);
    EXPECT_EQ(r.text, 7);
    EXPECT_EQ(s.records[book].location_kind, ITEM_LOC_CARRIED) << "reading spends nothing";
    i32 note = add(32, 12);
    item_use(&r, &s, &f.catalog, (u32)note, &c, spells, 0);
    EXPECT_EQ(r.action, ITEM_USE_SHOW_TEXT);
    EXPECT_EQ(r.text, 12);

    // From 10001 to 10031 the number less 10000 is a spell to learn: 10003 teaches spell 3, bit 2.
    // The first reading spends one of the two scrolls; the second finds the spell known and spends
    // none.
    i32 scroll = add(21, 10003, 2);
    item_use(&r, &s, &f.catalog, (u32)scroll, &c, spells, 0);
    EXPECT_EQ(r.messages[0].message, 244);
    EXPECT_EQ(c.known_spells, 1u << 2);
    EXPECT_STREQ(c.spells[2].name, "Spell 3");
    EXPECT_EQ(s.records[scroll].desc.quantity, 1);
    item_use(&r, &s, &f.catalog, (u32)scroll, &c, spells, 0);
    EXPECT_EQ(r.action, ITEM_USE_MESSAGES_SHOWN);
    EXPECT_EQ(r.messages[0].message, 243) << "already known";
    EXPECT_EQ(s.records[scroll].desc.quantity, 1);

    i32 blank = add(21, 10031);
    item_use(&r, &s, &f.catalog, (u32)blank, &c, nullptr, 0);
    EXPECT_EQ(r.messages[0].message, 244) << "without a table the record is blank but numbered";
    EXPECT_EQ(c.spells[30].number, 31);
    EXPECT_EQ(s.records[blank].location_kind, ITEM_LOC_NOWHERE);

    // Just below and above the range of spells, and far beyond it: neither a text nor a spell.
    for (i32 n : {10000, 10032, 20000}) {
        i32 odd = add(21, n);
        item_use(&r, &s, &f.catalog, (u32)odd, &c, spells, 0);
        EXPECT_EQ(r.action, ITEM_USE_NOTHING) << n;
    }
    i32 sword = add(2, 0);
    item_use(&r, &s, &f.catalog, (u32)sword, &c, spells, 0);
    EXPECT_EQ(r.action, ITEM_USE_NOTHING);
    // An index past the store's items and, below, a record that is no longer anywhere are both
    // turned away without an action.
    item_use(&r, &s, &f.catalog, 999, &c, spells, 0);
    EXPECT_EQ(r.action, ITEM_USE_NOTHING);
    s.records[book].location_kind = ITEM_LOC_NOWHERE;
    item_use(&r, &s, &f.catalog, (u32)book, &c, spells, 0);
    EXPECT_EQ(r.action, ITEM_USE_NOTHING);
}

TEST(LevelUp, PointsBeginAndUnspent)
{
    const i32 want[] = {0, 600, 800, 1100, 1400, 1600, 1900, 0, 0};
    for (i32 stage = 0; stage <= 8; stage++) EXPECT_EQ(levelup_points(stage), want[stage]);
    EXPECT_EQ(levelup_points(-1), 0);

    Character c = fresh();
    c.points = 25;
    c.health = 3;
    c.attributes[ATTR_INTELLIGENCE] = 60;
    c.magery = 512;
    LevelUpState st;
    levelup_begin(&st, &c, 0);
    EXPECT_EQ(st.points, 25);
    EXPECT_EQ(c.health, 3) << "no points given: health and spell points stay";
    EXPECT_EQ(c.spell_points_max, 50);
    levelup_begin(&st, &c, 600);
    // The 25 points left from before are added to the 600. Health rises to its new maximum and is
    // filled up, and spell points follow intelligence x magery / 256: 60 x 512 / 256 = 120.
    EXPECT_EQ(st.points, 625);
    EXPECT_EQ(c.health_max, 59);
    EXPECT_EQ(c.health, 59);
    EXPECT_EQ(c.spell_points_max, 120);
    EXPECT_EQ(st.start_attributes[ATTR_INTELLIGENCE], 60);
    st.points = 7;
    // Writes what is left back to the character, where the next levelup_begin picks it up.
    levelup_set_unspent(&st, &c);
    EXPECT_EQ(c.points, 7);
}

TEST(LevelUp, AdjustmentsAndTheirMessages)
{
    Character c = fresh();
    LevelUpState st;
    levelup_begin(&st, &c, 1000);

    // Attributes: cost of 50 is 25 + 40.
    EXPECT_EQ(levelup_attribute_cost(50), 65);
    LevelUpResult r = levelup_adjust_attribute(&st, &c, ATTR_STRENGTH, 1, 2);
    EXPECT_EQ(r.message, 0);
    EXPECT_EQ(c.attributes[ATTR_STRENGTH], 52);
    // Each point is paid at the value it starts from, 50 and then 51, so two points cost more than
    // twice the first.
    EXPECT_EQ(st.points, 1000 - 65 - levelup_attribute_cost(51));
    r = levelup_adjust_attribute(&st, &c, ATTR_STRENGTH, 0, 5);
    EXPECT_EQ(r.message, 0);
    // Asking for 5 back from 52 returns 2, each at the price paid for it, so the points are whole
    // again.
    EXPECT_EQ(c.attributes[ATTR_STRENGTH], 50) << "lowering stops at the start value";
    EXPECT_EQ(st.points, 1000);
    // Attributes end at 7; 8 is ignored, and so is raising one that has reached 100. Neither costs
    // points.
    levelup_adjust_attribute(&st, &c, 8, 1, 1);
    c.attributes[ATTR_LUCK] = 100;
    levelup_adjust_attribute(&st, &c, ATTR_LUCK, 1, 3);
    EXPECT_EQ(c.attributes[ATTR_LUCK], 100);
    EXPECT_EQ(st.points, 1000);

    // Lowering strength while long blade equals it.
    levelup_adjust_attribute(&st, &c, ATTR_STRENGTH, 1, 1);
    // A skill may not stand above the attribute that governs it. With both at 51, strength can't
    // go down and, below, long blade can't go up.
    c.skills[SKILL_LONG_BLADE] = 51;
    r = levelup_adjust_attribute(&st, &c, ATTR_STRENGTH, 0, 1);
    EXPECT_EQ(r.message, MESSAGE_BELOW_SKILL);
    EXPECT_EQ(c.attributes[ATTR_STRENGTH], 51);

    // Skills: equal to the governor refuses with its number.
    r = levelup_adjust_skill(&st, &c, SKILL_LONG_BLADE, 1, 1);
    EXPECT_EQ(r.message, MESSAGE_ABOVE_ATTRIBUTE);
    EXPECT_EQ(r.arg, (i32)ATTR_STRENGTH);
    // Gives stealth room under its governor, so that the limit which held long blade does not hide
    // the prices tested here.
    c.attributes[ATTR_AGILITY] = 90;
    c.class_skills[4] = SKILL_STEALTH;
    EXPECT_EQ(levelup_skill_factor(&c, SKILL_STEALTH), 60);
    EXPECT_EQ(levelup_skill_cost(50, 60), 40);
    i32 before = st.points;
    r = levelup_adjust_skill(&st, &c, SKILL_STEALTH, 1, 2);
    EXPECT_EQ(r.message, 0);
    EXPECT_EQ(c.skills[SKILL_STEALTH], 52);
    EXPECT_EQ(st.points, before - 40 - levelup_skill_cost(51, 60));
    r = levelup_adjust_skill(&st, &c, SKILL_STEALTH, 0, 9);
    EXPECT_EQ(c.skills[SKILL_STEALTH], 50);
    EXPECT_EQ(st.points, before);
    // One short of the price of 40: refused whole, without a partial payment.
    st.points = 39;
    r = levelup_adjust_skill(&st, &c, SKILL_STEALTH, 1, 1);
    EXPECT_EQ(r.message, MESSAGE_NO_POINTS);
    EXPECT_EQ(c.skills[SKILL_STEALTH], 50);
    EXPECT_EQ(levelup_adjust_skill(&st, &c, 21, 1, 1).message, 0);
    EXPECT_EQ(levelup_adjust_skill(&st, &c, SKILL_STEALTH, 1, 0).message, 0);

    struct Factor {
        i32 slot;
        i32 factor;
    } factors[] = {{0, 50}, {2, 50}, {3, 60}, {5, 60}, {6, 70}, {11, 70}, {-1, 80}};
    // The place in the class list sets the price: slots 0 to 2 give 50, 3 to 5 give 60, 6 to 11
    // give 70, and a skill outside the list 80.
    for (const Factor &f : factors) {
        Character k = fresh();
        if (f.slot >= 0) k.class_skills[f.slot] = SKILL_AXE;
        EXPECT_EQ(levelup_skill_factor(&k, SKILL_AXE), f.factor) << f.slot;
    }
}

TEST(LevelUp, PracticeRaisesSkillsOnTheSlowTick)
{
    Character c = fresh();
    c.skills[SKILL_JUMPING] = 40;  // needs more than 40 x 2 / 5 = 16
    c.skill_uses[SKILL_JUMPING] = 16;
    c.skills[SKILL_SWIMMING] = 95;  // too high to rise
    c.skill_uses[SKILL_SWIMMING] = 20000;
    c.skills[SKILL_AXE] = 50;  // at its governor (strength 50)
    c.skill_uses[SKILL_AXE] = 21;
    // Three uses are enough at 10, where jumping's rule would ask for more than 4, so that rule
    // does not hold for missile.
    c.skills[SKILL_MISSILE] = 10;
    c.skill_uses[SKILL_MISSILE] = 3;
    u32 rose[CHARACTER_SKILLS];
    EXPECT_EQ(skill_advance(&c, rose), 1u);
    EXPECT_EQ(rose[0], (u32)SKILL_MISSILE);
    EXPECT_EQ(c.skills[SKILL_MISSILE], 11);
    EXPECT_EQ(c.skill_uses[SKILL_SWIMMING], 0) << "practice is reset even without a rise";
    EXPECT_EQ(c.skills[SKILL_SWIMMING], 95);
    EXPECT_EQ(c.skill_uses[SKILL_AXE], 0);
    EXPECT_EQ(c.skills[SKILL_AXE], 50);
    // Jumping kept its 16 uses, as practice short of the need isn't reset; the 17th is the one
    // that raises it.
    skill_practice(&c, SKILL_JUMPING, 1);
    EXPECT_EQ(skill_advance(&c, rose), 1u);
    EXPECT_EQ(c.skills[SKILL_JUMPING], 41);

    // The count is held between 0 and 20000 whichever way it is pushed, and a skill number of 21
    // is ignored.
    skill_practice(&c, SKILL_DODGING, 30000);
    EXPECT_EQ(c.skill_uses[SKILL_DODGING], 20000);
    skill_practice(&c, SKILL_DODGING, -40000);
    EXPECT_EQ(c.skill_uses[SKILL_DODGING], 0);
    skill_practice(&c, 21, 1);

    c.health = 10;
    c.spell_points = 50;
    character_slow_tick(&c, 1, 0, 0);
    EXPECT_EQ(c.skill_uses[SKILL_STEALTH], 0) << "sneaking without moving";
    // Stealth is practised only when sneaking and moving go together. Health returns just with
    // regenerate_health set, which is why it is still 10 here.
    character_slow_tick(&c, 1, 1, 1);
    EXPECT_EQ(c.skill_uses[SKILL_STEALTH], 1);
    EXPECT_EQ(c.skill_uses[SKILL_SWIMMING], 1);
    EXPECT_EQ(c.health, 10);
    c.regenerate_health = c.regenerate_sp = 1;
    character_slow_tick(&c, 0, 0, 0);
    EXPECT_EQ(c.health, 11);
    EXPECT_EQ(c.spell_points, 50) << "already full";

    const i32 schools[] = {SKILL_ALTERATION, SKILL_RESTORATION, SKILL_DESTRUCTION, SKILL_MYSTICISM,
                           SKILL_THAUMATURGY, SKILL_ILLUSION, -1};
    for (i32 k = 0; k <= 6; k++) EXPECT_EQ(school_skill(k), schools[k]);
    EXPECT_EQ(school_skill(-1), -1);
}

// A spell costs and trains one skill, its school's: the demo's table of
// school skills agrees with school_skill's table, so what the
// spell book prices is what a cast practises.
TEST(Character, TheDemosSpellsCostAndTrainTheirSchoolsSkill)
{
    std::string file = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
    SpellRecord s[GX_SPELLS];
    ASSERT_EQ(spell_table_read((const u8 *)file.data(), file.size(), s), STATUS_OK);
    for (const SpellRecord &r : s) EXPECT_EQ(r.cost_skill, school_skill(r.school)) << r.name;
    // The table is read in order of spell number, so effect n is found at index n - 1.
    EXPECT_EQ(s[EFFECT_DAMAGE - 1].cost_skill, SKILL_DESTRUCTION) << s[EFFECT_DAMAGE - 1].name;
    EXPECT_EQ(s[EFFECT_HEAL - 1].cost_skill, SKILL_RESTORATION) << s[EFFECT_HEAL - 1].name;
}
