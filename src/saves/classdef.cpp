/*
 * Keeps a class definition and its point budget in step while single choices are made and undone.
 * Each rule first tests its limits, then settles the price through pay or adds a refund to points
 * directly, and changes the field only once that has succeeded, so a refusal leaves the class as
 * it was. Going back one step returns the price of the step that led there, which is why both
 * directions read the same table or formula. classdef_check judges whether a class is ready to
 * save, while classdef_out_of_bounds and classdef_clamp_to_bounds handle one whose values may lie
 * outside the rules.
 */
#include <cstring>

#include "saves/classdef.h"
#include "gamedata/gx_messages.h"

const i32 CLASS_MAGERY[CLASS_MAGERY_LEVELS] = {256, 384, 512, 768};
// Prices of whole levels, in the order of CLASS_MAGERY. A step pays the difference, so going from
// 256 to 384 costs 1000 - 300 = 700.
static const i32 MAGERY_PRICE[CLASS_MAGERY_LEVELS] = {300, 1000, 1800, 2500};
// Negative prices are points gained by accepting a lower limit. The highest level is priced 0 and
// is where a new class starts.
static const i32 ARMOUR_PRICE[4] = {-2000, -1500, -1000, 0};
static const i32 MATERIAL_PRICE[10] = {-2000, -1800, -1600, -1400, -1200, -1000, -800, -600, -400, 0};
// Indexed by the type number, in the same order as the table in special_byte. The negative entry
// gives points when taken and costs them when dropped.
static const i32 SPECIAL_PRICE[CLASS_SPECIALS] = {200, 2500, 700, 2000, 2000, 400, 200, -1000, 300};
// Indexed by ClassElementSet: the two protections cost points, the two weaknesses give them.
static const i32 ELEMENT_PRICE[4] = {800, 1600, -800, -1600};
// The specials that cannot be taken together: regenerating spell points
// and potions that give none.
static constexpr u32 SPECIAL_REGENERATE_SP = 4;
static constexpr u32 SPECIAL_NO_POTIONS = 7;

// These bounds serve the step rules, the check and the clamp alike, so a change here moves all
// three together.
static constexpr i32 ATTRIBUTE_MIN = 10, ATTRIBUTE_MAX = 75;
static constexpr i32 HEALTH_MIN = 50, HEALTH_MAX = 200;
static constexpr i32 SKILL_MIN = 5, SKILL_MAX = 60;
static constexpr u32 ARMOUR_MAX = 3, MATERIAL_MAX = 9;

void classdef_init(ClassDefinition *c)
{
    memset(c, 0, sizeof *c);
    c->level = 1;
    for (i32 &a : c->attributes) a = CHARACTER_DEFAULT_STAT;
    c->health = CHARACTER_DEFAULT_STAT;
    for (i32 &s : c->skills) s = SKILL_MIN;
    // Zero is a valid skill number, so the cleared slots must be marked empty explicitly.
    memset(c->class_skills, CLASS_SLOT_EMPTY, sizeof c->class_skills);
    c->magery = CLASS_MAGERY[0];
    c->armour = ARMOUR_MAX;
    c->material = MATERIAL_MAX;
    c->points = CLASS_BUDGET;
}

// Pays a price from the budget; a gain (a negative price) is always taken.
static ClassResult pay(ClassDefinition *c, i32 price)
{
    // A price equal to the points left is accepted and brings them to 0. A gain passes even when
    // points is already negative.
    if (price > 0 && c->points < price) return CLASS_NO_POINTS;
    c->points -= price;
    return CLASS_DONE;
}

// The price of going from value to value + 1. At 50: 50 * 256 / 100 = 128, 128 * 80 / 256 = 40,
// plus 40 makes 80. Each division drops its remainder, so reordering them would change prices.
static i32 attribute_price(i32 value)
{
    return (value * 256 / 100) * 80 / 256 + 40;
}

// The same scheme on a scale of 200: at 100 the price is 128 * 50 / 256 + 40 = 65.
static i32 health_price(i32 value)
{
    return (value * 256 / 200) * 50 / 256 + 40;
}

static i32 slot_factor(u32 slot)
{
    return slot < 3 ? 50 : slot < 6 ? 60 : 70;
}

// Later slots cost more for the same value: at 50 a step is 35 in slots 0 to 2, 40 in slots 3 to 5
// and 45 from slot 6 on.
static i32 skill_price(u32 slot, i32 value)
{
    return slot_factor(slot) * (value * 256 / 100) / 256 + 10;
}

