/*
 * Finds the item records in the raw file by their content and reads the weapon kinds from the
 * bytes directly before them; the material names have a search of their own. gx_read_item_tables
 * clears the whole ItemTables, model names included, so it has to run before the two model
 * readers, which fill separate ranges of model_names. gx_item_model_name then joins an item's
 * model_slot with those names.
 */
#include "gamedata/item_tables.h"

#include <cstdio>
#include <cstring>

#include "core/arena.h"
#include "core/bytes.h"
#include "gamedata/gx_strings.h"

// 16 records of 24 bytes, 384 in all.
constexpr u64 WEAPON_KINDS_BYTES = (u64)GX_WEAPON_KINDS * GX_WEAPON_KIND_RECORD_SIZE;
constexpr u64 ITEM_RECORDS_BYTES = (u64)GX_ITEM_TYPES * GX_ITEM_RECORD_SIZE;
// Weapon kinds that anchor the table's layout: the first uses short blades,
// the last fights bare-handed.
constexpr i32 FIRST_WEAPON_KIND_SKILL = 14;
constexpr i32 LAST_WEAPON_KIND_SKILL = 16;

static const char FIRST_ITEM[] = "Dagger";
static const char SECOND_ITEM[] = "Short Sword";
static const char FIRST_MODEL[] = "bataxe.3d";
static const char FIRST_HAND_MODEL[] = "edagger.3d";

static u16 load_u16(const u8 *p)
{
    return (u16)(p[0] | p[1] << 8);
}

// The compared length includes the NUL, so a longer word beginning with the text does not match.
// The caller ensures that many bytes can be read.
static bool string_at(const u8 *p, const char *text)
{
    return memcmp(p, text, strlen(text) + 1) == 0;
}

const u8 *gx_find_item_records(const u8 *bytes, u64 length)
{
    if (!bytes || length < WEAPON_KINDS_BYTES + ITEM_RECORDS_BYTES) return nullptr;
    // Starting 384 bytes in guarantees that the weapon kinds before a match lie inside the buffer.
    for (u64 p = WEAPON_KINDS_BYTES; p + ITEM_RECORDS_BYTES <= length; p++) {
        if (bytes[p] != 'D' || !string_at(bytes + p, FIRST_ITEM)) continue;
        // Each record repeats its own index at offset 32, so the first two must say 0 and 1.
        if (load_u16(bytes + p + 32) != 0) continue;
        if (!string_at(bytes + p + GX_ITEM_RECORD_SIZE, SECOND_ITEM)) continue;
        if (load_u16(bytes + p + GX_ITEM_RECORD_SIZE + 32) != 1) continue;
        return bytes + p;
    }
    return nullptr;
}

const u8 *gx_item_type_record(const u8 *bytes, u64 length, u32 type)
{
    if (type >= GX_ITEM_TYPES) return nullptr;
    const u8 *first = gx_find_item_records(bytes, length);
    return first ? first + (u64)type * GX_ITEM_RECORD_SIZE : nullptr;
}

// Copies the NUL-terminated text of a field, at most capacity - 1 bytes.
static void copy_name(char *out, u64 capacity, const u8 *field, u64 field_length)
{
    u64 n = 0;
    while (n < field_length && n + 1 < capacity && field[n]) n++;
    memcpy(out, field, n);
    out[n] = 0;
}

static Status read_materials(const u8 *bytes, u64 length, ItemTables *tables)
{
    static const char pattern[] = "\0Iron\0Steel";  // and its own final NUL
    constexpr u64 pattern_length = sizeof pattern;    // 12 bytes
    if (length < pattern_length) return STATUS_NOT_FOUND;
    u64 at = 0;
    bool found = false;
    for (u64 p = 0; p + pattern_length <= length; p++) {
        if (memcmp(bytes + p, pattern, pattern_length) == 0) {
            // Skips the pattern's leading NUL, so the first name read is "Iron".
            at = p + 1;
            found = true;
            break;
        }
    }
    if (!found) return STATUS_NOT_FOUND;
    for (u32 t = 0; t < GX_MATERIALS; t++) {
        const u8 *end = at < length ? (const u8 *)memchr(bytes + at, 0, length - at) : nullptr;
        // The names lie back to back, one NUL apart; an empty one means the list ended before all
        // ten were read.
        if (!end || end == bytes + at) return STATUS_MALFORMED_DATA;
        copy_name(tables->material_names[t], GX_NAME_SLOT, bytes + at, (u64)(end - (bytes + at)));
        at = (u64)(end - bytes) + 1;
    }
    return STATUS_OK;
}

