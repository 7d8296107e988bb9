/*
 * Advances the loaded level by one frame. The tick turns the camera from the input, then moves the
 * body in one of three ways (sinking when dead, free flight, walking), and after that runs what
 * depends on where the body ended up: platforms, breath, fog, controllers, combat, spells and
 * timed departures. Body and camera share one viewpoint: walking takes its direction from the
 * camera and gives the eye position back, so a step that moves the body must place the camera
 * again. Rates use the frame's length, deadlines use play_now, and y grows downward.
 */
#include <cmath>
#include <cstring>

#include "world/levelup.h"
#include "world/play.h"

static constexpr f32 TWO_PI = 6.2831855f;
static constexpr f32 FLY_SPEED = 400.0f;
static constexpr f32 FLY_SPEED_FAST = 1600.0f;
static constexpr f32 DEAD_EYE_SINK = 120.0f;  // units a second
static constexpr f32 DEAD_EYE_HEIGHT = 16.0f;
static constexpr f32 FLOOR_PROBE_ABOVE = 32.0f;
static constexpr f32 FLOOR_PROBE_BELOW = 200.0f;
static constexpr u32 SLOW_TICK_MS = 5000;
static constexpr i32 SIGIL_HURT = 30;
static constexpr u32 EFFECT_FLAG_SLOW_FALL = 0x100;
static constexpr u32 EFFECT_FLAG_JUMP_BOOST = 0x400000;
// 128 units, squared.
static constexpr f32 SLOW_TICK_MOVE_SQ = 16384.0f;
static constexpr u32 BALLOON_IDLE_MS = 19999;
static constexpr f32 BALLOON_SPEED = 150.0f;
static constexpr f32 BALLOON_CEILING = 3000.0f;
static constexpr f32 BALLOON_LANDING = 30.0f;
static constexpr f32 UNDERWATER_FOG_START = 24.0f;
static constexpr f32 UNDERWATER_FOG_END = 3072.0f;
static constexpr i32 STAGE_DEPTH_LIMITED = 5;
static constexpr f32 STAGE_DEPTH_LIMIT = 256.0f;
// The bar counts half seconds, so 250499 / 500 makes 500 the longest bar shown; anything above is
// hidden as 0.
static constexpr u32 BREATH_BAR_LIMIT_MS = 250499;

// Copies the position only; the camera's yaw and pitch are the source of the body's, not the other
// way round.
static void camera_to_eye(PlayWorld *w)
{
    f32 eye[3];
    body_eye(&w->body, eye);
    w->camera->x = eye[0];
    w->camera->y = eye[1];
    w->camera->z = eye[2];
}