ClassResult classdef_attribute_step(ClassDefinition *c, u32 n, i32 direction)
{
    if (n >= OLD_ATTRIBUTES) return CLASS_AT_LIMIT;
    i32 v = c->attributes[n];
    if (direction > 0) {
        if (v >= ATTRIBUTE_MAX) return CLASS_AT_LIMIT;
        ClassResult r = pay(c, attribute_price(v));
        if (r == CLASS_DONE) c->attributes[n] = v + 1;
        return r;
    }
    if (v <= ATTRIBUTE_MIN) return CLASS_AT_LIMIT;
    // A skill may equal its governing attribute but not exceed it. Every skill is looked at,
    // whether or not it is in a class slot.
    for (u32 s = 0; s < OLD_SKILLS; s++)
        if (SKILL_GOVERNOR[s] == n && c->skills[s] >= v) return CLASS_GOVERNS_SKILL;
    c->attributes[n] = v - 1;
    // Priced at the value reached: 50 to 51 costs 80, and 51 to 50 gives those 80 back.
    c->points += attribute_price(v - 1);
    return CLASS_DONE;
}

ClassResult classdef_health_step(ClassDefinition *c, i32 direction)
{
    i32 v = c->health;
    if (direction > 0) {
        if (v >= HEALTH_MAX) return CLASS_AT_LIMIT;
        ClassResult r = pay(c, health_price(v));
        if (r == CLASS_DONE) c->health = v + 1;
        return r;
    }
    if (v <= HEALTH_MIN) return CLASS_AT_LIMIT;
    c->health = v - 1;
    c->points += health_price(v - 1);
    return CLASS_DONE;
}

ClassResult classdef_class_skill_step(ClassDefinition *c, u32 slot, i32 direction)
{
    // An empty slot holds 255 and is refused here too, before that number could index skills.
    if (slot >= CLASS_SKILL_SLOTS || c->class_skills[slot] >= OLD_SKILLS) return CLASS_AT_LIMIT;
    u32 s = c->class_skills[slot];
    i32 v = c->skills[s];
    if (direction > 0) {
        if (v >= SKILL_MAX) return CLASS_AT_LIMIT;
        // The other half of the rule in classdef_attribute_step: the attribute has to be raised
        // before the skill can pass it.
        if (v >= c->attributes[SKILL_GOVERNOR[s]]) return CLASS_SKILL_CAPPED;
        ClassResult r = pay(c, skill_price(slot, v));
        if (r == CLASS_DONE) c->skills[s] = v + 1;
        return r;
    }
    if (v <= SKILL_MIN) return CLASS_AT_LIMIT;
    c->skills[s] = v - 1;
    c->points += skill_price(slot, v - 1);
    return CLASS_DONE;
}

bool classdef_skill_offerable(u32 skill)
{
    return skill < OLD_SKILLS && skill != SKILL_MEDICAL && skill != SKILL_LOCKPICKING && skill != SKILL_RUNNING;
}

// A skill taken into a slot starts at the slot's value, or inherits what the
// slot's former skill had bought, which goes back to the minimum. No points
// change hands.
ClassResult classdef_class_skill_choose(ClassDefinition *c, u32 slot, u32 skill)
{
    if (slot >= CLASS_SKILL_SLOTS || !classdef_skill_offerable(skill)) return CLASS_AT_LIMIT;
    // The slot itself is searched as well, so choosing the skill it already holds is refused and
    // cannot reset its value.
    for (u32 k = 0; k < CLASS_SKILL_SLOTS; k++)
        if (c->class_skills[k] == skill) return CLASS_AT_LIMIT;
    u8 former = c->class_skills[slot];
    if (former < OLD_SKILLS) {
        // The slot stays the same and with it the price factor, so the inherited value steps at
        // the same prices as before.
        c->skills[skill] = c->skills[former];
        c->skills[former] = SKILL_MIN;
    } else {
        c->skills[skill] = slot < 3 ? 30 : slot < 6 ? 20 : 15;
    }
    c->class_skills[slot] = (u8)skill;
    return CLASS_DONE;
}

// The index into both magery tables, or -1 for a value that is none of the four.
static i32 magery_level(i32 magery)
{
    for (u32 i = 0; i < CLASS_MAGERY_LEVELS; i++)
        if (CLASS_MAGERY[i] == magery) return (i32)i;
    return -1;
}

