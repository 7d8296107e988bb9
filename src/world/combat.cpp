// The player's side of a fight and the frame's combat pass: swings from
// mouse motion or a click, punches, strikes on the monsters in reach,
// arrows, weapon switches, then the monster AI, and what they all report.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gamedata/gx_messages.h"
#include "world/combat_local.h"
#include "world/levelup.h"
#include "world/monsters.h"
#include "world/weapon_pose.h"

// Turns the player's input into blows and sends what follows out through the context's hooks as
// sounds and messages. A queued swing or a started punch saves its sector in the monster system,
// and the strike reads accuracy and force back from it, so a sector must be stored before a strike
// means anything. The attacker's numbers are rebuilt from character, wielded item and weapon table
// for each strike. A nonzero death time is the shared sign of a dead player, and it turns away
// clicks, weapon switches and the drawing of weapons. Poses for the held weapon, its arrow and the
// missiles in flight are gathered into one list for the caller.
static constexpr u32 PACIFIED = 0x1000000;
static constexpr i32 BARE_HANDS = 15;
static constexpr i32 BARE_HANDS_SKILL = 16;
static constexpr f32 PROBE_REACH = 90.0f;
static const f32 PROBE_OFFSET[3] = {15.0f, -45.0f, 0.0f};
static constexpr f32 REACH_NEAR = 10.0f;
static constexpr i32 REACH_FACING = 200;
static constexpr f32 REACH_RAISE = 50.0f;
static constexpr i32 SOUND_SWING_PUNCH = 418;
static constexpr i32 SOUND_BOW = 414;
static constexpr i32 SOUND_ARROW_HIT = 432;
static constexpr i32 SOUND_HURT_MALE = 421, SOUND_HURT_FEMALE = 423;
static constexpr u32 BOW_READY_MS = 2000;
static constexpr u32 PUNCH_STRIKE_FRAME = 4;
static constexpr u32 PUNCH_NO_IMAGE_MS = 70;
static constexpr f32 BLOOD_TOWARD = 10.0f, BLOOD_ABOVE = 40.0f;
static constexpr f32 DROP_ABOVE = 32.0f;
// Indexed by weapon kind. A 0 entry is a silent swing, since combat_play ignores sounds that are
// not positive.
static const i32 SWING_SOUNDS[SWING_WEAPON_KINDS] = {418, 418, 416, 416, 416, 415, 415, 415, 0, 0, 0, 419, 0, 419, 419};

bool combat_is_bow(i32 kind)
{
    return kind >= ITEM_BASE_BOW_FIRST && kind <= ITEM_BASE_BOW_LAST;
}

// Sound 0 or below means silence, which lets callers pass a table entry or a hurt cry's result
// straight in without testing it.
void combat_play(const MonsterContext *ctx, i32 sound, u32 owner, const f32 *pos)
{
    if (sound > 0 && ctx->hooks.play_sound) ctx->hooks.play_sound(ctx->hooks.user, sound, owner, pos);
}

// The result is never null: a missing hook or an unknown message gives an empty string, which
// combat_post_text then drops.
const char *combat_message_text(const MonsterContext *ctx, i32 n)
{
    const char *t = ctx->hooks.message_text ? ctx->hooks.message_text(ctx->hooks.user, n) : nullptr;
    return t ? t : "";
}

void combat_post_text(const MonsterContext *ctx, const char *text)
{
    if (text[0] && ctx->hooks.post_string) ctx->hooks.post_string(ctx->hooks.user, text);
}

// Message n with "%s" replaced by a name.
void combat_show_message(const MonsterContext *ctx, i32 n, const char *name)
{
    const char *t = combat_message_text(ctx, n);
    // Only the first "%s" is replaced. The message is passed as an argument and not as the format,
    // so other percent signs in it are copied as they stand. For "A %s B" the part before is 2
    // characters long and the rest starts at " B". Text past 159 characters is cut.
    const char *at = strstr(t, "%s");
    char out[160];
    if (at)
        snprintf(out, sizeof out, "%.*s%s%s", (int)(at - t), t, name ? name : "", at + 2);
    else
        snprintf(out, sizeof out, "%s", t);
    combat_post_text(ctx, out);
}

// The sum never falls below 10: an attribute of 12 with a bonus of -5 gives 10, not 7.
static i32 with_bonus(const Character *c, u32 attribute)
{
    i32 v = c->attributes[attribute] + c->bonuses[attribute];
    return v < 10 ? 10 : v;
}

