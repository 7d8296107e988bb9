/*
 * Draws what lies over the 3-D view during play and handles the clicks made on it. Whatever
 * changes the picture sets overlay_dirty, and play_overlay_draw then clears and repaints the whole
 * overlay from back to front; with nothing changed or animating it returns at once. The cursor
 * arrow is chosen separately by play_cursor_arrow_update, which leaves its zone and position in
 * g_game for the drawing. The teleport map opens from a request flag in the play world, stays up
 * until a choice or Escape, and holds the mouse released meanwhile.
 */
#include "frontend/play_overlay.h"

#include <cmath>
#include <cstdio>

#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/modes.h"
#include "frontend/ui.h"
#include "gamedata/gx_messages.h"
#include "render/view_rect.h"
#include "world/effects.h"

static constexpr i32 BREATH_X = 610, BREATH_BOTTOM = 220, BREATH_W = 7;
static constexpr i32 BREATH_LOW = 10;
static constexpr u32 BREATH_COLOUR = 0x00FF00FFu, BREATH_LOW_COLOUR = 0xFF0000FFu;
static constexpr i32 ZONE_BELOW_VIEW = 100;
static constexpr i32 HELP_FIRST_PAGE = 11, HELP_PAGES = 5;

void play_cursor_arrow_update(bool screen_open)
{
    // The zone is worked out afresh on each call; the old one is kept to notice an arrow that has
    // just gone.
    i32 previous = g_game.cursor_zone;
    g_game.cursor_zone = -1;
    if (g_game.mode == GAME_MODE_PLAY && !screen_open && g_game.controls.movement && g_game.window) {
        // Zones need a free pointer with a position, so a capture left from mouse look is dropped.
        if (SDL_GetWindowRelativeMouseMode(g_game.window)) SDL_SetWindowRelativeMouseMode(g_game.window, false);
        f32 strength = 0;
        i32 zone = input_mouse_zone(g_game.window, hud_top(&g_game.hud), &strength, &g_game.cursor_x, &g_game.cursor_y);
        bool focus = (SDL_GetWindowFlags(g_game.window) & SDL_WINDOW_MOUSE_FOCUS) != 0;
        // A zone without a picture, or a pointer outside the window, leaves the zone at -1 and the
        // system cursor visible.
        if (zone != ZONE_BELOW_VIEW && zone >= 0 && zone < (i32)DIRECTION_IMAGES && g_game.direction_images[zone] && focus)
            g_game.cursor_zone = zone;
    }
    if (g_game.cursor_zone >= 0) {
        // The arrow follows the pointer, so the overlay is repainted on each update while it
        // shows.
        g_game.overlay_dirty = 1;
        // The flag limits the SDL calls to the moments when the visibility changes.
        if (!g_game.cursor_hidden) {
            SDL_HideCursor();
            g_game.cursor_hidden = 1;
        }
    } else {
        // One more repaint wipes the arrow that was there before.
        if (previous >= 0) g_game.overlay_dirty = 1;
        if (g_game.cursor_hidden) {
            SDL_ShowCursor();
            g_game.cursor_hidden = 0;
        }
    }
}

// The status of the player's blows and spells over the view: the punching
// fist, the casting hand of the last cast's element, the icons of the active
// effects in rows from the top left, and the magic shield's icon, blinking
// when it is low. True while something there moves.
static constexpr i32 STATUS_X = 5, STATUS_Y = 5, STATUS_RIGHT = 635, STATUS_ROW_GAP = 20;
static constexpr u32 SHIELD_ICON = 25;
static constexpr i32 SHIELD_LOW = 14;
static constexpr u32 IMAGE_FRAME_MS = 71;

static u32 image_frame_ms(const Image *image)
{
    // Read as a signed 16-bit value; zero or less falls back to 71 ms, which also keeps the
    // callers from dividing by zero.
    i16 period = (i16)image->bhdr[8];
    return period > 0 ? (u32)period : IMAGE_FRAME_MS;
}

