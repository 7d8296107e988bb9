// Spells and active effects: casting by the player and by monsters, spell
// missiles flying, bouncing and reflecting through the level, detonations
// with their shields, absorption and resistance, the effect of each of the
// 31 spells (chosen by its number), and the per-frame upkeep of the
// character's active effects, delayed blasts, explosions and summons. The
// EffectsState is a plain record its owner clears at level entry; every
// call takes an EffectsWorld built by the caller for that call, pointing at
// the character, the player's body, the monsters and the level, with hooks
// for what only the monster code can do. Results that reach past the world
// (sounds, messages, who was hurt) come back in an EffectMessages list.
#pragma once

#include "core/rng.h"
#include "gamedata/spells.h"
#include "world/character.h"
#include "world/collision.h"
#include "world/monster.h"

constexpr u32 SPELL_MISSILE_SLOTS = 64;
constexpr u32 DELAYED_BLAST_SLOTS = 32;
constexpr u32 EXPLOSION_SLOTS = 32;
constexpr u32 SUMMONS_MAX = 20;
constexpr u32 EFFECT_MESSAGES_MAX = 64;
constexpr u32 EFFECT_TARGETS_MAX = 256;
constexpr i32 CASTER_PLAYER = -1;
constexpr i32 CASTER_NONE = -2;  // a delayed blast: nobody is spared

typedef u8 EffectType;  // the spell number
enum : EffectType {
    EFFECT_SUMMON = 1,
    EFFECT_POISON = 9,    // ticking damage
    EFFECT_DISEASE = 10,  // ticking damage, ended by EFFECT_DISPEL
    EFFECT_CONFUSION = 11,
    EFFECT_LIFE_DRAIN = 12,
    EFFECT_DELAYED_BLAST = 13,
    EFFECT_REFLECT = 15,
    EFFECT_SPELL_SHIELD = 16,
    EFFECT_ABSORB = 17,
    EFFECT_DAMAGE = 18,
    EFFECT_DISPEL = 20,
    EFFECT_HEAL = 21,
    EFFECT_MARK_RECALL = 25,  // on the player: the map of mark and recall opens
    EFFECT_MAGIC_SHIELD = 26,
    EFFECT_ELEMENT_SHIELD = 27,
    EFFECT_SLOW = 28,
    EFFECT_HASTE = 29,
    EFFECT_STRENGTH = 30,
    EFFECT_TYPES = 31,
};

// The effect bits of the character's effect_flags (and a monster's flags).
enum : u32 {
    EFFECT_FLAG_INVISIBLE = 0x20,
    EFFECT_FLAG_POISON = 0x200,
    EFFECT_FLAG_DISEASE = 0x400,
    EFFECT_FLAG_REFLECT = 0x8000,
    EFFECT_FLAG_SPELL_SHIELD = 0x10000,
    EFFECT_FLAG_ABSORB = 0x20000,
    EFFECT_FLAG_UNTOUCHABLE = 0x1000000,  // spells pass the player by; the player cannot cast
};
constexpr u32 EFFECT_FLAG_ELEMENT_SHIELD_SHIFT = 27;  // + element

typedef u8 Element;
enum : Element {
    ELEMENT_FIRE = 0,
    ELEMENT_COLD = 1,
    ELEMENT_POISON = 2,
    ELEMENT_SHOCK = 3,
    ELEMENT_MAGIC = 4,
    ELEMENT_COUNT = 5,
    ELEMENT_SELF = 255,  // an explosion of a spell cast on oneself
};

enum : u8 {
    DELIVERY_SELF = 0,
    DELIVERY_TOUCH = 1,
    DELIVERY_MISSILE = 2,
    DELIVERY_AREA_SPARING = 3,  // spares the caster
    DELIVERY_AREA = 4,
};

enum : u32 { POOL_SHIELD = 0, POOL_ABSORB = 1, POOL_REFLECT = 2 };

// A spell on its way: the record, what was paid and what it will do.
struct CastSpell {
    SpellRecord spell;
    i32 cost;
    i32 duration;  // ms
    i32 magnitude;
    i32 caster;  // CASTER_PLAYER, else a monster index
};

struct SpellMissile {
    CastSpell cast;
    f32 pos[3];
    f32 dir[3];  // unit
    f32 speed;           // units a second along dir
    f32 vertical_speed;  // units a second, downward, of a bouncing missile
    u32 launch;
    u8 armed;  // far enough from its caster to hit it
    u8 active;
};

struct DelayedBlast {
    CastSpell cast;
    f32 pos[3];
    u32 due;
    u8 active;
    u8 armed;  // no one has been within reach since it was placed
};