ClassResult classdef_magery_step(ClassDefinition *c, i32 direction)
{
    i32 from = magery_level(c->magery);
    // From an unknown value a step in either direction leads to the lowest level, at its full
    // price and with nothing refunded.
    i32 to = from < 0 ? 0 : from + (direction > 0 ? 1 : -1);
    if (to < 0 || to >= (i32)CLASS_MAGERY_LEVELS) return CLASS_AT_LIMIT;
    i32 refund = from < 0 ? 0 : MAGERY_PRICE[from];
    ClassResult r = pay(c, MAGERY_PRICE[to] - refund);
    if (r == CLASS_DONE) c->magery = CLASS_MAGERY[to];
    return r;
}

// A limit moved by one step: the difference of the two levels' prices.
static ClassResult limit_step(ClassDefinition *c, u8 *level, u32 most, const i32 *prices, i32 direction)
{
    i32 to = (i32)*level + (direction > 0 ? 1 : -1);
    // A level above the table is refused before it is used as an index. The signed arithmetic lets
    // a step down from 0 show as -1 instead of wrapping to 255.
    if (*level > most || to < 0 || to > (i32)most) return CLASS_AT_LIMIT;
    // Armour from 3 to 2 is -1000 - 0, a gain of 1000; the step back costs the same 1000.
    ClassResult r = pay(c, prices[to] - prices[*level]);
    if (r == CLASS_DONE) *level = (u8)to;
    return r;
}

ClassResult classdef_armour_step(ClassDefinition *c, i32 direction)
{
    return limit_step(c, &c->armour, ARMOUR_MAX, ARMOUR_PRICE, direction);
}

ClassResult classdef_material_step(ClassDefinition *c, i32 direction)
{
    return limit_step(c, &c->material, MATERIAL_MAX, MATERIAL_PRICE, direction);
}

// The points a ban is worth. Anything but one of the five single bits gives 0, which the toggle
// takes as not valid.
static i32 ban_value(u8 bit)
{
    switch (bit) {
    case 1:
    case 8:
        return 400;
    case 2:
        return 800;
    case 4:
        return 600;
    case 16:
        return 1000;
    default:
        return 0;
    }
}

ClassResult classdef_weapon_ban_toggle(ClassDefinition *c, u8 bit)
{
    i32 value = ban_value(bit);
    if (value == 0) return CLASS_AT_LIMIT;
    // Lifting a ban hands back the points it brought, so it is refused if they have been spent.
    if (c->forbidden_weapons & bit) {
        ClassResult r = pay(c, value);
        if (r == CLASS_DONE) c->forbidden_weapons &= (u8)~bit;
        return r;
    }
    c->forbidden_weapons |= bit;
    c->points += value;
    return CLASS_DONE;
}

static u8 *element_set(ClassDefinition *c, ClassElementSet set)
{
    switch (set) {
    case CLASS_RESISTS:
        return &c->resists;
    case CLASS_IMMUNE:
        return &c->immune;
    case CLASS_LOW_TOLERANCE:
        return &c->low_tolerance;
    case CLASS_CRITICAL_WEAKNESS:
        return &c->critical_weakness;
    default:
        return nullptr;
    }
}

u8 classdef_element_set(const ClassDefinition *c, ClassElementSet set)
{
    // The cast only lets the reader share element_set; nothing is written through it.
    u8 *p = element_set(const_cast<ClassDefinition *>(c), set);
    return p ? *p : 0;
}

// The sets an element may not share with the given one: resisting and
// immunity exclude each other, and both exclude the weaknesses.
static u8 conflicting(const ClassDefinition *c, ClassElementSet set)
{
    switch (set) {
    case CLASS_RESISTS:
        return c->immune | c->low_tolerance | c->critical_weakness;
    case CLASS_IMMUNE:
        return c->resists | c->low_tolerance | c->critical_weakness;
    // The two weaknesses do not exclude each other, so an element may be in both.
    default:
        return c->resists | c->immune;
    }
}

ClassResult classdef_element_toggle(ClassDefinition *c, ClassElementSet set, u8 bit)
{
    u8 *bits = element_set(c, set);
    // Just one element bit at a time is accepted. The null test also rejects an unknown set before
    // it can index ELEMENT_PRICE.
    if (!bits || (bit != 1 && bit != 2 && bit != 4 && bit != 8 && bit != 16)) return CLASS_AT_LIMIT;
    i32 price = ELEMENT_PRICE[set];
    if (*bits & bit) {
        // Dropping a resistance returns 800 points, while dropping a low tolerance costs 800 and
        // can be refused.
        ClassResult r = pay(c, -price);
        if (r == CLASS_DONE) *bits &= (u8)~bit;
        return r;
    }
    if (conflicting(c, set) & bit) return CLASS_CONFLICT;
    ClassResult r = pay(c, price);
    if (r == CLASS_DONE) *bits |= bit;
    return r;
}

