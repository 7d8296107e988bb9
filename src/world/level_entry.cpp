/*
 * Runs the game clock and moves the player between levels. play_level_leave stores the current
 * level in a kept slot, or drops all slots when nothing is to be kept, and then clears the level's
 * state through play_level_end. play_level_start builds the next level in a fixed order: logic and
 * collision, items, object state, clock, monsters, the player's body, platforms, and then any kept
 * snapshot on top. Per-level arrays come from the scene's arena and are never freed singly here,
 * while snapshots, item stores and the model list are on the heap. The level_ready flag is set
 * only at the end of a successful start.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/strings.h"
#include "world/play.h"

static constexpr i32 STRU_DOOR_TARGET = 100;
static constexpr i32 STRU_ARRIVAL = 101;
static constexpr i32 STRU_LOCKED = 103;
static constexpr i32 STRU_TALK_PARAM = 104;
static constexpr i32 STRU_TALK_CODE = 108;
static constexpr i32 STRU_POOL_HEALTH = 110;
static constexpr i32 STRU_POOL_SPELL = 111;
static constexpr i32 STRU_TEXT = 114;
// The door record holds the name in its first 14 bytes, with the arrival number straight after
// them.
static constexpr u32 DOOR_NAME_MAX = 14;
static constexpr i32 ITEM_DEFAULT_CELL = 2048;

// Game time in milliseconds: the base plus the time since the clock last started. With a base of
// 5000 and 750,000,000 ns gone by, it gives 5750. A stopped clock, or a world without a tick
// source, stays at the base, and a tick value earlier than the start counts as no time passed.
u32 play_now(const PlayWorld *w)
{
    if (w->clock_stopped || !w->ticks_ns) return w->clock_base_ms;
    u64 t = w->ticks_ns();
    u64 elapsed = t > w->clock_start_ns ? (t - w->clock_start_ns) / 1000000ull : 0;
    return w->clock_base_ms + (u32)elapsed;
}

// Folds the elapsed time into the base. The flag must be set after play_now is read, or play_now
// would return the old base and the time since the last start would be lost. A second call does
// nothing.
void play_clock_stop(PlayWorld *w)
{
    if (w->clock_stopped) return;
    w->clock_base_ms = play_now(w);
    w->clock_stopped = 1;
}

// Only the start point is renewed, so the time spent stopped is not counted. On a clock already
// running it returns early, since moving the start would throw away elapsed time.
void play_clock_go(PlayWorld *w)
{
    if (!w->clock_stopped) return;
    w->clock_start_ns = w->ticks_ns ? w->ticks_ns() : 0;
    w->clock_stopped = 0;
}

// Frees every kept level and also the snapshot waiting in restoring, which play_level_start moves
// out of the slots and which therefore belongs to none of them.
void play_kept_free_all(PlayWorld *w)
{
    for (u32 i = 0; i < w->kept_level_count; i++) {
        kept_snapshot_free(&w->kept_levels[i].snapshot);
        item_store_free(&w->kept_levels[i].items);
    }
    memset(w->kept_levels, 0, sizeof w->kept_levels);
    w->kept_level_count = 0;
    kept_snapshot_free(&w->restoring);
}

void play_world_free(PlayWorld *w)
{
    play_kept_free_all(w);
    free(w->models);
    w->models = nullptr;
    w->model_count = w->model_capacity = w->floor_model_count = 0;
}

// The player's items stay; when even that fails the level's are dropped
// with them rather than kept twice.
static void keep_only_carried(PlayWorld *w)
{
    if (w->items && item_store_keep_carried(w->items) != STATUS_OK) item_store_free(w->items);
}

// Gives the slot of a kept level, or -1. Case is ignored, so two spellings of one level name share
// a slot.
static i32 kept_find(const PlayWorld *w, const char *name)
{
    for (u32 i = 0; i < w->kept_level_count; i++)
        if (ascii_casecmp(w->kept_levels[i].name, name) == 0) return (i32)i;
    return -1;
}

// Returns the game time at the moment of leaving, or 0 when no game was running; play_level_start
// takes such a time as start_ms. With keep set but no level ready, nothing is stored and the
// levels already kept stay.
u32 play_level_leave(PlayWorld *w, u8 keep)
{
    // Read before anything else, so that the time spent on keeping the level is not part of the
    // result.
    u32 t = w->game_running ? play_now(w) : 0;
    if (!w->game_running) {
        // A new game: nothing of the last one's player carries over.
        w->captive_at = 0;
        w->beamed = 0;
        w->sneak = 0;
        w->free_flight = 0;
        dialogue_vars_clear(&w->story);
    }
    if (keep && w->level_ready && w->level_name[0]) {
        i32 slot = kept_find(w, w->level_name);
        // A full list only matters for a new name; a level that already has a slot reuses it.
        if (slot < 0 && w->kept_level_count >= KEPT_LEVEL_SLOTS) {
            log_message(LOG_WARN, "too many levels to keep: %s will be made again", w->level_name);
            keep_only_carried(w);
        } else {
            if (slot < 0) slot = (i32)w->kept_level_count++;
            KeptLevel *k = &w->kept_levels[slot];
            kept_snapshot_free(&k->snapshot);
            item_store_free(&k->items);
            snprintf(k->name, sizeof k->name, "%s", w->level_name);
            // Has to come before the split below, because it renumbers monster-held items while
            // they are still in w->items, and before play_level_end, which wipes the state it
            // reads. If it fails, the slot stays in use for the level's items alone.
            if (!level_keep_snapshot(w, &k->snapshot))
                log_message(LOG_WARN, "cannot keep %s's monsters and objects: they'll be made again", w->level_name);
            if (w->items && item_store_split_level(w->items, &k->items) != STATUS_OK) {
                log_message(LOG_WARN, "cannot keep %s's items", w->level_name);
                keep_only_carried(w);
            }
            // Items held by monsters were renumbered with the monsters by the
            // snapshot; without a valid snapshot they are lost.
            if (!k->snapshot.valid) item_store_drop_monster_links(&k->items);
        }
    } else if (!keep) {
        play_kept_free_all(w);
        // The automap's seen cells are cleared here.
    }
    play_level_end(w);
    return t;
}

// Forgets the level's state without freeing it: the arrays belong to the level's arena, so
// clearing the pointers and counts is enough. riding becomes -1 because 0 is a real platform
// number. Stopping the clock holds the game time still until the next level starts.
void play_level_end(PlayWorld *w)
{
    w->level_ready = 0;
    memset(&w->controllers, 0, sizeof w->controllers);
    memset(&w->collision, 0, sizeof w->collision);
    memset(&w->objects, 0, sizeof w->objects);
    w->specials = nullptr;
    w->special_count = 0;
    w->platforms = nullptr;
    w->platform_count = 0;
    w->riding = -1;
    w->floor_item_holders = nullptr;  // the level arena's
    w->floor_item_holder_count = 0;
    w->floor_model_count = w->model_count = 0;
    play_clock_stop(w);
}

// One element more than asked for, so a level with no objects still gets a real array and null can
// only mean that the arena had no room. The memory is cleared by bytes, so T must be a type for
// which all zero bits is a proper empty value.
template <typename T>
static T *level_array(Arena *arena, u32 count)
{
    T *p = (T *)arena_alloc(arena, (u64)(count + 1) * sizeof(T), alignof(T));
    if (p) memset((void *)p, 0, (u64)(count + 1) * sizeof(T));
    return p;
}

// Never returns null: a bad object number, a bad model number or a missing name all give an empty
// string, so callers can compare the result directly.
static const char *model_name_of(const LevelFile *level, u32 object)
{
    if (object >= level->object_count) return "";
    u32 m = level->objects[object].model_index;
    return m < level->model_name_count && level->model_names[m] ? level->model_names[m] : "";
}

// Writes only what the logic contains, so the caller's preset values (an empty code, a parameter
// of -1) remain when a record is absent. The code needs at least three bytes of data and is ended
// with a zero here.
static void read_talk(const ObjectLogic *logic, char code[4], i32 *param)
{
    const LogicRecord *t = kv6_find_stru(logic, STRU_TALK_CODE);
    if (t && t->length > 2) {
        memcpy(code, t->data, 3);
        code[3] = 0;
    }
    const LogicRecord *p = kv6_find_stru(logic, STRU_TALK_PARAM);
    if (p) *param = kv6_rawd_int(p, 0);
}

// Reads the properties each object's logic gives play; an object whose
// logic does not parse keeps the empty values.
static Status read_object_state(PlayWorld *w)
{
    LevelScene *s = w->scene;
    const LevelFile *level = &s->level;
    Arena *arena = &s->arena;
    u32 n = level->object_count, nf = level->flat_count;
    LevelObjectState *o = &w->objects;
    o->pool_amount = level_array<i32>(arena, n);
    o->pool_kind = level_array<u8>(arena, n);
    o->usable_again = level_array<u32>(arena, n);
    o->locked = level_array<u8>(arena, n);
    o->locked_seen = level_array<u8>(arena, n);
    o->text_id = level_array<i32>(arena, n);
    // Allocated directly and cleared further down, since level_array makes arrays of single
    // elements and these have a fixed-size text in each entry.
    o->door_level = (char(*)[DOOR_TARGET_SIZE])arena_alloc(arena, (u64)(n + 1) * DOOR_TARGET_SIZE, 1);
    o->door_arrival = level_array<i32>(arena, n);
    o->talk_code = (char(*)[4])arena_alloc(arena, (u64)(n + 1) * 4, 1);
    o->talk_param = level_array<i32>(arena, n);
    o->gone = level_array<u8>(arena, n);
    o->flat_talk_code = (char(*)[4])arena_alloc(arena, (u64)(nf + 1) * 4, 1);
    o->flat_talk_param = level_array<i32>(arena, nf);
    o->flat_gone = level_array<u8>(arena, nf);
    o->flat_arrival = level_array<i32>(arena, nf);
    w->specials = level_array<SpecialObject>(arena, n);
    if (!o->pool_amount || !o->pool_kind || !o->usable_again || !o->locked || !o->locked_seen || !o->text_id ||
        !o->door_level || !o->door_arrival || !o->talk_code || !o->talk_param || !o->gone || !o->flat_talk_code ||
        !o->flat_talk_param || !o->flat_gone || !o->flat_arrival || !w->specials)
        return STATUS_OUT_OF_MEMORY;
    memset(o->door_level, 0, (u64)(n + 1) * DOOR_TARGET_SIZE);
    memset(o->talk_code, 0, (u64)(n + 1) * 4);
    memset(o->flat_talk_code, 0, (u64)(nf + 1) * 4);
    w->special_count = 0;
    w->special_frame = 0;

    // The loop includes n because the arrays have n + 1 entries. The empty value is -1, since
    // place_at_arrival accepts 0 as an arrival number.
    for (u32 i = 0; i <= n; i++) {
        o->text_id[i] = -1;
        o->door_arrival[i] = -1;
        o->talk_param[i] = -1;
    }
    for (u32 i = 0; i <= nf; i++) {
        o->flat_talk_param[i] = -1;
        o->flat_arrival[i] = -1;
    }
    for (u32 i = 0; i < n; i++) {
        const LevelObject *lo = &level->objects[i];
        u8 letter = 0;
        if (special_sigil_name(model_name_of(level, i), &letter)) {
            f32 pos[3] = {(f32)lo->pos[0], (f32)lo->pos[1], (f32)lo->pos[2]};
            special_object_make(&w->specials[w->special_count++], (i32)i, letter, pos);
        }
        // Parsing takes its working memory from the same arena, and releasing to this mark gives
        // it back after each object. Everything kept must therefore be copied out of the logic
        // before the release, and the arrays above must be allocated before the first mark.
        ArenaMark mark;
        arena_mark(&mark, arena);
        ObjectLogic logic;
        if (kv6_parse_logic(&lo->raw, arena, &logic) == STATUS_OK) {
            const LogicRecord *health = kv6_find_stru(&logic, STRU_POOL_HEALTH);
            const LogicRecord *spell = kv6_find_stru(&logic, STRU_POOL_SPELL);
            // An object with both records counts as a health pool. pool_kind stays 0 for health
            // and is 1 for a spell.
            if (health) {
                o->pool_amount[i] = kv6_rawd_int(health, 0);
            } else if (spell) {
                o->pool_amount[i] = kv6_rawd_int(spell, 0);
                o->pool_kind[i] = 1;
            }
            o->locked[i] = o->locked_seen[i] = kv6_find_stru(&logic, STRU_LOCKED) != nullptr;
            const LogicRecord *text = kv6_find_stru(&logic, STRU_TEXT);
            if (text) o->text_id[i] = kv6_rawd_int(text, 0);
            const LogicRecord *door = kv6_find_stru(&logic, STRU_DOOR_TARGET);
            // More than 17 bytes means that the 14 of the name and the 4 of the arrival number are
            // all there. A name that fills all 14 has no ending zero in the data, so the loop
            // stops at the limit and the zero goes at index 14. The number is copied with memcpy
            // because offset 14 need not be aligned for an i32.
            if (door && door->length > 17) {
                u32 k = 0;
                while (k < DOOR_NAME_MAX && door->data[k]) {
                    o->door_level[i][k] = (char)door->data[k];
                    k++;
                }
                o->door_level[i][k] = 0;
                i32 arrival;
                memcpy(&arrival, door->data + 14, 4);
                o->door_arrival[i] = arrival;
            }
            read_talk(&logic, o->talk_code[i], &o->talk_param[i]);
        }
        arena_release(arena, &mark);
    }
    for (u32 i = 0; i < nf; i++) {
        ArenaMark mark;
        arena_mark(&mark, arena);
        ObjectLogic logic;
        if (kv6_parse_logic(&level->flats[i].raw, arena, &logic) == STATUS_OK) {
            const LogicRecord *arrival = kv6_find_stru(&logic, STRU_ARRIVAL);
            if (arrival) o->flat_arrival[i] = kv6_rawd_int(arrival, 0);
            read_talk(&logic, o->flat_talk_code[i], &o->flat_talk_param[i]);
        }
        arena_release(arena, &mark);
    }
    return STATUS_OK;
}

// Finds the rideable objects by model name and sets each at its level-file place, which is also
// remembered as its home. If the array cannot be allocated the count stays 0 and the level runs
// without platforms.
static void make_platforms(PlayWorld *w)
{
    const LevelFile *level = &w->scene->level;
    w->platforms = level_array<Platform>(&w->scene->arena, level->object_count);
    w->platform_count = 0;
    if (!w->platforms) return;
    for (u32 i = 0; i < level->object_count; i++) {
        // Model names may carry the model file's extension.
        char name[KV6_NAME_SLOT];
        snprintf(name, sizeof name, "%s", model_name_of(level, i));
        // Cuts at the last dot, so "boat" followed by an extension compares equal to "boat".
        char *dot = strrchr(name, '.');
        if (dot) *dot = 0;
        i32 kind = ascii_casecmp(name, "boat") == 0                                             ? PLATFORM_BOAT
                   : ascii_casecmp(name, "boat2") == 0 || ascii_casecmp(name, "l8balon1") == 0 ? PLATFORM_BALLOON
                                                                                                : PLATFORM_NONE;
        if (kind == PLATFORM_NONE) continue;
        const LevelObject *o = &level->objects[i];
        Platform *p = &w->platforms[w->platform_count++];
        memset(p, 0, sizeof *p);
        p->object = (i32)i;
        p->kind = kind;
        p->x = p->home_x = (f32)o->pos[0];
        p->y = p->home_y = (f32)o->pos[1];
        p->z = p->home_z = (f32)o->pos[2];
        memcpy(p->angles, o->angles, sizeof p->angles);
        p->heading = (f32)o->angles[1];
    }
}

// The arrival point: the first flat with that arrival id, else the level
// view of that number, else the level's start with a warning.
static void place_at_arrival(PlayWorld *w, const char *path, i32 arrival)
{
    const LevelScene *s = w->scene;
    // Done first, so that every way out leaves a usable position. A matching flat then replaces
    // only x, y and z, and the camera's other fields stay as this call left them.
    scene_start_position(s, -1, w->camera);
    if (arrival < 0) return;
    for (u32 i = 0; i < s->level.flat_count; i++) {
        if (w->objects.flat_arrival[i] != arrival) continue;
        w->camera->x = (f32)s->level.flats[i].pos[0];
        w->camera->y = (f32)s->level.flats[i].pos[1];
        w->camera->z = (f32)s->level.flats[i].pos[2];
        return;
    }
    // Reached when no flat matched. Arrival 3, for example, uses view 3 only if the level has at
    // least four views.
    if ((u32)arrival < s->level.view_count) {
        scene_start_position(s, arrival, w->camera);
        return;
    }
    log_message(LOG_WARN, "%s: no arrival point %d", path, arrival);
}

// Marks each special object with a listed id as opened, hides it and disables its collision, so
// that it neither shows nor blocks. The search goes on after a match, so objects sharing an id are
// all opened.
void level_restore_sigils(PlayWorld *w, const u32 *ids, u32 count)
{
    const LevelFile *level = &w->scene->level;
    for (u32 s = 0; s < count; s++) {
        for (u32 i = 0; i < w->special_count; i++) {
            SpecialObject *sp = &w->specials[i];
            if ((u32)sp->object >= level->object_count || (u32)level->objects[sp->object].id != ids[s])
                continue;
            sp->opened = 1;
            if (w->scene->renderer) render_show_object(w->scene->renderer, (u32)sp->object, 0);
            collision_object_disable(&w->collision, sp->object);
        }
    }
}

// Lists the level objects that stand for items on the floor. It counts first, because the arena
// array has to be given its size up front, and then fills with the same test. It must run after
// the level's items have been merged or made.
static void list_floor_item_holders(PlayWorld *w)
{
    w->floor_item_holders = nullptr;
    w->floor_item_holder_count = 0;
    const ItemStore *items = w->items;
    if (!items) return;
    u32 n = 0;
    for (u32 i = 0; i < items->count; i++)
        n += items->records[i].location_kind == ITEM_LOC_FLOOR && items->records[i].level_object >= 0;
    w->floor_item_holders = level_array<u32>(&w->scene->arena, n);
    if (!w->floor_item_holders) return;
    for (u32 i = 0; i < items->count; i++)
        if (items->records[i].location_kind == ITEM_LOC_FLOOR && items->records[i].level_object >= 0)
            w->floor_item_holders[w->floor_item_holder_count++] = (u32)items->records[i].level_object;
}

// Starts the level already loaded in w->scene. On failure it returns early with level_ready still
// 0 and failed naming the step, so a half-built level is never kept by play_level_leave. An
// arrival below 0 means the level's own start.
Status play_level_start(PlayWorld *w, const char *path, i32 arrival, u8 keep, const LevelsTxtEntry *stage_entry,
                        u32 start_ms, const char **failed)
{
    *failed = "";
    LevelScene *s = w->scene;
    w->level_ready = 0;
    w->transition.kind = TRANSITION_NONE;
    Status st = controllers_build(&s->level, &s->arena, &w->controllers);
    if (st != STATUS_OK) {
        *failed = "level logic";
        return st;
    }
    st = collision_build(&s->mesh, &s->level, collision_solid_objects(s), &s->arena, &w->collision);
    if (st != STATUS_OK) {
        *failed = "collision";
        return st;
    }
    // Without a stage entry the level counts as stage 1 and as normal.
    i32 stage_number = stage_entry ? levels_txt_music_section(stage_entry) : 1;
    u8 not_normal = stage_entry && stage_entry->kind[0] != 'N';

    // The kept level of this name is taken out of the list: while it is the
    // current level it is not kept.
    kept_snapshot_free(&w->restoring);
    i32 slot = kept_find(w, path);
    if (slot >= 0) {
        // This copy moves the snapshot's arrays to restoring, which now owns them. The slot must
        // not be freed as well; it is overwritten or cleared below.
        w->restoring = w->kept_levels[slot].snapshot;
        // Drops whatever is left of the previous level's items before this level's own are merged
        // in.
        keep_only_carried(w);
        ItemStore *kept_items = &w->kept_levels[slot].items;
        if (w->items && item_store_merge(w->items, kept_items) != STATUS_OK)
            log_message(LOG_WARN, "%s: cannot restore the level's items", path);
        // Without a valid snapshot the monsters are spawned anew, so the old monster numbers on
        // items would point at the wrong ones.
        if (w->items && !w->restoring.valid) item_store_drop_monster_links(w->items);
        item_store_free(kept_items);
        // The last slot fills the gap: with three kept and slot 0 taken, slot 2 moves to 0 and the
        // count drops to 2. Clearing the old last slot removes the second copy of its pointers,
        // which would otherwise be freed twice. If the taken slot is itself the last, the clear
        // alone does the work.
        w->kept_levels[slot] = w->kept_levels[w->kept_level_count - 1];
        memset(&w->kept_levels[w->kept_level_count - 1], 0, sizeof(KeptLevel));
        w->kept_level_count--;
    } else {
        keep_only_carried(w);
        if (w->items && w->catalog && w->catalog->tables) {
            // Only the level's own objects: the item models appended after
            // them carry no logic.
            LevelFile own = s->level;
            own.object_count = collision_solid_objects(s);
            // The entry's own cell value is used only when it is also the scene's entry; otherwise
            // the default applies.
            i32 cell = stage_entry && stage_entry == s->entry ? stage_entry->values[1] : ITEM_DEFAULT_CELL;
            RngState fallback = 0;
            if (item_make_level_items(w->items, &own, w->catalog, stage_number, not_normal, cell,
                                      w->rng ? w->rng : &fallback) != STATUS_OK)
                log_message(LOG_WARN, "%s: cannot make the level's items", path);
        }
    }
    list_floor_item_holders(w);

    if (!keep) special_stage_set(&w->stage, stage_number);
    // Fills the arrays that place_at_arrival and the restore below depend on, so it has to come
    // before both.
    st = read_object_state(w);
    if (st != STATUS_OK) {
        *failed = "level logic";
        return st;
    }
    w->scheduled_count = 0;
    effects_clear(&w->effects);
    w->overlay_dirty = 1;

    snprintf(w->level_name, sizeof w->level_name, "%s", path);
    // The clock must run before the monsters start and the snapshot is restored, because kept pool
    // times are compared with play_now. It goes on from start_ms.
    w->clock_start_ns = w->ticks_ns ? w->ticks_ns() : 0;
    w->clock_base_ms = start_ms;
    w->clock_stopped = 0;
    w->game_running = 1;
    // A level restored from a valid snapshot gets its monsters back from
    // it below, never spawned again on top of them.
    if (w->monsters) {
        MonsterContext ctx;
        play_monster_context(w, &ctx);
        ctx.stage = stage_number;
        ctx.not_normal = not_normal;
        w->floor_items_changed |=
            monsters_level_start(w->monsters, &ctx, s->entry, &s->arena, !w->restoring.valid);
    }

    place_at_arrival(w, path, arrival);
    // At this point the camera holds the arrival point, which is taken as the position of the
    // feet; it moves to the eyes only near the end.
    f32 feet[3] = {w->camera->x, w->camera->y, w->camera->z};
    body_init(&w->body, feet, w->camera->yaw);
    w->slow_tick_time = 0;
    w->riding = -1;
    w->breath_bar = 0;
    w->floor_damage_rest = 0;
    w->floor_harm_rest = 0;
    w->duck_latch = 0;
    // A death always ends in the death video and the title, so a level is
    // never entered by a dead player.
    w->dead = 0;
    w->death_time = 0;
    w->health_seen = 0;
    w->hit_time = 0;

    if (w->render_settings) {
        w->fog_normal.start = w->render_settings->fog_start;
        w->fog_normal.end = w->render_settings->fog_end;
        memcpy(w->fog_normal.color, w->render_settings->fog_color, sizeof w->fog_normal.color);
    }
    w->underwater_fog = 0;
    w->fog_water[0] = w->fog_water[1] = 4.0f / 31.0f;
    w->fog_water[2] = 26.0f / 31.0f;
    // The caller reads the level's own water haze ("666") over this.

    make_platforms(w);

    // Comes after make_platforms, since a kept platform position is written into the platforms
    // made there, and after read_object_state, since locks and pool times overwrite the values
    // from the file.
    if (w->restoring.valid) {
        if (w->monsters) {
            MonsterContext ctx;
            play_monster_context(w, &ctx);
            w->floor_items_changed |= monsters_restore(w->monsters, &ctx, w->restoring.monsters,
                                                       w->restoring.monster_count);
        }
        u32 now = play_now(w);
        level_restore_objects(w, w->restoring.objects, w->restoring.object_count, now);
        level_restore_controllers(w, w->restoring.controllers, w->restoring.controller_count);
        level_restore_sigils(w, w->restoring.opened_sigils, w->restoring.opened_sigil_count);
    }
    // The records have been applied, so their arrays go now. This also clears valid, so the next
    // level cannot pick up this one's snapshot.
    kept_snapshot_free(&w->restoring);

    w->mover_stats = MoverStats{};
    w->mover_stats.fast_level = not_normal;
    // The body is in place, so the camera now takes its eye point and yaw instead of the feet
    // position.
    body_eye(&w->body, &w->camera->x);
    w->camera->yaw = w->body.yaw;
    w->level_ready = 1;
    play_floor_items_rebuild(w);
    play_counter_restore(w);
    return STATUS_OK;
}
