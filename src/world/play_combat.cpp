// Play's side of the monsters and combat: the context every call takes, the
// frame's combat step, the weapon drawn in hand, and where a sound's owner
// is now.
#include <algorithm>
#include <cstring>

#include "world/combat_local.h"
#include "world/play.h"

static constexpr u32 WEAPON_MODELS_MAX = 18;
static constexpr i32 ARROW_KIND = 15;

void play_monster_context(PlayWorld *w, MonsterContext *ctx)
{
    *ctx = MonsterContext{};
    ctx->resources = w->resources;
    ctx->vfs = w->vfs;
    ctx->items = w->items;
    ctx->catalog = w->catalog && w->catalog->tables ? w->catalog : nullptr;
    ctx->character = w->character;
    ctx->body = &w->body;
    ctx->yaw = w->camera ? w->camera->yaw : w->body.yaw;
    ctx->pitch = w->camera ? w->camera->pitch : w->body.pitch;
    ctx->spells = w->spells;
    ctx->collision = &w->collision;
    ctx->level = w->scene ? &w->scene->level : nullptr;
    static RngState fallback_rng = 1;
    ctx->rng = w->rng ? w->rng : &fallback_rng;
    ctx->now = play_now(w);
    ctx->stage = w->stage.level_number;
    const LevelsTxtEntry *rules = w->campaign_entry ? w->campaign_entry : (w->scene ? w->scene->entry : nullptr);
    ctx->not_normal = rules && rules->kind[0] != 'N';
    ctx->weapon_swing = w->weapon_swing;
    ctx->sight = rules && rules->values[0] > 0 ? rules->values[0] : MONSTER_SIGHT_DEFAULT;
    ctx->cell_size = w->items ? w->items->grid_cell_size : 0;
    ctx->water = w->scene && w->scene->has_water;
    ctx->water_level = w->scene ? w->scene->water_height : 0;
    ctx->effects = &w->effects;
    ctx->hooks = MonsterHooks{w->hooks.user, w->hooks.message_text, w->hooks.post_string, w->hooks.play_sound};
}

// The red flash follows every drop in the character's health.
void play_hit_flash(PlayWorld *w)
{
    if (!w->character) return;
    i32 health = w->character->health;
    if (w->health_seen && health < w->last_health) {
        u32 now = play_now(w);
        w->hit_time = now ? now : 1;
    }
    w->last_health = health;
    w->health_seen = 1;
}

static constexpr u32 FLOOR_HARM_POINTS = 2;  // for each whole 50 ms

void play_floor_harm(PlayWorld *w, u32 points)
{
    Character *c = w->character;
    if (!c || points == 0) return;
    RngState *rng = w->rng ? w->rng : &w->spell_rng;
    i32 wp = std::max(10, c->attributes[ATTR_WILLPOWER] + c->bonuses[ATTR_WILLPOWER]);
    i32 chance = (wp - 50) / 2 + 40;
    // Each 50 ms on the floor rolls its own resistance (and, when it costs
    // health, its own chance of a cry) and the hundredths are kept, so that
    // the harm is the same at every frame length.
    bool female = w->catalog && w->catalog->female;
    i32 sound = 0;
    for (u32 k = 0; k < points && c->health > 0; k += FLOOR_HARM_POINTS) {
        i32 through = effect_resist_percent(ELEMENT_FIRE, c->effect_flags, c->low_tolerance, c->immune,
                                            c->critical_weakness, c->resists, chance, rng);
        u32 hundredths = w->floor_harm_rest + std::min(FLOOR_HARM_POINTS, points - k) * (u32)through;
        w->floor_harm_rest = hundredths % 100;
        i32 lost = (i32)(hundredths / 100);
        if (lost == 0) continue;
        if (lost >= c->health) {
            c->health = 0;  // the combat's death check follows in this frame
            return;
        }
        c->health -= lost;
        i32 cry = combat_hurt_cry(rng, female);
        if (cry) sound = cry;
    }
    if (sound == 0) return;
    if (w->hooks.play_hurt_cry) {
        w->hooks.play_hurt_cry(w->hooks.user, sound);
    } else if (w->hooks.play_sound && w->camera) {
        const f32 at[3] = {w->camera->x, w->camera->y, w->camera->z};
        w->hooks.play_sound(w->hooks.user, sound, 0, at);
    }
}