// Starts from bare hands and lets a wielded weapon override them, so each early way out still
// leaves a usable attacker. Without items or weapon tables that is damage 1 to 2, the hand-to-hand
// skill and zeroed armour.
void combat_player_attacker(const MonsterContext *ctx, Combatant *out, i32 *weapon_kind, i32 *skill)
{
    *out = Combatant{};
    out->is_player = 1;
    *weapon_kind = BARE_HANDS;
    *skill = BARE_HANDS_SKILL;
    const Character *c = ctx->character;
    if (c) {
        out->strength = with_bonus(c, ATTR_STRENGTH);
        out->agility = with_bonus(c, ATTR_AGILITY);
        out->luck = with_bonus(c, ATTR_LUCK);
        out->dodging = c->skills[SKILL_DODGING];
        out->critical_strike = c->skills[SKILL_CRITICAL_STRIKE];
        out->hand_to_hand = c->skills[SKILL_HAND_TO_HAND];
        out->health = c->health;
        out->health_max = c->health_max;
        out->shield = c->shield;
        out->adrenaline_rush = c->adrenaline_rush;
    } else {
        // Without a character the fight still needs workable numbers: middling attributes and one
        // point of health.
        out->strength = out->agility = out->luck = 50;
        out->health = out->health_max = 1;
    }
    out->weapon_skill = out->hand_to_hand;
    out->damage_min = 1;
    out->damage_max = 2;
    if (!ctx->items || !ctx->catalog || !ctx->catalog->tables) return;
    i32 w = item_find_wielded_weapon(ctx->items);
    // An item whose base lies past the last weapon does not count as armed, and the player fights
    // with bare hands.
    if (w >= 0 && ctx->items->records[w].desc.base <= ITEM_BASE_LAST_WEAPON) {
        const ItemDesc *d = &ctx->items->records[w].desc;
        out->armed = 1;
        *weapon_kind = d->base;
        // Material 1 adds nothing, material 3 adds 2, and material 0 takes 1 away.
        out->damage_bonus = (i32)d->material - 1;
    }
    // Bare hands have a record of their own at index 15, so the table is read the same way armed
    // or not.
    const WeaponKindRecord *rec = &ctx->catalog->tables->weapon_kinds[*weapon_kind];
    out->damage_min = rec->damage_min;
    out->damage_max = rec->damage_max;
    *skill = rec->skill >= 0 && rec->skill <= 20 ? rec->skill : BARE_HANDS_SKILL;
    // The table's skill is checked against 0 to 20 before it indexes the character's skills;
    // outside that range the hand-to-hand value is used.
    if (c) out->weapon_skill = rec->skill >= 0 && rec->skill <= 20 ? c->skills[rec->skill] : out->hand_to_hand;
    item_armor_by_slot(ctx->items, out->armour);
}

void combat_practice(const MonsterContext *ctx, i32 skill)
{
    if (ctx->character && skill >= 0 && skill < (i32)CHARACTER_SKILLS) skill_practice(ctx->character, (u32)skill, 1);
}

static bool player_dead(const MonsterSystem *ms)
{
    return ms->death_time != 0;
}

// Motion gathers in the slot motion_index selects, so several small moves add up until the index
// changes or the slot is cleared.
void combat_swing_motion_add(MonsterSystem *ms, f32 dx, f32 dy)
{
    ms->motion[ms->motion_index].dx += dx;
    ms->motion[ms->motion_index].dy += dy;
}

// Without a character this gives 10, the same floor with_bonus keeps.
static i32 attribute_of(const MonsterContext *ctx, u32 a)
{
    return ctx->character ? with_bonus(ctx->character, a) : 10;
}

// Works out the swing's power from the sector's state, the weapon's weight and the character's
// skill, strength and speed, then offers it to the swing state. A kind outside the table is
// refused before it is used as an index.
bool combat_queue_swing(MonsterSystem *ms, const MonsterContext *ctx, const SwingSector *row, i32 kind)
{
    if (!ctx->catalog || !ctx->catalog->tables || kind < 0 || kind >= SWING_WEAPON_KINDS) return false;
    const WeaponKindRecord *rec = &ctx->catalog->tables->weapon_kinds[kind];
    i32 skill = ctx->character && rec->skill >= 0 && rec->skill <= 20 ? ctx->character->skills[rec->skill] : 0;
    i32 power = weapon_swing_duration(row->swing_state, rec->swing_weight, skill, attribute_of(ctx, ATTR_STRENGTH),
                                      attribute_of(ctx, ATTR_SPEED));
    // When the swing is refused, the stored sector must stay as it is, because a strike still to
    // come reads its accuracy and force. The sound is left out too.
    if (!swing_queue(&ms->swing, row->swing_state, power)) return false;
    ms->swing_sector = *row;
    combat_play(ctx, SWING_SOUNDS[kind], 0, nullptr);
    return true;
}

