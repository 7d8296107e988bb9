/*
 * Steers single monsters, picks their animation frames and applies damage to them. A route comes
 * from monster_nearest_node and monster_find_path; monster_walk_step then moves one tick toward
 * m->target, with body_step doing the collision move and reporting whether it got anywhere. The
 * caller sets the target, and must start best_distance high and progress_since at the current
 * time, or the walk soon counts as stuck. Angles are 2048ths of a turn, and y grows downward.
 * Sounds and blood go out through a bounded event list.
 */
#include <cmath>
#include <cstring>

#include "world/monsters.h"

static constexpr f64 PI = 3.14159265358979323846;
static constexpr f32 UNITS_TO_RADIANS = 0.0030679615f;
static constexpr u32 NEAREST_NODES = 8;
static constexpr f32 HEAD_RAISE = 50.0f;
static constexpr f32 ARRIVE_HORIZONTAL = 12.0f;
static constexpr f32 ARRIVE_VERTICAL = 60.0f;
static constexpr f32 MONSTER_SPACE_H = 40.0f;
static constexpr f32 MONSTER_SPACE_V = 80.0f;
static constexpr u32 BACK_OFF_MS = 1000;
static constexpr u32 STUCK_MS = 1500;
static constexpr f32 STUCK_PROGRESS = 16.0f;
static constexpr u32 ANIM_DEFAULT_MS = 100;
static constexpr u32 WOUND_SCALED_KIND = 6;
static constexpr i32 IMPACT_SCALE = 30;

// Passing dx first makes 0 point along +z and 512 along +x. The mask turns negative results into
// the same direction counted upward, so -512 becomes 1536.
i32 angle_toward(f32 dx, f32 dz)
{
    return (i32)lround(atan2((f64)dx, (f64)dz) * 1024.0 / PI) & 2047;
}

// The signed shorter way from b to a, from -1024 to 1023. For a = 10 and b = 2040 it gives 18,
// crossing zero instead of going almost all the way round.
i32 angle_diff(i32 a, i32 b)
{
    return ((a - b + 1024) & 2047) - 1024;
}

static f32 horizontal(const f32 a[3], const f32 b[3])
{
    f32 dx = a[0] - b[0], dz = a[2] - b[2];
    return sqrtf(dx * dx + dz * dz);
}

static void pos_of(const Monster *m, f32 out[3])
{
    out[0] = m->body.x;
    out[1] = m->body.y;
    out[2] = m->body.z;
}

static i32 turn_limit(u32 dt)
{
    // Whole 50 ms units count, so 100 ms allows 256; below 50 ms the product is 0 and the floor of
    // 63 applies.
    i32 t = (i32)(dt / 50) * 128;
    return t > 63 ? t : 63;
}

static void turn_to(Monster *m, i32 want, i32 limit)
{
    i32 d = angle_diff(want, m->angle);
    if (d > limit) d = limit;
    if (d < -limit) d = -limit;
    m->angle = (m->angle + d) & 2047;
}

static void post(CombatEvents *ev, CombatEventKind kind, i32 monster, i32 value)
{
    // Once the list is full further events are dropped.
    if (ev->count < COMBAT_LIST_MAX) ev->list[ev->count++] = CombatEvent{kind, monster, value};
}

static void sound_event(const MonsterSystem *ms, const Monster *m, i32 index, u32 which, CombatEvents *ev)
{
    post(ev, COMBAT_EVENT_SOUND, index, (i32)ms->kind_sounds[m->kind][which]);
}

