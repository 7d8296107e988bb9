/*
 * Fills a MonsterSystem with the creature tables and then, level by level, with spawn points, a
 * path graph, monsters and their images. monsters_load_tables comes first; monsters_level_start
 * clears the old level and either spawns or leaves an empty array, which monsters_restore fills
 * from records made by monsters_keep. monster_create is where the array grows, so a Monster
 * pointer is good only until the next creation, while indices stay valid for the level and are
 * what items, summons and owners store. monsters_build_sprites turns the array into draw data.
 */
#include "world/monsters.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "core/strings.h"

static constexpr i32 STRU_SPAWN_VALUES = 106;
static constexpr i32 STRU_TALK_CODE = 108;
static constexpr i32 STRU_ITEM_HELD = 116;
static constexpr u32 FIRST_CAPACITY = 32;
// monsters_build_sprites reserves this much beyond the monster count and then appends the blood
// splashes without another check, so it must cover the whole blood array.
static constexpr u32 SPRITE_EXTRA = 112;
static constexpr f32 SPAWN_ABOVE = 50.0f;
static constexpr f32 DROP_ABOVE = 32.0f;
static constexpr f32 GROUND_BELOW = 2000.0f;
static constexpr f32 FEET_ABOVE_GROUND = 4.0f;
static constexpr i32 GUARDIAN_STAGE = 5;
static constexpr u32 GUARDIAN_KIND = 10;
static constexpr u32 FLAG_REFLECTS = 0x8000;
static constexpr i32 GUARDIAN_REFLECT_POOL = 1000000;
static constexpr i32 MONSTER_POOL = 150;
// The directional sets use five images each, for views 0 to 4; the other three views are mirrored
// ones.
static constexpr u32 IMAGE_STAND = 0, IMAGE_ATTACK = 5, IMAGE_WALK = 40, IMAGE_FALL = 45;

// Where each meaning sits among a creature record's raw fields. Kept in
// this one function and in the GAME.EXE format page.
void creature_stats_from(const CreatureKind *k, CreatureStats *out)
{
    *out = CreatureStats{};
    memcpy(out->attributes, k->stats, sizeof out->attributes);
    out->skill = k->values[0];         // record offset 64
    out->health = k->values[1];        // 68, at least 1
    out->spell_points = k->values[2];  // 72
    out->level = k->values[3];         // 76
    out->armour = k->values[4];        // 108
    out->flags = (u32)k->values[5];    // 112: the effect bits
    out->weight = k->value124;         // 124
    i32 lo, hi;
    memcpy(&lo, k->block126 + 12, 4);  // 138
    memcpy(&hi, k->block126 + 16, 4);  // 142, never below 138
    out->damage_min = lo;
    out->damage_max = hi;
    memcpy(out->elements, k->bytes, 4);  // 174, 175, 187, 188
    // The code strings at 116 and 120 are the two spell lists: '@' + n is
    // spell n; the first character that is no spell ends a list.
    for (int l = 0; l < 2; l++) {
        u32 n = 0;
        for (const char *c = k->codes[l]; *c && n < GX_CREATURE_CODE_MAX; c++) {
            // 'A' gives 65 - 64 = 1, so the code "AC " becomes spells 1 and 3 and stops at the
            // space. A list of full length still needs one more entry for the closing 0.
            i32 s = (u8)*c - '@';
            if (s < 1 || s > (i32)GX_SPELLS) break;
            out->spells[l][n++] = (u8)s;
        }
        out->spells[l][n] = 0;
    }
}

void monsters_load_tables(MonsterSystem *ms, const CreatureTable *table, u8 enabled)
{
    // The old arrays must go before the struct is overwritten, or their pointers would be lost. On
    // a first call the struct must therefore already hold null pointers.
    monsters_free(ms);
    *ms = MonsterSystem{};
    ms->enabled = enabled;
    // -1 stands for none in these two, since 0 is a valid index.
    ms->talk_request = -1;
    ms->target_node = -1;
    swing_reset(&ms->swing);
    // Without a table tables_loaded stays 0, and a level start then lays out the spawn loot
    // instead of monsters.
    if (!table) return;
    ms->table = *table;
    for (u32 k = 0; k < GX_CREATURE_KINDS; k++) creature_stats_from(&table->kinds[k], &ms->stats[k]);
    for (u32 s = 0; s < CREATURE_STAGES; s++)
        for (u32 c = 0; c < 4; c++) ms->kind_by_stage[s][c] = table->small_values[s * 4 + c];
    for (u32 k = 0; k < GX_CREATURE_KINDS; k++)
        for (u32 c = 0; c < CREATURE_SOUNDS; c++) ms->kind_sounds[k][c] = table->ids[k * CREATURE_SOUNDS + c];
    ms->tables_loaded = 1;
}

