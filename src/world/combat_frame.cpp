// The frame's combat pass and the carrying out of what it reported: the
// monsters' blows, sounds, messages, deaths with their loot, blood.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gamedata/gx_messages.h"
#include "world/combat_local.h"
#include "world/levelup.h"
#include "world/weapon_pose.h"

// Once per frame combat_frame matches the swing state to the wielded weapon, turns recent hand
// motion into a swing or punch, then steps the swing, the arrows in flight, the punch, the
// monsters and the effects. Those steps append to one CombatEvents list, which combat_run_events
// works through only after they have finished. Some handlers produce further events: a cast
// appends to the list being walked, while a reflected blow runs a short list of its own. What
// outlives the frame sits in MonsterSystem, such as the motion ring, the arrows stuck in monsters,
// the blood slots and death_time. combat_leave_level works apart from the frame and settles loot
// and stuck arrows.
static constexpr u32 PACIFIED = 0x1000000;
static constexpr u32 REFLECTS_MELEE = 0x80000;
static constexpr i32 BARE_HANDS = 15;
static constexpr i32 SOUND_BOW = 414;
static constexpr i32 SOUND_ARROW_HIT = 432;
static constexpr u32 BOW_READY_MS = 2000;
static constexpr u32 PUNCH_STRIKE_FRAME = 4;
static constexpr u32 PUNCH_NO_IMAGE_MS = 70;
static constexpr f32 BLOOD_TOWARD = 10.0f, BLOOD_ABOVE = 40.0f;
static constexpr f32 DROP_ABOVE = 32.0f;
static constexpr u32 TEXT_MAX = 148;

// A death_time of 0 means alive, so whoever records a death must store a nonzero time.
static bool dead(const MonsterSystem *ms)
{
    return ms->death_time != 0;
}

static void pos_of(const Monster *m, f32 out[3])
{
    out[0] = m->body.x;
    out[1] = m->body.y;
    out[2] = m->body.z;
}

// Bonuses can be negative, but the sum is held at 10 or more: 12 with a bonus of -5 gives 10, not
// 7. Without a character the result is 10 as well.
static i32 strength_of(const MonsterContext *ctx)
{
    if (!ctx->character) return 10;
    i32 v = ctx->character->attributes[ATTR_STRENGTH] + ctx->character->bonuses[ATTR_STRENGTH];
    return v < 10 ? 10 : v;
}

static i32 speed_of(const MonsterContext *ctx)
{
    if (!ctx->character) return 10;
    i32 v = ctx->character->attributes[ATTR_SPEED] + ctx->character->bonuses[ATTR_SPEED];
    return v < 10 ? 10 : v;
}

// The shot that leaves the bow now, with what its damage needs.
static MissileShot shot_of(const MonsterContext *ctx, i32 bow_item)
{
    // These values stand for whatever the character, the bow's record or the catalog tables do not
    // supply below.
    MissileShot s{BARE_HANDS, 1, 2, 0, 1, strength_of(ctx)};
    if (ctx->character) s.percent = ctx->character->skills[SKILL_MISSILE];
    if (bow_item >= 0) {
        const ItemDesc *d = &ctx->items->records[bow_item].desc;
        // The kind indexes weapon_kinds below, so a base beyond the last weapon must leave the
        // default in place.
        if (d->base <= ITEM_BASE_LAST_WEAPON) s.weapon_kind = d->base;
        s.base = d->material;
    }
    if (ctx->catalog && ctx->catalog->tables) {
        const WeaponKindRecord *rec = &ctx->catalog->tables->weapon_kinds[s.weapon_kind];
        s.damage_min = rec->damage_min;
        s.damage_max = rec->damage_max;
    }
    return s;
}

