/*
 * Turns spells into changes of health, flags and bonuses. A cast is given its duration and
 * magnitude from the caster's level, then effect_apply acts at once or stores a lasting effect in
 * one of the character's slots; monsters have no such slots. effects_update rebuilds the
 * character's bonuses, effect flags and pools from the slots, so values written there directly are
 * lost, and then moves missiles, delayed blasts and summons along. Expiry times are 32-bit
 * milliseconds compared by signed difference. What the player should see or hear about is appended
 * to an EffectMessages list.
 */
#include <cmath>
#include <cstring>

#include "world/effects_local.h"
#include "world/levelup.h"

static constexpr u32 TICK_MS = 1000;
static constexpr i32 TICK_DIVISOR = 5;
static constexpr i32 POOL_PER_MAGNITUDE = 10;
static constexpr f32 BLAST_RAISE = 40.0f;
static constexpr f32 BLAST_REACH = 120.0f;
static constexpr u32 MONSTERS_MAX = 255;
// Resistance never passes 95, so a roll of 96 to 100 always lets the full harm through.
static constexpr i32 CHANCE_CAP = 95;
static constexpr u32 CAST_HAND_MAX_MS = 1000;

// The effect bit each flag effect sets; 0 for the other types.
static const u32 EFFECT_TYPE_FLAGS[EFFECT_TYPES + 1] = {
    0,       0,       4,       8,       16,      32,      64,       128,      256,       // 0..8
    0,       0,       0,       0,       0,       0,       0x8000,   0x10000,  0x20000,   // 9..17
    0,       0x80000, 0,       0,       0x400000, 0x800000, 0x1000000, 0,      0,         // 18..26
    0,       0,       0,       0,       0,                                              // 27..31
};

// An unknown element gives 0, which matches no mask, so the resistance and immunity tests simply
// fail for it.
u8 element_bit(u32 element)
{
    static const u8 BITS[ELEMENT_COUNT] = {ELEMENT_BIT_FIRE, ELEMENT_BIT_COLD, ELEMENT_BIT_POISON, ELEMENT_BIT_SHOCK,
                                           ELEMENT_BIT_MAGIC};
    return element < ELEMENT_COUNT ? BITS[element] : 0;
}

i32 element_sound_offset(u32 element)
{
    // Elements 2 and 3 trade places: element 2 gives offset 3 and element 3 gives offset 2.
    static const i32 OFFSETS[ELEMENT_COUNT] = {0, 1, 3, 2, 4};
    return element < ELEMENT_COUNT ? OFFSETS[element] : 0;
}

// The element shield's flag; 0 for an element outside 0..4, which no
// shield stops (the shift would leave the word).
static u32 element_shield_flag(u32 element)
{
    return element < ELEMENT_COUNT ? 1u << (EFFECT_FLAG_ELEMENT_SHIELD_SHIFT + element) : 0;
}

// A null or full list drops the message silently, so effects still work for a caller that wants no
// messages. Without a position the entry keeps zeros.
void effect_message(EffectMessages *m, EffectMessageKind kind, i32 value, i32 monster, const f32 pos[3])
{
    if (!m || m->count >= EFFECT_MESSAGES_MAX) return;
    EffectMessage *e = &m->list[m->count++];
    memset(e, 0, sizeof *e);
    e->kind = kind;
    e->value = value;
    e->monster = monster;
    if (pos) memcpy(e->position, pos, sizeof e->position);
}

static void text_message(EffectMessages *m, i32 message, i32 a = 0, i32 b = 0, i32 c = 0)
{
    effect_message(m, EFFECT_MESSAGE_TEXT, message, -1, nullptr);
    // The add may have been dropped, so the arguments are written only when the last entry carries
    // this message's number.
    if (m && m->count && m->list[m->count - 1].value == message) {
        m->list[m->count - 1].args[0] = a;
        m->list[m->count - 1].args[1] = b;
        m->list[m->count - 1].args[2] = c;
    }
}

