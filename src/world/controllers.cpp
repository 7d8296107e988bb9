/*
 * Builds the level's controllers from its logic records and runs them. controllers_build packs
 * actions, links and ids into shared arrays that each controller addresses by a first index and a
 * count. A trigger starts controllers and queues them; each controller_update walks that queue,
 * writes positions, angles and motion, and drops the finished ones. Riding and collision placement
 * read those results, so they belong after the update. The set's player position is both input and
 * output: carriers move it, and player_moved reports that.
 */
#include "world/controllers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// A full turn is 2048 units. The remainder keeps the sign of its operand, so -100 has to become
// 1948, and the 64-bit input keeps the sum of two 32-bit angles from overflowing.
static i32 angle_wrap(i64 a)
{
    i64 r = a % 2048;
    return (i32)(r < 0 ? r + 2048 : r);
}

static bool is_motion(i32 op)
{
    return op == CONTROLLER_OP_MOVE || op == CONTROLLER_OP_ROTATE;
}

static bool is_trigger_op(i32 op)
{
    return op == CONTROLLER_OP_TOUCH_SIDE || op == CONTROLLER_OP_TOUCH || op == CONTROLLER_OP_USE;
}

// A move or rotation that ran once and may not run back is spent.
static bool action_spent(const Controller *c, const ControllerAction *a)
{
    // R lets an action run back and C makes it loop, so neither is ever spent. A controller that
    // carries the player is exempt too, since it has to work again for the next ride.
    return is_motion(a->op) && a->reversed && !a->R && !a->C && !c->carries_player;
}

static void read_flags(const LogicRecord *rec, ControllerAction *a)
{
    // The flags are text after the first 16 bytes. Returning here also keeps the unsigned
    // subtraction below from wrapping on a short record.
    if (rec->length <= 16) return;
    u32 n = rec->length - 16;
    if (n > 12) n = 12;
    for (u32 i = 0; i < n; i++) {
        u8 ch = rec->data[16 + i];
        if (ch == 0) break;
        if (ch == 'R' || ch == 'r') a->R = 1;
        if (ch == 'C' || ch == 'c') a->C = 1;
    }
}