bool play_status_draw(Overlay *o, u32 now)
{
    bool moving = false;
    const MonsterSystem *ms = g_game.play.monsters;
    if (ms && ms->punch_active && ms->punch_image) {
        const Image *fist = ms->punch_image;
        u32 frames = fist->frame_count ? fist->frame_count : 1;
        // At 71 ms a frame, 150 ms after the start gives frame 2. Past the end the last frame
        // stays up for as long as punch_active is set; the drawing doesn't clear it.
        u32 f = (now - ms->punch_start) / image_frame_ms(fist);
        overlay_draw_image_frame(o, fist, f < frames ? f : frames - 1, 0, 0);
        moving = true;
    }
    EffectsState *fx = &g_game.play.effects;
    u32 element = (u32)fx->hand_element;
    // The element is compared unsigned, so a negative one counts as out of range and gives no
    // hand.
    const Image *hand = element < CAST_HAND_IMAGES ? g_game.cast_hands[element] : nullptr;
    if (hand && fx->hand_active) {
        u32 frames = hand->frame_count ? hand->frame_count : 1;
        u32 f = (now - fx->hand_start) / image_frame_ms(hand);
        if (f < frames) {
            overlay_draw_image_frame(o, hand, f, 0, 0);
            moving = true;
        } else {
            fx->hand_active = 0;  // the picture ran out: the animation is over
        }
    } else if (hand && fx->has_pending) {
        // With a spell pending and no cast animation running, the hand rests on its first frame.
        overlay_draw_image_frame(o, hand, 0, 0, 0);
    }
    const Character *c = g_game.play.character;
    if (!c) return moving;
    i32 x = STATUS_X, y = STATUS_Y;
    auto place = [&](const Image *icon) {
        if (!icon) return;
        // An icon that would pass the right edge starts a new row, moved down by the gap plus its
        // own height: a 40 wide, 30 high icon at x 600 would reach 640, so from the first row it
        // goes to x 5, y 55.
        if (x + icon->width > STATUS_RIGHT) {
            x = STATUS_X;
            y += STATUS_ROW_GAP + icon->height;
        }
        overlay_draw_image(o, icon, x - icon->x_offset, y - icon->y_offset);
        x += icon->width;
    };
    for (const ActiveEffect &e : c->effects) {
        // Spell 0 marks an unused entry, and the icon number is checked before it indexes
        // spell_icons.
        if (e.spell == 0 || e.icon >= SPELLBOOK_ICONS) continue;
        place(g_game.spell_icons[e.icon]);
        moving = true;
    }
    // At 14 or less the icon is left out for the first half of each second: hidden at 3200 ms,
    // shown at 3700.
    if (c->shield > 0 && !(c->shield <= SHIELD_LOW && now % 1000 < 500)) place(g_game.spell_icons[SHIELD_ICON]);
    // Reported in the hidden half too, or the repaints could stop and the icon would not come
    // back.
    if (c->shield > 0 && c->shield <= SHIELD_LOW) moving = true;
    return moving;
}

static i32 compass()
{
    // A full turn is 2048 steps, so a quarter turn of yaw, about 1.5708, gives 512.
    return (i32)lroundf(g_game.play.body.yaw * 2048.0f / 6.2831855f);
}

void play_overlay_draw()
{
    Overlay *o = g_game.overlay;
    // The compass turns with the view; the map stays over the running world.
    bool animating = g_game.hud.panel != nullptr || g_game.teleport_map_open || g_game.status_animating;
    if (!g_game.overlay_dirty && !animating) return;
    overlay_clear(o);
    const Image *border = g_game.resources ? res_get_image_first(g_game.resources, "backscrn.kvi") : nullptr;
    view_draw_border(g_game.panels.view_size, g_game.panels.low_resolution, border, o);
    // The result is used on the next frame, so the frame after a picture's last one is still
    // repainted, which removes it.
    g_game.status_animating = play_status_draw(o, play_now(&g_game.play));
    // The bar grows upwards from its bottom edge: a breath of 30 fills y 190 to 219. Below 10 it
    // changes colour.
    i32 breath = (i32)g_game.play.breath_bar;
    if (breath > 0)
        overlay_fill_rect(o, BREATH_X, BREATH_BOTTOM - breath, BREATH_W, breath,
                          breath < BREATH_LOW ? BREATH_LOW_COLOUR : BREATH_COLOUR);
    ItemContext items;
    context_build_items(&items);
    const Image *face[HUD_FACE_LAYERS];
    u32 layers = inventory_doll_images(&items, face, HUD_FACE_LAYERS);
    hud_set_face(&g_game.hud, face, (i32)layers, inventory_face_eyes_image(&items));
    hud_draw(&g_game.hud, o, g_game.play.character, compass());
    if (g_game.teleport_map_open) overlay_draw_image(o, g_game.teleport_image, 0, 0);
    if (g_game.fonts_ok) messages_draw(g_game.message_list, o, &g_game.fonts[0], &g_game.fonts[2]);
    // Drawn last, so the arrow lies over the HUD, the map and the messages.
    if (g_game.cursor_zone >= 0)
        overlay_draw_image(o, g_game.direction_images[g_game.cursor_zone], g_game.cursor_x, g_game.cursor_y);
    g_game.overlay_dirty = 0;
}