// An arrow leaves from where it lay on the bow before the shot.
static void shoot(MonsterSystem *ms, const MonsterContext *ctx, const ObjectPlacement *bow_point)
{
    // Without a bow point or an item store nothing is fired, and the return comes before an arrow
    // is taken or the bow worn.
    if (!bow_point || !ctx->items) return;
    ObjectPlacement point = *bow_point;
    i32 bow = item_find_wielded_weapon(ctx->items);
    if (bow < 0) return;
    ItemDesc arrow;
    if (!item_take_arrow(ctx->items, &arrow)) return;
    combat_play(ctx, SOUND_BOW, 0, nullptr);
    combat_practice(ctx, SKILL_MISSILE);
    MissileShot shot = shot_of(ctx, bow);
    // The view pitch is negated and turned from radians into 2048 units per turn; the mask brings
    // negative values into 0..2047. A pitch of 1.5708 gives -512, which becomes 1536.
    i32 pitch = (i32)lroundf(-ctx->pitch * 2048.0f / 6.2831855f) & 2047;
    for (u32 i = 0; i < MISSILE_SLOTS; i++) {
        if (ms->missiles[i].in_use) continue;
        // missile_ammo runs parallel to missiles, so the arrow is noted under the slot it flies
        // in. arrows_land reads it back through hit->missile when the arrow sticks.
        if (missile_fire(ms->missiles, &shot, point.position, pitch, weapon_yaw_units(ctx->yaw), &point.rotation,
                         arrow.material))
            ms->missile_ammo[i] = arrow;
        // One shot fills one slot; without this break the same arrow would fly from every free
        // slot.
        break;
    }
    // Copied before the wear, so that the message can still name a bow that the wear has used up.
    ItemDesc bow_desc = ctx->items->records[bow].desc;
    if (item_wear_down(ctx->items, (u32)bow, 1)) {
        char name[65];
        item_display_name(ctx->catalog, &bow_desc, name, sizeof name);
        combat_show_message(ctx, MESSAGE_BOW_USED_UP, name);
        swing_ready(&ms->swing, -1, ctx->now, 0);
        combat_switch_weapon(ms, ctx);
    } else if (item_find_arrows(ctx->items) == -1) {
        combat_show_message(ctx, MESSAGE_NO_ARROWS, nullptr);
        combat_switch_weapon(ms, ctx);
        i32 still = item_find_wielded_weapon(ctx->items);
        if (still >= 0 && combat_is_bow(ctx->items->records[still].desc.base)) {
            item_unwear(ctx->items, (u32)still);
            swing_ready(&ms->swing, -1, ctx->now, 0);
        }
    }
}

// Sound and sticking come before the guardian test, so an arrow that hits a guardian is heard and
// may stick in it but does no damage.
static void arrows_land(MonsterSystem *ms, const MonsterContext *ctx, u32 dt, CombatEvents *events)
{
    MissileHits hits{};
    f32 player[3];
    combat_player_position(ctx, player);
    missiles_step(ms->missiles, dt, ctx->collision, ms->monsters, ms->count, player, ctx->rng, &hits);
    MonsterAiInput in = combat_ai_input(ms, ctx);
    for (u32 h = 0; h < hits.count; h++) {
        const MissileHit *hit = &hits.hits[h];
        Monster *m = &ms->monsters[hit->monster];
        // A lucky arrow can be recovered: it waits here under the monster's index until leave_loot
        // or combat_leave_level turns it into an item. When the list is full the arrow is not
        // kept.
        if (hit->lucky && ms->stuck_count < STUCK_ARROWS_MAX)
            ms->stuck_arrows[ms->stuck_count++] = StuckArrow{hit->monster, ms->missile_ammo[hit->missile]};
        f32 p[3];
        pos_of(m, p);
        combat_play(ctx, SOUND_ARROW_HIT, MONSTER_OWNER | (u32)hit->monster, p);
        if (m->guardian) continue;
        combat_show_message(ctx, MESSAGE_ARROW_HIT, nullptr);
        if (!ctx->catalog || !ctx->catalog->tables) continue;
        // The call takes ctx->rng, so dropping it because its result is unused could change the
        // random results that follow.
        i32 location = combat_hit_location(ctx->rng);
        (void)location;  // a monster's armour is the same at every location
        i32 damage = missile_damage(&hit->shot, hit->ammo_material, ms->stats[m->kind].armour, ctx->rng);
        if (damage > 0 && monster_damage(ms, hit->monster, &in, damage, 1, player, 0, events))
            combat_kill_message(ms, ctx, hit->monster);
    }
}

// The motion gathered in the last MOTION_WINDOW_MS, the current slot's
// included (its motion arrived by now).
static void motion_recent(MonsterSystem *ms, u32 now, f32 *dx, f32 *dy)
{
    ms->motion[ms->motion_index].time = now;
    *dx = *dy = 0;
    for (const MotionSlot &s : ms->motion) {
        // Cleared slots have time 0 and no motion, so they add nothing even while now is smaller
        // than the window.
        if (now - s.time >= MOTION_WINDOW_MS) continue;
        *dx += s.dx;
        *dy += s.dy;
    }
}

