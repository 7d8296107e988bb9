/*
 * Tests how items are made, named, weighed and permitted. Where chance plays a part, a test copies
 * the generator's state, gives one to the code under test and repeats the draws on the other to
 * work out the expected result. Comparing the two states afterwards also fixes the number of
 * draws, so an added or dropped draw fails here. The rule tests use no chance and run through
 * tables of cases. The last test writes a small level in memory, parses it and checks the items
 * and holders made from it.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/arena.h"
#include "kv6_writer.h"
#include "item_fixture.h"

static u32 draw(RngState *r)
{
    return rng_next(r);
}

TEST(ItemMake, MaterialBandsFollowTheLevelRoll)
{
    ItemFixture f;
    std::set<u16> seen;
    for (u32 seed = 1; seed < 4000; seed++) {
        RngState a = seed * 2654435761u, copy = a;
        u32 d = draw(&copy) % 100 + 1;
        ItemDesc desc;
        item_make(&f.catalog, ITEM_BASE_PLAIN, 1, 0, &a, &desc);
        // The material comes from the first draw as a number from 1 to 100: 64 still gives tier 0,
        // 65 gives 1, 90 gives 2, and 100 alone gives 3.
        u16 want = d <= 64 ? 0 : d <= 89 ? 1 : d <= 99 ? 2 : 3;
        ASSERT_EQ(desc.material, want) << "d100 " << d;
        seen.insert(desc.material);
        RngState b = seed * 2654435761u;
        item_make(&f.catalog, ITEM_BASE_PLAIN, 1, 1, &b, &desc);
        // With the bonus the roll loses 4 but meets finer bands: d = 70 gives tier 1 above and, as
        // 66, tier 2 here; d = 100 becomes 96 and gives 6 instead of 3.
        i32 roll = (i32)d - 4;
        u16 bonus_want = roll <= 40 ? 0 : roll <= 65 ? 1 : roll <= 75 ? 2 : roll <= 85 ? 3 : roll <= 90 ? 4 : roll <= 95 ? 5 : 6;
        ASSERT_EQ(desc.material, bonus_want) << "d100 " << d << " with the bonus";
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(item_material_tier(98), 7);
    EXPECT_EQ(item_material_tier(99), 8);
    EXPECT_EQ(item_material_tier(250), 9);
}

TEST(ItemMake, NewItemTakesTheBaseFullConditionAndBadBasesBecomeZero)
{
    ItemFixture f;
    RngState r = 7;
    ItemDesc d;
    // The garbage makes a field that item_make leaves unset show up as something other than 0.
    memset(&d, 0x5A, sizeof d);
    item_make(&f.catalog, 43, 1, 0, &r, &d);
    EXPECT_EQ(d.base, 0);
    EXPECT_EQ(d.magic, 0);
    EXPECT_EQ(d.number, 0);
    EXPECT_EQ(d.quantity, 1);
    item_make(&f.catalog, 9, 1, 0, &r, &d);
    EXPECT_EQ(d.condition, 3);
    EXPECT_EQ(d.condition_max, 3);
}

TEST(ItemMake, ArrowsAtLevelFiveComeInStacksOfTwelveToTwentyFour)
{
    ItemFixture f;
    f.images({});
    std::set<i32> seen;
    for (u32 seed = 1; seed < 500; seed++) {
        RngState r = seed * 40503u, copy = r;
        draw(&copy);
        // The first draw went to the material. The second leaves a remainder of 0 to 4, which
        // becomes 4 to 8 threes: 0 gives 12 arrows and 4 gives 24.
        i32 want = (i32)(draw(&copy) % 5 + 4) * 3;
        ItemDesc d;
        item_make(&f.catalog, ITEM_BASE_ARROWS, 5, 0, &r, &d);
        ASSERT_EQ(d.quantity, want);
        ASSERT_EQ(r, copy) << "no image names: no image draw";
        seen.insert(d.quantity);
    }
    EXPECT_EQ(seen, (std::set<i32>{12, 15, 18, 21, 24}));
}

TEST(ItemMake, WeaponImageTakesNoDrawOtherImagesDrawOneOrTwo)
{
    ItemFixture f;
    for (u32 seed = 1; seed < 200; seed++) {
        RngState r = seed * 7919u, copy = r;
        ItemDesc d;
        item_make(&f.catalog, 2, 3, 0, &r, &d);
        draw(&copy);
        ASSERT_EQ(r, copy) << "a weapon costs the material draw only";
        EXPECT_STREQ(d.picture, "mlsword");

        // Two male helmets: the image draw and the pick among the sorted two.
        RngState h = seed * 7919u, hc = h;
        item_make(&f.catalog, ITEM_BASE_HELMET, 3, 0, &h, &d);
        draw(&hc);
        draw(&hc);
        u32 e = draw(&hc);
        ASSERT_EQ(h, hc);
        EXPECT_STREQ(d.picture, e % 2 == 0 ? "mhelm01" : "mhelm03x");
    }
    f.catalog.female = 1;
    RngState r = 99, copy = r;
    ItemDesc d;
    item_make(&f.catalog, ITEM_BASE_HELMET, 1, 0, &r, &d);
    draw(&copy);
    draw(&copy);
    EXPECT_EQ(r, copy) << "one candidate: no pick";
    EXPECT_STREQ(d.picture, "fhelm02");
    // The comma makes the item before its picture is read. The name is built from the model base,
    // with the x of xlsword replaced by f or m. flsword is not among the fixture's images, so a
    // weapon's picture is not checked against that list.
    EXPECT_STREQ((item_make(&f.catalog, 2, 1, 0, &r, &d), d.picture), "flsword");
}

TEST(ItemMake, ClothingStemComesFromTheDrawAndOnlySixtyFourCandidatesCount)
{
    ItemFixture f;
    std::set<u32> stems;
    for (u32 seed = 1; seed < 200; seed++) {
        RngState r = seed * 31337u, copy = r;
        draw(&copy);
        // This is the second draw, after the material's. Its two low bits choose the stem, and 1
        // is the value for cape.
        u32 d = draw(&copy);
        ItemDesc desc;
        item_make(&f.catalog, 25, 2, 0, &r, &desc);
        // Of the four stems only "cape" has an image in the fixture.
        EXPECT_STREQ(desc.picture, (d & 3) == 1 ? "mcape01" : "");
        stems.insert(d & 3);
    }
    EXPECT_EQ(stems.size(), 4u);

    std::vector<std::string> many;
    for (int i = 69; i >= 0; i--) many.push_back("MHELM" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    f.images(many);
    std::set<std::string> picked;
    for (u32 seed = 1; seed < 400; seed++) {
        RngState r = seed * 2246822519u, copy = r;
        draw(&copy);
        draw(&copy);
        u32 e = draw(&copy);
        ItemDesc d;
        item_make(&f.catalog, ITEM_BASE_HELMET, 1, 0, &r, &d);
        char want[16];
        // Seventy names less the sixty-four that count leave 06 as the lowest: e % 64 = 0 picks
        // MHELM06 and 63 picks MHELM69.
        snprintf(want, sizeof want, "MHELM%02u", 6 + e % 64);
        ASSERT_STREQ(d.picture, want) << "the list's first 64 (69 down to 06), sorted";
        picked.insert(d.picture);
    }
    EXPECT_EQ(picked.count("MHELM05"), 0u);
}

TEST(ItemFromSpec, SpecsOfBothKinds)
{
    // The two kinds read their four numbers differently. Kind 1 has a number or magic id first and
    // the base second; kind 0 has the base first and the number or magic id last. A 10000 in the
    // id's place leaves that part out. The number can overrule the base: {40, 3} of kind 1 and {3,
    // 0, 0, 40} of kind 0 both give base 15 with number 40.
    struct Case {
        u32 kind;
        u32 spec[4];
        int made;
        u16 base;
        // Number 14 comes out as 21, while 7 and 40 stay as they are. Id 9005 lands in both
        // fields, but 9010, which has no definition in the fixture, gives a sigil with number 9010
        // and magic 0. With kind 0, base 99 makes nothing, and neither does the undefined 4444 on
        // a sword.
        i32 number, magic;
    } cases[] = {
        {1, {14, 15, 0, 0}, 1, 15, 21, 0},
        {1, {40, 3, 0, 0}, 1, 15, 40, 0},
        {1, {7, 15, 0, 0}, 1, 15, 7, 0},
        {1, {10000, 23, 0, 0}, 1, 23, 0, 0},
        {1, {10000, 2, 0, 0}, 1, 2, 0, 0},
        {1, {3002, 10000, 0, 0}, 1, ITEM_BASE_MAGIC, 0, 3002},
        {1, {9005, 4, 0, 0}, 1, ITEM_BASE_SIGIL, 9005, 9005},
        {0, {10000, 0, 0, 10000}, 0, 0, 0, 0},
        {0, {99, 0, 0, 10000}, 0, 0, 0, 0},
        {0, {2, 0, 0, 4444}, 0, 0, 0, 0},
        {0, {5, 7, 7, 9005}, 1, ITEM_BASE_SIGIL, 9005, 9005},
        {0, {5, 0, 0, 9010}, 1, ITEM_BASE_SIGIL, 9010, 0},
        {0, {3, 0, 0, 40}, 1, 15, 40, 0},
        {0, {15, 0, 0, 14}, 1, 15, 21, 0},
        {0, {21, 0, 0, 77}, 1, 21, 77, 0},
        {0, {32, 0, 0, 12}, 1, 32, 12, 0},
        {0, {2, 0, 0, 3001}, 1, 2, 0, 3001},
        {0, {24, 0, 0, 10000}, 1, 24, 0, 0},
    };
    ItemFixture f;
    for (const Case &c : cases) {
        // Each row starts from the same state, so its outcome does not hang on the draws of the
        // rows before it.
        RngState r = 12345;
        ItemDesc d;
        int made = item_from_spec(&f.catalog, c.kind, c.spec, 2, 0, &r, &d);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " spec " << c.spec[0] << "," << c.spec[1] << ","
                                        << c.spec[3]);
        ASSERT_EQ(made, c.made);
        // d is not set before the call, so its fields are read only when an item was made.
        if (!made) continue;
        EXPECT_EQ(d.base, c.base);
        EXPECT_EQ(d.number, c.number);
        EXPECT_EQ(d.magic, c.magic);
    }
}

TEST(ItemFromSpec, BaseByDefinitionFollowsItsKind)
{
    ItemFixture f;
    std::set<u16> bases;
    for (u32 seed = 1; seed < 300; seed++) {
        RngState r = seed * 48271u;
        ItemDesc d;
        // 3001 is of item kind 1 in the fixture and 10000 names no base, so the base has to be
        // drawn among the weapons.
        const u32 weapon_spec[4] = {3001, 10000, 0, 0};
        ASSERT_EQ(item_from_spec(&f.catalog, 1, weapon_spec, 1, 0, &r, &d), 1);
        ASSERT_LE(d.base, ITEM_BASE_LAST_WEAPON);
        ASSERT_NE(d.base, 12) << "kind 1 never gives weapon base 12";
        EXPECT_EQ(d.magic, 3001);
        bases.insert(d.base);
    }
    EXPECT_EQ(bases.size(), 14u);

    // Kind 3 draws another definition from the general table; a table of
    // kind-3 definitions only gives up after sixteen passes with base 19.
    ItemFixture g;
    // With the fixture's own definitions gone, a redraw can find nothing but kind 3 again, so the
    // search has to end by itself.
    g.general_defs.clear();
    g.magic(false, 6001, "of Chance", 3);
    g.magic(false, 6002, "of Fate", 3);
    g.bind();
    RngState r = 5;
    ItemDesc d;
    const u32 spec[4] = {6001, 10000, 0, 0};
    ASSERT_EQ(item_from_spec(&g.catalog, 1, spec, 1, 0, &r, &d), 1);
    EXPECT_EQ(d.base, ITEM_BASE_MAGIC);
    EXPECT_TRUE(d.magic == 6001 || d.magic == 6002);
}

TEST(ItemDisplayName, PartsAndTheArrowCountCutToTheBuffer)
{
    ItemFixture f;
    ItemDesc arrows = item_of(ITEM_BASE_ARROWS, 12);
    arrows.material = 11;  // tier 11 mod 10: Steel
    // The size includes the closing NUL: 14 leaves 13 characters, which ends just after the
    // bracket, and 1 leaves none.
    struct Case {
        u32 size;
        const char *want;
    } cases[] = {{32, "Steel Arrow (12)"}, {14, "Steel Arrow ("}, {10, "Steel Arr"}, {1, ""}};
    for (const Case &c : cases) {
        char buf[64];
        memset(buf, '#', sizeof buf);
        u32 n = item_display_name(&f.catalog, &arrows, buf, c.size);
        EXPECT_STREQ(buf, c.want);
        EXPECT_EQ(n, strlen(c.want));
        EXPECT_EQ(buf[c.size], '#') << "nothing past the buffer";
    }
    char buf[64] = "untouched";
    // With size 0 there is no room even for the NUL, so the buffer must stay as it was.
    EXPECT_EQ(item_display_name(&f.catalog, &arrows, buf, 0), 0u);
    EXPECT_STREQ(buf, "untouched");
    ItemDesc sword = item_of(2);
    sword.magic = 3001;
    item_display_name(&f.catalog, &sword, buf, sizeof buf);
    EXPECT_STREQ(buf, "Iron Long Sword of Flame");
    ItemDesc potion = item_of(15);
    potion.material = 4;
    potion.magic = 4444;  // no such definition: no name part
    item_display_name(&f.catalog, &potion, buf, sizeof buf);
    EXPECT_STREQ(buf, "Potion");
}

TEST(ItemRules, WeightAndWeaponKind)
{
    ItemFixture f;
    auto weight = [&](ItemDesc d) { return item_weight(&f.catalog, &d); };
    auto kind = [](ItemDesc d) { return item_weapon_kind(&d); };
    // Arrows weigh by the pair, rounded up: 15 give 8 and 1 gives 1. Their row in the type table
    // has weight 0, so the result comes from the count.
    EXPECT_EQ(weight(item_of(ITEM_BASE_ARROWS, 15)), 8);
    EXPECT_EQ(weight(item_of(ITEM_BASE_ARROWS, 1)), 1);
    EXPECT_EQ(weight(item_of(2)), 6);
    EXPECT_EQ(kind(item_of(9)), 9u);
    EXPECT_EQ(kind(item_of(24)), 15u) << "anything else fights as bare hands";
}

TEST(ItemRules, ArmourRatingReadsTheEighthCharacterUnsigned)
{
    // The rating is t + v + 1, with t from the material and v the eighth character less 48, mod 4.
    // For mhelm013 with material 5 that is 2 + 3 + 1 = 6.
    struct Case {
        const char *picture;
        u16 material;
        i32 want;
    } cases[] = {
        {"mhelm013", 0, 3},  // t = -1, v = 3
        {"mhelm013", 5, 6},  // t = 2
        {"mhelm013", 2, 5},  // t = 1
        {"mhelm", 1, 1},     // the NUL: v = 0
        {"mhelm01\xE1", 1, 2},  // 225 - 48 = 177: v = 1 (read signed it would be -3)
        {"mhelm016", 9, 7},  // v = 6 mod 4 = 2, t = 4
    };
    for (const Case &c : cases) {
        ItemDesc d = item_of(24);
        snprintf(d.picture, sizeof d.picture, "%s", c.picture);
        d.material = c.material;
        EXPECT_EQ(item_armor_rating(&d), c.want) << c.picture << " tier " << c.material;
    }
}

TEST(ItemRules, ClassLimitsDecideWhatCanBeUsed)
{
    ItemFixture f;
    auto piece = [](u16 base, u16 material, i32 magic = 0, const char *picture = "") {
        ItemDesc d = item_of(base);
        d.material = material;
        d.magic = magic;
        snprintf(d.picture, sizeof d.picture, "%s", picture);
        return d;
    };
    struct Case {
        // The mhelm03x rows reach rating 5 through material 9, which gives t = 4, and the x: 120 -
        // 48 = 72, which is 0 mod 4.
        ItemDesc item;
        // The limits are a mask of barred weapon skills, the highest armour class and the best
        // material. Bit 1 bars skills 14 and 16, which is why bases 0 and 11 fall together; bit 16
        // bars skill 19, the bow's. In the 5010 row the magic id lets the piece pass although all
        // three limits are 0.
        u8 limits[3];
        bool usable;
    } cases[] = {
        {piece(24, 0), {0, 0, 9}, false},             // no armour allowed
        {piece(0, 0), {0, 0, 9}, true},               // every weapon
        {piece(9, 0), {0, 0, 9}, true},
        {piece(0, 0), {1, 3, 9}, false},              // short blades
        {piece(11, 0), {1, 3, 9}, false},             // hand to hand shares the bit
        {piece(2, 0), {1, 3, 9}, true},
        {piece(9, 0), {16, 3, 9}, false},             // missile weapons
        {piece(2, 3), {0, 3, 2}, false},              // material above the class's best
        {piece(24, 9, 5010), {0, 0, 0}, true},           // a piece every class may wear
        {piece(24, 9, 0, "mhelm03x"), {0, 1, 9}, false},  // rating 5: class 2
        {piece(24, 9, 0, "mhelm03x"), {0, 2, 9}, true},
        {piece(19, 9), {31, 0, 0}, true},             // other bases always
    };
    for (const Case &c : cases)
        EXPECT_EQ(item_can_use(&f.catalog, &c.item, c.limits), c.usable)
            << "base " << c.item.base << " limits " << (int)c.limits[0] << "," << (int)c.limits[1] << ","
            << (int)c.limits[2];
}

TEST(ItemMakeLevelItems, ObjectsPlaceTheirItemsAndHolders)
{
    ItemFixture f;
    // Object indexes count from 0 while the first number in each entry counts from 1. Holder 3
    // below is therefore the entry numbered 4, whose 4444 has no definition and makes no item.
    DemoKv6Level desc{};
    desc.models = {"crate.3d"};
    desc.objects.push_back({1, 0, {100, -20, 300}, {0, 0, 0}, 0,
                            {kv6_stru(105, {2, 0, 0, 10000}), kv6_stru(105, {22, 0, 0, 10000})}});
    desc.objects.push_back({2, 0, {4096, 0, -4096}, {0, 0, 0}, 0,
                            {kv6_stru(116, {10000, 24, 0, 0}), kv6_stru(116, {40, 15, 0, 0}), kv6_stru(100, {1})}});
    desc.objects.push_back({3, 0, {0, 0, 0}, {0, 0, 0}, 0, {kv6_stru(107, {55}), kv6_stru(115, {39})}});
    desc.objects.push_back({4, 0, {0, 0, 0}, {0, 0, 0}, 0, {kv6_stru(116, {4444, 2, 0, 0})}});
    std::vector<u8> bytes = kv6_write_level(desc);
    Arena arena;
    arena_init(&arena, 0);
    LevelFile level{};
    ASSERT_EQ(kv6_parse_level(bytes.data(), bytes.size(), &arena, &level), STATUS_OK);

    ItemStore store{};
    RngState r = 77;
    ASSERT_EQ(item_make_level_items(&store, &level, &f.catalog, 2, 0, 2048, &r), STATUS_OK);
    ASSERT_EQ(store.count, 6u);
    // Items on the floor have their cell as value and the index of their object in level_object.
    // Items in an object have that index as value and -1 in level_object.
    struct Want {
        u16 base;
        ItemLocationKind kind;
        u32 value;
        i32 level_object;
        i32 number;
    } want[] = {
        {2, ITEM_LOC_FLOOR, item_grid_cell(2048, 100, 300), 0, 0},
        {22, ITEM_LOC_FLOOR, item_grid_cell(2048, 100, 300), 0, 0},
        {24, ITEM_LOC_OBJECT, 1, -1, 0},
        {15, ITEM_LOC_OBJECT, 1, -1, 40},
        {32, ITEM_LOC_FLOOR, item_grid_cell(2048, 0, 0), 2, 55},
        {15, ITEM_LOC_FLOOR, item_grid_cell(2048, 0, 0), 2, 39},
    };
    for (u32 i = 0; i < 6; i++) {
        const ItemRecord &rec = store.records[i];
        EXPECT_EQ(rec.desc.base, want[i].base) << i;
        EXPECT_EQ(rec.location_kind, want[i].kind) << i;
        EXPECT_EQ(rec.location_value, want[i].value) << i;
        EXPECT_EQ(rec.level_object, want[i].level_object) << i;
        EXPECT_EQ(rec.desc.number, want[i].number) << i;
        EXPECT_EQ(rec.serial, i);
    }
    // An item inside an object still gets the object's position, though its location is the object
    // and not a cell.
    EXPECT_EQ(store.records[2].x, 4096.0f);
    EXPECT_EQ(store.records[2].z, -4096.0f);
    // Object 3 holds items by its logic, though none could be made: a
    // holder all the same, as the store rebuilt from the level file alone
    // (a saved game's) has it, so both agree.
    ASSERT_EQ(store.holder_count, 2u);
    EXPECT_TRUE(item_store_is_holder(&store, 1));
    EXPECT_TRUE(item_store_is_holder(&store, 3));
    ItemStore empty{};
    ASSERT_EQ(item_store_list_holders(&empty, &level), STATUS_OK);
    ASSERT_EQ(empty.holder_count, 2u);
    EXPECT_EQ(empty.holders[0], 1u);
    EXPECT_EQ(empty.holders[1], 3u);
    item_store_free(&empty);
    item_store_free(&store);
    EXPECT_EQ(store.records, nullptr);
    EXPECT_EQ(store.count, 0u);
    arena_free(&arena);
}
