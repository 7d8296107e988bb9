// The GAME.EXE messages the program shows, by number: every message the
// world and the screens post or draw is named here, once, and
// GX_SHOWN_MESSAGES lists them with what each is shown for, so that an
// installation's table (the demo's above all) can be checked to hold a text
// for every one. A new message is a name and a row below.
#pragma once

#include "core/types.h"

// ---- Play: walking, talking, using things
constexpr i32 MESSAGE_TOO_FAR = 1;           // talk: the person is out of reach
constexpr i32 MESSAGE_LOCKED = 2;            // a stage's locked door
constexpr i32 MESSAGE_BEAM_TRAP = 5;         // the beam holds whoever lacks the whole armour
constexpr i32 MESSAGE_GREETING_FIRST = 6;    // a peaceful creature's greeting, "%s" its name;
constexpr i32 MESSAGE_GREETING_LAST = 12;    // one of these seven at random
constexpr i32 MESSAGE_SLOW_FALL = 13;
constexpr i32 MESSAGE_BURDENED = 14;
constexpr i32 MESSAGE_TALK_OVER = 118;
constexpr i32 MESSAGE_END_BANNER = 123;      // drawn under the last line of a talk
constexpr i32 MESSAGE_STAGE_SEALED = 124;    // a door that opens once the stage's task is done
constexpr i32 MESSAGE_STAGE_DONE = 125;      // the stage's task is done
constexpr i32 MESSAGE_STAGE_NOT_YET = 126;   // the machine needs more before it turns
constexpr i32 MESSAGE_TOKEN_TAKEN = 127;
constexpr i32 MESSAGE_NO_TOKEN = 129;
constexpr i32 MESSAGE_WEAPON_DROPPED = 508;  // a talk's action made the player drop the weapon

// ---- Fighting
constexpr i32 MESSAGE_FUMBLE_DROP = 3;
constexpr i32 MESSAGE_NEED_ARROWS = 106;     // a bow without arrows cannot be readied
constexpr i32 MESSAGE_ARROW_HIT = 107;
constexpr i32 MESSAGE_NO_ARROWS = 108;       // the last arrow is shot
constexpr i32 MESSAGE_FUMBLE_SLIP = 109;
constexpr i32 MESSAGE_FUMBLE_BAD = 110;
constexpr i32 MESSAGE_CRITICAL = 111;
constexpr i32 MESSAGE_CRITICAL_STUN = 112;
constexpr i32 MESSAGE_CRITICAL_KNOCK = 113;
constexpr i32 MESSAGE_NO_EFFECT = 114;       // a blow at what no weapon harms
constexpr i32 MESSAGE_KILLED = 115;          // "%s" the creature's name
constexpr i32 MESSAGE_BOW_USED_UP = 256;     // "%s" the bow's name

// ---- Spells
constexpr i32 MESSAGE_DETONATION = 58;       // 58..60: the spell book's detonation names
constexpr i32 MESSAGE_DETONATION_LAST = 60;
constexpr i32 MESSAGE_NO_SPELL_POINTS = 80;
constexpr i32 MESSAGE_NO_SPELLS = 81;
constexpr i32 MESSAGE_NONE = 82;             // the spell book's word for a value a spell lacks
constexpr i32 MESSAGE_NO_HOTKEY = 83;
constexpr i32 MESSAGE_MARKED = 84;
constexpr i32 MESSAGE_NO_MARK = 85;
constexpr i32 MESSAGE_SUMMON_NO_PLACE = 420;
constexpr i32 MESSAGE_NAME_LINE = 430;       // a click on a spell's name in the book
constexpr i32 MESSAGE_CANNOT_CAST = 507;
constexpr i32 MESSAGE_HEALED = 509;          // "%d" healed, then health and its most
constexpr i32 MESSAGE_NO_HOTKEYS = 514;
constexpr i32 MESSAGE_CONFUSED = 583;

