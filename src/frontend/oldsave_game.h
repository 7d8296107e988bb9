// Loading a saved game of the original game (SAVETREE.DAT and SAVEVARS.DAT in
// a slot folder) into a staging record, with the levels its records may lie
// in read from the installation. Nothing of the game in progress is touched:
// the caller enters the staged level as it does for its own saves.
#pragma once

#include "core/arena.h"
#include "saves/savegame.h"

// tree: SAVETREE.DAT's bytes, already read from the folder. The state's
// arrays and the levels read live in the arena. A damaged save prints its
// fault as "velmorane: %s: %s" (folder, fault) on standard error and
// returns its status.
Status oldsave_game_stage(const char *folder, const u8 *tree, u64 tree_length, SaveLevelReader read_level,
                          Arena *arena, SaveState *state);
