// Item types, weapon kinds and materials from raw bytes made with the table
// writer; model names from a loaded image; the item model name rules.
#include "gamedata/item_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gx_tables_writer.h"
#include "le_writer.h"
#include "support/temp_dir.h"

namespace {

// Nearly every field is derived from the index, so a value read from the wrong record or field
// shows up: type 7 has condition 1007, slot 7, weight 14 and flag 1. The first two names are fixed
// because the search recognises the records by them.
std::vector<GxItemDesc> item_descs()
{
    std::vector<GxItemDesc> items;
    for (u32 i = 0; i < 43; i++)
        items.push_back({"Item " + std::to_string(i), "item" + std::to_string(i), 1000 + i, (u16)(i % 45),
                         (u16)(i * 2), (u8)(i % 2)});
    items[0].name = "Dagger";
    items[1].name = "Short Sword";
    return items;
}

// Swing weight, minimum and maximum damage grow with the index. The skills 14 in the first kind
// and 16 in the last are required: the reader refuses the table when either is 15.
std::vector<GxWeaponKindDesc> kind_descs()
{
    std::vector<GxWeaponKindDesc> kinds;
    for (i32 k = 0; k < 16; k++) kinds.push_back({100 + k, k, k + 5, 15});
    kinds[0].skill = 14;
    kinds[15].skill = 16;
    return kinds;
}

// Ten names, as the reader expects. The last has 25 characters, more than a name can keep, to show
// where it is cut.
const std::vector<std::string> MATERIALS{"Iron", "Steel", "Bronze", "Glass", "Bone",
                                         "Jade", "Obsidian", "Star", "Rune", "A very long material name"};

// The second vector must not be the first one, because inserting a vector's own range into itself
// is undefined.
void append(std::vector<u8> &out, const std::vector<u8> &b)
{
    out.insert(out.end(), b.begin(), b.end());
}

// Some leading bytes, the weapon kinds and item records, the materials.
std::vector<u8> item_file(const std::vector<GxItemDesc> &items = item_descs(),
                          const std::vector<GxWeaponKindDesc> &kinds = kind_descs(), u32 lead = 500)
{
    // With the default lead, the weapon kinds begin at 500 and take 384 bytes, so item record 0 is
    // at 884. The 43 records of 754 bytes follow, then the materials. The offsets in the tests
    // below are built from these numbers.
    std::vector<u8> file(lead, 0x55);
    append(file, gx_write_item_block(kinds, items));
    append(file, gx_write_materials(MATERIALS));
    return file;
}

}  // namespace

TEST(ItemTables, ReadsTypesWeaponKindsAndMaterials)
{
    std::vector<u8> file = item_file();
    ItemTables t;
    ASSERT_EQ(gx_read_item_tables(file.data(), file.size(), &t), STATUS_OK);
    EXPECT_STREQ(t.item_types[0].name, "Dagger");
    EXPECT_STREQ(t.item_types[42].name, "Item 42");
    EXPECT_STREQ(t.item_types[7].model_base, "item7");
    EXPECT_EQ(t.item_types[7].max_condition, 1007u);
    EXPECT_EQ(t.item_types[7].model_slot, 7);
    EXPECT_EQ(t.item_types[7].weight, 14);
    EXPECT_EQ(t.item_types[7].flag, 1);
    EXPECT_EQ(t.item_types[8].flag, 0);
    EXPECT_EQ(t.weapon_kinds[3].swing_weight, 103);
    EXPECT_EQ(t.weapon_kinds[3].damage_min, 3);
    EXPECT_EQ(t.weapon_kinds[3].damage_max, 8);
    EXPECT_EQ(t.weapon_kinds[15].skill, 16);
    EXPECT_STREQ(t.material_names[0], "Iron");
    EXPECT_STREQ(t.material_names[8], "Rune");
    EXPECT_STREQ(t.material_names[9], "A very long mat");  // 15 characters kept
    // The third record starts at 884 + 2 * 754 = 2392. Index 43 is one past the last type and
    // gives null.
    EXPECT_EQ(gx_item_type_record(file.data(), file.size(), 2), file.data() + 500 + 384 + 2 * 754);
    EXPECT_EQ(gx_item_type_record(file.data(), file.size(), 43), nullptr);
}

