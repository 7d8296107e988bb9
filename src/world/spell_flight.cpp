// Spells on their way: the release of a pending spell, missiles launched,
// stepped through the level (bouncing, reflected, dropped) and detonated
// over their targets, and the explosions they leave.
#include <cmath>
#include <cstring>

#include "world/effects_local.h"

static constexpr f32 MISSILE_SPEED = 900.0f;         // units a second
static constexpr f32 MISSILE_SPEED_STAGE5 = 1000.0f;
static constexpr i32 FAST_MISSILE_STAGE = 5;
// A missile slower than this is ended at its next step. A bouncing one launched at 900 loses 150 a
// second, so without a rebound it gets there in about (900 - 120) / 150 = 5.2 seconds.
static constexpr f32 MISSILE_MIN_SPEED = 120.0f;
static constexpr f32 MISSILE_SLOWDOWN = 150.0f;      // units a second, each second, of a bouncing missile
static constexpr f32 MISSILE_GRAVITY = 392.0f;       // units a second squared
// Distance from its caster beyond which a missile may strike the caster too. It equals
// MISSILE_HIT_REACH; a smaller value would arm the missile while its own caster is still within
// striking reach.
static constexpr f32 MISSILE_ARMED_AT = 150.0f;
static constexpr f32 MISSILE_RANGE = 3072.0f;
static constexpr u32 MISSILE_LIFE_MS = 10000;
static constexpr f32 MISSILE_TEST_RAISE = 30.0f;     // the level test runs this far above the missile
static constexpr f32 MISSILE_HIT_REACH = 150.0f;
static constexpr f32 MISSILE_LAUNCH_REACH = 65.0f;
static constexpr f32 MISSILE_FIRST_STEP_S = 0.05f;
static constexpr f32 AREA_REACH = 192.0f;
// The detonation value of the bouncing kind. 0 bursts on the level, and other values rebound
// without slowing or falling.
static constexpr i32 DETONATION_BOUNCES = 2;

