/*
 * Turns level records and base numbers into item descriptors, and answers questions about finished
 * ones: name, weight, armour rating, who may use them, which model shows them.
 * item_make_level_items reads the item records of each level object and hands their raw values to
 * item_from_spec, which picks one of several makers; these end in item_make, where material,
 * quantity and picture are drawn. The results go into the ItemStore, on the floor or inside an
 * object. Randomness comes from the caller's RngState alone, so adding, dropping or reordering a
 * draw changes what a given seed produces from there on.
 */
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/strings.h"
#include "gamedata/spells.h"
#include "world/character.h"
#include "world/items.h"

static constexpr i32 STRU_ITEM_AT = 105;
static constexpr i32 STRU_TEXT_AT = 107;
static constexpr i32 STRU_NUMBERED_AT = 115;
static constexpr i32 STRU_ITEM_HELD = 116;
static constexpr i32 NUMBERED_SPELL_POINTS = 40;
static constexpr i32 SPEC_HEAL_KIND = 14;
static constexpr i32 HEAL_NUMBER = 21;
static constexpr u32 WEAPON_BASES = 15;
static constexpr u32 EXCLUDED_WEAPON_BASE = 12;
static constexpr u32 MAGIC_KIND_PASSES = 16;
static constexpr u32 NAME_SIZE = 96;

// The pieces a class may use whatever its limits.
struct BaseMagic {
    u16 base;
    i32 magic;
};
// Base and magic number must both match. item_is_unwearing tests the same table, so a row added
// here changes its answer as well as item_can_use's.
static const BaseMagic ALWAYS_USABLE[] = {
    {0, 4012},  {3, 8011},  {7, 2017},  {14, 5016}, {24, 5010}, {25, 5011}, {26, 5012},
    {27, 5013}, {28, 5014}, {29, 5015}, {37, 3011}, {37, 3012}, {37, 3013},
};

// The bounds are inclusive, and the ends are open: a roll of 40 or less, negative ones included,
// is tier 0, and 100 or more is tier 9.
u16 item_material_tier(i32 r)
{
    if (r <= 40) return 0;
    if (r <= 65) return 1;
    if (r <= 75) return 2;
    if (r <= 85) return 3;
    if (r <= 90) return 4;
    if (r <= 95) return 5;
    if (r <= 97) return 6;
    if (r == 98) return 7;
    if (r == 99) return 8;
    return 9;
}

// Each level shifts a 1..100 draw by 8. At level 1 the roll runs from -23 to 76, so tier 3 is the
// best possible; with the bonus it reaches 96, tier 6. At level 5 it runs from 9 to 108, and draws
// of 92 and up give tier 9.
u16 item_roll_material(i32 level, u8 bonus, RngState *rng)
{
    u32 d = rng_next(rng);
    i32 roll = level * 8 - 32 + (i32)(d % 100 + 1);
    if (bonus) roll += 20;
    return item_material_tier(roll);
}

// Null stands for a missing catalog, missing tables or a base out of range; callers take it as "no
// data" and fall back to 0 or an empty result.
static const ItemType *type_of(const ItemCatalog *c, u32 base)
{
    return c && c->tables && base < GX_ITEM_TYPES ? &c->tables->item_types[base] : nullptr;
}

// Clears the whole descriptor first, so callers must set magic and number after this call. An
// unknown base becomes 0. The return value tells whether a picture was found, not whether the item
// was made; the descriptor is filled either way.
int item_make(const ItemCatalog *catalog, u32 base, i32 level, u8 bonus, RngState *rng, ItemDesc *desc)
{
    memset(desc, 0, sizeof *desc);
    if (base >= GX_ITEM_TYPES) base = 0;
    desc->base = (u16)base;
    desc->quantity = 1;
    const ItemType *t = type_of(catalog, base);
    desc->condition = desc->condition_max = t ? (i32)t->max_condition : 0;
    desc->material = item_roll_material(level, bonus, rng);
    if (base == ITEM_BASE_ARROWS) {
        u32 e = rng_next(rng);
        // Four to eight, times a factor that grows every second level: at level 5 the factor is 3,
        // giving 12 to 24 in steps of 3.
        desc->quantity = (i32)(e % 5 + 4) * (level / 2 + 1);
    }
    return item_pick_image(catalog, desc, rng);
}

static bool prefix_matches(const char *name, const char *prefix)
{
    u64 n = strlen(prefix);
    return ascii_ncasecmp(name, prefix, n) == 0;
}