TEST(ItemTables, NameLengths)
{
    // The name field has 32 bytes. 31 characters leave room for the NUL; 32 fill the field, and
    // the reader has to drop the last one to end the string. Of the 11 characters of the model
    // name, nine remain.
    std::vector<GxItemDesc> items = item_descs();
    items[5].name = std::string(31, 'n');
    items[6].name = std::string(32, 'm');  // no NUL in the field
    items[5].model_base = "abcdefghijk";
    std::vector<u8> file = item_file(items);
    ItemTables t;
    ASSERT_EQ(gx_read_item_tables(file.data(), file.size(), &t), STATUS_OK);
    EXPECT_EQ(std::string(t.item_types[5].name), std::string(31, 'n'));
    EXPECT_EQ(std::string(t.item_types[6].name), std::string(31, 'm'));
    EXPECT_STREQ(t.item_types[5].model_base, "abcdefghi");
}

TEST(ItemTables, FindsTheRealRecordsPastLookAlikes)
{
    std::vector<u8> real = item_file();
    // A "Dagger" too near the start, and one whose next record is wrong.
    std::vector<u8> file(real.begin(), real.end());
    // Seven bytes include the NUL. At offset 10 there is no room for the 384 bytes of weapon kinds
    // that must come before record 0.
    memcpy(file.data() + 10, "Dagger", 7);
    std::vector<GxItemDesc> wrong = item_descs();
    wrong[1].name = "Long Sword";
    std::vector<u8> decoy = gx_write_item_block({}, std::vector<GxItemDesc>(wrong.begin(), wrong.begin() + 2));
    std::vector<u8> bad_index = gx_write_item_block({}, std::vector<GxItemDesc>(wrong.begin(), wrong.begin() + 2));
    memcpy(bad_index.data() + 754, "Short Sword", 12);
    // Byte 32 of a record holds its index. The second record now has the right name but says 2
    // instead of 1, so matching both names isn't enough.
    bad_index[754 + 32] = 2;
    // The decoys go in at 400, beyond the first 384 bytes, so they can't be dismissed for their
    // position and must fail on their content.
    std::vector<u8> joined(file.begin(), file.begin() + 400);
    append(joined, decoy);
    append(joined, bad_index);
    append(joined, std::vector<u8>(file.begin() + 400, file.end()));
    const u8 *first = gx_find_item_records(joined.data(), joined.size());
    ASSERT_NE(first, nullptr);
    // The real record 0 moves back by the size of both decoys: 400 bytes before them, then the
    // remaining 100 of the lead and the 384 of weapon kinds.
    EXPECT_EQ(first - joined.data(), (ptrdiff_t)(400 + decoy.size() + bad_index.size() + 100 + 384));

    // The size ends one byte before the last record does, and then no records are reported at all.
    EXPECT_EQ(gx_find_item_records(real.data(), 500 + 384 + 43 * 754 - 1), nullptr);
    std::vector<u8> early = item_file(item_descs(), kind_descs(), 0);
    // Record 0 now begins 384 bytes in: just far enough.
    EXPECT_EQ(gx_find_item_records(early.data(), early.size()), early.data() + 384);
    // Skipping one byte leaves 383 before record 0, one fewer than the weapon kinds need.
    EXPECT_EQ(gx_find_item_records(early.data() + 1, early.size() - 1), nullptr);
}

