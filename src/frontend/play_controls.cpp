// The play controls: what the player holds each frame for the play tick,
// and the presses that act at once (use, attack, the screens, the toggles,
// mouse look).
#include "core/log.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/main_loop_local.h"
#include "frontend/modes.h"
#include "frontend/play_overlay.h"

static constexpr SDL_Keycode KEY_MUSIC = SDLK_M;
static constexpr SDL_Keycode KEY_CLASSIC = SDLK_G;
static constexpr i32 CURSOR_ZONE_CENTRE = 4;
// Yaw or pitch added per unit of mouse motion before the player's sensitivity is applied.
static constexpr f32 MOUSE_LOOK_SCALE = 0.0025f;

// Without a window this is false as well, so whatever asks for a captured mouse stays off.
static bool relative_mouse()
{
    return g_game.window && SDL_GetWindowRelativeMouseMode(g_game.window);
}

bool play_action(const SDL_Event *e, u32 action)
{
    return controls_event_matches(&g_game.controls, action, e);
}

// What the player holds this frame, for the play tick.
void play_input_read(PlayInput *in)
{
    // The record is cleared before anything is read, so a control let go since the last frame
    // reads as off and the cursor fields keep their cleared values unless the zone test below
    // fills them.
    const Controls *c = &g_game.controls;
    *in = PlayInput{};
    in->forward = controls_action_held(c, ACTION_FORWARD);
    in->backward = controls_action_held(c, ACTION_BACKWARD);
    in->left = controls_action_held(c, ACTION_LEFT);
    in->right = controls_action_held(c, ACTION_RIGHT);
    in->jump = controls_action_held(c, ACTION_JUMP);
    in->duck = controls_action_held(c, ACTION_DUCK);
    in->special_moves = controls_action_held(c, ACTION_SPECIAL_MOVES);
    in->turn_right = controls_action_held(c, ACTION_TURN_RIGHT);
    in->turn_left = controls_action_held(c, ACTION_TURN_LEFT);
    in->look_up = controls_action_held(c, ACTION_LOOK_UP);
    in->look_down = controls_action_held(c, ACTION_LOOK_DOWN);
    in->move_up = controls_action_held(c, ACTION_MOVE_UP);
    in->move_down = controls_action_held(c, ACTION_MOVE_DOWN);
    // Counts only while the mouse is captured. With cursor movement on, play_cursor_arrow_update
    // drops the capture during play, so this reads 0 there and attacks come from the events in
    // play_controls.
    in->swing_weapon = controls_action_held(c, ACTION_SWING_WEAPON) && relative_mouse();
    in->shift = (SDL_GetModState() & SDL_KMOD_SHIFT) != 0;
    in->turn_rate = controls_turn_rate_radians(c);
    in->cursor_turn_setting = c->turn_rate;
    // Cursor movement: the left button held over a zone of the view.
    if (c->movement && g_game.window && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
        f32 strength = 0;
        i32 zone = input_mouse_zone(g_game.window, hud_top(&g_game.hud), &strength, nullptr, nullptr);
        // A pointer outside the numbered zones leaves the cursor fields cleared, even with the
        // button held.
        if (zone >= 0 && zone < (i32)DIRECTION_IMAGES) {
            in->cursor_active = 1;
            in->cursor_zone = zone;
            in->cursor_factor = strength;
        }
    }
}

// The attack control's press: a ranged spell's release, a click-mode
// swing or a punch.
static void play_attack()
{
    MonsterContext ctx;
    play_monster_context(&g_game.play, &ctx);
    combat_action_release(&g_game.monsters, &ctx);
}

// The Use action: a waiting touch spell, a monster or a talking flat along
// the view; otherwise the world's Use.
static void play_use()
{
    // A true result means the press has been spent on a thing, so the world's Use is not tried as
    // well.
    if (play_use_thing(&g_game.play)) return;
    player_use(&g_game.play);
}

