// The creature table over raw bytes made with the table writer: the anchor
// pair, the checks on its fields, and the code strings found by address.
#include "gamedata/creatures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gx_tables_writer.h"
#include "le_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr u32 BASE = 0x00062000;  // where the writer's data "runs"

std::vector<GxCreatureDesc> kinds()
{
    std::vector<GxCreatureDesc> out;
    for (u32 k = 0; k < 16; k++) {
        GxCreatureDesc c{};
        c.name = "Kind " + std::to_string(k);
        for (i32 i = 0; i < 8; i++) c.stats[i] = (i32)k * 10 + i;
        for (i32 i = 0; i < 6; i++) c.values[i] = (i32)k + 100 * (i + 1);
        c.value124 = (u16)(500 + k);
        c.block126[3] = 2;
        c.block126[4] = 9;
        c.codes[0] = "c" + std::to_string(k);
        c.codes[1] = "abcdefg";
        c.bytes[0] = 1, c.bytes[1] = 2, c.bytes[2] = 3, c.bytes[3] = (u8)k;
        c.sprite_prefix = "k" + std::to_string(k) + "x";
        out.push_back(c);
    }
    out[0].name = "Scamp";
    out[0].sprite_prefix = "smpw";
    out[1].name = "Skelk";
    return out;
}

struct File {
    std::vector<u8> bytes;
    u32 table;  // offset of the table in bytes
};

File creature_file(const std::vector<GxCreatureDesc> &k = kinds(), u8 small = 15, u32 id = 4096)
{
    GxData d{BASE, {}, {}};
    gx_data_string(&d, "Scamp");  // no "Skelk" 206 bytes on
    d.bytes.resize(300, 0);
    File f;
    f.table = gx_data_creatures(&d, k, std::vector<u8>(36, small), std::vector<u32>(64, id));
    f.bytes = d.bytes;
    return f;
}

}  // namespace

TEST(Creatures, ReadsEveryKind)
{
    File f = creature_file();
    CreatureTable t;
    ASSERT_EQ(gx_read_creature_table(f.bytes.data(), f.bytes.size(), nullptr, &t), STATUS_OK);
    EXPECT_STREQ(t.kinds[0].name, "Scamp");
    EXPECT_STREQ(t.kinds[15].name, "Kind 15");
    EXPECT_EQ(t.kinds[3].stats[7], 37);
    EXPECT_EQ(t.kinds[3].values[0], 103);
    EXPECT_EQ(t.kinds[3].values[5], 603);
    EXPECT_EQ(t.kinds[3].value124, 503);
    i32 low, high;
    memcpy(&low, t.kinds[3].block126 + 12, 4);
    memcpy(&high, t.kinds[3].block126 + 16, 4);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 9);
    EXPECT_STREQ(t.kinds[3].codes[0], "c3");
    EXPECT_STREQ(t.kinds[3].codes[1], "abcdefg");
    EXPECT_EQ(t.kinds[3].bytes[3], 3);
    EXPECT_STREQ(t.kinds[0].sprite_names[0], "smpw00.kvi");
    EXPECT_STREQ(t.kinds[12].sprite_names[46], "k12x46.kvi");
    EXPECT_EQ(t.small_values[35], 15);
    EXPECT_EQ(t.ids[63], 4096u);
}

