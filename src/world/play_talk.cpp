// Starting conversations from play: which speaker a talking thing is, and
// the talking flat the player looks at. The talk itself runs in the front
// end's dialogue, reached through the start_talk hook.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/strings.h"
#include "gamedata/gx_messages.h"
#include "world/play.h"

static constexpr f32 TALK_RAY_LENGTH = 2048.0f;
static constexpr f32 TALK_FLAT_RAISE = 64.0f;       // a flat is aimed at this far above its position
static constexpr f32 TALK_FLAT_RADIUS_SQ = 1600.0f;  // horizontal distance from the ray, squared
static constexpr f32 TALK_FLAT_HALF_HEIGHT = 96.0f;
static constexpr f32 MONSTER_TALK_REACH = 384.0f;
static constexpr f32 MONSTER_AIM_RAISE = 25.0f;
static constexpr f32 MONSTER_AIM_RADIUS_SQ = 1024.0f;

// Turns a thing into a talk code and speaker id, then lets talk_speaker_find decide whether there
// is a talk to start. An unknown kind, an index out of range or a speaker not found ends here
// silently.
void play_talk_start(PlayWorld *w, u32 kind, u32 index)
{
    const LevelFile *level = &w->scene->level;
    const LevelObjectState *o = &w->objects;
    const char *code = nullptr;
    i32 speaker_id = 0;
    i32 creature = -1;
    if (kind == THING_OBJECT && index < level->object_count && o->talk_code) {
        code = o->talk_code[index];
        speaker_id = level->objects[index].id;
    } else if (kind == THING_FLAT && index < level->flat_count && o->flat_talk_code) {
        code = o->flat_talk_code[index];
        speaker_id = level->flats[index].id;
    } else if (kind == THING_MONSTER && w->monsters && index < w->monsters->count) {
        // A monster speaks through its spawn point's talk data, else through
        // its creature code in the stage's variant.
        const MonsterSystem *ms = w->monsters;
        const Monster *m = &ms->monsters[index];
        creature = (i32)m->kind;
        code = "";
        // This id stands only while the monster has no valid spawn point. Otherwise it gives way
        // to the id of the flat the point names, or to 0 when that flat index is out of range.
        speaker_id = (i32)(SPAWN_NO_KIND + index);
        if (m->spawn_point >= 0 && (u32)m->spawn_point < ms->spawn_count) {
            const SpawnPoint *sp = &ms->spawn_points[m->spawn_point];
            code = sp->talk_code;
            speaker_id = sp->flat < level->flat_count ? level->flats[sp->flat].id : 0;
        }
    } else {
        return;
    }
    u32 stage = w->campaign_entry ? levels_txt_music_section(w->campaign_entry) : 1;
    TalkSpeaker speaker;
    if (!talk_speaker_find(&w->talk_codes, code, creature, stage, &speaker)) return;
    if (w->hooks.start_talk) w->hooks.start_talk(w->hooks.user, &speaker, speaker_id, kind, index);
}

// Finds the nearest talking flat along the camera's view and returns its index, or -1 with a
// distance of 0. The distance runs along the view ray, which ends at the first obstacle, so flats
// behind a wall are not found.
i32 play_talk_flat_on_ray(const PlayWorld *w, f32 *distance)
{
    const LevelFile *level = &w->scene->level;
    const LevelObjectState *o = &w->objects;
    *distance = 0;
    if (!o->flat_talk_code || !o->flat_gone) return -1;
    const Camera *cam = w->camera;
    // A unit vector: yaw 0 looks along +z, and the sine of the pitch is negated because y grows
    // downward, so a positive pitch looks up.
    f32 dir[3] = {sinf(cam->yaw) * cosf(cam->pitch), -sinf(cam->pitch), cosf(cam->yaw) * cosf(cam->pitch)};
    f32 start[3] = {cam->x, cam->y, cam->z};
    f32 end[3] = {cam->x + dir[0] * TALK_RAY_LENGTH, cam->y + dir[1] * TALK_RAY_LENGTH,
                  cam->z + dir[2] * TALK_RAY_LENGTH};
    f32 fraction = 1;
    i32 object = -1;
    f32 length = TALK_RAY_LENGTH;
    if (collision_line_of_sight((CollisionWorld *)&w->collision, start, end, &fraction, &object))
        length = TALK_RAY_LENGTH * fraction;
    i32 best = -1;
    f32 best_t = 0;
    for (u32 i = 0; i < level->flat_count; i++) {
        if (!o->flat_talk_code[i][0] || o->flat_gone[i]) continue;
        const char *image = level->flats[i].image_name ? level->flats[i].image_name : "";
        if (ascii_ncasecmp(image, "monster", 7) == 0) continue;
        const i32 *p = level->flats[i].pos;
        f32 v[3] = {(f32)p[0] - cam->x, (f32)p[1] - TALK_FLAT_RAISE - cam->y, (f32)p[2] - cam->z};
        f32 t = v[0] * dir[0] + v[1] * dir[1] + v[2] * dir[2];
        if (t <= 0 || t >= length) continue;
        f32 along = v[0] * dir[0] + v[2] * dir[2];
        // The squared sideways distance. With a level view, a flat 300 ahead and 30 aside gives
        // 90900 - 90000 = 900 and passes; one 50 aside gives 2500 and fails.
        if (v[0] * v[0] + v[2] * v[2] - along * along > TALK_FLAT_RADIUS_SQ) continue;
        if (fabsf(v[1] - dir[1] * t) >= TALK_FLAT_HALF_HEIGHT) continue;
        if (best < 0 || t < best_t) {
            best = (i32)i;
            best_t = t;
        }
    }
    *distance = best_t;
    return best;
}

