/*
 * Turns a mouse motion into a swing and a blow into a result, keeping no state between calls. A
 * motion picks one of sixteen sectors, whose accuracy and force are in the units combat_resolve
 * takes; that function tests shield, fumble, miss and critical in that order and fills a
 * BlowResult. Knock-back and sounds are separate calculations. The number of random draws depends
 * on the path taken, so reordering them changes later results for the same random state.
 */
#include "world/combat_rules.h"

#include <cmath>

// Upper bounds of the d100 bands of the six hit locations.
static const i32 HIT_LOCATION_BANDS[HIT_LOCATIONS] = {10, 30, 70, 85, 95, 99};

// One index reads all three tables, so they change together. Accuracy and force count in quarters:
// 4 is neutral, 8 doubles, 2 halves.
static const u8 SECTOR_SWING[SWING_SECTORS] = {7, 8, 8, 5, 5, 9, 9, 9, 9, 9, 9, 10, 10, 11, 11, 7};
static const i32 SECTOR_ACCURACY[SWING_SECTORS] = {4, 3, 3, 4, 4, 5, 5, 5, 5, 5, 5, 4, 4, 3, 3, 4};
static const i32 SECTOR_FORCE[SWING_SECTORS] = {8, 6, 6, 4, 4, 2, 2, 2, 2, 2, 2, 4, 4, 6, 6, 8};

static const i32 HIT_SOUND_BY_WEAPON[16] = {439, 439, 437, 438, 437, 435, 436, 435,
                                            439, 439, 439, 440, 439, 442, 441, 439};
static const i32 HIT_SOUND_BY_CREATURE[16] = {439, 435, 437, 442, 436, 433, 434, 439,
                                              435, 435, 442, 438, 438, 438, 435, 436};
// Creature kinds whose misses whistle through the air rather than thud.
static const u8 MISS_WHOOSH[16] = {0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0};
static const i32 MISS_THUD[3] = {91, 373, 374};
static constexpr i32 MISS_WHOOSH_FIRST = 291;

static constexpr i32 IMPACT_FORCE_MAX = 400;
static constexpr i32 IMPACT_MAX = 64;
static constexpr i32 IMPACT_MIN = 15;
static constexpr i32 IMPACT_MAX_MS = 320;

i32 combat_hit_location(RngState *rng)
{
    i32 d = rng_range(rng, 0, 99);
    for (i32 i = 0; i < HIT_LOCATIONS; i++)
        if (d <= HIT_LOCATION_BANDS[i]) return i;
    return HIT_LOCATIONS - 1;
}

SwingSector combat_sector_info(i32 n)
{
    i32 k = n & (SWING_SECTORS - 1);
    return SwingSector{k, SECTOR_ACCURACY[k], SECTOR_FORCE[k], SECTOR_SWING[k]};
}

bool combat_swing_sector(f32 dx, f32 dy, SwingSector *out)
{
    f32 length = sqrtf(dx * dx + dy * dy);
    if (length < SWING_MOTION_MIN) return false;
    f32 c = dy / length;
    // Rounding can carry the quotient just past 1, where acos would give NaN.
    c = c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c;
    // The game's own 3.14, not pi: it decides where the sectors' edges lie.
    i32 a = (i32)(acos(c) * 1024.0 / 3.14);
    // acos covers half a turn, so the other half is mirrored: (100, 0) gives 512, sector 4, and
    // (-100, 0) gives 1535, sector 11.
    if (dx <= 0) a = 2047 - a;
    *out = combat_sector_info((a >> 7) & 15);
    return true;
}