// The index is checked before the array is read, so any value that is no monster index, negative
// ones included, gives false. Callers rely on this for casters as well as targets.
bool effects_monster_alive(const EffectsWorld *w, i32 monster)
{
    return monster >= 0 && (u32)monster < w->monster_count && w->monsters && !w->monsters[monster].dead &&
           !w->monsters[monster].removed;
}

// The raise is subtracted to lift the point: a body at y 100 with a raise of 40 gives y 60. A
// target without a body gives the origin.
void effects_target_position(const EffectsWorld *w, i32 target, f32 raise, f32 out[3])
{
    const Body *b = target == CASTER_PLAYER ? w->body
                    : (target >= 0 && (u32)target < w->monster_count && w->monsters) ? &w->monsters[target].body
                                                                                      : nullptr;
    out[0] = b ? b->x : 0;
    out[1] = b ? b->y - raise : 0;  // y grows downward
    out[2] = b ? b->z : 0;
}

// Does not ask whether the monster is alive, so a spell whose caster has died can still take its
// level from the caster's kind.
static const EffectKind *kind_of(const EffectsWorld *w, i32 monster)
{
    if (!w->kinds || monster < 0 || (u32)monster >= w->monster_count) return nullptr;
    u32 k = w->monsters[monster].kind;
    return k < w->kind_count ? &w->kinds[k] : nullptr;
}

void effects_clear(EffectsState *state)
{
    memset(state, 0, sizeof *state);
}

// Any caster without a known kind falls back to the player's level, or to 1 when there is no
// character. The magnitude takes the random generator, so filling a cast twice may change it.
void effect_fill(const EffectsWorld *w, CastSpell *cast)
{
    i32 level = w->character ? w->character->level : 1;
    if (cast->caster != CASTER_PLAYER) {
        const EffectKind *k = kind_of(w, cast->caster);
        if (k) level = k->level;
    }
    // Clamped before the conversion, as the duration is stored signed and a larger value would
    // turn negative.
    cast->duration = (i32)std::min<u32>(spell_duration_ms(&cast->spell, level), INT32_MAX);
    cast->magnitude = spell_magnitude(&cast->spell, level, w->rng);
}

// Keeps one slot per spell number. Casting again lengthens the running effect, so one ending at
// 5000 with 3000 added ends at 8000, and its flags are merged. Returns the slot, or -1 without a
// character or a free slot; tick, attribute and pool values are left for the caller to set.
i32 effect_add(const EffectsWorld *w, const CastSpell *cast, u32 flags)
{
    Character *ch = w->character;
    if (!ch) return -1;
    u8 type = cast->spell.number;
    for (u32 i = 0; i < CHARACTER_EFFECTS; i++) {
        ActiveEffect *e = &ch->effects[i];
        if (e->spell != type) continue;
        // A negative duration counts as 0; converted to unsigned as it is, it would become a huge
        // time.
        e->until += (u32)std::max(cast->duration, 0);
        e->flags |= flags;
        return (i32)i;
    }
    for (u32 i = 0; i < CHARACTER_EFFECTS; i++) {
        ActiveEffect *e = &ch->effects[i];
        if (e->spell) continue;
        memset(e, 0, sizeof *e);
        e->spell = type;
        e->icon = cast->spell.icon;
        e->flags = flags;
        e->until = w->now + (u32)std::max(cast->duration, 0);
        return (i32)i;
    }
    return -1;
}

// Gives the share of the harm that gets through, in percent. A shield or immunity is tested before
// critical weakness and so wins over it, and an unknown element always gets through in full.
i32 effect_resist_percent(u32 element, u32 shield_flags, u8 low_tolerance, u8 immune, u8 critical_weakness,
                          u8 resists, i32 chance, RngState *rng)
{
    if (element >= ELEMENT_COUNT) return 100;
    u8 b = element_bit(element);
    if ((shield_flags & element_shield_flag(element)) || (immune & b)) return 0;
    if (critical_weakness & b) return 100;
    i32 c = chance;
    if (low_tolerance & b) c /= 2;
    if (resists & b) c += c / 2;
    // Even a very poor chance is raised to 5, so a roll can still succeed.
    c = std::min(std::max(c, 5), CHANCE_CAP);
    i32 r = rng_range(rng, 1, 100);
    if (r > c) return 100;
    return r < c - 20 ? 0 : (c - r) * 5;
}