// Restarts the punch without asking whether one is running, so the caller checks punch_active
// first. Clearing punch_struck marks the new punch as not having landed yet.
void combat_punch_start(MonsterSystem *ms, const MonsterContext *ctx, const SwingSector *row)
{
    ms->swing_sector = *row;
    ms->punch_active = 1;
    ms->punch_struck = 0;
    ms->punch_start = ctx->now;
    combat_play(ctx, SOUND_SWING_PUNCH, 0, nullptr);
}

// Gives -1 for no items, nothing wielded or an item that is no weapon; callers take that as bare
// hands.
i32 combat_wielded_base(const MonsterContext *ctx)
{
    if (!ctx->items) return -1;
    i32 w = item_find_wielded_weapon(ctx->items);
    if (w < 0) return -1;
    u16 base = ctx->items->records[w].desc.base;
    return base <= ITEM_BASE_LAST_WEAPON ? base : -1;
}

void combat_ready_wielded(MonsterSystem *ms, const MonsterContext *ctx)
{
    i32 base = combat_wielded_base(ctx);
    // A bow is given a delay of 2000 ms, other weapons and bare hands none.
    swing_ready(&ms->swing, base, ctx->now, combat_is_bow(base) ? BOW_READY_MS : 0);
}

void combat_switch_weapon(MonsterSystem *ms, const MonsterContext *ctx)
{
    if (player_dead(ms) || !ctx->items) return;
    i32 s = item_find_secondary(ctx->items);
    i32 k = s >= 0 ? ctx->items->records[s].desc.base : -1;
    // Result 0 allows the swap at once and 2 means arrows are lacking. Any other result changes
    // nothing here.
    i32 r = swing_put_away(&ms->swing, k, item_find_arrows(ctx->items) != -1, ctx->now);
    if (r == 0) {
        // The swap must come first, since combat_ready_wielded looks the wielded weapon up again
        // in the items.
        item_swap_weapons(ctx->items);
        combat_ready_wielded(ms, ctx);
    } else if (r == 2) {
        combat_show_message(ctx, MESSAGE_NEED_ARROWS, nullptr);
    }
}

// Tries one action after another: a ranged release, then a swing of the readied weapon, then a
// punch. The first that applies ends the call.
void combat_action_release(MonsterSystem *ms, const MonsterContext *ctx)
{
    if (player_dead(ms)) return;
    CombatMessages messages{};
    CombatEvents events{};
    if (combat_effect_release_ranged(ms, ctx, &messages, &events)) {
        combat_run_messages(ms, ctx, &messages);
        bool dropped = false;
        combat_run_events(ms, ctx, &events, &dropped);
        ms->spell_released = 1;
        return;
    }
    if (ms->swing.weapon >= 0) {
        // A click swings only when weapon_swing is 1, no missile weapon is readied and the last
        // swing is over. The sector is then drawn at random.
        if (ctx->weapon_swing == 1 && !ms->swing.missile && swing_is_idle(&ms->swing)) {
            SwingSector row = combat_sector_info(rng_range(ctx->rng, 0, 15));
            combat_queue_swing(ms, ctx, &row, ms->swing.weapon);
        }
        // Returns even when no swing was queued, so a readied weapon never turns a click into a
        // punch.
        return;
    }
    if (ms->punch_active) return;
    // Repeats the last stored sector; an accuracy of 0 is taken as none stored, and sector 0 is
    // used.
    SwingSector row = ms->swing_sector.accuracy ? ms->swing_sector : combat_sector_info(0);
    combat_punch_start(ms, ctx, &row);
}

void combat_player_position(const MonsterContext *ctx, f32 out[3])
{
    out[0] = ctx->body->x;
    out[1] = ctx->body->y;
    out[2] = ctx->body->z;
}

// Tests distance, then facing, then the line from the player's eye, leaving the costly collision
// query for monsters that passed the cheap tests.
bool combat_monster_in_reach(const MonsterContext *ctx, const f32 position[3])
{
    f32 p[3];
    combat_player_position(ctx, p);
    f32 dx = position[0] - p[0], dy = position[1] - p[1], dz = position[2] - p[2];
    f32 d = sqrtf(dx * dx + dy * dy + dz * dz);
    if (d > MONSTER_MELEE_REACH) return false;
    // Within 10 units the facing test is skipped, so a monster that close is in reach on any side.
    if (d > REACH_NEAR && abs(angle_diff(angle_toward(dx, dz), weapon_yaw_units(ctx->yaw))) >= REACH_FACING)
        return false;
    if (!ctx->collision) return true;
    f32 eye[3], target[3] = {position[0], position[1] - REACH_RAISE, position[2]};
    body_eye(ctx->body, eye);
    f32 fraction;
    i32 object;
    // The collision query returns true when the segment hits something, so a clear line is its
    // negation. Movable objects that are switched on block the blow as well as static walls.
    return !collision_line_of_sight(ctx->collision, eye, target, &fraction, &object);
}

