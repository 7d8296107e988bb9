/*
 * Records what has changed in a level when the player leaves it, and puts those changes back when
 * the level is loaded again. level_keep_snapshot walks the live world in passes (monsters,
 * controllers, remaining objects, platforms, gone things, opened sigils) and writes compact
 * records; the restore functions read such records into a freshly built level. Things are named by
 * kind and level-file id, not by array index, so a restore has to look each one up. Records are
 * only the differences: a thing without one stays as the level file sets it up. The restore
 * functions expect controllers, collision, object state and platforms to be built already.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "world/play.h"

// Zeroing the struct after the frees clears the pointers, counts and valid flag together, so
// freeing twice is harmless and a freed snapshot reads as not valid. The struct must be zeroed or
// filled beforehand, since its pointers are passed to free as they stand.
void kept_snapshot_free(KeptSnapshot *k)
{
    free(k->objects);
    free(k->controllers);
    free(k->monsters);
    memset(k, 0, sizeof *k);
}

// Appends a record after checking the room, so a wrong estimate of the
// capacity can never write past the array.
static KeptObject *kept_add_object(KeptSnapshot *k)
{
    if (k->object_count >= k->object_capacity) return nullptr;
    KeptObject *o = &k->objects[k->object_count++];
    memset(o, 0, sizeof *o);
    // The restore functions skip records whose level is not -1, so a record without this mark
    // would never be applied. The memset before it would leave 0.
    o->level = -1;
    return o;
}

// Works like kept_add_object: null when the array is full, otherwise a zeroed record marked with
// level -1. The array never moves, so pointers to earlier records stay good.
static KeptController *kept_add_controller(KeptSnapshot *k)
{
    if (k->controller_count >= k->controller_capacity) return nullptr;
    KeptController *c = &k->controllers[k->controller_count++];
    memset(c, 0, sizeof *c);
    c->level = -1;
    return c;
}

// Turns a controller's kind and index into the level-file id that the records use. An index out of
// range, or a kind other than these three, gives 0.
static void thing_id_of(const LevelFile *level, u32 kind, u32 index, u32 *id)
{
    *id = 0;
    if (kind == CONTROLLER_KIND_OBJECT && index < level->object_count) *id = (u32)level->objects[index].id;
    if (kind == CONTROLLER_KIND_FLAT && index < level->flat_count) *id = (u32)level->flats[index].id;
    if (kind == CONTROLLER_KIND_LIGHT && index < level->light_count) *id = (u32)level->lights[index].id;
}

// Lets a later pass add to a record that an earlier one made. Both id and kind must match, because
// an object and a flat may carry the same number.
static KeptObject *kept_find_object(KeptSnapshot *k, u32 id, u32 kind)
{
    for (u32 i = 0; i < k->object_count; i++)
        if (k->objects[i].id == id && k->objects[i].kind == kind) return &k->objects[i];
    return nullptr;
}

// Placement for a thing that has no live position to copy: the level file's whole-number
// coordinates become floats and the angles are copied unchanged.
static void file_placement(const i32 pos[3], const i32 angles[3], KeptObject *o)
{
    o->x = (f32)pos[0];
    o->y = (f32)pos[1];
    o->z = (f32)pos[2];
    memcpy(o->angles, angles, sizeof o->angles);
}

// Returns 1 with k filled, or 0 with k emptied. Any old contents of k are overwritten without
// being freed, so the caller frees them first, as play_level_leave does. The call also changes the
// live world: it settles dying monsters and renumbers the items that monsters hold, so it belongs
// at the moment of leaving.
int level_keep_snapshot(PlayWorld *w, KeptSnapshot *k)
{
    memset(k, 0, sizeof *k);
    const LevelFile *level = &w->scene->level;
    const ControllerSet *cs = &w->controllers;
    const LevelObjectState *st = &w->objects;
    u32 now = play_now(w);
    // Room for the worst case: one record per controller, one per object that no controller
    // recorded, and one per flat. With 10 objects, 4 controllers and 3 flats that is 18. The extra
    // 1 keeps the size above zero, as calloc of nothing may return null and would look like a
    // failure.
    k->object_capacity = level->object_count + cs->count + level->flat_count + 1;
    k->controller_capacity = cs->action_count + 1;
    k->objects = (KeptObject *)calloc(k->object_capacity, sizeof(KeptObject));
    k->controllers = (KeptController *)calloc(k->controller_capacity, sizeof(KeptController));
    // One flag per object, set once it has a record, so that the later passes don't add a second
    // one for the same object.
    u8 *covered = (u8 *)calloc(level->object_count + 1, 1);
    if (!k->objects || !k->controllers || !covered) {
        free(covered);
        kept_snapshot_free(k);
        return 0;
    }
    if (w->monsters && w->monsters->count) {
        // What a dying monster leaves is placed now, and arrows stuck in
        // the living are held by them, for the kept level and the saved
        // game alike keep only living monsters and their items.
        MonsterContext ctx;
        play_monster_context(w, &ctx);
        if (combat_leave_level(w->monsters, &ctx)) w->floor_items_changed = 1;
        // The remap says where each monster went, so that the items monsters
        // hold can follow them into the kept store.
        std::vector<i32> remap(w->monsters->count, -1);
        bool ok = true;
        k->monsters = monsters_keep(w->monsters, level, remap.data(), &k->monster_count, &ok);
        // Emptying the snapshot leaves valid at 0, which tells the caller that the level's
        // monsters and objects were not kept.
        if (!ok) {
            free(covered);
            kept_snapshot_free(k);
            return 0;
        }
        // A summons keeps the time its spell ends.
        for (u32 s = 0; ctx.effects && s < ctx.effects->summon_count; s++) {
            i32 m = ctx.effects->summons[s];
            // Summons whose monster was not kept are passed over. An end time of 0 is stored as 1,
            // so a kept summons never has 0 in this field.
            if (m >= 0 && (u32)m < remap.size() && remap[m] >= 0)
                k->monsters[remap[m]].summon_until = ctx.effects->summon_until[s] ? ctx.effects->summon_until[s] : 1;
        }
        // Each held item is renumbered once, to its monster's place in the kept array. If remap is
        // {0, -1, 1}, an item held by monster 2 now belongs to monster 1, and one held by monster
        // 1 goes nowhere. This must come before the items are split from the store, or the kept
        // items would carry the old numbers.
        for (u32 i = 0; w->items && i < w->items->count; i++) {
            ItemRecord *r = &w->items->records[i];
            if (r->location_kind != ITEM_LOC_MONSTER) continue;
            if (r->location_value < remap.size() && remap[r->location_value] >= 0)
                r->location_value = (u32)remap[r->location_value];
            else
                r->location_kind = ITEM_LOC_NOWHERE;
        }
    }

    // True while a used pool is still waiting to come back. With usable_again at 5000 it holds at
    // time 4999 but no longer at 5000, and an object with a zero amount never counts.
    auto hidden_after_use = [&](u32 i) {
        return st->usable_again && st->pool_amount && st->usable_again[i] > now && st->pool_amount[i] != 0;
    };
    for (u32 c = 0; c < cs->count; c++) {
        const Controller *ctrl = &cs->controllers[c];
        u32 id;
        thing_id_of(level, ctrl->kind, ctrl->index, &id);
        for (u32 a = 0; a < ctrl->action_count; a++) {
            const ControllerAction *act = &cs->actions[ctrl->first_action + a];
            // Idle actions need no record, because level_restore_controllers clears all of them
            // before it applies the kept ones.
            if (!act->running && !act->reversed) continue;
            KeptController *kc = kept_add_controller(k);
            if (!kc) break;
            kc->id = id;
            kc->kind = ctrl->kind;
            // The number is counted within the controller, not within the shared action array; the
            // restore adds first_action back.
            kc->action = a;
            kc->reversed = act->reversed;
            kc->running = act->running;
            kc->start_time = act->start_time;
            memcpy(kc->start_values, act->start_values, sizeof kc->start_values);
        }
        bool object = ctrl->kind == CONTROLLER_KIND_OBJECT && ctrl->index < level->object_count;
        bool locked = object && st->locked_seen && st->locked_seen[ctrl->index];
        bool hidden = object && hidden_after_use(ctrl->index);
        // An object that is locked or hidden gets its record here even if its controller never
        // moved it, so that the record carries the controller's live position.
        if (!ctrl->changed && !ctrl->active && !locked && !hidden) continue;
        KeptObject *o = kept_add_object(k);
        if (!o) break;
        o->id = id;
        o->kind = ctrl->kind;
        o->active = ctrl->active;
        o->x = ctrl->position[0];
        o->y = ctrl->position[1];
        o->z = ctrl->position[2];
        memcpy(o->angles, ctrl->angles, sizeof o->angles);
        if (object) {
            o->flags = locked ? KEPT_OBJECT_LOCKED : 0;
            o->usable_again = hidden ? st->usable_again[ctrl->index] : 0;
            covered[ctrl->index] = 1;
        }
    }
    // Objects that the controller pass did not record but that are locked or waiting to come back.
    // They are recorded at their level-file place; the platform pass may still correct it.
    for (u32 i = 0; i < level->object_count; i++) {
        if (covered[i]) continue;
        bool hidden = hidden_after_use(i);
        bool locked = st->locked_seen && st->locked_seen[i];
        if (!hidden && !locked) continue;
        KeptObject *o = kept_add_object(k);
        if (!o) break;
        o->id = (u32)level->objects[i].id;
        o->kind = CONTROLLER_KIND_OBJECT;
        file_placement(level->objects[i].pos, level->objects[i].angles, o);
        o->flags = locked ? KEPT_OBJECT_LOCKED : 0;
        o->usable_again = hidden ? st->usable_again[i] : 0;
        covered[i] = 1;
    }
    for (u32 p = 0; p < w->platform_count; p++) {
        const Platform *pl = &w->platforms[p];
        if (pl->object < 0 || (u32)pl->object >= level->object_count) continue;
        const LevelObject *lo = &level->objects[pl->object];
        // Half a unit of slack per axis keeps rounding from counting as movement. Only angles[1]
        // is compared, and differences that are multiples of 2048 count as none: 2100 against 52
        // is not a turn.
        bool moved = fabsf(pl->x - (f32)lo->pos[0]) > 0.5f || fabsf(pl->y - (f32)lo->pos[1]) > 0.5f ||
                     fabsf(pl->z - (f32)lo->pos[2]) > 0.5f;
        bool turned = ((pl->angles[1] - lo->angles[1]) % 2048) != 0;
        // The platform being ridden is recorded even if it stands exactly at its file place.
        if (w->riding != (i32)p && !moved && !turned) continue;
        // A platform already recorded (a locked boat, one with a
        // controller) keeps that record, which takes where the platform
        // really is: it was ridden away from its level-file place.
        KeptObject *o = covered[pl->object] ? kept_find_object(k, (u32)lo->id, CONTROLLER_KIND_OBJECT) : nullptr;
        if (!o) o = kept_add_object(k);
        if (!o) break;
        o->id = (u32)lo->id;
        o->kind = CONTROLLER_KIND_OBJECT;
        o->x = pl->x;
        o->y = pl->y;
        o->z = pl->z;
        memcpy(o->angles, pl->angles, sizeof o->angles);
        covered[pl->object] = 1;
    }
    // Runs after the passes above so that it can mark their records instead of adding more. For a
    // gone object the restore never reads the placement, so the file position is only a filler.
    for (u32 i = 0; st->gone && i < level->object_count; i++) {
        if (!st->gone[i]) continue;
        KeptObject *o = kept_find_object(k, (u32)level->objects[i].id, CONTROLLER_KIND_OBJECT);
        if (!o && (o = kept_add_object(k)) != nullptr) {
            o->id = (u32)level->objects[i].id;
            o->kind = CONTROLLER_KIND_OBJECT;
            file_placement(level->objects[i].pos, level->objects[i].angles, o);
        }
        if (o) o->gone = 1;
    }
    for (u32 i = 0; st->flat_gone && i < level->flat_count; i++) {
        if (!st->flat_gone[i]) continue;
        // Flats that share an id share one record, and the restore hides every flat with that id.
        KeptObject *o = kept_find_object(k, (u32)level->flats[i].id, CONTROLLER_KIND_FLAT);
        if (!o && (o = kept_add_object(k)) != nullptr) {
            const i32 zero[3] = {0, 0, 0};
            o->id = (u32)level->flats[i].id;
            o->kind = CONTROLLER_KIND_FLAT;
            file_placement(level->flats[i].pos, zero, o);
        }
        if (o) o->gone = 1;
    }
    for (u32 i = 0; i < w->special_count && k->opened_sigil_count < KEPT_SIGILS_MAX; i++) {
        const SpecialObject *sp = &w->specials[i];
        // The cast turns a negative object number into a huge one, so this single comparison
        // rejects both ends of the range.
        if (sp->opened && (u32)sp->object < level->object_count)
            k->opened_sigils[k->opened_sigil_count++] = (u32)level->objects[sp->object].id;
    }
    free(covered);
    // Set last, so that only a snapshot that got through all the passes counts as valid.
    k->valid = 1;
    return 1;
}

// The index of the first thing of that kind with that level-file id, -1 none.
static i32 thing_by_id(const LevelFile *level, u32 kind, u32 id)
{
    if (kind == CONTROLLER_KIND_OBJECT) {
        for (u32 i = 0; i < level->object_count; i++)
            if ((u32)level->objects[i].id == id) return (i32)i;
    } else if (kind == CONTROLLER_KIND_FLAT) {
        for (u32 i = 0; i < level->flat_count; i++)
            if ((u32)level->flats[i].id == id) return (i32)i;
    } else if (kind == CONTROLLER_KIND_LIGHT) {
        for (u32 i = 0; i < level->light_count; i++)
            if ((u32)level->lights[i].id == id) return (i32)i;
    }
    return -1;
}

static const char *kind_word(u32 kind)
{
    return kind == CONTROLLER_KIND_FLAT ? "flat" : kind == CONTROLLER_KIND_LIGHT ? "light" : "object";
}

// Applies the object records to a freshly built level. It indexes the locked, pool_amount and
// usable_again arrays without testing them for null, so the object state must have been read
// first. The time now is on the same clock as the records' usable_again.
void level_restore_objects(PlayWorld *w, const KeptObject *records, u32 count, u32 now)
{
    LevelScene *s = w->scene;
    const LevelFile *level = &s->level;
    ControllerSet *cs = &w->controllers;
    // The active queue is rebuilt from nothing: it is emptied and all active flags are cleared,
    // then the records put back the controllers that were active, in record order.
    cs->queue_count = 0;
    for (u32 c = 0; c < cs->count; c++) cs->controllers[c].active = 0;
    for (u32 r = 0; r < count; r++) {
        const KeptObject *k = &records[r];
        if (k->level != -1) continue;
        i32 index = thing_by_id(level, k->kind, k->id);
        if (index < 0) {
            log_message(LOG_WARN, "load: no level %s %u", kind_word(k->kind), k->id);
            continue;
        }
        // Gone things are dealt with first and skip the rest, since placement, lock and pool state
        // no longer matter for them.
        if (k->gone) {
            if (k->kind == CONTROLLER_KIND_FLAT) {
                for (u32 i = 0; i < level->flat_count; i++) {
                    if ((u32)level->flats[i].id != k->id) continue;
                    if (s->renderer) render_show_level_sprite(s->renderer, i, 0);
                    w->objects.flat_gone[i] = 1;
                }
            } else if (k->kind == CONTROLLER_KIND_OBJECT) {
                play_thing_remove(w, THING_OBJECT, (u32)index);
            }
            continue;
        }
        i32 c = controller_find(cs, k->kind, (u32)index);
        if (c >= 0) {
            Controller *ctrl = &cs->controllers[c];
            bool moved = fabsf(ctrl->position[0] - k->x) > 0.5f || fabsf(ctrl->position[1] - k->y) > 0.5f ||
                         fabsf(ctrl->position[2] - k->z) > 0.5f;
            for (int a = 0; a < 3; a++) moved = moved || ((ctrl->angles[a] - k->angles[a]) % 2048) != 0;
            ctrl->position[0] = k->x;
            ctrl->position[1] = k->y;
            ctrl->position[2] = k->z;
            memcpy(ctrl->angles, k->angles, sizeof ctrl->angles);
            // changed is what level_keep_snapshot tests, so a restored controller that differs
            // from its built place is recorded again on the next leave.
            if (moved) ctrl->changed = 1;
            // Testing active first keeps a controller from being queued twice when two records
            // name it, and the count test keeps the queue within its bounds.
            if (k->active && !ctrl->active && cs->queue && cs->queue_count < cs->count) {
                ctrl->active = 1;
                cs->queue[cs->queue_count++] = (u32)c;
            }
            if (k->kind == CONTROLLER_KIND_OBJECT) {
                if (s->renderer) render_set_object_transform(s->renderer, (u32)index, ctrl->position, ctrl->angles);
                collision_object_set_transform(&w->collision, index, ctrl->position, ctrl->angles);
            }
        }
        if (k->kind != CONTROLLER_KIND_OBJECT) continue;
        // A platform has its own position beside any controller's, so it is set separately, and
        // the renderer and collision are moved with it. Passing &pl->x hands over x, y and z as
        // one array, so these three fields must stay next to each other.
        for (u32 p = 0; p < w->platform_count; p++) {
            Platform *pl = &w->platforms[p];
            if (pl->object != index) continue;
            pl->x = k->x;
            pl->y = k->y;
            pl->z = k->z;
            memcpy(pl->angles, k->angles, sizeof pl->angles);
            pl->heading = (f32)k->angles[1];
            if (s->renderer) render_set_object_transform(s->renderer, (u32)index, &pl->x, pl->angles);
            collision_object_set_transform(&w->collision, index, &pl->x, pl->angles);
        }
        w->objects.locked[index] = (k->flags & KEPT_OBJECT_LOCKED) != 0;
        // A pool whose waiting time ended while the player was away fails this test and simply
        // stays visible and usable.
        if (w->objects.pool_amount[index] != 0 && k->usable_again > now) {
            w->objects.usable_again[index] = k->usable_again;
            if (s->renderer) render_show_object(s->renderer, (u32)index, 0);
        }
    }
}

// Puts the running and reversed actions back after stopping all others. start_time returns exactly
// as it was kept, with no shift to the current clock.
void level_restore_controllers(PlayWorld *w, const KeptController *records, u32 count)
{
    ControllerSet *cs = &w->controllers;
    for (u32 a = 0; a < cs->action_count; a++) cs->actions[a].running = cs->actions[a].reversed = 0;
    for (u32 r = 0; r < count; r++) {
        const KeptController *k = &records[r];
        if (k->level != -1) continue;
        i32 index = thing_by_id(&w->scene->level, k->kind, k->id);
        i32 c = index >= 0 ? controller_find(cs, k->kind, (u32)index) : -1;
        // Checked before indexing, because an action number beyond this controller's own would
        // reach into another controller's actions.
        if (c < 0 || k->action >= cs->controllers[c].action_count) {
            log_message(LOG_WARN, "load: no controller %u of %u", k->action, k->id);
            continue;
        }
        ControllerAction *a = &cs->actions[cs->controllers[c].first_action + k->action];
        a->reversed = k->reversed;
        a->running = k->running;
        a->start_time = k->start_time;
        memcpy(a->start_values, k->start_values, sizeof a->start_values);
    }
}
