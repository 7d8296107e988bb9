#include "frontend/context.h"

#include <cmath>
#include <cstring>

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

// The automap area of the level in play.
static i32 automap_area()
{
    if (!g_game.scene.loaded) return -1;
    return panel_automap_area(&g_game.automap_table, g_game.scene.file_name, g_game.play.body.y);
}

void context_build_panels(PanelContext *ctx)
{
    memset(ctx, 0, sizeof *ctx);
    ctx->resources = g_game.resources;
    for (u32 i = 0; i < GAME_FONT_COUNT && i < PANEL_FONT_COUNT; i++)
        ctx->fonts[i] = g_game.font_loaded[i] ? &g_game.fonts[i] : nullptr;
    ctx->player_name = g_game.player_name;
    ctx->stat_names = g_game.stat_names;
    i32 area = automap_area();
    if (area >= 0 && area < (i32)AUTOMAP_LEVELS) {
        ctx->automap = &g_game.automap_table.levels[area];
        ctx->automap_seen = g_game.automap_seen[area];
    }
    ctx->player_x = g_game.play.body.x;
    ctx->player_z = g_game.play.body.z;
    ctx->compass = (i32)lroundf(g_game.play.body.yaw * 2048.0f / 6.2831855f) & 0x7FF;
    ctx->hud_hidden = g_game.hud.hidden;
    ctx->ticks = SDL_GetTicks();
    ctx->controls = &g_game.controls;
    ctx->key_names = &g_game.key_names;
    ctx->messages = &g_game.messages;
    ctx->post_message = messages_post_cb;
    ctx->user = &g_game;
}

void context_mark_automap_seen()
{
    i32 area = automap_area();
    if (area < 0 || area >= (i32)AUTOMAP_LEVELS) return;
    automap_screen_mark_seen(g_game.automap_seen[area], &g_game.automap_table.levels[area], g_game.play.body.x,
                             g_game.play.body.z);
}

void context_build_spellbook(SpellbookContext *ctx)
{
    memset(ctx, 0, sizeof *ctx);
    ctx->character = g_game.play.character;
    ctx->stage = g_game.play.stage.level_number;
    ctx->overlay = g_game.overlay;
    ctx->font1 = g_game.fonts_ok ? &g_game.fonts[0] : nullptr;
    ctx->font3 = g_game.fonts_ok ? &g_game.fonts[2] : nullptr;
    ctx->messages = &g_game.messages;
    ctx->menu = g_game.spellbook_menu;
    memcpy(ctx->icons, g_game.spell_icons, sizeof ctx->icons);
    memcpy(ctx->deliveries, g_game.delivery_images, sizeof ctx->deliveries);
    memcpy(ctx->elements, g_game.element_images, sizeof ctx->elements);
    ctx->post_message = messages_post_cb;
    // Casting from the book joins here with the spells.
    ctx->cast = nullptr;
    ctx->user = &g_game;
}