// Nulled pointers and zeroed counts make a second call harmless and let monster_create start again
// from nothing.
void monsters_free(MonsterSystem *ms)
{
    free(ms->monsters);
    free(ms->spawn_points);
    free(ms->sprites);
    ms->monsters = nullptr;
    ms->spawn_points = nullptr;
    ms->sprites = nullptr;
    ms->count = ms->capacity = ms->spawn_count = ms->sprite_count = ms->sprite_capacity = 0;
    ms->paths = NavPathBuffers{};
}

f32 monsters_ground_y(const CollisionWorld *world, const f32 p[3], f32 above)
{
    if (!world) return p[1] - FEET_ABOVE_GROUND;
    // y grows downward, so the probe starts above the point and ends far below it. For y 100 and
    // above 50 it spans 50 to 2100; a hit at fraction 0.1 is at 255, and the result is 251.
    // Without a hit the given height counts as the floor.
    f32 a[3] = {p[0], p[1] - above, p[2]}, b[3] = {p[0], p[1] + GROUND_BELOW, p[2]};
    f32 fraction;
    i32 object, tag;
    f32 y = p[1];
    if (collision_floor_probe(world, a, b, &fraction, &object, &tag)) y = a[1] + (b[1] - a[1]) * fraction;
    return y - FEET_ABOVE_GROUND;
}

Monster *monster_create(MonsterSystem *ms, u32 kind, const f32 position[3], const CollisionWorld *world)
{
    if (kind >= GX_CREATURE_KINDS) return nullptr;
    // Capacity goes 32, 64, 128 and so on. realloc may move the array, so pointers taken before
    // this call can be stale after it; if it fails, the old array stays as it was.
    if (ms->count == ms->capacity) {
        u32 cap = ms->capacity ? ms->capacity * 2 : FIRST_CAPACITY;
        Monster *grown = (Monster *)realloc(ms->monsters, (u64)cap * sizeof(Monster));
        if (!grown) return nullptr;
        ms->monsters = grown;
        ms->capacity = cap;
    }
    Monster *m = &ms->monsters[ms->count++];
    *m = Monster{};
    m->kind = kind;
    f32 feet[3] = {position[0], monsters_ground_y(world, position, SPAWN_ABOVE), position[2]};
    body_init(&m->body, feet, 0);
    const CreatureStats *st = &ms->stats[kind];
    memcpy(m->attributes, st->attributes, sizeof m->attributes);
    m->health = m->health_max = st->health;
    m->spell_points = m->spell_points_max = st->spell_points;
    m->skill = st->skill;
    m->flags = st->flags;
    for (i32 &p : m->pools) p = MONSTER_POOL;
    m->spawn_point = -1;
    m->state = MONSTER_AI_IDLE;
    m->anim = MONSTER_ANIM_WALK;
    m->path_goal = -1;
    return m;
}

static void make_guardian(Monster *m, i32 stage)
{
    // Has to run after the flags are loaded, because monsters_restore assigns them whole and could
    // drop the bit added here.
    if (stage != GUARDIAN_STAGE || m->kind != GUARDIAN_KIND) return;
    m->guardian = 1;
    m->pools[2] = GUARDIAN_REFLECT_POOL;
    m->flags |= FLAG_REFLECTS;
}

// Target and path are dropped with the old state, so the new one does not walk toward a leftover
// goal.
void monster_set_state(MonsterSystem *ms, i32 index, MonsterAiState state)
{
    if (index < 0 || (u32)index >= ms->count) return;
    Monster *m = &ms->monsters[index];
    m->state = state;
    m->has_target = 0;
    m->path_length = 0;
    m->path_pos = 0;
}