// The player's resistance chance from willpower.
static i32 player_chance(const Character *ch)
{
    i32 wp = ch->attributes[ATTR_WILLPOWER] + ch->bonuses[ATTR_WILLPOWER];
    // Willpower 50 gives 40 and 70 gives 50. Below 10 the result stays at 20, the same as at 10.
    // The bonuses are those of the last effects_update.
    return (wp < 10 ? -40 : wp - 50) / 2 + 40;
}

// Player and monster differ in where their flags and element sets come from and in how the chance
// is found, but share the roll. Missing characters and dead or removed monsters are left alone
// without a message.
void effect_damage(const EffectsWorld *w, i32 target, i32 amount, u32 element, const f32 point[3],
                   EffectMessages *messages)
{
    u8 b = element_bit(element);
    u32 flags;
    u8 sets[4] = {0, 0, 0, 0};  // resists, immune, low tolerance, critical weakness
    i32 c;
    if (target == CASTER_PLAYER) {
        const Character *ch = w->character;
        if (!ch) return;
        flags = ch->effect_flags;
        sets[0] = ch->resists;
        sets[1] = ch->immune;
        sets[2] = ch->low_tolerance;
        sets[3] = ch->critical_weakness;
    } else {
        if (!effects_monster_alive(w, target)) return;
        flags = w->monsters[target].flags;
        const EffectKind *k = kind_of(w, target);
        // The copy relies on the kind's array having the same order as sets: resists, immune, low
        // tolerance, critical weakness. Without a kind all stay zero, which leads to the plain
        // chance of 30.
        if (k) memcpy(sets, k->elements, sizeof sets);
    }
    if ((flags & element_shield_flag(element)) || (sets[1] & b)) return;
    i32 harm = amount;
    // A critical weakness skips the roll, so the full amount is taken.
    if (!(sets[3] & b)) {
        if (target == CASTER_PLAYER) {
            c = player_chance(w->character);
            if (sets[2] & b) c /= 2;
            if (sets[0] & b) c += c / 2;
        } else {
            // The base 30 worked out in advance: low tolerance halves it to 15, resistance adds
            // half for 45, and both together give 15 + 7 = 22.
            c = (sets[0] & b) ? ((sets[2] & b) ? 22 : 45) : ((sets[2] & b) ? 15 : 30);
        }
        c = std::min(c, CHANCE_CAP);
        i32 r = rng_range(w->rng, 1, 100);
        if (r <= c) {
            // Multiplied in 64 bits, since a large amount times the percentage can leave the
            // 32-bit range.
            i64 part = (i64)amount * (c - r) * 5;
            harm = (r < c - 20 || part < 100) ? 0 : (i32)(part / 100);
        }
    }
    // Nothing is reported for harm that was fully resisted, and a negative amount cannot heal.
    if (harm <= 0) return;
    if (target == CASTER_PLAYER) {
        // Not clamped at zero, unlike the monster's health below.
        w->character->health -= harm;
        effect_message(messages, EFFECT_MESSAGE_PLAYER_HURT, harm, -1, point);
        return;
    }
    // With a callback the monster's health is left entirely to it; the fallback lowers the health
    // here and marks the monster dead at zero.
    if (w->monster_damage) {
        w->monster_damage(w->user, target, harm);
    } else {
        Monster *m = &w->monsters[target];
        m->health -= harm;
        if (m->health <= 0) {
            m->health = 0;
            m->dead = 1;
        }
    }
    effect_message(messages, EFFECT_MESSAGE_MONSTER_HURT, harm, target, point);
}

