// The kinds of items, weapon kinds, material names and model file names of
// the installed game, read from its executable. Item and weapon records and
// materials are found in the raw file bytes; the model names come from
// pointer tables of the loaded executable. The caller owns the ItemTables.
#pragma once

#include "core/status.h"
#include "gamedata/gameexe.h"

constexpr u32 GX_ITEM_TYPES = 43;
constexpr u32 GX_ITEM_RECORD_SIZE = 754;
constexpr u32 GX_WEAPON_KINDS = 16;
constexpr u32 GX_WEAPON_KIND_RECORD_SIZE = 24;
constexpr u32 GX_MATERIALS = 10;
constexpr u32 GX_ITEM_MODELS = 40;         // model slots 0..39: items on the floor and in hand previews
constexpr u32 GX_WEAPON_HAND_MODELS = 15;  // model slots 40..54: weapons held in the view
constexpr u32 GX_MODEL_NAMES = GX_ITEM_MODELS + GX_WEAPON_HAND_MODELS;
constexpr u32 GX_NAME_SLOT = 16;

// The item type whose values 9001..9052 name a sigil letter.
constexpr u32 GX_SIGIL_ITEM_TYPE = 31;

struct ItemType {
    char name[32];
    char model_base[10];
    u32 max_condition;  // a new item's condition and its maximum
    u16 model_slot;     // below GX_ITEM_MODELS: the item's model name
    u16 weight;
    u8 flag;
};

struct WeaponKindRecord {
    i32 swing_weight;
    i32 unused[2];
    i32 damage_min;
    i32 damage_max;
    i32 skill;  // the Skill the weapon kind uses and trains
};

struct ItemTables {
    ItemType item_types[GX_ITEM_TYPES];
    WeaponKindRecord weapon_kinds[GX_WEAPON_KINDS];
    char material_names[GX_MATERIALS][GX_NAME_SLOT];
    char model_names[GX_MODEL_NAMES][GX_NAME_SLOT];
};

// Raw item-type record 0 inside the file bytes, or null.
const u8 *gx_find_item_records(const u8 *bytes, u64 length);
// Raw record `type` (0..42), or null; its GX_ITEM_RECORD_SIZE bytes are
// copied whole into class files.
const u8 *gx_item_type_record(const u8 *bytes, u64 length, u32 type);
// Item types, weapon kinds and material names. STATUS_NOT_FOUND,
// STATUS_MALFORMED_DATA.
Status gx_read_item_tables(const u8 *bytes, u64 length, ItemTables *tables);
// Model slots 0..39 and 40..54 from the loaded executable's pointer tables.
Status gx_read_weapon_models(const GameExe *exe, ItemTables *tables);
Status gx_read_weapon_models_extra(const GameExe *exe, ItemTables *tables);
// The model file name of an item of type `type` with value `value` into
// `out` (16 bytes); "" when it has none. Returns out.
const char *gx_item_model_name(const ItemTables *tables, u32 type, i32 value, char out[GX_NAME_SLOT]);
