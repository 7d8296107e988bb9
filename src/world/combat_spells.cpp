// Where spells and active effects join the combat pass: the effects
// module's world is built from the monster system and the call's context,
// the monsters it hurts go through the monster code's own damage, and what
// it reports comes back as the combat pass's messages and events.
#include <cstring>

#include "world/combat_local.h"

namespace {

// One call's context, handed to the callbacks below through their user pointer. It lives on the
// stack of the entry function, and the EffectsWorld points into it, so that world must not outlive
// the call.
struct SpellCall {
    MonsterSystem *ms;
    const MonsterContext *ctx;
    CombatEvents *events;
    EffectKind kinds[GX_CREATURE_KINDS];
};

void hurt_monster(void *user, i32 monster, i32 amount)
{
    SpellCall *c = (SpellCall *)user;
    MonsterAiInput in = combat_ai_input(c->ms, c->ctx);
    f32 source[3];
    combat_player_position(c->ctx, source);
    // Events are optional for the caller, but monster_damage is still given a real list; what
    // lands in the spare one is discarded.
    CombatEvents spare{};
    monster_damage(c->ms, monster, &in, amount, 1, source, 0, c->events ? c->events : &spare);
}

// A summoned monster of the stage's kinds at a spawn point near the player.
i32 summon_one(void *user, u8 ally)
{
    SpellCall *c = (SpellCall *)user;
    MonsterSystem *ms = c->ms;
    if (!ms->tables_loaded) return -1;
    f32 player[3];
    combat_player_position(c->ctx, player);
    i32 place = monsters_summon_place(ms, player, c->ctx->rng);
    // Giving up here comes before the kind is drawn, so a failed search for a place uses no random
    // number for the kind.
    if (place < 0) return -1;
    // A stage outside the table falls back to row 0 rather than indexing past it.
    i32 stage = c->ctx->stage >= 0 && c->ctx->stage < (i32)CREATURE_STAGES ? c->ctx->stage : 0;
    u32 kind = ms->kind_by_stage[stage][rng_range(c->ctx->rng, 0, 3)];
    f32 centre[3];
    memcpy(centre, ms->spawn_points[place].pos, sizeof centre);
    // The old count doubles as the index of the monster about to be appended, and an unchanged
    // count afterwards means that none was made.
    u32 before = ms->count;
    monsters_summon(ms, c->ctx, kind, centre, 1);
    if (ms->count == before) return -1;
    // Made on the point itself, not on a ring around it.
    ms->monsters[before].body.x = centre[0];
    ms->monsters[before].body.y = centre[1];
    ms->monsters[before].body.z = centre[2];
    ms->monsters[before].ally = ally;
    return (i32)before;
}

void remove_monster(void *user, i32 monster)
{
    SpellCall *c = (SpellCall *)user;
    // Only marks the slot. The array is not compacted here, so monster indexes held elsewhere in
    // the same call keep their meaning.
    if (monster >= 0 && (u32)monster < c->ms->count) c->ms->monsters[monster].removed = 1;
}

void practice(void *user, i32 skill)
{
    combat_practice(((SpellCall *)user)->ctx, skill);
}

// Takes a pointer because the result keeps c as its user and c->kinds as its table. The monster
// count is copied, so a later summon_one raises ms->count but not the count in this world.
EffectsWorld world_of(SpellCall *c)
{
    MonsterSystem *ms = c->ms;
    const MonsterContext *ctx = c->ctx;
    for (u32 k = 0; k < GX_CREATURE_KINDS; k++) {
        memcpy(c->kinds[k].elements, ms->stats[k].elements, 4);
        c->kinds[k].level = ms->stats[k].level;
    }
    EffectsWorld w{};
    w.character = ctx->character;
    w.body = ctx->body;
    w.yaw = ctx->yaw;
    w.pitch = ctx->pitch;
    w.monsters = ms->monsters;
    w.monster_count = ms->count;
    w.kinds = c->kinds;
    w.kind_count = GX_CREATURE_KINDS;
    w.collision = ctx->collision;
    w.rng = ctx->rng;
    w.now = ctx->now;
    w.stage = ctx->stage;
    w.user = c;
    w.monster_damage = hurt_monster;
    w.summon = summon_one;
    w.monster_remove = remove_monster;
    w.practice = practice;
    return w;
}

void to_combat(const EffectMessages *from, CombatMessages *to)
{
    // Appends after messages already in the list, and drops the rest once COMBAT_LIST_MAX is
    // reached. Unlike events, the destination list has to exist.
    for (u32 i = 0; i < from->count && to->count < COMBAT_LIST_MAX; i++) {
        const EffectMessage *e = &from->list[i];
        CombatMessage *m = &to->list[to->count++];
        m->kind = e->kind;
        m->value = e->value;
        memcpy(m->args, e->args, sizeof m->args);
        m->monster = e->monster;
        memcpy(m->position, e->position, sizeof m->position);
    }
}

}  // namespace