void monsters_load_kind_images(MonsterSystem *ms, ResourceManager *resources, u32 kind)
{
    if (kind >= GX_CREATURE_KINDS) return;
    MonsterKindImages *ki = &ms->kind_images[kind];
    // Without resources nothing is marked, so a later call can still load. Otherwise the mark is
    // set before the loop, and a missing image is reported once instead of at each new monster.
    if (ki->loaded || !resources) return;
    ki->loaded = 1;
    for (u32 i = 0; i < GX_CREATURE_SPRITES; i++) {
        const char *name = ms->table.kinds[kind].sprite_names[i];
        // Defaults go in first, so an entry without an image still has a frame count and a period
        // above 0.
        ki->frames[i] = 1;
        ki->frame_ms[i] = MONSTER_IMAGE_FRAME_MS;
        if (!name[0]) continue;
        const Image *img = res_get_image_first(resources, name);
        if (!img) {
            log_message(LOG_WARN, "no image %s for the %s", name, ms->table.kinds[kind].name);
            continue;
        }
        ki->images[i] = img;
        ki->frames[i] = img->frame_count ? img->frame_count : 1;
        i16 period = (i16)img->bhdr[8];
        if (period > 0) ki->frame_ms[i] = (u32)period;
    }
}

static void load_effect_images(MonsterSystem *ms, ResourceManager *resources)
{
    if (ms->effect_images_loaded || !resources) return;
    ms->effect_images_loaded = 1;
    ms->punch_image = res_get_image_first(resources, "punch0.kvi");
    ms->blood_image = res_get_image_first(resources, "blod00.kvi");
}

// The spawn flats in flat order, with what their logic says.
static Status find_spawn_points(MonsterSystem *ms, const LevelFile *level, Arena *arena)
{
    // Each flat gives at most one spawn point, so the list needs no growing; the extra entry
    // avoids a request for 0 bytes on a level without flats.
    ms->spawn_points = (SpawnPoint *)calloc((u64)level->flat_count + 1, sizeof(SpawnPoint));
    if (!ms->spawn_points) return STATUS_OUT_OF_MEMORY;
    for (u32 f = 0; f < level->flat_count; f++) {
        const LevelFlat *flat = &level->flats[f];
        const char *name = flat->image_name ? flat->image_name : "";
        if (ascii_ncasecmp(name, "monster1", 8) != 0 && ascii_ncasecmp(name, "monster2", 8) != 0) continue;
        ArenaMark mark;
        // The parsed logic is needed for this flat alone, and what matters is copied into the
        // spawn point before the release. One unreadable flat ends the search, and the level start
        // then spawns nothing.
        arena_mark(&mark, arena);
        ObjectLogic logic;
        Status st = kv6_parse_logic(&flat->raw, arena, &logic);
        if (st != STATUS_OK) {
            arena_release(arena, &mark);
            return st;
        }
        SpawnPoint *sp = &ms->spawn_points[ms->spawn_count++];
        sp->flat = f;
        for (int k = 0; k < 3; k++) sp->pos[k] = (f32)flat->pos[k];
        const LogicRecord *values = kv6_find_stru(&logic, STRU_SPAWN_VALUES);
        if (values) {
            sp->explicit_values = 1;
            for (u32 k = 0; k < SPAWN_VALUES; k++) sp->values[k] = kv6_rawd_int(values, k);
        }
        const LogicRecord *talk = kv6_find_stru(&logic, STRU_TALK_CODE);
        if (talk && talk->length > 0) {
            // At most three characters are copied and calloc zeroed the rest, so an empty first
            // character means no talk.
            u32 n = talk->length < 3 ? talk->length : 3;
            for (u32 k = 0; k < n && talk->data[k]; k++) sp->talk_code[k] = (char)talk->data[k];
        }
        for (u32 r = 0; r < logic.stru_count; r++) sp->item_count += logic.stru[r].id == STRU_ITEM_HELD;
        arena_release(arena, &mark);
    }
    return STATUS_OK;
}

i32 monsters_place_loot(const MonsterContext *ctx, const Kv6Chunk *raw, const f32 position[3])
{
    if (!ctx->items || !ctx->catalog || !ctx->catalog->tables) return 0;
    Arena scratch;
    arena_init(&scratch, 0);
    ObjectLogic logic;
    i32 made = 0;
    if (kv6_parse_logic(raw, &scratch, &logic) == STATUS_OK) {
        f32 y = monsters_ground_y(ctx->collision, position, DROP_ABOVE);
        for (u32 r = 0; r < logic.stru_count; r++) {
            const LogicRecord *rec = &logic.stru[r];
            if (rec->id != STRU_ITEM_HELD) continue;
            u32 spec[4];
            for (u32 k = 0; k < 4; k++) spec[k] = (u32)kv6_rawd_int(rec, k);
            ItemDesc desc;
            // A record that yields no item is passed over, and the count takes in only items the
            // store accepted.
            if (!item_from_spec(ctx->catalog, 1, spec, ctx->stage, ctx->not_normal, ctx->rng, &desc)) continue;
            u32 cell = item_grid_cell(ctx->cell_size, position[0], position[2]);
            if (item_store_add(ctx->items, &desc, ITEM_LOC_FLOOR, cell, -1, position[0], y, position[2]) >= 0) made++;
        }
    }
    arena_free(&scratch);
    return made;
}