// Stops at the maximum, so 95 of 100 healed by 20 gives 100, but health already above it is not
// pulled down. The sum is taken in 64 bits so a large amount cannot overflow.
static void heal(i32 *health, i32 max, i32 amount)
{
    if (amount > 0 && *health < max) *health = (i32)std::min<i64>((i64)*health + amount, max);
}

// Expects a cast that effect_fill has completed. Types with their own case return from it; the
// others go on to the flag table after the switch, where a type without a flag does nothing. The
// point is passed on for the hurt messages.
void effect_apply(const EffectsWorld *w, EffectsState *state, const CastSpell *cast, i32 target, const f32 point[3],
                  EffectMessages *messages)
{
    Character *ch = w->character;
    bool player = target == CASTER_PLAYER;
    if (player && !ch) return;
    if (!player && !effects_monster_alive(w, target)) return;
    Monster *mon = player ? nullptr : &w->monsters[target];
    u8 type = cast->spell.number;
    i32 m = cast->magnitude;
    u32 element = cast->spell.element;
    switch (type) {
    case EFFECT_SUMMON: {
        // Both the list of running summons and the total number of monsters have a limit, and
        // reaching either ends the cast without a message.
        if (state->summon_count >= SUMMONS_MAX || w->monster_count >= MONSTERS_MAX) return;
        i32 made = w->summon ? w->summon(w->user, cast->caster == CASTER_PLAYER) : -1;
        if (made < 0) {
            if (cast->caster == CASTER_PLAYER) text_message(messages, MESSAGE_SUMMON_NO_PLACE);
            return;
        }
        state->summons[state->summon_count] = made;
        state->summon_until[state->summon_count++] = w->now + (u32)std::max(cast->duration, 0);
        return;
    }
    case EFFECT_POISON:
    case EFFECT_DISEASE: {
        // With no slot to tick in, a monster takes the whole magnitude as one blow.
        if (!player) {
            effect_damage(w, target, m, element, point, messages);
            return;
        }
        i32 slot = effect_add(w, cast, type == EFFECT_POISON ? EFFECT_FLAG_POISON : EFFECT_FLAG_DISEASE);
        if (slot < 0) return;
        ActiveEffect *e = &ch->effects[slot];
        // Negative because the tick is added to health. Magnitude 12 gives -2 a tick, and anything
        // below 5 gives 0. A new cast replaces the old tick damage and restarts the interval,
        // although effect_add only extends the time.
        e->tick_damage = -m / TICK_DIVISOR;
        e->tick_ms = TICK_MS;
        e->tick_last = w->now;
        return;
    }
    case EFFECT_CONFUSION:
        if (player) {
            ch->confused_until = w->now + (u32)std::max(cast->duration, 0);
            text_message(messages, MESSAGE_CONFUSED);
        } else {
            // The duration is not used for a monster; it is just switched to roaming.
            mon->state = MONSTER_AI_ROAM_START;
        }
        return;
    // The caster is healed by the full magnitude before the target's resistance is rolled, so the
    // gain does not depend on the harm done.
    case EFFECT_LIFE_DRAIN:
        // What is drained goes to whoever cast it.
        if (cast->caster == CASTER_PLAYER && ch) heal(&ch->health, ch->health_max, m);
        else if (effects_monster_alive(w, cast->caster))
            heal(&w->monsters[cast->caster].health, w->monsters[cast->caster].health_max, m);
        effect_damage(w, target, m, element, point, messages);
        return;
    case EFFECT_DELAYED_BLAST:
        // Takes the first free entry, and the blast is dropped when all are in use. The cast is
        // copied because the caller's may be a local variable.
        for (DelayedBlast &b : state->blasts) {
            if (b.active) continue;
            b = DelayedBlast{};
            b.cast = *cast;
            effects_target_position(w, target, BLAST_RAISE, b.pos);
            // This is when the blast lapses unexploded, not when it goes off; coming near it is
            // what sets it off.
            b.due = w->now + (u32)std::max(cast->duration, 0);
            b.active = 1;
            return;
        }
        return;
    case EFFECT_DAMAGE:
        effect_damage(w, target, m, element, point, messages);
        return;
    case EFFECT_DISPEL:
        // Frees the diseased slots only. The character's combined flags still show the disease
        // until the next effects_update.
        if (player)
            for (ActiveEffect &e : ch->effects)
                if (e.spell && (e.flags & EFFECT_FLAG_DISEASE)) e = ActiveEffect{};
        return;
    case EFFECT_MARK_RECALL:
        // What it does is chosen on the map; the front end opens it.
        if (player) state->map_request = 1;
        return;
    case EFFECT_HEAL:
        if (player) {
            i32 amount = ch->double_healing ? m * 2 : m;
            heal(&ch->health, ch->health_max, amount);
            text_message(messages, MESSAGE_HEALED, amount, ch->health, ch->health_max);
        } else {
            heal(&mon->health, mon->health_max, m);
        }
        return;
    case EFFECT_MAGIC_SHIELD:
        // Added straight to the character and not held in a slot, so the spell's duration plays no
        // part.
        if (player) ch->shield += m;
        return;
    case EFFECT_ELEMENT_SHIELD:
        // The test keeps an unknown element from using up a slot that would protect against
        // nothing.
        if (player && element_shield_flag(element)) effect_add(w, cast, element_shield_flag(element));
        return;
    case EFFECT_SLOW:
    case EFFECT_HASTE:
    case EFFECT_STRENGTH: {
        if (!player) return;
        // Slow and haste have separate slots and add up: -10 and 15 leave speed at 5. Casting the
        // same one again replaces its magnitude instead of stacking it.
        i32 slot = effect_add(w, cast, 0);
        if (slot < 0) return;
        ActiveEffect *e = &ch->effects[slot];
        if (type == EFFECT_STRENGTH) e->attributes[ATTR_STRENGTH] = m;
        else e->attributes[ATTR_SPEED] = type == EFFECT_SLOW ? -m : m;
        return;
    }
    default:
        break;
    }
    // The table has EFFECT_TYPES + 1 entries, so EFFECT_TYPES itself is still a valid index.
    u32 flag = type <= EFFECT_TYPES ? EFFECT_TYPE_FLAGS[type] : 0;
    if (!flag || !player) return;
    i32 slot = effect_add(w, cast, flag);
    if (slot < 0) return;
    ActiveEffect *e = &ch->effects[slot];
    // Magnitude 7 gives a pool of 70. It is set rather than added, so a repeated cast refills the
    // pool instead of enlarging it.
    if (type == EFFECT_SPELL_SHIELD) e->pools[POOL_SHIELD] = POOL_PER_MAGNITUDE * m;
    if (type == EFFECT_ABSORB) e->pools[POOL_ABSORB] = POOL_PER_MAGNITUDE * m;
    if (type == EFFECT_REFLECT) e->pools[POOL_REFLECT] = POOL_PER_MAGNITUDE * m;
}

