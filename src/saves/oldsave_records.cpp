/*
 * Converts little-endian character, item and magic-item bytes to structs, and class and magic
 * definitions back to bytes. The character and item readers first copy the payload into a
 * zero-filled buffer of full size, so the fixed offsets after that need no length checks. The
 * 56-byte class block is shared: one sits inside a character payload and another in the magic-item
 * block at MAGIC_CLASS, and the same BLOCK_ offsets serve both. The builders clear their output
 * before filling it, which the text and bit-setting helpers rely on.
 */
#include <cstdint>
#include <cstring>

#include "saves/oldsave.h"

// At most `most` characters of a text into a zero-filled field.
static void put_text(u8 *field, const char *text, u32 most)
{
    // No NUL is written here: the terminator is a zero left by the caller's clearing, and a text
    // of `most` characters or more has none within those bytes.
    memcpy(field, text, strnlen(text, most));
}

static u16 get_u16(const u8 *p)
{
    return (u16)(p[0] | (p[1] << 8));
}

static u32 get_u32(const u8 *p)
{
    // Each byte is widened to u32 before its shift, because a top byte of 0x80 or more shifted by
    // 24 as a signed int would run into the sign bit.
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static i32 get_i32(const u8 *p)
{
    return (i32)get_u32(p);
}

static void put_i32(u8 *p, i32 v)
{
    // The shifts work on the unsigned value, so a negative number goes out as its two's-complement
    // bytes: -2 becomes FE FF FF FF.
    u32 u = (u32)v;
    p[0] = (u8)u;
    p[1] = (u8)(u >> 8);
    p[2] = (u8)(u >> 16);
    p[3] = (u8)(u >> 24);
}

// A text field up to its first NUL, at most `most` characters, always
// NUL-terminated in the destination.
static void copy_text(char *out, const u8 *field, u32 most)
{
    u32 n = 0;
    while (n < most && field[n]) n++;
    memcpy(out, field, n);
    // The destination needs `most` + 1 bytes, since a field without a NUL yields `most` characters
    // and the terminator lands after them.
    out[n] = 0;
}

// Offsets inside the 56-byte class block.
enum : u32 {
    BLOCK_NAME = 0,
    BLOCK_RESISTS = 24,
    BLOCK_IMMUNE = 25,
    BLOCK_ADVANTAGES = 26,  // six bytes
    BLOCK_MAGERY = 32,
    BLOCK_ADRENALINE = 36,
    BLOCK_LOW_TOLERANCE = 37,
    BLOCK_CRITICAL_WEAKNESS = 38,
    BLOCK_POTIONS = 39,
    BLOCK_FORBIDDEN_WEAPONS = 40,
    BLOCK_ARMOUR = 41,
    BLOCK_SPARE = 42,
    BLOCK_MATERIAL = 43,
    BLOCK_CLASS_SKILLS = 44,
};

// Character payload offsets.
enum : u32 {
    CHAR_ATTRIBUTES_CURRENT = 32,
    CHAR_ATTRIBUTES = 64,
    CHAR_SKILLS = 114,  // 12 bytes a skill: current, practice, base
    CHAR_POINTS = 522,
    CHAR_CLASS_LEVEL = 671,
    CHAR_EXTRA = 737,
    CHAR_HEALTH_BASE = 110,
};

// Maps k to the field whose byte sits at BLOCK_ADVANTAGES + k, so reading and writing share one
// order; reordering the list would change the saved layout. k must stay below 6, as both loops
// that call this keep it.
static u8 *class_advantage(ClassDefinition *c, u32 k)
{
    u8 *six[6] = {&c->acute_hearing, &c->absorbs_spells, &c->double_healing,
                  &c->regenerate_health, &c->regenerate_sp, &c->athleticism};
    return six[k];
}

// `b` must hold a full character payload, because fixed offsets are read with no length given;
// oldsave_read_character passes its padded copy for this reason.
void oldsave_class_from_character(const u8 *b, ClassDefinition *c)
{
    memset(c, 0, sizeof *c);
    const u8 *block = b + OLD_CLASS_BLOCK_OFFSET;
    copy_text(c->name, block + BLOCK_NAME, CLASS_NAME_SIZE - 1);
    // A stored level of 0 becomes 1 here, while the class_level in OldCharacter keeps the raw 0.
    c->level = b[CHAR_CLASS_LEVEL] ? b[CHAR_CLASS_LEVEL] : 1;
    c->points = get_i32(b + CHAR_POINTS);
    c->extra = b[CHAR_EXTRA];
    for (u32 i = 0; i < OLD_ATTRIBUTES; i++) c->attributes[i] = get_i32(b + CHAR_ATTRIBUTES + 4 * i);
    c->health = get_i32(b + CHAR_HEALTH_BASE);
    for (u32 s = 0; s < OLD_SKILLS; s++) c->skills[s] = get_i32(b + CHAR_SKILLS + 12 * s + 8);
    memcpy(c->class_skills, block + BLOCK_CLASS_SKILLS, CLASS_SKILL_SLOTS);
    c->resists = block[BLOCK_RESISTS];
    c->immune = block[BLOCK_IMMUNE];
    for (u32 k = 0; k < 6; k++) *class_advantage(c, k) = block[BLOCK_ADVANTAGES + k] != 0;
    c->magery = get_i32(block + BLOCK_MAGERY);
    c->adrenaline_rush = block[BLOCK_ADRENALINE] != 0;
    c->low_tolerance = block[BLOCK_LOW_TOLERANCE];
    c->critical_weakness = block[BLOCK_CRITICAL_WEAKNESS];
    // Bit 0 alone decides: a stored 2 reads as 0 here, where the fields tested with != 0 would
    // take it as set.
    c->no_spell_point_potions = block[BLOCK_POTIONS] & 1;
    c->forbidden_weapons = block[BLOCK_FORBIDDEN_WEAPONS];
    c->armour = block[BLOCK_ARMOUR];
    c->spare_advantage = block[BLOCK_SPARE] != 0;
    c->material = block[BLOCK_MATERIAL];
}

// Fills the class block alone; level, points, attributes, health and skills lie elsewhere in a
// character payload and are not stored by this call.
void oldsave_class_block_write(const ClassDefinition *c, u8 *block)
{
    memset(block, 0, OLD_CLASS_BLOCK_SIZE);
    put_text(block + BLOCK_NAME, c->name, CLASS_NAME_SIZE - 1);
    block[BLOCK_RESISTS] = c->resists;
    block[BLOCK_IMMUNE] = c->immune;
    // The cast lets class_advantage serve both directions; the loop just reads through the
    // pointer, so the const object is not changed.
    ClassDefinition *mutable_c = const_cast<ClassDefinition *>(c);
    for (u32 k = 0; k < 6; k++) block[BLOCK_ADVANTAGES + k] = *class_advantage(mutable_c, k);
    put_i32(block + BLOCK_MAGERY, c->magery);
    block[BLOCK_ADRENALINE] = c->adrenaline_rush;
    block[BLOCK_LOW_TOLERANCE] = c->low_tolerance;
    block[BLOCK_CRITICAL_WEAKNESS] = c->critical_weakness;
    block[BLOCK_POTIONS] = c->no_spell_point_potions;
    block[BLOCK_FORBIDDEN_WEAPONS] = c->forbidden_weapons;
    block[BLOCK_ARMOUR] = c->armour;
    block[BLOCK_SPARE] = c->spare_advantage;
    block[BLOCK_MATERIAL] = c->material;
    memcpy(block + BLOCK_CLASS_SKILLS, c->class_skills, CLASS_SKILL_SLOTS);
}

void oldsave_read_character(const u8 *payload, u64 payload_length, OldCharacter *ch)
{
    memset(ch, 0, sizeof *ch);
    // A short payload reads as zeros beyond its end.
    u8 b[OLD_CHARACTER_PAYLOAD] = {};
    // A null payload also yields zeros, and bytes beyond OLD_CHARACTER_PAYLOAD are dropped.
    if (payload) memcpy(b, payload, payload_length < sizeof b ? (size_t)payload_length : sizeof b);
    copy_text(ch->name, b, 32);
    for (u32 i = 0; i < OLD_ATTRIBUTES; i++) {
        ch->attributes_current[i] = get_i32(b + CHAR_ATTRIBUTES_CURRENT + 4 * i);
        ch->attributes[i] = get_i32(b + CHAR_ATTRIBUTES + 4 * i);
    }
    ch->spell_points = get_u16(b + 96);
    ch->spell_points_max = get_u16(b + 98);
    ch->spell_points_max_base = get_u16(b + 100);
    ch->health = get_i32(b + 102);
    ch->health_max = get_i32(b + 106);
    ch->health_max_base = get_i32(b + 110);
    for (u32 s = 0; s < OLD_SKILLS; s++) {
        ch->skills_current[s] = get_i32(b + CHAR_SKILLS + 12 * s);
        ch->skill_uses[s] = get_i32(b + CHAR_SKILLS + 12 * s + 4);
        ch->skills[s] = get_i32(b + CHAR_SKILLS + 12 * s + 8);
    }
    ch->shield = get_i32(b + 366);
    ch->creature_flags = get_i32(b + 370);
    ch->level = get_i32(b + 374);
    memcpy(ch->hotkeys, b + 510, 8);
    ch->points = get_i32(b + CHAR_POINTS);
    ch->flags = get_u32(b + 550);
    ch->summoner_id = get_i32(b + 554);
    ch->ai_state = get_i32(b + 562);
    ch->at566 = get_i32(b + 566);
    ch->hair = b[574];
    ch->eyes = b[575];
    ch->mouth = b[576];
    ch->beamed = b[577] != 0;
    ch->at586 = get_i32(b + 586);
    ch->creature_kind = get_i32(b + 590);
    ch->race = b[605];
    ch->script_progress = b[606];
    memcpy(ch->at608, b + 608, sizeof ch->at608);
    ch->at640 = get_i32(b + 640);
    ch->level_id = get_u32(b + 664);
    ch->class_level = b[CHAR_CLASS_LEVEL];
    for (u32 i = 0; i < 3; i++) ch->anchor[i] = get_u32(b + 688 + 4 * i);
    ch->water_breathing_until = get_u32(b + 704);
    ch->captive_at = get_i32(b + 730);
    ch->at736 = b[736];
    memcpy(ch->at743, b + 743, sizeof ch->at743);
    ch->confused_until = get_u32(b + 779);
    oldsave_class_from_character(b, &ch->class_def);
}

void oldsave_read_item(u8 head_byte, const u8 *payload, u64 payload_length, OldItem *item)
{
    memset(item, 0, sizeof *item);
    u8 b[OLD_ITEM_PAYLOAD] = {};
    if (payload) memcpy(b, payload, payload_length < sizeof b ? (size_t)payload_length : sizeof b);
    copy_text(item->name, b, 31);
    item->base = get_u16(b + 32);
    // The nine bytes 34 to 42 may hold no NUL, so picture needs room for ten.
    copy_text(item->picture, b + 34, 9);
    item->condition = get_i32(b + 43);
    item->condition_max = get_i32(b + 47);
    item->material = get_u16(b + 51);
    // A byte of 255 becomes -1, which oldsave_item_desc_from_record later turns into 0 for bases
    // not numbered by their material word.
    item->number = b[57] == 255 ? -1 : b[57];
    // Kept raw, flag bit included; oldsave_item_desc_from_record masks the top bit off before it
    // uses the count.
    item->quantity = get_i32(b + 62);
    item->flagged = get_u16(b + 66) != 0;
    item->at722 = get_i32(b + 722);
    item->at726 = get_i32(b + 726);
    item->magic = get_i32(b + 738);
    item->head_byte = head_byte;
}

void oldsave_read_item_record(const OldRecord *record, OldItem *item)
{
    oldsave_read_item(record->head[20], record->payload, record->payload_length, item);
}

// Offsets inside the magic-item block.
enum : u32 {
    MAGIC_NAME = 0,
    MAGIC_LEVEL = 32,
    MAGIC_BASE = 33,
    MAGIC_APP = 186,  // 12 bytes a slot
    MAGIC_APP_SLOTS = 32,
    MAGIC_CLASS = 482,
    MAGIC_SPELLS = 538,
    MAGIC_USES = 543,
    MAGIC_USES_AGAIN = 547,
    MAGIC_ID = 559,
};

static constexpr i32 APP_END = 100;
static constexpr i32 MAGERY_LEVELS[4] = {256, 384, 512, 768};

// One "Adv" code into the block's class part.
static void magic_advantage(u8 *cls, i32 code)
{
    // Branches that OR a bit add up across calls, while in those that assign a value the last code
    // wins. Code 11 sets bit 2 of the resists (value 4), code 20 sets byte 27 to 1, and code 27
    // stores 512 as the magery. A code outside 9 to 50 changes nothing.
    if (code >= 9 && code <= 13) cls[BLOCK_RESISTS] |= (u8)(1 << (code - 9));
    else if (code >= 14 && code <= 18) cls[BLOCK_IMMUNE] |= (u8)(1 << (code - 14));
    else if (code >= 19 && code <= 24) cls[code + 7] = 1;
    else if (code >= 25 && code <= 28) put_i32(cls + BLOCK_MAGERY, MAGERY_LEVELS[code - 25]);
    else if (code == 29) cls[BLOCK_ADRENALINE] = 1;
    else if (code == 30) cls[BLOCK_POTIONS] = 1;
    else if (code >= 31 && code <= 35) cls[BLOCK_FORBIDDEN_WEAPONS] |= (u8)(1 << (code - 31));
    else if (code >= 36 && code <= 38) cls[BLOCK_ARMOUR] = (u8)(code - 36);
    else if (code == 39) cls[BLOCK_SPARE] = 1;
    else if (code == 40) cls[BLOCK_MATERIAL] = 8;
    else if (code >= 41 && code <= 45) cls[BLOCK_LOW_TOLERANCE] |= (u8)(1 << (code - 41));
    else if (code >= 46 && code <= 50) cls[BLOCK_CRITICAL_WEAKNESS] |= (u8)(1 << (code - 46));
}

i32 oldsave_magic_record_build(const MagicItemDef *def, u8 block[OLD_MAGIC_BLOCK_SIZE])
{
    memset(block, 0, OLD_MAGIC_BLOCK_SIZE);
    // The name as written in the definitions' file, quotes kept; a name of
    // 32 characters fills its field without a NUL.
    put_text(block + MAGIC_NAME, def->quoted_name, 32);
    block[MAGIC_LEVEL] = (u8)def->level;
    block[MAGIC_BASE] = (u8)def->item;
    u32 app_count = def->app_count < MGTXT_LIST_MAX ? def->app_count : MGTXT_LIST_MAX;
    // The list is read as pairs of slot and value, and k + 1 < app_count drops an odd last entry.
    // The pair 2, 5 stores 5 at MAGIC_APP + 24.
    for (u32 k = 0; k + 1 < app_count; k += 2) {
        i32 a = def->app[k];
        if (a == APP_END) break;
        if (a >= 0 && a < (i32)MAGIC_APP_SLOTS) put_i32(block + MAGIC_APP + 12 * a, def->app[k + 1]);
    }
    u32 adv_count = def->adv_count < MGTXT_LIST_MAX ? def->adv_count : MGTXT_LIST_MAX;
    // A first code of -1 means there is no list. Later negative codes count by their magnitude: 9,
    // -14 sets the lowest bit of both the resists and the immune byte.
    if (adv_count > 0 && def->adv[0] != -1) {
        for (u32 k = 0; k < adv_count; k++) {
            i32 code = def->adv[k];
            // Negating INT32_MIN would overflow, so it becomes 0, a code that magic_advantage
            // ignores.
            if (k > 0 && code < 0) code = code == INT32_MIN ? 0 : -code;
            magic_advantage(block + MAGIC_CLASS, code);
        }
    }
    for (u32 k = 0; k < MGTXT_SPELLS; k++) block[MAGIC_SPELLS + k] = (u8)def->spells[k];
    put_i32(block + MAGIC_USES, def->uses);
    put_i32(block + MAGIC_USES_AGAIN, def->uses);
    put_i32(block + MAGIC_ID, def->id);
    return def->id;
}