// Leaves the picture empty and returns 0 when the type has no model name or the catalog lists no
// images. A weapon's picture is its model name with the first letter replaced by the sex letter,
// made without a draw or a look at the image list; other bases choose among the listed images that
// begin with sex letter and stem.
int item_pick_image(const ItemCatalog *catalog, ItemDesc *desc, RngState *rng)
{
    desc->picture[0] = 0;
    const ItemType *t = type_of(catalog, desc->base);
    if (!t || !t->model_base[0] || !catalog->image_names || catalog->image_name_count == 0) return 0;
    char sex = catalog->female ? 'f' : 'm';
    if (desc->base <= ITEM_BASE_LAST_WEAPON) {
        snprintf(desc->picture, sizeof desc->picture, "%c%s", sex, t->model_base + 1);
        return desc->picture[0] != 0;
    }
    static const char *const STEMS[4] = {"armb", "cape", "pnts", "shrt"};
    // Drawn even when the stem is fixed, so both cases use up the same number of draws here.
    u32 d = rng_next(rng);
    const char *stem = t->model_base[0] == 'x' ? STEMS[d & 3] : t->model_base;
    char prefix[16];
    snprintf(prefix, sizeof prefix, "%c%s", sex, stem);
    const char *found[ITEM_IMAGE_CANDIDATES];
    u32 count = 0;
    for (u32 i = 0; i < catalog->image_name_count && count < ITEM_IMAGE_CANDIDATES; i++) {
        const char *name = catalog->image_names[i];
        if (name && prefix_matches(name, prefix)) found[count++] = name;
    }
    if (count == 0) return 0;
    // Sorting makes the pick depend on the names and not on the catalog's order, as long as the
    // matches fit in the candidate array; past that limit, later names are not considered.
    std::sort(found, found + count, [](const char *a, const char *b) { return strcmp(a, b) < 0; });
    u32 pick = 0;
    if (count > 1) pick = rng_next(rng) % count;
    snprintf(desc->picture, sizeof desc->picture, "%s", found[pick]);
    return 1;
}

// The general table is searched first, so it wins when both tables hold the same id.
const MagicItemDef *item_find_magic(const ItemCatalog *catalog, i32 id)
{
    if (!catalog) return nullptr;
    const MagicItemDef *d = catalog->magic_general ? mgtxt_find(catalog->magic_general, id) : nullptr;
    if (!d && catalog->magic_special) d = mgtxt_find(catalog->magic_special, id);
    return d;
}

// The number keeps the sigil id even when no definition exists for it; magic is then 0, so later
// lookups find nothing to name.
static int make_sigil(const ItemCatalog *c, i32 s, i32 level, u8 bonus, RngState *rng, ItemDesc *desc)
{
    item_make(c, ITEM_BASE_SIGIL, level, bonus, rng, desc);
    desc->number = s;
    desc->magic = item_find_magic(c, s) ? s : 0;
    return 1;
}

static int make_numbered(const ItemCatalog *c, i32 m, i32 level, u8 bonus, RngState *rng, ItemDesc *desc)
{
    item_make(c, ITEM_BASE_NUMBERED, level, bonus, rng, desc);
    desc->number = m == SPEC_HEAL_KIND ? HEAL_NUMBER : m;
    return 1;
}

// Draws again when the remainder is 12, which leaves the other bases from 0 to 14 equally likely
// instead of favouring a neighbour. The number of draws used therefore varies.
static u32 draw_weapon_base(RngState *rng)
{
    u32 e;
    do e = rng_next(rng);
    while (e % WEAPON_BASES == EXCLUDED_WEAPON_BASE);
    return e % WEAPON_BASES;
}

// The base a definition stands for when the level's item record leaves it
// to the definition; *def follows a kind-3 definition to the one finally used.
static u32 base_by_definition(const ItemCatalog *c, const MagicItemDef **def, RngState *rng)
{
    // A kind-3 definition is swapped for a random one, which may be kind 3 again or even the same
    // one. The pass limit ends such a chain, with ITEM_BASE_MAGIC as the result.
    for (u32 pass = 0; pass < MAGIC_KIND_PASSES; pass++) {
        i32 kind = (*def)->item;
        if (kind == 1) return draw_weapon_base(rng);
        if (kind == 0) return ITEM_BASE_MAGIC;
        if (kind != 3) return rng_next(rng) % 2 == 0 ? draw_weapon_base(rng) : ITEM_BASE_MAGIC;
        // The special table serves only when the general one is missing or empty; the two are not
        // mixed. A table with a single definition costs no draw.
        const MagicItemDefs *table = c->magic_general && c->magic_general->count ? c->magic_general
                                     : c->magic_special && c->magic_special->count ? c->magic_special
                                                                                   : nullptr;
        if (!table) return ITEM_BASE_MAGIC;
        u32 pick = table->count > 1 ? rng_next(rng) % table->count : 0;
        *def = &table->defs[pick];
    }
    return ITEM_BASE_MAGIC;
}