// A spell may carry a skill number outside the list, which is ignored here. The callback replaces
// the direct practice, so a use is not counted twice.
void effects_practice(const EffectsWorld *w, i32 skill)
{
    if (skill < 0 || skill >= (i32)CHARACTER_SKILLS) return;
    if (w->practice) w->practice(w->user, skill);
    else if (w->character) skill_practice(w->character, (u32)skill, 1);
}

// Fills the cast itself, overwriting its duration and magnitude, so it needs no preparation. A
// dead monster ends it before the burst. The player's hand is started for any spell landing on the
// player, but practice is given only for the player's own.
void effect_cast_at(const EffectsWorld *w, EffectsState *state, CastSpell *cast, i32 target,
                    EffectMessages *messages)
{
    f32 at[3];
    if (target == CASTER_PLAYER) {
        state->hand_active = 1;
        state->hand_start = w->now;
        state->hand_element = cast->spell.element;
        if (cast->caster == CASTER_PLAYER) effects_practice(w, cast->spell.cost_skill);
        effects_target_position(w, target, SPELL_RAISE, at);
        effects_explode(state, at, ELEMENT_SELF, w->now);
    } else {
        if (!effects_monster_alive(w, target)) return;
        effects_target_position(w, target, SPELL_RAISE, at);
        effects_explode(state, at, cast->spell.element, w->now);
    }
    effect_fill(w, cast);
    effect_apply(w, state, cast, target, at, messages);
}