static u8 *special_byte(ClassDefinition *c, u32 type)
{
    // The order here is the type number, not the order of the fields in the struct.
    u8 *bytes[CLASS_SPECIALS] = {&c->acute_hearing,   &c->absorbs_spells, &c->double_healing,
                                 &c->regenerate_health, &c->regenerate_sp, &c->athleticism,
                                 &c->adrenaline_rush, &c->no_spell_point_potions, &c->spare_advantage};
    return type < CLASS_SPECIALS ? bytes[type] : nullptr;
}

u8 classdef_special(const ClassDefinition *c, u32 type)
{
    u8 *p = special_byte(const_cast<ClassDefinition *>(c), type);
    return p ? *p : 0;
}

ClassResult classdef_special_toggle(ClassDefinition *c, u32 type)
{
    u8 *b = special_byte(c, type);
    if (!b) return CLASS_AT_LIMIT;
    if (*b) {
        ClassResult r = pay(c, -SPECIAL_PRICE[type]);
        if (r == CLASS_DONE) *b = 0;
        return r;
    }
    // Only these two types have a counterpart; for the others CLASS_SPECIALS stands for none.
    u32 other = type == SPECIAL_REGENERATE_SP ? SPECIAL_NO_POTIONS : type == SPECIAL_NO_POTIONS ? SPECIAL_REGENERATE_SP
                                                                                               : CLASS_SPECIALS;
    if (other < CLASS_SPECIALS && *special_byte(c, other)) return CLASS_CONFLICT;
    ClassResult r = pay(c, SPECIAL_PRICE[type]);
    if (r == CLASS_DONE) *b = 1;
    return r;
}

static constexpr u8 SPELL_NOT_FOR_CLASSES = 31;

ClassResult classdef_spell_add(ClassDefinition *c, const SpellRecord *spell)
{
    // Numbers 1 to 30 can be taken, and each just once.
    if (spell->number == 0 || spell->number >= SPELL_NOT_FOR_CLASSES || c->spell_count >= CLASS_MAX_SPELLS)
        return CLASS_AT_LIMIT;
    for (u32 i = 0; i < c->spell_count; i++)
        if (c->spells[i].number == spell->number) return CLASS_AT_LIMIT;
    // Eight points per point of spell cost. The whole record is copied, so a later removal refunds
    // by the cost stored here.
    ClassResult r = pay(c, 8 * spell->cost);
    if (r == CLASS_DONE) c->spells[c->spell_count++] = *spell;
    return r;
}

ClassResult classdef_spell_remove(ClassDefinition *c, u32 index)
{
    if (index >= c->spell_count) return CLASS_AT_LIMIT;
    // The refund must come before the move, which overwrites this entry.
    c->points += 8 * c->spells[index].cost;
    memmove(&c->spells[index], &c->spells[index + 1], (c->spell_count - index - 1) * sizeof(SpellRecord));
    c->spell_count--;
    // The freed last entry is cleared, so no stale copy of a spell stays behind the count.
    memset(&c->spells[c->spell_count], 0, sizeof(SpellRecord));
    return CLASS_DONE;
}

i32 classdef_kit_price(u32 list, const ItemDesc *item)
{
    u32 base = item->base;
    i32 material = item->material;
    if (list == 0) {
        // Weapons and armour cost 500 plus 50 per material step, so material 3 makes 650.
        if (base <= ITEM_BASE_LAST_WEAPON || (base >= ITEM_BASE_ARMOUR_FIRST && base <= ITEM_BASE_ARMOUR_LAST))
            return material * 50 + 500;
        return base == ITEM_BASE_NUMBERED ? 60 : 500;
    }
    if (base == ITEM_BASE_MAGIC) return 0;
    if (base >= 16 && base <= 18) return 10;
    // A condition_max of 100 with material 2 costs 20 + 100 = 120. Below 25 the wear part is a
    // flat 10.
    i32 wear = item->condition_max / 5;
    return (wear < 5 ? 10 : wear) + material * 50;
}

ClassResult classdef_kit_toggle(ClassDefinition *c, ClassKit *kit, u32 list, u32 entry)
{
    if (list >= CLASS_KIT_LISTS || entry >= kit->count[list]) return CLASS_AT_LIMIT;
    // The price depends only on the entry, so giving it up returns exactly what choosing it cost.
    i32 price = classdef_kit_price(list, &kit->entries[list][entry]);
    if (kit->chosen[list][entry]) {
        kit->chosen[list][entry] = 0;
        c->points += price;
        return CLASS_DONE;
    }
    // A class file keeps no more than the class can carry.
    if (classdef_kit_chosen(kit) >= CLASS_MAX_ITEMS) return CLASS_AT_LIMIT;
    ClassResult r = pay(c, price);
    if (r == CLASS_DONE) kit->chosen[list][entry] = 1;
    return r;
}

