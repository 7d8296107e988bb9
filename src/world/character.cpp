/*
 * Sets up a character's defaults and applies the arithmetic of spells, restoring and item use. The
 * spell functions turn a SpellRecord and a level, skill or delivery into a number, while
 * spellbook_add, character_restore_percent and item_use write into the Character. item_use chooses
 * its path by the item's base and number, changes the character, takes the used item out of play
 * and leaves in the result what the screen should show or cast.
 */
#include "world/character.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include "gamedata/gx_messages.h"

static constexpr i64 DURATION_UNIT_MS = 5000;
static constexpr i32 MIN_SPELL_COST = 5;
static constexpr i32 DELIVERY_KINDS = 5;
static const i32 DELIVERY_FACTOR[DELIVERY_KINDS] = {80, 90, 100, 110, 120};

static constexpr i32 NUMBERED_SPELL_POINTS = 40;
static constexpr i32 BOOK_SPELL_FIRST = 10001;
static constexpr i32 BOOK_SPELL_LAST = 10031;
static constexpr i32 BOOK_TEXT_LIMIT = 10000;

const char *const ATTRIBUTE_KEYS[CHARACTER_ATTRIBUTES] = {
    "strength", "intelligence", "willpower", "agility", "endurance", "personality", "speed", "luck",
};

const char *const SKILL_KEYS[CHARACTER_SKILLS] = {
    "medical",      "jumping",     "lockpicking", "stealth",     "swimming",     "backstabbing", "dodging",
    "running",      "destruction", "restoration", "illusion",    "alteration",   "thaumaturgy",  "mysticism",
    "short_blade",  "long_blade",  "hand_to_hand", "axe",        "blunt_weapon", "missile",      "critical_strike",
};

// Indexed by Skill, so the order must follow the enum, as in SKILL_KEYS and SKILL_PRACTICE_FACTOR.
const Attribute SKILL_GOVERNOR[CHARACTER_SKILLS] = {
    ATTR_STRENGTH,    ATTR_SPEED,       ATTR_AGILITY,     ATTR_AGILITY,     ATTR_ENDURANCE,   ATTR_AGILITY,
    ATTR_SPEED,       ATTR_SPEED,       ATTR_WILLPOWER,   ATTR_PERSONALITY, ATTR_PERSONALITY, ATTR_WILLPOWER,
    ATTR_WILLPOWER,   ATTR_PERSONALITY, ATTR_AGILITY,     ATTR_STRENGTH,    ATTR_STRENGTH,    ATTR_STRENGTH,
    ATTR_STRENGTH,    ATTR_AGILITY,     ATTR_INTELLIGENCE,
};

const i32 SKILL_PRACTICE_FACTOR[CHARACTER_SKILLS] = {
    12, 2, 2, 2, 1, 1, 2, 50, 1, 2, 1, 1, 2, 1, 2, 2, 2, 2, 2, 1, 4,
};

void player_reset_defaults(Character *c)
{
    // Zero already means no known spells and free effect slots; only fields with another default
    // follow.
    memset(c, 0, sizeof *c);
    for (i32 &a : c->attributes) a = CHARACTER_DEFAULT_STAT;
    for (i32 &s : c->skills) s = CHARACTER_DEFAULT_STAT;
    c->level = 1;
    c->health = c->health_max = CHARACTER_DEFAULT_STAT;
    c->spell_points = c->spell_points_max = CHARACTER_DEFAULT_STAT;
    // 0 would mean SKILL_MEDICAL, so an unset slot holds -1.
    for (i8 &k : c->class_skills) k = -1;
    c->magery = CHARACTER_DEFAULT_MAGERY;
}

static i32 clamp_i32(i64 v)
{
    return (i32)std::clamp<i64>(v, INT32_MIN, INT32_MAX);
}

// The base grows by one step per whole duration_level_div levels and counts units of 5 seconds.
// Base 2, step 1 and divisor 3 at level 7 give 2 + 2 * 1 = 4 units, or 20000 ms.
u32 spell_duration_ms(const SpellRecord *s, i32 level)
{
    if (s->duration_base == 0) return 0;
    // 64 bits throughout: table values near the i32 limits still give a
    // time, clamped, never a wrapped one.
    i64 d = (i64)s->duration_base + (i64)(level / std::max(s->duration_level_div, 1)) * s->duration_step;
    if (d <= 0) return 0;
    // Above 429496 units the product would pass INT32_MAX.
    if (d > INT32_MAX / DURATION_UNIT_MS) return INT32_MAX;
    return (u32)(d * DURATION_UNIT_MS);
}

i32 spell_magnitude(const SpellRecord *s, i32 level, RngState *rng)
{
    if (s->magnitude_min == 0) return 0;
    // The step is drawn before the base, and swapping them would change what a given random state
    // yields. One roll of the step serves for the whole level bonus.
    i32 step = rng_range(rng, s->magnitude_step_min, s->magnitude_step_max);
    i32 base = rng_range(rng, s->magnitude_min, s->magnitude_max);
    return clamp_i32((i64)base + (i64)(level / std::max(s->magnitude_level_div, 1)) * step);
}