// Keeps the eight nearest nodes sorted by distance and returns the first in plain sight of the
// point. If none is visible, or there is no world to test against, the nearest one serves, so -1
// means just that there are no nodes.
i32 monster_nearest_node(const NavGraph *nav, const CollisionWorld *world, const f32 p[3])
{
    if (!nav || nav->node_count == 0) return -1;
    u32 best[NEAREST_NODES];
    f32 best_d[NEAREST_NODES];
    u32 n = 0;
    for (u32 i = 0; i < nav->node_count; i++) {
        const NavNode *nd = &nav->nodes[i];
        f32 dx = nd->x - p[0], dy = nd->y - p[1], dz = nd->z - p[2];
        f32 d = dx * dx + dy * dy + dz * dz;
        if (n == NEAREST_NODES && d >= best_d[n - 1]) continue;
        // A full list reuses its last place, pushing out the farthest node; the loop below shifts
        // farther ones back until the new node fits.
        u32 k = n < NEAREST_NODES ? n++ : n - 1;
        while (k > 0 && best_d[k - 1] > d) {
            best[k] = best[k - 1];
            best_d[k] = best_d[k - 1];
            k--;
        }
        best[k] = i;
        best_d[k] = d;
    }
    if (world) {
        // Both ends are raised by the same amount, so the sight line runs above the floor.
        f32 a[3] = {p[0], p[1] - HEAD_RAISE, p[2]};
        for (u32 k = 0; k < n; k++) {
            const NavNode *nd = &nav->nodes[best[k]];
            f32 b[3] = {nd->x, nd->y - HEAD_RAISE, nd->z};
            f32 fraction;
            i32 object;
            if (!collision_line_of_sight(world, a, b, &fraction, &object)) return (i32)best[k];
        }
    }
    return (i32)best[0];
}

bool monster_find_path(MonsterSystem *ms, const NavGraph *nav, Monster *m, i32 from, i32 to)
{
    // Cleared before anything can fail, so a failed search leaves an empty path and not a stale
    // one. path_goal keeps its earlier value in that case.
    m->path_length = 0;
    m->path_pos = 0;
    if (!nav || from < 0 || to < 0) return false;
    u32 length = 0;
    if (!nav_path_find(&ms->paths, nav, (u32)from, (u32)to, m->path, MONSTER_PATH_MAX, &length, nullptr))
        return false;
    m->path_length = (i32)length;
    m->path_goal = to;
    return true;
}

// Units a second: speed 50 gives 84 + 160 = 244.
static f32 walk_speed(const Monster *m)
{
    return (f32)(m->attributes[MONSTER_SPEED] * 435 / 256 + 160);
}

// One body step along a heading; whether it moved at all.
static bool body_step(MonsterSystem *ms, const MonsterAiInput *in, Monster *m, i32 heading, f32 speed, u32 dt)
{
    MoverStats stats{m->attributes[MONSTER_SPEED], m->attributes[MONSTER_STRENGTH], 0, 0, 0};
    MoveInput mi{};
    mi.forward = speed > 0 ? 1.0f : 0.0f;
    // 20 units in 50 ms, or 400 a second, is the most a step asks for.
    f32 cap = 20.0f * 1000.0f / 50.0f;
    mi.speed_override = speed > cap ? cap : speed;
    mi.water = in->water;
    mi.water_level = in->water_level;
    m->body.yaw = (f32)(heading & 2047) * UNITS_TO_RADIANS;
    Body before = m->body;
    BodyMoveResult r;
    body_move(&m->body, &stats, in->collision, &mi, dt, &r);
    // Standing still counts as success, but body_move has already run for this tick.
    if (speed <= 0) return true;
    // A walker never steps off an edge into a drop it cannot see the bottom of.
    if (before.on_ground && !m->body.on_ground && in->collision) {
        // The probe reaches 64 units down. If it finds no floor the whole saved body is put back,
        // not just its position, and the step counts as blocked.
        f32 a[3] = {m->body.x, m->body.y, m->body.z}, b[3] = {m->body.x, m->body.y + 64.0f, m->body.z};
        f32 fraction;
        i32 object, tag;
        if (!collision_floor_probe(in->collision, a, b, &fraction, &object, &tag)) {
            m->body = before;
            return false;
        }
    }
    (void)ms;
    f32 moved = sqrtf((m->body.x - before.x) * (m->body.x - before.x) + (m->body.z - before.z) * (m->body.z - before.z));
    // Sideways and forward travel must exceed a quarter of what was asked for: at 244 units a
    // second over 50 ms that is 3.05 of 12.2 units. Scraping along a wall below that counts as
    // blocked.
    return moved > 0.25f * mi.speed_override * (f32)dt / 1000.0f;
}

