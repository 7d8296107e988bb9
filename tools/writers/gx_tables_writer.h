// Writes the tables the game keeps inside its executable: strings and
// pointer tables in a data object (whose pointers become fixups of the
// linear executable), item-type and weapon-kind records, material names,
// creature, spell and automap records. The inverse of the table readers.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "le_writer.h"

// The contents of a data object being built, with the pointers in it that
// need a 32-bit offset fixup to the object itself.
struct GxData {
    u32 base;  // the object's linear address, for raw addresses written into it
    std::vector<u8> bytes;
    struct Pointer {
        u32 at;      // where the pointer stands
        u32 target;  // the offset it points at
    };
    std::vector<Pointer> pointers;
};

void gx_data_align(GxData *data, u32 alignment);
// Appends raw bytes; returns their offset.
u32 gx_data_bytes(GxData *data, const std::vector<u8> &bytes);
u32 gx_data_u32(GxData *data, u32 value);
// Appends a NUL-terminated string preceded by a NUL (one is added when the
// last byte is not NUL already); returns its offset.
u32 gx_data_string(GxData *data, const std::string &text);
// Appends a table of pointers to the given offsets; returns its offset.
u32 gx_data_pointer_table(GxData *data, const std::vector<u32> &targets);
// The strings, then a pointer table to them; returns the table's offset.
u32 gx_data_string_table(GxData *data, const std::vector<std::string> &strings);
// One offset fixup (32-bit, internal) per pointer of the data object,
// which is object number `object` (1-based) of the image.
void gx_data_add_fixups(const GxData &data, u32 object, LeImageDesc *image);

struct GxItemDesc {
    std::string name;        // up to 31 characters kept by the reader
    std::string model_base;  // up to 9
    u32 max_condition;
    u16 model_slot;
    u16 weight;
    u8 flag;
};

struct GxWeaponKindDesc {
    i32 swing_weight;
    i32 damage_min;
    i32 damage_max;
    i32 skill;
};

constexpr u32 GX_WRITER_ITEM_RECORD = 754;
constexpr u32 GX_WRITER_WEAPON_KIND_RECORD = 24;

// One 754-byte item-type record with the given index.
std::vector<u8> gx_write_item_record(const GxItemDesc &item, u16 index);
// The weapon-kind records, then the item-type records indexed by position.
std::vector<u8> gx_write_item_block(const std::vector<GxWeaponKindDesc> &kinds, const std::vector<GxItemDesc> &items);
// The material names, each NUL-terminated, after a leading NUL.
std::vector<u8> gx_write_materials(const std::vector<std::string> &names);

struct GxCreatureDesc {
    std::string name;
    i32 stats[8];
    i32 values[6];          // record bytes 64, 68, 72, 76, 108, 112
    u16 value124;
    i32 block126[6];        // ints 3 and 4 (bytes 138 and 142) are a low..high range
    std::string codes[2];   // 1..7 printable characters
    u8 bytes[4];            // record bytes 174, 175, 187, 188
    std::string sprite_prefix;  // sprites are prefix + "%02d.kvi", 0..46
};

constexpr u32 GX_WRITER_CREATURE_RECORD = 206;
constexpr u32 GX_WRITER_CREATURE_TABLE = 48646;

// The code strings, then the creature table (16 records, sprite blocks, the
// 36 small values and 64 ids); the records point at the code strings by
// linear address (base + offset). The strings go into code_strings when
// given (another object, as a linker may place them), else into data just
// before the table. Returns the table's offset in data.
u32 gx_data_creatures(GxData *data, const std::vector<GxCreatureDesc> &kinds, const std::vector<u8> &small_values,
                      const std::vector<u32> &ids, GxData *code_strings = nullptr);

struct GxSpellDesc {
    std::string name;
    u8 number;
    u8 delivery_flags;
    u8 icon;
    i32 values[8];
    u8 element;
    u8 delivery;
    i32 cost;
    i32 school;
    i32 detonation;
};

constexpr u32 GX_WRITER_SPELL_RECORD = 119;

std::vector<u8> gx_write_spell_record(const GxSpellDesc &spell);
// The six school skill bytes, four bytes, then the spell records.
std::vector<u8> gx_write_spell_block(const std::vector<u8> &school_skills, const std::vector<GxSpellDesc> &spells);

struct GxAutomapDesc {
    std::string level;
    std::string map;
    i32 bounds[4];
    i32 rect[4];
    i32 offset[2];
};

constexpr u32 GX_WRITER_AUTOMAP_RECORD = 66;

std::vector<u8> gx_write_automap(const std::vector<GxAutomapDesc> &levels);
