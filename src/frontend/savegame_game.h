// Saving the game in play into a slot folder and loading a saved game back
// into the game record: the spine's side of saved games, between the game
// record and the staging records of the saves library.
#pragma once

#include "core/types.h"

// The game in play into slot n (0..9) of the saves folder with this name;
// the player sees "Game saved." or "The game cannot be saved.". The
// slot's earlier save stays until the new one is whole on the disk.
void savegame_save(i32 slot, const char *name);
// Whether a game played in this level, entered on its own (not from a main
// level), could be saved: its stage, which LEVELS.TXT gives it, must be one
// a save can hold. A level that LEVELS.TXT does not list is stage 1.
bool savegame_level_savable(const char *level);
// A saved game by a single digit (the original game's slot), a GAME.KVS
// file or a folder holding one. Everything is checked (the save reads, its
// level is listed and its file reads) before the game in progress is
// dropped. 1 when play goes on in the saved level, 0 when the save could
// not be loaded; the reasons are on standard error.
int savegame_load(const char *text);
// The program's own saves folder (the user's data folder's "saves" unless
// --saves named one); null when there is none.
const char *savegame_saves_folder();
// The 80x50 picture of the window that a save made now would carry.
void savegame_take_thumbnail();
