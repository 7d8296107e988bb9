// The callbacks that other subsystems are handed in their context records;
// each receives the game record as its user data.
#pragma once

#include "core/types.h"
#include "gamedata/item_tables.h"
#include "gamedata/mgtxt.h"

// What the item code needs of the game's tables; kept in the game record.
// A null tables pointer means there are no items.
struct ItemCatalog {
    const ItemTables *tables;
    const MagicItemDefs *magic_general;
    const MagicItemDefs *magic_special;
    char **image_names;        // KVI.KVA's entry names without extension
    u32 image_name_count;
    u8 female;
};

// Posting an on-screen message, one callback per kind of context record.
void messages_post_cb(void *user, const char *text);
void messages_post_cb_creation(void *user, const char *text);
void messages_post_cb_items(void *user, const char *text);
void messages_post_cb_dialogue(void *user, const char *text);
// Posts a message from the spine itself.
void game_post_message(const char *text);