TEST(Creatures, FaultsMakeTheWholeTableMalformed)
{
    std::vector<GxCreatureDesc> zero_68 = kinds();
    zero_68[7].values[1] = 0;
    std::vector<GxCreatureDesc> no_name = kinds();
    no_name[4].name = "";
    std::vector<GxCreatureDesc> range = kinds();
    range[9].block126[3] = 10;
    std::vector<GxCreatureDesc> long_code = kinds();
    long_code[2].codes[0] = "abcdefgh";
    std::vector<GxCreatureDesc> control_code = kinds();
    control_code[2].codes[1] = "a\tb";
    File short_file = creature_file();
    short_file.bytes.resize(short_file.table + 48645);
    File exact = creature_file();
    exact.bytes.resize(exact.table + 48646);
    File sprite = creature_file();
    sprite.bytes[sprite.table + 3296] = 'x';
    struct Case {
        const char *what;
        std::vector<u8> bytes;
        Status expected;
    } cases[] = {
        {"an int at 68 of 0", creature_file(zero_68).bytes, STATUS_MALFORMED_DATA},
        {"an empty name", creature_file(no_name).bytes, STATUS_MALFORMED_DATA},
        {"a range that runs backwards", creature_file(range).bytes, STATUS_MALFORMED_DATA},
        {"a code string of 8", creature_file(long_code).bytes, STATUS_MALFORMED_DATA},
        {"a control byte in a code", creature_file(control_code).bytes, STATUS_MALFORMED_DATA},
        {"a small value of 16", creature_file(kinds(), 16).bytes, STATUS_MALFORMED_DATA},
        {"an id of 0", creature_file(kinds(), 0, 0).bytes, STATUS_MALFORMED_DATA},
        {"an id of 4097", creature_file(kinds(), 0, 4097).bytes, STATUS_MALFORMED_DATA},
        {"a table cut one byte short", short_file.bytes, STATUS_MALFORMED_DATA},
        {"a table that just fits", exact.bytes, STATUS_OK},
        {"no first sprite", sprite.bytes, STATUS_MALFORMED_DATA},
        {"no table", std::vector<u8>(1000, 0), STATUS_NOT_FOUND},
    };
    for (const Case &c : cases) {
        std::vector<u8> copy = c.bytes;
        CreatureTable t;
        memset(&t, 0x5A, sizeof t);
        EXPECT_EQ(gx_read_creature_table(copy.data(), copy.size(), nullptr, &t), c.expected) << c.what;
        if (c.expected != STATUS_OK) {
            EXPECT_EQ(t.kinds[0].name[0], 0) << c.what;
        }
    }
}

TEST(Creatures, SkipsAScampWithoutASkelk)
{
    File f = creature_file();
    // The decoy "Scamp" at the start of the file is not the table.
    ASSERT_EQ(memcmp(f.bytes.data() + 1, "Scamp", 6), 0);
    CreatureTable t;
    ASSERT_EQ(gx_read_creature_table(f.bytes.data(), f.bytes.size(), nullptr, &t), STATUS_OK);
    EXPECT_STREQ(t.kinds[1].name, "Skelk");
}

// An executable whose creature table lies in a data object and whose code
// strings lie where a linker put them: in an object of their own, whose
// pages come before or after the table's in the file, or just before the
// table with another string in between.
namespace {

constexpr u32 STRINGS_BASE = 0x00200000;

struct Image {
    std::vector<u8> bytes;
    Arena arena;
    GameExe exe;
    Image() { arena_init(&arena, 0); }
    ~Image() { arena_free(&arena); }
};

enum Placement { OWN_OBJECT_AFTER, OWN_OBJECT_BEFORE, BEFORE_TABLE_WITH_A_STRING_BETWEEN };

void make_image(Placement where, Image *out)
{
    GxData data{BASE, {}, {}};
    gx_data_string(&data, "Scamp");
    // Far enough that strings stored before the data lie out of the
    // content rule's reach.
    data.bytes.resize(where == OWN_OBJECT_BEFORE ? 20000 : 300, 0);
    GxData strings{STRINGS_BASE, {}, {}};
    gx_data_string(&strings, "first");
    if (where == BEFORE_TABLE_WITH_A_STRING_BETWEEN) {
        // The strings, then one more string the table does not name.
        GxData scratch{BASE, {}, {}};
        scratch.bytes = data.bytes;
        gx_data_creatures(&scratch, kinds(), std::vector<u8>(36, 1), std::vector<u32>(64, 9), &data);
        gx_data_string(&data, "zz");
        data.bytes.resize((data.bytes.size() + 3) & ~3u, 0);
        std::vector<u8> table(scratch.bytes.end() - GX_WRITER_CREATURE_TABLE, scratch.bytes.end());
        data.bytes.insert(data.bytes.end(), table.begin(), table.end());
    } else {
        gx_data_creatures(&data, kinds(), std::vector<u8>(36, 1), std::vector<u32>(64, 9), &strings);
    }
    LeImageDesc image{};
    image.page_size = 4096;
    image.mz_stub = true;
    image.eip_object = 1;
    LeObjectDesc data_object{0, BASE, 0x2003, data.bytes, 0, {}};
    LeObjectDesc strings_object{0, STRINGS_BASE, 0x2001, strings.bytes, 0, {}};
    if (where == OWN_OBJECT_BEFORE) image.objects.push_back(strings_object);
    image.objects.push_back(data_object);
    if (where == OWN_OBJECT_AFTER) image.objects.push_back(strings_object);
    out->bytes = le_write(image, nullptr);
    ASSERT_EQ(gx_load_le(out->bytes.data(), out->bytes.size(), &out->arena, &out->exe), STATUS_OK);
}

}  // namespace