u32 classdef_kit_chosen(const ClassKit *kit)
{
    u32 n = 0;
    // Both lists count towards the one limit. The second bound keeps a count that is too large
    // from reading past the array.
    for (u32 list = 0; list < CLASS_KIT_LISTS; list++)
        for (u32 e = 0; e < kit->count[list] && e < CLASS_KIT_CANDIDATES; e++) n += kit->chosen[list][e] != 0;
    return n;
}

i32 classdef_check(const ClassDefinition *c)
{
    // The first problem found is the one reported: being over budget hides a missing name, and a
    // missing name hides an empty slot.
    if (c->points < 0) return 3;
    if (!c->name[0]) return 1;
    for (u32 k = 0; k < CLASS_SKILL_SLOTS; k++)
        if (c->class_skills[k] >= OLD_SKILLS) return 2;
    return 0;
}

struct RaceBonus {
    u8 skill;
    u8 bonus;
};

// Each race's skill bonuses, as the races are described: most have six,
// the high folk seven and the wood folk three.
static const RaceBonus RACE_BONUSES[CLASS_RACES][8] = {
    {{15, 10}, {14, 10}, {19, 10}, {17, 5}, {18, 5}, {20, 5}},
    {{8, 10}, {13, 10}, {10, 10}, {11, 5}, {12, 5}, {9, 5}},
    {{17, 10}, {18, 10}, {20, 10}, {15, 5}, {14, 5}, {19, 5}},
    {{13, 5}, {11, 5}, {12, 5}, {9, 5}, {15, 10}, {14, 10}, {19, 5}},
    {{8, 5}, {13, 5}, {10, 5}, {11, 10}, {12, 10}, {9, 10}},
    {{19, 15}, {1, 15}, {6, 15}},
};

i32 classdef_race_bonus(u32 race, u32 skill)
{
    if (race >= CLASS_RACES) return 0;
    for (const RaceBonus &b : RACE_BONUSES[race])
        if (b.bonus && b.skill == skill) return b.bonus;
    return 0;
}

// Fields are tested in a fixed order and the first failure is named by a string literal, which the
// caller must not free. Points, class slots, spells and the link between skills and attributes are
// not looked at.
const char *classdef_out_of_bounds(const ClassDefinition *c)
{
    for (i32 a : c->attributes)
        if (a < ATTRIBUTE_MIN || a > ATTRIBUTE_MAX) return "attributes";
    if (c->health < HEALTH_MIN || c->health > HEALTH_MAX) return "health";
    for (i32 s : c->skills)
        if (s < SKILL_MIN || s > SKILL_MAX) return "skills";
    if (magery_level(c->magery) < 0) return "magery";
    if (c->armour > ARMOUR_MAX) return "armour limit";
    if (c->material > MATERIAL_MAX) return "material limit";
    return nullptr;
}

static i32 clamp(i32 v, i32 lo, i32 hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Uses the same bounds as classdef_out_of_bounds, which returns null afterwards. Points are left
// as they are: no price is paid or refunded for a moved value.
void classdef_clamp_to_bounds(ClassDefinition *c)
{
    for (i32 &a : c->attributes) a = clamp(a, ATTRIBUTE_MIN, ATTRIBUTE_MAX);
    c->health = clamp(c->health, HEALTH_MIN, HEALTH_MAX);
    for (i32 &s : c->skills) s = clamp(s, SKILL_MIN, SKILL_MAX);
    if (magery_level(c->magery) < 0) c->magery = CLASS_MAGERY[0];
    if (c->armour > ARMOUR_MAX) c->armour = ARMOUR_MAX;
    if (c->material > MATERIAL_MAX) c->material = MATERIAL_MAX;
}

i32 classdef_result_message(ClassResult result)
{
    switch (result) {
    case CLASS_NO_POINTS:
        return MESSAGE_NO_POINTS;
    case CLASS_SKILL_CAPPED:
        return MESSAGE_ABOVE_ATTRIBUTE;
    case CLASS_GOVERNS_SKILL:
        return MESSAGE_BELOW_SKILL;
    // Limits and conflicts have no message of their own, so they give 0 just as CLASS_DONE does.
    default:
        return 0;
    }
}