static i32 clampi(i32 v, i32 lo, i32 hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void combat_resolve(BlowResult *out, const Combatant *a, const Combatant *d, i32 accuracy, i32 force,
                    RngState *rng)
{
    *out = BlowResult{};
    out->knock = 1;
    out->location = combat_hit_location(rng);

    i32 raw = rng_range(rng, a->damage_min, a->damage_max);
    i32 damage;
    if (!a->is_player)
        damage = 2 * raw;
    else if (a->armed)
        damage = raw * force / 4;
    else
        damage = raw + a->hand_to_hand / 7;

    if (d->shield > 0) {
        // A shield equal to the damage does not absorb the blow. Only this branch sets new_shield;
        // on the others it stays 0.
        if (d->shield > damage) {
            out->outcome = BLOW_ABSORBED;
            out->new_shield = d->shield - damage;
            return;
        }
        damage -= d->shield;
    }
    damage -= d->armour[out->location];
    if (a->wound_scaled && a->health_max > 0) damage = damage * (a->health * 100 / a->health_max) / 100;

    // Luck 50 and agility 50 on both sides, skill 40 against 30 and accuracy 4 give 5 / 2 + 50 =
    // 52; dodging 50 then takes off 5, leaving 47.
    i32 chance = ((a->luck - 50) / 5 + a->weapon_skill + (a->agility / 5 * accuracy) / 4 - d->luck / 10 -
                  d->weapon_skill - d->agility / 5) /
                     2 +
                 50;
    chance -= chance * (d->dodging / 5) / 100;
    if (a->adrenaline_rush && a->health <= a->health_max * 25 / 256) chance += 15;
    chance = clampi(chance, 5, 95);

    i32 crit = a->critical_strike / 7 + chance / 20;
    // Lies in 96..100 because chance is held to 5..95, so a fumble never takes a roll that would
    // have hit.
    i32 fumble_line = 100 - (100 - chance) / 20;
    i32 roll = rng_range(rng, 0, 100);

    if (roll >= fumble_line && a->is_player && a->armed) {
        out->outcome = BLOW_FUMBLE;
        i32 f = rng_range(rng, 0, 99);
        out->code = f < 50 ? MESSAGE_FUMBLE_DROP : f < 90 ? MESSAGE_FUMBLE_SLIP : MESSAGE_FUMBLE_BAD;
        return;
    }
    if (roll > chance) {
        out->outcome = BLOW_MISS;
        return;
    }

    out->outcome = BLOW_HIT;
    if (a->is_player && roll <= (crit > 1 ? crit : 1)) {
        i32 c = rng_range(rng, 0, 99);
        // Replaces the reduced damage, so shield, armour and wounds do not lower a heavy critical.
        i32 heavy = (force * a->damage_max) / 4 * 3;
        if (c < 60) {
            out->code = MESSAGE_CRITICAL;
            damage = heavy;
        } else if (c < 90) {
            out->code = MESSAGE_CRITICAL_STUN;
            out->stun = 1;
        } else {
            out->code = MESSAGE_CRITICAL_KNOCK;
            damage = heavy;
            out->knock = 2;
        }
    } else if (roll <= chance / 5) {
        out->knock = 2;
    }

    i32 final_damage;
    if (d->guardian) {
        final_damage = 0;
        if (a->is_player) out->code = MESSAGE_NO_EFFECT;
    } else {
        f32 w = (f32)a->weapon_skill / 100.0f;
        // Skill counts squared: at 50 the factor is 0.625, so damage 20 becomes 12, and strength
        // 70 adds 2. Armour can leave damage negative, hence the floor of 1.
        final_damage = (a->strength - 50) / 10 + (i32)((f32)damage * (w * w) * 2.5f);
        if (final_damage < 1) final_damage = 1;
    }
    if (a->is_player && a->armed) final_damage += a->damage_bonus;
    // The lowest material's bonus is -1: a blow that landed still hurts (and
    // never heals), and the guardian is never hurt below nothing.
    i32 least = d->guardian ? 0 : 1;
    out->damage = final_damage < least ? least : final_damage;
}

i32 combat_impact(i32 force, i32 weight, i32 strength, i32 *duration_ms)
{
    *duration_ms = 0;
    // A lighter weight would make d zero and break the division by it.
    if (weight < 4) return 0;
    if (force > IMPACT_FORCE_MAX) force = IMPACT_FORCE_MAX;
    i32 d = weight >> 2;
    if (force + d == 0) return 0;
    i32 t = ((force - d) * 256) / (force + d);
    i32 k = (t * strength) / 256;
    // Force 50, weight 40 and strength 20 give d 10, t 170, k 13 and r = 5 * 7 = 35, lasting 175
    // ms.
    i32 r = (force / d) * (strength - k);
    if (r > IMPACT_MAX) {
        *duration_ms = IMPACT_MAX_MS;
        return IMPACT_MAX;
    }
    if (r < IMPACT_MIN) return 0;
    *duration_ms = 5 * r;
    return r;
}

i32 combat_hit_sound(bool by_player, i32 n)
{
    return by_player ? HIT_SOUND_BY_WEAPON[n & 15] : HIT_SOUND_BY_CREATURE[n & 15];
}

i32 combat_miss_sound(i32 n, RngState *rng)
{
    if (MISS_WHOOSH[n & 15]) return MISS_WHOOSH_FIRST + rng_range(rng, 0, 8);
    return MISS_THUD[rng_range(rng, 0, 2)];
}
