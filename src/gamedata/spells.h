// The game's 31 spells, read from the raw bytes of its executable, and the
// 119-byte spell record that the old game's class files and saves share,
// packed and unpacked here. The caller owns the records.
#pragma once

#include "core/status.h"

constexpr u32 GX_SPELLS = 31;
constexpr u32 GX_SPELL_RECORD_SIZE = 119;
constexpr u32 GX_SPELL_SCHOOLS = 6;
constexpr i32 GX_MAX_SKILL = 20;

struct SpellRecord {
    char name[32];
    u8 number;          // 1-based
    u8 delivery_flags;  // 0: the delivery cannot be changed; bit 0: the cycle skips delivery 0
    u8 icon;
    i32 duration_base;
    i32 duration_step;
    i32 duration_level_div;
    i32 magnitude_min;
    i32 magnitude_max;
    i32 magnitude_step_min;
    i32 magnitude_step_max;
    i32 magnitude_level_div;
    u8 element;
    u8 delivery;
    i32 cost;
    i32 school;      // 0..5
    i32 detonation;  // the missile kind
    i32 cost_skill;  // the school's skill, -1 when none
};

// Raw record 0 inside the file bytes, or null.
const u8 *spell_table_find(const u8 *bytes, u64 length);
// STATUS_NOT_FOUND without the table; STATUS_MALFORMED_DATA when a record's
// number is not its position + 1. The records are cleared first.
Status spell_table_read(const u8 *bytes, u64 length, SpellRecord records[GX_SPELLS]);
// One raw record (GX_SPELL_RECORD_SIZE bytes) to its program form, cost_skill -1.
void spell_table_unpack_record(const u8 *raw, SpellRecord *record);
// The fields back into a raw record; the bytes no field covers are kept.
void spell_table_pack_record(const SpellRecord *record, u8 *raw);
