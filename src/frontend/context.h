// The callbacks that other subsystems are handed in their context records;
// each receives the game record as its user data.
#pragma once

#include "core/types.h"
#include "gamedata/item_tables.h"
#include "gamedata/mgtxt.h"
#include "world/items.h"
#include "frontend/panels.h"
#include "frontend/spellbook_screen.h"

// Posting an on-screen message, one callback per kind of context record.
void messages_post_cb(void *user, const char *text);
void messages_post_cb_creation(void *user, const char *text);
void messages_post_cb_items(void *user, const char *text);
void messages_post_cb_dialogue(void *user, const char *text);
// The panels' context: fonts, images, the automap area under the player, the
// controls and messages.
void context_build_panels(PanelContext *ctx);
// The spell book's context: the character, the stage, the book's pictures.
void context_build_spellbook(SpellbookContext *ctx);
// Marks the automap cells around the player seen, in the area in play.
void context_mark_automap_seen();
// Posts a message from the spine itself.
void game_post_message(const char *text);