Status controllers_build(const LevelFile *level, Arena *arena, ControllerSet *set)
{
    // Cleared before anything can fail and filled only after every allocation has succeeded, so an
    // error leaves an empty set.
    memset(set, 0, sizeof *set);
    if (!level || !arena) return STATUS_INVALID_ARGUMENT;
    u64 things = (u64)level->object_count + level->flat_count + level->light_count;
    // Things are numbered objects first, then flats, then lights, and that number is also the
    // controller's index throughout. An entry without raw data is not parsed and adds no actions
    // or links.
    std::vector<ObjectLogic> logic(things);
    u64 actions = 0, links = 0;
    for (u64 i = 0; i < things; i++) {
        const Kv6Chunk *raw = i < level->object_count ? &level->objects[i].raw
                              : i < (u64)level->object_count + level->flat_count
                                  ? &level->flats[i - level->object_count].raw
                                  : &level->lights[i - level->object_count - level->flat_count].raw;
        if (raw->data && raw->length > 0) {
            Status st = kv6_parse_logic(raw, arena, &logic[i]);
            if (st != STATUS_OK) return st;
        }
        actions += logic[i].ctrl_count;
        links += logic[i].link_count;
    }
    // Sized from the counts above, with one spare element so that no request is for zero bytes.
    // The loop below leaves fields such as active, changed, motion and reversed unwritten, so it
    // counts on the arena for zeroed memory.
    Controller *ctrl = (Controller *)arena_alloc(arena, (things + 1) * sizeof(Controller), 8);
    ControllerAction *act = (ControllerAction *)arena_alloc(arena, (actions + 1) * sizeof(ControllerAction), 8);
    u32 *link = (u32 *)arena_alloc(arena, (links + 1) * sizeof(u32), 4);
    ControllerIdEntry *ids = (ControllerIdEntry *)arena_alloc(arena, (things + 1) * sizeof(ControllerIdEntry), 4);
    u32 *queue = (u32 *)arena_alloc(arena, (2 * things + 1) * sizeof(u32), 4);  // finished and restarted in one update
    if (!ctrl || !act || !link || !ids || !queue) return STATUS_OUT_OF_MEMORY;

    u32 na = 0;
    for (u64 i = 0; i < things; i++) {
        Controller *c = &ctrl[i];
        const i32 *pos;
        if (i < level->object_count) {
            const LevelObject *o = &level->objects[i];
            c->kind = CONTROLLER_KIND_OBJECT;
            c->index = (u32)i;
            c->id = (u32)o->id;
            pos = o->pos;
            memcpy(c->angles, o->angles, sizeof c->angles);
        } else if (i < (u64)level->object_count + level->flat_count) {
            const LevelFlat *f = &level->flats[i - level->object_count];
            c->kind = CONTROLLER_KIND_FLAT;
            c->index = (u32)(i - level->object_count);
            c->id = (u32)f->id;
            pos = f->pos;
        } else {
            const LevelLight *l = &level->lights[i - level->object_count - level->flat_count];
            c->kind = CONTROLLER_KIND_LIGHT;
            c->index = (u32)(i - level->object_count - level->flat_count);
            c->id = (u32)l->id;
            pos = l->pos;
        }
        for (int k = 0; k < 3; k++) c->position[k] = (f32)pos[k];
        c->first_action = na;
        for (u32 k = 0; k < logic[i].ctrl_count; k++) {
            const LogicRecord *rec = &logic[i].ctrl[k];
            ControllerAction *a = &act[na++];
            a->op = rec->id;
            for (u32 v = 0; v < 6; v++) a->values[v] = kv6_rawd_int(rec, v);
            if (is_motion(a->op)) read_flags(rec, a);
            a->sound = -1;
        }
        c->action_count = logic[i].ctrl_count;
        const LogicRecord *sound = kv6_find_stru(&logic[i], STRU_CONTROLLER_SOUND);
        // The sound goes on the last action alone, so one start asks for it once however many
        // actions there are.
        if (sound && c->action_count > 0) act[c->first_action + c->action_count - 1].sound = kv6_rawd_int(sound, 0);
        ids[i].id = c->id;
        ids[i].index = (u32)i;
    }
    set->controllers = ctrl;
    set->count = (u32)things;
    set->actions = act;
    set->action_count = na;
    set->ids = ids;
    set->queue = queue;
    // Has to come before the links are resolved, because controller_find_id searches this array.
    // The stable sort keeps level order among equal ids, so a shared id finds an object before a
    // flat or a light.
    std::stable_sort(ids, ids + things, [](const ControllerIdEntry &a, const ControllerIdEntry &b) { return a.id < b.id; });

    u32 nl = 0;
    for (u64 i = 0; i < things; i++) {
        Controller *c = &ctrl[i];
        c->first_link = nl;
        for (u32 k = 0; k < logic[i].link_count; k++) {
            i32 target = controller_find_id(set, (u32)logic[i].links[k].number);
            // A link to an unknown id is dropped, so link_count can be smaller than the number of
            // link records.
            if (target < 0) continue;
            link[nl++] = (u32)target;
            // The mark goes on the linked controller, not on the one that holds the link.
            if (logic[i].links[k].type == 2) ctrl[target].carries_player = 1;
        }
        c->link_count = nl - c->first_link;
    }
    set->links = link;
    set->link_count = nl;

    // Runs after all links are in place, because the end state is applied to the linked
    // controllers as well.
    for (u64 i = 0; i < things; i++) {
        if (!kv6_find_stru(&logic[i], STRU_CONTROLLER_AT_END)) continue;
        controller_apply_end(set, (i32)i);
        for (u32 k = 0; k < ctrl[i].link_count; k++) controller_apply_end(set, (i32)link[ctrl[i].first_link + k]);
    }
    return STATUS_OK;
}

i32 controller_find(const ControllerSet *set, u32 kind, u32 index)
{
    for (u32 i = 0; i < set->count; i++) {
        if (set->controllers[i].kind == kind && set->controllers[i].index == index) return (i32)i;
    }
    return -1;
}