// The controller set holds its own copy of the player's position, so the body's is written in
// before the trigger and read back only if the trigger moved the player.
void play_controller_use(PlayWorld *w, i32 c)
{
    ControllerSet *cs = &w->controllers;
    if (c < 0 || (u32)c >= cs->count) return;
    cs->player[0] = w->body.x;
    cs->player[1] = w->body.y;
    cs->player[2] = w->body.z;
    ControllerSounds sounds{};
    controller_trigger(cs, c, CONTROLLER_OP_USE, play_now(w), &sounds);
    for (u32 i = 0; i < sounds.count && i < CONTROLLER_SOUND_MAX; i++) {
        u32 k = sounds.controller[i];
        if (k < cs->count && w->hooks.play_sound)
            w->hooks.play_sound(w->hooks.user, sounds.sound[i], OWNER_CONTROLLER | k, cs->controllers[k].position);
    }
    if (sounds.player_moved) {
        w->body.x = cs->player[0];
        w->body.y = cs->player[1];
        w->body.z = cs->player[2];
        // Clearing the speed keeps a fall from going on at the new place. The camera is not moved
        // here; it catches up in the next tick's walking step.
        w->body.vertical_speed = 0;
    }
}

bool play_use_talking_flat(PlayWorld *w)
{
    f32 t = 0;
    i32 flat = play_talk_flat_on_ray(w, &t);
    if (flat < 0) return false;
    // A flat too far away still uses up the key press: true means that one was looked at, not that
    // a talk began.
    if (t > USE_REACH) {
        if (w->hooks.post_message) w->hooks.post_message(w->hooks.user, MESSAGE_TOO_FAR);
        return true;
    }
    i32 c = controller_find(&w->controllers, CONTROLLER_KIND_FLAT, (u32)flat);
    if (c >= 0) play_controller_use(w, c);
    play_talk_start(w, THING_FLAT, (u32)flat);
    return true;
}

