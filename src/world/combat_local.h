// What the combat files and play's combat step share and nobody else uses.
#pragma once

#include "world/monsters.h"

bool combat_is_bow(i32 kind);
// sound 0 or less plays nothing; pos null: without a position.
void combat_play(const MonsterContext *ctx, i32 sound, u32 owner, const f32 *pos);
const char *combat_message_text(const MonsterContext *ctx, i32 n);
void combat_post_text(const MonsterContext *ctx, const char *text);
// Message n with "%s" replaced by name, at most 159 characters.
void combat_show_message(const MonsterContext *ctx, i32 n, const char *name);
void combat_practice(const MonsterContext *ctx, i32 skill);
i32 combat_wielded_base(const MonsterContext *ctx);
void combat_ready_wielded(MonsterSystem *ms, const MonsterContext *ctx);
void combat_player_position(const MonsterContext *ctx, f32 out[3]);
bool combat_bow_point(const MonsterSystem *ms, const MonsterContext *ctx, ObjectPlacement *out);
void combat_hurt_check(MonsterSystem *ms, const MonsterContext *ctx);
// The cry of a player who lost health and lives: one of the sex's two
// sounds 30000 times in 32768, else 0.
i32 combat_hurt_cry(RngState *rng, bool female);
MonsterAiInput combat_ai_input(const MonsterSystem *ms, const MonsterContext *ctx);
void combat_kill_message(const MonsterSystem *ms, const MonsterContext *ctx, i32 monster);
void combat_strike(MonsterSystem *ms, const MonsterContext *ctx, CombatEvents *events);
bool combat_queue_swing(MonsterSystem *ms, const MonsterContext *ctx, const SwingSector *row, i32 kind);
void combat_punch_start(MonsterSystem *ms, const MonsterContext *ctx, const SwingSector *row);
