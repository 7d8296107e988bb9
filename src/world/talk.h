// Who a conversation is with: the speaker record a talking thing resolves
// to (the three-character name its talk files begin with, the prefix of its
// talking-head animations and its creature code), the creature codes and
// the per-stage speaker variants it is resolved through, both read from the
// game's data, and the loading of a speaker's two talk tables from the
// conversations' archive. The caller owns every record; loaded tables live
// in the caller's arena.
#pragma once

#include "core/arena.h"
#include "gamedata/creatures.h"
#include "gamedata/kva.h"
#include "world/dialogue.h"

constexpr u32 TALK_STAGES = 8;
constexpr u32 TALK_STAGE_PAIRS = 5;
constexpr u32 TALK_SPEAKER_NAME = 4;  // three characters and a NUL

struct TalkStagePair {
    i32 code;      // creature code, -1 free
    char variant;  // the character after the code in the speaker's name
};

// The creature codes, and per stage 1..8 which creature kinds speak there
// and in which variant.
struct TalkCodes {
    CreatureCodes creatures;
    TalkStagePair stages[TALK_STAGES][TALK_STAGE_PAIRS];
};

// The conversation record of one talking thing.
struct TalkSpeaker {
    char name[TALK_SPEAKER_NAME];  // its talk files begin with this
    char anim_prefix[3];           // two upper-case letters: its talking heads
    i32 creature_code;             // 0..15, -1 none (visits are not counted)
};

// The codes are the first two characters of each creature kind's sprite
// file names; the stage variants are cleared.
void talk_codes_from_creatures(TalkCodes *codes, const CreatureTable *table);
// The stage variants from the names of the talk files present: a control
// table named code, digit, "T" (such as "sk2T.txt") offers that variant, and
// a stage speaks in the highest variant not above its number, at most five
// kinds a stage in creature order.
void talk_codes_stage_variants(TalkCodes *codes, const char *const *names, u32 count);

// A thing's speaker: its own talk code when it has one, else the code of its
// creature kind (-1 none) in the stage's variant. The creature code is the
// kind's. False when the thing has no one to speak for it.
bool talk_speaker_find(const TalkCodes *codes, const char *talk_code, i32 creature, u32 stage, TalkSpeaker *out);

// The speaker's control and text tables from the archive, into the arena,
// and in *entry_name (null: not wanted) the text table's file name (the
// archive's): STATUS_NOT_FOUND when either file is missing; a read's fault,
// or STATUS_MALFORMED_DATA for a control table with no way into a talk, with
// the entry at fault in *entry_name.
Status talk_load_tables(KvaArchive *archive, const char *speaker, u8 female, Arena *arena, TalkTable *control,
                        TalkTable *text, const char **entry_name);

// A conversation under way with its tables: what the dialogue screen shows
// and answers. Its arena holds both tables.
struct TalkSession {
    u8 open;
    TalkSpeaker speaker;
    u32 thing_kind, thing_index;  // who is talked to (ThingKind, index)
    Arena arena;
    TalkTable control, text;
    Conversation conversation;
};

// Ends a session under way, then loads the speaker's tables and opens the
// talk: DIALOGUE_OPEN leaves the session open, anything else leaves it
// closed (a one-line answer is in the reply buffer; for DIALOGUE_DAMAGED the
// buffer names the speaker, the file and its fault).
DialogueStart talk_session_start(TalkSession *session, KvaArchive *archive, StoryVars *vars,
                                 const CreatureCodes *codes, const TalkSpeaker *speaker, i32 speaker_id, u8 female,
                                 RngState *rng, char *reply, u64 reply_size);
void talk_session_end(TalkSession *session);
