/*
 * Holds two separate ways to grow. In a level-up, levelup_begin must come first: it pools the
 * points and records the starting values, the adjust functions then trade points against
 * attributes and skills, and levelup_set_unspent stores the remainder. In practice, uses are
 * counted by skill_practice and turned into skill increases by skill_advance. Both ways refuse to
 * raise a skill that has reached its governing attribute.
 */
#include "world/levelup.h"

#include <algorithm>

static const i32 STAGE_POINTS[] = {0, 600, 800, 1100, 1400, 1600, 1900, 0};
static const i32 SCHOOL_SKILLS[GX_SPELL_SCHOOLS] = {
    SKILL_ALTERATION, SKILL_RESTORATION, SKILL_DESTRUCTION, SKILL_MYSTICISM, SKILL_THAUMATURGY, SKILL_ILLUSION,
};
// A factor in 256ths, about 1.2: a maximum health of 100 becomes 30700 >> 8 = 119.
static constexpr i32 HEALTH_GROWTH_X256 = 307;

i32 levelup_points(i32 stage)
{
    return stage >= 1 && stage <= 7 ? STAGE_POINTS[stage] : 0;
}

// Magery counts in 256ths, so intelligence 60 with magery 384 gives 90. Current points are
// refilled along with the maximum.
static void recompute_spell_points(Character *c)
{
    c->spell_points = c->spell_points_max = (i32)((i64)c->attributes[ATTR_INTELLIGENCE] * c->magery / 256);
}

// With given at 0 health and spell points stay as they are, but leftover points can still be
// spent. The character's own points are not cleared here, so beginning again before
// levelup_set_unspent would count them twice.
void levelup_begin(LevelUpState *s, Character *c, i32 given)
{
    s->points = given + c->points;
    if (given != 0) {
        c->health_max = (i32)(((i64)c->health_max * HEALTH_GROWTH_X256) >> 8);
        c->health = c->health_max;
        recompute_spell_points(c);
    }
    std::copy(c->attributes, c->attributes + CHARACTER_ATTRIBUTES, s->start_attributes);
    std::copy(c->skills, c->skills + CHARACTER_SKILLS, s->start_skills);
}

void levelup_set_unspent(const LevelUpState *s, Character *c)
{
    c->points = s->points;
}

// The value is first scaled to 256ths, rounding down at each division: 50 becomes 128, then 25,
// and costs 65; 100 would cost 90.
i32 levelup_attribute_cost(i32 v)
{
    return ((v * 256 / 100) * 50 / 256) + 40;
}

// Value 50 with factor 60 costs 60 * 128 / 256 + 10 = 40.
i32 levelup_skill_cost(i32 v, i32 factor)
{
    return (factor * (v * 256 / 100) / 256) + 10;
}

// Class skills are cheaper the earlier their slot: 50 for the first three, 60 for the next three,
// 70 beyond, and 80 for a skill outside the class.
i32 levelup_skill_factor(const Character *c, u32 skill)
{
    for (u32 slot = 0; slot < CHARACTER_CLASS_SKILLS; slot++) {
        if (c->class_skills[slot] != (i8)skill) continue;
        return slot < 3 ? 50 : slot < 6 ? 60 : 70;
    }
    return 80;
}

LevelUpResult levelup_adjust_attribute(LevelUpState *s, Character *c, u32 n, u8 raise, i32 count)
{
    LevelUpResult result{0, 0};
    if (n >= CHARACTER_ATTRIBUTES) return result;
    i32 &v = c->attributes[n];
    for (i32 step = 0; step < count; step++) {
        if (raise) {
            i32 cost = levelup_attribute_cost(v);
            // A raise that is too dear or already at the limit changes nothing and gives no
            // message.
            if (v < STAT_MAX && s->points >= cost) {
                v++;
                s->points -= cost;
            }
        } else if (v > s->start_attributes[n]) {
            bool blocked = false;
            // An attribute may not fall below a skill it governs: at 50 with a governed skill of
            // 50 the step is refused, with 49 it goes through.
            for (u32 j = 0; j < CHARACTER_SKILLS; j++)
                if (SKILL_GOVERNOR[j] == n && c->skills[j] >= v) blocked = true;
            if (blocked) {
                result.message = MESSAGE_BELOW_SKILL;
                break;
            }
            v--;
            // Priced after the decrement, so the refund equals what raising from that value costs.
            s->points += levelup_attribute_cost(v);
        }
    }
    recompute_spell_points(c);
    return result;
}

LevelUpResult levelup_adjust_skill(LevelUpState *s, Character *c, u32 n, u8 raise, i32 count)
{
    LevelUpResult result{0, 0};
    if (n >= CHARACTER_SKILLS || count <= 0) return result;
    i32 f = levelup_skill_factor(c, n);
    i32 &v = c->skills[n];
    for (i32 step = 0; step < count; step++) {
        if (!raise) {
            if (v == s->start_skills[n]) break;
            s->points += levelup_skill_cost(v - 1, f);
            v--;
            continue;
        }
        if (v >= STAT_MAX) break;
        Attribute governor = SKILL_GOVERNOR[n];
        // Tested before the points, so a skill level with its attribute reports the attribute even
        // when points are short too.
        if (v >= c->attributes[governor]) {
            result = LevelUpResult{MESSAGE_ABOVE_ATTRIBUTE, (i32)governor};
            break;
        }
        i32 cost = levelup_skill_cost(v, f);
        if (s->points < cost) {
            result = LevelUpResult{MESSAGE_NO_POINTS, 0};
            break;
        }
        s->points -= cost;
        v++;
    }
    return result;
}

void skill_practice(Character *c, u32 n, i32 amount)
{
    if (n >= CHARACTER_SKILLS) return;
    // Added in 64 bits and then clamped, so a large amount cannot wrap and a negative one stops at
    // 0.
    c->skill_uses[n] = (i32)std::clamp<i64>((i64)c->skill_uses[n] + amount, 0, SKILL_PRACTICE_MAX);
}

u32 skill_advance(Character *c, u32 out[CHARACTER_SKILLS])
{
    u32 n = 0;
    for (u32 j = 0; j < CHARACTER_SKILLS; j++) {
        // The count must exceed the threshold: skill 30 with a factor of 10 needs more than 60
        // uses.
        if (c->skill_uses[j] <= (i32)((i64)c->skills[j] * SKILL_PRACTICE_FACTOR[j] / 5)) continue;
        // The count starts over even when the cap or the attribute then keeps the skill from
        // rising.
        c->skill_uses[j] = 0;
        if (c->skills[j] <= SKILL_PRACTICE_CAP_VALUE && c->skills[j] < c->attributes[SKILL_GOVERNOR[j]]) {
            c->skills[j]++;
            out[n++] = j;
        }
    }
    return n;
}

void character_slow_tick(Character *c, u8 sneaking, u8 swimming, u8 moved)
{
    if (sneaking && moved) skill_practice(c, SKILL_STEALTH, 1);
    if (moved && swimming) skill_practice(c, SKILL_SWIMMING, 1);
    if (c->regenerate_health && c->health < c->health_max) c->health++;
    if (c->regenerate_sp && c->spell_points < c->spell_points_max) c->spell_points++;
}

i32 school_skill(i32 school)
{
    return school >= 0 && school < (i32)GX_SPELL_SCHOOLS ? SCHOOL_SKILLS[school] : -1;
}