// All refusals come before the points are taken, so a failed cast costs nothing and returns 0. A
// self spell lands at once; any other is paid for now and waits in pending, replacing whatever
// waited there.
int effect_cast_player(const EffectsWorld *w, EffectsState *state, const SpellRecord *spell,
                       EffectMessages *messages)
{
    Character *ch = w->character;
    if (!ch || !spell || spell->number < 1 || spell->number > EFFECT_TYPES) return 0;
    if (ch->effect_flags & EFFECT_FLAG_UNTOUCHABLE) {
        text_message(messages, MESSAGE_CANNOT_CAST);
        return 0;
    }
    // A skill number outside the list counts as skill 0 for the cost.
    i32 skill = spell->cost_skill >= 0 && spell->cost_skill < (i32)CHARACTER_SKILLS ? ch->skills[spell->cost_skill] : 0;
    i32 cost = spell_point_cost(spell, skill);
    if (ch->spell_points < cost) {
        text_message(messages, MESSAGE_NO_SPELL_POINTS);
        return 0;
    }
    ch->spell_points -= cost;
    CastSpell cast{*spell, cost, 0, 0, CASTER_PLAYER};
    if (spell->delivery == DELIVERY_SELF) {
        effect_cast_at(w, state, &cast, CASTER_PLAYER, messages);
        return 1;
    }
    state->pending = cast;
    state->has_pending = 1;
    return 1;
}

void effect_cast_record_on_player(const EffectsWorld *w, EffectsState *state, const CastSpell *cast,
                                  EffectMessages *messages)
{
    // effect_cast_at writes into the cast it is given, so the caller's constant record is copied
    // first.
    CastSpell c = *cast;
    effect_cast_at(w, state, &c, CASTER_PLAYER, messages);
}

// Returns a message number, or 0 after a successful recall. A recall without a mark leaves the
// body where it is.
i32 effect_mark_recall(Character *ch, Body *body, u8 mark)
{
    if (mark) {
        ch->anchor_set = 1;
        ch->anchor[0] = body->x;
        ch->anchor[1] = body->y;
        ch->anchor[2] = body->z;
        return MESSAGE_MARKED;
    }
    if (!ch->anchor_set) return MESSAGE_NO_MARK;
    body->x = ch->anchor[0];
    body->y = ch->anchor[1];
    body->z = ch->anchor[2];
    // Clears the speed of a fall, which would otherwise carry on at the new place.
    body->vertical_speed = 0;
    return 0;
}

// Returns 1 when no spell is waiting and 0 while one is.
int effects_pending(const EffectsState *state)
{
    return state->has_pending ? 0 : 1;
}