// Returns 2 while still walking, 1 on arrival, and 0 when there is no target, when progress has
// stalled, or on arrival with direct set.
i32 monster_walk_step(MonsterSystem *ms, const MonsterAiInput *in, Monster *m, u32 dt, bool direct)
{
    if (!m->has_target) return 0;
    f32 p[3];
    pos_of(m, p);
    f32 hd = horizontal(m->target, p);
    if (hd < ARRIVE_HORIZONTAL && fabsf(m->target[1] - p[1]) < ARRIVE_VERTICAL) {
        if (direct) return 0;
        bool taken = false;
        for (u32 i = 0; i < ms->count && !taken; i++) {
            const Monster *o = &ms->monsters[i];
            if (o == m || o->dead || o->removed) continue;
            f32 q[3];
            pos_of(o, q);
            // If another live monster already stands on the spot, this one stays where it is but
            // still counts as arrived, so two never snap to the same point.
            taken = horizontal(q, m->target) < ARRIVE_HORIZONTAL;
        }
        if (!taken) {
            m->body.x = m->target[0];
            m->body.z = m->target[2];
        }
        return 1;
    }
    f32 speed = walk_speed(m);
    f32 step = speed * (f32)dt / 1000.0f;
    i32 want = angle_toward(m->target[0] - p[0], m->target[2] - p[2]);
    // With the target closer than one step the turn limit is skipped; a gradual turn could carry
    // the monster past it and into circling.
    if (hd < step)
        m->angle = want;
    else
        turn_to(m, want, turn_limit(dt));
    i32 heading = m->angle;
    if (m->backing_off) {
        if (in->now - m->backing_since <= BACK_OFF_MS)
            heading += 512;
        else
            m->backing_off = 0;
    }

    // The best distance moves only after a gain of more than 16 units, so slow gains add up but
    // jitter does not count. From a best of 200 the monster must get below 184 within 1500 ms or
    // the walk is given up.
    if (hd < m->best_distance - STUCK_PROGRESS) {
        m->best_distance = hd;
        m->progress_since = in->now;
    } else if (in->now - m->progress_since > STUCK_MS) {
        m->backing_off = 0;
        return 0;
    }

    Body before = m->body;
    bool moved = body_step(ms, in, m, heading, speed, dt);
    f32 np[3];
    pos_of(m, np);
    for (u32 i = 0; i < ms->count; i++) {
        const Monster *o = &ms->monsters[i];
        if (o == m || o->dead || o->removed) continue;
        f32 q[3];
        pos_of(o, q);
        // Of two monsters too close together, the one farther from the target gives way and its
        // step is undone. The nearer one may go on, which keeps a pair from blocking each other.
        if (horizontal(q, np) < MONSTER_SPACE_H && fabsf(q[1] - np[1]) < MONSTER_SPACE_V &&
            horizontal(q, m->target) < horizontal(np, m->target)) {
            m->body = before;
            moved = false;
            break;
        }
    }
    if (!moved) {
        // A blocked direct walk starts a sidestep, and a blocked sidestep goes back to the direct
        // way.
        m->backing_off = !m->backing_off;
        if (m->backing_off) m->backing_since = in->now;
    }
    return 2;
}

// Hit and death share one image, which is why monster_set_anim treats their frames differently.
static u32 anim_first_image(MonsterAnim anim)
{
    switch (anim) {
    case MONSTER_ANIM_ATTACK: return 5;
    case MONSTER_ANIM_WALK: return 40;
    case MONSTER_ANIM_HIT:
    case MONSTER_ANIM_DEATH: return 45;
    default: return 0;
    }
}