// The ending: with the captive freed and the player beamed, a blow of the
// blessed sword (base 3, magic 8011) at the last keeper in reach ends the
// game with the video of the player's sex.
static constexpr u16 ENDING_WEAPON_BASE = 3;
static constexpr i32 ENDING_WEAPON_MAGIC = 8011;

void play_ending_test(PlayWorld *w, const MonsterContext *ctx)
{
    MonsterSystem *m = w->monsters;
    bool attacked = m->player_attacked;
    m->player_attacked = 0;
    const LevelObjectState *o = &w->objects;
    if (!attacked || !w->beamed || !w->captive_at || !o->flat_talk_code || !w->items || !w->scene) return;
    i32 weapon = item_find_wielded_weapon(w->items);
    if (weapon < 0) return;
    const ItemDesc *d = &w->items->records[weapon].desc;
    if (d->base != ENDING_WEAPON_BASE || d->magic != ENDING_WEAPON_MAGIC) return;
    const LevelFile *level = &w->scene->level;
    for (u32 f = 0; f < level->flat_count; f++) {
        const char *code = o->flat_talk_code[f];
        if (code[0] != 'Z' || code[1] != 'Z' || code[2] != '1') continue;
        const f32 at[3] = {(f32)level->flats[f].pos[0], (f32)level->flats[f].pos[1], (f32)level->flats[f].pos[2]};
        if (!combat_monster_in_reach(ctx, at)) continue;
        bool female = w->catalog && w->catalog->female;
        play_request_video(w, female ? "VIDEOS/FEMALE.SMK" : "VIDEOS/MALE.SMK", -1, 0);
        return;
    }
}

void play_combat_step(PlayWorld *w, const PlayInput *in, u32 ms)
{
    MonsterSystem *m = w->monsters;
    if (!m) return;
    MonsterContext ctx;
    play_monster_context(w, &ctx);
    if (combat_frame(m, &ctx, in->swing_weapon != 0, ms) || w->floor_items_changed) {
        w->floor_items_changed = 0;
        play_floor_items_rebuild(w);
    }
    play_ending_test(w, &ctx);
    // A monster that asked to talk this frame starts its conversation.
    if (m->talk_request >= 0) {
        u32 speaker = (u32)m->talk_request;
        m->talk_request = -1;
        play_talk_start(w, THING_MONSTER, speaker);
    }
    if (m->death_time && !w->dead) {
        w->dead = 1;
        w->death_time = m->death_time;
    }
}

u32 play_weapon_models(PlayWorld *w, RenderModel *out, u32 max)
{
    if (!w->monsters || !w->level_ready || w->weapon_model_first < 0 || !w->scene || w->scene->first_item_object < 0)
        return 0;
    MonsterContext ctx;
    play_monster_context(w, &ctx);
    ObjectPlacement placements[WEAPON_MODELS_MAX];
    i32 kinds[WEAPON_MODELS_MAX];
    u32 weapons = 0;
    u32 n = combat_weapon_pose(w->monsters, &ctx, placements, kinds, &weapons);
    u32 written = 0;
    for (u32 i = 0; i < n && written < max; i++) {
        i32 number = kinds[i] == ARROW_KIND ? w->arrow_model : w->weapon_model_first + kinds[i];
        if (number < 0 || number >= w->scene->item_object_count) continue;
        RenderModel *r = &out[written++];
        r->object = (u32)(w->scene->first_item_object + number);
        r->placement = placements[i];
        f32 scale = w->item_model_scales ? w->item_model_scales[number] : 1.0f;
        if (scale > 0)
            for (f32 &v : r->placement.rotation.m) v *= scale;
        // The weapon in hand is drawn over everything; flying arrows are
        // part of the world.
        r->on_top = i < weapons;
    }
    return written;
}
