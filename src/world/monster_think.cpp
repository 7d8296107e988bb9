// The monsters' frame: noticing the player, the AI states, casting, knock-back
// and death. The walking, paths and damage it uses are in monster_ai.cpp.
#include <algorithm>
#include <cmath>

#include "gamedata/gx_messages.h"
#include "world/monsters.h"

static constexpr f32 SEE_DISTANCE = 1024.0f;
static constexpr f32 HEAD_RAISE = 50.0f;
static constexpr f32 GREET_DISTANCE = 512.0f;
static constexpr i32 FACING_LIMIT = 200;
static constexpr u32 NODE_REFRESH_MS = 249;
static constexpr u32 ROAM_MS = 3000;
static constexpr u32 PATH_REPLAN_MS = 1000;
// Counted in calls of idle, not in milliseconds: once set to 10, ten calls count it down and the
// eleventh decides again.
static constexpr i32 THINK_FRAMES = 10;
static constexpr i32 NOISE_PER_50MS = 4002;  // 0.061065674 of a 16-bit draw
static constexpr i32 ATTACK_ODDS = 84;
static constexpr i32 BLOW_FRAME = 3;
static constexpr u32 FLEE_KIND = 12;
static constexpr u32 COLD_KIND = 9, FIRE_KIND = 8;
static constexpr u32 FLAG_SEES_INVISIBLE = 0x10;
static constexpr u32 PLAYER_INVISIBLE = 0x20;
static constexpr u32 PLAYER_REFLECTS = 0x8000;
static constexpr i32 SPECIAL_MODE_STAGE = 2;
static constexpr f32 SPECIAL_MODE_HEIGHT = 400.0f;
static constexpr f32 WANDER_NEAR = 1000.0f, WANDER_FAR = 10000.0f, WANDER_NEAR_AGAIN = 500.0f;
static constexpr f32 UNITS_TO_RADIANS = 0.0030679615f;
static constexpr f32 SEEK_RETARGET = 64.0f;

// A full list drops the new event silently, so the code must not count on a posted event arriving.
static void post(CombatEvents *ev, CombatEventKind kind, i32 monster, i32 value)
{
    if (ev->count < COMBAT_LIST_MAX) ev->list[ev->count++] = CombatEvent{kind, monster, value};
}

static void pos_of(const Monster *m, f32 out[3])
{
    out[0] = m->body.x;
    out[1] = m->body.y;
    out[2] = m->body.z;
}

