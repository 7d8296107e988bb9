/*
 * Lays out game tables as little-endian bytes at fixed offsets. The gx_data functions append to
 * one growing GxData and return the offset where their piece starts, which later calls use as a
 * pointer target. Pointer slots are written as 0 and remembered, and gx_data_add_fixups turns them
 * into fixups once the tables are complete. The gx_write functions need no such state and return
 * finished blocks.
 */
#include "gx_tables_writer.h"

#include <cstdio>
#include <cstring>

constexpr u32 CREATURE_KINDS = 16;
constexpr u32 CREATURE_SPRITES = 47;
constexpr u32 CREATURE_SPRITE_NAME = 13;
constexpr u32 CREATURE_SPRITE_BLOCK = 799;
constexpr u32 CREATURE_SPRITES_AT = 3296;
constexpr u32 CREATURE_SMALL_VALUES_AT = 19272;
constexpr u32 CREATURE_IDS_AT = 48390;

static void put(std::vector<u8> &out, u64 at, u32 v, u32 bytes)
{
    for (u32 i = 0; i < bytes; i++) out[at + i] = (u8)(v >> (8 * i));
}

// Cuts the text to the field and adds no terminator. A caller that needs one passes a field one
// byte shorter than the zeroed space, as the sprite names do with 12 of 13.
static void put_text(std::vector<u8> &out, u64 at, const std::string &text, u64 field)
{
    memcpy(out.data() + at, text.data(), text.size() < field ? text.size() : field);
}

void gx_data_align(GxData *data, u32 alignment)
{
    while (data->bytes.size() % alignment) data->bytes.push_back(0);
}

u32 gx_data_bytes(GxData *data, const std::vector<u8> &bytes)
{
    u32 at = (u32)data->bytes.size();
    data->bytes.insert(data->bytes.end(), bytes.begin(), bytes.end());
    return at;
}

u32 gx_data_u32(GxData *data, u32 value)
{
    std::vector<u8> b(4);
    put(b, 0, value, 4);
    return gx_data_bytes(data, b);
}

u32 gx_data_string(GxData *data, const std::string &text)
{
    // Puts a zero ahead of the string unless one is already there, so a string never starts at
    // offset 0. In empty data "AB" lands at 1, and "C" after it at 4.
    if (data->bytes.empty() || data->bytes.back() != 0) data->bytes.push_back(0);
    u32 at = (u32)data->bytes.size();
    data->bytes.insert(data->bytes.end(), text.begin(), text.end());
    data->bytes.push_back(0);
    return at;
}

u32 gx_data_pointer_table(GxData *data, const std::vector<u32> &targets)
{
    gx_data_align(data, 4);
    u32 at = (u32)data->bytes.size();
    for (u32 t : targets) {
        // The slot's offset has to be taken before the four zero bytes are appended.
        data->pointers.push_back({(u32)data->bytes.size(), t});
        gx_data_u32(data, 0);  // the fixup writes the address
    }
    return at;
}

u32 gx_data_string_table(GxData *data, const std::vector<std::string> &strings)
{
    std::vector<u32> targets;
    // The strings go in first, since appending them between the slots would break up the table.
    for (const std::string &s : strings) targets.push_back(gx_data_string(data, s));
    return gx_data_pointer_table(data, targets);
}

// Slot and target both lie in `object`. Only pointers recorded so far get a fixup, so call this
// after the last table is added.
void gx_data_add_fixups(const GxData &data, u32 object, LeImageDesc *image)
{
    for (const GxData::Pointer &p : data.pointers)
        image->fixups.push_back(le_internal_fixup(*image, object, p.at, 7, object, p.target));
}