static void apply_spawn_values(Monster *m, const SpawnPoint *sp)
{
    const i32 *v = sp->values;
    // A 0 keeps the kind's own number, so a spawn point cannot set one of these to 0. Flags are
    // added to the kind's. Spells are copied even when 0, and monster_cast then uses the kind's
    // lists.
    if (v[1]) m->attributes[MONSTER_SPEED] = v[1];
    if (v[2]) m->attributes[MONSTER_STRENGTH] = v[2];
    if (v[3]) m->spell_points = m->spell_points_max = v[3];
    if (v[4]) m->health = m->health_max = v[4];
    if (v[5]) m->skill = v[5];
    if (v[6]) m->state = v[6];
    m->flags |= (u32)v[7];
    for (u32 k = 0; k < MONSTER_SPELLS; k++) m->spells[k] = v[8 + k];
}

static bool spawn(MonsterSystem *ms, const MonsterContext *ctx, i32 density)
{
    // A stage outside the table uses row 0, while make_guardian below still gets the stage as
    // given.
    i32 stage = ctx->stage >= (i32)CREATURE_STAGES || ctx->stage < 0 ? 0 : ctx->stage;
    for (u32 i = 0; i < ms->spawn_count; i++) {
        const SpawnPoint *sp = &ms->spawn_points[i];
        u32 kind;
        if (sp->explicit_values) {
            // A kind below 1 (as written, 0 or negative) names none.
            if (sp->values[0] < 1) continue;
            // Written kinds start at 1, so 1 becomes index 0. Points with explicit values skip the
            // density roll.
            kind = (u32)(sp->values[0] - 1);
            if (kind >= GX_CREATURE_KINDS) continue;
        } else {
            // Points with a talk code or items skip the roll. For the rest, density 60 passes on 0
            // to 60, which is 61 of 101 values, and density 100 passes on all.
            if (!sp->talk_code[0] && sp->item_count == 0 && density < rng_range(ctx->rng, 0, 100)) continue;
            kind = ms->kind_by_stage[stage][rng_range(ctx->rng, 0, 3)];
        }
        Monster *m = monster_create(ms, kind, sp->pos, ctx->collision);
        if (!m) return false;
        m->spawn_point = (i32)i;
        m->talks = sp->talk_code[0] != 0;
        if (sp->explicit_values) apply_spawn_values(m, sp);
        make_guardian(m, ctx->stage);
    }
    return true;
}

// Clears what belongs to one level and keeps the tables, images and sprite buffer. The monster
// array goes too, so monsters_keep has to run before the next level start.
static void reset_level(MonsterSystem *ms)
{
    ms->talk_request = -1;
    free(ms->monsters);
    free(ms->spawn_points);
    ms->monsters = nullptr;
    ms->spawn_points = nullptr;
    ms->count = ms->capacity = ms->spawn_count = 0;
    swing_reset(&ms->swing);
    missiles_clear(ms->missiles);
    ms->death_time = 0;
    memset(ms->motion, 0, sizeof ms->motion);
    ms->motion_index = 0;
    // A node index means nothing in another graph; -1 makes monsters_ai_step look up the player's
    // node at once.
    ms->target_node = -1;
    ms->target_node_time = 0;
    ms->nav = NavGraph{};
    ms->nav_loaded = 0;
    ms->punch_active = 0;
    ms->stuck_count = 0;
    memset(ms->blood, 0, sizeof ms->blood);
    ms->player_attacked = 0;
}

