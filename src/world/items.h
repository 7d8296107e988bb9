// Items: what an item is (ItemDesc, made by the item_make family from the
// game's item tables and magic-item definitions) and where it is (the
// ItemStore of ItemRecords, with the moves, stacks, containers and worn
// pieces between places). The store owns its records on the heap; the
// catalog's tables belong to the caller. No SDL, screens or game record here:
// a refused move is a result code the caller turns into a message.
#pragma once

#include "core/arena.h"
#include "core/rng.h"
#include "core/status.h"
#include "gamedata/item_tables.h"
#include "gamedata/kv6.h"
#include "gamedata/mgtxt.h"

// What the item code needs of the game's tables; kept in the game record.
// A null tables pointer means there are no items.
struct ItemCatalog {
    const ItemTables *tables;
    const MagicItemDefs *magic_general;
    const MagicItemDefs *magic_special;
    char **image_names;  // KVI.KVA's entry names without extension
    u32 image_name_count;
    u8 female;
};

// Bases with a fixed role in the rules.
constexpr u16 ITEM_BASE_LAST_WEAPON = 14;
constexpr u16 ITEM_BASE_NUMBERED = 15;  // potions and the like: the kind is in `number`
constexpr u16 ITEM_BASE_MAGIC = 19;     // magic items whose definition names no weapon
constexpr u16 ITEM_BASE_BOOK = 21;
constexpr u16 ITEM_BASE_ARROWS = 22;
constexpr u16 ITEM_BASE_PLAIN = 23;
constexpr u16 ITEM_BASE_HELMET = 24;
constexpr u16 ITEM_BASE_ARMOUR_FIRST = 24;
constexpr u16 ITEM_BASE_ARMOUR_LAST = 29;
constexpr u16 ITEM_BASE_SIGIL = 31;
constexpr u16 ITEM_BASE_TEXT = 32;
constexpr u16 ITEM_BASE_BOW_FIRST = 8;
constexpr u16 ITEM_BASE_BOW_LAST = 10;
constexpr i32 ITEM_SPEC_NONE = 10000;  // a level item record's "no magic" or "base by the definition"
constexpr i32 ITEM_SIGIL_FIRST = 9001;
constexpr i32 ITEM_SIGIL_LAST = 9052;
constexpr u32 ITEM_PICTURE_SIZE = 10;
constexpr u32 ITEM_IMAGE_CANDIDATES = 64;
constexpr u32 ITEM_GRID_SIDE = 64;
constexpr u32 ITEM_GRID_OUTSIDE = ITEM_GRID_SIDE * ITEM_GRID_SIDE;  // 4096
constexpr u32 ITEM_ARMOUR_SLOTS = 6;
constexpr u32 ITEM_SIGIL_MODELS = 26;
constexpr u32 ITEM_MODEL_COUNT = GX_ITEM_MODELS + ITEM_SIGIL_MODELS;  // 66

// One item: the fields are the saved game's [item] keys.
struct ItemDesc {
    u16 base;      // item type 0..42
    u16 material;  // tier 0..9
    i32 magic;     // magic-item definition id, 0 none
    i32 number;    // base 15: kind; 21, 32: text number; 31: sigil id
    i32 quantity;
    i32 condition;
    i32 condition_max;
    char picture[ITEM_PICTURE_SIZE];  // worn image name, "" none
};

typedef u32 ItemLocationKind;
enum : ItemLocationKind {
    ITEM_LOC_NOWHERE = 0,
    ITEM_LOC_FLOOR = 1,    // value: grid cell (ITEM_GRID_OUTSIDE outside the grid)
    ITEM_LOC_OBJECT = 2,   // value: level object index
    ITEM_LOC_ITEM = 3,     // value: container item index
    ITEM_LOC_CARRIED = 4,
    ITEM_LOC_MONSTER = 5,  // value: monster index
};

struct ItemRecord {
    ItemDesc desc;
    ItemLocationKind location_kind;
    u32 location_value;
    u8 worn;
    u8 secondary;       // the secondary weapon
    i32 level_object;   // the level object the item was placed as, -1 none
    f32 x, y, z;
    u32 serial;         // creation order
};

struct ItemStore {
    ItemRecord *records;
    u32 count, capacity;
    u32 next_serial;
    i32 grid_cell_size;
    u32 *holders;  // sorted level objects that hold items
    u32 holder_count;
};

// Results of item_move.
enum : i32 {
    ITEM_MOVE_MOVED = 0,
    ITEM_MOVE_MERGED = 1,
    ITEM_MOVE_TOO_HEAVY = 2,
    ITEM_MOVE_INVALID = 4,
};

// Results of item_wear and item_set_secondary.
enum : i32 {
    ITEM_WEAR_OK = 0,
    ITEM_WEAR_NOT_ALLOWED = 1,
    ITEM_WEAR_TOO_HEAVY = 2,
    ITEM_WEAR_NO_ARROWS = 3,
    ITEM_WEAR_INVALID = 4,
};

// ---- item_make.cpp: making items and what they are

// Tier of a material roll.
u16 item_material_tier(i32 roll);
// The material roll of item_make alone (one draw).
u16 item_roll_material(i32 level, u8 bonus, RngState *rng);
// A new plain item of a base (above 42: base 0) at a level; returns what
// item_pick_image returns.
int item_make(const ItemCatalog *catalog, u32 base, i32 level, u8 bonus, RngState *rng, ItemDesc *desc);
// Chooses the worn image; 1 when a picture was set.
int item_pick_image(const ItemCatalog *catalog, ItemDesc *desc, RngState *rng);
// An item from a level object's spec (kind 1: the object holds it; 0: it
// lies at the object). 1 made, 0 not (a warning was logged).
int item_from_spec(const ItemCatalog *catalog, u32 kind, const u32 spec[4], i32 level, u8 bonus, RngState *rng,
                   ItemDesc *desc);