std::vector<u8> gx_write_item_record(const GxItemDesc &item, u16 index)
{
    std::vector<u8> r(GX_WRITER_ITEM_RECORD, 0);
    put_text(r, 0, item.name, 32);
    put(r, 32, index, 2);
    put_text(r, 34, item.model_base, 10);
    put(r, 43, item.max_condition, 4);
    put(r, 51, item.model_slot, 2);
    put(r, 53, item.weight, 2);
    r[66] = item.flag;
    // Bytes the reader passes over carry something, so a reader that took
    // them for a field would show it.
    for (u32 i = 70; i < GX_WRITER_ITEM_RECORD; i++) r[i] = (u8)(index + i);
    return r;
}

std::vector<u8> gx_write_item_block(const std::vector<GxWeaponKindDesc> &kinds, const std::vector<GxItemDesc> &items)
{
    // The weapon kinds come first and the item records follow directly. No count is stored, so a
    // reader must know how many kinds there are.
    std::vector<u8> out(kinds.size() * GX_WRITER_WEAPON_KIND_RECORD, 0);
    for (size_t k = 0; k < kinds.size(); k++) {
        u64 at = k * GX_WRITER_WEAPON_KIND_RECORD;
        put(out, at, (u32)kinds[k].swing_weight, 4);
        // A pattern that differs from kind to kind: 0x11111111 for the first, 0x22222222 for the
        // second.
        put(out, at + 4, 0x11111111u * (u32)(k + 1), 4);
        put(out, at + 12, (u32)kinds[k].damage_min, 4);
        put(out, at + 16, (u32)kinds[k].damage_max, 4);
        put(out, at + 20, (u32)kinds[k].skill, 4);
    }
    for (size_t i = 0; i < items.size(); i++) {
        std::vector<u8> r = gx_write_item_record(items[i], (u16)i);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<u8> gx_write_materials(const std::vector<std::string> &names)
{
    // The block opens with an empty string: "A" and "BC" give 0 A 0 B C 0.
    std::vector<u8> out{0};
    for (const std::string &n : names) {
        out.insert(out.end(), n.begin(), n.end());
        out.push_back(0);
    }
    return out;
}

u32 gx_data_creatures(GxData *data, const std::vector<GxCreatureDesc> &kinds, const std::vector<u8> &small_values,
                      const std::vector<u32> &ids, GxData *code_strings)
{
    // Code strings, each once.
    GxData *strings = code_strings ? code_strings : data;
    // Kinds past the sixteenth are dropped; records without a kind keep zero addresses and fields.
    u32 addresses[CREATURE_KINDS][2] = {};
    // These are final addresses stored as plain values, with no entry in `pointers`, so `base`
    // must be set before this call.
    for (size_t k = 0; k < kinds.size() && k < CREATURE_KINDS; k++)
        for (u32 c = 0; c < 2; c++) addresses[k][c] = strings->base + gx_data_string(strings, kinds[k].codes[c]);
    // Needed after the strings, whose lengths can leave the table's start unaligned when they
    // share `data`.
    gx_data_align(data, 4);

    std::vector<u8> t(GX_WRITER_CREATURE_TABLE, 0);
    for (size_t k = 0; k < kinds.size() && k < CREATURE_KINDS; k++) {
        const GxCreatureDesc &c = kinds[k];
        u64 at = k * GX_WRITER_CREATURE_RECORD;
        put_text(t, at, c.name, 31);
        for (u32 i = 0; i < 8; i++) put(t, at + 32 + 4 * i, (u32)c.stats[i], 4);
        // The six values are not contiguous: four lie at 64 to 79 and two at 108 to 115.
        static const u32 value_at[6] = {64, 68, 72, 76, 108, 112};
        for (u32 i = 0; i < 6; i++) put(t, at + value_at[i], (u32)c.values[i], 4);
        put(t, at + 116, addresses[k][0], 4);
        put(t, at + 120, addresses[k][1], 4);
        put(t, at + 124, c.value124, 2);
        for (u32 i = 0; i < 6; i++) put(t, at + 126 + 4 * i, (u32)c.block126[i], 4);
        t[at + 174] = c.bytes[0];
        t[at + 175] = c.bytes[1];
        t[at + 187] = c.bytes[2];
        t[at + 188] = c.bytes[3];
        // Sprite names lie outside the creature records, one block per kind. Kind 1, sprite 2
        // starts at 3296 + 799 + 2 * 13 = 4121.
        u64 block = CREATURE_SPRITES_AT + k * CREATURE_SPRITE_BLOCK;
        for (u32 s = 0; s < CREATURE_SPRITES; s++) {
            char name[CREATURE_SPRITE_NAME + 8];
            // The number and extension take 6 of the 12 characters kept, so a prefix longer than 6
            // loses the end of the name. "orc" and 7 give "orc07.kvi".
            snprintf(name, sizeof name, "%s%02u.kvi", c.sprite_prefix.c_str(), s);
            put_text(t, block + (u64)s * CREATURE_SPRITE_NAME, name, CREATURE_SPRITE_NAME - 1);
        }
    }
    // Both lists are cut to their room in the table, 36 bytes and 64 words; a shorter list leaves
    // zeros.
    for (size_t i = 0; i < small_values.size() && i < 36; i++) t[CREATURE_SMALL_VALUES_AT + i] = small_values[i];
    for (size_t i = 0; i < ids.size() && i < 64; i++) put(t, CREATURE_IDS_AT + 4 * i, ids[i], 4);
    return gx_data_bytes(data, t);
}

std::vector<u8> gx_write_spell_record(const GxSpellDesc &s)
{
    // Bytes outside the fields carry something, so a reader that took them
    // for a field would show it.
    std::vector<u8> r(GX_WRITER_SPELL_RECORD, 0);
    // The filler must go in before the fields, which overwrite their share of it. Byte 70 lies
    // outside them, so spell number 2 keeps 2 * 3 + 70 = 76 there.
    for (u32 i = 32; i < GX_WRITER_SPELL_RECORD; i++) r[i] = (u8)(s.number * 3 + i);
    memset(r.data(), 0, 32);
    put_text(r, 0, s.name, 32);
    r[32] = s.number;
    r[33] = s.delivery_flags;
    r[34] = s.icon;
    for (u32 i = 0; i < 8; i++) put(r, 35 + 4 * i, (u32)s.values[i], 4);
    r[77] = s.element;
    r[78] = s.delivery;
    put(r, 95, (u32)s.cost, 4);
    put(r, 103, (u32)s.school, 4);
    put(r, 107, (u32)s.detonation, 4);
    return r;
}

std::vector<u8> gx_write_spell_block(const std::vector<u8> &school_skills, const std::vector<GxSpellDesc> &spells)
{
    // The head is 10 bytes: up to six school skills, then four zeros. The spell records follow it
    // directly.
    std::vector<u8> out(10, 0);
    for (size_t i = 0; i < school_skills.size() && i < 6; i++) out[i] = school_skills[i];
    for (const GxSpellDesc &s : spells) {
        std::vector<u8> r = gx_write_spell_record(s);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<u8> gx_write_automap(const std::vector<GxAutomapDesc> &levels)
{
    std::vector<u8> out(levels.size() * GX_WRITER_AUTOMAP_RECORD, 0);
    for (size_t i = 0; i < levels.size(); i++) {
        const GxAutomapDesc &a = levels[i];
        u64 at = i * GX_WRITER_AUTOMAP_RECORD;
        // Both names have 13 bytes and take at most 12 characters, so a terminating zero remains
        // even after a cut.
        put_text(out, at, a.level, 12);
        put_text(out, at + 13, a.map, 12);
        for (u32 k = 0; k < 4; k++) put(out, at + 26 + 4 * k, (u32)a.bounds[k], 4);
        for (u32 k = 0; k < 4; k++) put(out, at + 42 + 4 * k, (u32)a.rect[k], 4);
        for (u32 k = 0; k < 2; k++) put(out, at + 58 + 4 * k, (u32)a.offset[k], 4);
    }
    return out;
}