static void read_nav(MonsterSystem *ms, const MonsterContext *ctx, const LevelsTxtEntry *entry, Arena *arena)
{
    // An empty name or one beginning with X means that the level has no graph, so nothing is
    // logged.
    if (!entry || !entry->navgraph[0] || entry->navgraph[0] == 'X' || entry->navgraph[0] == 'x') return;
    char path[96];
    if (navgraph_path(entry->navgraph, path, sizeof path) != STATUS_OK || !ctx->vfs) {
        log_message(LOG_WARN, "cannot read %s: monsters only walk straight", entry->navgraph);
        return;
    }
    u8 *bytes = nullptr;
    u64 size = 0;
    Status st = vfs_read_all(ctx->vfs, path, arena, &bytes, &size);
    if (st == STATUS_OK) st = navgraph_parse(bytes, size, arena, &ms->nav);
    if (st != STATUS_OK) {
        log_message(LOG_WARN, "cannot read %s: monsters only walk straight", path);
        // A failed parse may have filled in part of the graph, so it is emptied again.
        ms->nav = NavGraph{};
        return;
    }
    ms->nav_loaded = 1;
}

static bool place_spawn_loot(MonsterSystem *ms, const MonsterContext *ctx)
{
    bool made = false;
    if (!ctx->level) return false;
    for (u32 i = 0; i < ms->spawn_count; i++) {
        const SpawnPoint *sp = &ms->spawn_points[i];
        if (sp->item_count == 0 || sp->flat >= ctx->level->flat_count) continue;
        made |= monsters_place_loot(ctx, &ctx->level->flats[sp->flat].raw, sp->pos) > 0;
    }
    return made;
}

bool monsters_level_start(MonsterSystem *ms, const MonsterContext *ctx, const LevelsTxtEntry *entry, Arena *arena,
                          bool spawning)
{
    load_effect_images(ms, ctx->resources);
    reset_level(ms);
    // Spawn points are found even when nothing is to be spawned, because monsters_restore links
    // its records to them.
    if (!ctx->level || find_spawn_points(ms, ctx->level, arena) != STATUS_OK) {
        log_message(LOG_WARN, "cannot find the monsters' spawn points");
        return false;
    }
    read_nav(ms, ctx, entry, arena);
    if (!spawning) return false;
    // With monsters off, the items they would have held are laid on the floor at once. This path
    // alone can return true: the result tells whether loot was laid, not whether the start worked.
    if (!ms->tables_loaded || !ms->enabled) return place_spawn_loot(ms, ctx);
    // Entries of other kinds use 100, at which the density roll cannot fail.
    i32 density = entry && entry->kind[0] == 'N' ? entry->values[2] : 100;
    if (!spawn(ms, ctx, density)) log_message(LOG_WARN, "cannot spawn the monsters");
    for (u32 i = 0; i < ms->count; i++) monsters_load_kind_images(ms, ctx->resources, ms->monsters[i].kind);
    return false;
}

// Records name the flat by its level id, which is turned back into a spawn point index here.
static i32 spawn_point_of_id(const MonsterSystem *ms, const LevelFile *level, u32 id)
{
    if (!level) return -1;
    for (u32 i = 0; i < ms->spawn_count; i++) {
        u32 f = ms->spawn_points[i].flat;
        if (f < level->flat_count && (u32)level->flats[f].id == id) return (i32)i;
    }
    return -1;
}

// Items a kept monster held, laid on the floor where it stood.
static bool drop_held(const MonsterContext *ctx, u32 holder, const f32 pos[3])
{
    if (!ctx->items) return false;
    bool dropped = false;
    f32 y = monsters_ground_y(ctx->collision, pos, DROP_ABOVE);
    for (u32 i = 0; i < ctx->items->count; i++) {
        ItemRecord *r = &ctx->items->records[i];
        // holder is a place in the kept records, the number items carry until monsters_restore
        // renumbers them.
        if (r->location_kind != ITEM_LOC_MONSTER || r->location_value != holder) continue;
        r->location_kind = ITEM_LOC_FLOOR;
        r->location_value = item_grid_cell(ctx->cell_size, pos[0], pos[2]);
        r->level_object = -1;
        r->x = pos[0];
        r->y = y;
        r->z = pos[2];
        dropped = true;
    }
    return dropped;
}