TEST(ItemTables, FaultsInTheTables)
{
    std::vector<GxItemDesc> items = item_descs();
    std::vector<GxWeaponKindDesc> kinds = kind_descs();
    std::vector<u8> index_wrong = item_file();
    // Record 20 claims to be 21. The first two records are still right, so the search succeeds and
    // the later check of all indexes has to catch it.
    index_wrong[500 + 384 + 20 * 754 + 32] = 21;
    std::vector<GxWeaponKindDesc> skill_wrong = kinds;
    skill_wrong[15].skill = 15;
    std::vector<GxWeaponKindDesc> first_wrong = kinds;
    first_wrong[0].skill = 15;
    std::vector<u8> no_materials = item_file();
    no_materials.resize(500 + 384 + 43 * 754);
    std::vector<u8> empty_material = item_file();
    append(empty_material, {});
    {
        // "\0Iron\0Steel\0" followed by an empty string.
        std::vector<u8> f = item_file();
        f.resize(500 + 384 + 43 * 754);
        append(f, gx_write_materials({"Iron", "Steel", "", "X", "X", "X", "X", "X", "X", "X"}));
        empty_material = f;
    }
    std::vector<u8> unterminated = item_file();
    unterminated.pop_back();  // the tenth name has no NUL
    // A table that can't be located gives not found; one that is located but breaks a rule gives
    // malformed data.
    struct Case {
        const char *what;
        std::vector<u8> file;
        Status expected;
    } cases[] = {
        {"an index out of place", index_wrong, STATUS_MALFORMED_DATA},
        {"last weapon kind's skill", item_file(items, skill_wrong), STATUS_MALFORMED_DATA},
        {"first weapon kind's skill", item_file(items, first_wrong), STATUS_MALFORMED_DATA},
        {"no materials", no_materials, STATUS_NOT_FOUND},
        {"an empty material", empty_material, STATUS_MALFORMED_DATA},
        {"an unterminated material", unterminated, STATUS_MALFORMED_DATA},
        {"no records", std::vector<u8>(40000, 0), STATUS_NOT_FOUND},
        {"nothing", {}, STATUS_NOT_FOUND},
    };
    for (const Case &c : cases) {
        std::vector<u8> copy = c.file;
        ItemTables t;
        // Fills the result with non-zero bytes first, so the empty names checked below prove that
        // a failed read clears them itself.
        memset(&t, 0x77, sizeof t);
        EXPECT_EQ(gx_read_item_tables(copy.empty() ? nullptr : copy.data(), copy.size(), &t), c.expected) << c.what;
        EXPECT_EQ(t.item_types[0].name[0], 0) << c.what;
        EXPECT_EQ(t.material_names[0][0], 0) << c.what;
    }
}

namespace {

// An image with one data object holding two string tables of chosen length, anchored at
// "bataxe.3d" and "edagger.3d". It owns the arena, so the loaded image is usable as long as this
// object lives.
struct ModelExe {
    Arena arena;
    GameExe exe;
    std::vector<u8> bytes;
    ModelExe(u32 first_count, u32 second_count)
    {
        arena_init(&arena, 0);
        GxData d{0x20000, {}, {}};
        std::vector<std::string> a{"bataxe.3d"}, b{"edagger.3d"};
        for (u32 i = 1; i < first_count; i++) a.push_back("model" + std::to_string(i) + ".3d");
        // Replaces the last name of the first table with one that is too long. first_count must be
        // at least 2, or the anchor itself would be overwritten.
        a.back() = "averyveryverylongname.3d";
        for (u32 i = 1; i < second_count; i++) b.push_back("hand" + std::to_string(i) + ".3d");
        gx_data_string_table(&d, std::vector<std::string>(a.begin(), a.begin() + first_count));
        // Address 0 lies in no object, so this word ends the run of pointers and keeps a short
        // table from running on into what follows.
        gx_data_u32(&d, 0);
        gx_data_string_table(&d, b);
        gx_data_u32(&d, 0);
        LeImageDesc image{};
        image.page_size = 4096;
        image.objects.push_back({0, 0x20000, 0, d.bytes, 0, {}});
        gx_data_add_fixups(d, 1, &image);
        bytes = le_write(image, nullptr);
        gx_load_le(bytes.data(), bytes.size(), &arena, &exe);
    }
    ~ModelExe() { arena_free(&arena); }
};

}  // namespace

