// The world into a SaveState and back: each stage function beside its
// unstage. What the world holds (the level, the clock, the pose, the stage,
// the story, changed things, kept levels, the ride and the leave schedule)
// is staged here; the game record's own parts (the player's looks, the
// character, the automap) are the caller's.
#include "saves/savegame.h"

#include "core/log.h"
#include "core/strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static constexpr f32 TWO_PI = 6.28318530718f;
// Saved angles count 2048 units to a full turn, so 1024 is half a turn and 512 a quarter.
static constexpr f32 TURN = 2048.0f;

// ---- kept levels

void savegame_stage_kept_level(SaveState *state, const KeptSnapshot *snapshot, i32 level)
{
    // The entries are appended without a check on room: savegame_stage_world sizes the arrays from
    // the sum of the same snapshot counts. The copy is stamped with the level it is staged for,
    // whatever level the snapshot's entry bore.
    for (u32 i = 0; i < snapshot->monster_count; i++) {
        KeptMonster *m = &state->monsters[state->monster_count++];
        *m = snapshot->monsters[i];
        m->level = level;
    }
    for (u32 i = 0; i < snapshot->object_count; i++) {
        KeptObject *o = &state->objects[state->object_count++];
        *o = snapshot->objects[i];
        o->level = level;
    }
    for (u32 i = 0; i < snapshot->controller_count; i++) {
        KeptController *c = &state->controllers[state->controller_count++];
        *c = snapshot->controllers[i];
        c->level = level;
    }
    // The sigil arrays are of fixed size inside the state, so here the loop itself stops when they
    // are full.
    for (u32 i = 0; i < snapshot->opened_sigil_count && state->sigil_count < SAVE_SIGILS; i++) {
        state->sigil_ids[state->sigil_count] = snapshot->opened_sigils[i];
        // The count goes up only with this second store, so the id and its level land at the same
        // index.
        state->sigil_levels[state->sigil_count++] = level;
    }
}

// One level's elements back into a snapshot (heap arrays, level -1).
static int unstage_kept_level(const SaveState *state, i32 level, KeptSnapshot *snapshot)
{
    // Cleared before the allocations, so that the free on failure finds null for an array that
    // could not be had, and the counts below start at 0.
    memset(snapshot, 0, sizeof *snapshot);
    u32 monsters = 0, objects = 0, controllers = 0;
    // Each comparison adds 1 or 0, which counts the entries of this level.
    for (u32 i = 0; i < state->monster_count; i++) monsters += state->monsters[i].level == level;
    for (u32 i = 0; i < state->object_count; i++) objects += state->objects[i].level == level;
    for (u32 i = 0; i < state->controller_count; i++) controllers += state->controllers[i].level == level;
    // One element more than needed, so that a level without entries still gets a real pointer and
    // null can only mean that memory ran out.
    snapshot->objects = (KeptObject *)calloc(objects + 1, sizeof(KeptObject));
    snapshot->controllers = (KeptController *)calloc(controllers + 1, sizeof(KeptController));
    snapshot->monsters = (KeptMonster *)calloc(monsters + 1, sizeof(KeptMonster));
    if (!snapshot->objects || !snapshot->controllers || !snapshot->monsters) {
        kept_snapshot_free(snapshot);
        return 0;
    }
    snapshot->object_capacity = objects + 1;
    snapshot->controller_capacity = controllers + 1;
    // The monsters keep their order in the state. savegame_unstage_items relies on it: it names a
    // holder by how many monsters of the same level come before it.
    for (u32 i = 0; i < state->monster_count; i++) {
        if (state->monsters[i].level != level) continue;
        KeptMonster *m = &snapshot->monsters[snapshot->monster_count++];
        *m = state->monsters[i];
        // Inside a snapshot the entries bear -1; the level slot has a meaning only in the state's
        // shared arrays.
        m->level = -1;
    }
    for (u32 i = 0; i < state->object_count; i++) {
        if (state->objects[i].level != level) continue;
        KeptObject *o = &snapshot->objects[snapshot->object_count++];
        *o = state->objects[i];
        o->level = -1;
    }
    for (u32 i = 0; i < state->controller_count; i++) {
        if (state->controllers[i].level != level) continue;
        KeptController *c = &snapshot->controllers[snapshot->controller_count++];
        *c = state->controllers[i];
        c->level = -1;
    }
    for (u32 i = 0; i < state->sigil_count && snapshot->opened_sigil_count < KEPT_SIGILS_MAX; i++) {
        if (state->sigil_levels[i] == level) snapshot->opened_sigils[snapshot->opened_sigil_count++] = state->sigil_ids[i];
    }
    // Set only once everything is copied, so a snapshot that failed above stays marked as not
    // valid.
    snapshot->valid = 1;
    return 1;
}

