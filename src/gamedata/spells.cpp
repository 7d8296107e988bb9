/*
 * Finds the table of 31 spell records inside a larger byte image by its first two names, and
 * converts single records between their raw form and SpellRecord. Reading unpacks into a local
 * array, checks each number and adds the skill of the spell's school, which is stored before the
 * table and not in the record. The caller's array is filled only when every record passes;
 * otherwise it is left cleared.
 */
#include "gamedata/spells.h"

#include <cstring>

#include "core/bytes.h"

static const char FIRST_SPELL[] = "Monster Summoning";
static const char SECOND_SPELL[] = "Detect Spell";
constexpr u64 TABLE_BYTES = (u64)GX_SPELLS * GX_SPELL_RECORD_SIZE;
// The skill of each school stands this far before the first record.
constexpr u64 SCHOOL_SKILLS_BEFORE = 10;

// Byte offsets within a raw record. The eight values from AT_VALUES on take 32 bytes and end
// before offset 67; SpellRecord has no field for the gaps.
enum : u32 {
    AT_NUMBER = 32,
    AT_DELIVERY_FLAGS = 33,
    AT_ICON = 34,
    AT_VALUES = 35,
    AT_ELEMENT = 77,
    AT_DELIVERY = 78,
    AT_COST = 95,
    AT_SCHOOL = 103,
    AT_DETONATION = 107,
};

static bool string_at(const u8 *p, const char *text)
{
    // The comparison takes in the NUL, so a longer name that only begins with the text does not
    // match.
    return memcmp(p, text, strlen(text) + 1) == 0;
}

static void put_i32(u8 *p, i32 value)
{
    // Shifting the unsigned form gives little-endian bytes on any host: -2 becomes FE FF FF FF.
    u32 v = (u32)value;
    for (u32 i = 0; i < 4; i++) p[i] = (u8)(v >> (8 * i));
}

const u8 *spell_table_find(const u8 *bytes, u64 length)
{
    if (!bytes || length < TABLE_BYTES) return nullptr;
    // A whole table must fit behind p, which keeps the look at the second record inside the input.
    for (u64 p = 0; p + TABLE_BYTES <= length; p++) {
        if (bytes[p] == 'M' && string_at(bytes + p, FIRST_SPELL) &&
            string_at(bytes + p + GX_SPELL_RECORD_SIZE, SECOND_SPELL))
            return bytes + p;
    }
    return nullptr;
}

void spell_table_unpack_record(const u8 *raw, SpellRecord *record)
{
    *record = SpellRecord{};
    ByteReader r;
    reader_init(&r, raw, GX_SPELL_RECORD_SIZE);
    reader_fixed_string(&r, 32, record->name, sizeof record->name);
    record->number = reader_u8(&r);
    record->delivery_flags = reader_u8(&r);
    record->icon = reader_u8(&r);
    i32 *values[8] = {&record->duration_base,      &record->duration_step,      &record->duration_level_div,
                      &record->magnitude_min,      &record->magnitude_max,      &record->magnitude_step_min,
                      &record->magnitude_step_max, &record->magnitude_level_div};
    // The pointer list follows the order in the raw record; spell_table_pack_record must list the
    // same order.
    for (i32 *v : values) *v = reader_i32le(&r);
    reader_seek(&r, AT_ELEMENT);
    record->element = reader_u8(&r);
    record->delivery = reader_u8(&r);
    reader_seek(&r, AT_COST);
    record->cost = reader_i32le(&r);
    reader_seek(&r, AT_SCHOOL);
    record->school = reader_i32le(&r);
    record->detonation = reader_i32le(&r);
    record->cost_skill = -1;
}

void spell_table_pack_record(const SpellRecord *record, u8 *raw)
{
    // Clears the whole name field, so no tail of a longer earlier name survives; copying at most
    // 31 characters keeps the closing NUL.
    memset(raw, 0, 32);
    size_t n = strnlen(record->name, 31);
    memcpy(raw, record->name, n);
    raw[AT_NUMBER] = record->number;
    raw[AT_DELIVERY_FLAGS] = record->delivery_flags;
    raw[AT_ICON] = record->icon;
    const i32 values[8] = {record->duration_base,      record->duration_step,      record->duration_level_div,
                           record->magnitude_min,      record->magnitude_max,      record->magnitude_step_min,
                           record->magnitude_step_max, record->magnitude_level_div};
    for (u32 i = 0; i < 8; i++) put_i32(raw + AT_VALUES + 4 * i, values[i]);
    raw[AT_ELEMENT] = record->element;
    raw[AT_DELIVERY] = record->delivery;
    put_i32(raw + AT_COST, record->cost);
    put_i32(raw + AT_SCHOOL, record->school);
    put_i32(raw + AT_DETONATION, record->detonation);
}

Status spell_table_read(const u8 *bytes, u64 length, SpellRecord records[GX_SPELLS])
{
    if (!records) return STATUS_INVALID_ARGUMENT;
    for (u32 i = 0; i < GX_SPELLS; i++) records[i] = SpellRecord{};
    const u8 *first = spell_table_find(bytes, length);
    if (!first) return STATUS_NOT_FOUND;
    SpellRecord out[GX_SPELLS];
    u64 at = (u64)(first - bytes);
    for (u32 i = 0; i < GX_SPELLS; i++) {
        spell_table_unpack_record(first + (u64)i * GX_SPELL_RECORD_SIZE, &out[i]);
        if (out[i].number != i + 1) return STATUS_MALFORMED_DATA;
        i32 school = out[i].school;
        if (school >= 0 && school < (i32)GX_SPELL_SCHOOLS && at >= SCHOOL_SKILLS_BEFORE) {
            // School 0 reads the byte 10 before the table, school 5 the byte 5 before it. A skill
            // above 20 leaves cost_skill at -1.
            u8 skill = first[school - (i64)SCHOOL_SKILLS_BEFORE];
            if (skill <= GX_MAX_SKILL) out[i].cost_skill = skill;
        }
    }
    memcpy(records, out, sizeof out);
    return STATUS_OK;
}