static void motion_clear(MonsterSystem *ms, u32 now)
{
    memset(ms->motion, 0, sizeof ms->motion);
    // The current slot is reopened at now rather than left at zero, or motion_next_slot would
    // measure its age from time 0 and move on too early.
    ms->motion[ms->motion_index] = MotionSlot{0, 0, now, now};
}

// The current slot is stamped with this frame's time; once it spans
// MOTION_SLOT_MS the next one opens, so very fast frames share a slot and
// the ring always holds the whole window.
static void motion_next_slot(MonsterSystem *ms, u32 now)
{
    MotionSlot *s = &ms->motion[ms->motion_index];
    s->time = now;
    if (now - s->opened < MOTION_SLOT_MS) return;
    // The ring wraps, and the slot entered is wiped first because it still holds the motion of the
    // previous round.
    ms->motion_index = (ms->motion_index + 1) % MOTION_SLOTS;
    ms->motion[ms->motion_index] = MotionSlot{0, 0, now, now};
}

// The blow lands once, on the first step after PUNCH_STRIKE_FRAME has passed. With 50 ms frames
// that is from 250 ms on, when f reaches 5. An image too short for that, or a frame so long that
// it skips the moment, strikes when the punch ends instead.
static void punch_step(MonsterSystem *ms, const MonsterContext *ctx, CombatEvents *events)
{
    if (!ms->punch_active) return;
    u32 elapsed = ctx->now - ms->punch_start;
    const Image *img = ms->punch_image;
    if (!img) {
        if (elapsed >= PUNCH_NO_IMAGE_MS) {
            if (!ms->punch_struck) combat_strike(ms, ctx, events);
            ms->punch_active = 0;
        }
        return;
    }
    i16 period = (i16)img->bhdr[8];
    // A zero or negative period falls back to the default, which also keeps the division below
    // from dividing by zero.
    u32 frame_ms = period > 0 ? (u32)period : MONSTER_IMAGE_FRAME_MS;
    u32 frames = img->frame_count ? img->frame_count : 1;
    u32 f = elapsed / frame_ms;
    if (f >= frames) {
        if (!ms->punch_struck) combat_strike(ms, ctx, events);
        ms->punch_active = 0;
    } else if (f > PUNCH_STRIKE_FRAME && !ms->punch_struck) {
        // Marked before the strike, so neither the later frames nor the end of the punch strike
        // again.
        ms->punch_struck = 1;
        combat_strike(ms, ctx, events);
    }
}

