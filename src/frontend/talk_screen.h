// The dialogue screen: a conversation with a character, its talking head an
// FLC animation on the picture layer (talking while its line is voiced,
// waiting otherwise), the line at the top of the overlay, the player's
// replies on the right and a history line at the bottom. The screen owns the
// loaded talk tables and the current animation (its two arenas); the
// conversation engine decides lines, replies and actions, and the caller
// carries out the actions of a chosen reply. Everything else comes through
// the DialogueContext built for each call.
#pragma once

#include <SDL3/SDL.h>

#include "core/arena.h"
#include "core/rng.h"
#include "gamedata/font.h"
#include "gamedata/gx_strings.h"
#include "gamedata/kva.h"
#include "gamedata/resources.h"
#include "render/overlay.h"
#include "render/picture.h"
#include "video/flc.h"
#include "world/talk.h"

constexpr u32 TALKSCREEN_FONTS = 10;
constexpr u32 TALKSCREEN_ACTIONS = 8;  // actions one reply carries at most
constexpr u32 TALKSCREEN_ANIMS = 10;   // animation numbers 00..09 of each kind
// A head is shown at most the layout's size: a larger one is refused before
// anything is allocated for it.
constexpr u16 TALKSCREEN_HEAD_MAX_W = 640, TALKSCREEN_HEAD_MAX_H = 480;

struct DialogueContext {
    Overlay *overlay;
    PictureLayer *picture;  // null: no head is shown
    const Font *fonts[TALKSCREEN_FONTS];  // FONT0001..FONT0010, null when not loaded
    ResourceManager *resources;
    const MessageTable *messages;  // null: the built-in banner
    KvaArchive *txt_archive;       // null: nobody talks
    KvaArchive *flc_archive;       // null: no heads
    u64 ticks_ms;
    RngState *rng;
    void *user;
    void (*post_message)(void *user, const char *text);
    u8 (*voice_play)(void *user, const char *name);  // 1 when the voice plays
    u8 (*voice_playing)(void *user);
    void (*voice_stop)(void *user);
};

struct TalkscreenState {
    u8 open;
    TalkSession session;  // the speaker's tables and the conversation
    char flc_prefix[3];
    i32 talk_count, wait_count;  // one more than the highest TALK / WAIT number present
    Arena flc_arena;             // the current animation
    FlcHeader flc_header;
    FlcDecoder flc;
    u8 *frame_rgba;
    u8 anim_playing;
    u64 next_frame_ms;
    u8 talking;
    u64 speak_until_ms;  // the end of a line spoken without a voice
    u8 new_line;         // the current line has not been voiced yet
    i32 reply_top[DIALOGUE_CHOICES], reply_bottom[DIALOGUE_CHOICES];
    i32 hovered;  // -1 none
    u8 end_posted;
    i32 text_bottom;  // below the spoken line or the end banner as last drawn: where messages may show
    // Who is talked to (ThingKind and index); kept by start and end so the
    // dispatcher can still act on the speaker after the screen closes.
    u32 speaker_kind;
    i32 speaker_index;
    char speaker[TALK_SPEAKER_NAME];
};

typedef i32 TalkscreenResult;
enum : TalkscreenResult {
    TALKSCREEN_NONE = 0,
    TALKSCREEN_REPLY = 1,  // a reply was chosen: its actions are in the caller's array
    TALKSCREEN_END = 2,    // close the conversation
};

void talkscreen_reset(TalkscreenState *talk);
// The engine's result: DIALOGUE_ONE_LINE leaves the answer in text for the
// caller to post; DIALOGUE_OPEN opens the screen.
DialogueStart talkscreen_start(TalkscreenState *talk, const DialogueContext *ctx, StoryVars *vars,
                               const CreatureCodes *codes, const TalkSpeaker *speaker, i32 speaker_id, u8 female,
                               char *text, u64 text_size);
// ctx may be null (no voice to stop).
void talkscreen_end(TalkscreenState *talk, const DialogueContext *ctx);
// kind "TALK" or "WAIT"; nothing plays when the animation is missing.
void talkscreen_load_anim(TalkscreenState *talk, const DialogueContext *ctx, const char *kind, i32 n);
// x, y: the event's layout point; actions holds TALKSCREEN_ACTIONS.
TalkscreenResult talkscreen_handle_event(TalkscreenState *talk, const DialogueContext *ctx, const SDL_Event *event,
                                         i32 x, i32 y, DialogueAction *actions, u32 *count);
// Advances the head and the voice and draws the screen.
void talkscreen_update_draw(TalkscreenState *talk, const DialogueContext *ctx, int w, int h);
// The WAVES.KVA entry of a line's voice: the name up to its first blank,
// double quotes left out, in upper case, at most TALKSCREEN_VOICE_NAME_MAX
// characters, with ".WAV".
constexpr u32 TALKSCREEN_VOICE_NAME_MAX = 27;
void talkscreen_voice_file(const char *name, char *out, u64 size);
// Whether the conversation may be closed now.
bool talkscreen_may_end(const TalkscreenState *talk);