bool monsters_restore(MonsterSystem *ms, const MonsterContext *ctx, const KeptMonster *records, u32 count)
{
    bool dropped = false;
    // Held items follow their monster to its new index in one pass, so an
    // item renumbered once is never taken for another monster's.
    std::vector<i32> renumber(count, -1);
    for (u32 r = 0; r < count; r++) {
        const KeptMonster *k = &records[r];
        f32 pos[3] = {k->x, k->y, k->z};
        // A summons with no end time, or one already past, does not come back. The signed
        // difference holds across a wrap of the clock.
        const bool summons_over = k->summoned && (k->summon_until == 0 || (i32)(ctx->now - k->summon_until) >= 0);
        if (!ms->tables_loaded || !ms->enabled || k->kind >= GX_CREATURE_KINDS || summons_over) {
            // The items go to the floor now, so the last pass no longer finds them held.
            dropped |= drop_held(ctx, r, pos);
            continue;
        }
        // Needs no collision world, because the kept y replaces the height a few lines below.
        Monster *m = monster_create(ms, k->kind, pos, nullptr);
        if (!m) {
            log_message(LOG_WARN, "cannot restore the monsters");
            break;
        }
        // If the second of three records is not restored into an empty array, renumber reads 0,
        // -1, 1, and an item held by 2 moves to 1.
        renumber[r] = (i32)(m - ms->monsters);
        m->body.y = k->y;  // kept where it stood, not dropped to the ground again
        m->spawn_point = spawn_point_of_id(ms, ctx->level, k->spawn_id);
        m->angle = k->angle & 2047;
        memcpy(m->attributes, k->attributes, sizeof m->attributes);
        m->health = k->health;
        m->health_max = k->health_max;
        m->spell_points = k->spell_points;
        m->spell_points_max = k->spell_points_max;
        m->skill = k->skill;
        m->flags = k->flags;
        // The path is not kept with the state. A monster restored while approaching has an empty
        // path, which walk_path counts as finished, so it picks another state when it first
        // thinks.
        m->state = (MonsterAiState)k->state;
        m->greeted = k->greeted;
        m->summoned = k->summoned;
        m->ally = k->ally;
        // A summons comes back with the rest of its time, ended as any other.
        if (m->summoned && ctx->effects && ctx->effects->summon_count < SUMMONS_MAX) {
            EffectsState *e = ctx->effects;
            e->summons[e->summon_count] = (i32)(m - ms->monsters);
            e->summon_until[e->summon_count++] = k->summon_until;
        }
        if (m->spawn_point >= 0) {
            const SpawnPoint *sp = &ms->spawn_points[m->spawn_point];
            m->talks = sp->talk_code[0] != 0;
            if (sp->explicit_values) {
                // The records hold no spells, so these come from the spawn point again.
                for (u32 s = 0; s < MONSTER_SPELLS; s++) m->spells[s] = sp->values[8 + s];
                m->flags |= (u32)sp->values[7];
            }
        }
        make_guardian(m, ctx->stage);
        monsters_load_kind_images(ms, ctx->resources, m->kind);
    }
    if (ctx->items) {
        for (u32 i = 0; i < ctx->items->count; i++) {
            ItemRecord *it = &ctx->items->records[i];
            if (it->location_kind != ITEM_LOC_MONSTER || it->location_value >= count) continue;
            i32 to = renumber[it->location_value];
            // Items of a monster that could not be made, as when memory ran out, go nowhere rather
            // than to a wrong owner.
            if (to >= 0) it->location_value = (u32)to;
            else it->location_kind = ITEM_LOC_NOWHERE;
        }
    }
    return dropped;
}

u32 monsters_kept_id(const MonsterSystem *ms, const LevelFile *level, u32 i)
{
    const Monster *m = &ms->monsters[i];
    const SpawnPoint *sp =
        m->spawn_point >= 0 && (u32)m->spawn_point < ms->spawn_count ? &ms->spawn_points[m->spawn_point] : nullptr;
    // Monsters without a spawn point get an id built from their index, which keeps them apart from
    // one another.
    return sp && level && sp->flat < level->flat_count ? (u32)level->flats[sp->flat].id : SPAWN_NO_KIND + i;
}

