// The in-game pages over or around the 3-D view (help, character sheet,
// automap, options, screen size, controls): which page is shown, the
// settings that belong to the pages, their events and their drawing. One
// record, owned by the game record; everything else comes through the
// PanelContext the caller builds for each call.
#pragma once

#include <SDL3/SDL.h>

#include "core/types.h"
#include "frontend/controls.h"
#include "gamedata/automap.h"
#include "gamedata/font.h"
#include "gamedata/gx_strings.h"
#include "gamedata/resources.h"
#include "render/overlay.h"
#include "world/levelup.h"

enum PanelPage : i32 {
    PANEL_NONE = 0,
    PANEL_HELP = 1,
    PANEL_CHARSHEET = 2,
    PANEL_AUTOMAP = 3,
    PANEL_OPTIONS = 4,
    PANEL_SCREEN_SIZE = 5,
    PANEL_CONTROLS = 6,
};

// What the dispatcher does after an event on a page.
enum PanelCommand : i32 {
    PANEL_CMD_NONE = 0,
    PANEL_CMD_RESUME = 1,
    PANEL_CMD_INVENTORY = 2,
    PANEL_CMD_TOGGLE_HUD = 3,
    PANEL_CMD_VOLUME = 4,
    PANEL_CMD_TITLE = 5,
    PANEL_CMD_QUIT = 6,
    PANEL_CMD_LOAD_SCREEN = 7,
    PANEL_CMD_SAVE_SCREEN = 8,
    PANEL_CMD_VIEW_CHANGED = 9,
    PANEL_CMD_SETTINGS_CHANGED = 10,
    PANEL_CMD_CONTROLS_CHANGED = 11,
};

// The options page's pending question.
enum : i32 {
    PANEL_CONFIRM_NONE = 0,
    PANEL_CONFIRM_END_GAME = PANEL_CMD_TITLE,
    PANEL_CONFIRM_QUIT = PANEL_CMD_QUIT,
};

// The sliders that can be held down.
enum : i32 {
    PANEL_DRAG_NONE = -1,
    PANEL_DRAG_VOLUME_EFFECTS = 0,
    PANEL_DRAG_VOLUME_MUSIC = 1,
    PANEL_DRAG_SENSITIVITY_X = 2,
    PANEL_DRAG_SENSITIVITY_Y = 3,
    PANEL_DRAG_DOUBLE_CLICK = 4,
    PANEL_DRAG_TURN_RATE = 5,
};

constexpr i32 PANEL_VOLUME_MAX = 127;
constexpr u32 AUTOMAP_COLUMNS = 40;
constexpr u32 AUTOMAP_ROWS = 30;
constexpr u32 AUTOMAP_CELLS = AUTOMAP_COLUMNS * AUTOMAP_ROWS;
constexpr u32 PANEL_FONT_COUNT = 10;
constexpr u32 PANEL_DOLL_LAYERS = 32;
constexpr u32 PANEL_STAT_NAMES = 29;
// The help pages each page opens.
constexpr i32 HELP_PAGE_OPTIONS = 20;
constexpr i32 HELP_PAGE_CONTROLS = 21;
constexpr i32 HELP_PAGE_CHARSHEET = 16;

struct PanelState {
    i32 state;          // the page shown, PANEL_NONE for none
    i32 previous;       // the page that opened the help
    i32 help_first, help_count, help_page;
    u8 help_popups;
    i32 confirm;        // PANEL_CONFIRM_*
    i32 skill_scroll;
    u8 levelup;
    LevelUpState levelup_state;
    i32 drag;           // PANEL_DRAG_*
    i32 binding_wait;   // the action waiting for a key, -1 none
    i32 volume[2];      // effects, music: 0..127
    i32 view_size;      // 0..7, 7 the whole screen
    u8 low_resolution;  // the view rendered at half size and shown doubled
};