// ---- Items
constexpr i32 MESSAGE_SP_POTION = 240;       // names drawn in the inventory, "%d" the strength
constexpr i32 MESSAGE_WATER_POTION = 241;
constexpr i32 MESSAGE_SPELL_POTION = 242;    // "%s: %s (%d)"
constexpr i32 MESSAGE_SPELL_KNOWN = 243;
constexpr i32 MESSAGE_SPELL_LEARNED = 244;
constexpr i32 MESSAGE_NO_SP_POTIONS = 245;
constexpr i32 MESSAGE_SP_FULL = 246;
constexpr i32 MESSAGE_SP_RESTORED = 247;
constexpr i32 MESSAGE_TOO_HEAVY = 251;
constexpr i32 MESSAGE_NOT_ALLOWED = 254;
constexpr i32 MESSAGE_WATER_BREATHING = 432;
constexpr i32 MESSAGE_ITEM_USED = 433;
constexpr i32 MESSAGE_DAMAGE = 510;          // the inventory's words before an item's numbers
constexpr i32 MESSAGE_CONDITION = 511;
constexpr i32 MESSAGE_QUANTITY = 512;
constexpr i32 MESSAGE_WEIGHT = 519;
constexpr i32 MESSAGE_STACKED = 520;

// ---- The character: levels, skills, the class editor
constexpr i32 MESSAGE_SKILL_ROSE = 88;            // "%s" the skill's name
constexpr i32 MESSAGE_CLASS_SAVED = 134;          // "%d" the class's number
constexpr i32 MESSAGE_NO_POINTS = 431;
constexpr i32 MESSAGE_SAVING_CLASS = 515;
constexpr i32 MESSAGE_ABOVE_ATTRIBUTE = 525;      // followed by the attribute's name
constexpr i32 MESSAGE_ATTRIBUTE_NAMES = 527;      // 527..534: the eight attributes' names
constexpr i32 MESSAGE_ATTRIBUTE_NAMES_LAST = 534;
constexpr i32 MESSAGE_BELOW_SKILL = 565;

// ---- The controls page
constexpr i32 MESSAGE_PRESS_A_KEY = 89;
constexpr i32 MESSAGE_KEY_BOUND_TWICE = 90;
constexpr i32 MESSAGE_CHOOSE_KEY = 91;
constexpr i32 MESSAGE_KEY_RESERVED = 92;

// A run of messages the program shows, what for, and the blanks the
// program fills in each, in order ("%s" a name, "%d" a number; "" none).
struct GxShownMessage {
    i32 first, last;
    const char *shown_for;
    const char *fills;
};

