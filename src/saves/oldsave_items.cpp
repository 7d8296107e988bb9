#include <cstdio>
#include <cstring>

#include "gamedata/item_tables.h"
#include "saves/oldsave.h"

static void put_i32(u8 *p, i32 v)
{
    u32 u = (u32)v;
    for (int i = 0; i < 4; i++) p[i] = (u8)(u >> (8 * i));
}

static bool numbered_by_material_word(u16 base)
{
    return base == ITEM_BASE_BOOK || base == ITEM_BASE_SIGIL || base == ITEM_BASE_TEXT;
}

void oldsave_item_desc_from_record(const OldItem *old, ItemDesc *d)
{
    memset(d, 0, sizeof *d);
    d->base = old->base < GX_ITEM_TYPES ? old->base : 0;
    d->magic = old->magic;
    // The top bit is a flag beside the count, so it goes before the count
    // is tested; a count of 0 is one item.
    i32 count = (i32)((u32)old->quantity & 0x7FFFFFFFu);
    d->quantity = count == 0 ? 1 : count;
    d->condition = old->condition;
    d->condition_max = old->condition_max;
    snprintf(d->picture, sizeof d->picture, "%.9s", old->picture);
    if (numbered_by_material_word(old->base)) {
        d->number = old->material;
    } else {
        d->material = old->material;
        d->number = old->number < 0 ? 0 : old->number;
    }
}

void oldsave_item_record_build(const u8 *type_record, const ItemDesc *d, const MagicItemDef *magic,
                               u8 payload[OLD_ITEM_PAYLOAD])
{
    memset(payload, 0, OLD_ITEM_PAYLOAD);
    if (type_record) memcpy(payload, type_record, GX_ITEM_RECORD_SIZE);
    // The type record holds the base at 32 already; written anyway so an
    // item without its type record still reads back as its base.
    payload[32] = (u8)d->base;
    payload[33] = (u8)(d->base >> 8);
    put_i32(payload + 43, d->condition);
    put_i32(payload + 47, d->condition_max);
    u16 word = numbered_by_material_word(d->base) ? (u16)d->number : d->material;
    payload[51] = (u8)word;
    payload[52] = (u8)(word >> 8);
    if (d->base == ITEM_BASE_NUMBERED) payload[57] = (u8)d->number;
    if (d->base == ITEM_BASE_ARROWS) put_i32(payload + 62, d->quantity);
    memset(payload + 34, 0, 9);
    memcpy(payload + 34, d->picture, strnlen(d->picture, 9));
    // The magic-item id: the type record's bytes there are not one, so an
    // item without a definition says "no magic" outright.
    if (magic) {
        oldsave_magic_record_build(magic, payload + OLD_MAGIC_BLOCK_OFFSET);
        put_i32(payload + OLD_ITEM_MAGIC_ID, d->magic);
    } else {
        put_i32(payload + OLD_ITEM_MAGIC_ID, 0);
    }
}
