#include "frontend/context.h"

#include "frontend/game.h"

static void post_to(void *user, const char *text)
{
    Game *g = (Game *)user;
    messages_post(g->message_list, &g->overlay_dirty, text, SDL_GetTicks());
}

void messages_post_cb(void *user, const char *text)
{
    post_to(user, text);
}

void messages_post_cb_creation(void *user, const char *text)
{
    post_to(user, text);
}

void messages_post_cb_items(void *user, const char *text)
{
    post_to(user, text);
}

void messages_post_cb_dialogue(void *user, const char *text)
{
    post_to(user, text);
}

void game_post_message(const char *text)
{
    post_to(&g_game, text);
}