// Makes a plain item when no magic is named, else one that carries the definition. Returns 0 with
// a warning, before desc is touched, when the base or the magic id is unknown.
static int make_with_magic(const ItemCatalog *c, i32 b, i32 m, i32 level, u8 bonus, RngState *rng, ItemDesc *desc)
{
    if (m == ITEM_SPEC_NONE) {
        if (b < 0 || b >= (i32)GX_ITEM_TYPES) {
            log_message(LOG_WARN, "items: unknown base item %d", b);
            return 0;
        }
        item_make(c, (u32)b, level, bonus, rng, desc);
        return 1;
    }
    const MagicItemDef *def = item_find_magic(c, m);
    if (!def) {
        log_message(LOG_WARN, "items: unknown magic item %d on base %d", m, b);
        return 0;
    }
    u32 base;
    if (b == ITEM_SPEC_NONE) {
        base = base_by_definition(c, &def, rng);
    } else if (b < 0 || b >= (i32)GX_ITEM_TYPES) {
        log_message(LOG_WARN, "items: unknown base item %d", b);
        return 0;
    } else {
        base = (u32)b;
    }
    item_make(c, base, level, bonus, rng, desc);
    // Taken from def, not from m: base_by_definition may have moved def on to another definition,
    // and base and magic must belong together.
    desc->magic = def->id;
    return 1;
}

static bool is_sigil_id(i32 m)
{
    return m >= ITEM_SIGIL_FIRST && m <= ITEM_SIGIL_LAST;
}

// The layout of spec depends on kind: kind 1 has the magic number in spec[0] and the base in
// spec[1], the others have the base in spec[0] and the magic number in spec[3]. Sigil ids are
// tested first and so override whatever base is given. On 0 the descriptor is left zeroed.
int item_from_spec(const ItemCatalog *c, u32 kind, const u32 spec[4], i32 level, u8 bonus, RngState *rng,
                   ItemDesc *desc)
{
    memset(desc, 0, sizeof *desc);
    if (kind == 1) {
        i32 m = (i32)spec[0], b = (i32)spec[1];
        if (is_sigil_id(m)) return make_sigil(c, m, level, bonus, rng, desc);
        if (b == ITEM_BASE_PLAIN) {
            item_make(c, ITEM_BASE_PLAIN, level, bonus, rng, desc);
            return 1;
        }
        // The spell points number makes a numbered item whatever the base, apart from the plain
        // base handled just above.
        if (b != ITEM_BASE_NUMBERED && m != NUMBERED_SPELL_POINTS) return make_with_magic(c, b, m, level, bonus, rng, desc);
        return make_numbered(c, m, level, bonus, rng, desc);
    }
    i32 b = (i32)spec[0], m = (i32)spec[3];
    if (is_sigil_id(m)) return make_sigil(c, m, level, bonus, rng, desc);
    if (m == NUMBERED_SPELL_POINTS || b == ITEM_BASE_NUMBERED) return make_numbered(c, m, level, bonus, rng, desc);
    if (b == ITEM_BASE_BOOK || b == ITEM_BASE_TEXT) {
        item_make(c, (u32)b, level, bonus, rng, desc);
        // For these two bases the fourth value is the item's number, not a magic id, so it must
        // not reach the lookup in make_with_magic.
        desc->number = m;
        return 1;
    }
    return make_with_magic(c, b, m, level, bonus, rng, desc);
}

