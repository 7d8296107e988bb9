/*
 * Holds the player's key and mouse bindings and control settings: fills them from a layout's
 * defaults, tests them against SDL's events and held keys, names them for display, and writes and
 * reads them as the "controls" section of the settings. A binding is one signed number: above 0 an
 * SDL scancode, below 0 a mouse button, and 0 an empty slot. The tables of actions share one
 * order, that of the action numbers. controls_init must run before controls_read, which changes
 * only what the section names and leaves the other values as they were.
 */
#include "frontend/controls.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Indexed by action number, and also the keys of the settings file. Moving an entry gives its
// saved bindings to another action; renaming one makes saved rows under the old name go unread.
static const char *const ACTION_KEYS[CONTROL_ACTION_COUNT] = {
    "inventory", "automap", "char_sheet", "chat_bar", "chat_room", "fullscreen", "exit_vehicle",
    "switch_weapon", "special_moves", "swing_weapon", "sneak", "spellbook", "forward", "backward",
    "left", "right", "jump", "turn_right", "turn_left", "look_up", "look_down", "move_up",
    "move_down", "cursor", "select", "lantern", "duck", "fly",
};

// Negative, so they cannot meet a scancode. Their digits are shown ("M2") and saved ("mouse2"),
// and differ from SDL's button numbers, where 2 is the middle button and 3 the right.
static constexpr BindingCode MOUSE_LEFT = -1, MOUSE_RIGHT = -2, MOUSE_MIDDLE = -3;

// Each layout's defaults, row by row.
static const BindingCode DEFAULTS[2][CONTROL_ACTION_COUNT][CONTROL_BINDINGS] = {
    {
        {SDL_SCANCODE_I, SDL_SCANCODE_F10}, {SDL_SCANCODE_F11}, {SDL_SCANCODE_F9}, {SDL_SCANCODE_T}, {},
        {SDL_SCANCODE_TAB}, {SDL_SCANCODE_X}, {SDL_SCANCODE_Q}, {}, {MOUSE_RIGHT},
        {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL}, {SDL_SCANCODE_F12}, {SDL_SCANCODE_W, SDL_SCANCODE_UP},
        {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}, {SDL_SCANCODE_A, SDL_SCANCODE_LEFT},
        {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}, {SDL_SCANCODE_SPACE}, {}, {}, {}, {},
        {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_R}, {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_V},
        {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}, {SDL_SCANCODE_E, MOUSE_LEFT}, {SDL_SCANCODE_L},
        {SDL_SCANCODE_C}, {SDL_SCANCODE_F},
    },
    {
        {SDL_SCANCODE_F10}, {SDL_SCANCODE_F11}, {SDL_SCANCODE_F9}, {SDL_SCANCODE_T}, {SDL_SCANCODE_C},
        {SDL_SCANCODE_TAB}, {SDL_SCANCODE_D}, {SDL_SCANCODE_A}, {SDL_SCANCODE_SPACE}, {MOUSE_RIGHT},
        {SDL_SCANCODE_S}, {SDL_SCANCODE_F12}, {SDL_SCANCODE_UP}, {SDL_SCANCODE_DOWN}, {SDL_SCANCODE_LEFT},
        {SDL_SCANCODE_RIGHT}, {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}, {SDL_SCANCODE_END},
        {SDL_SCANCODE_DELETE}, {SDL_SCANCODE_INSERT}, {SDL_SCANCODE_HOME}, {SDL_SCANCODE_PAGEUP},
        {SDL_SCANCODE_PAGEDOWN}, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}, {MOUSE_LEFT}, {SDL_SCANCODE_L},
        {}, {SDL_SCANCODE_F},
    },
};

// SDL scancodes and the IBM PC set-1 make codes of the same keys (keypad and
// navigation twins share a code).
struct KeySet1 {
    SDL_Scancode scancode;
    i32 set1;
};
// Searched by scancode, and the first match wins, so a key needs just one row. Twins such as Home
// and keypad 7 may share a set-1 code, as nothing here looks up the other way.
static const KeySet1 KEY_TABLE[] = {
    {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5}, {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9}, {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11}, {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25}, {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_KP_ENTER, 28},
    {SDL_SCANCODE_LCTRL, 29}, {SDL_SCANCODE_RCTRL, 29}, {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33}, {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37}, {SDL_SCANCODE_L, 38}, {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41}, {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47}, {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_KP_DIVIDE, 53}, {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56}, {SDL_SCANCODE_RALT, 56}, {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58}, {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62}, {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66}, {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_UP, 72}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_KP_9, 73}, {SDL_SCANCODE_KP_MINUS, 74}, {SDL_SCANCODE_LEFT, 75}, {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_RIGHT, 77}, {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78}, {SDL_SCANCODE_END, 79}, {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_DOWN, 80}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_PAGEDOWN, 81},
    {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_INSERT, 82}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_DELETE, 83}, {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
};
// Stops the build when a row is lost or added by accident; a deliberate change must alter the
// count too.
static_assert(sizeof KEY_TABLE / sizeof KEY_TABLE[0] == 99, "the key table has 99 keys");