// Returns the nearest live monster close to the view ray, or -1. On a miss, out holds the distance
// to the obstacle, or the whole range if the ray met none; play_aimed_attack tells a wall from
// empty air by that.
i32 play_pick_monster_on_ray(const PlayWorld *w, f32 distance, f32 *out)
{
    *out = distance;
    const MonsterSystem *ms = w->monsters;
    if (!ms) return -1;
    f32 eye[3];
    body_eye(&w->body, eye);
    const Camera *cam = w->camera;
    f32 yaw = cam ? cam->yaw : w->body.yaw, pitch = cam ? cam->pitch : w->body.pitch;
    f32 dir[3] = {sinf(yaw) * cosf(pitch), -sinf(pitch), cosf(yaw) * cosf(pitch)};
    f32 end[3] = {eye[0] + dir[0] * distance, eye[1] + dir[1] * distance, eye[2] + dir[2] * distance};
    f32 fraction = 1;
    i32 object = -1;
    if (collision_line_of_sight(&w->collision, eye, end, &fraction, &object)) distance *= fraction;
    i32 best = -1;
    for (u32 i = 0; i < ms->count; i++) {
        const Monster *m = &ms->monsters[i];
        if (m->dead || m->removed) continue;
        f32 v[3] = {m->body.x - eye[0], m->body.y - MONSTER_AIM_RAISE - eye[1], m->body.z - eye[2]};
        f32 f = v[0] * dir[0] + v[1] * dir[1] + v[2] * dir[2];
        // Because distance shrinks to each monster accepted, this test also makes the nearest one
        // win.
        if (f <= 0 || f >= distance) continue;
        // The monster stands as a column from 25 above its feet to its
        // height, so one straight ahead is found from the player's eye,
        // which stands higher than 32 units above that first point.
        f32 ray_y = eye[1] + dir[1] * f;
        // With y downward the top is the smaller number. For feet at 0 and height 70 the column
        // runs from -70 to -25, and a ray passing at -10 is 15 units off. The max keeps a monster
        // shorter than 25 from turning the column upside down.
        f32 top = m->body.y - std::max(m->body.height, MONSTER_AIM_RAISE), low = m->body.y - MONSTER_AIM_RAISE;
        f32 y = ray_y < top ? top : ray_y > low ? low : ray_y;
        f32 px = eye[0] + dir[0] * f - m->body.x, py = ray_y - y, pz = eye[2] + dir[2] * f - m->body.z;
        f32 d2 = px * px + py * py + pz * pz;
        if (d2 > MONSTER_AIM_RADIUS_SQ) continue;
        best = (i32)i;
        distance = f;
    }
    *out = distance;
    return best;
}

// Returns 1 when a pending spell has taken the key press, 0 when the caller should go on with it.
// A spell not cast by touch takes the press without being released here. A touch spell goes to the
// monster in reach, is lost on a wall, and stays pending when there is only air.
int play_aimed_attack(PlayWorld *w, f32 reach)
{
    if (!w->monsters || !w->character || w->dead || !w->effects.has_pending) return 0;
    if (w->effects.pending.spell.delivery != DELIVERY_TOUCH) return 1;
    f32 d = 0;
    i32 m = play_pick_monster_on_ray(w, reach, &d);
    MonsterContext ctx;
    play_monster_context(w, &ctx);
    CombatMessages messages{};
    CombatEvents events{};
    if (m >= 0) {
        combat_effect_release_touch(w->monsters, &ctx, m, &messages, &events);
    } else if (d < reach) {
        w->effects.has_pending = 0;  // spent on the wall
    } else {
        return 0;
    }
    combat_run_messages(w->monsters, &ctx, &messages);
    bool dropped = false;
    combat_run_events(w->monsters, &ctx, &events, &dropped);
    return 1;
}

bool play_use_thing(PlayWorld *w)
{
    if (play_aimed_attack(w, USE_REACH)) return true;
    f32 dm = 0, t = 0;
    i32 m = play_pick_monster_on_ray(w, TALK_RAY_LENGTH, &dm);
    i32 flat = play_talk_flat_on_ray(w, &t);
    // The nearer of the two answers, the monster on a tie. When the flat wins,
    // play_use_talking_flat casts its ray again and finds the same one.
    if (m >= 0 && (flat < 0 || dm <= t)) {
        if (dm <= MONSTER_TALK_REACH) play_talk_start(w, THING_MONSTER, (u32)m);
        else if (w->hooks.post_message) w->hooks.post_message(w->hooks.user, MESSAGE_TOO_FAR);
        return true;
    }
    return play_use_talking_flat(w);
}

// A negative variant accepts any item of that base name, and letter case is ignored. Missing
// items, tables or name answer false.
bool play_story_has_item(void *world, const char *base_name, i32 variant)
{
    const PlayWorld *w = (const PlayWorld *)world;
    if (!w || !w->items || !w->catalog || !w->catalog->tables || !base_name) return false;
    const ItemTables *t = w->catalog->tables;
    for (u32 i = 0; i < w->items->count; i++) {
        const ItemRecord *r = &w->items->records[i];
        if (r->desc.base >= GX_ITEM_TYPES || ascii_casecmp(t->item_types[r->desc.base].name, base_name) != 0) continue;
        if (variant >= 0 && r->desc.magic != variant) continue;
        ItemLocationKind kind;
        u32 value;
        if (item_location_resolve(w->items, i, &kind, &value) && kind == ITEM_LOC_CARRIED) return true;
    }
    return false;
}
