/*
 * Tracks what the player wears and wields through two flags on the store's records, worn and
 * secondary, with no separate list. item_wear keeps one worn item per slot by clearing its rivals,
 * and the find functions look for a flagged record that still resolves to the player. Arrows come
 * first: a bow is refused until a stack is worn, item_take_arrow draws from that stack, and
 * item_unwield_empty_bow puts the bow away once none is worn.
 */
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/strings.h"
#include "world/items.h"

// Two worn images whose names agree in this many leading characters take the same place on the
// doll.
static constexpr u32 SLOT_PREFIX = 5;
static constexpr i32 GIVEN_ARROWS = 20;
// Armour points by body slot, each slot one base.
static const u16 ARMOUR_SLOT_BASES[ITEM_ARMOUR_SLOTS] = {24, 26, 25, 27, 29, 28};

static bool is_bow(u16 base)
{
    return base >= ITEM_BASE_BOW_FIRST && base <= ITEM_BASE_BOW_LAST;
}

static bool carried(const ItemStore *s, u32 i)
{
    ItemLocationKind k;
    u32 v;
    return item_location_resolve(s, i, &k, &v);
}

// What can go on the doll: weapons, arrows and anything with a worn image.
static bool wearable(const ItemDesc *d)
{
    return d->base <= ITEM_BASE_LAST_WEAPON || d->base == ITEM_BASE_ARROWS || d->picture[0] != 0;
}

// The tests for use, arrows and kind run before the item is moved, so an item refused by them
// stays where it lies. An item from outside the player's things then goes through item_move, which
// applies the load limit.
i32 item_wear(ItemStore *s, const ItemCatalog *catalog, u32 item, const u8 limits[3], i32 strength)
{
    if (item >= s->count || s->records[item].location_kind == ITEM_LOC_NOWHERE) return ITEM_WEAR_INVALID;
    const ItemDesc *d = &s->records[item].desc;
    if (!item_can_use(catalog, d, limits)) return ITEM_WEAR_NOT_ALLOWED;
    // The arrows must be worn, not merely carried, because item_find_arrows looks for the worn
    // flag.
    if (is_bow(d->base) && item_find_arrows(s) < 0) return ITEM_WEAR_NO_ARROWS;
    if (!wearable(d)) return ITEM_WEAR_INVALID;
    if (!carried(s, item)) {
        i32 moved = item_move(s, catalog, item, ITEM_LOC_CARRIED, 0, nullptr, strength);
        if (moved == ITEM_MOVE_TOO_HEAVY) return ITEM_WEAR_TOO_HEAVY;
        // A merge ends here as well: this record is then nowhere and cannot be marked as worn.
        if (moved != ITEM_MOVE_MOVED) return ITEM_WEAR_INVALID;
    } else if (s->records[item].location_kind == ITEM_LOC_ITEM) {
        // Worn things are on the player, not in a bag.
        s->records[item].location_kind = ITEM_LOC_CARRIED;
        // Taken out of the bag directly, without item_move: the weight is already part of the
        // load, and an arrow stack stays a record of its own.
        s->records[item].location_value = 0;
    }
    // Clears the previous wearer of the slot. Weapons share one slot and arrows have another; the
    // rest go by the start of the picture name. The item displaced stays carried.
    for (u32 i = 0; i < s->count; i++) {
        ItemRecord *o = &s->records[i];
        if (i == item || !o->worn) continue;
        bool same_slot;
        if (d->base <= ITEM_BASE_LAST_WEAPON) same_slot = o->desc.base <= ITEM_BASE_LAST_WEAPON;
        else if (d->base == ITEM_BASE_ARROWS) same_slot = o->desc.base == ITEM_BASE_ARROWS;
        else same_slot = o->desc.base > ITEM_BASE_LAST_WEAPON && o->desc.base != ITEM_BASE_ARROWS &&
                         ascii_ieq_n(o->desc.picture, d->picture, SLOT_PREFIX);
        if (same_slot) o->worn = 0;
    }
    s->records[item].worn = 1;
    // A weapon is either wielded or secondary, not both; item_set_secondary keeps the same rule
    // from its side, and item_swap_weapons counts on it.
    s->records[item].secondary = 0;
    return ITEM_WEAR_OK;
}

void item_unwear(ItemStore *s, u32 item)
{
    if (item < s->count) s->records[item].worn = 0;
}

i32 item_set_secondary(ItemStore *s, u32 item)
{
    // A weapon inside a carried bag qualifies, and it stays in the bag.
    if (item >= s->count || s->records[item].desc.base > ITEM_BASE_LAST_WEAPON || !carried(s, item))
        return ITEM_WEAR_INVALID;
    for (u32 i = 0; i < s->count; i++) s->records[i].secondary = 0;
    s->records[item].secondary = 1;
    s->records[item].worn = 0;
    return ITEM_WEAR_OK;
}

// The flag alone is not enough: the record must also resolve to the player. With several matches
// the lowest index wins.
i32 item_find_worn(const ItemStore *s, u16 base)
{
    for (u32 i = 0; i < s->count; i++)
        if (s->records[i].worn && s->records[i].desc.base == base && carried(s, i)) return (i32)i;
    return -1;
}