// Returns true when something was dropped on the floor during the frame.
bool combat_frame(MonsterSystem *ms, const MonsterContext *ctx, bool attack_held, u32 dt)
{
    bool dropped = false;
    CombatEvents events{};
    i32 base = combat_wielded_base(ctx);
    // The weapon in hand can change outside the swing, so the swing state is brought into line
    // before anything reads it; -1 stands for bare hands.
    if (base >= 0 && base != ms->swing.weapon)
        swing_ready(&ms->swing, base, ctx->now, 0);
    else if (base < 0 && ms->swing.weapon >= 0)
        swing_ready(&ms->swing, -1, ctx->now, 0);

    if (attack_held && !dead(ms)) {
        bool armed = base >= 0;
        // A weapon must have finished its swing, have no missile pending and show no weapon_swing;
        // bare hands wait only for the previous punch to end.
        bool ready = armed ? swing_is_idle(&ms->swing) && !ms->swing.missile && ctx->weapon_swing == 0
                           : !ms->punch_active;
        if (ready) {
            f32 dx, dy;
            motion_recent(ms, ctx->now, &dx, &dy);
            SwingSector row;
            bool started = false;
            if (combat_swing_sector(dx, dy, &row)) {
                if (armed) {
                    started = combat_queue_swing(ms, ctx, &row, base);
                } else {
                    combat_punch_start(ms, ctx, &row);
                    started = true;
                }
            }
            // Motion that did not yet make a swing stays until it is older
            // than the window, so a hand moving at any speed the window
            // allows swings at any frame rate; a swing uses it up.
            if (started) motion_clear(ms, ctx->now);
        }
    }
    // Runs on every frame, also without an attack or with a dead player, so that old motion ages
    // out. It must follow motion_recent and motion_clear, which work on the slot that is current
    // until now.
    motion_next_slot(ms, ctx->now);

    f32 pos[3];
    combat_player_position(ctx, pos);
    SwingInput input{};
    input.moved = memcmp(pos, ms->last_position, sizeof pos) != 0;
    input.blocked = ms->swing.weapon >= 0 && ctx->collision && combat_probe_ahead(ctx);
    // True only on the frame the button goes down, so it has to be worked out before
    // ms->attack_held is overwritten below. A set spell_released holds it back for this one frame
    // and is then cleared.
    input.fire = attack_held && !ms->attack_held && !ms->spell_released && !dead(ms);
    input.pacified = ctx->character && (ctx->character->effect_flags & PACIFIED);
    input.speed = speed_of(ctx);
    memcpy(ms->last_position, pos, sizeof pos);
    ms->attack_held = attack_held;
    ms->spell_released = 0;
    ObjectPlacement point;
    // Taken before swing_step changes the swing state, because shoot needs the place the arrow had
    // until then.
    bool has_point = combat_bow_point(ms, ctx, &point);

    u32 flags = swing_step(&ms->swing, ctx->now, &input);
    if (flags & SWING_STRIKE) combat_strike(ms, ctx, &events);
    // The old weapon is put away: the sets are swapped and the swing is readied for what is now in
    // hand, a bow with BOW_READY_MS and anything else with 0.
    if ((flags & SWING_AWAY) && ctx->items) {
        item_swap_weapons(ctx->items);
        i32 b = combat_wielded_base(ctx);
        swing_ready(&ms->swing, b, ctx->now, combat_is_bow(b) ? BOW_READY_MS : 0);
    }
    if (flags & SWING_ARROW) shoot(ms, ctx, has_point ? &point : nullptr);
    // Comes after shoot, so an arrow loosed in this frame already flies for dt and can hit in it.
    arrows_land(ms, ctx, dt, &events);
    punch_step(ms, ctx, &events);

    MonsterAiInput in = combat_ai_input(ms, ctx);
    const SwingState *s = &ms->swing;
    // A dead player gives 0. Bare hands, or a swing at rest, walking or recovering, give 1, so a
    // punch under way still counts as peaceful. In the remaining states the probe ahead decides.
    in.player_peaceful = dead(ms) ? 0
                         : (s->weapon < 0 || s->state == SWING_IDLE || s->state == SWING_WALK ||
                            s->state == SWING_RECOVER)
                             ? 1
                             : (ctx->collision ? combat_probe_ahead(ctx) : 0);
    if (ms->tables_loaded && ms->count) monsters_ai_step(ms, &in, dt, &events);
    CombatMessages messages{};
    combat_effects_update(ms, ctx, dt, &messages, &events);
    // The effects' messages are carried out before the events, although the events may have been
    // reported earlier in the frame.
    combat_run_messages(ms, ctx, &messages);
    combat_run_events(ms, ctx, &events, &dropped);
    // blow returns at zero health without calling combat_hurt_check, so a killing blow gets its
    // check here, as does health below 1 from another cause.
    if (ctx->character && ctx->character->health < 1) combat_hurt_check(ms, ctx);
    return dropped;
}

// A monster's blow at the player.
static void blow(MonsterSystem *ms, const MonsterContext *ctx, i32 index, bool *dropped)
{
    Character *c = ctx->character;
    // Several blows can stand in one event list; once one of them kills the player, this test ends
    // the others.
    if (!c || dead(ms) || (c->effect_flags & PACIFIED)) return;
    Monster *m = &ms->monsters[index];
    f32 p[3];
    pos_of(m, p);
    Combatant player, attacker;
    i32 kind, skill;
    combat_player_attacker(ctx, &player, &kind, &skill);
    monster_attacker(ms, m, &attacker);
    BlowResult r;
    combat_resolve(&r, &attacker, &player, 4, 4, ctx->rng);
    // Practice and shield are settled before the outcome is looked at, so a missed blow counts for
    // both too.
    combat_practice(ctx, SKILL_DODGING);
    c->shield = r.new_shield;
    u32 owner = MONSTER_OWNER | (u32)index;
    if (r.outcome == BLOW_MISS) {
        combat_play(ctx, combat_miss_sound(0, ctx->rng), owner, p);
        return;
    }
    // Blows that neither missed nor did damage end here, without a sound from this function.
    if (r.outcome != BLOW_HIT || r.damage <= 0) return;
    m->think_delay = -30;
    combat_play(ctx, combat_hit_sound(false, (i32)m->kind), owner, p);
    c->health -= r.damage;
    if (c->health <= 0) {
        c->health = 0;
        // A clock reading of 0 is stored as 1, because dead() takes 0 for alive.
        ms->death_time = ctx->now ? ctx->now : 1;
        return;
    }
    // Half the damage, rounded down, goes back to the monster: 7 returns 3, 4 returns 2, and 3 or
    // less returns nothing. A blow that killed the player has already returned. The separate list
    // lets the consequences run at once without touching the list that the caller is walking.
    if ((c->effect_flags & REFLECTS_MELEE) && r.damage > 3) {
        CombatEvents more{};
        MonsterAiInput in = combat_ai_input(ms, ctx);
        f32 source[3];
        combat_player_position(ctx, source);
        if (monster_damage(ms, index, &in, r.damage >> 1, 1, source, 0, &more)) combat_kill_message(ms, ctx, index);
        combat_run_events(ms, ctx, &more, dropped);
    }
    combat_hurt_check(ms, ctx);
}