TEST(ItemTables, ModelNamesFromTheLoadedExecutable)
{
    ModelExe full(40, 15);
    ItemTables t{};
    ASSERT_EQ(gx_read_weapon_models(&full.exe, &t), STATUS_OK);
    ASSERT_EQ(gx_read_weapon_models_extra(&full.exe, &t), STATUS_OK);
    EXPECT_STREQ(t.model_names[0], "bataxe.3d");
    EXPECT_STREQ(t.model_names[38], "model38.3d");
    EXPECT_STREQ(t.model_names[39], "averyveryverylo");  // 15 characters kept
    EXPECT_STREQ(t.model_names[40], "edagger.3d");
    EXPECT_STREQ(t.model_names[54], "hand14.3d");

    // Each table is one name short of the 40 and 15 that are required. Both anchors are present,
    // so the result is malformed data, unlike the image without objects below.
    ModelExe short_first(39, 14);
    ItemTables s{};
    EXPECT_EQ(gx_read_weapon_models(&short_first.exe, &s), STATUS_MALFORMED_DATA);
    EXPECT_EQ(gx_read_weapon_models_extra(&short_first.exe, &s), STATUS_MALFORMED_DATA);
    GameExe empty{};
    EXPECT_EQ(gx_read_weapon_models(&empty, &s), STATUS_NOT_FOUND);
}

TEST(ItemTables, ItemModelNames)
{
    ItemTables t{};
    for (u32 s = 0; s < 40; s++) snprintf(t.model_names[s], 16, "slot%u.3d", s);
    t.item_types[31].model_slot = 12;
    t.item_types[3].model_slot = 39;
    t.item_types[4].model_slot = 40;
    // For type 31, values 9001 to 9052 choose a letter, going through the alphabet twice: 9023 is
    // 22 past the start and gives w, 9027 is 26 past and begins again at a. The letters x and y
    // come out as z, as 9024 and 9025 show. Just outside the range, and for other types, the
    // slot's name is used. Slot 40 and type 43 give an empty name.
    struct Case {
        u32 type;
        i32 value;
        const char *expected;
    } cases[] = {
        {31, 9001, "sigila.3d"}, {31, 9026, "sigilz.3d"}, {31, 9024, "sigilz.3d"}, {31, 9025, "sigilz.3d"},
        {31, 9023, "sigilw.3d"}, {31, 9027, "sigila.3d"}, {31, 9052, "sigilz.3d"}, {31, 9053, "slot12.3d"},
        {31, 9000, "slot12.3d"}, {3, 9001, "slot39.3d"}, {4, 0, ""},         {43, 0, ""},
    };
    for (const Case &c : cases) {
        char out[16];
        EXPECT_STREQ(gx_item_model_name(&t, c.type, c.value, out), c.expected) << c.type << " " << c.value;
    }
}

TEST(ItemTables, TheDemoExecutableHasItems)
{
    std::string file = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
    ItemTables t;
    ASSERT_EQ(gx_read_item_tables((const u8 *)file.data(), file.size(), &t), STATUS_OK);
    EXPECT_STREQ(t.item_types[9].name, "Long Bow");
    EXPECT_STREQ(t.material_names[1], "Steel");
    Arena arena;
    arena_init(&arena, 0);
    GameExe exe;
    ASSERT_EQ(gx_load_le((const u8 *)file.data(), file.size(), &arena, &exe), STATUS_OK);
    // Both readers add model names to the tables already filled from the raw file.
    // gx_item_model_name needs the two parts together: the type's slot from the first read and the
    // slot's name from this one.
    ASSERT_EQ(gx_read_weapon_models(&exe, &t), STATUS_OK);
    ASSERT_EQ(gx_read_weapon_models_extra(&exe, &t), STATUS_OK);
    char out[16];
    EXPECT_STREQ(gx_item_model_name(&t, 4, 0, out), "bataxe.3d");
    EXPECT_STREQ(gx_item_model_name(&t, 0, 0, out), "dagger.3d");
    EXPECT_STREQ(t.model_names[40], "edagger.3d");
    arena_free(&arena);
}