i32 controller_find_id(const ControllerSet *set, u32 id)
{
    const ControllerIdEntry *begin = set->ids;
    const ControllerIdEntry *end = begin + set->count;
    const ControllerIdEntry *it =
        std::lower_bound(begin, end, id, [](const ControllerIdEntry &e, u32 v) { return e.id < v; });
    if (it == end || it->id != id) return -1;
    return (i32)it->index;
}

// Adds the full deltas at once and sets reversed, so an action with R runs back on its next start
// and one without R or C is spent. The deltas are added on every call, so a second call moves the
// thing further.
void controller_apply_end(ControllerSet *set, i32 index)
{
    if (index < 0 || (u32)index >= set->count) return;
    Controller *c = &set->controllers[index];
    for (u32 k = 0; k < c->action_count; k++) {
        ControllerAction *a = &set->actions[c->first_action + k];
        if (a->op == CONTROLLER_OP_MOVE) {
            for (int i = 0; i < 3; i++) c->position[i] += (f32)a->values[i];
        } else if (a->op == CONTROLLER_OP_ROTATE) {
            for (int i = 0; i < 3; i++) c->angles[i] = angle_wrap((i64)c->angles[i] + a->values[i]);
        } else {
            continue;
        }
        a->reversed = 1;
        a->running = 0;
        c->changed = 1;
    }
}

static void sound_add(ControllerSounds *sounds, i32 sound, u32 controller)
{
    if (!sounds || sound < 0 || sounds->count >= CONTROLLER_SOUND_MAX) return;
    sounds->sound[sounds->count] = sound;
    sounds->controller[sounds->count] = controller;
    sounds->count++;
}

// Makes a controller active and starts each of its actions now.
static void controller_start(ControllerSet *set, u32 index, ControllerSounds *sounds)
{
    Controller *c = &set->controllers[index];
    c->active = 1;
    // A controller that finishes and is restarted by a chain in the same update has two entries,
    // the old one marked finished. It is then active and not walked again until the next update,
    // so two is the most, which is what the queue is sized for.
    set->queue[set->queue_count++] = index;
    if (c->carries_player) {
        // The player is set onto the carrier first, so the moves below start from the carrier's
        // place and not from where the player stood.
        memcpy(set->player, c->position, sizeof set->player);
        if (sounds) sounds->player_moved = 1;
    }
    for (u32 k = 0; k < c->action_count; k++) {
        ControllerAction *a = &set->actions[c->first_action + k];
        a->start_time = set->now;
        // Asked for before the test below, so a trigger record or a spent action can still carry
        // the sound.
        sound_add(sounds, a->sound, index);
        if (action_spent(c, a) || is_trigger_op(a->op)) {
            a->running = 0;
            continue;
        }
        a->running = 1;
        if (a->op == CONTROLLER_OP_MOVE) {
            const f32 *from = c->carries_player ? set->player : c->position;
            // Later positions are worked out from this start and the elapsed time, not added up
            // step by step, so rounding does not build up.
            for (int i = 0; i < 3; i++) a->start_values[i] = (i32)std::lround(from[i]);
            // A carrier always moves forward, never back, because each ride begins again at its
            // own position.
            if (c->carries_player) a->reversed = 0;
        } else if (a->op == CONTROLLER_OP_ROTATE) {
            memcpy(a->start_values, c->angles, sizeof a->start_values);
        }
    }
}

static bool has_chain(const ControllerSet *set, const Controller *c)
{
    for (u32 k = 0; k < c->action_count; k++) {
        if (set->actions[c->first_action + k].op == CONTROLLER_OP_CHAIN) return true;
    }
    return false;
}

// A controller whose every move and rotation is spent has nothing left to
// do: triggering it again starts no sounds and no links.
static bool can_run(const ControllerSet *set, const Controller *c)
{
    bool any_motion = false;
    for (u32 k = 0; k < c->action_count; k++) {
        const ControllerAction *a = &set->actions[c->first_action + k];
        if (!is_motion(a->op)) continue;
        any_motion = true;
        if (!action_spent(c, a)) return true;
    }
    // A controller without any move or rotation, such as one that only chains, can always run
    // again.
    return !any_motion;
}