i32 item_find_arrows(const ItemStore *s)
{
    return item_find_worn(s, ITEM_BASE_ARROWS);
}

i32 item_find_wielded_weapon(const ItemStore *s)
{
    for (u32 i = 0; i < s->count; i++)
        if (s->records[i].worn && s->records[i].desc.base <= ITEM_BASE_LAST_WEAPON && carried(s, i)) return (i32)i;
    return -1;
}

i32 item_find_secondary(const ItemStore *s)
{
    for (u32 i = 0; i < s->count; i++)
        if (s->records[i].secondary && carried(s, i)) return (i32)i;
    return -1;
}

// item_take_arrow leaves the bow wielded when the last arrow goes, so this is a separate step
// after it.
int item_unwield_empty_bow(ItemStore *s)
{
    i32 w = item_find_wielded_weapon(s);
    if (w < 0 || !is_bow(s->records[w].desc.base) || item_find_arrows(s) >= 0) return 0;
    s->records[w].worn = 0;
    return 1;
}

void item_armor_by_slot(const ItemStore *s, i32 out[ITEM_ARMOUR_SLOTS])
{
    for (u32 k = 0; k < ITEM_ARMOUR_SLOTS; k++) {
        // The result follows the order of ARMOUR_SLOT_BASES, not of the bases: out[1] is base 26
        // and out[2] is base 25. A slot with nothing worn gives 0.
        i32 i = item_find_worn(s, ARMOUR_SLOT_BASES[k]);
        out[k] = i >= 0 ? item_armor_rating(&s->records[i].desc) : 0;
    }
}

bool item_take_arrow(ItemStore *s, ItemDesc *arrow)
{
    i32 i = item_find_arrows(s);
    if (i < 0) return false;
    ItemRecord *r = &s->records[i];
    *arrow = r->desc;
    // The copy keeps the stack's material and magic but stands for one arrow: a stack of 20 gives
    // one and keeps 19.
    arrow->quantity = 1;
    if (r->desc.quantity <= 1) {
        // The last arrow ends the stack, and the record goes nowhere so that item_find_arrows no
        // longer finds it.
        r->location_kind = ITEM_LOC_NOWHERE;
        r->location_value = 0;
        r->worn = 0;
    } else {
        r->desc.quantity--;
    }
    return true;
}

// With condition 5 and amount 3, the first call leaves 2 and returns false; the second reaches -1,
// takes the item out of play and returns true. False also covers a bad index and items that do not
// wear.
bool item_wear_down(ItemStore *s, u32 item, i32 amount)
{
    if (item >= s->count) return false;
    ItemRecord *r = &s->records[item];
    if (item_is_unwearing(&r->desc)) return false;
    r->desc.condition -= amount;
    if (r->desc.condition > 0) return false;
    r->location_kind = ITEM_LOC_NOWHERE;
    r->location_value = 0;
    r->worn = r->secondary = 0;
    return true;
}

void item_swap_weapons(ItemStore *s)
{
    // Both weapons are looked up before a flag changes; a search made after the first change could
    // return the weapon just swapped in.
    i32 w = item_find_wielded_weapon(s);
    i32 k = item_find_secondary(s);
    if (k >= 0) {
        s->records[k].secondary = 0;
        s->records[k].worn = 1;
    }
    if (w >= 0) {
        s->records[w].worn = 0;
        s->records[w].secondary = 1;
    }
}

void item_give_list(ItemStore *s, const ItemCatalog *catalog, const char *list, const u8 limits[3], RngState *rng)
{
    // Pass one: everything but weapons, worn where it can be (the arrows
    // before the bow looks for them); pass two: the weapons.
    for (int pass = 0; pass < 2; pass++) {
        u32 weapons = 0;
        for (const char *p = list; p && *p;) {
            // atoi stops at the comma, so it reads one number of the list.
            u32 base = (u32)atoi(p);
            // An empty item gives nothing, not base 0.
            bool wanted = *p != ',' && (pass == 0 ? base >= ITEM_BASE_NUMBERED && base < GX_ITEM_TYPES
                                                   : base <= ITEM_BASE_LAST_WEAPON);
            if (wanted) {
                ItemDesc d;
                item_make(catalog, base, 1, 0, rng, &d);
                item_pick_image(catalog, &d, rng);
                if (base == ITEM_BASE_ARROWS) d.quantity = GIVEN_ARROWS;
                i32 i = item_store_add(s, &d, ITEM_LOC_CARRIED, 0, -1, 0, 0, 0);
                // The item was added as carried, so item_wear does not get to its load check. A
                // refusal because of the limits leaves it carried but not worn.
                if (i >= 0 && pass == 0) item_wear(s, catalog, (u32)i, limits, INT32_MAX);
                if (i >= 0 && pass == 1 && weapons == 0) item_wear(s, catalog, (u32)i, limits, INT32_MAX);
                if (i >= 0 && pass == 1 && weapons == 1) item_set_secondary(s, (u32)i);
                // Counts weapons added, not weapons wielded: if the limits refuse the first, the
                // second still becomes the secondary. A third is just carried.
                if (i >= 0 && pass == 1) weapons++;
            }
            const char *comma = strchr(p, ',');
            p = comma ? comma + 1 : nullptr;
        }
    }
}