KeptMonster *monsters_keep(const MonsterSystem *ms, const LevelFile *level, i32 *remap, u32 *count, bool *ok)
{
    *count = 0;
    *ok = true;
    // The caller owns this array and must free it. The extra entry keeps an empty list from being
    // mistaken for a failed allocation.
    KeptMonster *out = (KeptMonster *)calloc((u64)ms->count + 1, sizeof(KeptMonster));
    if (!out) {
        *ok = false;
        return nullptr;
    }
    for (u32 i = 0; i < ms->count; i++) {
        const Monster *m = &ms->monsters[i];
        // remap needs room for ms->count entries. Dead monsters are left out and the others close
        // up: with the second of four dead it reads 0, -1, 1, 2.
        remap[i] = -1;
        if (m->dead || m->removed) continue;
        KeptMonster *k = &out[*count];
        remap[i] = (i32)*count;
        (*count)++;
        k->spawn_id = monsters_kept_id(ms, level, i);
        k->kind = m->kind;
        k->x = m->body.x;
        k->y = m->body.y;
        k->z = m->body.z;
        k->angle = m->angle;
        memcpy(k->attributes, m->attributes, sizeof k->attributes);
        k->health = m->health;
        k->health_max = m->health_max;
        k->spell_points = m->spell_points;
        k->spell_points_max = m->spell_points_max;
        k->skill = m->skill;
        k->flags = m->flags;
        k->state = (u32)m->state;
        k->greeted = m->greeted;
        k->summoned = m->summoned;
        k->ally = m->ally;
        // summon_until is still 0 from calloc, which monsters_restore takes as over, so it has to
        // be filled in for a summons to return.
        k->level = -1;
    }
    return out;
}

void monsters_summon(MonsterSystem *ms, const MonsterContext *ctx, u32 kind, const f32 centre[3], u32 count)
{
    if (!ms->tables_loaded || kind >= GX_CREATURE_KINDS) return;
    monsters_load_kind_images(ms, ctx->resources, kind);
    for (u32 i = 0; i < count; i++) {
        // Four places to a ring, a quarter turn apart: i = 5 is in ring 1, at radius 144 and 90
        // degrees, so 144 units along +x.
        f32 r = 96.0f + 48.0f * (f32)(i / 4);
        f32 a = (f32)(i % 4) * 1.5707964f;
        f32 p[3] = {centre[0] + sinf(a) * r, centre[1], centre[2] + cosf(a) * r};
        Monster *m = monster_create(ms, kind, p, ctx->collision);
        if (!m) return;
        m->summoned = 1;
    }
}

i32 monster_image_index(const MonsterSystem *ms, const Monster *m, const f32 camera[3], u8 *mirrored)
{
    *mirrored = 0;
    if (m->kind >= GX_CREATURE_KINDS) return -1;
    const MonsterKindImages *ki = &ms->kind_images[m->kind];
    f32 dx = camera[0] - m->body.x, dz = camera[2] - m->body.z;
    f32 h = sqrtf(dx * dx + dz * dz);
    i32 d = 0;
    if (h > 0) {
        f32 c = dz / h;
        // Rounding can push the ratio just past 1, where acosf has no result.
        c = c < -1 ? -1 : c > 1 ? 1 : c;
        // acosf covers half a turn, 0 to about 1024; a camera toward negative x takes the other
        // half. The result is the direction from monster to camera in the units of m->angle.
        i32 a = (i32)(acosf(c) * 1024.0f / 3.14f);
        if (dx <= 0) a = 2047 - a;
        d = a & 2047;
    }
    // Eight sectors of 256 units, shifted by 128 to centre sector 0 on the camera. For angle 0 and
    // a camera at +x, d is 512, (0 - 512 + 128) >> 8 is -2, and & 7 makes it 6, shown as image 2
    // mirrored.
    i32 s = ((m->angle - d + 128) >> 8) & 7;
    if (s >= 5) {
        s = 8 - s;
        *mirrored = 1;
    }
    u32 index;
    switch (m->anim) {
    case MONSTER_ANIM_STAND: index = IMAGE_STAND + (u32)s; break;
    case MONSTER_ANIM_ATTACK: index = IMAGE_ATTACK + (u32)s; break;
    case MONSTER_ANIM_WALK: index = IMAGE_WALK + (u32)s; break;
    case MONSTER_ANIM_HIT:
    case MONSTER_ANIM_DEATH:
        // One image serves all sides, so a mirroring found above is undone.
        index = IMAGE_FALL;
        *mirrored = 0;
        break;
    default: index = IMAGE_STAND; break;
    }
    // A missing image falls back to the first standing one; -1 tells the caller to draw nothing.
    if (!ki->images[index]) index = IMAGE_STAND;
    if (!ki->images[index]) return -1;
    return (i32)index;
}