static void trigger_one(ControllerSet *set, u32 index, i32 code, bool forced, ControllerSounds *sounds)
{
    Controller *c = &set->controllers[index];
    if (c->action_count == 0 || c->active) return;
    // A chain forces the start; a player's trigger needs an action with that very code.
    if (!forced) {
        bool match = false;
        for (u32 k = 0; k < c->action_count && !match; k++) match = set->actions[c->first_action + k].op == code;
        if (!match) return;
    }
    if (!can_run(set, c)) return;
    controller_start(set, index, sounds);
    // With a chain action the links wait for its delay and are started by controller_update
    // instead.
    if (has_chain(set, c)) return;
    for (u32 k = 0; k < c->link_count; k++) {
        u32 l = set->links[c->first_link + k];
        const Controller *lc = &set->controllers[l];
        // Links are started directly and not through trigger_one, so only one level starts here
        // and a ring of links cannot recurse.
        if (lc->action_count > 0 && !lc->active && can_run(set, lc)) controller_start(set, l, sounds);
    }
}

void controller_trigger(ControllerSet *set, i32 controller, i32 code, u32 now, ControllerSounds *sounds)
{
    // Cleared before the early returns, so the caller never reads sounds from an earlier call.
    if (sounds) memset(sounds, 0, sizeof *sounds);
    set->now = now;
    if (controller < 0 || (u32)controller >= set->count) return;
    const Controller *c = &set->controllers[controller];
    if ((c->action_count == 0 && c->link_count == 0) || c->active) return;
    trigger_one(set, (u32)controller, code, false, sounds);
}

// One move or rotation at this moment; true while it still runs.
static bool run_motion(ControllerSet *set, u32 index, ControllerAction *a, ControllerSounds *sounds)
{
    Controller *c = &set->controllers[index];
    bool move = a->op == CONTROLLER_OP_MOVE;
    if (action_spent(c, a)) {
        a->running = 0;
        return false;
    }
    const i32 dur = a->values[3];
    // Unsigned subtraction stays right when the millisecond clock wraps round.
    const u32 elapsed = set->now - a->start_time;
    const f32 sign = a->reversed ? -1.0f : 1.0f;
    f32 span[3], now_at[3];
    for (int i = 0; i < 3; i++) {
        // A target is an absolute place, so the span runs from the start to it, and the action's
        // own deltas and direction are ignored.
        span[i] = move && set->target_set ? (f32)(set->target[i] - a->start_values[i]) : sign * (f32)a->values[i];
    }
    bool done = dur <= 0 || elapsed >= (u32)dur;
    // Progress moves in thousandths: 1000 of 3000 ms gives 0.333, so a move of 90 stands at about
    // 30. The end uses exactly 1 and lands on the full span, and a duration of 0 or less arrives
    // at once.
    f32 k = done ? 1.0f : (f32)((u64)elapsed * 1000 / (u32)dur) / 1000.0f;
    for (int i = 0; i < 3; i++) now_at[i] = (f32)a->start_values[i] + span[i] * k;
    if (move) {
        f32 *pos = c->carries_player ? set->player : c->position;
        for (int i = 0; i < 3; i++) {
            // Summed over all moves of this update, so that a rider gets the whole displacement.
            // For a carrier it is the player's position that moves, while its own stays put.
            c->motion[i] += now_at[i] - pos[i];
            pos[i] = now_at[i];
        }
        if (c->carries_player && sounds) sounds->player_moved = 1;
    } else {
        // Wrapped only after interpolating, so a turn from 2000 by 100 passes through 2050, stored
        // as 2, without jumping back.
        for (int i = 0; i < 3; i++) c->angles[i] = angle_wrap((i64)std::lround(now_at[i]));
    }
    // Changed while it moves, so the collision object follows a lift on
    // its way and not only at its end.
    if (!c->carries_player || !move) c->changed = 1;
    if (!done) return true;
    // The next run goes the other way; without R or C this is what makes the action spent.
    a->reversed ^= 1;
    if (a->C) {
        // A looping action turns round where it arrived and runs again.
        a->start_time = set->now;
        if (move) {
            for (int i = 0; i < 3; i++) a->start_values[i] = (i32)std::lround(now_at[i]);
        } else {
            memcpy(a->start_values, c->angles, sizeof a->start_values);
        }
        return true;
    }
    a->running = 0;
    return false;
}