// The sums of the active effects into the character, expired effects freed
// and ticking ones ticked.
static void effects_sum(const EffectsWorld *w)
{
    Character *ch = w->character;
    if (!ch) return;
    // The totals start from zero on each update, otherwise every running effect would be added
    // again each time.
    memset(ch->bonuses, 0, sizeof ch->bonuses);
    ch->effect_flags = 0;
    ch->spell_shield_pool = ch->spell_absorb_pool = ch->reflect_pool = 0;
    for (ActiveEffect &e : ch->effects) {
        if (!e.spell) continue;
        // The signed difference survives the clock wrapping: with now at 5 and until at 0xFFFFFFF0
        // it is 21, so the effect has ended although 5 is the smaller number. Expiry comes before
        // the tick, so an ended effect does no more harm.
        if ((i32)(w->now - e.until) >= 0) {
            e = ActiveEffect{};
            continue;
        }
        for (u32 a = 0; a < CHARACTER_ATTRIBUTES; a++) ch->bonuses[a] += e.attributes[a];
        ch->effect_flags |= e.flags;
        ch->spell_shield_pool += e.pools[POOL_SHIELD];
        ch->spell_absorb_pool += e.pools[POOL_ABSORB];
        ch->reflect_pool += e.pools[POOL_REFLECT];
        // At most one tick is given per update and the interval restarts from now, so a gap of
        // 3500 ms still costs a single tick.
        if (e.tick_ms && w->now - e.tick_last >= e.tick_ms) {
            ch->health += e.tick_damage;
            e.tick_last = w->now;
        }
    }
    if (ch->health > ch->health_max) ch->health = ch->health_max;
    if (ch->spell_points > ch->spell_points_max) ch->spell_points = ch->spell_points_max;
}

// The sums come first so that missiles and blasts in the same update meet current flags and
// bonuses.
void effects_update(const EffectsWorld *w, EffectsState *state, u32 dt, EffectMessages *messages)
{
    effects_sum(w);
    // The hand's picture ends its animation when it is drawn; without a
    // picture it would never end and hold back a waiting spell's release.
    if (state->hand_active && w->now - state->hand_start >= CAST_HAND_MAX_MS) state->hand_active = 0;
    for (SpellMissile &m : state->missiles)
        if (m.active) effects_missile_step(w, state, &m, dt, messages);
    for (DelayedBlast &b : state->blasts) {
        if (!b.active) continue;
        if ((i32)(w->now - b.due) >= 0) {
            b.active = 0;
            continue;
        }
        // A blast is laid 40 above its target, and distances are measured to the unraised body, so
        // a target standing still is 40 away and well within the reach of 120.
        bool near = false;
        f32 p[3];
        if (w->body && w->character) {
            effects_target_position(w, CASTER_PLAYER, 0, p);
            near = std::hypot(p[0] - b.pos[0], p[1] - b.pos[1], p[2] - b.pos[2]) <= BLAST_REACH;
        }
        for (u32 i = 0; i < w->monster_count && !near; i++) {
            if (!effects_monster_alive(w, (i32)i)) continue;
            effects_target_position(w, (i32)i, 0, p);
            near = std::hypot(p[0] - b.pos[0], p[1] - b.pos[1], p[2] - b.pos[2]) <= BLAST_REACH;
        }
        // It is laid where its target stands: it waits to go off until
        // everyone has once been clear of it, or it would burst at once.
        if (!near) b.armed = 1;
        if (!near || !b.armed) continue;
        // The entry is released before the explosion, so it cannot go off twice and its place can
        // be used again.
        b.active = 0;
        CastSpell blast = b.cast;
        // With its old number, applying the spell would lay another delayed blast instead of doing
        // harm.
        blast.spell.number = EFFECT_DAMAGE;
        blast.caster = CASTER_NONE;
        bool reflected = false;
        effects_detonate(w, state, &blast, TARGET_NONE, b.pos, nullptr, &reflected, messages);
    }
    // The index moves on only past a summon that stays. A lapsed one is overwritten by the last
    // entry, which then has to be tested at the same index: of A, B, C with A lapsed, C moves to
    // the front and two remain.
    for (u32 i = 0; i < state->summon_count;) {
        if ((i32)(w->now - state->summon_until[i]) < 0) {
            i++;
            continue;
        }
        i32 m = state->summons[i];
        // Without a callback the monster is only marked as removed, so the indexes of the others
        // stay valid.
        if (w->monster_remove) w->monster_remove(w->user, m);
        else if (m >= 0 && (u32)m < w->monster_count) w->monsters[m].removed = 1;
        state->summons[i] = state->summons[state->summon_count - 1];
        state->summon_until[i] = state->summon_until[state->summon_count - 1];
        state->summon_count--;
    }
}
