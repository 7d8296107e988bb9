/*
 * Checks the rules that settle a blow: where it lands, which swing a motion makes, whether it
 * hits, and what damage, message and sound follow. Fighters are filled in by two helpers and then
 * adjusted field by field, so each expected number depends on a few known inputs. combat_resolve
 * takes two fighters, accuracy, force and a random state, and reports its outcome in a BlowResult.
 * Chances are measured as shares over many draws from a fixed seed, so a run is repeatable.
 */
#include "world/combat_rules.h"

#include <gtest/gtest.h>

#include <cmath>

// Equal minimum and maximum damage removes the damage roll. Fields not set here stay zero, so
// is_player, armed, shield and armour are off.
static Combatant monster(i32 skill, i32 damage)
{
    Combatant c{};
    c.strength = c.agility = c.luck = 50;
    c.weapon_skill = c.dodging = c.critical_strike = skill;
    c.damage_min = c.damage_max = damage;
    c.health = c.health_max = 100;
    return c;
}

// Zero skills and attributes, so a test can set just the ones it studies.
static Combatant blank()
{
    Combatant c{};
    c.health = c.health_max = 100;
    c.damage_min = c.damage_max = 1;
    return c;
}

TEST(CombatRules, HitLocationBands)
{
    // Over many draws each band's share is its width.
    const i32 widths[HIT_LOCATIONS] = {11, 20, 40, 15, 10, 4};
    i32 counts[HIT_LOCATIONS] = {};
    RngState rng = 99;
    const i32 n = 100000;
    for (i32 i = 0; i < n; i++) counts[combat_hit_location(&rng)]++;
    for (i32 k = 0; k < HIT_LOCATIONS; k++) EXPECT_NEAR(counts[k] * 100.0 / n, widths[k], 0.5) << k;
}

TEST(CombatRules, SwingSectorOfAMotion)
{
    struct Case {
        f32 dx, dy;
        bool found;
        i32 sector;
    };
    // A half turn is 1024 units and a sector 128. The angle gives 0.3926 x 1024 / 3.14 = 128.03,
    // which is sector 1, where pi would give 127.97 and sector 0.
    const f32 edge = 0.39260f;  // past 128 units with the game's 3.14, short of it with pi
    // A motion shorter than 100 is no swing. Exactly downward gives sector 15, while one unit to
    // the side gives 0. The short 3.14 also matters at (-100, 0): the angle comes to about 1535.7
    // units, just under 12 x 128, hence 11.
    const Case cases[] = {
        {0, 99, false, 0},  {0, 100, true, 15},  {1, 100, true, 0},
        {100, 0, true, 4},  {-100, 0, true, 11}, {1000 * sinf(edge), 1000 * cosf(edge), true, 1},
        {71.0f, 71.0f, true, 2},
    };
    for (const Case &c : cases) {
        SwingSector s{};
        ASSERT_EQ(combat_swing_sector(c.dx, c.dy, &s), c.found) << c.dx << "," << c.dy;
        if (!c.found) continue;
        EXPECT_EQ(s.sector, c.sector) << c.dx << "," << c.dy;
        SwingSector row = combat_sector_info(c.sector);
        EXPECT_EQ(s.swing_state, row.swing_state);
    }
    SwingSector down = combat_sector_info(15);
    EXPECT_EQ(down.swing_state, 7);
    EXPECT_EQ(down.accuracy, 4);
    EXPECT_EQ(down.force, 8);
    EXPECT_EQ(combat_sector_info(16 + 5).swing_state, 9);
}

TEST(CombatRules, ShieldAbsorbsOnlyWhatItExceeds)
{
    Combatant a = monster(50, 5);  // a monster doubles its raw damage: 10
    // A shield equal to the damage does not absorb the blow and drops to 0. With 11 the blow is
    // absorbed and 1 is left, with 30 there is 20 left.
    for (i32 shield : {10, 11, 30}) {
        Combatant d = blank();
        d.shield = shield;
        RngState rng = 5;
        BlowResult r;
        combat_resolve(&r, &a, &d, 4, 4, &rng);
        if (shield > 10) {
            EXPECT_EQ(r.outcome, BLOW_ABSORBED);
            EXPECT_EQ(r.damage, 0);
            EXPECT_EQ(r.new_shield, shield - 10);
        } else {
            EXPECT_NE(r.outcome, BLOW_ABSORBED);
            EXPECT_EQ(r.new_shield, 0) << "the shield is used up";
        }
    }
}