void controller_update(ControllerSet *set, u32 now, ControllerSounds *sounds)
{
    if (sounds) memset(sounds, 0, sizeof *sounds);
    set->now = now;
    // Idle controllers are cleared too, otherwise a stopped lift would go on pushing its riders.
    for (u32 i = 0; i < set->count; i++) memset(set->controllers[i].motion, 0, sizeof set->controllers[i].motion);
    // Chains may start controllers while the queue is walked; those join
    // at the end and run from the next update on.
    u32 walk = set->queue_count;
    for (u32 q = 0; q < walk; q++) {
        if (set->queue[q] & CONTROLLER_FINISHED) continue;
        u32 index = set->queue[q];
        Controller *c = &set->controllers[index];
        // The target belongs to one controller's pass over its actions, so it must not reach the
        // next one in the queue.
        set->target_set = 0;
        bool busy = false;
        for (u32 k = 0; k < c->action_count; k++) {
            ControllerAction *a = &set->actions[c->first_action + k];
            // A trigger record with a target sends the moves after it
            // there, for as long as the controller runs.
            if (is_trigger_op(a->op)) {
                // Three zeros mean no target, so the origin itself cannot be one.
                if (a->values[0] || a->values[1] || a->values[2]) {
                    memcpy(set->target, a->values, sizeof set->target);
                    set->target_set = 1;
                }
                a->running = 0;
                continue;
            }
            if (!a->running) continue;
            if (a->op == CONTROLLER_OP_CHAIN) {
                // A negative wait counts as 0, since the cast alone would make it enormous.
                u32 wait = a->values[1] > 0 ? (u32)a->values[1] : 0;
                if (now - a->start_time >= wait) {
                    a->running = 0;
                    for (u32 l = 0; l < c->link_count; l++)
                        trigger_one(set, set->links[c->first_link + l], CONTROLLER_OP_CHAIN, true, sounds);
                } else {
                    busy = true;
                }
            } else if (is_motion(a->op)) {
                // The call has to happen even when busy is already true; a short-circuiting test
                // would freeze the later motions.
                busy |= run_motion(set, index, a, sounds);
            } else {
                a->running = 0;
            }
        }
        set->target_set = 0;
        if (!busy) {
            c->active = 0;
            set->queue[q] |= CONTROLLER_FINISHED;
        }
    }
    // Marked entries are removed only after the walk, so positions in the queue hold during it.
    // Controllers started meanwhile are kept, in order.
    u32 kept = 0;
    for (u32 q = 0; q < set->queue_count; q++) {
        if (!(set->queue[q] & CONTROLLER_FINISHED)) set->queue[kept++] = set->queue[q];
    }
    set->queue_count = kept;
}

// Adds the last update's motion, so call it once per body after each update; a second call would
// move the body twice. Only moves are passed on, since rotations do not enter motion.
void controller_ride(const ControllerSet *set, Body *body)
{
    if (body->ground_object < 0) return;
    i32 c = controller_find(set, CONTROLLER_KIND_OBJECT, (u32)body->ground_object);
    if (c < 0) return;
    const Controller *ctrl = &set->controllers[c];
    body->x += ctrl->motion[0];
    body->y += ctrl->motion[1];
    body->z += ctrl->motion[2];
}

void controller_place_collision(const ControllerSet *set, CollisionWorld *world)
{
    for (u32 i = 0; i < set->count; i++) {
        const Controller *c = &set->controllers[i];
        // Nothing here resets changed, so an object that has moved once is placed again on every
        // call. Things put at their end by controllers_build are marked as well, so the first call
        // places them.
        if (c->kind != CONTROLLER_KIND_OBJECT || !c->changed) continue;
        collision_object_set_transform(world, (i32)c->index, c->position, c->angles);
    }
}
