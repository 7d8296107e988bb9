// What effects.cpp and spell_flight.cpp share and nobody else calls.
#pragma once

#include "gamedata/gx_messages.h"
#include "world/effects.h"

constexpr f32 SPELL_RAISE = 50.0f;   // a spell leaves and strikes this far above the feet
constexpr i32 SOUND_SPELL_LAUNCH = 404;  // + the element's sound offset
constexpr i32 SOUND_SPELL_STRIKE = 409;

i32 element_sound_offset(u32 element);
// The position of a target (CASTER_PLAYER or a monster), raised by `raise`.
void effects_target_position(const EffectsWorld *world, i32 target, f32 raise, f32 out[3]);
// One practice of a skill (-1 none).
void effects_practice(const EffectsWorld *world, i32 skill);
bool effects_monster_alive(const EffectsWorld *world, i32 monster);
constexpr i32 TARGET_NONE = -2;  // a detonation by the area rule alone
void effects_missile_step(const EffectsWorld *world, EffectsState *state, SpellMissile *missile, u32 dt,
                          EffectMessages *messages);
void effects_launch(const EffectsWorld *world, EffectsState *state, const CastSpell *cast, i32 target,
                    EffectMessages *messages);
void effects_detonate(const EffectsWorld *world, EffectsState *state, CastSpell *cast, i32 single_target,
                      const f32 point[3], SpellMissile *missile, bool *reflected, EffectMessages *messages);
void effects_explode(EffectsState *state, const f32 point[3], Element element, u32 now);
void effect_message(EffectMessages *messages, EffectMessageKind kind, i32 value, i32 monster, const f32 pos[3]);