// Adds the items of every level object to the store and rebuilds its
// holder list from the objects that received held items.
Status item_make_level_items(ItemStore *store, const LevelFile *level, const ItemCatalog *catalog, i32 level_number,
                             u8 bonus, i32 cell_size, RngState *rng);
// The magic-item definition of an id, general table first; null none.
const MagicItemDef *item_find_magic(const ItemCatalog *catalog, i32 id);
u32 item_display_name(const ItemCatalog *catalog, const ItemDesc *desc, char *buffer, u32 size);
// Weight in half units.
i32 item_weight(const ItemCatalog *catalog, const ItemDesc *desc);
// limits: forbidden weapon bits, heaviest armour class, best material.
bool item_can_use(const ItemCatalog *catalog, const ItemDesc *desc, const u8 limits[3]);
i32 item_armor_rating(const ItemDesc *desc);
bool item_base_is(const u16 *base, u16 value);
// The weapon kind of an item: its base for weapons (0..14), else 15, the
// kind of bare hands.
u32 item_weapon_kind(const ItemDesc *desc);
bool item_is_container(const ItemCatalog *catalog, const ItemDesc *desc);
// Whether the item never wears out whatever its condition.
bool item_is_unwearing(const ItemDesc *desc);
// The level object that shows an item's model, counted from the level's
// first item model (66 of them: the 40 item models, then the sigil stones
// a..z); -1 when the item has none or the level has no item models.
i32 item_model_object(const ItemCatalog *catalog, const ItemDesc *desc, i32 first_item_object);

// ---- item_store.cpp: the store, places and moves

u32 item_grid_cell(i32 cell_size, f32 x, f32 z);
// Appends a record; its index, or -1 when out of memory.
i32 item_store_add(ItemStore *store, const ItemDesc *desc, ItemLocationKind kind, u32 value, i32 level_object, f32 x,
                   f32 y, f32 z);
void item_store_free(ItemStore *store);
// The holders are the level objects whose logic holds items (a STRU 116
// record), read from the level file alone. STATUS_OUT_OF_MEMORY, or a logic
// parse error.
Status item_store_list_holders(ItemStore *store, const LevelFile *level);
bool item_store_is_holder(const ItemStore *store, u32 object);
// The final location of an item through its containers; true when that is
// carried by the player. A bad index or a loop of containers: nowhere.
bool item_location_resolve(const ItemStore *store, u32 item, ItemLocationKind *kind, u32 *value);
// The first item lying on the floor as a level object, -1.
i32 item_find_on_object(const ItemStore *store, i32 object);
// The items at a location (kind carried: every carried item) by serial;
// up to max into out; returns the total.
u32 item_list_at(const ItemStore *store, ItemLocationKind kind, u32 value, u32 *out, u32 max);
f32 item_distance_approx(f32 dx, f32 dy, f32 dz);
i32 item_contents_weight(const ItemStore *store, const ItemCatalog *catalog, u32 item);
i32 item_carried_weight(const ItemStore *store, const ItemCatalog *catalog);
// Moves an item; position null keeps the item's own. ITEM_MOVE_*.
i32 item_move(ItemStore *store, const ItemCatalog *catalog, u32 item, ItemLocationKind kind, u32 value,
              const f32 *position, i32 strength);
// Keeps only the player's items, container links remapped; clears the
// holder list. STATUS_OUT_OF_MEMORY leaves the store as it was.
Status item_store_keep_carried(ItemStore *store);
// The level's items (everything not the player's) move into an empty kept
// store with the holder list; the current store keeps the player's.
Status item_store_split_level(ItemStore *store, ItemStore *kept);
// Appends a kept store's items (links remapped) and holders; the kept store
// is left as it was.
Status item_store_merge(ItemStore *store, const ItemStore *kept);
void item_store_drop_monster_links(ItemStore *store);

// ---- item_wear.cpp: worn items, weapons, arrows and armour

i32 item_wear(ItemStore *store, const ItemCatalog *catalog, u32 item, const u8 limits[3], i32 strength);
void item_unwear(ItemStore *store, u32 item);
i32 item_set_secondary(ItemStore *store, u32 item);
// The worn carried item of a base, -1.
i32 item_find_worn(const ItemStore *store, u16 base);
i32 item_find_arrows(const ItemStore *store);
i32 item_find_wielded_weapon(const ItemStore *store);
i32 item_find_secondary(const ItemStore *store);
// Takes off a worn bow when no arrows are left; 1 when it did.
int item_unwield_empty_bow(ItemStore *store);
void item_armor_by_slot(const ItemStore *store, i32 out[ITEM_ARMOUR_SLOTS]);
// One arrow off the worn stack into *arrow; false when none is worn.
bool item_take_arrow(ItemStore *store, ItemDesc *arrow);
// Condition down by amount; true when the item was used up and is gone.
bool item_wear_down(ItemStore *store, u32 item, i32 amount);
// The secondary weapon is wielded and the wielded one becomes the
// secondary (with no secondary, the weapon is put away as the secondary).
void item_swap_weapons(ItemStore *store);
// The items of a start-up list of base numbers ("9,22,2,24"), carried:
// the non-weapons first, each worn where it can be, then the weapons, the
// first wielded and the second the secondary.
void item_give_list(ItemStore *store, const ItemCatalog *catalog, const char *list, const u8 limits[3], RngState *rng);
