// The on-screen messages: at most sixteen short texts for the player, shown
// at the top centre of the overlay for ten seconds, newest below older ones.
// The list itself lives in the game record; these functions are handed it.
#pragma once

#include "core/types.h"
#include "gamedata/font.h"
#include "render/overlay.h"

constexpr u32 MESSAGE_SLOTS = 16;
constexpr u32 MESSAGE_MAX_CHARS = 79;
constexpr u64 MESSAGE_LIFETIME_MS = 10000;

struct MessageSlot {
    char text[MESSAGE_MAX_CHARS + 1];  // in the font's code page; free when text[0] is 0
    u64 posted;                        // ms when posted
};

// Maps a Windows-1252 byte to the fonts' code page.
u8 messages_map_byte(u8 byte);
// Stores one message posted at time now (ms); sets *overlay_dirty when it
// is shown. A text already shown is ignored; a full list drops the new one.
void messages_post(MessageSlot *slots, u8 *overlay_dirty, const char *text, u64 now);
// Frees the messages older than their lifetime and keeps the rest first,
// in the order they were posted.
void messages_expire(MessageSlot *slots, u8 *overlay_dirty, u64 now);
// Posts a long text (an object's inscription, in the game's text bytes) as
// messages of whole words, each line at most 79 characters and 600 pixels
// wide in the font: 250 skips itself and the byte after it, 252 and 253
// break the line, other control bytes are ignored.
void messages_post_wrapped(MessageSlot *slots, u8 *overlay_dirty, const u8 *text, u64 length, const Font *font,
                           u64 now);
constexpr i32 MESSAGES_TOP = 5;  // the first message's line on screen

// Draws the list from the top of the screen: main font with its shadow font
// 2 pixels right and down. Nothing without both fonts or without an overlay.
void messages_draw(const MessageSlot *slots, Overlay *overlay, const Font *main_font, const Font *shadow_font);
// The same with the first message's line at y: below a screen's own text
// that stands where the messages would.
void messages_draw_from(const MessageSlot *slots, Overlay *overlay, const Font *main_font, const Font *shadow_font,
                        i32 y);