static f32 distance(const f32 a[3], const f32 b[3])
{
    f32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

// A full turn is 2048 units. The division drops part steps of 50 ms: 16 ms gives 0 and so the
// floor of 63, 50 ms gives 128, and 120 ms gives 256.
static i32 turn_limit(u32 dt)
{
    i32 t = (i32)(dt / 50) * 128;
    return t > 63 ? t : 63;
}

// Turns toward an angle; whether it now faces it.
static bool face(Monster *m, i32 want, u32 dt)
{
    // From 2000 toward 100 the short way is 148 units; with a limit of 63 the sum is 2063, which
    // the mask wraps to 15, and two more such calls reach 100 by way of 78.
    i32 d = angle_diff(want, m->angle), limit = turn_limit(dt);
    if (d > limit) d = limit;
    if (d < -limit) d = -limit;
    m->angle = (m->angle + d) & 2047;
    return angle_diff(want, m->angle) == 0;
}

static i32 toward_player(const Monster *m, const MonsterAiInput *in)
{
    return angle_toward(in->player[0] - m->body.x, in->player[2] - m->body.z);
}

// The chance grows with the frame time: 16 ms gives 1280 of 65536 draws, about 2 percent, and 50
// ms gives 4002. From 819 ms on it comes out true on each call.
static bool noise(RngState *rng, u32 dt)
{
    return rng_range(rng, 0, 65535) < (i32)(NOISE_PER_50MS * dt / 50);
}

static void sound(const MonsterSystem *ms, i32 index, u32 which, CombatEvents *ev)
{
    post(ev, COMBAT_EVENT_SOUND, index, (i32)ms->kind_sounds[ms->monsters[index].kind][which]);
}

// Spell number n of a list, picked among its leading non-zero entries.
static i32 pick_spell(const i32 *list, u32 max, RngState *rng)
{
    u32 n = 0;
    while (n < max && list[n] != 0) n++;
    return n ? list[rng_range(rng, 0, (i32)n - 1)] : 0;
}

static bool has_spell(const MonsterSystem *ms, const Monster *m)
{
    return m->spells[0] != 0 || ms->stats[m->kind].spells[0][0] != 0 || ms->stats[m->kind].spells[1][0] != 0;
}

// monster_cast can shut this gate in two ways, by setting stopped_casting or by emptying the spell
// points; idle and attack then go over to seeking or to blows.
static bool can_cast(const MonsterSystem *ms, const Monster *m, const MonsterAiInput *in)
{
    return in->spells && !m->stopped_casting && m->spell_points > 0 && m->sees_player && has_spell(ms, m);
}

static void monster_cast(MonsterSystem *ms, i32 index, const MonsterAiInput *in, CombatEvents *ev, f32 dist,
                         u32 dt)
{
    Monster *m = &ms->monsters[index];
    // Turning can take several calls, and nothing is rolled or paid until the monster faces the
    // player exactly.
    if (!face(m, toward_player(m, in), dt)) return;
    m->has_target = 1;
    m->target[0] = in->player[0];
    m->target[1] = in->player[1];
    m->target[2] = in->player[2];
    i32 intelligence = m->attributes[MONSTER_INTELLIGENCE];
    // A monster with full points skips this test, so it can still try a first spell on a
    // reflecting player. After that, intelligence 40 gives a 39 in 100 chance per call to stop,
    // since the roll must be below it.
    if (m->spell_points < m->spell_points_max && (in->player_flags & PLAYER_REFLECTS) &&
        rng_range(in->rng, 1, 100) < intelligence) {
        m->stopped_casting = 1;
        return;
    }
    // Intelligence 40 waits 600 ms between spells, and 100 or more does not wait. The attack pause
    // writes last_action too, so a recent try at a blow also delays a spell.
    i32 every = 1000 - 10 * intelligence;
    if ((i32)(in->now - m->last_action) < every) return;
    // 25 of the 101 values pass. A failed roll leaves last_action alone, so the next call may roll
    // again at once; past this point the wait starts anew even if no spell comes out.
    if (rng_range(in->rng, 0, 100) > 24) return;
    m->last_action = in->now;
    i32 spell = 0;
    if (m->spells[0]) {
        spell = pick_spell(m->spells, MONSTER_SPELLS, in->rng);
    } else {
        const CreatureStats *st = &ms->stats[m->kind];
        // Copying seven entries into eight zeroed ones leaves a closing 0 for pick_spell. A second
        // list with a spell is taken on 20 of 100 rolls; if the first list is empty, the other
        // rolls give 0 and end the try.
        i32 first[8] = {}, second[8] = {};
        for (u32 k = 0; k < 7; k++) {
            first[k] = st->spells[0][k];
            second[k] = st->spells[1][k];
        }
        const i32 *list = second[0] && rng_range(in->rng, 1, 100) <= 20 ? second : first;
        spell = pick_spell(list, 8, in->rng);
    }
    if (spell < 1 || spell > (i32)GX_SPELLS) return;
    const SpellRecord *rec = &in->spells[spell - 1];
    // This prices the record with its own delivery, and too few points empty the pool.
    // monster_spell_pay prices the spell again with the delivery chosen below, so it can still
    // refuse.
    i32 cost = spell_point_cost(rec, m->skill);
    if (m->spell_points < cost) {
        m->spell_points = 0;
        return;
    }
    i32 element = m->kind == COLD_KIND ? (i32)ELEMENT_COLD : m->kind == FIRE_KIND ? (i32)ELEMENT_FIRE : rng_range(in->rng, 0, 4);
    // A record without delivery flags keeps its own delivery; for the rest the distance decides
    // between touch and missile.
    i32 delivery = rec->delivery_flags == 0 ? (i32)rec->delivery : dist <= MONSTER_MELEE_REACH ? (i32)DELIVERY_TOUCH
                                                                                           : (i32)DELIVERY_MISSILE;
    // One value carries three numbers: spell 5, element 2 and delivery 1 give 5 + 512 + 65536 =
    // 66053.
    if (monster_spell_pay(&m->spell_points, rec, m->skill, delivery))
        post(ev, COMBAT_EVENT_CAST, index, spell | element << 8 | delivery << 16);
}

// Works on a copy of the record, so setting the delivery does not change the shared spell table.
bool monster_spell_pay(i32 *spell_points, const SpellRecord *spell, i32 skill, i32 delivery)
{
    SpellRecord as_cast = *spell;
    as_cast.delivery = (u8)delivery;
    // A cast takes twice the cost and a refusal empties the pool. At cost 10, 50 points cast and
    // become 30, 15 cast and become 0, and 8 refuse and become 0. The 64-bit type keeps the
    // doubling from overflowing.
    const i64 cost = spell_point_cost(&as_cast, skill);
    const bool casts = *spell_points >= cost;
    *spell_points = (i32)std::max<i64>((i64)*spell_points - (casts ? 2 * cost : cost), 0);
    return casts;
}

// A missing graph and the -1 used for no node both give false, so after a true result either index
// may be used on nav->nodes.
static bool same_region(const NavGraph *nav, i32 a, i32 b)
{
    return nav && a >= 0 && b >= 0 && (u32)a < nav->node_count && (u32)b < nav->node_count &&
           nav->nodes[a].value32 == nav->nodes[b].value32;
}

static void start_attack(MonsterSystem *ms, i32 index, CombatEvents *ev)
{
    sound(ms, index, CREATURE_SOUND_ATTACK, ev);
    ms->monsters[index].state = MONSTER_AI_ATTACK;
}

static void target_node(Monster *m, const NavGraph *nav, i32 node, u32 now)
{
    const NavNode *nd = &nav->nodes[node];
    // walk_path calls this on each step, usually with the same node. Restarting the progress each
    // time would wipe the measure kept across calls, so it restarts only when x or z of the target
    // changes.
    bool same = m->has_target && m->target[0] == nd->x && m->target[2] == nd->z;
    m->has_target = 1;
    m->target[0] = nd->x;
    m->target[1] = nd->y;
    m->target[2] = nd->z;
    if (!same) {
        m->best_distance = 1e30f;
        m->progress_since = now;
    }
}

// Walks the monster's path node by node: 1 at its end, 0 stuck, 2 walking.
static i32 walk_path(MonsterSystem *ms, const MonsterAiInput *in, Monster *m, u32 dt)
{
    // An empty path counts as finished, which covers a walking state whose path was cleared.
    if (m->path_pos >= m->path_length) return 1;
    target_node(m, in->nav, m->path[m->path_pos], in->now);
    i32 r = monster_walk_step(ms, in, m, dt, false);
    if (r == 1) {
        m->path_pos++;
        if (m->path_pos >= m->path_length) return 1;
    }
    return r == 0 ? 0 : 2;
}

static void roam_start(Monster *m, const MonsterAiInput *in)
{
    m->angle = rng_range(in->rng, 0, 2047);
    m->has_target = 0;
    m->state = MONSTER_AI_ROAM;
    m->last_action = in->now;
}

static void idle(MonsterSystem *ms, i32 index, const MonsterAiInput *in, f32 dist, u32 dt, CombatEvents *ev)
{
    Monster *m = &ms->monsters[index];
    if (m->has_target) face(m, angle_toward(m->target[0] - m->body.x, m->target[2] - m->body.z), dt);
    if (noise(in->rng, dt)) sound(ms, index, CREATURE_SOUND_IDLE, ev);
    if (in->player_dead) return;
    if (m->think_delay > 0) {
        m->think_delay--;
        return;
    }
    m->think_delay = THINK_FRAMES;
    if (!m->sees_player) {
        // Without a graph, a monster that cannot see the player stays idle.
        if (in->nav) m->state = MONSTER_AI_PATH_TO_PLAYER;
    } else if (dist <= MONSTER_MELEE_REACH) {
        start_attack(ms, index, ev);
    } else if (can_cast(ms, m, in)) {
        // The state stays idle during casting, so a caster holds its place instead of closing in.
        monster_cast(ms, index, in, ev, dist, dt);
    } else {
        m->state = MONSTER_AI_SEEK;
    }
}

static void attack(MonsterSystem *ms, i32 index, const MonsterAiInput *in, f32 dist, u32 dt, CombatEvents *ev)
{
    Monster *m = &ms->monsters[index];
    if (dist > MONSTER_MELEE_REACH) {
        if (can_cast(ms, m, in))
            monster_cast(ms, index, in, ev, dist, dt);
        else
            m->state = MONSTER_AI_SEEK;
        return;
    }
    if (noise(in->rng, dt)) sound(ms, index, CREATURE_SOUND_ATTACK, ev);
    face(m, toward_player(m, in), dt);
    if (m->anim == MONSTER_ANIM_ATTACK && !m->anim_done) {
        // An attack of few frames still lands on its last one.
        const MonsterKindImages *ki = &ms->kind_images[m->kind];
        i32 n = ki->images[5] ? (i32)ki->frames[5] : 1;
        // An attack of 8 frames lands at frame 4, one of 3 frames at frame 2. The test below uses
        // >= so that a skipped frame cannot lose the blow, and hit_dealt keeps it to one per
        // swing.
        i32 at = n - 1 < BLOW_FRAME + 1 ? n - 1 : BLOW_FRAME + 1;
        if (!m->hit_dealt && m->frame >= at) {
            m->hit_dealt = 1;
            post(ev, COMBAT_EVENT_BLOW, index, 0);
        }
        return;
    }
    // Speed 40 gives a pause of 300 ms, and 100 or more gives none. last_action is set before the
    // odds are rolled, so a failed roll (16 of 101 values) costs another pause.
    i32 pause = 500 - 5 * m->attributes[MONSTER_SPEED];
    if (pause < 0) pause = 0;
    if ((i32)(in->now - m->last_action) <= pause) return;
    m->last_action = in->now;
    if (rng_range(in->rng, 0, 100) > ATTACK_ODDS) return;
    // A stagger of 1 or 2 uses up that many chances to swing, while 3 or more is cleared in a
    // single one.
    if (m->stagger == 0) {
        monster_set_anim(ms, m, in->now, MONSTER_ANIM_ATTACK);
        // The last swing left anim_done and hit_dealt at 1. Without this reset the new swing would
        // not be watched for its frame and would post no blow.
        m->anim_start = in->now;
        m->anim_done = 0;
        m->hit_dealt = 0;
    } else if (m->stagger < 3) {
        m->stagger--;
    } else {
        m->stagger = 0;
    }
}

static void path_to_player(MonsterSystem *ms, i32 index, const MonsterAiInput *in, CombatEvents *)
{
    Monster *m = &ms->monsters[index];
    // seek sets following when the straight walk got stuck. Such a monster keeps to the nodes even
    // in sight of the player, or it would be sent back into the walk that failed.
    if (m->sees_player && !m->following) {
        m->state = MONSTER_AI_SEEK;
        return;
    }
    f32 p[3];
    pos_of(m, p);
    i32 own = in->nav ? monster_nearest_node(in->nav, in->collision, p) : -1;
    // Allows one plan a second, unless seek or approach has set the time back to now. The signed
    // difference still works when the millisecond clock wraps.
    if (same_region(in->nav, own, ms->target_node) && (i32)(in->now - m->next_path_time) >= 0) {
        m->next_path_time = in->now + PATH_REPLAN_MS;
        if (own == ms->target_node) {
            m->state = MONSTER_AI_SEEK;
            m->following = 0;
        } else if (monster_find_path(ms, in->nav, m, own, ms->target_node)) {
            target_node(m, in->nav, own, in->now);
            m->state = MONSTER_AI_APPROACH;
        } else {
            m->state = MONSTER_AI_IDLE;
        }
        return;
    }
    // Reached when it is too early to plan or no shared region exists. A monster not bound to
    // nodes tries the straight walk; one that already failed at it waits in idle.
    if (!m->following) {
        m->state = MONSTER_AI_SEEK;
        m->think_delay = THINK_FRAMES;
    } else {
        m->state = MONSTER_AI_IDLE;
    }
}

static void approach(MonsterSystem *ms, i32 index, const MonsterAiInput *in, f32 dist, u32 dt, CombatEvents *ev)
{
    Monster *m = &ms->monsters[index];
    if (m->sees_player) {
        if (dist <= MONSTER_MELEE_REACH) {
            start_attack(ms, index, ev);
            return;
        }
        if (!m->following) {
            m->state = MONSTER_AI_SEEK;
            return;
        }
    }
    i32 r = walk_path(ms, in, m, dt);
    if (r == 0) {
        m->state = MONSTER_AI_ROAM_START;
    } else if (r == 1) {
        bool cut = m->path_length > 0 && m->path[m->path_length - 1] != m->path_goal;
        if (cut) {
            // Only the first nodes of a long way were kept: plan again here.
            m->state = MONSTER_AI_PATH_TO_PLAYER;
            // Lifts the one-second wait, so the monster does not stand still at the end of the
            // part path.
            m->next_path_time = in->now;
        } else {
            // If the goal is no longer the player's node, the player has moved on and the chase
            // goes straight; otherwise idle decides what comes next.
            m->state = m->path_goal != ms->target_node ? MONSTER_AI_SEEK : MONSTER_AI_IDLE;
        }
    }
}

static void wander_node(MonsterSystem *ms, i32 index, const MonsterAiInput *in)
{
    Monster *m = &ms->monsters[index];
    f32 p[3];
    pos_of(m, p);
    i32 own = in->nav ? monster_nearest_node(in->nav, in->collision, p) : -1;
    i32 chosen = -1;
    // The near limit is 1000 units in the first pass and 500 in a second one if the first found
    // nothing. Distances start from the monster's nearest node, not from its body.
    for (f32 near : {WANDER_NEAR, WANDER_NEAR_AGAIN}) {
        if (own < 0 || chosen >= 0) break;
        u32 seen = 0;
        const NavNode *o = &in->nav->nodes[own];
        for (u32 i = 0; i < in->nav->node_count; i++) {
            const NavNode *nd = &in->nav->nodes[i];
            if (nd->value32 != o->value32) continue;
            f32 q[3] = {nd->x, nd->y, nd->z}, r[3] = {o->x, o->y, o->z};
            f32 d = distance(q, r);
            if (d < near || d > WANDER_FAR) continue;
            // Uniform among the candidates in one pass.
            seen++;
            // The first candidate is taken for certain, the second replaces it with chance 1/2,
            // the third with 1/3. After three, the first has survived with 1/2 * 2/3 = 1/3, like
            // the others.
            if (rng_range(in->rng, 1, (i32)seen) == 1) chosen = (i32)i;
        }
    }
    if (chosen >= 0 && monster_find_path(ms, in->nav, m, own, chosen))
        m->state = MONSTER_AI_FOLLOW_PATH;
    else
        m->state = MONSTER_AI_ROAM_START;
}

static void seek(MonsterSystem *ms, i32 index, const MonsterAiInput *in, f32 dist, u32 dt, CombatEvents *ev)
{
    Monster *m = &ms->monsters[index];
    // Casting does not end the walk: a monster out of reach casts and steps in the same call.
    if (can_cast(ms, m, in)) monster_cast(ms, index, in, ev, dist, dt);
    // The walk toward the player counts as new when it had no target or the
    // player has gone well away from it; otherwise its progress is kept.
    f32 dx = m->target[0] - in->player[0], dz = m->target[2] - in->player[2];
    // The target is rewritten on each call, so this measures the player's move since it was last
    // set: 40 units keep the progress, 70 restart it.
    if (!m->has_target || dx * dx + dz * dz > SEEK_RETARGET * SEEK_RETARGET) {
        m->best_distance = 1e30f;
        m->progress_since = in->now;
    }
    m->has_target = 1;
    m->target[0] = in->player[0];
    m->target[1] = in->player[1];
    m->target[2] = in->player[2];
    if (dist <= MONSTER_MELEE_REACH && m->sees_player) {
        start_attack(ms, index, ev);
        return;
    }
    // Only a stuck walk goes on below. Within one region the graph takes over, with following set
    // so that the sight of the player does not send the monster straight back; otherwise it roams.
    if (monster_walk_step(ms, in, m, dt, true) != 0) return;
    f32 p[3];
    pos_of(m, p);
    i32 own = in->nav ? monster_nearest_node(in->nav, in->collision, p) : -1;
    m->has_target = 0;
    if (same_region(in->nav, own, ms->target_node)) {
        m->following = 1;
        m->state = MONSTER_AI_PATH_TO_PLAYER;
        m->next_path_time = in->now;
    } else {
        m->state = MONSTER_AI_ROAM_START;
    }
}

static void roam(MonsterSystem *ms, i32 index, const MonsterAiInput *in, u32 dt)
{
    Monster *m = &ms->monsters[index];
    if (in->now - m->last_action > ROAM_MS) {
        m->state = MONSTER_AI_IDLE;
        m->has_target = 0;
        return;
    }
    f32 far = 1000.0f;
    f32 a = (f32)m->angle * UNITS_TO_RADIANS;
    // The aim is put 1000 units ahead again on each call and the progress restarted, so roaming
    // ends by time and not by arriving. Angle 0 points along +z, 512 along +x.
    m->has_target = 1;
    m->target[0] = m->body.x + sinf(a) * far;
    m->target[1] = m->body.y;
    m->target[2] = m->body.z + cosf(a) * far;
    m->best_distance = 1e30f;
    m->progress_since = in->now;
    m->backing_off = 0;
    f32 before[2] = {m->body.x, m->body.z};
    monster_walk_step(ms, in, m, dt, false);
    if (m->body.x == before[0] && m->body.z == before[1]) m->angle = rng_range(in->rng, 0, 2047);
}

static void knocked(MonsterSystem *ms, Monster *m, const MonsterAiInput *in, u32 dt)
{
    u32 span = m->knock_end - m->knock_start;
    // The push fades evenly: 75 ms into a span of 300 ms leaves 1024 - 256 = 768, and strength 10
    // then gives a speed of 768 * 10 / 1024 * 20 = 150. The test for 0 avoids a division by zero.
    i32 left = span ? (i32)(1024 - 1024 * (in->now - m->knock_start) / span) : 0;
    f32 speed = (f32)left * (f32)m->knock_strength / 1024.0f * 20.0f;
    MoverStats stats{m->attributes[MONSTER_SPEED], m->attributes[MONSTER_STRENGTH], 0, 0, 0};
    MoveInput mi{};
    mi.forward = speed > 0 ? 1.0f : 0.0f;
    mi.speed_override = speed;
    mi.water = in->water;
    mi.water_level = in->water_level;
    // The push goes forward along the body's yaw, so the yaw is lent the knock's direction for
    // this one move and then put back.
    f32 keep_yaw = m->body.yaw;
    m->body.yaw = (f32)m->knock_angle * UNITS_TO_RADIANS;
    BodyMoveResult r;
    body_move(&m->body, &stats, in->collision, &mi, dt, &r);
    m->body.yaw = keep_yaw;
    monster_set_anim(ms, m, in->now, MONSTER_ANIM_HIT);
}

static void gravity_only(Monster *m, const MonsterAiInput *in, u32 dt)
{
    MoverStats stats{m->attributes[MONSTER_SPEED], m->attributes[MONSTER_STRENGTH], 0, 0, 0};
    MoveInput mi{};
    mi.water = in->water;
    mi.water_level = in->water_level;
    BodyMoveResult r;
    body_move(&m->body, &stats, in->collision, &mi, dt, &r);
}

static void notice(MonsterSystem *ms, i32 index, const MonsterAiInput *in, f32 dist, CombatEvents *ev)
{
    Monster *m = &ms->monsters[index];
    // Cleared first, so sight is lost as soon as one test fails. Without a collision world,
    // nothing can block the view.
    m->sees_player = 0;
    if (!in->player_dead && (!(in->player_flags & PLAYER_INVISIBLE) || (m->flags & FLAG_SEES_INVISIBLE)) && !m->ally &&
        dist <= SEE_DISTANCE) {
        // Smaller y is higher, so the subtraction raises the point.
        f32 head[3] = {m->body.x, m->body.y - HEAD_RAISE, m->body.z};
        f32 fraction;
        i32 object;
        m->sees_player = !in->collision || !collision_line_of_sight(in->collision, head, in->player_eye, &fraction,
                                                                     &object);
    }
    if (m->talks && m->state == MONSTER_AI_WAIT_TALK && dist <= GREET_DISTANCE && !m->greeted &&
        in->player_peaceful) {
        // Runs from the player to the monster, to ask whether the player is looking at it: less
        // than 200 of 2048 units off, about 35 degrees to either side.
        i32 to_monster = angle_toward(m->body.x - in->player[0], m->body.z - in->player[2]);
        f32 chest[3] = {m->body.x, m->body.y - HEAD_RAISE, m->body.z};
        f32 fraction;
        i32 object;
        bool clear = !in->collision || !collision_line_of_sight(in->collision, in->player_eye, chest, &fraction,
                                                                &object);
        if (abs(angle_diff(to_monster, in->player_yaw)) < FACING_LIMIT && clear) {
            m->greeted = 1;
            if (rng_range(in->rng, 1, 100) > 49)
                post(ev, COMBAT_EVENT_MESSAGE, index, rng_range(in->rng, MESSAGE_GREETING_FIRST, MESSAGE_GREETING_LAST));
            else
                post(ev, COMBAT_EVENT_TALK, index, 0);
        }
    }
}

static void think(MonsterSystem *ms, i32 index, const MonsterAiInput *in, f32 dist, u32 dt, CombatEvents *ev)
{
    Monster *m = &ms->monsters[index];
    // Fleeing happens once. With full health 100 the limit is 100 * 51 / 256 = 19, so it starts at
    // 18 or less; a monster already roaming does not use it up.
    if (m->kind == FLEE_KIND && !m->fled && m->state != MONSTER_AI_ROAM_START && m->state != MONSTER_AI_ROAM &&
        m->health < m->health_max * 51 / 256) {
        m->state = MONSTER_AI_ROAM_START;
        m->fled = 1;
    }
    if (in->player_dead) {
        m->state = MONSTER_AI_IDLE;
        m->has_target = 0;
        idle(ms, index, in, dist, dt, ev);
        return;
    }
    MonsterAiState before = m->state;
    switch (m->state) {
    case MONSTER_AI_ATTACK: attack(ms, index, in, dist, dt, ev); break;
    case MONSTER_AI_PATH_TO_PLAYER: path_to_player(ms, index, in, ev); break;
    case MONSTER_AI_APPROACH: approach(ms, index, in, dist, dt, ev); break;
    case MONSTER_AI_WANDER_NODE: wander_node(ms, index, in); break;
    case MONSTER_AI_FOLLOW_PATH:
        if (walk_path(ms, in, m, dt) != 2) m->state = MONSTER_AI_IDLE;
        break;
    case MONSTER_AI_SEEK: seek(ms, index, in, dist, dt, ev); break;
    case MONSTER_AI_WAIT_TALK: face(m, toward_player(m, in), dt); break;
    case MONSTER_AI_ROAM_START: roam_start(m, in); break;
    case MONSTER_AI_ROAM: roam(ms, index, in, dt); break;
    // Also catches a state value without a case of its own.
    default: idle(ms, index, in, dist, dt, ev); break;
    }
    // Every new state walks with a fresh measure of its progress.
    if (m->state != before) {
        m->best_distance = 1e30f;
        m->progress_since = in->now;
    }
}

void monsters_ai_step(MonsterSystem *ms, const MonsterAiInput *in, u32 dt, CombatEvents *ev)
{
    if (dt == 0) return;
    // One lookup serves all monsters for about a quarter of a second, but while no node is known
    // it is repeated on each step.
    if (in->nav && in->nav->node_count &&
        (ms->target_node < 0 || in->now - ms->target_node_time > NODE_REFRESH_MS)) {
        ms->target_node = monster_nearest_node(in->nav, in->collision, in->player);
        ms->target_node_time = in->now;
    }
    f32 sight = in->sight > 0 ? (f32)in->sight : (f32)MONSTER_SIGHT_DEFAULT;
    for (u32 i = 0; i < ms->count; i++) {
        Monster *m = &ms->monsters[i];
        if (m->removed) continue;
        if (m->dead) {
            monster_set_anim(ms, m, in->now, MONSTER_ANIM_DEATH);
            if (m->anim_done) {
                // The slot is marked, not taken out of the array, because events and held items
                // refer to monsters by index.
                m->removed = 1;
                post(ev, COMBAT_EVENT_GONE, (i32)i, 0);
            }
            continue;
        }
        f32 p[3];
        pos_of(m, p);
        f32 dist = distance(p, in->player);
        if (dist > sight ||
            (in->stage == SPECIAL_MODE_STAGE && fabsf(p[1] - in->player[1]) > SPECIAL_MODE_HEIGHT)) {
            m->visible = 0;
            gravity_only(m, in, dt);
            continue;
        }
        m->visible = 1;
        notice(ms, (i32)i, in, dist, ev);
        if (m->ally) {
            m->state = MONSTER_AI_IDLE;
            monster_set_anim(ms, m, in->now, MONSTER_ANIM_WALK);
            continue;
        }
        if ((i32)(in->now - m->knock_end) < 0) {
            knocked(ms, m, in, dt);
            continue;
        }
        think(ms, (i32)i, in, dist, dt, ev);
        if (m->dead || m->removed) continue;
        // attack watches this animation for the blow, so switching to the walk before it is done
        // would cut the swing short.
        bool attacking = m->anim == MONSTER_ANIM_ATTACK && !m->anim_done;
        monster_set_anim(ms, m, in->now, attacking ? MONSTER_ANIM_ATTACK : MONSTER_ANIM_WALK);
    }
}