Status gx_read_item_tables(const u8 *bytes, u64 length, ItemTables *tables)
{
    if (!tables) return STATUS_INVALID_ARGUMENT;
    *tables = ItemTables{};
    const u8 *first = gx_find_item_records(bytes, length);
    if (!first) return STATUS_NOT_FOUND;

    // Filled apart from the caller's tables, so a failure halfway leaves those cleared and not
    // half read.
    ItemTables out{};
    for (u32 i = 0; i < GX_ITEM_TYPES; i++) {
        const u8 *rec = first + (u64)i * GX_ITEM_RECORD_SIZE;
        ByteReader r;
        reader_init(&r, rec, GX_ITEM_RECORD_SIZE);
        ItemType *type = &out.item_types[i];
        reader_fixed_string(&r, 32, type->name, sizeof type->name);
        // A wrong index shows that the records do not follow each other at the expected size.
        if (reader_u16le(&r) != i) return STATUS_MALFORMED_DATA;
        reader_fixed_string(&r, 9, type->model_base, sizeof type->model_base);
        reader_seek(&r, 43);
        type->max_condition = reader_u32le(&r);
        reader_seek(&r, 51);
        type->model_slot = reader_u16le(&r);
        type->weight = reader_u16le(&r);
        reader_seek(&r, 66);
        type->flag = reader_u8(&r) & 1;
    }

    ByteReader r;
    // Six 4-byte fields make up the whole 24-byte record, so the reader runs through the table
    // without seeking.
    reader_init(&r, first - WEAPON_KINDS_BYTES, WEAPON_KINDS_BYTES);
    for (u32 k = 0; k < GX_WEAPON_KINDS; k++) {
        WeaponKindRecord *w = &out.weapon_kinds[k];
        w->swing_weight = reader_i32le(&r);
        w->unused[0] = reader_i32le(&r);
        w->unused[1] = reader_i32le(&r);
        w->damage_min = reader_i32le(&r);
        w->damage_max = reader_i32le(&r);
        w->skill = reader_i32le(&r);
    }
    // Nothing marks the start of the weapon table, so its first and last skill confirm that it was
    // found.
    if (out.weapon_kinds[0].skill != FIRST_WEAPON_KIND_SKILL ||
        out.weapon_kinds[GX_WEAPON_KINDS - 1].skill != LAST_WEAPON_KIND_SKILL)
        return STATUS_MALFORMED_DATA;

    Status st = read_materials(bytes, length, &out);
    if (st != STATUS_OK) return st;
    *tables = out;
    return STATUS_OK;
}

// Copies a pointer table of exactly `count` model names into the slots from
// `first_slot`; the table's pointer array is scratch.
static Status read_models(const GameExe *exe, const char *anchor, u32 count, u32 first_slot, ItemTables *tables)
{
    if (!exe || !tables) return STATUS_INVALID_ARGUMENT;
    Arena scratch;
    arena_init(&scratch, 4096);
    GxStringTable table;
    // With count as the maximum a longer run is cut to count; a shorter one is refused next.
    Status st = gx_find_string_table(exe, anchor, count, &scratch, &table);
    if (st == STATUS_OK && table.count < count) st = STATUS_MALFORMED_DATA;
    if (st == STATUS_OK) {
        for (u32 i = 0; i < count; i++) {
            char *slot = tables->model_names[first_slot + i];
            // The names are copied before the arena with the pointer array is freed; a slot keeps
            // at most 15 characters.
            snprintf(slot, GX_NAME_SLOT, "%s", table.strings[i]);
        }
    }
    arena_free(&scratch);
    return st;
}

Status gx_read_weapon_models(const GameExe *exe, ItemTables *tables)
{
    return read_models(exe, FIRST_MODEL, GX_ITEM_MODELS, 0, tables);
}

Status gx_read_weapon_models_extra(const GameExe *exe, ItemTables *tables)
{
    return read_models(exe, FIRST_HAND_MODEL, GX_WEAPON_HAND_MODELS, GX_ITEM_MODELS, tables);
}

const char *gx_item_model_name(const ItemTables *tables, u32 type, i32 value, char out[GX_NAME_SLOT])
{
    out[0] = 0;
    if (type == GX_SIGIL_ITEM_TYPE && value >= 9001 && value <= 9052) {
        // Two runs of 26 values map to the same letters: 9001 and 9027 both give 'a'. 9050 gives
        // 23, which becomes 25 and so "sigilz.3d".
        i32 letter = value <= 9026 ? value - 9001 : value - 9027;
        // The letters x and y have no sigil of their own and share z's.
        if (letter == 23 || letter == 24) letter = 25;
        snprintf(out, GX_NAME_SLOT, "sigil%c.3d", 'a' + letter);
        return out;
    }
    if (!tables || type >= GX_ITEM_TYPES) return out;
    u16 slot = tables->item_types[type].model_slot;
    // A slot of 40 or more leaves out empty, so the hand models are not reached from here.
    if (slot < GX_ITEM_MODELS) snprintf(out, GX_NAME_SLOT, "%s", tables->model_names[slot]);
    return out;
}