inline constexpr GxShownMessage GX_SHOWN_MESSAGES[] = {
    {MESSAGE_TOO_FAR, MESSAGE_TOO_FAR, "the person spoken to is out of reach", ""},
    {MESSAGE_LOCKED, MESSAGE_LOCKED, "a locked door of a stage", ""},
    {MESSAGE_BEAM_TRAP, MESSAGE_BEAM_TRAP, "the beam used without the whole armour", ""},
    {MESSAGE_GREETING_FIRST, MESSAGE_GREETING_LAST, "a peaceful creature's greeting", "%s"},
    {MESSAGE_SLOW_FALL, MESSAGE_SLOW_FALL, "a slow fall begins", ""},
    {MESSAGE_BURDENED, MESSAGE_BURDENED, "the load is too heavy to walk freely", ""},
    {MESSAGE_TALK_OVER, MESSAGE_TALK_OVER, "a talk has ended", ""},
    {MESSAGE_END_BANNER, MESSAGE_END_BANNER, "the mark under a talk's last line", ""},
    {MESSAGE_STAGE_SEALED, MESSAGE_STAGE_SEALED, "a door sealed until the stage's task is done", ""},
    {MESSAGE_STAGE_DONE, MESSAGE_STAGE_DONE, "the stage's task is done", ""},
    {MESSAGE_STAGE_NOT_YET, MESSAGE_STAGE_NOT_YET, "a machine of the stage that needs more", ""},
    {MESSAGE_TOKEN_TAKEN, MESSAGE_TOKEN_TAKEN, "a token is taken", ""},
    {MESSAGE_NO_TOKEN, MESSAGE_NO_TOKEN, "no token to give", ""},
    {MESSAGE_WEAPON_DROPPED, MESSAGE_WEAPON_DROPPED, "a talk made the player drop the weapon", ""},
    {MESSAGE_FUMBLE_DROP, MESSAGE_FUMBLE_DROP, "a fumbled blow", ""},
    {MESSAGE_NEED_ARROWS, MESSAGE_NEED_ARROWS, "a bow readied without arrows", ""},
    {MESSAGE_ARROW_HIT, MESSAGE_ARROW_HIT, "an arrow hits", ""},
    {MESSAGE_NO_ARROWS, MESSAGE_NO_ARROWS, "the last arrow is shot", ""},
    {MESSAGE_FUMBLE_SLIP, MESSAGE_FUMBLE_BAD, "the two worse fumbles", ""},
    {MESSAGE_CRITICAL, MESSAGE_CRITICAL_KNOCK, "the three critical hits", ""},
    {MESSAGE_NO_EFFECT, MESSAGE_NO_EFFECT, "a blow at what no weapon harms", ""},
    {MESSAGE_KILLED, MESSAGE_KILLED, "a creature is killed", "%s"},
    {MESSAGE_BOW_USED_UP, MESSAGE_BOW_USED_UP, "a bow worn out", "%s"},
    {MESSAGE_DETONATION, MESSAGE_DETONATION_LAST, "the spell book's detonation names", ""},
    {MESSAGE_NO_SPELL_POINTS, MESSAGE_NO_SPELL_POINTS, "too few spell points to cast", ""},
    {MESSAGE_NO_SPELLS, MESSAGE_NO_SPELLS, "an empty spell book", ""},
    {MESSAGE_NONE, MESSAGE_NONE, "the spell book's word for a value a spell lacks", ""},
    {MESSAGE_NO_HOTKEY, MESSAGE_NO_HOTKEY, "a spell on no hot key", ""},
    {MESSAGE_MARKED, MESSAGE_NO_MARK, "marking a place, and recalling with none marked", ""},
    {MESSAGE_SUMMON_NO_PLACE, MESSAGE_SUMMON_NO_PLACE, "no room to summon", ""},
    {MESSAGE_NAME_LINE, MESSAGE_NAME_LINE, "a click on a spell's name: it cannot be changed", ""},
    {MESSAGE_CANNOT_CAST, MESSAGE_CANNOT_CAST, "no casting under a spell that forbids it", ""},
    {MESSAGE_HEALED, MESSAGE_HEALED, "a healing spell's points", "%d%d%d"},
    {MESSAGE_NO_HOTKEYS, MESSAGE_NO_HOTKEYS, "no spell on any hot key", ""},
    {MESSAGE_CONFUSED, MESSAGE_CONFUSED, "the player is confused", ""},
    {MESSAGE_SP_POTION, MESSAGE_WATER_POTION, "the names of numbered potions", "%d"},
    {MESSAGE_SPELL_POTION, MESSAGE_SPELL_POTION, "the name of a potion of a spell", "%s%s%d"},
    {MESSAGE_SPELL_KNOWN, MESSAGE_SP_RESTORED, "using books and potions", ""},
    {MESSAGE_TOO_HEAVY, MESSAGE_TOO_HEAVY, "an item too heavy to take", ""},
    {MESSAGE_NOT_ALLOWED, MESSAGE_NOT_ALLOWED, "an item the class may not use", ""},
    {MESSAGE_WATER_BREATHING, MESSAGE_ITEM_USED, "a potion of water breathing, an item used", ""},
    {MESSAGE_DAMAGE, MESSAGE_QUANTITY, "the inventory's item details", ""},
    {MESSAGE_WEIGHT, MESSAGE_STACKED, "the inventory's weight, and stacking", ""},
    {MESSAGE_SKILL_ROSE, MESSAGE_SKILL_ROSE, "a skill rose by practice", "%s"},
    {MESSAGE_CLASS_SAVED, MESSAGE_CLASS_SAVED, "a class is saved", "%d"},
    {MESSAGE_NO_POINTS, MESSAGE_NO_POINTS, "too few points to raise", ""},
    {MESSAGE_SAVING_CLASS, MESSAGE_SAVING_CLASS, "a class is being saved", ""},
    {MESSAGE_ABOVE_ATTRIBUTE, MESSAGE_ABOVE_ATTRIBUTE, "a skill may not pass its attribute", ""},
    {MESSAGE_ATTRIBUTE_NAMES, MESSAGE_ATTRIBUTE_NAMES_LAST, "the attributes' full names", ""},
    {MESSAGE_BELOW_SKILL, MESSAGE_BELOW_SKILL, "an attribute may not drop to a skill it governs", ""},
    {MESSAGE_PRESS_A_KEY, MESSAGE_KEY_RESERVED, "the controls page's key choosing", ""},
};
