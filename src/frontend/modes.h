// Switching the game mode: leaving the current one, entering the title,
// entering and finishing a video, entering a level.
#pragma once

#include "core/status.h"
#include "core/types.h"

struct Font;
struct Overlay;

// Tidies up the current mode; the mode value itself is left as it is.
void mode_leave();
void title_enter();
// next_level: the level to enter after the video (null or empty: the title);
// caption: a text id, below 0 for none.
void mode_enter_video(const char *path, const char *next_level, i32 caption, u8 wait_for_key);
void mode_video_finished();
// A video's caption on a cleared overlay: wrapped to 600 pixels, centred,
// its last line ending just above the bottom of the 640x480 canvas.
void mode_video_caption_draw(Overlay *overlay, const Font *font, const char *text);
// Loads a level into the scene with the item models after its own objects,
// as play and the creation screens' item preview need them; its LEVELS.TXT
// entry found by the name.
Status mode_load_scene(const char *name);
// Enters a level at an arrival point; on failure prints a "velmorane: " line
// and returns to the title. Returns 1 when the level was entered.
int mode_enter_level(const char *name, i32 arrival, u8 keep_current);
// The same, with a step between leaving the old level and loading the new
// one (a saved game puts the level's kept record in place there).
int mode_enter_level_with(const char *name, i32 arrival, u8 keep_current, void (*before_entry)(void *), void *user);
// Every screen opened from play remembers whether the mouse was captured and
// frees it; closing the screen captures it again when it was.
void mouse_remember_release();
void mouse_restore();
// Opens a panel page from play (remembering the mouse when none was open).
void panel_open(i32 page);
// Opens the spell book from play (nothing without its pictures or spells).
void play_spellbook_open();
// Opens the inventory on a place (ItemLocationKind low, value high) with an
// item selected (-1 none): the background up, the mouse released.
void inventory_screen_open(u64 place, i32 item);
// The inventory on the floor cell under the player.
void inventory_open_on_floor();
// Closes it: the mouse mode as it was, the floor items rebuilt.
void inventory_screen_leave();