// ---- items

void savegame_stage_items(SaveState *state, const ItemStore *store, i32 level, const LevelFile *file, const i32 *remap,
                          u32 remap_count, u32 *counter)
{
    if (!store->count) return;
    // The work takes two passes: the first gives each saved record its place in state->items, the
    // second fills the places in. An item may lie in one that comes later in the store, so the
    // places must all be known before a link is written.
    i32 *index = (i32 *)malloc((u64)store->count * sizeof(i32));
    if (!index) return;
    // Places go on from what earlier levels staged. With 10 items already there, records that are
    // kept, dropped and kept get 10, -1 and 11.
    u32 next = state->item_count;
    for (u32 i = 0; i < store->count; i++) {
        const ItemRecord *r = &store->records[i];
        bool taken = r->location_kind != ITEM_LOC_NOWHERE;
        // The player's things are staged once, with the current level.
        ItemLocationKind kind;
        u32 value;
        // Asked only for a kept level; with level -1 the test stops before the call. The kind and
        // value only receive the call's answers and are not used further.
        if (taken && level >= 0 && item_location_resolve(store, i, &kind, &value)) taken = false;
        index[i] = taken ? (i32)next++ : -1;
    }
    // Without a level file there are no objects to name, so an item held by an object ends up
    // nowhere.
    u32 objects = file ? file->object_count : 0;
    for (u32 i = 0; i < store->count; i++) {
        if (index[i] < 0) continue;
        const ItemRecord *r = &store->records[i];
        SaveItem *it = &state->items[index[i]];
        memset(it, 0, sizeof *it);
        it->desc = r->desc;
        it->pos[0] = r->x;
        it->pos[1] = r->y;
        it->pos[2] = r->z;
        it->worn = r->worn;
        it->secondary = r->secondary;
        it->level = level;
        // The counter moves on for every saved item, even where the level file's id replaces the
        // number below. It is shared by all the levels of one save, so a number is not given out
        // twice.
        it->id = (*counter)++;
        // Nowhere is the answer to begin with, and a case replaces it only when its reference
        // checks out.
        it->where = SAVE_WHERE_NOWHERE;
        u32 v = r->location_value;
        switch (r->location_kind) {
        case ITEM_LOC_FLOOR:
            it->where = SAVE_WHERE_FLOOR;
            // An item still tied to its level object takes that object's id in place of the
            // counted one, which is what lets the unstage find the object again.
            if (r->level_object >= 0 && (u32)r->level_object < objects) it->id = (u32)file->objects[r->level_object].id;
            break;
        case ITEM_LOC_OBJECT:
            // The live record holds an index into the object array; the save holds the object's id
            // from the level file.
            if (v < objects) {
                it->where = SAVE_WHERE_OBJECT;
                it->where_value = (u32)file->objects[v].id;
            }
            break;
        case ITEM_LOC_ITEM:
            // A holder that is itself not saved has -1 here, and what lay in it becomes nowhere.
            if (v < store->count && index[v] >= 0) {
                it->where = SAVE_WHERE_ITEM;
                it->where_value = (u32)index[v];
            }
            break;
        case ITEM_LOC_CARRIED:
            it->where = SAVE_WHERE_CARRIED;
            // Carried things belong to no level slot, so they bear -1 whatever level was passed
            // in.
            it->level = -1;
            break;
        case ITEM_LOC_MONSTER:
            // Monsters turn from an index in this level's list into one in state->monsters, which
            // holds those of all levels.
            if (remap && v < remap_count && remap[v] >= 0) {
                it->where = SAVE_WHERE_MONSTER;
                it->where_value = (u32)remap[v];
            }
            break;
        default:
            break;
        }
    }
    state->item_count = next;
    free(index);
}