void combat_effects_update(MonsterSystem *ms, const MonsterContext *ctx, u32 dt, CombatMessages *messages,
                           CombatEvents *events)
{
    // Without a character or an effects state, no effect advances and neither list is touched.
    if (!ctx->character || !ctx->effects) return;
    SpellCall call{ms, ctx, events, {}};
    EffectsWorld w = world_of(&call);
    EffectMessages out{};
    effects_update(&w, ctx->effects, dt, &out);
    to_combat(&out, messages);
}

int combat_effect_cast_player(MonsterSystem *ms, const MonsterContext *ctx, const SpellRecord *spell,
                              CombatMessages *messages, CombatEvents *events)
{
    // Nothing is cast once death_time is set. This 0 stands beside whatever effect_cast_player
    // returns, which is passed on unchanged.
    if (!ctx->character || !spell || !ctx->effects || ms->death_time) return 0;
    SpellCall call{ms, ctx, events, {}};
    EffectsWorld w = world_of(&call);
    EffectMessages out{};
    int r = effect_cast_player(&w, ctx->effects, spell, &out);
    to_combat(&out, messages);
    return r;
}

bool combat_effect_release_ranged(MonsterSystem *ms, const MonsterContext *ctx, CombatMessages *messages,
                                  CombatEvents *events)
{
    i32 delivery = 0;
    // A pending touch spell stays pending and gives false, since it waits for
    // combat_effect_release_touch. combat_effects_pending is also false for a null effects state,
    // so that needs no test of its own.
    if (!ctx->character || !combat_effects_pending(ctx, &delivery) || delivery == DELIVERY_TOUCH) return false;
    SpellCall call{ms, ctx, events, {}};
    EffectsWorld w = world_of(&call);
    EffectMessages out{};
    effect_release_ranged(&w, ctx->effects, &out);
    to_combat(&out, messages);
    return true;
}

void combat_effect_monster_cast(MonsterSystem *ms, const MonsterContext *ctx, i32 monster, i32 spell, i32 element,
                                i32 delivery, CombatMessages *messages, CombatEvents *events)
{
    // The spell arrives as a number, so the spell table is required here, unlike in the functions
    // that are handed a SpellRecord.
    if (!ctx->character || !ctx->spells || !ctx->effects) return;
    SpellCall call{ms, ctx, events, {}};
    EffectsWorld w = world_of(&call);
    EffectMessages out{};
    effect_monster_cast(&w, ctx->effects, ctx->spells, monster, spell, element, delivery, &out);
    to_combat(&out, messages);
}

bool combat_effects_pending(const MonsterContext *ctx, i32 *delivery)
{
    // With nothing pending the delivery is set to 0, so callers should go by the return value and
    // not by the delivery.
    const EffectsState *e = ctx->effects;
    *delivery = e && e->has_pending ? e->pending.spell.delivery : 0;
    return e && e->has_pending;
}

void combat_effect_release_touch(MonsterSystem *ms, const MonsterContext *ctx, i32 monster, CombatMessages *messages,
                                 CombatEvents *events)
{
    // Returns nothing to the caller, so whether a spell was waiting has to be asked beforehand
    // through combat_effects_pending.
    if (!ctx->character || !ctx->effects) return;
    SpellCall call{ms, ctx, events, {}};
    EffectsWorld w = world_of(&call);
    EffectMessages out{};
    effect_release_touch(&w, ctx->effects, monster, &out);
    to_combat(&out, messages);
}

void combat_effect_cast_on_player(MonsterSystem *ms, const MonsterContext *ctx, const SpellRecord *spell,
                                  CombatMessages *messages, CombatEvents *events)
{
    if (!ctx->character || !ctx->effects || !spell) return;
    SpellCall call{ms, ctx, events, {}};
    EffectsWorld w = world_of(&call);
    EffectMessages out{};
    // The player is named as caster as well as being the target, so no monster is involved in this
    // cast.
    CastSpell cast{*spell, 0, 0, 0, CASTER_PLAYER};
    effect_cast_record_on_player(&w, ctx->effects, &cast, &out);
    to_combat(&out, messages);
}