TEST(Creatures, CodeStringsAreFollowedThroughTheObjectTable)
{
    for (Placement where : {OWN_OBJECT_AFTER, OWN_OBJECT_BEFORE, BEFORE_TABLE_WITH_A_STRING_BETWEEN}) {
        SCOPED_TRACE(where);
        Image image;
        make_image(where, &image);
        CreatureTable t;
        ASSERT_EQ(gx_read_creature_table(image.bytes.data(), image.bytes.size(), &image.exe, &t), STATUS_OK);
        for (u32 k = 0; k < 16; k++) {
            EXPECT_EQ(std::string(t.kinds[k].codes[0]), "c" + std::to_string(k)) << k;
            EXPECT_STREQ(t.kinds[k].codes[1], "abcdefg") << k;
        }
        // Without the image, the content rule cannot tell: it finds no
        // place, or the wrong one.
        CreatureTable guessed;
        Status st = gx_read_creature_table(image.bytes.data(), image.bytes.size(), nullptr, &guessed);
        EXPECT_TRUE(st != STATUS_OK || strcmp(guessed.kinds[3].codes[0], "c3") != 0);
    }

    // An image whose objects do not hold the addresses: the strings are
    // placed by content, as before.
    Image other;
    make_image(OWN_OBJECT_AFTER, &other);
    File f = creature_file();
    CreatureTable t;
    ASSERT_EQ(gx_read_creature_table(f.bytes.data(), f.bytes.size(), &other.exe, &t), STATUS_OK);
    EXPECT_STREQ(t.kinds[3].codes[0], "c3");
    EXPECT_STREQ(t.kinds[15].codes[1], "abcdefg");
}

// The demo's GAME.EXE keeps its code strings in an object of their own,
// after the table's: only the object table finds them.
TEST(Creatures, TheDemoExecutableHasCreatures)
{
    std::string file = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
    Arena arena;
    arena_init(&arena, 0);
    GameExe exe;
    ASSERT_EQ(gx_load_le((const u8 *)file.data(), file.size(), &arena, &exe), STATUS_OK);
    CreatureTable t;
    ASSERT_EQ(gx_read_creature_table((const u8 *)file.data(), file.size(), &exe, &t), STATUS_OK);
    EXPECT_STREQ(t.kinds[1].name, "Skelk");
    EXPECT_STREQ(t.kinds[7].codes[0], "IK");
    EXPECT_STREQ(t.kinds[0].codes[1], "x");
    EXPECT_NE(gx_read_creature_table((const u8 *)file.data(), file.size(), nullptr, &t), STATUS_OK);
    arena_free(&arena);
}