// The compass lists the spells on the hot keys.
static void post_hotkeys()
{
    const Character *c = g_game.play.character;
    bool any = false;
    // Without a character the loop doesn't run, and the message for no hot keys is posted.
    for (u32 k = 0; c && k < CHARACTER_HOTKEYS; k++) {
        // Hot keys hold spell numbers from 1, so a value of 3 names spells[2]; 0 is skipped as
        // empty.
        u32 slot = c->hotkeys[k];
        if (slot < 1 || slot > GX_SPELLS || !g_game.spells_loaded) continue;
        char text[96];
        snprintf(text, sizeof text, "F%u : %s", k + 1, c->spells[slot - 1].name);
        game_post_message(text);
        any = true;
    }
    if (!any) game_post_message(gx_message(&g_game.messages, MESSAGE_NO_HOTKEYS));
}

bool play_hud_press(const SDL_Event *e, i32 x, i32 y)
{
    if (!hud_contains(&g_game.hud, x, y)) return false;
    // Other buttons do nothing on the HUD but are still claimed, so play_controls doesn't capture
    // the mouse for them.
    if (e->button.button != SDL_BUTTON_LEFT) return true;
    switch (hud_region(&g_game.hud, x, y)) {
    case HUD_REGION_FACE:
        panel_open(PANEL_CHARSHEET);
        break;
    case HUD_REGION_SPELLBOOK:
        play_spellbook_open();
        break;
    case HUD_REGION_AUTOMAP:
        panel_open(PANEL_AUTOMAP);
        break;
    case HUD_REGION_OPTIONS:
        panel_open(PANEL_OPTIONS);
        break;
    case HUD_REGION_COMPASS:
        post_hotkeys();
        break;
    case HUD_REGION_HELP:
        // Help can be opened over a page already shown, and then the mouse is left as it is.
        if (g_game.panels.state == PANEL_NONE) mouse_remember_release();
        panel_help(&g_game.panels, HELP_FIRST_PAGE, HELP_PAGES);
        break;
    case HUD_REGION_INVENTORY:
        inventory_open_on_floor();
        break;
    default:
        break;
    }
    g_game.overlay_dirty = 1;
    return true;
}

// Each rectangle carries its TeleportChoice as the id, so the hit test's result can be cast
// directly. The layout point 200, 190 falls on the mark button.
static const UiRegion TELEPORT_REGIONS[] = {{166, 182, 300, 213, TELEPORT_MARK}, {313, 182, 447, 213, TELEPORT_RECALL}};

TeleportChoice teleport_map_choice(i32 x, i32 y)
{
    return (TeleportChoice)ui_region_at(TELEPORT_REGIONS, sizeof TELEPORT_REGIONS / sizeof TELEPORT_REGIONS[0], x, y);
}

void play_teleport_map_request()
{
    if (!g_game.play.teleport_map_request) return;
    // Cleared before the checks, so a request that can't be met now is dropped instead of opening
    // the map later.
    g_game.play.teleport_map_request = 0;
    if (!g_game.teleport_image || g_game.teleport_map_open) return;
    g_game.teleport_map_open = 1;
    mouse_remember_release();
    g_game.overlay_dirty = 1;
}

static void teleport_map_close()
{
    g_game.teleport_map_open = 0;
    mouse_restore();
    g_game.overlay_dirty = 1;
}

void play_teleport_map_event(const SDL_Event *e, i32 x, i32 y)
{
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat && e->key.key == SDLK_ESCAPE) {
        teleport_map_close();
        return;
    }
    if (e->type != SDL_EVENT_MOUSE_BUTTON_DOWN || e->button.button != SDL_BUTTON_LEFT) return;
    TeleportChoice choice = teleport_map_choice(x, y);
    // A click off both buttons leaves the map open.
    if (choice == TELEPORT_NONE || !g_game.play.character) return;
    i32 message = effect_mark_recall(g_game.play.character, &g_game.play.body, (u8)choice);
    if (message) game_post_message(gx_message(&g_game.messages, (u32)message));
    // A recall can move the body, so the camera is put at its eye at once. The map then closes,
    // whether or not a message was posted.
    f32 eye[3];
    body_eye(&g_game.play.body, eye);
    g_game.camera.x = eye[0];
    g_game.camera.y = eye[1];
    g_game.camera.z = eye[2];
    teleport_map_close();
}
