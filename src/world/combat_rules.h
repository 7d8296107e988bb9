// The rules of a blow: which swing a mouse motion chooses, where a blow
// lands, whether it misses, is absorbed by a shield, fumbles or hits and
// for how much, the knock-back of an impact, and the hit and miss sounds.
// Pure functions over two Combatant records the caller builds (the player's
// from the character, a monster's from its kind) and the caller's random
// state.
#pragma once

#include "core/rng.h"
#include "core/types.h"
#include "gamedata/gx_messages.h"

constexpr i32 HIT_LOCATIONS = 6;
constexpr i32 SWING_SECTORS = 16;
constexpr f32 SWING_MOTION_MIN = 100.0f;  // a shorter mouse motion chooses no swing

typedef i32 BlowOutcome;
enum : BlowOutcome {
    BLOW_MISS = 0,
    BLOW_HIT = 1,
    BLOW_ABSORBED = 2,
    BLOW_FUMBLE = 3,
};

struct SwingSector {
    i32 sector;  // 0..15
    i32 accuracy;
    i32 force;
    u8 swing_state;
};

struct Combatant {
    u8 is_player;
    u8 armed;
    i32 strength, agility, luck;
    i32 weapon_skill;
    i32 dodging, critical_strike, hand_to_hand;
    i32 damage_min, damage_max;
    i32 damage_bonus;
    i32 armour[HIT_LOCATIONS];
    i32 health, health_max;
    i32 shield;
    u8 wound_scaled;  // the attacker's blows weaken with its wounds
    u8 guardian;      // nothing but a weapon's material hurts it
    u8 adrenaline_rush;
};

struct BlowResult {
    BlowOutcome outcome;
    i32 damage;
    i32 knock;     // 1 or 2: the knock-back multiplier
    i32 location;  // 0..5
    i32 code;      // a message for the player, 0 none
    u8 stun;
    i32 new_shield;
};

i32 combat_hit_location(RngState *rng);
// false when the motion is shorter than SWING_MOTION_MIN.
bool combat_swing_sector(f32 dx, f32 dy, SwingSector *out);
SwingSector combat_sector_info(i32 n);
void combat_resolve(BlowResult *out, const Combatant *attacker, const Combatant *defender, i32 accuracy, i32 force,
                    RngState *rng);
// The knock-back strength of an impact, 0 for none, and how long it lasts.
i32 combat_impact(i32 force, i32 weight, i32 strength, i32 *duration_ms);
// by_player: n is the player's weapon kind (15 bare hands); else the
// attacking monster's creature kind.
i32 combat_hit_sound(bool by_player, i32 n);
// n is a creature kind: the missed monster's, or 0 for a monster's miss.
i32 combat_miss_sound(i32 n, RngState *rng);