// Gives an empty string, not null, for a number past the last action.
const char *controls_action_key(u32 action)
{
    return action < CONTROL_ACTION_COUNT ? ACTION_KEYS[action] : "";
}

// Overwrites every row, the player's own bindings included. Slots that the defaults leave out are
// 0, so they are empty. Any layout but 0 takes the second table.
static void set_layout_bindings(Controls *c)
{
    memcpy(c->bindings, DEFAULTS[c->layout ? 1 : 0], sizeof c->bindings);
}

void controls_init(Controls *c, u8 layout)
{
    // The zeroes are settings as well: mouse not reversed, movement "view" and weapon swing
    // "classic".
    memset(c, 0, sizeof *c);
    // Must be set before the bindings, which are picked by it.
    c->layout = layout ? KEY_LAYOUT_ORIGINAL : KEY_LAYOUT_MODERN;
    set_layout_bindings(c);
    c->turn_rate = 128;
    c->double_click = 8;
    c->sensitivity_x = 1.0f;
    c->sensitivity_y = 1.0f;
}

// Returns to the defaults of the layout in use; the layout itself, the turn rate, the movement and
// the weapon swing keep their values.
void controls_reset_layout(Controls *c)
{
    set_layout_bindings(c);
    c->sensitivity_x = 1.0f;
    c->sensitivity_y = 1.0f;
    c->mouse_reverse = 0;
    c->double_click = 8;
}

// SDL's state mask has a bit for each button: left 1, middle 2, right 4. An unknown code gives 0,
// which matches no button.
static u32 mouse_mask(BindingCode code)
{
    switch (code) {
    case MOUSE_LEFT: return 1;
    case MOUSE_RIGHT: return 4;
    case MOUSE_MIDDLE: return 2;
    default: return 0;
    }
}

// Reads SDL's current state, not an event, so it suits actions that last as long as the key is
// down. That state moves on only as SDL's events are pumped.
bool controls_action_held(const Controls *c, u32 action)
{
    if (action >= CONTROL_ACTION_COUNT) return false;
    int key_count = 0;
    const bool *keys = SDL_GetKeyboardState(&key_count);
    SDL_MouseButtonFlags buttons = SDL_GetMouseState(nullptr, nullptr);
    for (BindingCode code : c->bindings[action]) {
        // Both bounds guard the index into SDL's array. An empty slot, 0, passes neither this test
        // nor the next.
        if (code > 0 && code < 512 && keys && code < key_count && keys[code]) return true;
        if (code < 0 && (buttons & mouse_mask(code))) return true;
    }
    return false;
}

// Turns a press into a binding code. Releases, repeats of a held key and further mouse buttons
// give 0, so a key held down counts as one press.
BindingCode controls_event_code(const SDL_Event *e)
{
    if (e->type == SDL_EVENT_KEY_DOWN) return e->key.repeat ? 0 : (BindingCode)e->key.scancode;
    if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
        switch (e->button.button) {
        case 1: return MOUSE_LEFT;
        case 2: return MOUSE_MIDDLE;
        case 3: return MOUSE_RIGHT;
        default: return 0;
        }
    }
    return 0;
}

bool controls_event_matches(const Controls *c, u32 action, const SDL_Event *e)
{
    if (action >= CONTROL_ACTION_COUNT) return false;
    BindingCode code = controls_event_code(e);
    // Empty slots are 0 as well, so without this an unrelated event would match any action with a
    // free slot.
    if (code == 0) return false;
    for (BindingCode b : c->bindings[action])
        if (b == code) return true;
    return false;
}

bool controls_key_reserved(i32 scancode)
{
    // The range test works because SDL numbers F1 to F8 in a row. F9 to F12 stay free and serve in
    // the default layouts.
    return (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F8) || scancode == SDL_SCANCODE_ESCAPE;
}