// Stops at the first object whose logic fails to parse or the first item the store refuses, and
// returns that status; items added before then stay in the store. A record that makes no item is
// skipped and is not an error.
Status item_make_level_items(ItemStore *store, const LevelFile *level, const ItemCatalog *catalog, i32 level_number,
                             u8 bonus, i32 cell_size, RngState *rng)
{
    store->grid_cell_size = cell_size;
    Arena scratch;
    arena_init(&scratch, 0);
    Status result = STATUS_OK;
    for (u32 o = 0; o < level->object_count && result == STATUS_OK; o++) {
        ArenaMark mark;
        // Parsed logic lives in the scratch arena for one object only; releasing to this mark lets
        // the next object reuse the memory.
        arena_mark(&mark, &scratch);
        ObjectLogic logic{};
        Status st = kv6_parse_logic(&level->objects[o].raw, &scratch, &logic);
        if (st != STATUS_OK) {
            result = st;
            break;
        }
        const i32 *p = level->objects[o].pos;
        f32 x = (f32)p[0], y = (f32)p[1], z = (f32)p[2];
        for (u32 r = 0; r < logic.stru_count; r++) {
            const LogicRecord *rec = &logic.stru[r];
            u32 spec[4] = {0, 0, 0, 0};
            u32 kind = 0;
            if (rec->id == STRU_ITEM_AT || rec->id == STRU_ITEM_HELD) {
                for (u32 k = 0; k < 4; k++) spec[k] = (u32)kv6_rawd_int(rec, k);
                kind = rec->id == STRU_ITEM_HELD;
            } else if (rec->id == STRU_TEXT_AT || rec->id == STRU_NUMBERED_AT) {
                spec[0] = rec->id == STRU_TEXT_AT ? ITEM_BASE_TEXT : ITEM_BASE_NUMBERED;
                // These records carry a single value. Placing it in spec[3] with kind 0 sends it
                // down item_from_spec's second layout, where it becomes the item's number.
                spec[3] = (u32)kv6_rawd_int(rec, 0);
            } else {
                continue;
            }
            ItemDesc desc;
            if (!item_from_spec(catalog, kind, spec, level_number, bonus, rng, &desc)) continue;
            // A held item belongs to object o itself; a floor item is filed under the grid cell of
            // the object's x and z, with o passed along as well.
            i32 added = kind == 1 ? item_store_add(store, &desc, ITEM_LOC_OBJECT, o, -1, x, y, z)
                                  : item_store_add(store, &desc, ITEM_LOC_FLOOR, item_grid_cell(cell_size, x, z),
                                                   (i32)o, x, y, z);
            if (added < 0) {
                result = STATUS_OUT_OF_MEMORY;
                break;
            }
        }
        arena_release(&scratch, &mark);
    }
    arena_free(&scratch);
    if (result != STATUS_OK) return result;
    // The holders follow the level's logic alone, not which items could be
    // made, so a level made now and the same level loaded from a save (its
    // items taken or not) agree on them.
    return item_store_list_holders(store, level);
}

static bool has_material_name(u16 base)
{
    return base <= ITEM_BASE_LAST_WEAPON || base == ITEM_BASE_ARROWS ||
           (base >= ITEM_BASE_ARMOUR_FIRST && base <= ITEM_BASE_ARMOUR_LAST);
}

// Joins material, type name and magic name with spaces, leaving out what is missing, and adds the
// count for arrows. The text is cut to fit size, terminator included; the return value is the
// length without it. A size of 0 writes nothing.
u32 item_display_name(const ItemCatalog *c, const ItemDesc *desc, char *buffer, u32 size)
{
    if (size == 0) return 0;
    char text[NAME_SIZE * 2] = "";
    u32 n = 0;
    auto append = [&](const char *part) {
        if (!part || !part[0]) return;
        n += (u32)snprintf(text + n, sizeof text - n, n ? " %s" : "%s", part);
        // snprintf returns the length it wanted, not what it wrote. Without this clamp, sizeof
        // text - n would wrap round on the next part and allow a write past the end.
        if (n >= sizeof text) n = sizeof text - 1;
    };
    const ItemType *t = type_of(c, desc->base);
    if (t && has_material_name(desc->base)) append(c->tables->material_names[desc->material % GX_MATERIALS]);
    if (t) append(t->name);
    if (desc->magic) {
        const MagicItemDef *def = item_find_magic(c, desc->magic);
        if (def) append(def->name);
    }
    u32 len = std::min(n, size - 1);
    memcpy(buffer, text, len);
    buffer[len] = 0;
    if (desc->base == ITEM_BASE_ARROWS && size - len >= 2) {
        char q[24];
        snprintf(q, sizeof q, " (%d)", desc->quantity);
        u32 room = size - 1 - len;
        u32 ql = std::min((u32)strlen(q), room);
        memcpy(buffer + len, q, ql);
        len += ql;
        buffer[len] = 0;
    }
    return len;
}

