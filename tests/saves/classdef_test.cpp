/*
 * Exercises the rules of a class editor, then the conversions that carry a class into a playable
 * character and an item into and out of old save records. Most rule tests begin with a fresh
 * definition holding 4700 points and take steps that spend or refund them; a refused step answers
 * with a result code and must leave the points alone. The apply and build tests share one
 * filled-in class instead. There a definition and its chosen kit become a character with an item
 * store, or a file image that is parsed again and compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "saves/classdef.h"
#include "saves/oldsave.h"

namespace {

// The local starts uninitialised, so classdef_init has to set whatever a test reads. It is
// returned by value, so a case can spend points without touching the next one.
ClassDefinition fresh()
{
    ClassDefinition c;
    classdef_init(&c);
    return c;
}

// Later tests write 4700, 50 and 5 as plain numbers, so a changed default breaks them too. The
// indices 7, 20 and 11 are the last attribute, skill and class slot; other tests show that 8, 21
// and 12 are refused.
TEST(ClassRules, Defaults)
{
    ClassDefinition c = fresh();
    EXPECT_EQ(c.points, 4700);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.health, 50);
    EXPECT_EQ(c.attributes[7], 50);
    EXPECT_EQ(c.skills[20], 5);
    EXPECT_EQ(c.class_skills[11], CLASS_SLOT_EMPTY);
    EXPECT_EQ(c.magery, 256);
    EXPECT_EQ(c.armour, 3);
    EXPECT_EQ(c.material, 9);
    EXPECT_EQ(c.name[0], 0);
}

// Prices worked out by hand from the class editor's price formulas.
TEST(ClassRules, AttributeAndHealthPricesAndRefunds)
{
    // The price belongs to the step from this value to the next and rises with it: luck costs 47
    // from 10 to 11 and 99 from 74 to 75. The upper limits are 75 for an attribute and 200 for
    // health.
    struct Case {
        bool health;
        i32 from;
        i32 up_price;  // 0: refused at the limit
    } cases[] = {
        {false, 10, 47}, {false, 50, 80}, {false, 74, 99}, {false, 75, 0},
        {true, 50, 52},  {true, 100, 65}, {true, 199, 89}, {true, 200, 0},
    };
    for (const Case &k : cases) {
        ClassDefinition c = fresh();
        // Points into this case's own class, so the checks below read the stepped field the same
        // way for health and for an attribute.
        i32 *value = k.health ? &c.health : &c.attributes[ATTR_LUCK];
        *value = k.from;
        auto step = [&](i32 d) {
            return k.health ? classdef_health_step(&c, d) : classdef_attribute_step(&c, ATTR_LUCK, d);
        };
        // At the limit the step may neither move the value nor charge for it. The refund check
        // further down needs a successful step up first, so it is skipped.
        if (k.up_price == 0) {
            EXPECT_EQ(step(+1), CLASS_AT_LIMIT) << k.from;
            EXPECT_EQ(c.points, 4700);
            continue;
        }
        ASSERT_EQ(step(+1), CLASS_DONE) << k.from;
        EXPECT_EQ(*value, k.from + 1);
        EXPECT_EQ(c.points, 4700 - k.up_price) << k.from;
        // A step down is priced from the value it lands on. Luck at 50 pays 80 to reach 51,
        // leaving 4620, and gets the same 80 back; with any other refund, points could be won or
        // lost by stepping up and down.
        ASSERT_EQ(step(-1), CLASS_DONE);
        EXPECT_EQ(*value, k.from);
        EXPECT_EQ(c.points, 4700) << "a step down refunds the price of the step up";
    }
    ClassDefinition c = fresh();
    // The lower limits are 10 for an attribute and 50 for health. Attribute index 8 is one past
    // the last and gets the same answer as a value at its limit.
    c.attributes[ATTR_SPEED] = 10;
    c.health = 50;
    EXPECT_EQ(classdef_attribute_step(&c, ATTR_SPEED, -1), CLASS_AT_LIMIT);
    EXPECT_EQ(classdef_health_step(&c, -1), CLASS_AT_LIMIT);
    EXPECT_EQ(classdef_attribute_step(&c, 8, +1), CLASS_AT_LIMIT);
}

TEST(ClassRules, AnAttributeMayNotDropToASkillItGoverns)
{
    ClassDefinition c = fresh();
    // The attribute must be above the skill before the step. At 30 against 30 it is refused; at 30
    // against 29 it passes and both end equal at 29. The result code also maps to the number of
    // the message to show.
    c.attributes[ATTR_STRENGTH] = 30;
    c.skills[SKILL_LONG_BLADE] = 30;  // governed by strength
    EXPECT_EQ(classdef_attribute_step(&c, ATTR_STRENGTH, -1), CLASS_GOVERNS_SKILL);
    EXPECT_EQ(c.attributes[ATTR_STRENGTH], 30);
    EXPECT_EQ(classdef_result_message(CLASS_GOVERNS_SKILL), 565);
    c.skills[SKILL_LONG_BLADE] = 29;
    EXPECT_EQ(classdef_attribute_step(&c, ATTR_STRENGTH, -1), CLASS_DONE);
    // Agility governs no long blade: free to drop.
    c.attributes[ATTR_AGILITY] = 30;
    c.skills[SKILL_LONG_BLADE] = 40;
    EXPECT_EQ(classdef_attribute_step(&c, ATTR_AGILITY, -1), CLASS_DONE);
}

TEST(ClassRules, ClassSkillsByTheirSlot)
{
    // The slots form three groups, 0 to 2, 3 to 5 and 6 to 11, and the rows take the first and
    // last slot of each. The start value comes from the slot and not from the skill, and the step
    // price follows the value: 24 from 30, 21 from 20, 20 from 15.
    struct Case {
        u32 slot;
        i32 start;       // the value a skill gets in an empty slot
        i32 first_price; // of its first step up
    } cases[] = {
        {0, 30, 24}, {2, 30, 24}, {3, 20, 21}, {5, 20, 21}, {6, 15, 20}, {11, 15, 20},
    };
    for (const Case &k : cases) {
        ClassDefinition c = fresh();
        ASSERT_EQ(classdef_class_skill_choose(&c, k.slot, SKILL_AXE), CLASS_DONE);
        EXPECT_EQ(c.skills[SKILL_AXE], k.start) << k.slot;
        EXPECT_EQ(c.points, 4700) << "choosing a skill is free";
        ASSERT_EQ(classdef_class_skill_step(&c, k.slot, +1), CLASS_DONE);
        EXPECT_EQ(c.points, 4700 - k.first_price) << k.slot;
        ASSERT_EQ(classdef_class_skill_step(&c, k.slot, -1), CLASS_DONE);
        EXPECT_EQ(c.points, 4700);
    }
    ClassDefinition c = fresh();
    EXPECT_EQ(classdef_class_skill_step(&c, 0, +1), CLASS_AT_LIMIT) << "an empty slot";
    classdef_class_skill_choose(&c, 0, SKILL_AXE);
    // Two ceilings apply to a step up. The governing attribute caps the skill, so axe 50 with
    // strength 50 is refused with its own code and message. Above that stands a fixed top of 60,
    // which holds even with strength at 75. The floor is 5, the value of an unchosen skill.
    c.skills[SKILL_AXE] = 50;
    c.attributes[ATTR_STRENGTH] = 50;
    EXPECT_EQ(classdef_class_skill_step(&c, 0, +1), CLASS_SKILL_CAPPED);
    EXPECT_EQ(classdef_result_message(CLASS_SKILL_CAPPED), 525);
    c.attributes[ATTR_STRENGTH] = 75;
    c.skills[SKILL_AXE] = 60;
    EXPECT_EQ(classdef_class_skill_step(&c, 0, +1), CLASS_AT_LIMIT);
    c.skills[SKILL_AXE] = 5;
    EXPECT_EQ(classdef_class_skill_step(&c, 0, -1), CLASS_AT_LIMIT);
}

TEST(ClassRules, ChoosingASkillMovesTheSlotsValue)
{
    ClassDefinition c = fresh();
    classdef_class_skill_choose(&c, 1, SKILL_AXE);
    // The value stays with the slot when its skill is replaced: missile takes over the 44 and axe
    // falls back to 5. Points already spent on the slot are therefore neither lost nor refunded.
    c.skills[SKILL_AXE] = 44;
    ASSERT_EQ(classdef_class_skill_choose(&c, 1, SKILL_MISSILE), CLASS_DONE);
    EXPECT_EQ(c.skills[SKILL_MISSILE], 44);
    EXPECT_EQ(c.skills[SKILL_AXE], 5);
    EXPECT_EQ(c.class_skills[1], SKILL_MISSILE);
    // These three skills cannot take a class slot, and 21 lies past the last skill index. Slot 2
    // itself is valid, so the refusal comes from the skill.
    for (u32 never : {(u32)SKILL_MEDICAL, (u32)SKILL_LOCKPICKING, (u32)SKILL_RUNNING, 21u})
        EXPECT_EQ(classdef_class_skill_choose(&c, 2, never), CLASS_AT_LIMIT) << never;
    EXPECT_EQ(classdef_class_skill_choose(&c, 2, SKILL_MISSILE), CLASS_AT_LIMIT) << "already in a slot";
    EXPECT_EQ(classdef_class_skill_choose(&c, 12, SKILL_AXE), CLASS_AT_LIMIT);
}

TEST(ClassRules, MageryArmourAndMaterialSteps)
{
    // The three step functions share a signature, so one loop can drive them. Magery starts at its
    // lowest value and climbs three steps. Armour and material start at their highest, so their
    // cost lists are empty and the very first step up must be refused.
    struct Case {
        const char *what;
        std::function<ClassResult(ClassDefinition *, i32)> step;
        std::vector<i32> up_costs;  // from the default, step by step, until the limit
        i32 down_from_default;      // the points a step down gains, 0: at the limit
    } cases[] = {
        {"magery", classdef_magery_step, {700, 800, 700}, 0},
        {"armour", classdef_armour_step, {}, 1000},
        {"material", classdef_material_step, {}, 400},
    };
    for (const Case &k : cases) {
        ClassDefinition c = fresh();
        for (i32 cost : k.up_costs) {
            i32 before = c.points;
            ASSERT_EQ(k.step(&c, +1), CLASS_DONE) << k.what;
            EXPECT_EQ(before - c.points, cost) << k.what;
        }
        EXPECT_EQ(k.step(&c, +1), CLASS_AT_LIMIT) << k.what;
        // Goes down until the lower limit refuses, which also shows that the limit is reached and
        // the loop ends. The class is then made anew, because the next check counts from the
        // default.
        while (k.step(&c, -1) == CLASS_DONE) {
        }
        c = fresh();
        if (k.down_from_default) {
            ASSERT_EQ(k.step(&c, -1), CLASS_DONE) << k.what;
            EXPECT_EQ(c.points, 4700 + k.down_from_default) << k.what;
        } else {
            EXPECT_EQ(k.step(&c, -1), CLASS_AT_LIMIT) << k.what;
        }
    }
    // The whole ranges: armour 0 is worth 2000, material 0 is worth 2000.
    ClassDefinition c = fresh();
    // The first step down from 3 gives 1000 and the rest of the way another 1000, so 4700 becomes
    // 6700. Material reaches the same total from a first step of 400.
    while (classdef_armour_step(&c, -1) == CLASS_DONE) {
    }
    EXPECT_EQ(c.armour, 0);
    EXPECT_EQ(c.points, 6700);
    c = fresh();
    while (classdef_material_step(&c, -1) == CLASS_DONE) {
    }
    EXPECT_EQ(c.material, 0);
    EXPECT_EQ(c.points, 6700);
    c = fresh();
    // Setting the field by hand costs nothing, so the way down pays out the full price of the way
    // up, 700 + 800 + 700 = 2200, on top of the untouched 4700.
    c.magery = 768;
    while (classdef_magery_step(&c, -1) == CLASS_DONE) {
    }
    EXPECT_EQ(c.magery, 256);
    EXPECT_EQ(c.points, 4700 + 2200);
}

TEST(ClassRules, WeaponBans)
{
    // Each pair is a weapon bit and the points gained by forbidding it. A toggle takes exactly one
    // bit, which is why 3, with two bits set, is refused at the end.
    const std::pair<u8, i32> bans[] = {{1, 400}, {2, 800}, {4, 600}, {8, 400}, {16, 1000}};
    for (auto [bit, value] : bans) {
        ClassDefinition c = fresh();
        ASSERT_EQ(classdef_weapon_ban_toggle(&c, bit), CLASS_DONE);
        EXPECT_EQ(c.forbidden_weapons, bit);
        EXPECT_EQ(c.points, 4700 + value) << (int)bit;
        // One point short, then the exact amount. For bit 1 that is 399, which is refused, and
        // 400, which lifts the ban and leaves 0.
        c.points = value - 1;
        EXPECT_EQ(classdef_weapon_ban_toggle(&c, bit), CLASS_NO_POINTS) << "lifting a ban costs its value";
        c.points = value;
        EXPECT_EQ(classdef_weapon_ban_toggle(&c, bit), CLASS_DONE);
        EXPECT_EQ(c.forbidden_weapons, 0);
        EXPECT_EQ(c.points, 0);
    }
    ClassDefinition c = fresh();
    EXPECT_EQ(classdef_weapon_ban_toggle(&c, 3), CLASS_AT_LIMIT);
}

TEST(ClassRules, ElementSetsPricesAndConflicts)
{
    // A positive price is charged and a negative one is paid out: the first two sets cost 800 and
    // 1600, the last two give the same amounts. Toggling the same element again must undo either
    // kind.
    const i32 price[4] = {800, 1600, -800, -1600};
    for (u32 set = 0; set < 4; set++) {
        ClassDefinition c = fresh();
        ASSERT_EQ(classdef_element_toggle(&c, set, 2), CLASS_DONE);
        EXPECT_EQ(classdef_element_set(&c, set), 2);
        EXPECT_EQ(c.points, 4700 - price[set]) << set;
        ASSERT_EQ(classdef_element_toggle(&c, set, 2), CLASS_DONE);
        EXPECT_EQ(c.points, 4700);
    }
    // What each set excludes, once fire is in the first set.
    struct Case {
        // The pairs are tried in both orders for some sets, since a conflict must not depend on
        // which was bought first. Low tolerance and critical weakness are the one pair here that
        // may share an element.
        ClassElementSet first, second;
        ClassResult expected;
    } cases[] = {
        {CLASS_RESISTS, CLASS_IMMUNE, CLASS_CONFLICT},
        {CLASS_IMMUNE, CLASS_RESISTS, CLASS_CONFLICT},
        {CLASS_RESISTS, CLASS_LOW_TOLERANCE, CLASS_CONFLICT},
        {CLASS_RESISTS, CLASS_CRITICAL_WEAKNESS, CLASS_CONFLICT},
        {CLASS_IMMUNE, CLASS_CRITICAL_WEAKNESS, CLASS_CONFLICT},
        {CLASS_LOW_TOLERANCE, CLASS_IMMUNE, CLASS_CONFLICT},
        {CLASS_CRITICAL_WEAKNESS, CLASS_RESISTS, CLASS_CONFLICT},
        {CLASS_LOW_TOLERANCE, CLASS_CRITICAL_WEAKNESS, CLASS_DONE},
    };
    for (const Case &k : cases) {
        ClassDefinition c = fresh();
        classdef_element_toggle(&c, k.first, 2);
        EXPECT_EQ(classdef_element_toggle(&c, k.second, 2), k.expected) << k.first << " then " << k.second;
        // Exclusion works per element: bit 4 is accepted in the second set although bit 2 has just
        // been refused there. In the last row the set ends up holding both bits.
        EXPECT_EQ(classdef_element_toggle(&c, k.second, 4), CLASS_DONE) << "another element is free";
    }
    ClassDefinition c = fresh();
    // An element is passed as a single bit. The value 3 has two bits set, and 32 is refused
    // although it is only one bit.
    EXPECT_EQ(classdef_element_toggle(&c, CLASS_RESISTS, 3), CLASS_AT_LIMIT);
    EXPECT_EQ(classdef_element_toggle(&c, CLASS_RESISTS, 32), CLASS_AT_LIMIT);
}

TEST(ClassRules, Specials)
{
    // Indexed by special type. Type 7 is a drawback, so its price is negative: taking it raises
    // 4700 to 5700, and giving it up takes the 1000 back.
    const i32 price[CLASS_SPECIALS] = {200, 2500, 700, 2000, 2000, 400, 200, -1000, 300};
    for (u32 t = 0; t < CLASS_SPECIALS; t++) {
        ClassDefinition c = fresh();
        ASSERT_EQ(classdef_special_toggle(&c, t), CLASS_DONE) << t;
        EXPECT_EQ(classdef_special(&c, t), 1);
        EXPECT_EQ(c.points, 4700 - price[t]) << t;
        ASSERT_EQ(classdef_special_toggle(&c, t), CLASS_DONE);
        EXPECT_EQ(c.points, 4700);
    }
    ClassDefinition c = fresh();
    // Types 4 and 7 exclude each other in either order, and the one chosen first stays set when
    // the other is refused. Type 9 is past the last one.
    classdef_special_toggle(&c, 4);
    EXPECT_EQ(classdef_special_toggle(&c, 7), CLASS_CONFLICT);
    EXPECT_TRUE(c.regenerate_sp);
    c = fresh();
    classdef_special_toggle(&c, 7);
    EXPECT_TRUE(c.no_spell_point_potions);
    EXPECT_EQ(classdef_special_toggle(&c, 4), CLASS_CONFLICT);
    EXPECT_EQ(classdef_special_toggle(&c, 9), CLASS_AT_LIMIT);
    // Each type is its own field of the class.
    c = fresh();
    classdef_special_toggle(&c, 8);
    EXPECT_EQ(c.spare_advantage, 1);
    classdef_special_toggle(&c, 6);
    EXPECT_EQ(c.adrenaline_rush, 1);
    classdef_special_toggle(&c, 0);
    EXPECT_EQ(c.acute_hearing, 1);
}

// The record is zeroed first, so fields such as icon and cost_skill are 0 until a test sets them.
// The whole-record comparison in the file test relies on there being no stray bytes in the name.
SpellRecord spell(u8 number, i32 cost)
{
    SpellRecord s{};
    s.number = number;
    s.cost = cost;
    snprintf(s.name, sizeof s.name, "Spell %d", number);
    return s;
}

TEST(ClassRules, Spells)
{
    ClassDefinition c = fresh();
    // A spell of cost 25 takes 200 points. Removal goes by position in the list, not by spell
    // number, and returns the same 200. Number 31 is refused here, although a class that already
    // holds it keeps it when a character is made.
    SpellRecord a = spell(3, 25);
    ASSERT_EQ(classdef_spell_add(&c, &a), CLASS_DONE);
    EXPECT_EQ(c.points, 4700 - 200);
    EXPECT_EQ(classdef_spell_add(&c, &a), CLASS_AT_LIMIT) << "already there";
    SpellRecord last = spell(31, 1);
    EXPECT_EQ(classdef_spell_add(&c, &last), CLASS_AT_LIMIT);
    SpellRecord dear = spell(4, 1000);
    EXPECT_EQ(classdef_spell_add(&c, &dear), CLASS_NO_POINTS);
    EXPECT_EQ(classdef_result_message(CLASS_NO_POINTS), 431);
    EXPECT_EQ(c.spell_count, 1u);
    ASSERT_EQ(classdef_spell_remove(&c, 0), CLASS_DONE);
    EXPECT_EQ(c.points, 4700);
    EXPECT_EQ(c.spell_count, 0u);
    EXPECT_EQ(classdef_spell_remove(&c, 0), CLASS_AT_LIMIT);
    // At most 32 (numbers repeat only past 30 here: fill by hand).
    c.spell_count = CLASS_MAX_SPELLS;
    // Cost 0 and a number not yet used leave the full list as the only ground for refusal.
    SpellRecord more = spell(5, 0);
    EXPECT_EQ(classdef_spell_add(&c, &more), CLASS_AT_LIMIT);
}

TEST(ClassRules, KitPricesAndToggles)
{
    // The same base can be priced differently in the two lists: base 15 and base 19 appear in
    // both. In list 0 the rows for bases 0, 14, 24 and 29 fit 500 plus 50 for each material step,
    // so base 24 of material 9 gives 500 + 450 = 950. Bases 19 and 22 stay at 500 there although
    // their material is 5.
    struct Case {
        u32 list;
        u16 base;
        u16 material;
        i32 condition_max;
        i32 price;
    } cases[] = {
        {0, 0, 3, 100, 650},  {0, 14, 0, 100, 500}, {0, 24, 9, 100, 950}, {0, 29, 1, 100, 550},
        {0, 15, 5, 100, 60},  {0, 22, 5, 100, 500}, {0, 19, 5, 100, 500},
        {1, 19, 5, 100, 0},   {1, 16, 5, 100, 10},  {1, 18, 5, 100, 10},
        {1, 15, 2, 100, 120}, {1, 15, 0, 24, 10},   {1, 15, 1, 25, 55},  {1, 22, 0, 0, 10},
    };
    for (const Case &k : cases) {
        ItemDesc d{};
        d.base = k.base;
        d.material = k.material;
        d.condition_max = k.condition_max;
        EXPECT_EQ(classdef_kit_price(k.list, &d), k.price) << k.list << " base " << k.base;
    }
    ClassDefinition c = fresh();
    ClassKit kit{};
    // Base 24 of material 2 costs 500 + 2 x 50 = 600. With 599 points the toggle must fail and
    // leave the entry unchosen. Entry 1 is refused because the list's count is 1, even though the
    // array has room for it.
    kit.entries[0][0].base = 24;
    kit.entries[0][0].material = 2;
    kit.count[0] = 1;
    ASSERT_EQ(classdef_kit_toggle(&c, &kit, 0, 0), CLASS_DONE);
    EXPECT_EQ(kit.chosen[0][0], 1);
    EXPECT_EQ(c.points, 4700 - 600);
    ASSERT_EQ(classdef_kit_toggle(&c, &kit, 0, 0), CLASS_DONE);
    EXPECT_EQ(c.points, 4700);
    c.points = 599;
    EXPECT_EQ(classdef_kit_toggle(&c, &kit, 0, 0), CLASS_NO_POINTS);
    EXPECT_EQ(kit.chosen[0][0], 0);
    EXPECT_EQ(classdef_kit_toggle(&c, &kit, 0, 1), CLASS_AT_LIMIT);
}

// The cap is across both lists: a class file keeps no more items.
TEST(ClassRules, TheKitHoldsAtMost32Items)
{
    ClassDefinition c = fresh();
    // More than the items can cost, so only the cap on their number can refuse one.
    c.points = 100000;
    ClassKit kit{};
    for (u32 list = 0; list < CLASS_KIT_LISTS; list++) {
        kit.count[list] = 20;
        for (u32 e = 0; e < 20; e++) kit.entries[list][e].base = list ? 19 : 15;
    }
    for (u32 e = 0; e < 20; e++) ASSERT_EQ(classdef_kit_toggle(&c, &kit, 0, e), CLASS_DONE) << e;
    // 20 from the first list and 12 from the second make 32. The next entry must then be refused
    // without being marked or charged.
    for (u32 e = 0; e < 12; e++) ASSERT_EQ(classdef_kit_toggle(&c, &kit, 1, e), CLASS_DONE) << e;
    EXPECT_EQ(classdef_kit_chosen(&kit), 32u);
    i32 points = c.points;
    EXPECT_EQ(classdef_kit_toggle(&c, &kit, 1, 12), CLASS_AT_LIMIT);
    EXPECT_EQ(kit.chosen[1][12], 0);
    EXPECT_EQ(c.points, points);
    // Giving one back makes room again.
    ASSERT_EQ(classdef_kit_toggle(&c, &kit, 0, 0), CLASS_DONE);
    EXPECT_EQ(classdef_kit_toggle(&c, &kit, 1, 12), CLASS_DONE);
    // A kit chosen past the cap by hand is written with its first 32.
    for (u32 e = 0; e < 20; e++) kit.chosen[1][e] = 1;
    // 19 entries of the first list and all 20 of the second are marked, 39 in all, yet the length
    // below has room for 32 item records of 820 bytes. The input holds pointers to the class and
    // the kit, so the skill set on the next line still reaches the file.
    ClassBuildInput in{&c, &kit, "Mira", 0, 1, 0, 1, 1, nullptr, 0, nullptr};
    c.class_skills[0] = SKILL_AXE;
    // On success the buffer belongs to the caller, who releases it with free().
    u8 *buf;
    u64 len;
    ASSERT_EQ(classdef_build_file(&in, &buf, &len), STATUS_OK);
    EXPECT_EQ(len, 820u * 32 + 2126u);
    free(buf);
}

// The fields the editor governs, just inside and just outside its bounds.
TEST(ClassRules, BoundsOfTheFieldsTheEditorGoverns)
{
    // The rows sit on both sides of a bound: attributes 10 to 75, health up to 200, skills 5 to
    // 60, armour up to 3 and material up to 9. Magery is not a plain range: 300 lies between 256
    // and 768 and is still reported. The expected text must match the reported field name exactly.
    struct Case {
        const char *what;
        std::function<void(ClassDefinition &)> change;
        const char *field;  // null: within the bounds
    } cases[] = {
        {"defaults", [](ClassDefinition &) {}, nullptr},
        {"attribute 10", [](ClassDefinition &c) { c.attributes[3] = 10; }, nullptr},
        {"attribute 75", [](ClassDefinition &c) { c.attributes[7] = 75; }, nullptr},
        {"attribute 9", [](ClassDefinition &c) { c.attributes[0] = 9; }, "attributes"},
        {"intelligence at the top of i32", [](ClassDefinition &c) { c.attributes[1] = 2147483647; }, "attributes"},
        {"health 200", [](ClassDefinition &c) { c.health = 200; }, nullptr},
        {"health -5", [](ClassDefinition &c) { c.health = -5; }, "health"},
        {"health 201", [](ClassDefinition &c) { c.health = 201; }, "health"},
        {"skill 60", [](ClassDefinition &c) { c.skills[20] = 60; }, nullptr},
        {"skill 4", [](ClassDefinition &c) { c.skills[0] = 4; }, "skills"},
        {"skill 61", [](ClassDefinition &c) { c.skills[20] = 61; }, "skills"},
        {"magery 768", [](ClassDefinition &c) { c.magery = 768; }, nullptr},
        {"magery 12345", [](ClassDefinition &c) { c.magery = 12345; }, "magery"},
        {"magery 300", [](ClassDefinition &c) { c.magery = 300; }, "magery"},
        {"armour 0", [](ClassDefinition &c) { c.armour = 0; }, nullptr},
        {"armour 4", [](ClassDefinition &c) { c.armour = 4; }, "armour limit"},
        {"material 10", [](ClassDefinition &c) { c.material = 10; }, "material limit"},
        // Not governed by the editor's bounds: a level is read as it stands.
        {"level 0", [](ClassDefinition &c) { c.level = 0; }, nullptr},
    };
    for (const Case &k : cases) {
        ClassDefinition c = fresh();
        k.change(c);
        const char *field = classdef_out_of_bounds(&c);
        if (!k.field) {
            // The message is built only when the check fails, and then field is not null, so
            // streaming it is fine.
            EXPECT_EQ(field, nullptr) << k.what << ": " << field;
            continue;
        }
        ASSERT_NE(field, nullptr) << k.what;
        EXPECT_STREQ(field, k.field) << k.what;
        // Clamping has to satisfy the very check that has just failed; if the two used different
        // bounds, a class could stay out of bounds after being corrected.
        classdef_clamp_to_bounds(&c);
        EXPECT_EQ(classdef_out_of_bounds(&c), nullptr) << k.what << " brought within";
    }
}

TEST(ClassRules, NothingIsBoughtWithoutThePoints)
{
    ClassDefinition c = fresh();
    // Too little for any purchase tried below: the axe's first step in slot 0 costs 24 and health
    // from 50 costs 52. Choosing the skill is free, so it still succeeds.
    c.points = 10;
    classdef_class_skill_choose(&c, 0, SKILL_AXE);
    // Copied after the free choice, so the comparison at the end covers only the refused steps and
    // catches a change to any field, not just to the points.
    ClassDefinition before = c;
    EXPECT_EQ(classdef_attribute_step(&c, 0, +1), CLASS_NO_POINTS);
    EXPECT_EQ(classdef_health_step(&c, +1), CLASS_NO_POINTS);
    EXPECT_EQ(classdef_class_skill_step(&c, 0, +1), CLASS_NO_POINTS);
    EXPECT_EQ(classdef_magery_step(&c, +1), CLASS_NO_POINTS);
    EXPECT_EQ(classdef_special_toggle(&c, 1), CLASS_NO_POINTS);
    EXPECT_EQ(classdef_element_toggle(&c, CLASS_IMMUNE, 1), CLASS_NO_POINTS);
    EXPECT_EQ(memcmp(&before, &c, sizeof c), 0);
}

TEST(ClassRules, CheckBeforeSaving)
{
    // Passes the check as it stands: it has a name, all twelve slots are filled, with skills 3 to
    // 14, and the points are not negative. Each case spoils its own copy.
    ClassDefinition ready = fresh();
    snprintf(ready.name, sizeof ready.name, "Knight");
    for (u32 k = 0; k < 12; k++) ready.class_skills[k] = (u8)(k + 3);
    // The check returns 0 for a class that may be saved, otherwise the number of one problem.
    // Points below 0 are reported ahead of a missing name, as the row with both shows.
    struct Case {
        const char *what;
        void (*spoil)(ClassDefinition *);
        i32 expected;
    } cases[] = {
        {"ready", [](ClassDefinition *) {}, 0},
        {"no name", [](ClassDefinition *c) { c->name[0] = 0; }, 1},
        {"an empty slot", [](ClassDefinition *c) { c->class_skills[11] = CLASS_SLOT_EMPTY; }, 2},
        {"over budget", [](ClassDefinition *c) { c->points = -1; }, 3},
        {"over budget and nameless", [](ClassDefinition *c) { c->points = -1; c->name[0] = 0; }, 3},
        {"no points left is fine", [](ClassDefinition *c) { c->points = 0; }, 0},
    };
    for (const Case &k : cases) {
        ClassDefinition c = ready;
        k.spoil(&c);
        EXPECT_EQ(classdef_check(&c), k.expected) << k.what;
    }
}

TEST(ClassRules, RaceBonuses)
{
    // Each race's bonuses as a list of (skill, bonus); every other skill none.
    const std::vector<std::pair<u32, i32>> races[6] = {
        {{15, 10}, {14, 10}, {19, 10}, {17, 5}, {18, 5}, {20, 5}},
        {{8, 10}, {13, 10}, {10, 10}, {11, 5}, {12, 5}, {9, 5}},
        {{17, 10}, {18, 10}, {20, 10}, {15, 5}, {14, 5}, {19, 5}},
        {{13, 5}, {11, 5}, {12, 5}, {9, 5}, {15, 10}, {14, 10}, {19, 5}},
        {{8, 5}, {13, 5}, {10, 5}, {11, 10}, {12, 10}, {9, 10}},
        {{19, 15}, {1, 15}, {6, 15}},
    };
    // Walks every pair of race and skill, so a bonus given to an unlisted skill fails just as a
    // missing one does.
    for (u32 r = 0; r < 6; r++)
        for (u32 s = 0; s < 21; s++) {
            i32 want = 0;
            for (auto &b : races[r])
                if (b.first == s) want = b.second;
            EXPECT_EQ(classdef_race_bonus(r, s), want) << "race " << r << " skill " << s;
        }
    // Race 5 gives skill 19 a bonus of 15, so the 0 shows that 6 is treated as no race at all.
    EXPECT_EQ(classdef_race_bonus(6, 19), 0);
}

// Most fields differ from the defaults, so one that is not carried over shows up. The level is 0
// here, but the character made from this class and the file built from it both come out at level
// 1.
ClassDefinition knight()
{
    ClassDefinition c = fresh();
    snprintf(c.name, sizeof c.name, "Knight");
    c.attributes[ATTR_INTELLIGENCE] = 60;
    c.magery = 384;
    c.health = 90;
    c.level = 0;
    c.skills[SKILL_MISSILE] = 20;
    c.class_skills[0] = SKILL_MISSILE;
    c.resists = 2;
    c.critical_weakness = 16;
    c.athleticism = 1;
    c.no_spell_point_potions = 1;
    c.forbidden_weapons = 8;
    c.armour = 2;
    c.material = 6;
    c.points = 77;
    return c;
}

TEST(ClassApply, TheCharacterFromTheClassAndRace)
{
    ClassDefinition c = knight();
    Character ch;
    // A non-zero pattern goes in first. Fields expected to be 0, such as the skill uses and known
    // spells, can then only pass if classdef_apply wrote them.
    memset(&ch, 0x55, sizeof ch);
    u8 limits[3] = {};
    // The race bonus is added on top of the class's skill: missile 20 + 15 = 35 and jumping 5 + 15
    // = 20, while axe has no bonus and stays at 5. Health and spell points start full, equal to
    // their maximum.
    classdef_apply(&c, 5, &ch, limits);  // wood folk: missile +15
    EXPECT_EQ(ch.skills[SKILL_MISSILE], 35);
    EXPECT_EQ(ch.skills[SKILL_JUMPING], 20);
    EXPECT_EQ(ch.skills[SKILL_AXE], 5);
    EXPECT_EQ(ch.skill_uses[0], 0);
    EXPECT_EQ(ch.level, 1);
    EXPECT_EQ(ch.health, 90);
    EXPECT_EQ(ch.health_max, 90);
    EXPECT_EQ(ch.spell_points, 90);  // 60 x 384 / 256
    EXPECT_EQ(ch.spell_points_max, 90);
    EXPECT_EQ(ch.attributes[ATTR_INTELLIGENCE], 60);
    EXPECT_STREQ(ch.class_name, "Knight");
    EXPECT_EQ(ch.class_skills[0], SKILL_MISSILE);
    // An empty slot is CLASS_SLOT_EMPTY in the class but -1 in the character, so the value has to
    // be translated and not just copied.
    EXPECT_EQ(ch.class_skills[1], -1);
    EXPECT_EQ(ch.magery, 384);
    EXPECT_EQ(ch.resists, 2);
    EXPECT_EQ(ch.critical_weakness, 16);
    EXPECT_EQ(ch.athleticism, 1);
    EXPECT_EQ(ch.no_spell_point_potions, 1);
    EXPECT_EQ(ch.acute_hearing, 0);
    EXPECT_EQ(ch.known_spells, 0u);
    // The three limits come out in a fixed order: forbidden weapons, armour, material.
    EXPECT_EQ(limits[0], 8);
    EXPECT_EQ(limits[1], 2);
    EXPECT_EQ(limits[2], 6);
}

TEST(ClassApply, ANewGameGetsTheSpellsAndTheChosenKit)
{
    ClassDefinition c = knight();
    c.spells[0] = spell(3, 10);
    c.spells[1] = spell(31, 10);  // a class file may hold it; the book takes it
    c.spells[2] = spell(3, 10);   // twice: once in the book
    c.spell_count = 3;
    SpellRecord table[GX_SPELLS];
    for (u32 i = 0; i < GX_SPELLS; i++) {
        table[i] = spell((u8)(i + 1), 1);
        // Spell number n sits at index n - 1. The cost skills run from 8 to 13, so spell 3 at
        // index 2 gets 10, while the class's own record holds 0; the check below can tell which
        // one was used.
        table[i].cost_skill = (i32)(8 + i % 6);
    }
    ClassKit kit{};
    kit.count[0] = 2;
    kit.entries[0][0].base = 14;
    kit.entries[0][1].base = 24;
    kit.chosen[0][1] = 1;
    kit.count[1] = 1;
    kit.entries[1][0].base = 15;
    kit.entries[1][0].number = 40;
    kit.chosen[1][0] = 1;
    Character ch;
    ItemStore items{};
    ItemDesc stale{};
    item_store_add(&items, &stale, ITEM_LOC_FLOOR, 0, -1, 0, 0, 0);
    u8 limits[3];
    EXPECT_EQ(classdef_make_character(&c, &kit, 1, table, &ch, &items, limits), 0u);
    EXPECT_EQ(ch.points, 77);
    // Bit n - 1 stands for spell number n, so 3 sets bit 2 and 31 sets bit 30. The second copy of
    // spell 3 sets a bit that is already there.
    EXPECT_EQ(ch.known_spells, (1u << 2) | (1u << 30));
    EXPECT_EQ(ch.spells[2].cost_skill, table[2].cost_skill) << "the school skill comes from the game's table";
    ASSERT_EQ(items.count, 2u) << "the old store is emptied, the chosen kit carried";
    EXPECT_EQ(items.records[0].desc.base, 24);
    EXPECT_EQ(items.records[0].location_kind, ITEM_LOC_CARRIED);
    EXPECT_EQ(items.records[1].desc.number, 40);
    // Without the table the record's own -1 stays.
    Character plain;
    c.spells[0].cost_skill = -1;
    // A null kit means nothing is carried. The two items from the call before are dropped as well,
    // so the store ends empty.
    classdef_make_character(&c, nullptr, 1, nullptr, &plain, &items, limits);
    EXPECT_EQ(plain.spells[2].cost_skill, -1);
    EXPECT_EQ(items.count, 0u);
    item_store_free(&items);
}

// A class outside the bounds is played as if brought within them: no
// figure overflows and none is beyond what the editor could give.
TEST(ClassApply, AClassOutsideTheBoundsIsAppliedWithinThem)
{
    // The values are clamped before any arithmetic: 2147483647 times 768 or plus 15 would not fit
    // an i32. Intelligence becomes 75, giving 75 x 768 / 256 = 225 spell points. Missile becomes
    // 60 before the race adds its 15, health rises to 50 and armour drops to 3.
    ClassDefinition c = knight();
    c.attributes[ATTR_INTELLIGENCE] = 2147483647;
    c.magery = 768;
    c.health = -5;
    c.skills[SKILL_MISSILE] = 2147483647;
    c.armour = 200;
    Character ch;
    u8 limits[3] = {};
    classdef_apply(&c, 5, &ch, limits);
    EXPECT_EQ(ch.attributes[ATTR_INTELLIGENCE], 75);
    EXPECT_EQ(ch.spell_points_max, 75 * 768 / 256);
    EXPECT_EQ(ch.health, 50);
    EXPECT_EQ(ch.skills[SKILL_MISSILE], 60 + 15);
    EXPECT_EQ(limits[1], 3);
    c = knight();
    // A magery that is not one of the allowed steps falls back to 256, not to the nearest step,
    // although 12345 lies far above 768. Intelligence 60 then gives 60 x 256 / 256 = 60.
    c.magery = 12345;
    classdef_apply(&c, 5, &ch, limits);
    EXPECT_EQ(ch.magery, 256);
    EXPECT_EQ(ch.spell_points_max, 60) << "what the sheet shows as 1 x INT";
}

TEST(OldItemConversion, FromTheOldRecord)
{
    // For bases 21, 31 and 32 the old material word is really an item number, so it moves to the
    // number and the material becomes 0; base 31 loses its old number 7 to 9005. A number of -1
    // becomes 0, and base 43 becomes 0. The top bit of the quantity is a flag and is masked off,
    // so 0x80000007 counts 7, and a count of 0 is raised to 1.
    struct Case {
        u16 base;
        u16 material;
        i32 number;
        i32 quantity;
        u16 want_base, want_material;
        i32 want_number, want_quantity;
    } cases[] = {
        {14, 6, -1, 0, 14, 6, 0, 1},
        {15, 2, 40, 3, 15, 2, 40, 3},
        {21, 10017, 0, (i32)0x80000000, 21, 0, 10017, 1},  // the flag alone: a count of 0
        {31, 9005, 7, 1, 31, 0, 9005, 1},
        {32, 12, 0, (i32)0x80000007, 32, 0, 12, 7},
        {43, 1, 1, 1, 0, 1, 1, 1},
    };
    for (const Case &k : cases) {
        OldItem o{};
        o.base = k.base;
        o.material = k.material;
        o.number = k.number;
        o.quantity = k.quantity;
        // These are the same in every row and must pass through unchanged, whatever happens to the
        // base, material, number and quantity.
        o.condition = 30;
        o.condition_max = 40;
        o.magic = 77;
        snprintf(o.picture, sizeof o.picture, "MSWD01ABC");
        ItemDesc d;
        oldsave_item_desc_from_record(&o, &d);
        EXPECT_EQ(d.base, k.want_base) << k.base;
        EXPECT_EQ(d.material, k.want_material) << k.base;
        EXPECT_EQ(d.number, k.want_number) << k.base;
        EXPECT_EQ(d.quantity, k.want_quantity) << k.base;
        EXPECT_EQ(d.condition, 30);
        EXPECT_EQ(d.condition_max, 40);
        EXPECT_EQ(d.magic, 77);
        EXPECT_STREQ(d.picture, "MSWD01ABC");
    }
}

TEST(OldItemConversion, BuiltPayloadsReadBack)
{
    std::vector<u8> type(GX_ITEM_RECORD_SIZE, 0);
    // Copies no terminator; the zeros the vector was filled with end the name.
    memcpy(type.data(), "Long Bow", 8);
    type[32] = 9;
    type[66] = 1;  // the type's flag stays in the payload
    type[753] = 0xAB;
    // The wanted values are those of the raw old record, so they need not equal what went in. Base
    // 15 loses its quantity of 3, and base 21 comes back with number 0 and 10004 as its material.
    // Turning such a record into an ItemDesc moves the number back and raises a quantity of 0 to
    // 1.
    struct Case {
        u16 base;
        i32 number, quantity;
        u16 material;
        i32 want_number, want_quantity;
        u16 want_material;
    } cases[] = {
        {9, 0, 1, 4, 0, 0, 4},        // a plain item: no quantity written
        {15, 40, 3, 1, 40, 0, 1},     // the number in its byte
        {22, 0, 25, 0, 0, 25, 0},     // arrows keep their count
        {21, 10004, 1, 0, 0, 0, 10004},  // the number in the material word
    };
    for (const Case &k : cases) {
        ItemDesc d{};
        d.base = k.base;
        d.number = k.number;
        d.quantity = k.quantity;
        d.material = k.material;
        d.condition = 70;
        d.condition_max = 90;
        snprintf(d.picture, sizeof d.picture, "mbow02");
        u8 p[OLD_ITEM_PAYLOAD];
        oldsave_item_record_build(type.data(), &d, nullptr, p);
        EXPECT_EQ(p[753], 0xAB) << "the type record's bytes are copied";
        OldItem o;
        oldsave_read_item(0, p, sizeof p, &o);
        EXPECT_STREQ(o.name, "Long Bow");
        EXPECT_EQ(o.base, k.base);
        EXPECT_EQ(o.condition, 70);
        EXPECT_EQ(o.condition_max, 90);
        EXPECT_STREQ(o.picture, "mbow02");
        EXPECT_EQ(o.number, k.want_number) << k.base;
        EXPECT_EQ(o.quantity, k.want_quantity) << k.base;
        EXPECT_EQ(o.material, k.want_material) << k.base;
        EXPECT_EQ(o.flagged, 1);
        EXPECT_EQ(o.magic, 0);
    }
    // With a magic-item definition: its block, under the item's own id.
    MagicItemDef m{};
    snprintf(m.quoted_name, sizeof m.quoted_name, "\"Ember\"");
    m.id = 5;
    m.level = 2;
    m.adv[0] = 10;
    m.adv_count = 1;
    ItemDesc d{};
    d.base = 19;
    d.magic = 1005;
    u8 p[OLD_ITEM_PAYLOAD];
    // The type record may be null; the item's own fields and the magic block are still written.
    // The id read back is the item's 1005, not the definition's 5.
    oldsave_item_record_build(nullptr, &d, &m, p);
    OldItem o;
    oldsave_read_item(0, p, sizeof p, &o);
    EXPECT_EQ(o.base, 19);
    EXPECT_EQ(o.magic, 1005);
    // The magic block begins at byte 179 with the name, quotes included. Seven bytes cover the
    // quotes and the five letters but not the terminator.
    EXPECT_EQ(memcmp(p + 179, "\"Ember\"", 7), 0);
    EXPECT_EQ(p[179 + 482 + 24], 2) << "resists fire from the Adv code";
    // A type record whose bytes at the magic id are not zero (the demo's
    // fills what the game never reads with a pattern): the item is no
    // magic item.
    std::vector<u8> patterned(GX_ITEM_RECORD_SIZE, 0xE4);
    // 11 bytes take the terminating zero along. It is needed here, because the rest of the record
    // is filled with 0xE4 and would run on into the name.
    memcpy(patterned.data(), "Long Sword", 11);
    ItemDesc sword{};
    sword.base = 3;
    sword.condition = sword.condition_max = 300;
    // The type's bytes are copied first, so without a definition the magic id has to be written as
    // 0 explicitly. Otherwise the fill pattern would be read back as an id.
    oldsave_item_record_build(patterned.data(), &sword, nullptr, p);
    oldsave_read_item(0, p, sizeof p, &o);
    EXPECT_STREQ(o.name, "Long Sword");
    EXPECT_EQ(o.base, 3);
    EXPECT_EQ(o.magic, 0);
    ItemDesc back;
    oldsave_item_desc_from_record(&o, &back);
    EXPECT_EQ(back.magic, 0);
}

TEST(ClassBuild, AClassWithItsKitReadsBackFromItsFile)
{
    ClassDefinition c = knight();
    c.spells[0] = spell(3, 10);
    // Set away from the zeros that spell() leaves, so the byte comparison of the whole record
    // below also proves that these two fields survive the file.
    c.spells[0].icon = 9;
    c.spells[0].cost_skill = -1;
    c.spell_count = 1;
    ClassKit kit{};
    kit.count[0] = 2;
    kit.entries[0][0].base = 14;
    kit.entries[0][0].material = 3;
    kit.entries[0][1].base = 24;  // not chosen: not in the file
    kit.chosen[0][0] = 1;
    kit.count[1] = 1;
    kit.entries[1][0].base = 15;
    kit.entries[1][0].number = 39;
    kit.chosen[1][0] = 1;
    ClassBuildInput in{&c, &kit, "Mira", 1, 3, 1, 2, 3, nullptr, 0, nullptr};
    u8 *buf;
    u64 len;
    ASSERT_EQ(classdef_build_file(&in, &buf, &len), STATUS_OK);
    // One spell of 184 bytes, two items of 820 and 2126 bytes that are there in any case. The kit
    // lists three entries, but only the chosen two take up room.
    EXPECT_EQ(len, 184u + 820u * 2 + 2126u);
    ClassDefinition back;
    ASSERT_EQ(oldsave_read_class_file(buf, len, &back), STATUS_OK);
    free(buf);
    EXPECT_STREQ(back.name, "Knight");
    EXPECT_EQ(back.level, 1);
    EXPECT_EQ(back.points, 77);
    EXPECT_EQ(back.magery, 384);
    EXPECT_EQ(back.armour, 2);
    ASSERT_EQ(back.spell_count, 1u);
    EXPECT_EQ(memcmp(&back.spells[0], &c.spells[0], sizeof(SpellRecord)), 0);
    ASSERT_EQ(back.item_count, 2u);
    ClassKit again;
    // Rebuilds the two lists from the items read back. The unchosen base 24 never reached the
    // file, so the first list shrinks from 2 entries to 1, and both remaining entries come back
    // marked as chosen.
    classdef_kit_from_items(&back, &again);
    ASSERT_EQ(again.count[0], 1u);
    ASSERT_EQ(again.count[1], 1u);
    EXPECT_EQ(again.entries[0][0].base, 14);
    EXPECT_EQ(again.entries[0][0].material, 3);
    EXPECT_EQ(again.entries[1][0].number, 39);
    EXPECT_EQ(again.chosen[0][0] + again.chosen[1][0], 2);
}

}  // namespace
