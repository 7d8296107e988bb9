#include "frontend/panels.h"

#include <cstring>

void panel_init(PanelState *p)
{
    memset(p, 0, sizeof *p);
    p->help_popups = 1;
    p->view_size = 7;
    p->low_resolution = 1;
    p->drag = -1;
    p->binding_wait = -1;
    p->volume[0] = 127;
    p->volume[1] = 127;
}

void panel_set_state(PanelState *p, i32 state)
{
    p->state = state;
    p->confirm = 0;
    p->drag = -1;
    p->binding_wait = -1;
    if (state == PANEL_CHARSHEET) {
        p->skill_scroll = 0;
        p->levelup = 0;
    }
}

i32 panel_help(PanelState *p, i32 first, i32 count)
{
    if (p->state != PANEL_HELP) p->previous = p->state;
    p->state = PANEL_HELP;
    p->help_first = first;
    p->help_count = count > 0 ? count : 1;
    p->help_page = 0;
    return 1;
}