void savegame_unstage_items(const SaveState *state, i32 level, const LevelFile *file, i32 cell_size, ItemStore *store)
{
    // Set before the early return, so that a store without items has its grid size too.
    store->grid_cell_size = cell_size;
    if (!state->item_count) return;
    i32 *index = (i32 *)malloc((u64)state->item_count * sizeof(i32));
    if (!index) return;
    u32 next = 0;
    for (u32 i = 0; i < state->item_count; i++) {
        const SaveItem *it = &state->items[i];
        // Level -1 also takes each carried item, whatever level it bears; another level takes just
        // the items with its own slot number.
        bool taken = level < 0 ? it->level == -1 || it->where == SAVE_WHERE_CARRIED : it->level == level;
        // The numbers start at 0 and not at the store's count, so links between items come out
        // right only for a store that holds no items yet.
        index[i] = taken ? (i32)next++ : -1;
    }
    u32 objects = file ? file->object_count : 0;
    for (u32 i = 0; i < state->item_count; i++) {
        if (index[i] < 0) continue;
        const SaveItem *it = &state->items[i];
        ItemLocationKind kind = ITEM_LOC_NOWHERE;
        u32 value = 0;
        i32 level_object = -1;
        switch (it->where) {
        case SAVE_WHERE_CARRIED: kind = ITEM_LOC_CARRIED; break;
        case SAVE_WHERE_ITEM:
            // The holder must go into this same store; one that belongs to another level leaves
            // the item nowhere.
            if (it->where_value < state->item_count && index[it->where_value] >= 0) {
                kind = ITEM_LOC_ITEM;
                value = (u32)index[it->where_value];
            }
            break;
        case SAVE_WHERE_FLOOR:
            kind = ITEM_LOC_FLOOR;
            // The cell comes from x and z; the height plays no part in it.
            value = item_grid_cell(cell_size, it->pos[0], it->pos[2]);
            // Only an item still where the level file placed it is that
            // object's item again; a moved one is a plain floor item.
            for (u32 o = 0; o < objects && level_object < 0; o++) {
                const LevelObject *lo = &file->objects[o];
                // Each axis may differ by up to 1 unit: for an object at 100, an item at 100.8
                // still counts as in place and one at 101.5 does not.
                if ((u32)lo->id == it->id && fabsf((f32)lo->pos[0] - it->pos[0]) <= 1.0f &&
                    fabsf((f32)lo->pos[1] - it->pos[1]) <= 1.0f && fabsf((f32)lo->pos[2] - it->pos[2]) <= 1.0f)
                    level_object = (i32)o;
            }
            break;
        case SAVE_WHERE_OBJECT:
            // The saved id goes back to an index in the level file; the first object with that id
            // wins, as finding it changes kind and ends the loop.
            for (u32 o = 0; o < objects && kind == ITEM_LOC_NOWHERE; o++) {
                if ((u32)file->objects[o].id != it->where_value) continue;
                kind = ITEM_LOC_OBJECT;
                value = o;
            }
            if (kind == ITEM_LOC_NOWHERE) log_message(LOG_WARN, "load: no level object %u holding an item", it->where_value);
            break;
        case SAVE_WHERE_MONSTER:
            // A link to a monster of another level counts only if that level's monsters were
            // saved. Otherwise its snapshot isn't restored, and the number would have nothing to
            // point to.
            if (it->where_value < state->monster_count &&
                (level < 0 || ((u32)level < SAVE_OTHER_LEVELS && state->other_level_monsters[level]))) {
                i32 holder_level = state->monsters[it->where_value].level;
                kind = ITEM_LOC_MONSTER;
                // The store wants the monster's number within its own level, so the earlier ones
                // of that level are counted. If monsters 0 to 3 have levels -1, 0, -1, 0, then
                // where_value 3 becomes 1, its place in the snapshot unstage_kept_level builds.
                for (u32 m = 0; m < it->where_value; m++) value += state->monsters[m].level == holder_level;
            }
            break;
        default: break;
        }
        i32 added = item_store_add(store, &it->desc, kind, value, level_object, it->pos[0], it->pos[1], it->pos[2]);
        // The items added so far stay in the store, and the load goes on without the rest.
        if (added < 0) {
            log_message(LOG_WARN, "load: out of memory for the items");
            break;
        }
        // Only carried items take worn and secondary from the save; on others the record stays as
        // item_store_add made it.
        if (kind == ITEM_LOC_CARRIED) {
            store->records[added].worn = it->worn;
            store->records[added].secondary = it->secondary;
        }
    }
    free(index);
}