// The measured share of blows that land, for a monster attacker (which never
// fumbles or scores a critical).
static f64 hit_share(const Combatant &a, const Combatant &d, i32 accuracy)
{
    // The same seed on every call makes the shares comparable between setups.
    RngState rng = 1234;
    i32 hits = 0;
    const i32 n = 40000;
    for (i32 i = 0; i < n; i++) {
        BlowResult r;
        combat_resolve(&r, &a, &d, accuracy, 4, &rng);
        EXPECT_TRUE(r.outcome == BLOW_HIT || r.outcome == BLOW_MISS);
        EXPECT_EQ(r.code, 0);
        hits += r.outcome == BLOW_HIT;
    }
    return (f64)hits / n;
}

TEST(CombatRules, ChanceToHitFromSkillsAndAttributes)
{
    Combatant a = blank(), d = blank();
    a.luck = 50;
    // The roll runs from 0 to 100, 101 values, and hits when it is at most the chance. A chance of
    // 50 therefore lands 51 of 101.
    EXPECT_NEAR(hit_share(a, d, 4), 51.0 / 101, 0.012);
    // 66 before the defender's dodging takes a tenth of it: 60.
    a.weapon_skill = 40;
    a.agility = 50;
    d.weapon_skill = 10;
    d.luck = 30;
    d.agility = 25;
    d.dodging = 50;
    EXPECT_NEAR(hit_share(a, d, 4), 61.0 / 101, 0.012);
    // An extreme skill pushes the chance against its limits: at 5 the rolls 0 to 5 land, 6 of 101,
    // and at 95 it is 96 of 101.
    d.weapon_skill = 300;
    EXPECT_NEAR(hit_share(a, d, 4), 6.0 / 101, 0.006) << "never below 5";
    d.weapon_skill = -300;
    EXPECT_NEAR(hit_share(a, d, 4), 96.0 / 101, 0.006) << "never above 95";
}

TEST(CombatRules, ArmedPlayerFumblesAndScoresCriticals)
{
    Combatant p = blank();
    p.is_player = 1;
    p.armed = 1;
    p.luck = 50;
    p.critical_strike = 700;  // every hit a critical
    p.damage_min = 2;
    p.damage_max = 6;
    p.weapon_skill = 100;
    p.strength = 50;
    Combatant d = blank();
    // The two weapon skills of 100 cancel, leaving the chance that luck gives.
    d.weapon_skill = 100;  // brings the chance back to 50
    RngState rng = 77;
    i32 fumbles = 0, by_code[3] = {};
    const i32 n = 30000;
    for (i32 i = 0; i < n; i++) {
        BlowResult r;
        combat_resolve(&r, &p, &d, 4, 8, &rng);
        if (r.outcome == BLOW_FUMBLE) {
            fumbles++;
            EXPECT_TRUE(r.code == 3 || r.code == 109 || r.code == 110);
            EXPECT_EQ(r.damage, 0);
        } else if (r.outcome == BLOW_HIT) {
            // The three critical codes are consecutive. These bounds must hold before the code is
            // used as an index into by_code.
            ASSERT_GE(r.code, MESSAGE_CRITICAL);
            ASSERT_LE(r.code, MESSAGE_CRITICAL_KNOCK);
            by_code[r.code - MESSAGE_CRITICAL]++;
            if (r.code != MESSAGE_CRITICAL_STUN) {
                // (8 x 6) / 4 x 3 = 36, at skill 100 times 2.5.
                EXPECT_EQ(r.damage, 90);
            }
            // The stun flag comes only with the stun code, and a knock of 2 only with the knock
            // code. The damage is not checked for a stun.
            EXPECT_EQ(r.stun, r.code == MESSAGE_CRITICAL_STUN);
            EXPECT_EQ(r.knock, r.code == MESSAGE_CRITICAL_KNOCK ? 2 : 1);
        }
    }
    // Chance 50: the fumble line is 98, so 3 rolls of 101 fumble.
    EXPECT_NEAR((f64)fumbles / n, 3.0 / 101, 0.005);
    i32 crits = by_code[0] + by_code[1] + by_code[2];
    // Of the criticals 60 percent are plain and 10 percent knock, which leaves 30 for the code
    // between them.
    EXPECT_NEAR((f64)by_code[0] / crits, 0.6, 0.02);
    EXPECT_NEAR((f64)by_code[2] / crits, 0.1, 0.02);
}