struct Explosion {
    f32 pos[3];
    Element element;  // ELEMENT_SELF for a spell cast on oneself
    u32 start;
    u8 active;
};

struct EffectsState {
    SpellMissile missiles[SPELL_MISSILE_SLOTS];
    DelayedBlast blasts[DELAYED_BLAST_SLOTS];
    Explosion explosions[EXPLOSION_SLOTS];
    CastSpell pending;  // a touch or missile spell waiting for its release
    u8 has_pending;
    u8 hand_active;  // the casting hand's animation
    u32 hand_start;
    Element hand_element;
    i32 summons[SUMMONS_MAX];
    u32 summon_until[SUMMONS_MAX];
    u32 summon_count;
    u8 map_request;  // a mark-and-recall spell reached the player
};

typedef i32 EffectMessageKind;
enum : EffectMessageKind {
    EFFECT_MESSAGE_SOUND = 0,         // sound `value` at `position`
    EFFECT_MESSAGE_TEXT = 1,          // game message `value` with its numbers
    EFFECT_MESSAGE_MONSTER_HURT = 2,  // `monster` hurt by `value`
    EFFECT_MESSAGE_PLAYER_HURT = 3,   // the player hurt by `value`
};

struct EffectMessage {
    EffectMessageKind kind;
    i32 value;
    i32 args[3];
    i32 monster;
    f32 position[3];
};

struct EffectMessages {
    EffectMessage list[EFFECT_MESSAGES_MAX];
    u32 count;
};

// What a creature kind brings to a spell: its element sets (resists,
// immune, low tolerance, critical weakness) and its level.
struct EffectKind {
    u8 elements[4];
    i32 level;
};

struct EffectsWorld {
    Character *character;
    Body *body;       // the player's
    f32 yaw, pitch;   // the view, radians
    Monster *monsters;
    u32 monster_count;
    const EffectKind *kinds;  // per creature kind; null: no sets, level 1
    u32 kind_count;
    const CollisionWorld *collision;  // null: nothing stops a missile
    RngState *rng;
    u32 now;
    i32 stage;
    void *user;
    // A monster hurt by a spell; null: its health drops, at 0 it is dead.
    void (*monster_damage)(void *user, i32 monster, i32 amount);
    // A summoned monster placed near the player for the caster's side: its
    // index, -1 when there is no place.
    i32 (*summon)(void *user, u8 ally);
    void (*monster_remove)(void *user, i32 monster);
    void (*practice)(void *user, i32 skill);  // null: Character practice
};

// The bit of an element in the element sets; 0 outside 0..4.
u8 element_bit(u32 element);

void effects_clear(EffectsState *state);
// Duration and magnitude for the caster's level.
void effect_fill(const EffectsWorld *world, CastSpell *cast);
// The slot of the character's effect of that spell, extended or new; -1
// when all 32 are in use.
i32 effect_add(const EffectsWorld *world, const CastSpell *cast, u32 flags);
void effect_apply(const EffectsWorld *world, EffectsState *state, const CastSpell *cast, i32 target,
                  const f32 point[3], EffectMessages *messages);
void effect_damage(const EffectsWorld *world, i32 target, i32 amount, u32 element, const f32 point[3],
                   EffectMessages *messages);
// The percentage of an effect that gets through resistance.
i32 effect_resist_percent(u32 element, u32 shield_flags, u8 low_tolerance, u8 immune, u8 critical_weakness,
                          u8 resists, i32 chance, RngState *rng);

// The player casts a known spell: 1 when cast or pending.
int effect_cast_player(const EffectsWorld *world, EffectsState *state, const SpellRecord *spell,
                       EffectMessages *messages);
void effect_cast_at(const EffectsWorld *world, EffectsState *state, CastSpell *cast, i32 target,
                    EffectMessages *messages);
void effect_release_touch(const EffectsWorld *world, EffectsState *state, i32 monster, EffectMessages *messages);
void effect_release_ranged(const EffectsWorld *world, EffectsState *state, EffectMessages *messages);
void effect_monster_cast(const EffectsWorld *world, EffectsState *state, const SpellRecord *spells, i32 monster,
                         i32 spell, i32 element, i32 delivery, EffectMessages *messages);
// A given spell on the player (items and scripts), paid by nobody.
void effect_cast_record_on_player(const EffectsWorld *world, EffectsState *state, const CastSpell *cast,
                                  EffectMessages *messages);
// Mark stores the body's place; recall goes there. The message to post, 0 none.
i32 effect_mark_recall(Character *character, Body *body, u8 mark);
void effects_update(const EffectsWorld *world, EffectsState *state, u32 dt, EffectMessages *messages);
// 1 when no spell is pending.
int effects_pending(const EffectsState *state);