// ---- the world

// The id a thing due to leave is saved by: a monster's kept id, a thing's
// level-file id; 0 when it is out of range.
static u32 leaving_id(const PlayWorld *world, const LeavingEntry *e)
{
    // The entries hold indexes into the live arrays, each checked against its count first. On
    // loading, an id of 0 is taken as an empty slot, so an entry out of range simply drops out.
    const LevelFile *level = &world->scene->level;
    if (e->kind == THING_MONSTER)
        return world->monsters && e->index < world->monsters->count ? monsters_kept_id(world->monsters, level, e->index)
                                                                    : 0;
    if (e->kind == THING_OBJECT && e->index < level->object_count) return (u32)level->objects[e->index].id;
    if (e->kind == THING_FLAT && e->index < level->flat_count) return (u32)level->flats[e->index].id;
    return 0;
}

Status savegame_stage_world(SaveState *state, PlayWorld *world, SaveLevelReader read_level, void *user, Arena *arena)
{
    // This clears the whole state, so it must come before the first value is filled in.
    savegame_defaults(state);
    snprintf(state->level, sizeof state->level, "%s", world->level_name);
    const LevelsTxtEntry *campaign = world->campaign_entry;
    // The campaign is named only when its file is not the level itself, letter case aside;
    // otherwise the name stays empty.
    if (campaign && ascii_casecmp(campaign->file, world->level_name) != 0)
        snprintf(state->campaign, sizeof state->campaign, "%s", campaign->file);
    // A stage of 0 or below is stored as 0, which the writer refuses, so such a state can't become
    // a save.
    state->level_number = (u32)(world->stage.level_number > 0 ? world->stage.level_number : 0);
    state->clock = play_now(world);
    state->captive_at = world->captive_at;
    state->beamed = world->beamed;
    state->pos[0] = world->body.x;
    state->pos[1] = world->body.y;
    state->pos[2] = world->body.z;
    i32 yaw = (i32)std::lround(world->camera->yaw * TURN / TWO_PI);
    // The mask wraps the angle into 0..2047, negative ones too: a yaw of a quarter turn below zero
    // rounds to -512 and is stored as 1536. A full 2048 becomes 0.
    state->yaw = yaw & 2047;
    i32 pitch = (i32)std::lround(-world->camera->pitch * TURN / TWO_PI);
    // Pitch is stored with its sign turned round and is held at its limits, not wrapped: a camera
    // pitch of -pi/4 gives 256.
    state->pitch = pitch < -1024 ? -1024 : pitch > 1023 ? 1023 : pitch;
    state->script_progress = world->stage.script_progress;
    state->script_done = world->stage.script_done;
    state->story_vars = world->story;

    // The snapshot renumbers the monster links of the live items to the
    // kept monsters' order, as leaving the level needs; a save leaves the
    // game as it was, so the live numbers are put back after it.
    std::vector<u32> links;
    // One entry for each item, with 0 where no monster holds it, so that links and records share
    // their indexes.
    if (world->items) {
        for (u32 i = 0; i < world->items->count; i++) {
            const ItemRecord *r = &world->items->records[i];
            links.push_back(r->location_kind == ITEM_LOC_MONSTER ? r->location_value : 0);
        }
    }
    // The kinds are noted as well, because both kind and number are put back after the snapshot.
    std::vector<ItemLocationKind> kinds;
    for (u32 i = 0; world->items && i < world->items->count; i++) kinds.push_back(world->items->records[i].location_kind);
    KeptSnapshot current;
    if (!level_keep_snapshot(world, &current)) return STATUS_OUT_OF_MEMORY;
    // What the items held by monsters now name: the kept order.
    std::vector<ItemRecord> staged_view;
    // This copy must be taken between the snapshot and the loop that puts the live records back,
    // as only then do the records hold the kept numbers.
    if (world->items) staged_view.assign(world->items->records, world->items->records + world->items->count);
    for (u32 i = 0; world->items && i < world->items->count; i++) {
        world->items->records[i].location_kind = kinds[i];
        // Only monster links are written back; for other kinds links holds just a 0 as filler,
        // which would wipe the real value.
        if (kinds[i] == ITEM_LOC_MONSTER) world->items->records[i].location_value = links[i];
    }

    // Kept levels whose file cannot be read are left out whole: their
    // objects could not be named on loading either.
    u32 slot_of[KEPT_LEVEL_SLOTS];
    LevelFile files[KEPT_LEVEL_SLOTS];
    // The totals start with the current level and grow with each kept level that is saved, so the
    // arrays can be allocated once before anything is staged.
    u64 objects = current.object_count, controllers = current.controller_count, monsters = current.monster_count;
    u64 items = world->items ? world->items->count : 0;
    for (u32 k = 0; k < world->kept_level_count && k < KEPT_LEVEL_SLOTS; k++) {
        // SAVE_OTHER_LEVELS is one past the last valid slot and marks a level that isn't saved.
        // The staging loop further down tests for it.
        slot_of[k] = SAVE_OTHER_LEVELS;
        const KeptLevel *kept = &world->kept_levels[k];
        if (state->other_level_count == SAVE_OTHER_LEVELS) continue;
        // Without a reader no kept level can be read, so all of them are left out the same way.
        Status st = read_level ? read_level(user, kept->name, arena, &files[k]) : STATUS_NOT_FOUND;
        if (st != STATUS_OK) {
            log_message(LOG_WARN, "save: cannot read %s: it isn't saved", kept->name);
            continue;
        }
        // Slots are given out only to levels that read, so they can fall behind k: if the second
        // of three fails, the first gets 0 and the third gets 1.
        u32 slot = state->other_level_count++;
        slot_of[k] = slot;
        snprintf(state->other_level_names[slot], SAVE_NAME_SIZE, "%s", kept->name);
        // Records whether the snapshot held anything valid; on loading, 0 means that this level's
        // monsters and objects are not restored from the save.
        state->other_level_monsters[slot] = kept->snapshot.valid;
        objects += kept->snapshot.object_count;
        controllers += kept->snapshot.controller_count;
        monsters += kept->snapshot.monster_count;
        items += kept->items.count;
    }
    // One spare element each, so that a count of 0 never turns into a request for no bytes, and
    // null means failure.
    state->objects = (KeptObject *)arena_alloc(arena, (objects + 1) * sizeof(KeptObject), 8);
    state->controllers = (KeptController *)arena_alloc(arena, (controllers + 1) * sizeof(KeptController), 8);
    state->items = (SaveItem *)arena_alloc(arena, (items + 1) * sizeof(SaveItem), 8);
    state->monsters = (KeptMonster *)arena_alloc(arena, (monsters + 1) * sizeof(KeptMonster), 8);
    if (!state->objects || !state->controllers || !state->items || !state->monsters) {
        kept_snapshot_free(&current);
        return STATUS_OUT_OF_MEMORY;
    }
    state->controllers_present = 1;
    // Items held by monsters name them in the kept order; remap takes that
    // to the staged order.
    auto remap_from = [&](u32 first, u32 count) {
        // The table maps kept number j to first + j: with first 5 and count 3 it holds 5, 6, 7.
        // The extra element keeps it from being empty when there are no monsters.
        std::vector<i32> remap(count + 1);
        for (u32 j = 0; j < count; j++) remap[j] = (i32)(first + j);
        return remap;
    };
    // Must be read before the next call, which moves monster_count on past this level's monsters.
    u32 first = state->monster_count;
    savegame_stage_kept_level(state, &current, -1);
    // One counter serves the current level and all kept ones, so ids go on rising from level to
    // level.
    u32 counter = SAVE_ITEM_ID_FIRST;
    if (world->items) {
        // Only the level's own objects: the item models appended after them
        // are not in the level file.
        LevelFile own = world->scene->level;
        // The level was copied, so lowering the count here leaves the live scene's own count
        // alone.
        own.object_count = collision_solid_objects(world->scene);
        ItemStore view = *world->items;
        // Again a shallow copy, its records switched to the copies with the kept numbers. The live
        // records already have their old links back, which the remap would misread.
        view.records = staged_view.data();
        std::vector<i32> remap = remap_from(first, current.monster_count);
        savegame_stage_items(state, &view, -1, &own, remap.data(), current.monster_count, &counter);
    }
    // The snapshot's entries were copied into the arena arrays by value, so it can go now.
    kept_snapshot_free(&current);
    for (u32 k = 0; k < world->kept_level_count && k < KEPT_LEVEL_SLOTS; k++) {
        if (slot_of[k] >= SAVE_OTHER_LEVELS) continue;
        const KeptLevel *kept = &world->kept_levels[k];
        // Taken anew for each level, for the same reason as above: it is where this level's
        // monsters begin.
        first = state->monster_count;
        savegame_stage_kept_level(state, &kept->snapshot, (i32)slot_of[k]);
        std::vector<i32> remap = remap_from(first, kept->snapshot.monster_count);
        savegame_stage_items(state, &kept->items, (i32)slot_of[k], &files[k], remap.data(),
                             kept->snapshot.monster_count, &counter);
    }
    if (world->character) state->character = *world->character;

    const LevelFile *level = &world->scene->level;
    // The ride is saved by the platform object's id from the level file; with no valid platform it
    // stays 0, which the load reads as not riding.
    if (world->riding >= 0 && (u32)world->riding < world->platform_count) {
        i32 object = world->platforms[world->riding].object;
        if (object >= 0 && (u32)object < level->object_count) state->ride = (u32)level->objects[object].id;
    }
    // The array has a fixed SAVE_LEAVING entries, so the schedule is cut there.
    for (u32 i = 0; i < world->scheduled_count && i < SAVE_LEAVING; i++) {
        state->leaving[i].id = leaving_id(world, &world->scheduled[i]);
        state->leaving[i].when = world->scheduled[i].due;
    }
    return STATUS_OK;
}