static bool sprites_room(MonsterSystem *ms, u32 need)
{
    if (need <= ms->sprite_capacity) return true;
    RenderSprite *grown = (RenderSprite *)realloc(ms->sprites, (u64)need * sizeof(RenderSprite));
    if (!grown) return false;
    ms->sprites = grown;
    ms->sprite_capacity = need;
    return true;
}

Status monsters_build_sprites(MonsterSystem *ms, const f32 camera[3], u32 now)
{
    ms->sprite_count = 0;
    if (!sprites_room(ms, ms->count + SPRITE_EXTRA)) return STATUS_OUT_OF_MEMORY;
    for (u32 i = 0; i < ms->count; i++) {
        const Monster *m = &ms->monsters[i];
        // The dead are still drawn until their death animation ends and marks them removed.
        if (m->removed) continue;
        u8 mirrored;
        i32 index = monster_image_index(ms, m, camera, &mirrored);
        if (index < 0) continue;
        RenderSprite *s = &ms->sprites[ms->sprite_count++];
        s->image = ms->kind_images[m->kind].images[index];
        s->frame = (u32)(m->frame < 0 ? 0 : m->frame);
        s->x = m->body.x;
        s->y = m->body.y;
        s->z = m->body.z;
        s->mirrored = mirrored;
    }
    if (ms->blood_image) {
        u32 frames = ms->blood_image->frame_count ? ms->blood_image->frame_count : 1;
        i16 period = (i16)ms->blood_image->bhdr[8];
        u32 frame_ms = period > 0 ? (u32)period : MONSTER_IMAGE_FRAME_MS;
        for (BloodSplash &b : ms->blood) {
            if (!b.active) continue;
            // With 4 frames of 100 ms, a splash shows frame 2 at 250 ms and ends at 400 ms. Its
            // active mark is cleared here, so building the sprites is also what retires it.
            u32 frame = (now - b.time) / frame_ms;
            if (frame >= frames) {
                b.active = 0;
                continue;
            }
            ms->sprites[ms->sprite_count++] = RenderSprite{ms->blood_image, frame, b.x, b.y, b.z, 0};
        }
    }
    return STATUS_OK;
}

u8 monsters_owner_position(const MonsterSystem *ms, u32 owner, f32 out[3])
{
    // The top byte must match the monster tag, and the lower 24 bits are the index. A removed
    // monster has no position, but a dead one still falling does.
    if ((owner & 0xFF000000u) != MONSTER_OWNER) return 0;
    u32 i = owner & 0xFFFFFFu;
    if (i >= ms->count || ms->monsters[i].removed) return 0;
    out[0] = ms->monsters[i].body.x;
    out[1] = ms->monsters[i].body.y;
    out[2] = ms->monsters[i].body.z;
    return 1;
}

// A summons appears at one of the level's spawn points, neither too near the
// player nor too far, where no monster stands already.
static constexpr f32 SUMMON_NEAREST = 128, SUMMON_FARTHEST = 512, SUMMON_CLEARANCE = 42;

static f32 distance_sq(const f32 a[3], const f32 b[3])
{
    f32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

static bool spawn_point_free(const MonsterSystem *ms, const f32 pos[3])
{
    for (u32 i = 0; i < ms->count; i++) {
        const Monster *m = &ms->monsters[i];
        if (m->dead || m->removed) continue;
        const f32 at[3] = {m->body.x, m->body.y, m->body.z};
        // Both sides are squared to spare the root: 42 units are compared as 1764.
        if (distance_sq(at, pos) < SUMMON_CLEARANCE * SUMMON_CLEARANCE) return false;
    }
    return true;
}

i32 monsters_summon_place(const MonsterSystem *ms, const f32 player[3], RngState *rng)
{
    u32 fits[256];
    u32 n = 0;
    for (u32 s = 0; s < ms->spawn_count && n < 256; s++) {
        f32 d = distance_sq(ms->spawn_points[s].pos, player);
        // A point 100 units away gives 10000, under 128 * 128 = 16384, and is too near; one 300
        // away gives 90000 and fits. The search stops once 256 places are found.
        if (d < SUMMON_NEAREST * SUMMON_NEAREST || d > SUMMON_FARTHEST * SUMMON_FARTHEST) continue;
        if (spawn_point_free(ms, ms->spawn_points[s].pos)) fits[n++] = s;
    }
    // The result is an index into spawn_points, not into monsters, and -1 means that no place
    // fits.
    return n ? (i32)fits[rng_range(rng, 0, (i32)n - 1)] : -1;
}