// A dead monster leaves what it carried, its spawn point's loot when it
// carried nothing (arrows shot into it and kept with it over a level change
// are not what it carried), and the arrows that stuck in it.
static bool leave_loot(MonsterSystem *ms, const MonsterContext *ctx, i32 index)
{
    // Without an item store there is nowhere to put loot, and the stuck arrows stay in their list.
    if (!ctx->items) return false;
    Monster *m = &ms->monsters[index];
    f32 p[3];
    pos_of(m, p);
    f32 y = monsters_ground_y(ctx->collision, p, DROP_ABOVE);
    u32 cell = item_grid_cell(ctx->cell_size, p[0], p[2]);
    bool carried = false, dropped = false;
    for (u32 i = 0; i < ctx->items->count; i++) {
        ItemRecord *r = &ctx->items->records[i];
        if (r->location_kind != ITEM_LOC_MONSTER || r->location_value != (u32)index) continue;
        r->location_kind = ITEM_LOC_FLOOR;
        r->location_value = cell;
        r->level_object = -1;
        r->x = p[0];
        r->y = y;
        r->z = p[2];
        dropped = true;
        // Kept apart from dropped: a monster that held only arrows reports a drop and still gets
        // its spawn point's loot below.
        if (r->desc.base != ITEM_BASE_ARROWS) carried = true;
    }
    if (!carried && m->spawn_point >= 0 && (u32)m->spawn_point < ms->spawn_count && ctx->level) {
        const SpawnPoint *sp = &ms->spawn_points[m->spawn_point];
        if (sp->item_count > 0 && sp->flat < ctx->level->flat_count)
            dropped |= monsters_place_loot(ctx, &ctx->level->flats[sp->flat].raw, p) > 0;
    }
    for (u32 i = 0; i < ms->stuck_count;) {
        if (ms->stuck_arrows[i].monster != index) {
            i++;
            continue;
        }
        if (item_store_add(ctx->items, &ms->stuck_arrows[i].arrow, ITEM_LOC_FLOOR, cell, -1, p[0], y, p[2]) >= 0)
            dropped = true;
        // The last entry fills the gap and i stays put, so the moved entry is examined next. With
        // three entries and a match at 0, entry 2 moves to 0 and the count becomes 2.
        ms->stuck_arrows[i] = ms->stuck_arrows[--ms->stuck_count];
    }
    return dropped;
}

bool combat_leave_level(MonsterSystem *ms, const MonsterContext *ctx)
{
    bool dropped = false;
    for (u32 i = 0; i < ms->count; i++) {
        Monster *m = &ms->monsters[i];
        // Monsters that are dead but not yet removed drop their loot now; setting removed makes a
        // second call pass them over.
        if (!m->dead || m->removed) continue;
        m->removed = 1;
        dropped |= leave_loot(ms, ctx, (i32)i);
    }
    if (!ctx->items) return dropped;
    // leave_loot has taken the arrows of the monsters handled above. The rest become items held by
    // their monster's index, where leave_loot finds them if that monster dies later.
    for (u32 i = 0; i < ms->stuck_count;) {
        const StuckArrow *a = &ms->stuck_arrows[i];
        if (a->monster < 0 || (u32)a->monster >= ms->count) {
            i++;
            continue;
        }
        f32 p[3];
        pos_of(&ms->monsters[a->monster], p);
        item_store_add(ctx->items, &a->arrow, ITEM_LOC_MONSTER, (u32)a->monster, -1, p[0], p[1], p[2]);
        ms->stuck_arrows[i] = ms->stuck_arrows[--ms->stuck_count];
    }
    return dropped;
}

