// The player's spells in play: the hot keys, the release of a pending
// spell, and the spells' share of the play tick. The effects engine works on
// an EffectsWorld made here from the play world for each call; what it
// reports goes out through the play hooks.
#include <cstring>

#include "world/play.h"

// With monsters in the level the combat code casts, so that spells meet
// the monsters and what they do to them comes back as the combat pass's
// messages and events.
static int cast_with_monsters(PlayWorld *w, const SpellRecord *spell, bool release)
{
    MonsterContext ctx;
    play_monster_context(w, &ctx);
    CombatMessages messages{};
    CombatEvents events{};
    int r = release ? combat_effect_release_ranged(w->monsters, &ctx, &messages, &events)
                    : combat_effect_cast_player(w->monsters, &ctx, spell, &messages, &events);
    combat_run_messages(w->monsters, &ctx, &messages);
    bool dropped = false;
    combat_run_events(w->monsters, &ctx, &events, &dropped);
    if (dropped) play_floor_items_rebuild(w);
    return r;
}

static EffectsWorld effects_world_of(PlayWorld *w)
{
    EffectsWorld e{};
    e.character = w->character;
    e.body = &w->body;
    e.yaw = w->camera ? w->camera->yaw : 0;
    e.pitch = w->camera ? w->camera->pitch : 0;
    // Without a monster system there are no monsters for spells to meet.
    e.collision = w->level_ready ? &w->collision : nullptr;
    e.rng = w->rng ? w->rng : &w->spell_rng;
    e.now = play_now(w);
    e.stage = w->stage.level_number;
    return e;
}

static void report(PlayWorld *w, const EffectMessages *m)
{
    for (u32 i = 0; i < m->count; i++) {
        const EffectMessage *e = &m->list[i];
        if (e->kind == EFFECT_MESSAGE_SOUND && e->value > 0 && w->hooks.play_sound)
            w->hooks.play_sound(w->hooks.user, e->value, 0, e->position);
        else if (e->kind == EFFECT_MESSAGE_TEXT && w->hooks.post_message_args)
            w->hooks.post_message_args(w->hooks.user, e->value, e->args);
        else if (e->kind == EFFECT_MESSAGE_TEXT && w->hooks.post_message)
            w->hooks.post_message(w->hooks.user, e->value);
    }
}

int play_cast_spell(PlayWorld *w, const SpellRecord *spell)
{
    if (!w->character || !spell || w->dead) return 0;
    // A spell waiting for its release holds the hand: another is neither
    // cast nor paid for, from the book as from a hot key, until it goes.
    if (!effects_pending(&w->effects)) return 0;
    if (w->monsters) return cast_with_monsters(w, spell, false);
    EffectsWorld e = effects_world_of(w);
    EffectMessages m{};
    int r = effect_cast_player(&e, &w->effects, spell, &m);
    report(w, &m);
    return r;
}

bool play_release_spell(PlayWorld *w)
{
    if (!w->character || w->dead || !w->effects.has_pending || w->effects.pending.spell.delivery == DELIVERY_TOUCH)
        return false;
    if (w->monsters) return cast_with_monsters(w, nullptr, true) != 0;
    EffectsWorld e = effects_world_of(w);
    EffectMessages m{};
    effect_release_ranged(&e, &w->effects, &m);
    report(w, &m);
    return true;
}

int play_cast_hotkey(PlayWorld *w, u32 n)
{
    Character *ch = w->character;
    if (!ch || n >= CHARACTER_HOTKEYS || w->dead) return 0;
    u32 s = ch->hotkeys[n];
    if (s < 1 || s > GX_SPELLS || !(ch->known_spells & (1u << (s - 1)))) return 0;
    EffectsState *st = &w->effects;
    if (st->has_pending && !st->hand_active) {
        // The key of the spell waiting for its release releases it.
        if (st->pending.spell.number == s) return play_release_spell(w) ? 1 : 0;
        return 0;
    }
    if (!effects_pending(st)) return 0;
    return play_cast_spell(w, &ch->spells[s - 1]);
}

void play_spells_tick(PlayWorld *w, u32 ms)
{
    // A spell cast since the last tick (by a key, between ticks) or in the
    // combat pass may have asked for the map of mark and recall.
    if (w->effects.map_request) {
        w->effects.map_request = 0;
        w->teleport_map_request = 1;
    }
    // With monsters the combat pass runs the spells, after the monsters.
    if (!w->character || w->monsters) return;
    EffectsWorld e = effects_world_of(w);
    EffectMessages m{};
    effects_update(&e, &w->effects, ms, &m);
    report(w, &m);
}

static constexpr u32 SPELL_FRAME_MS = 71;

u32 play_spell_sprites(PlayWorld *w, RenderSprite *list, u32 max)
{
    u32 now = play_now(w);
    u32 n = 0;
    for (const SpellMissile &m : w->effects.missiles) {
        const Image *image = m.active ? w->spell_images[m.cast.spell.element % ELEMENT_COUNT] : nullptr;
        if (!image || n >= max) continue;
        list[n++] = RenderSprite{image, (now - m.launch) / SPELL_FRAME_MS, m.pos[0], m.pos[1], m.pos[2], 0};
    }
    for (Explosion &e : w->effects.explosions) {
        if (!e.active) continue;
        const Image *image =
            e.element == ELEMENT_SELF ? w->twinkle_image : w->explosion_images[e.element % ELEMENT_COUNT];
        u32 frame = (now - e.start) / SPELL_FRAME_MS;
        if (!image || frame >= (image->frame_count ? image->frame_count : 1u)) {
            e.active = 0;
            continue;
        }
        if (n < max) list[n++] = RenderSprite{image, frame, e.pos[0], e.pos[1], e.pos[2], 0};
    }
    return n;
}

void play_cast_on_player(PlayWorld *w, i32 n)
{
    if (!w->character || !w->spells || n < 1 || n > (i32)GX_SPELLS || w->dead) return;
    const SpellRecord *spell = &w->spells[n - 1];
    if (w->monsters) {
        MonsterContext ctx;
        play_monster_context(w, &ctx);
        CombatMessages messages{};
        CombatEvents events{};
        combat_effect_cast_on_player(w->monsters, &ctx, spell, &messages, &events);
        combat_run_messages(w->monsters, &ctx, &messages);
        bool dropped = false;
        combat_run_events(w->monsters, &ctx, &events, &dropped);
        return;
    }
    EffectsWorld e = effects_world_of(w);
    EffectMessages m{};
    CastSpell cast{*spell, 0, 0, 0, CASTER_PLAYER};
    effect_cast_record_on_player(&e, &w->effects, &cast, &m);
    report(w, &m);
}
