// The callbacks that other subsystems are handed in their context records;
// each receives the game record as its user data.
#pragma once

#include "audio/device.h"
#include "core/types.h"
#include "gamedata/item_tables.h"
#include "gamedata/mgtxt.h"
#include "gamedata/font.h"
#include "gamedata/gx_strings.h"
#include "gamedata/kvi.h"
#include "gamedata/spells.h"
#include "render/overlay.h"
#include "render/picture.h"
#include "render/renderer.h"
#include "world/body.h"
#include "world/character.h"
#include "world/items.h"
#include "frontend/panels.h"
#include "frontend/spellbook_screen.h"
#include "frontend/savescreen.h"
#include "frontend/talk_screen.h"

constexpr u32 INVENTORY_IMAGE_COUNT = 8;  // filt00..05, point0, point1

// What the inventory screen and the item operations get from the game
// record, built right before each call.
struct ItemContext {
    ItemStore *items;
    const ItemCatalog *catalog;  // null without item tables
    i32 move_state;
    f32 drop[3];  // where dropped items go: under the player
    const Body *body;
    i32 play_state;
    Renderer *renderer;
    i32 first_item_model;  // -1 without item models in the level
    const f32 *model_scales;
    Overlay *overlay;
    PictureLayer *picture;
    const Font *font8;
    const MessageTable *messages;
    const Image *images[INVENTORY_IMAGE_COUNT];
    void (*post_message)(void *user, const char *text);
    void *user;
    u8 class_limits[3];
    u8 female;
    const char *race_code;
    i32 appearance[4];  // hair, eyes, mouth, the hand-to-hand skill
    const Image *(*image)(void *user, const char *name);
    Character *character;
    const SpellRecord *spells;  // null unless loaded
    i32 levels_section;
    u32 now;
    RngState *rng;
    const char *player_name;
    const Font *font3;
    const u8 *(*book_text)(void *user, i32 number, u64 *length);
    void (*cast_item_spell)(void *user, i32 spell);
    i32 floor_item;  // the floor item the screen was opened on, -1
};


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
// The save screen's context: fonts, images, the two saves folders, the clock.
void context_build_savescreen(SavescreenContext *ctx);
// Marks the automap cells around the player seen, in the area in play.
void context_mark_automap_seen();
// Posts a message from the spine itself.
void game_post_message(const char *text);

const Image *context_image_cb(void *user, const char *name);
const u8 *context_book_text_cb(void *user, i32 number, u64 *length);
void context_item_spell_cb(void *user, i32 spell);
void context_build_items(ItemContext *ctx);
// A screen's click or chime: the effect, centred. 0 when nothing plays.
VoiceHandle context_ui_sound_cb(void *user, u32 sound);
// An item that need not be the player's described as the inventory
// describes its selection: its name, then its figures.
void context_item_describe_cb(void *user, const ItemDesc *item, char *line1, char *line2, u32 size);
// The dialogue screen's context: fonts, archives, the clock and the voice.
void context_build_dialogue(DialogueContext *ctx);
// The voice of a conversation's line, from WAVES.KVA (opened on first use).
u8 context_voice_play_cb(void *user, const char *name);
u8 context_voice_playing_cb(void *user);
void context_voice_stop_cb(void *user);
