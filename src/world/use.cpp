/*
 * Carries out what the player's Use key does and what follows from it. player_use casts a ray from
 * the camera; a floor item on it opens the inventory, otherwise the object hit goes through the
 * stage's special logic, its controller, restore pool, text and talk, and last its door, platform
 * or contents. Videos and level changes are not run here but left in the world's one
 * PendingTransition, which play_transition_take hands over. Whatever moves the body must also
 * bring the camera along.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/strings.h"
#include "world/play.h"

static constexpr f32 TWO_PI = 6.2831855f;

// Called after the body is set somewhere new, so that the view and the next Use ray start from the
// new place.
static void camera_to_eye(PlayWorld *w)
{
    f32 eye[3];
    body_eye(&w->body, eye);
    w->camera->x = eye[0];
    w->camera->y = eye[1];
    w->camera->z = eye[2];
}

// Gives an empty string instead of null for a bad object, model index or missing name, so callers
// can compare the result straight away.
static const char *model_name_of(const LevelFile *level, i32 object)
{
    if (object < 0 || (u32)object >= level->object_count) return "";
    u32 m = level->objects[object].model_index;
    return m < level->model_name_count && level->model_names[m] ? level->model_names[m] : "";
}

// There is only one slot: a request made before the last one was taken replaces it.
void play_request_video(PlayWorld *w, const char *path, i32 caption, u8 wait_for_key)
{
    PendingTransition *t = &w->transition;
    t->kind = TRANSITION_VIDEO;
    snprintf(t->video_path, sizeof t->video_path, "%s", path);
    t->caption = caption;
    t->wait_for_key = wait_for_key;
}

bool play_transition_take(PlayWorld *w, PendingTransition *out)
{
    *out = w->transition;
    // Only the kind is cleared. The other fields keep old values, so they mean something only for
    // the kind they were set with.
    w->transition.kind = TRANSITION_NONE;
    return out->kind != TRANSITION_NONE;
}

void play_request_level(PlayWorld *w, const char *name, i32 arrival)
{
    PendingTransition *t = &w->transition;
    t->kind = TRANSITION_LEVEL;
    snprintf(t->level_name, sizeof t->level_name, "%s", name);
    t->arrival = arrival;
}

void play_object_activate(PlayWorld *w, i32 object, i32 code)
{
    if (object < 0) return;
    ControllerSet *cs = &w->controllers;
    i32 c = controller_find(cs, CONTROLLER_KIND_OBJECT, (u32)object);
    if (c < 0) return;
    const Controller *ctrl = &cs->controllers[c];
    u32 now = play_now(w);
    // Tested before the trigger below, while active still tells whether the beam was already
    // running; using a running beam does not start the trap again.
    if ((ctrl->action_count || ctrl->link_count) && !ctrl->active &&
        ascii_ncasecmp(model_name_of(&w->scene->level, object), BEAM_MODEL_PREFIX, 7) == 0) {
        // The beam carries only someone clad in the whole armour; anyone
        // else it holds fast, to die two seconds later.
        w->beamed = 1;
        // The story variables must be brought up to date with the inventory first, or "Armor"
        // would tell what was carried at some earlier time.
        story_vars_from_inventory(&w->story, w->catalog && w->catalog->female, play_story_has_item, w);
        if (!story_var_get(&w->story, "Armor")) {
            if (w->hooks.post_message) w->hooks.post_message(w->hooks.user, MESSAGE_BEAM_TRAP);
            w->captive_at = now + BEAM_TRAP_MS;
        }
    }
    // The controllers work on their own copy of the player's position. It goes in before the
    // trigger and is taken back only when player_moved is set.
    cs->player[0] = w->body.x;
    cs->player[1] = w->body.y;
    cs->player[2] = w->body.z;
    ControllerSounds sounds{};
    controller_trigger(cs, c, code, now, &sounds);
    for (u32 i = 0; i < sounds.count && i < CONTROLLER_SOUND_MAX; i++) {
        u32 k = sounds.controller[i];
        // The owner joins the controller tag with its index, which play_sound_source_position_cb
        // takes apart again to place the sound.
        if (k < cs->count && w->hooks.play_sound)
            w->hooks.play_sound(w->hooks.user, sounds.sound[i], OWNER_CONTROLLER | k, cs->controllers[k].position);
    }
    if (sounds.player_moved) {
        w->body.x = cs->player[0];
        w->body.y = cs->player[1];
        w->body.z = cs->player[2];
        // A fall under way must not go on at the new place.
        w->body.vertical_speed = 0;
        camera_to_eye(w);
    }
}

void play_object_restore_pool(PlayWorld *w, i32 object)
{
    const LevelObjectState *o = &w->objects;
    if (object < 0 || (u32)object >= w->scene->level.object_count || !o->pool_amount) return;
    u32 now = play_now(w);
    // An amount of 0 means the object is no pool; a time still ahead means it was drained and has
    // not refilled.
    if (o->pool_amount[object] == 0 || o->usable_again[object] > now) return;
    if (w->character) character_restore_percent(w->character, o->pool_kind[object] == 1, o->pool_amount[object]);
    o->usable_again[object] = now + RESTORE_POOL_MS;
    // The object vanishes while it refills. The waiting time is set even when there is no
    // character to restore.
    if (w->scene->renderer) render_show_object(w->scene->renderer, (u32)object, 0);
}

// Gives every level texture named as the stage counter's first picture the
// picture n; how many were changed. Nothing without a renderer.
static u32 counter_show(PlayWorld *w, i32 n, bool warn)
{
    const char *pictures[SPECIAL_COUNTER_MAX];
    u32 count = special_counter_textures(w->stage.level_number, pictures);
    if (n < 0 || (u32)n >= count || !w->scene->renderer) return 0;
    char image_name[32];
    snprintf(image_name, sizeof image_name, "%s.kvi", pictures[n]);
    const Image *image = w->resources ? res_get_image_first(w->resources, image_name) : nullptr;
    // The texture is looked up by the first picture's name whatever it shows at the moment, so the
    // counter can go from any picture to any other.
    u32 changed = image ? render_replace_texture(w->scene->renderer, pictures[0], image) : 0;
    if (!changed && warn) log_message(LOG_WARN, "no texture %s to show %s", pictures[0], image_name);
    return changed;
}

u32 special_counter_show(PlayWorld *w, i32 n)
{
    return counter_show(w, n, true);
}

void play_counter_restore(PlayWorld *w)
{
    // Progress 0 needs nothing, as the level's texture is already the first picture; progress 3
    // puts picture 3 back.
    if (w->stage.script_progress > 0) counter_show(w, w->stage.script_progress, false);
}

// The first move or rotate action of the controller's own that has run to
// its end, else the first among its links'.
static bool controller_reversed(const ControllerSet *cs, const Controller *c)
{
    for (u32 a = 0; a < c->action_count; a++) {
        const ControllerAction *act = &cs->actions[c->first_action + a];
        if ((act->op == CONTROLLER_OP_MOVE || act->op == CONTROLLER_OP_ROTATE) && act->reversed) return true;
    }
    // Follows links one step only, so controllers linked in a circle cannot loop here.
    for (u32 l = 0; l < c->link_count; l++) {
        u32 k = cs->links[c->first_link + l];
        if (k >= cs->count) continue;
        const Controller *lc = &cs->controllers[k];
        for (u32 a = 0; a < lc->action_count; a++) {
            const ControllerAction *act = &cs->actions[lc->first_action + a];
            if ((act->op == CONTROLLER_OP_MOVE || act->op == CONTROLLER_OP_ROTATE) && act->reversed) return true;
        }
    }
    return false;
}

static bool is_door_panel(const PlayWorld *w, const Controller *ctrl)
{
    return ctrl->kind == CONTROLLER_KIND_OBJECT &&
           ascii_ncasecmp(model_name_of(&w->scene->level, (i32)ctrl->index), "1doorpan", 8) == 0;
}

bool play_stage1_finale(const PlayWorld *w)
{
    if (w->stage.level_number != 1 || !w->stage.script_done) return false;
    // A level without panels must not pass for finished, so at least one has to exist before the
    // open ones are counted.
    bool panels = false;
    for (u32 c = 0; c < w->controllers.count && !panels; c++) panels = is_door_panel(w, &w->controllers.controllers[c]);
    return panels && special_stage1_finished(&w->stage, play_door_panels_open(w));
}

u32 play_door_panels_open(const PlayWorld *w)
{
    const ControllerSet *cs = &w->controllers;
    u32 n = 0;
    for (u32 c = 0; c < cs->count; c++) {
        const Controller *ctrl = &cs->controllers[c];
        // A panel counts as open once its own or a linked move or rotation has run to its end; one
        // still moving does not.
        if (is_door_panel(w, ctrl) && controller_reversed(cs, ctrl)) n++;
    }
    return n;
}

// Unknown kinds and indices out of range do nothing. An object also loses its collision, or it
// would go on blocking the way unseen; a monster is only marked.
void play_thing_remove(PlayWorld *w, u32 kind, u32 index)
{
    LevelScene *s = w->scene;
    if (kind == THING_OBJECT && index < s->level.object_count) {
        if (s->renderer) render_show_object(s->renderer, index, 0);
        collision_object_disable(&w->collision, (i32)index);
        if (w->objects.gone) w->objects.gone[index] = 1;
    } else if (kind == THING_FLAT && index < s->level.flat_count) {
        if (s->renderer) render_show_level_sprite(s->renderer, index, 0);
        if (w->objects.flat_gone) w->objects.flat_gone[index] = 1;
    } else if (kind == THING_MONSTER && w->monsters && index < w->monsters->count) {
        w->monsters->monsters[index].removed = 1;
    }
}

void play_thing_position(const PlayWorld *w, u32 kind, u32 index, f32 out[3])
{
    const LevelFile *level = &w->scene->level;
    const i32 *pos = nullptr;
    if (kind == THING_OBJECT && index < level->object_count) pos = level->objects[index].pos;
    if (kind == THING_FLAT && index < level->flat_count) pos = level->flats[index].pos;
    if (kind == THING_MONSTER && w->monsters && index < w->monsters->count) {
        const Body *b = &w->monsters->monsters[index].body;
        out[0] = b->x;
        out[1] = b->y;
        out[2] = b->z;
        return;
    }
    if (pos) {
        for (int k = 0; k < 3; k++) out[k] = (f32)pos[k];
    } else {
        // Anything without a place of its own, or with a bad index, is put at the player's
        // position, so out is always filled.
        out[0] = w->body.x;
        out[1] = w->body.y;
        out[2] = w->body.z;
    }
}

void play_platform_leave(PlayWorld *w)
{
    if (w->riding < 0 || (u32)w->riding >= w->platform_count) {
        w->riding = -1;
        return;
    }
    Platform *p = &w->platforms[w->riding];
    w->riding = -1;
    // Boarding turned the platform's collision off, and it may have travelled since, so it is
    // turned on again and moved to where the platform now stands. The address of x stands for all
    // three coordinates, so y and z must directly follow it in Platform.
    collision_object_enable(&w->collision, p->object);
    collision_object_set_transform(&w->collision, p->object, &p->x, p->angles);
    if (p->kind == PLATFORM_BALLOON) p->idle_since = play_now(w);
}

// A lever or button named so is worked when its controller (or one it
// starts) has run to its end and waits to run back.
static bool object_worked(void *user, const char *name)
{
    const PlayWorld *w = (const PlayWorld *)user;
    const ControllerSet *cs = &w->controllers;
    // Only the length of name is compared, so "lever" would also match "lever2", and one worked
    // object among the matches is enough.
    u64 n = strlen(name);
    for (u32 c = 0; c < cs->count; c++) {
        const Controller *ctrl = &cs->controllers[c];
        if (ctrl->kind != CONTROLLER_KIND_OBJECT) continue;
        if (ascii_ncasecmp(model_name_of(&w->scene->level, (i32)ctrl->index), name, n) != 0) continue;
        if (controller_reversed(cs, ctrl)) return true;
    }
    return false;
}

static i32 platform_of(const PlayWorld *w, i32 object)
{
    for (u32 i = 0; i < w->platform_count; i++)
        if (w->platforms[i].object == object) return (i32)i;
    return -1;
}

static void board_or_leave(PlayWorld *w, i32 p)
{
    // While riding, using any platform means getting off, whichever one was hit.
    if (w->riding >= 0) {
        play_platform_leave(w);
        return;
    }
    Platform *pl = &w->platforms[p];
    w->riding = p;
    Body *b = &w->body;
    b->x = pl->x;
    b->y = pl->y;
    b->z = pl->z;
    // The boat moves along (2047 - heading) in 2048ths, so the view takes
    // that same angle: the player looks where the boat goes.
    if (pl->kind == PLATFORM_BOAT) w->camera->yaw = (2047.0f - pl->heading) * TWO_PI / 2048.0f;
    // Swimming, a jump, a charge or a fall begun before boarding must not carry on during the
    // ride.
    b->swimming = 0;
    b->in_jump = 0;
    b->charging = 0;
    b->vertical_speed = 0;
    collision_object_disable(&w->collision, pl->object);
    camera_to_eye(w);
}

// A door target names a level without its extension; one that carries it
// already is taken as it is.
static void door_level_name(const char *target, char *out, u64 size)
{
    // The length test keeps the comparison from starting before the beginning of a short name.
    u64 n = strlen(target);
    if (n >= 4 && ascii_casecmp(target + n - 4, ".kv6") == 0)
        snprintf(out, size, "%s", target);
    else
        snprintf(out, size, "%s.kv6", target);
}

void player_use(PlayWorld *w)
{
    if (!w->level_ready) return;
    const Camera *cam = w->camera;
    LevelScene *s = w->scene;
    // Yaw 0 and pitch 0 look along +z, and a positive pitch looks towards smaller y.
    f32 dir[3] = {sinf(cam->yaw) * cosf(cam->pitch), -sinf(cam->pitch), cosf(cam->yaw) * cosf(cam->pitch)};
    f32 start[3] = {cam->x, cam->y, cam->z};
    f32 end[3] = {cam->x + dir[0] * USE_REACH, cam->y + dir[1] * USE_REACH, cam->z + dir[2] * USE_REACH};
    f32 fraction = 1;
    i32 object = -1;
    if (!collision_line_of_sight(&w->collision, start, end, &fraction, &object)) {
        object = -1;
        fraction = 1;
    }
    // The ray for items ends where the sight line met something, so an item behind a wall cannot
    // be reached: a fraction of 0.25 leaves a quarter of USE_REACH.
    f32 reach = USE_REACH * fraction;
    i32 item = play_floor_item_on_ray(w, start, dir, &reach);
    if (item >= 0) {
        const ItemRecord *r = &w->items->records[item];
        if (w->hooks.open_inventory)
            w->hooks.open_inventory(w->hooks.user, (u64)r->location_kind | ((u64)r->location_value << 32), item);
        return;
    }
    if (object < 0 || (u32)object >= s->level.object_count) return;

    LevelObjectState *o = &w->objects;
    SpecialItems items = play_special_items(w);
    SpecialUseResult r{};
    // Runs before anything else because it decides whether the object is still locked; the steps
    // below go by its answer and not by the old flag.
    special_use_object(&r, &w->stage, &items, model_name_of(&s->level, object), o->locked[object], object_worked, w);
    for (i32 i = 0; i < r.message_count && i < 2; i++)
        if (w->hooks.post_message) w->hooks.post_message(w->hooks.user, r.messages[i]);
    if (r.counter_state >= 0) special_counter_show(w, r.counter_state);
    o->locked[object] = r.locked;

    // Comes after the special logic, which is given the stage state to change. When the finale is
    // due, this use only asks for the video and the object itself is not worked.
    if (play_stage1_finale(w)) {
        play_request_video(w, "VIDEOS/ANCHORS.SMK", -1, 1);
        return;
    }
    // use_trigger lets a locked object's controller run although the lock still keeps its door
    // shut below.
    if (r.use_trigger || !r.locked) play_object_activate(w, object, CONTROLLER_OP_USE);
    play_object_restore_pool(w, object);
    i32 text = o->text_id[object];
    if (text >= 0 && text <= 65534 && w->hooks.post_text) w->hooks.post_text(w->hooks.user, text);
    if (o->talk_code[object][0] && !o->gone[object]) play_talk_start(w, THING_OBJECT, (u32)object);

    // A locked object, or one with no door target, cannot lead anywhere, so it is tried as a
    // platform and then as a container.
    if (r.locked || o->door_level[object][0] == 0) {
        i32 p = platform_of(w, object);
        if (p >= 0) board_or_leave(w, p);
        else play_object_open_items(w, object);
        return;
    }
    i32 arrival = o->door_arrival[object];
    // A marker with the door's arrival number in this level means the door stays within it: the
    // player is moved there and no level is loaded. A negative arrival skips the search.
    for (u32 i = 0; i < s->level.flat_count && arrival >= 0; i++) {
        if (o->flat_arrival[i] != arrival) continue;
        w->body.x = (f32)s->level.flats[i].pos[0];
        w->body.y = (f32)s->level.flats[i].pos[1];
        w->body.z = (f32)s->level.flats[i].pos[2];
        w->body.vertical_speed = 0;
        camera_to_eye(w);
        return;
    }
    char name[32];
    door_level_name(o->door_level[object], name, sizeof name);
    // The arrival number goes along with the request, since no marker here matched it.
    play_request_level(w, name, arrival);
}

u8 play_sound_source_position_cb(void *world, u32 owner, f32 position[3])
{
    const PlayWorld *w = (const PlayWorld *)world;
    if (w == nullptr || position == nullptr) return 0;
    // The owner's low bits are the index and the rest tells what kind of thing it is. The index is
    // checked against the present controllers, because a sound's owner may no longer exist; 0
    // tells the caller that position was not set.
    u32 index = owner & OWNER_INDEX_MASK;
    if ((owner & ~OWNER_INDEX_MASK) == OWNER_CONTROLLER && index < w->controllers.count) {
        for (int k = 0; k < 3; k++) position[k] = w->controllers.controllers[index].position[k];
        return 1;
    }
    // A monster's growls, blows and pain go where it goes, while it lasts.
    if ((owner & ~OWNER_INDEX_MASK) == MONSTER_OWNER && w->monsters)
        return monsters_owner_position(w->monsters, owner, position);
    return 0;
}