// The play controls; the first that matches ends the event.
void play_controls(const SDL_Event *e)
{
    // The order of the tests is the priority between controls: a key bound to both Sneak and
    // Inventory would only sneak.
    PlayWorld *p = &g_game.play;
    const Controls *c = &g_game.controls;
    if (play_action(e, ACTION_SPELLBOOK)) {
        play_spellbook_open();
        return;
    }
    // The eight keycodes are consecutive, so the subtraction gives a slot from 0: F3 passes 2.
    // Repeats are skipped so that a held key casts once. Only the spellbook is tested earlier, so
    // another action bound to one of these keys doesn't get its first press.
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat && e->key.key >= SDLK_F1 && e->key.key <= SDLK_F8) {
        play_cast_hotkey(p, (u32)(e->key.key - SDLK_F1));
        return;
    }
    if (c->movement) {
        // The free pointer also steers in this mode, so Select uses things only from the centre
        // zone; elsewhere the press goes on to the tests below.
        if (play_action(e, ACTION_SELECT) &&
            input_mouse_zone(g_game.window, hud_top(&g_game.hud), nullptr, nullptr, nullptr) == CURSOR_ZONE_CENTRE) {
            play_use();
            return;
        }
        // The right button is a second Use, unless it is bound to the swing; then the next test
        // takes it.
        if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN && e->button.button == SDL_BUTTON_RIGHT &&
            !play_action(e, ACTION_SWING_WEAPON)) {
            play_use();
            return;
        }
        // A matching event that is neither a button going down nor a key press is consumed here
        // without an attack.
        if (play_action(e, ACTION_SWING_WEAPON)) {
            if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || is_key_press(e)) play_attack();
            return;
        }
    } else {
        // A key works at any time, but a mouse button needs the captured mouse. A click with the
        // pointer free passes on, and can reach the last block, which offers it to the HUD or
        // captures the mouse.
        if (play_action(e, ACTION_SELECT) && (e->type == SDL_EVENT_KEY_DOWN || relative_mouse())) {
            play_use();
            return;
        }
        // Unlike Select, the swing needs the captured mouse even when it is bound to a key.
        if (play_action(e, ACTION_SWING_WEAPON) && relative_mouse()) {
            if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || is_key_press(e)) play_attack();
            return;
        }
    }
    if (play_action(e, ACTION_SNEAK)) {
        p->sneak = !p->sneak;
        return;
    }
    if (play_action(e, ACTION_INVENTORY)) {
        inventory_open_on_floor();
        return;
    }
    if (play_action(e, ACTION_FLY)) {
        p->free_flight = !p->free_flight;
        return;
    }
    // While riding is negative there is nothing to leave, and the event stays available to the
    // tests below.
    if (play_action(e, ACTION_EXIT_VEHICLE) && p->riding >= 0) {
        play_platform_leave(p);
        return;
    }
    if (play_action(e, ACTION_CHAR_SHEET)) {
        panel_open(PANEL_CHARSHEET);
        return;
    }
    if (play_action(e, ACTION_AUTOMAP)) {
        panel_open(PANEL_AUTOMAP);
        return;
    }
    if (play_action(e, ACTION_SWITCH_WEAPON)) {
        if (is_key_press(e) || e->type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
            MonsterContext ctx;
            play_monster_context(p, &ctx);
            combat_switch_weapon(&g_game.monsters, &ctx);
        }
        return;
    }
    if (play_action(e, ACTION_FULLSCREEN)) {
        // This action shows or hides the HUD and leaves the window's mode alone. The overlay has
        // to be marked, since play_overlay_draw skips a frame in which nothing changed.
        g_game.hud.hidden = !g_game.hud.hidden;
        g_game.overlay_dirty = 1;
        return;
    }
    if (play_action(e, ACTION_LANTERN)) {
        g_game.render_settings.player_light = !g_game.render_settings.player_light;
        return;
    }
    if (play_action(e, ACTION_CURSOR) && relative_mouse()) {
        // Records that this control freed the pointer, so that letting it go captures the mouse
        // again. Without the flag, the branch below could not tell a pointer that was free from
        // the start.
        g_game.cursor_held = 1;
        SDL_SetWindowRelativeMouseMode(g_game.window, false);
        return;
    }
    // Any release is looked at, but the action's own held state decides: letting go of another key
    // while the cursor control is down keeps the pointer free.
    if (g_game.cursor_held && (e->type == SDL_EVENT_KEY_UP || e->type == SDL_EVENT_MOUSE_BUTTON_UP) &&
        !controls_action_held(c, ACTION_CURSOR)) {
        g_game.cursor_held = 0;
        SDL_SetWindowRelativeMouseMode(g_game.window, true);
        return;
    }
    // These fixed keys come after the bound actions, so an action that takes M or G above wins
    // over music or classic. A key press ends here even if it matches none of them.
    if (is_key_press(e)) {
        if (e->key.key == KEY_ESCAPE) {
            panel_open(PANEL_OPTIONS);
        } else if (e->key.key == KEY_CLASSIC) {
            g_game.render_settings.classic = !g_game.render_settings.classic;
        } else if (e->key.key == KEY_MUSIC && g_game.audio) {
            g_game.music_off = !g_game.music_off;
            audio_set_paused(g_game.audio, g_game.music_off);
        }
        return;
    }
    if (e->type == SDL_EVENT_MOUSE_MOTION && (c->movement || relative_mouse())) {
        // Positive yrel is motion down the screen. Upward motion with the control held goes on to
        // the swing and look code.
        if (controls_action_held(c, ACTION_SPECIAL_MOVES) && e->motion.yrel > 0) {
            p->duck_latch = 1;
            return;
        }
        if (controls_action_held(c, ACTION_SWING_WEAPON)) {
            // The swing follows the mouse: its motion chooses the blow.
            combat_swing_motion_add(&g_game.monsters, e->motion.xrel, e->motion.yrel);
            // Ending here keeps the camera still while the swing control is held.
            return;
        }
        // The pointer steers by zones in this mode, so its motion must not turn the camera too.
        if (c->movement) return;
        Camera *cam = &g_game.camera;
        // At sensitivity 1, a motion of 40 adds 0.1 to the yaw. The same motion downwards takes
        // 0.1 from the pitch, or adds it when the mouse is reversed.
        cam->yaw += e->motion.xrel * MOUSE_LOOK_SCALE * c->sensitivity_x;
        f32 dy = e->motion.yrel * MOUSE_LOOK_SCALE * c->sensitivity_y;
        cam->pitch += c->mouse_reverse ? dy : -dy;
        if (cam->pitch < -PITCH_LIMIT) cam->pitch = -PITCH_LIMIT;
        if (cam->pitch > PITCH_LIMIT) cam->pitch = PITCH_LIMIT;
        return;
    }
    if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
        i32 x, y;
        input_window_to_virtual(g_game.window, e->button.x, e->button.y, &x, &y);
        // The HUD gets the click first and claims whatever falls on it, so only a click on the
        // view captures the mouse for looking around.
        if (play_hud_press(e, x, y)) return;
        if (!c->movement && g_game.window) SDL_SetWindowRelativeMouseMode(g_game.window, true);
    }
}