// Compares only the first binding of each row, so a clash in a second slot is not reported. Empty
// rows never clash, and rows from CONTROL_DUPLICATE_ROWS on take no part.
bool controls_binding_duplicate(const BindingCode bindings[][CONTROL_BINDINGS], u32 row)
{
    if (row >= CONTROL_DUPLICATE_ROWS || bindings[row][0] == 0) return false;
    for (u32 other = 0; other < CONTROL_DUPLICATE_ROWS; other++)
        if (other != row && bindings[other][0] == bindings[row][0]) return true;
    return false;
}

bool controls_any_duplicate(const BindingCode bindings[][CONTROL_BINDINGS])
{
    for (u32 row = 0; row < CONTROL_DUPLICATE_ROWS; row++)
        if (controls_binding_duplicate(bindings, row)) return true;
    return false;
}

// 0 means no set-1 code, which is also the answer for mouse codes and empty slots.
i32 controls_scancode_to_set1(i32 scancode)
{
    for (const KeySet1 &k : KEY_TABLE)
        if ((i32)k.scancode == scancode) return k.set1;
    return 0;
}

void controls_key_display_name(BindingCode code, const KeyNameTable *key_names, char *buffer, u64 size)
{
    if (size == 0) return;
    if (code < 0) {
        snprintf(buffer, size, "M%d", -code);
        return;
    }
    i32 set1 = controls_scancode_to_set1(code);
    // The game's own key name comes first, then SDL's, then an empty string; an empty slot thus
    // shows nothing.
    const char *name = set1 && key_names ? gx_message(key_names, (u32)set1) : "";
    if (!name || !*name) name = code ? SDL_GetScancodeName((SDL_Scancode)code) : "";
    snprintf(buffer, size, "%s", name ? name : "");
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // be.
    for (char *p = buffer; *p; p++) *p = (char)toupper((unsigned char)*p);
}

u32 controls_double_click_ms(const Controls *c)
{
    // Ticks of 18.2 a second to milliseconds, multiplied before dividing to keep the precision in
    // whole numbers: 8 ticks give 80000 / 182 = 439, and 18 give 989.
    return (u32)(c->double_click * 10000 / 182);
}

f32 controls_turn_rate_radians(const Controls *c)
{
    // Six angle units for each step of the rate, at 2048 units a turn: 128 gives 768 units, or
    // 0.375 of a turn, about 2.36 radians a second.
    return (f32)c->turn_rate * 6.0f * 6.2831853f / 2048.0f;
}

// Shared by the writer and read_row, so a change here makes names saved with the old prefix
// unreadable.
static const char SCANCODE_PREFIX[] = "scancode";

// A key's name in settings.ini: its SDL scancode name when that reads back
// as the same key and cannot be mistaken for the separator ("Keypad |");
// otherwise, as for the second Return key, which shares the first one's
// name, or a key SDL gives no name, "scancode" and its number.
static void binding_file_name(BindingCode code, char *name, u64 size)
{
    if (code < 0) {
        snprintf(name, size, "mouse%d", -code);
        return;
    }
    const char *sdl = SDL_GetScancodeName((SDL_Scancode)code);
    if (sdl && *sdl && !strchr(sdl, '|') && SDL_GetScancodeFromName(sdl) == (SDL_Scancode)code)
        snprintf(name, size, "%s", sdl);
    else
        snprintf(name, size, "%s%d", SCANCODE_PREFIX, code);
}

void controls_write(const Controls *c, StrBuf *b)
{
    ini_write_section(b, "controls");
    ini_write_key_string(b, "layout", c->layout ? "original" : "modern");
    for (u32 row = 0; row < CONTROL_ACTION_COUNT; row++) {
        char value[256] = "";
        u64 len = 0;
        for (BindingCode code : c->bindings[row]) {
            // A row with no bindings is still written, with an empty value; read_row turns that
            // into an empty row, so an action the player cleared does not fall back on its
            // default.
            if (code == 0) continue;
            char name[64];
            binding_file_name(code, name, sizeof name);
            len += (u64)snprintf(value + len, sizeof value - len, "%s%s", len ? " | " : "", name);
            // snprintf returns the length it wanted, not what fitted. Without the cut, the size
            // left for the next name would wrap round to a huge number.
            if (len >= sizeof value) len = sizeof value - 1;
        }
        ini_write_key_string(b, ACTION_KEYS[row], value);
    }
    ini_write_keyf(b, "sensitivity_x", nullptr, "%.2f", (double)c->sensitivity_x);
    ini_write_keyf(b, "sensitivity_y", nullptr, "%.2f", (double)c->sensitivity_y);
    ini_write_key_string(b, "mouse_reverse", c->mouse_reverse ? "yes" : "no");
    ini_write_keyf(b, "double_click", "ticks of 18.2 a second, 8 .. 18", "%d", c->double_click);
    ini_write_keyf(b, "turn_rate", "x 6 angle units a second; 0 is 128", "%d", c->turn_rate);
    ini_write_key_string(b, "movement", c->movement ? "cursor" : "view");
    ini_write_key_string(b, "weapon_swing", c->weapon_swing ? "click" : "classic");
}

