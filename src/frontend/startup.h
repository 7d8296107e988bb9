// The steps of start-up that read the installed game's data after the
// installation is mounted: GAME.EXE and its tables, the item texts and
// archives, TEXT.RSC and the fonts. Every failure is a warning that switches
// its feature off; everything read lives in the game record's string pool.
#pragma once

#include "core/types.h"

// The HUD's pictures and the cursor-movement arrows.
void startup_read_play_images();

// GAME.EXE whole; false (after its warning) when it cannot be read, and then
// nothing that depends on it is read.
bool startup_read_game_exe();
// The tables inside GAME.EXE and what needs them.
void startup_read_game_tables();
// TEXT.RSC and the ten fonts.
void startup_read_texts_and_fonts();
// The spells a --spells list names, spell n at bit n - 1: numbers 1..31
// (others ignored) or an item beginning "all", read up to the end or to an
// empty item.
u32 startup_spell_mask(const char *list);
// --spells: those spells into the character's spell book (with the spell
// table only).
void startup_give_spells(const char *list);
// --give: base item numbers, carried (with the item tables only).
void startup_give_items(const char *list);