void monster_set_anim(MonsterSystem *ms, Monster *m, u32 now, MonsterAnim anim)
{
    // Asking for the running animation again keeps its clock, so this can be called on each tick;
    // a change restarts the clock and clears anim_done.
    if (anim != m->anim) {
        m->anim = anim;
        m->anim_start = now;
        m->anim_done = 0;
    }
    const MonsterKindImages *ki = &ms->kind_images[m->kind < GX_CREATURE_KINDS ? m->kind : 0];
    u32 image = anim_first_image(anim);
    bool has = ki->images[image] != nullptr;
    // A missing image acts as a single frame of 100 ms. The floors of 1 below keep the divisions
    // from dividing by zero.
    u32 n = has ? ki->frames[image] : 1;
    u32 frame_ms = has ? ki->frame_ms[image] : ANIM_DEFAULT_MS;
    if (n < 1) n = 1;
    if (frame_ms < 1) frame_ms = 1;
    u32 f = (now - m->anim_start) / frame_ms;
    if (anim == MONSTER_ANIM_HIT) {
        // The first frame is held, and anim_done is not set for this animation.
        m->frame = 0;
    } else if (anim == MONSTER_ANIM_WALK) {
        // Forward and back; a one-frame walk has no way back to count.
        u32 period = n > 1 ? 2 * n - 2 : 1;
        if (f >= period) m->anim_done = 1;
        u32 k = f % period;
        // Four frames make a period of 6 and show 0 1 2 3 2 1: at k = 4 the frame is 6 - 4 = 2.
        m->frame = (i32)(k < n ? k : period - k);
    } else {
        if (f >= n) m->anim_done = 1;
        // Frames wrap round after the end, so a caller that wants one pass has to act on
        // anim_done.
        m->frame = (i32)(f % n);
    }
}

void monster_attacker(const MonsterSystem *ms, const Monster *m, Combatant *out)
{
    *out = Combatant{};
    const CreatureStats *st = &ms->stats[m->kind < GX_CREATURE_KINDS ? m->kind : 0];
    out->strength = m->attributes[MONSTER_STRENGTH];
    out->agility = m->attributes[MONSTER_AGILITY];
    out->luck = m->attributes[MONSTER_LUCK];
    // A monster has one skill value, which stands for attack, dodging and critical strikes alike.
    out->weapon_skill = out->dodging = out->critical_strike = m->skill;
    out->damage_min = st->damage_min;
    out->damage_max = st->damage_max;
    for (i32 &a : out->armour) a = st->armour;
    out->health = m->health;
    out->health_max = m->health_max;
    out->wound_scaled = m->kind == WOUND_SCALED_KIND;
    out->guardian = m->guardian;
}

// Returns 1 for the blow that kills and 0 otherwise, so a kill is reported once: a dead monster, a
// bad index or damage below 1 leaves everything unchanged.
i32 monster_damage(MonsterSystem *ms, i32 index, const MonsterAiInput *in, i32 damage, i32 force,
                   const f32 source[3], i32 player_health_max, CombatEvents *events)
{
    if (index < 0 || (u32)index >= ms->count) return 0;
    Monster *m = &ms->monsters[index];
    if (m->dead || damage < 1) return 0;
    if (m->state == MONSTER_AI_WAIT_TALK) m->state = MONSTER_AI_SEEK;
    if (player_health_max > 0 && m->state != MONSTER_AI_WANDER_NODE && m->state != MONSTER_AI_FOLLOW_PATH &&
        m->health <= m->health_max * 19 / 100 &&
        rng_range(in->rng, 0, 100) < m->attributes[MONSTER_INTELLIGENCE]) {
        m->state = MONSTER_AI_WANDER_NODE;
        m->path_length = m->path_pos = 0;
    }
    m->health -= damage;
    if (m->health <= 0) {
        m->dead = 1;
        // No real animation has this value, so monster_set_anim sees a change and starts the death
        // from its first frame.
        m->anim = -1;
        monster_set_anim(ms, m, in->now, MONSTER_ANIM_DEATH);
        sound_event(ms, m, index, CREATURE_SOUND_DEATH, events);
        return 1;
    }
    sound_event(ms, m, index, CREATURE_SOUND_PAIN, events);
    post(events, COMBAT_EVENT_BLOOD, index, 0);
    i32 duration = 0;
    i32 strength = combat_impact(force * damage * IMPACT_SCALE, ms->stats[m->kind].weight,
                                 m->attributes[MONSTER_STRENGTH], &duration);
    f32 p[3];
    pos_of(m, p);
    // The direction from the source to the monster, so the knock pushes it away. A new blow
    // replaces a knock still under way.
    m->knock_angle = angle_toward(p[0] - source[0], p[2] - source[2]);
    m->knock_strength = strength;
    m->knock_start = in->now;
    m->knock_end = in->now + (u32)duration;
    return 0;
}