void combat_run_events(MonsterSystem *ms, const MonsterContext *ctx, CombatEvents *events, bool *dropped)
{
    // The count is read anew on each pass, because a cast may append to this same list; what it
    // adds is handled in this loop too.
    for (u32 e = 0; e < events->count; e++) {
        const CombatEvent *ev = &events->list[e];
        if (ev->monster < 0 || (u32)ev->monster >= ms->count) continue;
        Monster *m = &ms->monsters[ev->monster];
        f32 p[3];
        pos_of(m, p);
        switch (ev->kind) {
        case COMBAT_EVENT_SOUND:
            if (ev->value > 0) combat_play(ctx, ev->value, MONSTER_OWNER | (u32)ev->monster, p);
            break;
        case COMBAT_EVENT_BLOW: blow(ms, ctx, ev->monster, dropped); break;
        case COMBAT_EVENT_MESSAGE:
            combat_show_message(ctx, ev->value, ms->table.kinds[m->kind].name);
            break;
        case COMBAT_EVENT_GONE: *dropped |= leave_loot(ms, ctx, ev->monster); break;
        case COMBAT_EVENT_CAST:
            if (!dead(ms)) {
                CombatMessages messages{};
                // The value packs three numbers: the low byte, the next byte and the upper bits.
                // 0x00030201 unpacks to 1, 2 and 3.
                combat_effect_monster_cast(ms, ctx, ev->monster, ev->value & 255, (ev->value >> 8) & 255, ev->value >> 16,
                                    &messages, events);
                combat_run_messages(ms, ctx, &messages);
            }
            break;
        case COMBAT_EVENT_TALK: ms->talk_request = ev->monster; break;
        case COMBAT_EVENT_BLOOD: {
            if (!ms->blood_image) break;
            u32 slot = 0;
            // Takes the first free slot, or the oldest splash when all are active: with times 500,
            // 300 and 400 slot 1 is overwritten.
            for (u32 i = 0; i < BLOOD_SLOTS; i++) {
                if (!ms->blood[i].active) {
                    slot = i;
                    break;
                }
                if (ms->blood[i].time < ms->blood[slot].time) slot = i;
            }
            f32 dx = ctx->body->x - p[0], dz = ctx->body->z - p[2];
            f32 d = sqrtf(dx * dx + dz * dz);
            // The splash is moved from the monster's middle toward the player along the ground.
            // With the player 30 and 40 units away in x and z, d is 50 and the shift is 6 and 8.
            // At distance zero there is no shift and no division.
            f32 ux = d > 0 ? dx / d : 0, uz = d > 0 ? dz / d : 0;
            ms->blood[slot] = BloodSplash{p[0] + ux * BLOOD_TOWARD, p[1] - BLOOD_ABOVE, p[2] + uz * BLOOD_TOWARD,
                                          ctx->now, 1};
            break;
        }
        default: break;
        }
    }
}

void combat_run_messages(MonsterSystem *ms, const MonsterContext *ctx, const CombatMessages *messages)
{
    for (u32 i = 0; i < messages->count; i++) {
        const CombatMessage *m = &messages->list[i];
        switch (m->kind) {
        case COMBAT_MESSAGE_SOUND:
            if (m->value > 0) combat_play(ctx, m->value, 0, m->position);
            break;
        case COMBAT_MESSAGE_TEXT: {
            const char *t = combat_message_text(ctx, m->value);
            char out[160];
            u32 n = 0, used = 0;
            // TEXT_MAX leaves room for one more number: starting at 147, the longest 32-bit value
            // takes 11 characters and ends at 158, so the closing zero still fits in 160.
            while (*t && n < TEXT_MAX) {
                // Three numbers at most are filled in, in order; a fourth "%d" or any other
                // percent sign is copied as it stands.
                if (t[0] == '%' && t[1] == 'd' && used < 3) {
                    n += (u32)snprintf(out + n, sizeof out - n, "%d", m->args[used++]);
                    if (n >= sizeof out) n = sizeof out - 1;
                    t += 2;
                } else {
                    out[n++] = *t++;
                }
            }
            out[n] = 0;
            combat_post_text(ctx, out);
            break;
        }
        case COMBAT_MESSAGE_MONSTER_HURT:
            // Told only of the monster the spell killed, never of one hurt.
            if (m->monster >= 0 && (u32)m->monster < ms->count && ms->monsters[m->monster].dead)
                combat_kill_message(ms, ctx, m->monster);
            break;
        case COMBAT_MESSAGE_PLAYER_HURT: combat_hurt_check(ms, ctx); break;
        default: break;
        }
    }
}