TEST(CombatRules, GuardianWoundsAndFinalDamage)
{
    Combatant guardian = blank();
    guardian.guardian = 1;
    guardian.weapon_skill = -300;  // always hit
    Combatant p = blank();
    p.is_player = 1;
    p.luck = 50;
    p.damage_bonus = 4;
    for (u8 armed : {0, 1}) {
        p.armed = armed;
        RngState rng = 3;
        // Cleared first, because the loop reads the outcome before the first blow is resolved.
        BlowResult r{};
        // The chance is capped at 95, so even this setup can miss. The blow is repeated until one
        // lands.
        for (int i = 0; i < 100 && r.outcome != BLOW_HIT; i++) combat_resolve(&r, &p, &guardian, 4, 4, &rng);
        ASSERT_EQ(r.outcome, BLOW_HIT);
        // Unarmed, a player's hit on a guardian counts as a hit but does no damage and carries its
        // own message.
        EXPECT_EQ(r.damage, armed ? 4 : 0);
        if (!armed) {
            EXPECT_EQ(r.code, MESSAGE_NO_EFFECT);
        }
    }

    // A wound-scaled monster at half health deals half: 2 x 10 raw, halved,
    // at skill 100 times 2.5.
    Combatant m = monster(100, 10);
    m.wound_scaled = 1;
    Combatant d = blank();
    d.weapon_skill = -300;
    for (i32 health : {100, 50}) {
        m.health = health;
        // Reseeding gives both healths the same rolls, so the difference in damage comes from the
        // health alone.
        RngState rng = 11;
        BlowResult r{};
        for (int i = 0; i < 100 && r.outcome != BLOW_HIT; i++) combat_resolve(&r, &m, &d, 4, 4, &rng);
        ASSERT_EQ(r.outcome, BLOW_HIT);
        EXPECT_EQ(r.damage, health == 100 ? 50 : 25);
    }
    // Armour that swallows the blow still leaves the strength's share, at
    // least 1.
    d.armour[0] = d.armour[1] = d.armour[2] = d.armour[3] = d.armour[4] = d.armour[5] = 100;
    RngState rng = 11;
    BlowResult r{};
    for (int i = 0; i < 100 && r.outcome != BLOW_HIT; i++) combat_resolve(&r, &m, &d, 4, 4, &rng);
    EXPECT_EQ(r.damage, 1);
}

TEST(CombatRules, ImpactStrength)
{
    struct Case {
        i32 force, weight, strength, result, duration;
    };
    // The duration is five times the result: 64 gives 320 and 46 gives 230. Too light a weight or
    // too weak a force gives 0 for both.
    const Case cases[] = {
        {100, 3, 50, 0, 0},     {100, 40, 50, 64, 320}, {12, 40, 50, 46, 230},
        {5, 40, 50, 0, 0},      {0, 0, 50, 0, 0},       {500, 400, 50, 64, 320},
    };
    for (const Case &c : cases) {
        // Starts at -1 so that a duration left unwritten shows up, even where 0 is expected.
        i32 ms = -1;
        EXPECT_EQ(combat_impact(c.force, c.weight, c.strength, &ms), c.result) << c.force << " " << c.weight;
        EXPECT_EQ(ms, c.duration);
    }
    i32 a, b;
    // At weight 40 a force of 100 already gives 64, so equality there says little about the cap;
    // the heavier weights test it better.
    for (i32 w : {40, 800, 1600, 3000})
        EXPECT_EQ(combat_impact(500, w, 50, &a), combat_impact(400, w, 50, &b)) << "force is capped at 400";
}

TEST(CombatRules, HitAndMissSounds)
{
    EXPECT_EQ(combat_hit_sound(true, 15), 439);
    EXPECT_EQ(combat_hit_sound(true, 13), 442);
    EXPECT_EQ(combat_hit_sound(false, 5), 433);
    EXPECT_EQ(combat_hit_sound(false, 16 + 3), 442);
    RngState rng = 8;
    for (int i = 0; i < 200; i++) {
        // The sound is drawn at random, so the test checks that each draw belongs to its group,
        // not which one comes up.
        i32 whoosh = combat_miss_sound(1, &rng), thud = combat_miss_sound(0, &rng);
        EXPECT_TRUE(whoosh >= 291 && whoosh <= 299) << whoosh;
        EXPECT_TRUE(thud == 91 || thud == 373 || thud == 374) << thud;
    }
}