// True when something solid lies within 90 units ahead. The segment is level, whatever the view's
// pitch: at yaw 0 it runs from the rotated offset straight along +z.
bool combat_probe_ahead(const MonsterContext *ctx)
{
    if (!ctx->collision) return false;
    i32 yaw = weapon_yaw_units(ctx->yaw);
    f32 off[3];
    weapon_offset_rotate(yaw, PROBE_OFFSET, off);
    f32 a[3] = {ctx->body->x + off[0], ctx->body->y + off[1], ctx->body->z + off[2]};
    f32 b[3] = {a[0] + sinf(ctx->yaw) * PROBE_REACH, a[1], a[2] + cosf(ctx->yaw) * PROBE_REACH};
    f32 fraction;
    i32 object;
    return collision_line_of_sight(ctx->collision, a, b, &fraction, &object);
}

static i32 view_pitch_units(const MonsterContext *ctx)
{
    // The mask wraps negative angles into 0 to 2047: a pitch of a quarter turn gives -512, which
    // becomes 1536.
    return (i32)lroundf(-ctx->pitch * 2048.0f / 6.2831855f) & 2047;
}

// The arrow lying on the bow: its placement; false without one.
bool combat_bow_point(const MonsterSystem *ms, const MonsterContext *ctx, ObjectPlacement *out)
{
    WeaponPose pose;
    u8 arrow = 0;
    if (!weapon_pose_bow(&ms->swing, view_pitch_units(ctx), &pose, &arrow) || !arrow) return false;
    i32 yaw = weapon_yaw_units(ctx->yaw);
    weapon_model_matrix_bow(yaw, pose.angle, &out->rotation);
    f32 off[3];
    weapon_offset_rotate(yaw, pose.offset, off);
    out->position[0] = ctx->body->x + off[0];
    out->position[1] = ctx->body->y + off[1];
    out->position[2] = ctx->body->z + off[2];
    return true;
}

// Fills the list with the held weapon first, then the arrow on the bow, then the missiles in
// flight. weapon_count covers only the held part and the return value the whole, so both arrays
// need room for MISSILE_SLOTS + 2 entries. A dead player gets an empty list, missiles included.
u32 combat_weapon_pose(MonsterSystem *ms, const MonsterContext *ctx, ObjectPlacement *placements, i32 *kinds,
                       u32 *weapon_count)
{
    *weapon_count = 0;
    if (player_dead(ms)) return 0;
    u32 n = 0;
    i32 yaw = weapon_yaw_units(ctx->yaw);
    WeaponPose pose;
    u8 arrow = 0;
    if (weapon_pose_swing(&ms->swing, (i32)ctx->now, &pose)) {
        weapon_model_matrix(yaw, pose.angle, &placements[n].rotation);
        kinds[n] = ms->swing.weapon;
    } else if (weapon_pose_bow(&ms->swing, view_pitch_units(ctx), &pose, &arrow)) {
        weapon_model_matrix_bow(yaw, pose.angle, &placements[n].rotation);
        kinds[n] = ms->swing.weapon;
    } else {
        // Marks that neither pose applies; the test against -1e29 below then skips the held
        // weapon.
        pose.offset[0] = -1e30f;
    }
    if (pose.offset[0] > -1e29f) {
        f32 off[3];
        weapon_offset_rotate(yaw, pose.offset, off);
        for (int k = 0; k < 3; k++) placements[n].position[k] = (&ctx->body->x)[k] + off[k];
        n++;
        // Arrows are listed under kind 15, on the bow and in flight alike. If no placement is
        // found, n stays put and the next missile takes the slot.
        if (arrow && combat_bow_point(ms, ctx, &placements[n])) kinds[n++] = BARE_HANDS;
    }
    *weapon_count = n;
    for (u32 i = 0; i < MISSILE_SLOTS; i++) {
        const Missile *m = &ms->missiles[i];
        if (!m->in_use) continue;
        placements[n].rotation = m->rotation;
        memcpy(placements[n].position, m->pos, sizeof m->pos);
        kinds[n++] = BARE_HANDS;
    }
    return n;
}

bool combat_death_timer(const MonsterSystem *ms, u32 now)
{
    return ms->death_time != 0 && combat_death_delay_over(ms->death_time, now);
}

