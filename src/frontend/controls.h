// The player's key bindings and mouse settings: both layouts' defaults, how
// events are matched against bindings, key display names, the rules of the
// controls page, and the [controls] section of settings.ini.
#pragma once

#include <SDL3/SDL.h>

#include "core/ini.h"
#include "core/strbuf.h"
#include "gamedata/gx_strings.h"

// A binding: > 0 an SDL scancode (1..511); -1 left, -2 right, -3 middle mouse
// button; 0 none.
typedef i32 BindingCode;

enum ControlAction : u32 {
    ACTION_INVENTORY, ACTION_AUTOMAP, ACTION_CHAR_SHEET, ACTION_CHAT_BAR, ACTION_CHAT_ROOM, ACTION_FULLSCREEN,
    ACTION_EXIT_VEHICLE, ACTION_SWITCH_WEAPON, ACTION_SPECIAL_MOVES, ACTION_SWING_WEAPON, ACTION_SNEAK,
    ACTION_SPELLBOOK, ACTION_FORWARD, ACTION_BACKWARD, ACTION_LEFT, ACTION_RIGHT, ACTION_JUMP, ACTION_TURN_RIGHT,
    ACTION_TURN_LEFT, ACTION_LOOK_UP, ACTION_LOOK_DOWN, ACTION_MOVE_UP, ACTION_MOVE_DOWN, ACTION_CURSOR,
    ACTION_SELECT, ACTION_LANTERN, ACTION_DUCK, ACTION_FLY,
    CONTROL_ACTION_COUNT
};

constexpr u32 CONTROL_BINDINGS = 3;
// Only the first binding of the rows before this one is checked for twins.
constexpr u32 CONTROL_DUPLICATE_ROWS = 26;

enum KeyLayout : u8 { KEY_LAYOUT_MODERN = 0, KEY_LAYOUT_ORIGINAL = 1 };

struct Controls {
    BindingCode bindings[CONTROL_ACTION_COUNT][CONTROL_BINDINGS];
    u8 layout;
    f32 sensitivity_x, sensitivity_y;  // 0.01 .. 3.01
    u8 mouse_reverse;
    i32 double_click;  // ticks of 18.2 a second, 8 .. 18
    u8 turn_rate;
    u8 movement;       // 1 cursor, 0 view
    u8 weapon_swing;   // 1 click, 0 classic
};

// The key of a row in settings.ini.
const char *controls_action_key(u32 action);
void controls_init(Controls *controls, u8 layout);
void controls_reset_layout(Controls *controls);
bool controls_action_held(const Controls *controls, u32 action);
bool controls_event_matches(const Controls *controls, u32 action, const SDL_Event *event);
BindingCode controls_event_code(const SDL_Event *event);
bool controls_key_reserved(i32 scancode);
bool controls_binding_duplicate(const BindingCode bindings[][CONTROL_BINDINGS], u32 row);
bool controls_any_duplicate(const BindingCode bindings[][CONTROL_BINDINGS]);
// The game's own name of a key where it has one, else SDL's, upper-cased.
void controls_key_display_name(BindingCode code, const KeyNameTable *key_names, char *buffer, u64 size);
// The set-1 make code of a scancode, 0 for keys outside the table.
i32 controls_scancode_to_set1(i32 scancode);
u32 controls_double_click_ms(const Controls *controls);
f32 controls_turn_rate_radians(const Controls *controls);
void controls_write(const Controls *controls, StrBuf *buffer);
void controls_read(Controls *controls, const IniSection *section);