static i32 find_thing(const LevelFile *level, u32 kind, u32 id)
{
    // Any kind but THING_FLAT searches the level objects. The first match is returned, and -1 when
    // there is none.
    if (kind == THING_FLAT) {
        for (u32 i = 0; i < level->flat_count; i++)
            if ((u32)level->flats[i].id == id) return (i32)i;
    } else {
        for (u32 i = 0; i < level->object_count; i++)
            if ((u32)level->objects[i].id == id) return (i32)i;
    }
    return -1;
}

// The item grid's cell of a kept level: its main entry's, else the default.
static i32 kept_cell_size(const LevelsTxt *levels, const char *name)
{
    for (u32 i = 0; levels && i < levels->count; i++) {
        const LevelsTxtEntry *e = &levels->entries[i];
        // Only entries whose kind begins with N count, and their second value is the cell size.
        // The file name is compared without regard to case.
        if (e->kind[0] == 'N' && ascii_casecmp(e->file, name) == 0) return e->values[1];
    }
    return SAVE_ITEM_CELL_DEFAULT;
}

Status savegame_prepare_level(const SaveState *state, PlayWorld *world, const LevelFile *file, const LevelsTxt *levels)
{
    // The record goes into slot 0 and the count is set to 1, so a level already kept there would
    // be overwritten.
    if (world->kept_level_count) return STATUS_INVALID_ARGUMENT;
    KeptLevel *k = &world->kept_levels[0];
    memset(k, 0, sizeof *k);
    snprintf(k->name, sizeof k->name, "%s", state->level);
    // Level -1 picks the entries of the level the player was in when saving.
    if (!unstage_kept_level(state, -1, &k->snapshot)) return STATUS_OUT_OF_MEMORY;
    // A failure here is only logged and the items are still loaded. The holders are listed before
    // the first item is added.
    if (item_store_list_holders(&k->items, file) != STATUS_OK)
        log_message(LOG_WARN, "load: cannot find the level's containers");
    savegame_unstage_items(state, -1, file, kept_cell_size(levels, state->level), &k->items);
    if (!state->controllers_present) {
        // Without them the controllers start as the level begins.
        k->snapshot.controller_count = 0;
        log_message(LOG_WARN, "load: the controllers aren't in the save: they're as the level begins");
    }
    // Raised only at the end, so that after a failed return the world still keeps no level.
    world->kept_level_count = 1;
    return STATUS_OK;
}