// Arrows weigh by the bundle and ignore the type's weight: 1 arrow gives 1, 12 give 7.
i32 item_weight(const ItemCatalog *c, const ItemDesc *desc)
{
    if (desc->base == ITEM_BASE_ARROWS) return desc->quantity / 2 + 1;
    const ItemType *t = type_of(c, desc->base);
    return t ? (i32)t->weight : 0;
}

u32 item_weapon_kind(const ItemDesc *desc)
{
    return desc->base <= ITEM_BASE_LAST_WEAPON ? desc->base : GX_WEAPON_KINDS - 1;
}

i32 item_armor_rating(const ItemDesc *desc)
{
    // The 8th character of the worn image counts the piece's own points;
    // read unsigned, so a high byte never turns the count negative first.
    i32 v = ((i32)(u8)desc->picture[7] - '0') % 4;
    i32 m = desc->material;
    // Materials 0 to 2 count -1 to 1, and from there each two tiers add one: 3 and 4 give 1, 5 and
    // 6 give 2, 9 gives 4. Material 5 with a '3' in the picture rates 2 + 3 + 1 = 6. An empty
    // picture adds 0, as -48 % 4 is 0.
    i32 t = m <= 2 ? m - 1 : (m - 1) / 2;
    return std::max(1, t + v + 1);
}

// limits[0] is a mask of refused weapon groups, limits[1] the heaviest armour class allowed, with
// 0 for none, and limits[2] the highest material tier. Bases that are neither weapon nor armour
// pass without a check.
bool item_can_use(const ItemCatalog *c, const ItemDesc *desc, const u8 limits[3])
{
    for (const BaseMagic &a : ALWAYS_USABLE)
        if (a.base == desc->base && a.magic == desc->magic) return true;
    if (desc->base <= ITEM_BASE_LAST_WEAPON) {
        // A skill outside the groups below, or the -1 of missing tables, leaves bit at 0; the mask
        // then refuses nothing and the material limit alone decides.
        i32 skill = c && c->tables ? c->tables->weapon_kinds[item_weapon_kind(desc)].skill : -1;
        u8 bit = 0;
        if (skill == SKILL_SHORT_BLADE || skill == SKILL_HAND_TO_HAND) bit = 1;
        else if (skill == SKILL_LONG_BLADE) bit = 2;
        else if (skill == SKILL_AXE) bit = 8;
        else if (skill == SKILL_BLUNT_WEAPON) bit = 4;
        else if (skill == SKILL_MISSILE) bit = 16;
        if (limits[0] & bit) return false;
        return desc->material <= limits[2];
    }
    if (desc->base >= ITEM_BASE_ARMOUR_FIRST && desc->base <= ITEM_BASE_ARMOUR_LAST) {
        // Ratings 2 and 3 are class 1, 4 and 5 class 2, 6 and up class 3. A rating of 1 is class
        // 0, which is why limits[1] needs its own test against 0.
        i32 cls = std::min(3, item_armor_rating(desc) / 2);
        return limits[1] != 0 && limits[1] >= cls && desc->material <= limits[2];
    }
    return true;
}

bool item_base_is(const u16 *base, u16 value)
{
    return *base == value;
}

bool item_is_container(const ItemCatalog *c, const ItemDesc *desc)
{
    const ItemType *t = type_of(c, desc->base);
    return t && t->flag;
}

bool item_is_unwearing(const ItemDesc *desc)
{
    for (const BaseMagic &a : ALWAYS_USABLE)
        if (a.base == desc->base && a.magic == desc->magic) return true;
    return false;
}

// Object numbers start at first: one per model slot, then the lettered sigils, so a name starting
// "sigilc" gives first + GX_ITEM_MODELS + 2. Returns -1 when there is no model to show, when first
// is negative or when the tables are missing.
i32 item_model_object(const ItemCatalog *c, const ItemDesc *desc, i32 first)
{
    if (first < 0 || !c || !c->tables) return -1;
    char name[GX_NAME_SLOT];
    gx_item_model_name(c->tables, desc->base, desc->number, name);
    if (ascii_ncasecmp(name, "sigil", 5) == 0 && name[5] >= 'a' && name[5] <= 'z')
        return first + (i32)GX_ITEM_MODELS + (name[5] - 'a');
    const ItemType *t = type_of(c, desc->base);
    if (name[0] && t && t->model_slot < GX_ITEM_MODELS) return first + t->model_slot;
    return -1;
}