bool combat_death_delay_over(u32 death_time, u32 now)
{
    // Unsigned subtraction keeps the delay right when the clock wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms.
    return now - death_time >= DEATH_VIDEO_DELAY_MS;
}

// Health is not compared with an earlier value, so a living player cries out on each call; call it
// only after a loss of health.
void combat_hurt_check(MonsterSystem *ms, const MonsterContext *ctx)
{
    Character *c = ctx->character;
    if (!c) return;
    if (c->health <= 0) {
        c->health = 0;
        // The first death time is kept, so later calls do not restart the delay. A clock of 0 is
        // stored as 1, because 0 means alive.
        if (ms->death_time == 0) ms->death_time = ctx->now ? ctx->now : 1;
        return;
    }
    combat_play(ctx, combat_hurt_cry(ctx->rng, ctx->catalog && ctx->catalog->female), 0, nullptr);
}

i32 combat_hurt_cry(RngState *rng, bool female)
{
    // Rolls of 30000 and up, 2768 of the 32768 values, give no cry.
    if (rng_range(rng, 0, 32767) > 29999) return 0;
    // Each voice has two neighbouring sounds: 421 and 422, or 423 and 424.
    return (female ? SOUND_HURT_FEMALE : SOUND_HURT_MALE) + rng_range(rng, 0, 1);
}

MonsterAiInput combat_ai_input(const MonsterSystem *ms, const MonsterContext *ctx)
{
    MonsterAiInput in{};
    in.collision = ctx->collision;
    // The input points into the monster system rather than copying the navigation data, so it must
    // not outlive it. Null tells that none is loaded.
    in.nav = ms->nav_loaded ? &ms->nav : nullptr;
    in.stage = ctx->stage;
    in.sight = ctx->sight;
    combat_player_position(ctx, in.player);
    body_eye(ctx->body, in.player_eye);
    in.player_yaw = weapon_yaw_units(ctx->yaw);
    in.player_dead = player_dead(ms);
    in.rng = ctx->rng;
    in.now = ctx->now;
    in.spells = ctx->spells;
    in.player_flags = ctx->character ? ctx->character->effect_flags : 0;
    in.water = ctx->water;
    in.water_level = ctx->water_level;
    return in;
}

void combat_kill_message(const MonsterSystem *ms, const MonsterContext *ctx, i32 monster)
{
    combat_show_message(ctx, MESSAGE_KILLED, ms->table.kinds[ms->monsters[monster].kind].name);
}

// One swing strikes at every living monster in reach, each blow resolved on its own with the
// accuracy and force of the stored sector.
void combat_strike(MonsterSystem *ms, const MonsterContext *ctx, CombatEvents *events)
{
    if (ctx->character && (ctx->character->effect_flags & PACIFIED)) return;
    // Set even if nothing is in reach, but not for a pacified player, who has already been turned
    // away.
    ms->player_attacked = 1;
    Combatant player;
    i32 kind, skill;
    // Built once before the loop, so skill gained from one monster does not change the blows on
    // the next.
    combat_player_attacker(ctx, &player, &kind, &skill);
    MonsterAiInput in = combat_ai_input(ms, ctx);
    for (u32 i = 0; i < ms->count; i++) {
        Monster *m = &ms->monsters[i];
        f32 p[3] = {m->body.x, m->body.y, m->body.z};
        if (m->dead || m->removed || !combat_monster_in_reach(ctx, p)) continue;
        Combatant defender;
        monster_attacker(ms, m, &defender);
        BlowResult r;
        combat_resolve(&r, &player, &defender, ms->swing_sector.accuracy, ms->swing_sector.force, ctx->rng);
        // The weapon's skill is practised for each monster struck at, hit or miss; critical strike
        // only on a hit.
        combat_practice(ctx, skill);
        if (r.code) combat_show_message(ctx, r.code, nullptr);
        // Applied whatever the outcome, so a missed monster is affected too.
        m->think_delay = -20;
        if (r.outcome == BLOW_HIT) {
            combat_practice(ctx, SKILL_CRITICAL_STRIKE);
            combat_play(ctx, combat_hit_sound(true, kind), 0, nullptr);
            if (r.stun) m->stagger = 2;
            f32 source[3];
            combat_player_position(ctx, source);
            if (monster_damage(ms, (i32)i, &in, r.damage, r.knock, source, player.health_max, events))
                combat_kill_message(ms, ctx, (i32)i);
        } else if (r.outcome == BLOW_MISS || r.outcome == BLOW_FUMBLE) {
            combat_play(ctx, combat_miss_sound((i32)m->kind, ctx->rng), 0, nullptr);
        }
    }
}