// Cost 60 at skill 50 gives 60 * 60 / 100 = 36, and delivery 4 makes it 120 * 36 / 100 = 43. A
// skill above 110 turns the product negative, which the minimum catches.
i32 spell_point_cost(const SpellRecord *s, i32 skill)
{
    i64 b = (110 - (i64)skill) * s->cost / 100;
    i64 f = s->delivery < DELIVERY_KINDS ? DELIVERY_FACTOR[s->delivery] : 100;
    return clamp_i32(std::max<i64>(f * b / 100, MIN_SPELL_COST));
}

i32 spell_delivery_next(const SpellRecord *s, i32 delivery)
{
    if (s->delivery_flags == 0) return delivery;
    // Steps through 0 to 4 and wraps: 4 goes back to 0, or to 1 when bit 0 of the flags is set.
    i32 n = (delivery & 255) + 1;
    if (n % DELIVERY_KINDS == 0 && (s->delivery_flags & 1)) return 1;
    return n % DELIVERY_KINDS;
}

int character_has_effect(const Character *c, u8 type, u32 now)
{
    if (type == 0) return 0;
    for (const ActiveEffect &e : c->effects)
        if (e.spell == type && e.until > now) return 1;
    return 0;
}

int spellbook_add(Character *c, const SpellRecord *spell)
{
    u32 n = spell->number;
    // Spell n owns bit n - 1 and slot n - 1; the range test must come before the shift.
    if (n == 0 || n > GX_SPELLS || (c->known_spells & (1u << (n - 1)))) return 0;
    c->known_spells |= 1u << (n - 1);
    c->spells[n - 1] = *spell;
    return 1;
}

i32 character_restore_percent(Character *c, u8 spell_points, i32 percent)
{
    i32 *value = spell_points ? &c->spell_points : &c->health;
    i32 max = spell_points ? c->spell_points_max : c->health_max;
    i32 old = *value;
    i64 v = (i64)old + (i64)percent * max / 100;
    *value = (i32)std::max<i64>(std::min<i64>(v, max), 0);
    // The change after clamping: 20 percent of 50 on top of 45 returns 5, not 10.
    return *value - old;
}

static void add_message(ItemUseResult *r, i32 message)
{
    if (r->message_count >= (i32)ITEM_USE_MESSAGES) return;
    r->messages[r->message_count++].message = message;
}

// One use of the item: a stack loses one, a last one is gone.
static void spend_one(ItemRecord *item)
{
    if (item->desc.quantity > 1) {
        item->desc.quantity--;
        return;
    }
    // The record keeps its place in the store, so other items' indexes hold; item_use ignores it
    // from now on.
    item->location_kind = ITEM_LOC_NOWHERE;
    item->location_value = 0;
    item->worn = item->secondary = 0;
}

void item_use(ItemUseResult *r, ItemStore *store, const ItemCatalog *, u32 item, Character *c,
              const SpellRecord *spells, u32 now)
{
    memset(r, 0, sizeof *r);
    if (item >= store->count || store->records[item].location_kind == ITEM_LOC_NOWHERE) return;
    ItemRecord *it = &store->records[item];
    i32 number = it->desc.number;
    switch (it->desc.base) {
    case ITEM_BASE_NUMBERED:
        if (number == NUMBERED_SPELL_POINTS) {
            if (c->no_spell_point_potions) {
                add_message(r, MESSAGE_NO_SP_POTIONS);
            } else if (c->spell_points == c->spell_points_max) {
                add_message(r, MESSAGE_SP_FULL);
            } else {
                c->spell_points = c->spell_points_max;
                add_message(r, MESSAGE_SP_RESTORED);
            }
        } else if (number == NUMBERED_WATER_BREATHING) {
            c->water_breathing_until = now + WATER_BREATHING_MS;
            add_message(r, MESSAGE_WATER_BREATHING);
        } else {
            add_message(r, MESSAGE_ITEM_USED);
            if (number >= 1 && number <= (i32)GX_SPELLS && spells) r->cast_spell = number;
        }
        // Shared by the three branches above, so one item goes whichever message was added.
        spend_one(it);
        r->action = ITEM_USE_MESSAGES_SHOWN;
        break;
    case ITEM_BASE_BOOK:
        // Numbers that fit neither range, such as 10000, leave the action at nothing.
        if (number < BOOK_TEXT_LIMIT) {
            r->action = ITEM_USE_SHOW_TEXT;
            r->text = number;
        } else if (number >= BOOK_SPELL_FIRST && number <= BOOK_SPELL_LAST) {
            // Book 10007 teaches spell 7, which is bit 6 and spells[6].
            u32 n = (u32)(number - BOOK_TEXT_LIMIT);
            SpellRecord record{};
            if (spells) record = spells[n - 1];
            else record.number = (u8)n;
            if (record.number < 1 || record.number > GX_SPELLS || (c->known_spells & (1u << (n - 1)))) {
                add_message(r, MESSAGE_SPELL_KNOWN);
            } else {
                c->known_spells |= 1u << (n - 1);
                c->spells[n - 1] = record;
                spend_one(it);
                add_message(r, MESSAGE_SPELL_LEARNED);
            }
            r->action = ITEM_USE_MESSAGES_SHOWN;
        }
        break;
    case ITEM_BASE_TEXT:
        r->action = ITEM_USE_SHOW_TEXT;
        r->text = number;
        break;
    default:
        break;
    }
}