static f32 clampf(f32 v, f32 lo, f32 hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

static void play_sound_at(PlayWorld *w, i32 sound, u32 owner, const f32 position[3])
{
    if (w->hooks.play_sound) w->hooks.play_sound(w->hooks.user, sound, owner, position);
}

static void post_message(PlayWorld *w, i32 message)
{
    if (w->hooks.post_message) w->hooks.post_message(w->hooks.user, message);
}

static void place_object(PlayWorld *w, i32 object, const f32 position[3], const i32 angles[3], bool collide)
{
    if (w->scene->renderer) render_set_object_transform(w->scene->renderer, (u32)object, position, angles);
    if (collide) collision_object_set_transform(&w->collision, object, position, angles);
}

// The texture name under the feet, "" when nothing is there.
static const char *floor_texture(const PlayWorld *w)
{
    // Starting above the feet still finds a floor that the feet touch or have sunk into a little.
    f32 start[3] = {w->body.x, w->body.y - FLOOR_PROBE_ABOVE, w->body.z};
    f32 end[3] = {w->body.x, w->body.y + FLOOR_PROBE_BELOW, w->body.z};
    f32 fraction;
    i32 object, tag;
    if (!collision_floor_probe(&w->collision, start, end, &fraction, &object, &tag)) return "";
    const LevelMesh *mesh = &w->scene->mesh;
    // The probe's tag serves as an index into the mesh's materials, so one out of range counts as
    // no floor.
    if (tag < 0 || (u32)tag >= mesh->material_count) return "";
    return mesh->materials[tag].name;
}

// Returns the air left in half seconds and keeps its state in since. Above water since follows
// now, so on diving it marks when the head went under; a time in the future means water breathing,
// and the countdown starts only once that time has passed. With 20 s of air, since 1000 and now
// 11000, 10000 ms are left and the bar is 20.
u32 play_breath_bar(u32 air_s, u32 now, u8 under_water, u32 *since, u8 *drowned)
{
    *drowned = 0;
    i64 air_ms = (i64)air_s * 1000;
    // Signed 64-bit copies let the times be compared and subtracted without wrapping.
    i64 t = now, w = *since;
    u32 bar;
    if (!under_water) {
        // A future time must be left alone here, or surfacing would cancel the water breathing.
        if (t < w) {
            bar = air_s * 2;  // water breathing still in force
        } else {
            *since = now;
            bar = 0;
        }
    } else if (w < t) {
        i64 left = air_ms - (t - w);
        // Drowning comes at 499 ms, just before the bar would round down to 0; at 500 ms it still
        // shows 1.
        if (left <= 499) {
            *drowned = 1;
            return 0;
        }
        bar = (u32)(left / 500);
        air_ms = left;
    } else {
        bar = air_s * 2;
    }
    if (air_ms > BREATH_BAR_LIMIT_MS) bar = 0;
    return bar;
}

// Runs one step on foot, swimming or riding: it gathers the input and the character's stats, lets
// body_move do the movement, then acts on the result. The later parts read the body's new position
// and ground, so they must stay after the move.
static void walking(PlayWorld *w, const PlayInput *in, u32 ms, f32 sec, f32 r)
{
    Body *b = &w->body;
    Camera *cam = w->camera;
    LevelScene *s = w->scene;
    if (!in->special_moves) w->duck_latch = 0;

    Platform *ridden = w->riding >= 0 && (u32)w->riding < w->platform_count ? &w->platforms[w->riding] : nullptr;
    f32 side = (f32)in->right - (f32)in->left;
    f32 boat_turn = 0;
    // The side keys steer a boat at half the turn rate, turning view and boat together. A heading
    // has 2048 units to the turn and runs against the yaw: a quarter turn of the view takes 512
    // off it.
    if (ridden && ridden->kind == PLATFORM_BOAT && side != 0) {
        boat_turn = r * side * 0.5f * sec;
        cam->yaw += boat_turn;
        ridden->heading -= 2048.0f * boat_turn / TWO_PI;
    }

    f32 cursor[3] = {0, 0, 0};
    if (in->cursor_active) {
        // The speed used here is the one set in the previous step, since mover_stats is refreshed
        // further down.
        body_cursor_motion(cursor, in->cursor_zone, in->cursor_factor, w->mover_stats.speed,
                           in->cursor_turn_setting);
        // In the air the cursor does not turn the view.
        if (b->on_ground || ridden || b->swimming) cam->yaw += cursor[0] * sec;
    }

    MoveInput mi{};
    mi.forward = (f32)in->forward - (f32)in->backward;
    mi.strafe = side;
    mi.jump = in->jump;
    mi.duck = w->duck_latch || in->duck;
    mi.sneak = w->sneak;
    const Character *ch = w->character;
    if (ch) {
        mi.fast = ch->athleticism;
        mi.jump_boost = (ch->effect_flags & EFFECT_FLAG_JUMP_BOOST) != 0;
        mi.slow_fall = (ch->effect_flags & EFFECT_FLAG_SLOW_FALL) != 0;
        i32 strength = ch->attributes[ATTR_STRENGTH] + ch->bonuses[ATTR_STRENGTH];
        // The load matters only in water. With strength 50, carrying more than 150 burdens the
        // swimmer; strength below 10 counts as 10.
        if (b->swimming && w->items && w->catalog && w->catalog->tables)
            mi.burdened = item_carried_weight(w->items, w->catalog) > 3 * (strength > 10 ? strength : 10);
    }
    mi.rise = in->move_up;
    mi.sink = in->move_down;
    mi.water = s->has_water;
    mi.water_level = s->water_height;
    mi.depth_limit = w->stage.level_number == STAGE_DEPTH_LIMITED ? STAGE_DEPTH_LIMIT : 0;
    mi.platform_kind = ridden ? ridden->kind : PLATFORM_NONE;
    // Turns the heading back into a yaw in radians: 2047 gives 0 and 1023 gives half a turn.
    mi.platform_heading = ridden ? (2047.0f - ridden->heading) * TWO_PI / 2048.0f : 0;
    mi.cursor_forward = cursor[1];
    mi.cursor_strafe = cursor[2];
    // The character's attributes (at least 10) and skills; with none each
    // stat is the floor the game gives it.
    i32 speed = ch ? ch->attributes[ATTR_SPEED] + ch->bonuses[ATTR_SPEED] : 10;
    i32 strength = ch ? ch->attributes[ATTR_STRENGTH] + ch->bonuses[ATTR_STRENGTH] : 10;
    w->mover_stats.speed = speed > 10 ? speed : 10;
    w->mover_stats.strength = strength > 10 ? strength : 10;
    w->mover_stats.jumping = ch ? ch->skills[SKILL_JUMPING] : 0;
    w->mover_stats.swimming = ch ? ch->skills[SKILL_SWIMMING] : 0;
    b->yaw = cam->yaw;
    b->pitch = cam->pitch;
    controller_ride(&w->controllers, b);
    // Taken after controller_ride, so that the barrier below judges and undoes only the step made
    // by body_move.
    f32 before_x = b->x, before_z = b->z;
    BodyMoveResult res{};
    body_move(b, &w->mover_stats, &w->collision, &mi, ms, &res);

    // A boat that could not move gives back its turn, on the view and the heading alike, so the
    // two stay in line.
    if (boat_turn != 0 && res.blocked) {
        cam->yaw -= boat_turn;
        ridden->heading += boat_turn * 2048.0f / TWO_PI;
    }

    if (res.splashed) {
        // The address of x is read as three floats, so x, y and z must stay adjacent in Camera.
        // The position is still the eye's from before the move.
        play_sound_at(w, SOUND_SPLASH, 0, &cam->x);
        if (mi.burdened) post_message(w, MESSAGE_BURDENED);
    }
    if (res.slow_fall_began) post_message(w, MESSAGE_SLOW_FALL);
    camera_to_eye(w);

    f32 eye[3];
    body_eye(b, eye);
    SpecialItems items = play_special_items(w);
    i32 barrier = -1;
    u8 hurt = 0;
    i32 near = special_sigil_near(w->specials, w->special_count, &items, eye, ++w->special_frame, &barrier, &hurt);
    // Result 2 opens the barrier, hiding its object and taking it out of collision. Result 1 makes
    // it hold the player back.
    if (near == 2 && barrier >= 0 && (u32)barrier < w->special_count) {
        i32 object = w->specials[barrier].object;
        if (s->renderer) render_show_object(s->renderer, (u32)object, 0);
        collision_object_disable(&w->collision, object);
    } else if (near == 1 && barrier >= 0 && (u32)barrier < w->special_count) {
        // The barrier holds back only a move toward it: a player inside its
        // reach can always walk away.
        const SpecialObject *sp = &w->specials[barrier];
        f32 bx = before_x - sp->x, bz = before_z - sp->z, ax = b->x - sp->x, az = b->z - sp->z;
        // Squared horizontal distances are enough: a step from 10 to 9 units gives 81 < 100 and is
        // undone, one from 10 to 11 stands. The height is not restored.
        if (ax * ax + az * az < bx * bx + bz * bz) {
            b->x = before_x;
            b->z = before_z;
        }
        // The hurt applies whether or not the step was undone, and health stops at 0 instead of
        // going negative.
        if (hurt && w->character) {
            Character *c = w->character;
            c->health = c->health < SIGIL_HURT ? 0 : c->health - SIGIL_HURT;
        }
        camera_to_eye(w);
    }

    if (b->on_ground && !w->dead && !b->swimming) {
        // The rests carry part-damage from tick to tick and are cleared only by standing on a
        // harmless floor; a jump leaves them as they are.
        if (floor_is_harmful(floor_texture(w))) {
            play_floor_harm(w, floor_damage_accumulate(&w->floor_damage_rest, ms));
        } else {
            w->floor_damage_rest = 0;
            w->floor_harm_rest = 0;
        }
        camera_to_eye(w);
    }

    if (res.jumped) {
        play_sound_at(w, SOUND_JUMP, 0, &cam->x);
        if (w->character) skill_practice(w->character, SKILL_JUMPING, 1);
    }

    if (s->jumper_object >= 0 && s->renderer) {
        f32 target[3];
        if (body_jump_target(b, target)) {
            // Half the clock in ms, wrapped at 2048, spins the marker once every 4096 ms.
            i32 angles[3] = {0, (i32)((play_now(w) >> 1) & 2047), 0};
            render_set_object_transform(s->renderer, (u32)s->jumper_object, target, angles);
            render_show_object(s->renderer, (u32)s->jumper_object, 1);
        } else {
            render_show_object(s->renderer, (u32)s->jumper_object, 0);
        }
    }

    // Acting only on a change of ground keeps an object from being triggered again each tick the
    // player stands on it.
    if (res.ground_changed && b->ground_object >= 0) {
        play_object_activate(w, b->ground_object, CONTROLLER_OP_TOUCH);
        play_object_restore_pool(w, b->ground_object);
    }
    if (res.touched_changed && b->touched_object >= 0) {
        play_object_activate(w, b->touched_object, CONTROLLER_OP_TOUCH_SIDE);
        play_object_restore_pool(w, b->touched_object);
    }

    if (b->on_ground && b->ground_object >= 0 && (u32)b->ground_object < s->level.object_count) {
        const LevelFile *level = &s->level;
        u32 m = level->objects[b->ground_object].model_index;
        StageEndInfo info{};
        info.model_name = m < level->model_name_count && level->model_names[m] ? level->model_names[m] : "";
        info.locked = w->objects.locked ? w->objects.locked[b->ground_object] : 0;
        info.floor_texture = floor_texture(w);
        info.open_panels = w->stage.level_number == 1 ? play_door_panels_open(w) : 0;
        // The finale is tested first, so its video and a stage jump are not both started by the
        // same step.
        if (play_stage1_finale(w))
            play_request_video(w, "VIDEOS/ANCHORS.SMK", -1, 1);
        else if (special_stage_end_reached(&w->stage, &info))
            w->transition.kind = TRANSITION_STAGE_JUMP;
    }
}

// Places each platform after the body has moved, so that a ridden one takes this tick's position.
// The others are drawn and given collision at their own place.
static void platforms_step(PlayWorld *w, u32 now)
{
    if (w->platform_count == 0) return;
    u32 b = now % 2000;
    // A boat rocks from -10 to 10 and back in two seconds: 0 ms gives -10, 1000 gives 10, 1050
    // gives 9 and 1999 gives -9.
    i32 roll = (i32)(b > 1049 ? 40 - b / 50 : b / 50) - 10;
    Body *body = &w->body;
    for (u32 i = 0; i < w->platform_count; i++) {
        Platform *p = &w->platforms[i];
        if (p->kind == PLATFORM_BOAT) {
            p->angles[0] = roll;
            p->angles[1] = (i32)lroundf(p->heading) & 2047;
        }
        if ((i32)i == w->riding) {
            p->x = body->x;
            p->y = body->y;
            p->z = body->z;
            place_object(w, p->object, &p->x, p->angles, false);
            // The ridden platform sits exactly at the body, so its collision is off to keep it
            // from blocking its own rider.
            collision_object_disable(&w->collision, p->object);
            continue;
        }
        if (p->kind == PLATFORM_BALLOON) {
            if (body->ground_object == p->object) {
                // Standing on the balloon restarts its idle time; it sets off for home only after
                // 20 seconds without that.
                p->idle_since = now;
            } else if (now - p->idle_since > BALLOON_IDLE_MS) {
                // Exact comparison works because the trip home assigns these very values.
                bool home = p->x == p->home_x && p->z == p->home_z;
                if (!home) {
                    // It climbs until it is 3000 units above the player, about 20 seconds from the
                    // player's height, and is then moved over its home and another 3000 up. From
                    // there it sinks, and the last 30 units are closed in one step.
                    if (body->y - p->y < BALLOON_CEILING) {
                        p->y -= BALLOON_SPEED * w->frame_s;
                    } else {
                        p->x = p->home_x;
                        p->z = p->home_z;
                        p->y -= BALLOON_CEILING;
                    }
                } else if (p->home_y - p->y >= BALLOON_LANDING) {
                    p->y += BALLOON_SPEED * w->frame_s;
                } else {
                    p->y = p->home_y;
                }
            }
        }
        place_object(w, p->object, &p->x, p->angles, true);
    }
}

// The underwater_fog flag marks the crossing: the water colour is copied once on going under, and
// the normal fog is put back once on coming up. Above water the settings are otherwise left alone.
static void fog_step(PlayWorld *w, const f32 eye[3])
{
    RenderSettings *rs = w->render_settings;
    if (!rs) return;
    bool under = w->scene->has_water && eye[1] > w->scene->water_height;
    if (under) {
        rs->fog_start = UNDERWATER_FOG_START;
        rs->fog_end = UNDERWATER_FOG_END;
        if (!w->underwater_fog) memcpy(rs->fog_color, w->fog_water, sizeof rs->fog_color);
        w->underwater_fog = 1;
    } else if (w->underwater_fog) {
        w->underwater_fog = 0;
        rs->fog_start = w->fog_normal.start;
        rs->fog_end = w->fog_normal.end;
        memcpy(rs->fog_color, w->fog_normal.color, sizeof rs->fog_color);
    }
}

void play_tick(PlayWorld *w, const PlayInput *in, f64 dt)
{
    if (!w->level_ready) return;
    Camera *cam = w->camera;
    Body *b = &w->body;
    LevelScene *s = w->scene;
    // Everything that moves at a rate takes the frame's real length; the
    // movement solver works in whole milliseconds, so the fraction left
    // over is carried into the next frame and no time is ever lost, at any
    // frame rate.
    f64 frame = dt < PLAY_MAX_FRAME_S ? (dt > 0 ? dt : 0) : PLAY_MAX_FRAME_S;
    // A 6.9 ms frame moves 6 ms and carries 0.9; the next adds up to 7.8, moves 7 and carries 0.8.
    // A negative frame counts as 0.
    f64 carried = w->move_rest_ms + frame * 1000.0;
    u32 ms = (u32)carried;
    w->move_rest_ms = carried - ms;
    f32 sec = (f32)frame;
    w->frame_s = sec;
    play_hit_flash(w);

    f32 r = in->turn_rate;
    cam->yaw += ((f32)in->turn_right - (f32)in->turn_left) * r * sec;
    cam->pitch = clampf(cam->pitch + ((f32)in->look_up - (f32)in->look_down) * r * sec, -PITCH_LIMIT, PITCH_LIMIT);

    if (w->dead) {
        // Lowering the body's height sinks the eye, by 120 units a second down to 16. The view can
        // still be turned, as that was done above.
        b->height = b->height - DEAD_EYE_SINK * sec > DEAD_EYE_HEIGHT ? b->height - DEAD_EYE_SINK * sec
                                                                      : DEAD_EYE_HEIGHT;
        camera_to_eye(w);
    } else if (w->free_flight) {
        f32 speed = in->shift ? FLY_SPEED_FAST : FLY_SPEED;
        camera_fly_step(cam, (f32)in->forward - (f32)in->backward, (f32)in->right - (f32)in->left,
                        (f32)in->move_up - (f32)in->move_down, speed * sec);
        // In flight the camera leads and the body follows, its feet one body height below the eye.
        // Clearing the speed keeps an earlier fall from resuming afterwards.
        b->x = cam->x;
        b->y = cam->y + b->height;
        b->z = cam->z;
        b->vertical_speed = 0;
    } else {
        walking(w, in, ms, sec, r);
    }

    u32 now = play_now(w);
    if (w->slow_tick_time == 0) {
        // Zero means that the slow tick has not started, so a clock at 0 is stored as 1.
        w->slow_tick_time = now ? now : 1;
        w->slow_tick_anchor[0] = b->x;
        w->slow_tick_anchor[1] = b->y;
        w->slow_tick_anchor[2] = b->z;
        w->moved_since_slow_tick = 0;
    } else {
        // Fires once per 5 second period, when the clock enters its first second: from 4990 to
        // 5006 it fires, from 5006 to 5022 it does not, as the earlier time is already inside.
        if (now % SLOW_TICK_MS <= 999 && w->slow_tick_time % SLOW_TICK_MS > 999) {
            if (w->character) character_slow_tick(w->character, w->sneak, b->swimming, w->moved_since_slow_tick);
            w->moved_since_slow_tick = 0;
        }
        w->slow_tick_time = now;
        f32 dx = b->x - w->slow_tick_anchor[0], dz = b->z - w->slow_tick_anchor[2];
        // Movement counts as distance from the anchor, not as path walked, so pacing about within
        // 128 units leaves the flag unset. Height is ignored.
        if (dx * dx + dz * dz >= SLOW_TICK_MOVE_SQ) {
            w->moved_since_slow_tick = 1;
            w->slow_tick_anchor[0] = b->x;
            w->slow_tick_anchor[1] = b->y;
            w->slow_tick_anchor[2] = b->z;
        }
        u32 rose[CHARACTER_SKILLS];
        u32 n = w->character ? skill_advance(w->character, rose) : 0;
        for (u32 i = 0; i < n; i++)
            if (w->hooks.post_skill_rose) w->hooks.post_skill_rose(w->hooks.user, rose[i]);
    }

    platforms_step(w, now);

    f32 eye[3];
    body_eye(b, eye);
    u32 bar = 0;
    if (s->has_water && !w->dead && w->character && w->breath_air_s > 0) {
        // The character's own time: a water-breathing potion sets it, and
        // above water it marks the moment the head went under.
        u8 drowned = 0;
        bar = play_breath_bar((u32)w->breath_air_s, now, eye[1] > s->water_height,
                              &w->character->water_breathing_until, &drowned);
        if (drowned && !w->dead) {
            w->dead = 1;
            w->death_time = now;
        }
    }
    // The overlay is marked for redrawing only when the bar's length changes.
    if (bar != w->breath_bar) {
        w->breath_bar = bar;
        w->overlay_dirty = 1;
    }
    fog_step(w, eye);

    for (u32 i = 0; i < s->level.object_count && w->objects.usable_again; i++) {
        u32 t = w->objects.usable_again[i];
        // Zero means no object is waiting; clearing the time below makes the object reappear once.
        if (t == 0 || t > now) continue;
        w->objects.usable_again[i] = 0;
        if (s->renderer) render_show_object(s->renderer, i, 1);
    }

    ControllerSet *cs = &w->controllers;
    cs->player[0] = b->x;
    cs->player[1] = b->y;
    cs->player[2] = b->z;
    ControllerSounds sounds{};
    controller_update(cs, now, &sounds);
    for (u32 i = 0; i < sounds.count && i < CONTROLLER_SOUND_MAX; i++) {
        u32 c = sounds.controller[i];
        if (c < cs->count) play_sound_at(w, sounds.sound[i], OWNER_CONTROLLER | c, cs->controllers[c].position);
    }
    // A controller that moved the player has changed only its own copy, so the body and the camera
    // must be brought along.
    if (sounds.player_moved) {
        b->x = cs->player[0];
        b->y = cs->player[1];
        b->z = cs->player[2];
        b->vertical_speed = 0;
        camera_to_eye(w);
    }
    for (u32 c = 0; c < cs->count; c++) {
        const Controller *ctrl = &cs->controllers[c];
        if (ctrl->kind == CONTROLLER_KIND_OBJECT && ctrl->changed && s->renderer)
            render_set_object_transform(s->renderer, ctrl->index, ctrl->position, ctrl->angles);
    }
    controller_place_collision(cs, &w->collision);

    // The automap marks the cells around the body seen here; then the
    // monsters and combat run (rebuilding the floor items when they
    // changed) before the spells, the ending is tested and a monster's
    // pending talk starts.
    play_combat_step(w, in, ms);
    play_spells_tick(w, ms);

    for (u32 i = 0; i < w->scheduled_count;) {
        if (w->scheduled[i].due > now) {
            i++;
            continue;
        }
        // The entry is copied and its slot filled from the end of the list before the removal. The
        // index then stays put, because the slot holds an entry not yet looked at.
        LeavingEntry e = w->scheduled[i];
        w->scheduled[i] = w->scheduled[--w->scheduled_count];
        play_thing_remove(w, e.kind, e.index);
    }

    if (w->captive_at && w->captive_at < now) {
        // Zero means that no death is due, so clearing it makes the deadline act once. A player
        // already dead keeps the earlier death time.
        w->captive_at = 0;
        if (!w->dead) {
            w->dead = 1;
            w->death_time = now;
        }
    }
    // The world's own flag and time, so that a death at game time 0 counts.
    if (w->dead && combat_death_delay_over(w->death_time, now)) {
        play_request_video(w, "VIDEOS/CHOP2.SMK", 1058, 1);
    }
}
