/*
 * Maps a fresh key press or a left click on the title picture to an action code, testing clicks
 * against a fixed table of boxes.
 */
#include "frontend/title_screen.h"

#include "frontend/ui.h"

// In the title picture's pixels, which its labels are drawn over.
static const UiRegion TITLE_REGIONS[] = {
    {195, 258, 426, 286, TITLE_NEW_GAME},
    {195, 295, 426, 323, TITLE_MULTIPLAYER},
    {576, 416, 639, 479, TITLE_QUIT},
};

TitleResult title_screen_handle_event(const SDL_Event *e, bool has_point, i32 x, i32 y)
{
    // A held key's repeats fail this test and fall through to the mouse check, which answers
    // TITLE_NONE.
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat) {
        if (e->key.key == SDLK_RETURN || e->key.key == SDLK_KP_ENTER) return TITLE_NEW_GAME;
        if (e->key.key == SDLK_ESCAPE) return TITLE_QUIT;
        return TITLE_NONE;
    }
    if (e->type != SDL_EVENT_MOUSE_BUTTON_DOWN || e->button.button != SDL_BUTTON_LEFT || !has_point) return TITLE_NONE;
    i32 action = ui_region_at(TITLE_REGIONS, sizeof TITLE_REGIONS / sizeof TITLE_REGIONS[0], x, y);
    return action < 0 ? TITLE_NONE : action;
}
