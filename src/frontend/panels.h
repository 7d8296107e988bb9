// The in-game pages over or around the 3-D view (help, character sheet,
// automap, options, screen size, controls): which page is shown and the
// settings that belong to the pages. One record, owned by the game record.
#pragma once

#include "core/types.h"

enum PanelPage : i32 {
    PANEL_NONE = 0,
    PANEL_HELP = 1,
    PANEL_CHARSHEET = 2,
    PANEL_AUTOMAP = 3,
    PANEL_OPTIONS = 4,
    PANEL_SCREEN_SIZE = 5,
    PANEL_CONTROLS = 6,
};

struct PanelState {
    i32 state;          // the page shown, PANEL_NONE for none
    i32 previous;       // the page that opened the help
    i32 help_first, help_count, help_page;
    u8 help_popups;
    i32 confirm;        // 0 none, 5 End Game, 6 Quit
    i32 skill_scroll;
    u8 levelup;
    i32 drag;           // the slider held down, -1 none
    i32 binding_wait;   // the action waiting for a key, -1 none
    i32 volume[2];      // 0..127
    i32 view_size;      // 0..7, 7 the whole screen
    u8 low_resolution;  // the view rendered at half size and shown doubled
};

void panel_init(PanelState *panels);
void panel_set_state(PanelState *panels, i32 state);
i32 panel_help(PanelState *panels, i32 first, i32 count);