void savegame_restore_world(const SaveState *state, PlayWorld *world, SaveLevelReader read_level, void *user,
                            const LevelsTxt *levels)
{
    if (world->character) *world->character = state->character;
    // The saved time becomes the base and the present tick the start, so the clock goes on from
    // the save and not from when the program began.
    world->clock_base_ms = state->clock;
    world->clock_start_ns = world->ticks_ns ? world->ticks_ns() : 0;
    world->stage.level_number = (i32)state->level_number;
    world->stage.script_progress = state->script_progress;
    world->stage.script_done = state->script_done;
    world->captive_at = state->captive_at;
    world->beamed = state->beamed;
    world->story = state->story_vars;

    // The saved level itself came back through its kept record as it was
    // entered; the other levels are kept again.
    play_kept_free_all(world);
    Arena scratch;
    arena_init(&scratch, 0);
    for (u32 slot = 0; slot < state->other_level_count && slot < KEPT_LEVEL_SLOTS; slot++) {
        const char *name = state->other_level_names[slot];
        LevelFile file;
        // The scratch arena holds one level file at a time; each turn gives up the file of the
        // turn before.
        arena_reset(&scratch);
        if (!read_level || read_level(user, name, &scratch, &file) != STATUS_OK) {
            log_message(LOG_WARN, "load: cannot read %s: its items are lost", name);
            continue;
        }
        // A level whose file fails takes no place here, so this index can differ from slot. Items
        // and monsters are therefore picked by slot, the number they bear in the state.
        KeptLevel *k = &world->kept_levels[world->kept_level_count++];
        memset(k, 0, sizeof *k);
        snprintf(k->name, sizeof k->name, "%s", name);
        if (item_store_list_holders(&k->items, &file) != STATUS_OK)
            log_message(LOG_WARN, "load: cannot find %s's containers", name);
        savegame_unstage_items(state, (i32)slot, &file, kept_cell_size(levels, name), &k->items);
        // With the flag at 0 the snapshot stays all zero and so not valid; the items loaded above
        // are kept either way.
        if (state->other_level_monsters[slot] && !unstage_kept_level(state, (i32)slot, &k->snapshot))
            log_message(LOG_WARN, "load: %s's monsters and objects will be made again", k->name);
    }
    arena_free(&scratch);

    const LevelFile *level = &world->scene->level;
    world->scheduled_count = 0;
    for (const SaveLeaving &l : state->leaving) {
        if (!l.id || world->scheduled_count == LEAVING_SLOTS) continue;
        // A monster first, by the same id it was saved by; then a flat, then a level object.
        u32 kind = THING_MONSTER;
        i32 index = -1;
        for (u32 m = 0; world->monsters && m < world->monsters->count && index < 0; m++) {
            const Monster *monster = &world->monsters->monsters[m];
            // Removed and dead monsters are passed over, so an id that only they bear goes on to
            // the flats and objects.
            if (!monster->removed && !monster->dead && monsters_kept_id(world->monsters, level, m) == l.id)
                index = (i32)m;
        }
        if (index < 0) {
            kind = THING_FLAT;
            index = find_thing(level, THING_FLAT, l.id);
        }
        if (index < 0) {
            kind = THING_OBJECT;
            index = find_thing(level, THING_OBJECT, l.id);
        }
        // Nothing in the level has this id any more, so the entry is dropped and takes up no slot.
        if (index < 0) continue;
        world->scheduled[world->scheduled_count++] = LeavingEntry{kind, (u32)index, l.when};
    }

    // The reverse of the staging: 1536 units come back as three quarters of a turn, about 4.71.
    f32 yaw = (f32)state->yaw * TWO_PI / TURN;
    body_init(&world->body, state->pos, yaw);
    world->camera->yaw = yaw;
    // The sign is turned back here, matching the turn made when the pitch was stored.
    world->camera->pitch = -(f32)state->pitch * TWO_PI / TURN;
    // Not riding is the starting point; it changes only if the saved object exists and one of the
    // platforms is built on it.
    world->riding = -1;
    if (state->ride) {
        i32 object = find_thing(level, THING_OBJECT, state->ride);
        for (u32 p = 0; object >= 0 && p < world->platform_count; p++) {
            Platform *pl = &world->platforms[p];
            if (pl->object != object) continue;
            world->riding = (i32)p;
            // The platform's present position replaces the saved one, so that the player stands on
            // it wherever it is now. This must follow body_init, which would set the saved
            // position again.
            world->body.x = pl->x;
            world->body.y = pl->y;
            world->body.z = pl->z;
            collision_object_disable(&world->collision, object);
            break;
        }
    }
    f32 eye[3];
    // The eye is worked out from the body only now, after the ride may have moved it; taken
    // earlier, the camera would stay at the saved place.
    body_eye(&world->body, eye);
    world->camera->x = eye[0];
    world->camera->y = eye[1];
    world->camera->z = eye[2];
    play_floor_items_rebuild(world);
}