// What the pages read, built by the caller for one call; any pointer may be
// null, which switches off what needs it.
struct PanelContext {
    ResourceManager *resources;
    const Font *fonts[PANEL_FONT_COUNT];  // FONT0001..FONT0010; fonts[n - 1] is font n
    Character *character;
    const char *player_name;
    const Image *doll[PANEL_DOLL_LAYERS];  // the paper doll's layers, bottom first
    i32 doll_count;
    i32 carried_weight;                   // half units
    const char *const *stat_names;        // 21 skills, then 8 attribute abbreviations
    const AutomapLevel *automap;          // the current level's automap area
    const u8 *automap_seen;               // its AUTOMAP_CELLS seen cells
    f32 player_x, player_z;
    i32 compass;                          // 0..2047
    u8 hud_hidden;
    u64 ticks;                            // ms
    Controls *controls;
    const KeyNameTable *key_names;
    const MessageTable *messages;
    void (*post_message)(void *user, const char *text);
    void *user;
};

// --- panels.cpp: the record, events and drawing by page
void panel_init(PanelState *panels);
void panel_set_state(PanelState *panels, i32 state);
i32 panel_help(PanelState *panels, i32 first, i32 count);
// The character sheet as the level-up page, with the points to spend.
void panel_open_levelup(PanelState *panels, Character *character, i32 points);
// x, y: the event's point in the 640x480 layout (motion and buttons).
PanelCommand panel_handle_event(PanelState *panels, const PanelContext *ctx, const SDL_Event *event, i32 x, i32 y);
void panel_draw(PanelState *panels, const PanelContext *ctx, Overlay *overlay);
// What stands behind the page: 0 nothing, 1 the ordinary view and border,
// 2 a view preview in *rect (x, y, w, h).
i32 panel_view_backdrop(const PanelState *panels, i32 rect[4]);
// Halves the colour of every canvas pixel in the inclusive rectangle.
void panel_darken_rect(Overlay *overlay, i32 x0, i32 y0, i32 x1, i32 y1);
// The automap area of a level for a body at height body_y: a level with two
// map pages has its second below the first. -1 when the level has none.
i32 panel_automap_area(const AutomapTable *table, const char *level_name, f32 body_y);
// Marks the cells around a world point seen in an area's 40x30 grid.
void automap_screen_mark_seen(u8 *cells, const AutomapLevel *entry, f32 x, f32 z);

// --- panel_options.cpp: the options and screen-size pages
PanelCommand panel_options_press(PanelState *panels, const PanelContext *ctx, i32 x, i32 y);
PanelCommand panel_options_drag(PanelState *panels, const PanelContext *ctx, i32 x);
PanelCommand panel_screen_size_press(PanelState *panels, i32 x, i32 y);
void panel_options_draw(const PanelState *panels, const PanelContext *ctx, Overlay *overlay);
void panel_screen_size_draw(const PanelState *panels, const PanelContext *ctx, Overlay *overlay);

// --- panel_controls.cpp: the controls page
PanelCommand panel_controls_bind(PanelState *panels, const PanelContext *ctx, const SDL_Event *event);
PanelCommand panel_controls_press(PanelState *panels, const PanelContext *ctx, i32 x, i32 y);
void panel_controls_drag(PanelState *panels, const PanelContext *ctx, i32 x);
// Leaving the page: refused (message 90) while two actions share a key.
PanelCommand panel_controls_leave(PanelState *panels, const PanelContext *ctx);
void panel_controls_draw(const PanelState *panels, const PanelContext *ctx, Overlay *overlay);
// The slider value for a layout x on the given drag slider.
f32 panel_controls_slider_value(i32 drag, i32 x, bool pressed);

// --- panel_charsheet.cpp: the character sheet and level-up
struct PanelSkillRow {
    u32 skill;
    u32 font;  // 3, or 4 for a skill changed during this level-up
};
u32 panel_sheet_skill_rows(const PanelState *panels, const Character *character, PanelSkillRow rows[CHARACTER_SKILLS]);
// Posts the message of a level-up step's refusal (nothing for none).
void panel_post_rule_message(const PanelContext *ctx, LevelUpResult result);
PanelCommand panel_charsheet_press(PanelState *panels, const PanelContext *ctx, i32 x, i32 y);
void panel_charsheet_scroll(PanelState *panels, const PanelContext *ctx, i32 by);
// Leaves the sheet; a level-up keeps its unspent points for later.
PanelCommand panel_charsheet_close(PanelState *panels, const PanelContext *ctx);
void panel_charsheet_draw(const PanelState *panels, const PanelContext *ctx, Overlay *overlay);

// --- panel_automap.cpp: the automap page
void panel_automap_draw(const PanelContext *ctx, Overlay *overlay);
