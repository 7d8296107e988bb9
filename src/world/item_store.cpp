/*
 * Keeps items in one array of records, where an item's index is its identity and an item in a bag
 * stores the bag's index. Used-up and merged items stay in the array as ITEM_LOC_NOWHERE, so other
 * indexes hold until a split drops them and renumbers the rest. Questions about place walk the
 * container links outward, and item_move makes those walks to rule out loops and overload before
 * it writes a record. item_store_split_level parts the player's items from the level's, and
 * item_store_merge appends a kept store again.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "world/items.h"

static constexpr u32 STORE_FIRST_CAPACITY = 256;
static constexpr i32 STRU_ITEM_HELD = 116;
// Weights are in half units, so one point of strength carries two whole units.
static constexpr i32 CARRY_PER_STRENGTH = 4;
// Below 2^31, so a coordinate that passes the test fits an i32.
static constexpr f32 ITEM_GRID_COORD_LIMIT = 2.0e9f;

// Cells are numbered column by column, with the world origin in column 32, row 32. With c = 100, x
// = 250 gives column 34 and z = -150 gives row 31, so the cell is 31 + 34 * 64 = 2207.
u32 item_grid_cell(i32 c, f32 x, f32 z)
{
    // Beyond any grid (or not a number): the casts below are then defined.
    if (c <= 0 || !(std::fabs(x) < ITEM_GRID_COORD_LIMIT) || !(std::fabs(z) < ITEM_GRID_COORD_LIMIT))
        return ITEM_GRID_OUTSIDE;
    // Cast and division both round toward zero, so x = -99 and x = 99 share column 32 when c is
    // 100.
    i64 column = (i64)(i32)x / c + (i64)ITEM_GRID_SIDE / 2;
    i64 row = (i64)(i32)z / c + (i64)ITEM_GRID_SIDE / 2;
    if (column < 0 || column >= ITEM_GRID_SIDE || row < 0 || row >= ITEM_GRID_SIDE) return ITEM_GRID_OUTSIDE;
    return (u32)(row + column * ITEM_GRID_SIDE);
}

// Grows by doubling from 256, so a wish for 300 records gives room for 512. Growing can move the
// array: a pointer to a record does not outlive a call that adds one, while an index does.
static bool store_reserve(ItemStore *s, u32 wanted)
{
    if (wanted <= s->capacity) return true;
    u32 cap = s->capacity ? s->capacity : STORE_FIRST_CAPACITY;
    while (cap < wanted) {
        // Stops before the doubled capacity could pass 0x7FFFFFFF, which also keeps indexes within
        // the i32 that item_store_add returns.
        if (cap > 0x7FFFFFFFu / 2) return false;
        cap *= 2;
    }
    // The result goes into a local first, because a failed realloc leaves the old block valid and
    // the store must still own it.
    ItemRecord *r = (ItemRecord *)realloc(s->records, (u64)cap * sizeof(ItemRecord));
    if (!r) return false;
    s->records = r;
    s->capacity = cap;
    return true;
}

// desc must not point into this store's own records, since the reserve may move them before the
// copy is made. Nothing is merged here, even for items that stack.
i32 item_store_add(ItemStore *s, const ItemDesc *desc, ItemLocationKind kind, u32 value, i32 level_object, f32 x,
                   f32 y, f32 z)
{
    if (s->count >= 0x7FFFFFFFu || !store_reserve(s, s->count + 1)) return -1;
    ItemRecord *r = &s->records[s->count];
    // New room from realloc holds garbage; clearing it also starts the item neither worn nor
    // secondary.
    memset(r, 0, sizeof *r);
    r->desc = *desc;
    r->location_kind = kind;
    r->location_value = value;
    r->level_object = level_object;
    r->x = x;
    r->y = y;
    r->z = z;
    r->serial = s->next_serial++;
    return (i32)s->count++;
}

// Clearing the struct makes a second free harmless and leaves an empty store ready for use, but
// serials and the grid cell size start from zero again.
void item_store_free(ItemStore *s)
{
    free(s->records);
    free(s->holders);
    memset(s, 0, sizeof *s);
}

Status item_store_list_holders(ItemStore *s, const LevelFile *level)
{
    // The extra element keeps the request above zero bytes, so a null result means out of memory
    // even for a level without objects.
    u32 *list = (u32 *)malloc(((u64)level->object_count + 1) * sizeof(u32));
    if (!list) return STATUS_OUT_OF_MEMORY;
    u32 n = 0;
    Arena scratch;
    arena_init(&scratch, 0);
    Status st = STATUS_OK;
    for (u32 o = 0; o < level->object_count; o++) {
        ArenaMark mark;
        // Each object's parsed logic is released before the next one, so the scratch memory does
        // not grow with the number of objects.
        arena_mark(&mark, &scratch);
        ObjectLogic logic{};
        st = kv6_parse_logic(&level->objects[o].raw, &scratch, &logic);
        if (st != STATUS_OK) break;
        if (kv6_find_stru(&logic, STRU_ITEM_HELD)) list[n++] = o;
        arena_release(&scratch, &mark);
    }
    arena_free(&scratch);
    if (st != STATUS_OK) {
        free(list);
        return st;
    }
    // Object order is ascending already.
    free(s->holders);
    // The old list is replaced once the whole level has parsed; after an error the store still has
    // its former holders.
    s->holders = list;
    s->holder_count = n;
    return STATUS_OK;
}

bool item_store_is_holder(const ItemStore *s, u32 object)
{
    // The binary search needs the ascending order that item_store_list_holders and
    // item_store_merge both keep.
    return s->holders && std::binary_search(s->holders, s->holders + s->holder_count, object);
}

// An arrow stack in a pouch in a carried bag takes two steps outward and ends at ITEM_LOC_CARRIED,
// so it counts as the player's. A link past the end of the records gives nowhere and false.
bool item_location_resolve(const ItemStore *s, u32 item, ItemLocationKind *kind, u32 *value)
{
    *kind = ITEM_LOC_NOWHERE;
    *value = 0;
    if (item >= s->count) return false;
    u32 at = item;
    // Each step goes one container out; more steps than records means a loop.
    for (u32 steps = 0; steps <= s->count; steps++) {
        const ItemRecord *r = &s->records[at];
        if (r->location_kind != ITEM_LOC_ITEM) {
            *kind = r->location_kind;
            *value = r->location_value;
            return r->location_kind == ITEM_LOC_CARRIED;
        }
        if (r->location_value >= s->count) return false;
        at = r->location_value;
    }
    return false;
}

// Whether `item` lies inside `container` at any depth (bounded: a loop of
// containers that never reaches it ends the walk).
static bool is_inside(const ItemStore *s, u32 item, u32 container)
{
    u32 at = item;
    for (u32 steps = 0; steps <= s->count; steps++) {
        const ItemRecord *r = &s->records[at];
        // The caller has to pass a valid item index; the container links are checked here before
        // they are followed.
        if (r->location_kind != ITEM_LOC_ITEM || r->location_value >= s->count) return false;
        at = r->location_value;
        if (at == container) return true;
    }
    return false;
}

i32 item_find_on_object(const ItemStore *s, i32 object)
{
    // A level_object of -1 means none, so without this test a search for -1 would match any floor
    // item that has none.
    if (object < 0) return -1;
    for (u32 i = 0; i < s->count; i++)
        if (s->records[i].location_kind == ITEM_LOC_FLOOR && s->records[i].level_object == object) return (i32)i;
    return -1;
}

// Compares the direct location alone: an item in a carried bag is at ITEM_LOC_ITEM and does not
// match ITEM_LOC_CARRIED. The value is ignored for carried items.
static bool at_location(const ItemRecord *r, ItemLocationKind kind, u32 value)
{
    if (r->location_kind != kind) return false;
    return kind == ITEM_LOC_CARRIED || r->location_value == value;
}

u32 item_list_at(const ItemStore *s, ItemLocationKind kind, u32 value, u32 *out, u32 max)
{
    u32 total = 0, n = 0;
    for (u32 i = 0; i < s->count; i++) {
        if (!at_location(&s->records[i], kind, value)) continue;
        total++;
        // Past max the items are still counted, so a total above max tells the caller that the
        // list was cut. The cut goes by index, before the sort by serial.
        if (n < max) out[n++] = i;
    }
    // Records are appended with rising serials, but a merged kept store
    // brings older ones after newer: order by serial.
    std::sort(out, out + n, [s](u32 a, u32 b) { return s->records[a].serial < s->records[b].serial; });
    return total;
}

// Estimates the length without a square root, first on the ground and then with the height. For dx
// = 3, dz = 4, dy = 12 the ground part is 4 + 1.5 = 5.5 and the result 12 + 1.375 = 13.375, where
// the exact length is 13.
f32 item_distance_approx(f32 dx, f32 dy, f32 dz)
{
    f32 a = std::fabs(dx), b = std::fabs(dz), c = std::fabs(dy);
    f32 h = std::max(a, b) + std::min(a, b) / 2.0f;
    return std::max(h, c) + std::min(h, c) / 4.0f;
}

i32 item_contents_weight(const ItemStore *s, const ItemCatalog *catalog, u32 item)
{
    if (item >= s->count) return 0;
    i32 w = item_weight(catalog, &s->records[item].desc);
    // is_inside looks at any depth, so things in a bag within this bag count too. Skipping the
    // item itself stops a loop of containers from counting it twice.
    for (u32 i = 0; i < s->count; i++)
        if (i != item && is_inside(s, i, item)) w += item_weight(catalog, &s->records[i].desc);
    return w;
}

i32 item_carried_weight(const ItemStore *s, const ItemCatalog *catalog)
{
    i32 w = 0;
    ItemLocationKind k;
    u32 v;
    for (u32 i = 0; i < s->count; i++)
        if (item_location_resolve(s, i, &k, &v)) w += item_weight(catalog, &s->records[i].desc);
    return w;
}

// Arrows need the same material and magic, numbered items the same number; other bases do not
// stack.
static bool stacks_with(const ItemDesc *a, const ItemDesc *b)
{
    if (a->base != b->base) return false;
    if (a->base == ITEM_BASE_ARROWS) return a->material == b->material && a->magic == b->magic;
    if (a->base == ITEM_BASE_NUMBERED) return a->number == b->number;
    return false;
}

// The checks come before the first write, so a refused move leaves the store unchanged. After
// ITEM_MOVE_MERGED the index passed in is a nowhere record and the quantity is on another one.
i32 item_move(ItemStore *s, const ItemCatalog *catalog, u32 item, ItemLocationKind kind, u32 value,
              const f32 *position, i32 strength)
{
    if (item >= s->count || kind == ITEM_LOC_NOWHERE || kind > ITEM_LOC_MONSTER) return ITEM_MOVE_INVALID;
    ItemRecord *r = &s->records[item];
    if (r->location_kind == ITEM_LOC_NOWHERE) return ITEM_MOVE_INVALID;
    if (kind == ITEM_LOC_ITEM) {
        // The last test refuses to put a bag into something it already contains, which would close
        // a loop and cut both off from any real place.
        if (value >= s->count || value == item || !item_is_container(catalog, &s->records[value].desc) ||
            s->records[value].location_kind == ITEM_LOC_NOWHERE || is_inside(s, value, item))
            return ITEM_MOVE_INVALID;
    }
    ItemLocationKind k;
    u32 v;
    bool target_carried = kind == ITEM_LOC_CARRIED || (kind == ITEM_LOC_ITEM && item_location_resolve(s, value, &k, &v));
    // Load is checked just when the item comes to the player from elsewhere; a shift between hand
    // and bag adds no weight. With strength 10 a load of 40 passes and 41 is refused.
    if (target_carried && !item_location_resolve(s, item, &k, &v)) {
        i64 load = (i64)item_carried_weight(s, catalog) + item_contents_weight(s, catalog, item);
        // The product is taken in 64 bits because a strength near INT32_MAX would overflow an i32.
        if (load > (i64)CARRY_PER_STRENGTH * strength) return ITEM_MOVE_TOO_HEAVY;
    }
    if (kind == ITEM_LOC_FLOOR) {
        if (position) {
            r->x = position[0];
            r->y = position[1];
            r->z = position[2];
        }
        // The caller's value is ignored for the floor. The cell has to be worked out before the
        // stack search below, which compares it to find a pile in the same cell.
        value = item_grid_cell(s->grid_cell_size, r->x, r->z);
        // Once moved, the item no longer answers for the level object it was placed as, so
        // item_find_on_object stops finding it.
        r->level_object = -1;
    }
    if (r->desc.base == ITEM_BASE_ARROWS || r->desc.base == ITEM_BASE_NUMBERED) {
        for (u32 i = 0; i < s->count; i++) {
            ItemRecord *o = &s->records[i];
            if (i == item || !at_location(o, kind, value) || !stacks_with(&o->desc, &r->desc)) continue;
            o->desc.quantity += r->desc.quantity;
            // The emptied record is kept as nowhere instead of being removed, so that the indexes
            // in container links stay right.
            r->location_kind = ITEM_LOC_NOWHERE;
            r->location_value = 0;
            r->worn = r->secondary = 0;
            return ITEM_MOVE_MERGED;
        }
    }
    // Any move takes a worn piece off: the doll is the one place it is worn.
    r->location_kind = kind;
    r->location_value = value;
    r->worn = r->secondary = 0;
    return ITEM_MOVE_MOVED;
}

// Keeps the records `keep` selects, in order, into `out` (cleared first),
// remapping container links; links to a dropped record go nowhere.
static Status store_select(const ItemStore *s, const bool *keep, ItemStore *out)
{
    // Maps old index to new. Keeping records 0, 2 and 3 of four gives 0, UINT32_MAX, 1, 2, so a
    // link to container 2 becomes 1. The map is filled before any record is copied, as a container
    // may come after its contents.
    u32 *map = (u32 *)malloc(((u64)s->count + 1) * sizeof(u32));
    if (!map) return STATUS_OUT_OF_MEMORY;
    u32 n = 0;
    for (u32 i = 0; i < s->count; i++) map[i] = keep[i] ? n++ : UINT32_MAX;
    ItemStore t{};
    // Items added later to either part of a split go on from the same serial, so they sort after
    // the ones already there.
    t.next_serial = s->next_serial;
    t.grid_cell_size = s->grid_cell_size;
    if (n && !store_reserve(&t, n)) {
        free(map);
        return STATUS_OUT_OF_MEMORY;
    }
    for (u32 i = 0; i < s->count; i++) {
        if (!keep[i]) continue;
        ItemRecord r = s->records[i];
        if (r.location_kind == ITEM_LOC_ITEM) {
            u32 to = r.location_value < s->count ? map[r.location_value] : UINT32_MAX;
            if (to == UINT32_MAX) r.location_kind = ITEM_LOC_NOWHERE, r.location_value = 0;
            else r.location_value = to;
        }
        t.records[t.count++] = r;
    }
    free(map);
    *out = t;
    return STATUS_OK;
}

// Both new stores are built in full before s or kept is touched, so a failed allocation changes
// neither. Records that are nowhere go into neither part, and the others get new indexes, so an
// index held from before the call is stale.
static Status split(ItemStore *s, ItemStore *kept)
{
    bool *mine = (bool *)malloc((u64)s->count + 1);
    bool *level = (bool *)malloc((u64)s->count + 1);
    Status st = mine && level ? STATUS_OK : STATUS_OUT_OF_MEMORY;
    ItemStore a{}, b{};
    if (st == STATUS_OK) {
        ItemLocationKind k;
        u32 v;
        for (u32 i = 0; i < s->count; i++) {
            // Goes by the outermost container, so a carried bag and its contents stay together.
            mine[i] = item_location_resolve(s, i, &k, &v);
            level[i] = !mine[i] && s->records[i].location_kind != ITEM_LOC_NOWHERE;
        }
        st = store_select(s, mine, &a);
        if (st == STATUS_OK && kept) st = store_select(s, level, &b);
    }
    free(mine);
    free(level);
    if (st != STATUS_OK) {
        item_store_free(&a);
        item_store_free(&b);
        return st;
    }
    if (kept) {
        // Frees what kept held before, so it must be a valid store, a zeroed one included, and not
        // s itself.
        item_store_free(kept);
        *kept = b;
        // The holder list changes owner here; the assignment to s below leaves it with a null
        // list, so it is not freed twice.
        kept->holders = s->holders;
        kept->holder_count = s->holder_count;
    } else {
        free(s->holders);
    }
    free(s->records);
    *s = a;
    return STATUS_OK;
}

Status item_store_keep_carried(ItemStore *s)
{
    return split(s, nullptr);
}

Status item_store_split_level(ItemStore *s, ItemStore *kept)
{
    return split(s, kept);
}

// Records of s keep their indexes and the kept ones follow. With 5 records in s, kept record 2
// becomes 7 and a link to kept container 0 becomes 5.
Status item_store_merge(ItemStore *s, const ItemStore *kept)
{
    u64 total = (u64)s->count + kept->count;
    u64 holders = (u64)s->holder_count + kept->holder_count;
    // Both allocations come before the first record is added; if the second fails, s has at most
    // gained spare capacity.
    if (total >= 0x7FFFFFFFu || !store_reserve(s, (u32)total)) return STATUS_OUT_OF_MEMORY;
    u32 *list = (u32 *)malloc((holders + 1) * sizeof(u32));
    if (!list) return STATUS_OUT_OF_MEMORY;
    u32 base = s->count;
    for (u32 i = 0; i < kept->count; i++) {
        ItemRecord r = kept->records[i];
        if (r.location_kind == ITEM_LOC_ITEM) {
            if (r.location_value < kept->count) r.location_value += base;
            else r.location_kind = ITEM_LOC_NOWHERE, r.location_value = 0;
        }
        s->records[s->count++] = r;
    }
    u32 n = 0;
    for (u32 i = 0; i < s->holder_count; i++) list[n++] = s->holders[i];
    for (u32 i = 0; i < kept->holder_count; i++) list[n++] = kept->holders[i];
    std::sort(list, list + n);
    // An object listed by both stores appears once; unique drops equal neighbours, so it needs the
    // sort first.
    n = (u32)(std::unique(list, list + n) - list);
    free(s->holders);
    s->holders = list;
    s->holder_count = n;
    // The larger counter keeps new serials above those of both stores.
    s->next_serial = std::max(s->next_serial, kept->next_serial);
    s->grid_cell_size = kept->grid_cell_size;
    return STATUS_OK;
}

// The records become nowhere but keep their places in the array. item_move refuses them from then
// on, and the next split drops them.
void item_store_drop_monster_links(ItemStore *s)
{
    for (u32 i = 0; i < s->count; i++) {
        if (s->records[i].location_kind != ITEM_LOC_MONSTER) continue;
        s->records[i].location_kind = ITEM_LOC_NOWHERE;
        s->records[i].location_value = 0;
    }
}
