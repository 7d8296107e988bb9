/*
 * Tests the item store: records are added, moved between the floor, level objects, containers and
 * the character, merged into stacks, worn, used up and divided between levels. Many tests start
 * from the small store that MoveFixture builds and check what a call returns together with the
 * records it changed. Records are named by index, which holds while items move but not when a
 * store is split; across a split the serial tells which item is which. A record that is used up or
 * merged away becomes ITEM_LOC_NOWHERE, so the other indexes stay good.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "item_fixture.h"

// Bars no weapon skill and allows armour class 3 and material 9, enough for the pieces worn here.
static const u8 ALL_ALLOWED[3] = {0, 3, 9};
static constexpr i32 STRONG = 1000;

static i32 add(ItemStore *s, ItemDesc d, ItemLocationKind kind, u32 value = 0, i32 object = -1)
{
    return item_store_add(s, &d, kind, value, object, 0, 0, 0);
}

TEST(ItemStore, GridCells)
{
    // The cell is (32 + z / size) + (32 + x / size) * 64, so x picks the row of 64. x = 2047.9
    // truncates to 0 and z = -2048 gives -1, hence 31 + 32 * 64. Row and column run from 0 to 63,
    // so 31 cells from the origin fit and 32 do not. A size of 0 would be a division by zero and
    // counts as outside.
    struct Case {
        i32 size;
        f32 x, z;
        u32 cell;
    } cases[] = {
        {2048, 0, 0, 32 + 32 * 64},
        {2048, -1, 0, 32 + 32 * 64},  // truncation toward zero
        {2048, 2047.9f, -2048, 31 + 32 * 64},
        {2048, -2048 * 32, 0, 32},
        {2048, 2048 * 31, 2048 * 31, 63 + 63 * 64},
        {2048, 2048 * 32, 0, ITEM_GRID_OUTSIDE},
        {2048, 0, -2048 * 33, ITEM_GRID_OUTSIDE},
        {0, 0, 0, ITEM_GRID_OUTSIDE},
        {-5, 0, 0, ITEM_GRID_OUTSIDE},
        // Far beyond every int, or no number at all: outside, never a cast out of range.
        {2048, 2147483647.0f, 0, ITEM_GRID_OUTSIDE},
        {2048, 0, -3.0e9f, ITEM_GRID_OUTSIDE},
        {2048, std::nanf(""), 0, ITEM_GRID_OUTSIDE},
        {2048, 0, INFINITY, ITEM_GRID_OUTSIDE},
    };
    for (const Case &c : cases) EXPECT_EQ(item_grid_cell(c.size, c.x, c.z), c.cell) << c.x << "," << c.z;
}

TEST(ItemStore, AddGrowsAndNumbersBySerial)
{
    ItemStore s{};
    for (u32 i = 0; i < 600; i++) ASSERT_EQ(add(&s, item_of(23), ITEM_LOC_CARRIED), (i32)i);
    EXPECT_EQ(s.capacity, 1024u);
    EXPECT_EQ(s.records[599].serial, 599u);
    u32 list[8];
    // The count returned is the full 600 although the list takes 8, so a caller has to compare it
    // with its room before reading the list.
    EXPECT_EQ(item_list_at(&s, ITEM_LOC_CARRIED, 77, list, 8), 600u) << "any value counts as carried";
    EXPECT_EQ(list[7], 7u);
    item_store_free(&s);
}

// A store of the shapes the moves care about.
struct MoveFixture : ::testing::Test {
    ItemFixture f;
    ItemStore s{};
    // These are indexes into s, 0 to 6 in the order of adding. bag holds inner_bag, which holds
    // carried_arrows, so the arrows are carried two containers deep.
    i32 sword, bag, inner_bag, chest, potion_gone, floor_arrows, carried_arrows;
    void SetUp() override
    {
        s.grid_cell_size = 2048;
        // Cell 2080 is 32 + 32 * 64, the one around the origin, where the floor arrows lie too.
        // The last argument ties the sword to level object 3.
        sword = add(&s, item_of(2), ITEM_LOC_FLOOR, 2080, 3);
        bag = add(&s, item_of(16), ITEM_LOC_CARRIED);
        inner_bag = add(&s, item_of(16), ITEM_LOC_ITEM, (u32)bag);
        chest = add(&s, item_of(17), ITEM_LOC_OBJECT, 9);
        potion_gone = add(&s, item_of(15, 1, 40), ITEM_LOC_NOWHERE);
        floor_arrows = add(&s, item_of(22, 5), ITEM_LOC_FLOOR, item_grid_cell(2048, 10, 10));
        carried_arrows = add(&s, item_of(22, 3), ITEM_LOC_ITEM, (u32)inner_bag);
    }
    void TearDown() override { item_store_free(&s); }
};

TEST_F(MoveFixture, EveryMoveResult)
{
    // The indexes are read here once, from the store the fixture has already built. They hold for
    // the stores rebuilt below, since SetUp adds the same items in the same order.
    struct Case {
        const char *what;
        i32 item;
        ItemLocationKind kind;
        u32 value;
        // The load matters when an item joins what is carried: the sword at strength 1 makes 4 + 6
        // = 10 against a limit of 4, while the carried arrows may change bags at strength 0.
        i32 strength;
        i32 result;
    } cases[] = {
        {"an index past the store", 99, ITEM_LOC_CARRIED, 0, STRONG, ITEM_MOVE_INVALID},
        {"an item that is nowhere", potion_gone, ITEM_LOC_CARRIED, 0, STRONG, ITEM_MOVE_INVALID},
        {"to nowhere", sword, ITEM_LOC_NOWHERE, 0, STRONG, ITEM_MOVE_INVALID},
        {"a kind past the last", sword, 6, 0, STRONG, ITEM_MOVE_INVALID},
        {"into a missing container", sword, ITEM_LOC_ITEM, 99, STRONG, ITEM_MOVE_INVALID},
        {"into an item that holds nothing", sword, ITEM_LOC_ITEM, (u32)floor_arrows, STRONG, ITEM_MOVE_INVALID},
        {"a container into itself", bag, ITEM_LOC_ITEM, (u32)bag, STRONG, ITEM_MOVE_INVALID},
        {"a container into one inside it", bag, ITEM_LOC_ITEM, (u32)inner_bag, STRONG, ITEM_MOVE_INVALID},
        {"picked up beyond 4 x strength", sword, ITEM_LOC_CARRIED, 0, 1, ITEM_MOVE_TOO_HEAVY},
        {"into a carried bag beyond 4 x strength", sword, ITEM_LOC_ITEM, (u32)inner_bag, 1, ITEM_MOVE_TOO_HEAVY},
        {"carried between carried places with no strength", carried_arrows, ITEM_LOC_ITEM, (u32)bag, 0,
         ITEM_MOVE_MOVED},
        {"picked up", sword, ITEM_LOC_CARRIED, 0, STRONG, ITEM_MOVE_MOVED},
        {"into the chest", inner_bag, ITEM_LOC_ITEM, (u32)chest, 0, ITEM_MOVE_MOVED},
        {"arrows onto arrows", carried_arrows, ITEM_LOC_FLOOR, 0, 0, ITEM_MOVE_MERGED},
    };
    for (const Case &c : cases) {
        // A case may move or merge records, so the store is freed, cleared and built anew for the
        // next. The test's own TearDown then frees the last one.
        TearDown();
        s = ItemStore{};
        SetUp();
        // This point lies in the floor arrows' cell, which is why the last row ends in a merge.
        const f32 drop[3] = {10, 0, 10};
        EXPECT_EQ(item_move(&s, &f.catalog, (u32)c.item, c.kind, c.value, c.kind == ITEM_LOC_FLOOR ? drop : nullptr,
                            c.strength),
                  c.result)
            << c.what;
    }
}

TEST_F(MoveFixture, LoadCountsContentsOnlyWhenPickedUp)
{
    // Carried: bag 1 + inner bag 1 + arrows 2 = 4 half units; the sword weighs 6.
    EXPECT_EQ(item_carried_weight(&s, &f.catalog), 4);
    EXPECT_EQ(item_contents_weight(&s, &f.catalog, (u32)bag), 4);
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)sword, ITEM_LOC_CARRIED, 0, nullptr, 2), ITEM_MOVE_TOO_HEAVY);
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)sword, ITEM_LOC_CARRIED, 0, nullptr, 3), ITEM_MOVE_MOVED) << "10 <= 12";
    // The chest with a bag inside weighs both when picked up.
    ASSERT_EQ(item_move(&s, &f.catalog, (u32)inner_bag, ITEM_LOC_ITEM, (u32)chest, nullptr, 0), ITEM_MOVE_MOVED);
    EXPECT_EQ(item_contents_weight(&s, &f.catalog, (u32)chest), 20 + 1 + 2);
    // The character now carries the bag and the sword, 7 together. With the chest's 23 that is 30,
    // over 4 * 7 = 28. An empty chest would come to 27 and pass, so the contents are being
    // counted.
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)chest, ITEM_LOC_CARRIED, 0, nullptr, 7), ITEM_MOVE_TOO_HEAVY);
}

TEST_F(MoveFixture, DroppingTakesTheDropPointAndLeavesTheObject)
{
    const f32 drop[3] = {-5000, 12, 7000};
    // The value passed is 0 and is not used: the cell comes from the drop point. x = -5000
    // truncates to -2 and z = 7000 to 3, giving 35 + 30 * 64 = 1955.
    ASSERT_EQ(item_move(&s, &f.catalog, (u32)sword, ITEM_LOC_FLOOR, 0, drop, 0), ITEM_MOVE_MOVED);
    const ItemRecord &r = s.records[sword];
    EXPECT_EQ(r.location_value, item_grid_cell(2048, -5000, 7000));
    EXPECT_EQ(r.level_object, -1);
    EXPECT_EQ(r.y, 12);
    EXPECT_EQ(item_find_on_object(&s, 3), -1);
}

TEST_F(MoveFixture, StacksMergeByKindMaterialMagicAndNumber)
{
    // Ten arrows dropped next to five of the same kind: one stack of fifteen.
    i32 ten = add(&s, item_of(22, 10), ITEM_LOC_CARRIED);
    const f32 near[3] = {20, 0, 30};
    // (20, 30) and (10, 10) share a cell. The stack already lying there takes the quantity and
    // keeps its index, while the dropped record goes nowhere.
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)ten, ITEM_LOC_FLOOR, 0, near, 0), ITEM_MOVE_MERGED);
    EXPECT_EQ(s.records[floor_arrows].desc.quantity, 15);
    EXPECT_EQ(s.records[ten].location_kind, ITEM_LOC_NOWHERE);

    ItemDesc steel = item_of(22, 4);
    steel.material = 1;
    i32 other = add(&s, steel, ITEM_LOC_CARRIED);
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)other, ITEM_LOC_FLOOR, 0, near, 0), ITEM_MOVE_MOVED) << "other material";
    ItemDesc flame = item_of(22, 4);
    flame.magic = 3001;
    i32 magic = add(&s, flame, ITEM_LOC_CARRIED);
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)magic, ITEM_LOC_FLOOR, 0, near, 0), ITEM_MOVE_MOVED) << "other magic";

    // Numbered items of base 15 stack among all carried places; another
    // number does not.
    i32 p1 = add(&s, item_of(15, 2, 40), ITEM_LOC_ITEM, (u32)bag);
    i32 p2 = add(&s, item_of(15, 1, 40), ITEM_LOC_OBJECT, 9);
    i32 p3 = add(&s, item_of(15, 1, 39), ITEM_LOC_OBJECT, 9);
    i32 p4 = add(&s, item_of(15, 3, 40), ITEM_LOC_CARRIED);
    // p4 is the match directly on the character and goes to 3 + 1 = 4, while p1, with the same
    // number, sits in the bag and keeps its 2.
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)p2, ITEM_LOC_CARRIED, 0, nullptr, STRONG), ITEM_MOVE_MERGED);
    EXPECT_EQ(s.records[p4].desc.quantity, 4);
    EXPECT_EQ(s.records[p1].desc.quantity, 2) << "a bag is not the carried place itself";
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)p3, ITEM_LOC_CARRIED, 0, nullptr, STRONG), ITEM_MOVE_MOVED);
    // Swords never stack.
    i32 sword2 = add(&s, item_of(2), ITEM_LOC_CARRIED);
    ASSERT_EQ(item_move(&s, &f.catalog, (u32)sword, ITEM_LOC_CARRIED, 0, nullptr, STRONG), ITEM_MOVE_MOVED);
    EXPECT_EQ(s.records[sword2].desc.quantity, 1);
}

TEST_F(MoveFixture, ContainerLoopsAreBoundedAndNeverCarried)
{
    // A and B inside each other, as a broken saved game could have them.
    i32 a = add(&s, item_of(16), ITEM_LOC_ITEM, 0);
    i32 b = add(&s, item_of(16), ITEM_LOC_ITEM, (u32)a);
    s.records[a].location_value = (u32)b;
    i32 in_loop = add(&s, item_of(2), ITEM_LOC_ITEM, (u32)b);
    ItemLocationKind k;
    u32 v;
    // The walk up from container to container has to stop although it reaches no end; it then
    // reports failure and no place.
    EXPECT_FALSE(item_location_resolve(&s, (u32)in_loop, &k, &v));
    EXPECT_EQ(k, ITEM_LOC_NOWHERE);
    EXPECT_EQ(item_carried_weight(&s, &f.catalog), 4);
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)bag, ITEM_LOC_ITEM, (u32)a, nullptr, STRONG), ITEM_MOVE_MOVED)
        << "the loop does not hold the bag";
    EXPECT_EQ(item_move(&s, &f.catalog, (u32)a, ITEM_LOC_ITEM, (u32)b, nullptr, STRONG), ITEM_MOVE_INVALID);
    EXPECT_FALSE(item_location_resolve(&s, 99, &k, &v));
}

TEST_F(MoveFixture, ListsAtAPlace)
{
    i32 late = add(&s, item_of(23), ITEM_LOC_ITEM, (u32)bag);
    s.records[late].serial = 0;  // an older item merged back from a kept level
    u32 out[8];
    // The order is by serial and not by index: late is the last record in the store but comes
    // first here. The arrows in the inner bag are not listed, as they lie one level deeper.
    ASSERT_EQ(item_list_at(&s, ITEM_LOC_ITEM, (u32)bag, out, 8), 2u);
    EXPECT_EQ(out[0], (u32)late);
    EXPECT_EQ(out[1], (u32)inner_bag);
    EXPECT_EQ(item_list_at(&s, ITEM_LOC_OBJECT, 9, out, 8), 1u);
    EXPECT_EQ(item_list_at(&s, ITEM_LOC_OBJECT, 8, out, 8), 0u);
    EXPECT_EQ(item_list_at(&s, ITEM_LOC_CARRIED, 0, out, 0), 1u);
    EXPECT_EQ(item_find_on_object(&s, 3), sword);
    // The longer horizontal leg plus half the shorter gives 4 + 3 / 2 = 5.5, where the exact
    // distance is 5. Signs do not matter, and a height of 2 adds 0.5 to a leg of 4.
    EXPECT_FLOAT_EQ(item_distance_approx(3, 0, -4), 5.5f);
    EXPECT_FLOAT_EQ(item_distance_approx(0, -8, 0), 8.0f);
    EXPECT_FLOAT_EQ(item_distance_approx(4, 2, 0), 4.5f);
}

// Records compared by what they are and where they are, containers by the
// serial of the container.
static std::map<u32, std::string> by_serial(const ItemStore &s)
{
    std::map<u32, std::string> m;
    for (u32 i = 0; i < s.count; i++) {
        const ItemRecord &r = s.records[i];
        // Records that are nowhere do not survive a split and would make the two sides differ.
        if (r.location_kind == ITEM_LOC_NOWHERE) continue;
        // A split gives containers new indexes, so the parent's serial is written instead of its
        // index.
        u32 where = r.location_kind == ITEM_LOC_ITEM ? s.records[r.location_value].serial : r.location_value;
        m[r.serial] = std::to_string(r.desc.base) + "/" + std::to_string(r.desc.quantity) + " at " +
                      std::to_string(r.location_kind) + ":" + std::to_string(where) + " worn " + std::to_string(r.worn);
    }
    return m;
}

TEST_F(MoveFixture, SplitThenMergeGivesTheStoreBack)
{
    // The holder list is set up by hand, as no level is read here. It is heap memory that the
    // store takes over, and its entry goes to the kept store in the split.
    s.holders = (u32 *)malloc(sizeof(u32));
    s.holders[0] = 9;
    s.holder_count = 1;
    add(&s, item_of(23), ITEM_LOC_ITEM, (u32)chest);
    i32 worn = add(&s, item_of(24), ITEM_LOC_CARRIED);
    s.records[worn].worn = 1;
    add(&s, item_of(2), ITEM_LOC_MONSTER, 4);
    std::map<u32, std::string> before = by_serial(s);

    ItemStore kept{};
    ASSERT_EQ(item_store_split_level(&s, &kept), STATUS_OK);
    EXPECT_EQ(s.count, 4u) << "bag, inner bag, its arrows, the helmet";
    ItemLocationKind k;
    u32 v;
    // The links between the bags must follow the new indexes, or a resolve would end at a wrong
    // record or at none.
    for (u32 i = 0; i < s.count; i++) EXPECT_TRUE(item_location_resolve(&s, i, &k, &v));
    EXPECT_EQ(kept.count, 5u) << "sword, chest and what is in it, floor arrows, the monster's";
    EXPECT_EQ(s.holder_count, 0u);
    EXPECT_EQ(kept.holder_count, 1u);

    // Play on the other level adds an item; the kept one comes back.
    add(&s, item_of(21), ITEM_LOC_CARRIED);
    std::map<u32, std::string> with_new = before;
    // The new item's serial must differ from those in the kept store, or the two would share one
    // entry in the map. Kind 4 is the carried place.
    with_new[s.records[s.count - 1].serial] = "21/1 at 4:0 worn 0";
    ASSERT_EQ(item_store_merge(&s, &kept), STATUS_OK);
    EXPECT_EQ(by_serial(s), with_new);
    EXPECT_TRUE(item_store_is_holder(&s, 9));
    item_store_free(&kept);

    ASSERT_EQ(item_store_keep_carried(&s), STATUS_OK);
    EXPECT_EQ(s.count, 5u);
    EXPECT_EQ(s.holder_count, 0u);
    for (u32 i = 0; i < s.count; i++) EXPECT_TRUE(item_location_resolve(&s, i, &k, &v)) << i;
}

TEST_F(MoveFixture, MonsterLinksDropToNowhere)
{
    i32 loot = add(&s, item_of(2), ITEM_LOC_MONSTER, 4);
    item_store_drop_monster_links(&s);
    // Items at other places, such as the chest on its object, are left alone.
    EXPECT_EQ(s.records[loot].location_kind, ITEM_LOC_NOWHERE);
    EXPECT_EQ(s.records[chest].location_kind, ITEM_LOC_OBJECT);
}

TEST(ItemWear, SlotsBowsAndArrows)
{
    ItemFixture f;
    ItemStore s{};
    // Where a piece is worn follows from its picture name, which item_of leaves empty.
    auto with_picture = [](u16 base, const char *picture) {
        ItemDesc d = item_of(base);
        snprintf(d.picture, sizeof d.picture, "%s", picture);
        return d;
    };
    i32 bow = add(&s, item_of(9), ITEM_LOC_CARRIED);
    i32 sword = add(&s, item_of(2), ITEM_LOC_OBJECT, 3);
    i32 helm1 = add(&s, with_picture(24, "mhelm01"), ITEM_LOC_CARRIED);
    i32 helm2 = add(&s, with_picture(24, "MHELM02"), ITEM_LOC_CARRIED);
    i32 cape = add(&s, with_picture(25, "mcape01"), ITEM_LOC_CARRIED);
    i32 ring = add(&s, item_of(19), ITEM_LOC_CARRIED);
    i32 arrows = add(&s, item_of(22, 2), ITEM_LOC_CARRIED);

    // The character has arrows but is not wearing them, and that is not enough for the bow. Once
    // they are worn, the same call succeeds below.
    EXPECT_EQ(item_wear(&s, &f.catalog, (u32)bow, ALL_ALLOWED, STRONG), ITEM_WEAR_NO_ARROWS);
    const u8 no_bows[3] = {16, 3, 9};
    EXPECT_EQ(item_wear(&s, &f.catalog, (u32)bow, no_bows, STRONG), ITEM_WEAR_NOT_ALLOWED);
    EXPECT_EQ(item_wear(&s, &f.catalog, (u32)ring, ALL_ALLOWED, STRONG), ITEM_WEAR_INVALID) << "no worn image";
    EXPECT_EQ(item_wear(&s, &f.catalog, 99, ALL_ALLOWED, STRONG), ITEM_WEAR_INVALID);
    ASSERT_EQ(item_wear(&s, &f.catalog, (u32)arrows, ALL_ALLOWED, STRONG), ITEM_WEAR_OK);
    ASSERT_EQ(item_wear(&s, &f.catalog, (u32)bow, ALL_ALLOWED, STRONG), ITEM_WEAR_OK);
    EXPECT_EQ(item_find_wielded_weapon(&s), bow);
    // Wielding the sword from the chest picks it up and puts the bow away.
    EXPECT_EQ(item_wear(&s, &f.catalog, (u32)sword, ALL_ALLOWED, 1), ITEM_WEAR_TOO_HEAVY);
    ASSERT_EQ(item_wear(&s, &f.catalog, (u32)sword, ALL_ALLOWED, STRONG), ITEM_WEAR_OK);
    EXPECT_EQ(s.records[sword].location_kind, ITEM_LOC_CARRIED);
    EXPECT_EQ(item_find_wielded_weapon(&s), sword);
    EXPECT_FALSE(s.records[bow].worn);

    // Same five letters of the worn image: one slot, whatever the case.
    ASSERT_EQ(item_wear(&s, &f.catalog, (u32)helm1, ALL_ALLOWED, STRONG), ITEM_WEAR_OK);
    ASSERT_EQ(item_wear(&s, &f.catalog, (u32)cape, ALL_ALLOWED, STRONG), ITEM_WEAR_OK);
    ASSERT_EQ(item_wear(&s, &f.catalog, (u32)helm2, ALL_ALLOWED, STRONG), ITEM_WEAR_OK);
    EXPECT_FALSE(s.records[helm1].worn);
    EXPECT_TRUE(s.records[cape].worn);
    EXPECT_EQ(item_find_worn(&s, 24), helm2);
    i32 armour[ITEM_ARMOUR_SLOTS];
    // Slots do not follow the base numbers one by one: base 24 is index 0 and base 25 is index 2.
    item_armor_by_slot(&s, armour);
    EXPECT_EQ(armour[0], item_armor_rating(&s.records[helm2].desc));
    EXPECT_EQ(armour[1], 0);
    EXPECT_EQ(armour[2], item_armor_rating(&s.records[cape].desc)) << "base 25 is the third slot";

    // Secondary and swapping.
    ASSERT_EQ(item_set_secondary(&s, (u32)bow), ITEM_WEAR_OK);
    EXPECT_EQ(item_set_secondary(&s, (u32)helm1), ITEM_WEAR_INVALID);
    EXPECT_EQ(item_find_secondary(&s), bow);
    item_swap_weapons(&s);
    EXPECT_EQ(item_find_wielded_weapon(&s), bow);
    EXPECT_EQ(item_find_secondary(&s), sword);
    item_swap_weapons(&s);
    EXPECT_EQ(item_find_wielded_weapon(&s), sword);
    // The third swap puts the bow back in hand for the shooting that follows.
    item_swap_weapons(&s);

    // Shooting: two arrows, then none; the bow comes off.
    ItemDesc shot;
    ASSERT_TRUE(item_take_arrow(&s, &shot));
    EXPECT_EQ(shot.quantity, 1);
    EXPECT_EQ(s.records[arrows].desc.quantity, 1);
    EXPECT_EQ(item_unwield_empty_bow(&s), 0);
    ASSERT_TRUE(item_take_arrow(&s, &shot));
    EXPECT_EQ(s.records[arrows].location_kind, ITEM_LOC_NOWHERE);
    EXPECT_FALSE(item_take_arrow(&s, &shot));
    EXPECT_EQ(item_unwield_empty_bow(&s), 1);
    // The secondary sword does not step in when the bow comes off.
    EXPECT_EQ(item_find_wielded_weapon(&s), -1);

    // Moving a worn piece anywhere takes it off.
    ASSERT_EQ(item_move(&s, &f.catalog, (u32)cape, ITEM_LOC_CARRIED, 0, nullptr, STRONG), ITEM_MOVE_MOVED);
    EXPECT_FALSE(s.records[cape].worn);
    item_store_free(&s);
}

TEST(ItemWear, WearingDownUsesItemsUpExceptTheUnwearing)
{
    ItemStore s{};
    ItemDesc bow = item_of(9);
    bow.condition = 2;
    ItemDesc artefact = item_of(0);
    artefact.magic = 4012;
    artefact.condition = 1;
    i32 b = add(&s, bow, ITEM_LOC_CARRIED);
    i32 a = add(&s, artefact, ITEM_LOC_CARRIED);
    // The result tells whether the item was used up: the bow goes from 2 to 1, then to 0 and out.
    // Magic 4012 is exempt, so even a loss of 5 against a condition of 1 leaves that piece
    // carried.
    EXPECT_FALSE(item_wear_down(&s, (u32)b, 1));
    EXPECT_TRUE(item_wear_down(&s, (u32)b, 1));
    EXPECT_EQ(s.records[b].location_kind, ITEM_LOC_NOWHERE);
    EXPECT_FALSE(item_wear_down(&s, (u32)a, 5));
    EXPECT_EQ(s.records[a].location_kind, ITEM_LOC_CARRIED);
    EXPECT_FALSE(item_wear_down(&s, 7, 1));
    item_store_free(&s);
}

TEST(ItemWear, GivenListWearsArrowsAndHelmetWieldsTheBowAndKeepsTheSword)
{
    ItemFixture f;
    ItemStore s{};
    RngState r = 3;
    item_give_list(&s, &f.catalog, "9,22,2,24,43,0", ALL_ALLOWED, &r);
    ASSERT_EQ(s.count, 5u) << "43 is no base; 0 is a third weapon, only carried";
    // Arrows and helmet are added ahead of the weapons, whatever their order in the text, since
    // the bow can be wielded only once arrows are worn.
    EXPECT_EQ(s.records[0].desc.base, 22);
    EXPECT_EQ(s.records[0].desc.quantity, 20);
    EXPECT_EQ(s.records[1].desc.base, 24);
    i32 arrows = item_find_arrows(&s), bow = item_find_wielded_weapon(&s), second = item_find_secondary(&s);
    ASSERT_GE(arrows, 0);
    EXPECT_EQ(item_find_worn(&s, 24), 1);
    ASSERT_GE(bow, 0);
    EXPECT_EQ(s.records[bow].desc.base, 9);
    ASSERT_GE(second, 0);
    EXPECT_EQ(s.records[second].desc.base, 2);
    EXPECT_FALSE(s.records[4].worn || s.records[4].secondary);
    for (u32 i = 0; i < s.count; i++) EXPECT_EQ(s.records[i].location_kind, ITEM_LOC_CARRIED);
    item_store_free(&s);
    // Without arrows the bow cannot be wielded; it stays carried.
    item_give_list(&s, &f.catalog, "9,,2", ALL_ALLOWED, &r);
    EXPECT_EQ(s.count, 2u) << "an empty item is no dagger";
    EXPECT_EQ(item_find_wielded_weapon(&s), -1);
    // The sword still takes the second place although the first stays empty.
    EXPECT_EQ(item_find_secondary(&s), 1);
    item_store_free(&s);
}
