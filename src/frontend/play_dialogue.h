// The dialogue screen in play, part of the spine: opening a conversation
// with a thing the player used, its events and frames while it is open, the
// actions of the chosen replies carried out on the world, and its close.
#pragma once

#include <SDL3/SDL.h>

#include "world/talk.h"

// A thing in play talks: a one-line answer is posted, a conversation opens
// the screen (the mouse freed, the world's clock stopped).
void play_dialogue_start(const TalkSpeaker *speaker, i32 speaker_id, u32 kind, u32 index);
bool play_dialogue_open();
void play_dialogue_event(const SDL_Event *event);
// Draws the open screen (the world stands still); false when none is open
// or there is no overlay.
bool play_dialogue_frame(int w, int h);
// Ends the conversation: its speaker removed when a reply killed it, the
// death timer of a deadly talk, the mouse as it was.
void play_dialogue_close();