static f32 clamp_sensitivity(f32 v)
{
    // Text that is no number reads as 0 through strtof, and so ends up at 0.01.
    if (!(v >= 0.01f)) return 0.01f;  // NaN included
    return v > 3.01f ? 3.01f : v;
}

// Replaces the whole row by what the value names. Parts that name no key or button are dropped and
// later ones move up, so an unknown name followed by " | X" puts X in the first slot; slots left
// over are 0.
static void read_row(BindingCode row[CONTROL_BINDINGS], const char *value)
{
    char text[128];
    snprintf(text, sizeof text, "%s", value);
    BindingCode taken[CONTROL_BINDINGS] = {};
    u32 count = 0;
    char *part = text;
    while (part && count < CONTROL_BINDINGS) {
        char *sep = strstr(part, " | ");
        if (sep) *sep = 0;
        u64 prefix = strlen(SCANCODE_PREFIX);
        if (strncmp(part, "mouse", 5) == 0) {
            // "mouse2" becomes -2, the right button. atoi gives 0 for a missing number, which the
            // range refuses.
            int n = atoi(part + 5);
            if (n >= 1 && n <= 3) taken[count++] = -n;
        } else if (strncmp(part, SCANCODE_PREFIX, prefix) == 0 && part[prefix] >= '0' && part[prefix] <= '9') {
            long n = strtol(part + prefix, nullptr, 10);
            if (n > SDL_SCANCODE_UNKNOWN && n < SDL_SCANCODE_COUNT) taken[count++] = (BindingCode)n;
        } else if (*part) {
            SDL_Scancode sc = SDL_GetScancodeFromName(part);
            if (sc != SDL_SCANCODE_UNKNOWN) taken[count++] = (BindingCode)sc;
        }
        // Steps over the three characters of " | "; null after the last part ends the loop.
        part = sep ? sep + 3 : nullptr;
    }
    memcpy(row, taken, sizeof taken);
}

void controls_read(Controls *c, const IniSection *section)
{
    // The layout must come before the rows: a change of it overwrites all bindings, and the saved
    // rows then go on top. Rows missing from the section keep the layout's defaults. Any value but
    // "original" means modern.
    const char *v = ini_section_get(section, "layout");
    if (v) {
        u8 layout = strcmp(v, "original") == 0 ? KEY_LAYOUT_ORIGINAL : KEY_LAYOUT_MODERN;
        if (layout != c->layout) {
            c->layout = layout;
            set_layout_bindings(c);
        }
    }
    for (u32 row = 0; row < CONTROL_ACTION_COUNT; row++)
        if ((v = ini_section_get(section, ACTION_KEYS[row]))) read_row(c->bindings[row], v);
    if ((v = ini_section_get(section, "sensitivity_x"))) c->sensitivity_x = clamp_sensitivity(strtof(v, nullptr));
    if ((v = ini_section_get(section, "sensitivity_y"))) c->sensitivity_y = clamp_sensitivity(strtof(v, nullptr));
    // Just "yes" switches it on; any other text switches it off. The movement and weapon swing
    // below work the same way with their own words.
    if ((v = ini_section_get(section, "mouse_reverse"))) c->mouse_reverse = strcmp(v, "yes") == 0;
    if ((v = ini_section_get(section, "double_click"))) {
        int n = atoi(v);
        // Held to 8 .. 18 ticks, so text that is no number, read as 0, becomes 8.
        c->double_click = n < 8 ? 8 : n > 18 ? 18 : n;
    }
    if ((v = ini_section_get(section, "turn_rate"))) c->turn_rate = (u8)atoi(v);
    if ((v = ini_section_get(section, "movement"))) c->movement = strcmp(v, "cursor") == 0;
    if ((v = ini_section_get(section, "weapon_swing"))) c->weapon_swing = strcmp(v, "click") == 0;
}