static f32 distance(const f32 a[3], const f32 b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Takes the first free slot. When all are busy the clock picks one to overwrite, so a new
// explosion is always recorded and an older one may be cut short.
void effects_explode(EffectsState *state, const f32 point[3], Element element, u32 now)
{
    Explosion *slot = nullptr;
    for (Explosion &e : state->explosions)
        if (!e.active) {
            slot = &e;
            break;
        }
    if (!slot) slot = &state->explosions[now % EXPLOSION_SLOTS];
    memcpy(slot->pos, point, sizeof slot->pos);
    slot->element = element;
    slot->start = now;
    slot->active = 1;
}

static void sound_at(EffectMessages *messages, i32 sound, const f32 at[3])
{
    effect_message(messages, EFFECT_MESSAGE_SOUND, sound, -1, at);
}

// Also guards the pointers: after a true result the caller may use the character and the body
// without testing them again.
static bool player_touchable(const EffectsWorld *w)
{
    return w->character && w->body && !(w->character->effect_flags & EFFECT_FLAG_UNTOUCHABLE);
}

// Pays a pool: out of the effects that hold it, so it runs out, and out of
// the character's sum of this frame.
static void pay_player_pool(Character *ch, u32 pool, i32 amount)
{
    // The sum drops by the whole amount at once, so a later pool_of in the same frame does not
    // count points already spent.
    i32 *sum = pool == POOL_SHIELD ? &ch->spell_shield_pool : pool == POOL_ABSORB ? &ch->spell_absorb_pool
                                                                                   : &ch->reflect_pool;
    *sum -= amount;
    for (ActiveEffect &e : ch->effects) {
        if (!e.spell || amount <= 0) continue;
        // Drains the effects in slot order. An amount of 30 against pools of 20 and 25 takes 20,
        // then 10, and leaves 0 and 15; empty pools are passed over.
        i32 take = std::min(e.pools[pool], amount);
        if (take <= 0) continue;
        e.pools[pool] -= take;
        amount -= take;
    }
}

// Reads the same numbers that pay_pool lowers: a monster's own pools, or the player's sums of the
// frame. The character is not tested here, so a player target must have one.
static i32 pool_of(const EffectsWorld *w, i32 target, u32 pool)
{
    if (target != CASTER_PLAYER) return w->monsters[target].pools[pool];
    const Character *ch = w->character;
    return pool == POOL_SHIELD ? ch->spell_shield_pool : pool == POOL_ABSORB ? ch->spell_absorb_pool : ch->reflect_pool;
}

static void pay_pool(const EffectsWorld *w, i32 target, u32 pool, i32 amount)
{
    if (target == CASTER_PLAYER) pay_player_pool(w->character, pool, amount);
    else w->monsters[target].pools[pool] -= amount;
}

// Spell points gained by absorbing; false when they would pass the maximum.
static bool absorb_points(const EffectsWorld *w, i32 target, i32 cost)
{
    i32 *sp = target == CASTER_PLAYER ? &w->character->spell_points : &w->monsters[target].spell_points;
    i32 max = target == CASTER_PLAYER ? w->character->spell_points_max : w->monsters[target].spell_points_max;
    // Added in 64 bits so that the sum cannot overflow. It is all or nothing: at 45 of 50 points a
    // cost of 5 is gained, while a cost of 6 changes nothing.
    if ((i64)*sp + cost > max) return false;
    *sp += cost;
    return true;
}

// What happens to one target: 0 the spell takes effect, 1 it is stopped,
// 2 it is reflected back along the missile.
static int defend(const EffectsWorld *w, const CastSpell *cast, i32 target, const SpellMissile *missile)
{
    bool player = target == CASTER_PLAYER;
    u32 flags = player ? w->character->effect_flags : w->monsters[target].flags;
    i32 cost = cast->cost;
    i32 chance = player ? std::max(10, w->character->attributes[ATTR_WILLPOWER] + w->character->bonuses[ATTR_WILLPOWER])
                        : w->monsters[target].attributes[ATTR_WILLPOWER];
    // The shield comes first and does not ask who cast, so it stops the target's own spell as
    // well; absorbing and reflecting leave own spells alone. A pool must cover the whole cost: 12
    // points stop a cost of 12, while 11 stop nothing and stay unspent.
    if ((flags & EFFECT_FLAG_SPELL_SHIELD) && pool_of(w, target, POOL_SHIELD) >= cost) {
        pay_pool(w, target, POOL_SHIELD, cost);
        return 1;
    }
    bool own = target == cast->caster;
    bool advantage = player && w->character->absorbs_spells;
    if ((flags & EFFECT_FLAG_ABSORB) && !own && !advantage && pool_of(w, target, POOL_ABSORB) >= cost) {
        // Without room for the points the spell takes effect at once: the absorb pool is not
        // charged and the reflect pool is not tried.
        if (!absorb_points(w, target, cost)) return 0;
        pay_pool(w, target, POOL_ABSORB, cost);
        return 1;
    }
    if (advantage && !own) {
        // The roll is tried before the pool and costs nothing from it: with a chance of 10, rolls
        // of 1 to 10 absorb. Only a failed roll falls back on the pool. Unlike the branch above,
        // having no room for the points leads on to the reflect test.
        bool drawn = rng_range(w->rng, 1, 100) <= chance;
        bool pooled = !drawn && pool_of(w, target, POOL_ABSORB) >= cost;
        if ((drawn || pooled) && absorb_points(w, target, cost)) {
            if (pooled) pay_pool(w, target, POOL_ABSORB, cost);
            return 1;
        }
    }
    // Needs a missile to turn round, so touch spells and bursts on the level, which pass null,
    // cannot be reflected.
    if ((flags & EFFECT_FLAG_REFLECT) && missile && !own && pool_of(w, target, POOL_REFLECT) >= cost) {
        pay_pool(w, target, POOL_REFLECT, cost);
        return 2;
    }
    return 0;
}

// Gathers the targets first, then lets each one defend itself and applies the spell to those that
// fail to. When *reflected comes back true the missile has been turned round and must stay active;
// otherwise the caller ends it.
void effects_detonate(const EffectsWorld *w, EffectsState *state, CastSpell *cast, i32 single_target,
                      const f32 point[3], SpellMissile *missile, bool *reflected, EffectMessages *messages)
{
    *reflected = false;
    sound_at(messages, SOUND_SPELL_STRIKE + element_sound_offset(cast->spell.element), point);
    effect_fill(w, cast);
    u32 delivery = cast->spell.delivery;
    if (delivery > DELIVERY_AREA) delivery = DELIVERY_MISSILE;
    // Nobody was struck directly, as when a missile bursts on a wall, so the spell spreads over
    // everyone near the point, its caster included.
    if (single_target == TARGET_NONE && delivery <= DELIVERY_MISSILE) delivery = DELIVERY_AREA;
    i32 targets[EFFECT_TARGETS_MAX];
    u32 n = 0;
    f32 at[3];
    if (delivery <= DELIVERY_MISSILE) {
        if (single_target != TARGET_NONE) targets[n++] = single_target;
    } else {
        // DELIVERY_AREA takes in the caster. The sparing kind leaves the caster out, which is
        // tested here for the player and in the loop below for a monster.
        bool player_in = delivery == DELIVERY_AREA || cast->caster != CASTER_PLAYER;
        if (player_in && w->character && w->body) {
            effects_target_position(w, CASTER_PLAYER, SPELL_RAISE, at);
            if (distance(at, point) <= AREA_REACH) targets[n++] = CASTER_PLAYER;
        }
        // Stops when the list is full, so monsters with higher indexes may go untouched.
        // Visibility does not matter here, unlike in target_near.
        for (u32 i = 0; i < w->monster_count && n < EFFECT_TARGETS_MAX; i++) {
            if (!effects_monster_alive(w, (i32)i)) continue;
            if (delivery == DELIVERY_AREA_SPARING && (i32)i == cast->caster) continue;
            effects_target_position(w, (i32)i, SPELL_RAISE, at);
            if (distance(at, point) <= AREA_REACH) targets[n++] = (i32)i;
        }
    }
    for (u32 k = 0; k < n; k++) {
        i32 t = targets[k];
        // Tested again because the list was made before any effect was applied: a monster that has
        // died since is skipped.
        if (t == CASTER_PLAYER ? !(w->character && w->body) : !effects_monster_alive(w, t)) continue;
        int d = defend(w, cast, t, missile);
        if (d == 1) continue;
        if (d == 2) {
            // The target that reflects becomes the caster and the missile is disarmed, so it does
            // not strike that same target again on its way out. Targets later in the list are left
            // alone.
            missile->cast.caster = t;
            missile->armed = 0;
            for (f32 &c : missile->dir) c = -c;
            *reflected = true;
            return;
        }
        if (t == CASTER_PLAYER && !player_touchable(w)) continue;
        effect_apply(w, state, cast, t, point, messages);
        effects_explode(state, point, cast->spell.element, w->now);
    }
}

// The first target within reach of a point that the missile may strike.
static i32 target_near(const EffectsWorld *w, const SpellMissile *m, const f32 point[3], f32 reach)
{
    f32 at[3];
    bool caster_safe = !m->armed;
    // Order decides, not distance: the player is tested before the monsters, and they by index. An
    // unarmed missile skips its own caster, since it starts at the caster's position.
    if (player_touchable(w) && !(caster_safe && m->cast.caster == CASTER_PLAYER)) {
        effects_target_position(w, CASTER_PLAYER, SPELL_RAISE, at);
        if (distance(at, point) <= reach) return CASTER_PLAYER;
    }
    for (u32 i = 0; i < w->monster_count; i++) {
        if (!effects_monster_alive(w, (i32)i) || !w->monsters[i].visible) continue;
        if (caster_safe && m->cast.caster == (i32)i) continue;
        effects_target_position(w, (i32)i, SPELL_RAISE, at);
        if (distance(at, point) <= reach) return (i32)i;
    }
    return TARGET_NONE;
}

// Reflects a bouncing missile's motion on the face it struck; one falling
// steeply onto it keeps no upward bounce.
static void bounce(SpellMissile *m, const f32 normal[3])
{
    // The full velocity, with y growing downward: gravity adds to vertical_speed, and the level
    // test subtracts from y to go up.
    f32 v[3] = {m->dir[0] * m->speed, m->dir[1] * m->speed + m->vertical_speed, m->dir[2] * m->speed};
    f32 dot = v[0] * normal[0] + v[1] * normal[1] + v[2] * normal[2];
    // Mirrors the velocity on the face. Falling at (300, 400, 0) onto a floor with normal (0, -1,
    // 0) gives dot = -400 and v = (300, -400, 0), so the speed becomes 500 and dir (0.6, -0.8, 0).
    for (int k = 0; k < 3; k++) v[k] -= 2 * dot * normal[k];
    if (m->vertical_speed > m->speed) v[1] = 0;
    f32 len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The fall is now part of v and so of the new dir and speed; left in place it would be counted
    // twice.
    m->vertical_speed = 0;
    if (len <= 0) {
        // A speed of 0 is under MISSILE_MIN_SPEED, so the next step ends the missile; returning
        // here also avoids a division by zero.
        m->speed = 0;
        return;
    }
    for (int k = 0; k < 3; k++) m->dir[k] = v[k] / len;
    m->speed = len;
}

// Advances one missile by dt milliseconds. Range, age and speed are checked first, then the level,
// then the targets, so in a step that meets the level no target is struck directly. The caller
// passes active missiles, since the flag is not tested here.
void effects_missile_step(const EffectsWorld *w, EffectsState *state, SpellMissile *m, u32 dt,
                          EffectMessages *messages)
{
    f32 s = (f32)dt / 1000.0f;
    bool has_caster = m->cast.caster != CASTER_NONE;
    f32 caster[3] = {0, 0, 0};
    // With no caster there is nothing to measure from: the missile can strike anyone from the
    // start and has no range limit, only its age and speed.
    if (!has_caster) {
        m->armed = 1;
    } else {
        effects_target_position(w, m->cast.caster, SPELL_RAISE, caster);
        f32 d = distance(m->pos, caster);
        if (d > MISSILE_ARMED_AT) m->armed = 1;
        if (d > MISSILE_RANGE) {
            m->active = 0;
            return;
        }
    }
    // The unsigned difference stays right when the millisecond clock wraps round to 0.
    if (w->now - m->launch > MISSILE_LIFE_MS || m->speed < MISSILE_MIN_SPEED) {
        m->active = 0;
        return;
    }
    // Every missile that is not burst at once rebounds off the level; only
    // the bouncing kind also slows and falls as it goes.
    bool rebounds = m->cast.spell.detonation != 0;
    if (m->cast.spell.detonation == DETONATION_BOUNCES) {
        m->speed -= MISSILE_SLOWDOWN * s;
        // Kept apart from dir and speed, which bounce needs in order to compare the fall with the
        // flight before it merges them.
        m->vertical_speed += MISSILE_GRAVITY * s;
    }
    f32 next[3] = {m->pos[0] + m->dir[0] * m->speed * s, m->pos[1] + (m->dir[1] * m->speed + m->vertical_speed) * s,
                   m->pos[2] + m->dir[2] * m->speed * s};
    // The step that would carry it out of range stops at the range and is
    // its last.
    bool last = false;
    if (has_caster) {
        f32 part = collision_range_fraction(m->pos, next, caster, MISSILE_RANGE);
        last = part < 1;
        for (int k = 0; k < 3; k++) next[k] = m->pos[k] + (next[k] - m->pos[k]) * part;
    }
    f32 a[3] = {m->pos[0], m->pos[1] - MISSILE_TEST_RAISE, m->pos[2]};
    f32 b[3] = {next[0], next[1] - MISSILE_TEST_RAISE, next[2]};
    CollisionHit hit{};
    if (w->collision && collision_segment_hit(w->collision, a, b, &hit)) {
        f32 at[3];
        // The tested segment is the path shifted straight up, equal in length and direction, so
        // its fraction holds for the unshifted path too.
        for (int k = 0; k < 3; k++) at[k] = m->pos[k] + (next[k] - m->pos[k]) * hit.fraction;
        if (rebounds) {
            // Back off the face on the side the missile came from.
            f32 side = (m->pos[0] - at[0]) * hit.normal[0] + (m->pos[1] - at[1]) * hit.normal[1] +
                       (m->pos[2] - at[2]) * hit.normal[2];
            f32 n[3] = {hit.normal[0], hit.normal[1], hit.normal[2]};
            if (side < 0)
                for (f32 &c : n) c = -c;
            // Rests the missile one normal's length off the face, so that the next step does not
            // start on the face and hit it again.
            for (int k = 0; k < 3; k++) m->pos[k] = at[k] + n[k];
            bounce(m, n);
            return;
        }
        bool reflected = false;
        m->active = 0;
        // With no target and no missile given, the spell spreads over the area and cannot be
        // reflected.
        effects_detonate(w, state, &m->cast, TARGET_NONE, at, nullptr, &reflected, messages);
        effects_explode(state, at, m->cast.spell.element, w->now);
        return;
    }
    memcpy(m->pos, next, sizeof m->pos);
    // Targets are looked for only where the step ends. A step of 50 ms at 900 units a second
    // covers 45 units, well under the reach of 150, so short steps do not jump over a target.
    i32 t = target_near(w, m, m->pos, MISSILE_HIT_REACH);
    if (t == TARGET_NONE) {
        if (last) m->active = 0;
        return;
    }
    bool reflected = false;
    // A copy, because effects_detonate fills in the spell it is given and may change the missile's
    // caster meanwhile. A reflected missile flies on with the spell as it was launched.
    CastSpell cast = m->cast;
    effects_detonate(w, state, &cast, t, m->pos, m, &reflected, messages);
    if (reflected) return;
    m->active = 0;
    effects_explode(state, m->pos, m->cast.spell.element, w->now);
}

// Aims at the target, or along the view when there is none, then strikes whatever stands right in
// front or makes the first step itself. With every slot in use it returns before any practice,
// sound or hand movement.
void effects_launch(const EffectsWorld *w, EffectsState *state, const CastSpell *cast, i32 target,
                    EffectMessages *messages)
{
    SpellMissile *m = nullptr;
    for (SpellMissile &s : state->missiles)
        if (!s.active) {
            m = &s;
            break;
        }
    if (!m) return;
    *m = SpellMissile{};
    m->cast = *cast;
    bool by_player = cast->caster == CASTER_PLAYER;
    if (by_player) effects_practice(w, cast->spell.cost_skill);
    effects_target_position(w, cast->caster, SPELL_RAISE, m->pos);
    m->speed = w->stage == FAST_MISSILE_STAGE ? MISSILE_SPEED_STAGE5 : MISSILE_SPEED;
    m->launch = w->now;
    m->active = 1;
    sound_at(messages, SOUND_SPELL_LAUNCH + element_sound_offset(cast->spell.element), m->pos);
    if (target != TARGET_NONE) {
        f32 at[3];
        effects_target_position(w, target, SPELL_RAISE, at);
        f32 d = distance(at, m->pos);
        // When both positions are the same there is no direction to normalise, so the missile
        // flies along +z.
        for (int k = 0; k < 3; k++) m->dir[k] = d > 0 ? (at[k] - m->pos[k]) / d : (k == 2 ? 1.0f : 0.0f);
    } else {
        m->dir[0] = std::sin(w->yaw) * std::cos(w->pitch);
        // Negative because y grows downward: a positive pitch sends the missile up.
        m->dir[1] = -std::sin(w->pitch);
        m->dir[2] = std::cos(w->yaw) * std::cos(w->pitch);
    }
    if (by_player) {
        state->hand_active = 1;
        state->hand_start = w->now;
        state->hand_element = cast->spell.element;
    }
    f32 mid[3];
    // The middle of the first step, 900 * 0.05 / 2 = 22.5 units ahead. The reach from here is 65
    // instead of 150, so that only a target close in front is struck without any flight.
    for (int k = 0; k < 3; k++) mid[k] = m->pos[k] + m->dir[k] * m->speed * MISSILE_FIRST_STEP_S / 2;
    i32 t = target_near(w, m, mid, MISSILE_LAUNCH_REACH);
    if (t == TARGET_NONE) {
        effects_missile_step(w, state, m, (u32)(MISSILE_FIRST_STEP_S * 1000), messages);
        return;
    }
    bool reflected = false;
    CastSpell c = m->cast;
    effects_detonate(w, state, &c, t, mid, m, &reflected, messages);
    if (!reflected) {
        m->active = 0;
        effects_explode(state, mid, c.spell.element, w->now);
    }
}

// Gives the pending touch spell to one monster. The spell stays pending when it is of another
// delivery or the monster is not alive. No missile is involved, so the monster can shield or
// absorb but not reflect.
void effect_release_touch(const EffectsWorld *w, EffectsState *state, i32 monster, EffectMessages *messages)
{
    if (!state->has_pending || state->pending.spell.delivery != DELIVERY_TOUCH) return;
    if (!effects_monster_alive(w, monster)) return;
    state->has_pending = 0;
    state->hand_active = 1;
    state->hand_start = w->now;
    state->hand_element = state->pending.spell.element;
    effects_practice(w, state->pending.spell.cost_skill);
    f32 at[3];
    effects_target_position(w, monster, SPELL_RAISE, at);
    // Worked on as a copy, so that what effects_detonate fills in does not land in the pending
    // spell.
    CastSpell cast = state->pending;
    bool reflected = false;
    effects_detonate(w, state, &cast, monster, at, nullptr, &reflected, messages);
}

void effect_release_ranged(const EffectsWorld *w, EffectsState *state, EffectMessages *messages)
{
    if (!state->has_pending || state->pending.spell.delivery == DELIVERY_TOUCH) return;
    // Only the flag is cleared; the spell itself stays readable until effects_launch has copied it
    // into a missile.
    state->has_pending = 0;
    effects_launch(w, state, &state->pending, TARGET_NONE, messages);
}

// The spell number counts from 1, so spell 1 reads spells[0]. A number out of range, a missing
// table or a monster that is not alive casts nothing.
void effect_monster_cast(const EffectsWorld *w, EffectsState *state, const SpellRecord *spells, i32 monster,
                         i32 spell, i32 element, i32 delivery, EffectMessages *messages)
{
    if (!spells || spell < 1 || spell > EFFECT_TYPES || !effects_monster_alive(w, monster)) return;
    const Monster *mon = &w->monsters[monster];
    // The record is copied, so the element and delivery set below do not alter the shared table.
    CastSpell cast{spells[spell - 1], 0, 0, 0, monster};
    // The element and delivery come from raw bytes: an element outside the
    // five is carried but meets no resistance and no shield.
    cast.spell.element = (u8)element;
    cast.spell.delivery = (u8)(delivery >= DELIVERY_SELF && delivery <= DELIVERY_AREA ? delivery : DELIVERY_MISSILE);
    // Computed after the element and delivery are replaced, so it is priced on the spell as cast.
    // The target's pools are measured against this cost.
    cast.cost = spell_point_cost(&cast.spell, mon->skill);
    switch (cast.spell.delivery) {
    case DELIVERY_SELF:
        effect_cast_at(w, state, &cast, monster, messages);
        break;
    case DELIVERY_TOUCH: {
        if (!player_touchable(w)) break;
        f32 at[3];
        effects_target_position(w, CASTER_PLAYER, SPELL_RAISE, at);
        bool reflected = false;
        effects_detonate(w, state, &cast, CASTER_PLAYER, at, nullptr, &reflected, messages);
        break;
    }
    default:
        effects_launch(w, state, &cast, CASTER_PLAYER, messages);
        break;
    }
}
