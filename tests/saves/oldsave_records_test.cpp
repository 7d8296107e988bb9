/*
 * Lays character, item and magic-item bytes out by hand and checks the old-save readers and
 * writers against them, offset by offset. The two character tests share one filled payload: the
 * first decodes it whole and writes its class part back, the second cuts it short. The item test
 * does the same for an item, whole and then truncated. The magic tests go the other way, from a
 * definition to a raw block, whose words are read back out of the bytes. Fixtures are sized in
 * full before values go in, because the little-endian helpers here do not grow a buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "saves/oldsave.h"

namespace {

// The buffer must already reach at + 4. The low byte goes first, so 0x80000005 is laid down as 05
// 00 00 80.
void put32(std::vector<u8> &b, u64 at, u32 v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (u8)(v >> (8 * i));
}

void put16(std::vector<u8> &b, u64 at, u16 v)
{
    b[at] = (u8)v;
    b[at + 1] = (u8)(v >> 8);
}

// A character payload with a distinct value in every field the reader takes.
std::vector<u8> character_payload()
{
    std::vector<u8> p(OLD_CHARACTER_PAYLOAD, 0);
    // No NUL follows within the field: the next byte, at 32, is the 60 of the first current
    // attribute. A reader that looked for a terminator would run on into the attributes.
    memset(&p[0], 'N', 32);  // a name of exactly 32 characters
    for (u32 i = 0; i < 8; i++) {
        // Current values run from 60 to 67 and base values from 40 to 47, so a reader that swaps
        // the two tables fails.
        put32(p, 32 + 4 * i, 60 + i);
        put32(p, 64 + 4 * i, 40 + i);
    }
    put16(p, 96, 11);
    put16(p, 98, 0xFFFF);  // unsigned
    put16(p, 100, 13);
    put32(p, 102, 20);
    put32(p, 106, 21);
    put32(p, 110, 22);
    // Each skill takes 12 bytes: current value, uses, base value. Skill 20 starts at 354 and ends
    // at 366, exactly where the shield value begins.
    for (u32 s = 0; s < 21; s++) {
        put32(p, 114 + 12 * s, 100 + s);
        put32(p, 118 + 12 * s, 200 + s);
        put32(p, 122 + 12 * s, 300 + s);
    }
    put32(p, 366, 7);
    put32(p, 374, 3);
    // The class block runs from 378 to 433. Offsets into it below are relative to its start.
    u8 *block = &p[378];
    memset(block, 'C', 24);  // a class name of 24 characters: cut to 23
    block[24] = 0x03;
    block[25] = 0x10;
    for (u32 k = 0; k < 6; k++) block[26 + k] = (u8)(k % 2 ? 0 : 9);  // non-zero reads 1
    put32(p, 378 + 32, 512);
    block[36] = 5;
    block[37] = 0x04;
    block[38] = 0x08;
    block[39] = 0xFE;  // only bit 0 counts: no
    block[40] = 0x11;
    block[41] = 2;
    block[42] = 7;
    block[43] = 6;
    // The last two slots hold 255, which must come back as CLASS_SLOT_EMPTY and not as a skill
    // number.
    for (u32 k = 0; k < 12; k++) block[44 + k] = (u8)(k < 10 ? k + 1 : 255);
    for (u32 k = 0; k < 8; k++) p[510 + k] = (u8)(k + 1);
    put32(p, 522, 4700);
    put32(p, 550, 8 | 16);
    p[574] = 2;
    p[575] = 3;
    p[576] = 4;
    p[577] = 9;
    put32(p, 590, 17);
    p[605] = 5;
    p[606] = 33;
    p[671] = 4;
    // This is the bit pattern of the float 1.0, but the anchor is expected back as the raw 32-bit
    // word, with no conversion.
    put32(p, 692, 0x3F800000);
    put32(p, 704, 12345);
    put32(p, 730, -2);
    p[737] = 0xE7;
    put32(p, 779, 999);
    return p;
}

TEST(OldCharacter, EveryFieldFromItsOffset)
{
    std::vector<u8> p = character_payload();
    OldCharacter c;
    oldsave_read_character(p.data(), p.size(), &c);
    EXPECT_EQ(strlen(c.name), 32u);
    EXPECT_EQ(c.attributes_current[7], 67);
    EXPECT_EQ(c.attributes[0], 40);
    EXPECT_EQ(c.spell_points, 11);
    EXPECT_EQ(c.spell_points_max, 65535);
    EXPECT_EQ(c.spell_points_max_base, 13);
    EXPECT_EQ(c.health_max_base, 22);
    EXPECT_EQ(c.skills_current[20], 120);
    EXPECT_EQ(c.skill_uses[20], 220);
    EXPECT_EQ(c.skills[20], 320);
    EXPECT_EQ(c.shield, 7);
    EXPECT_EQ(c.level, 3);
    EXPECT_EQ(c.hotkeys[7], 8);
    EXPECT_EQ(c.points, 4700);
    EXPECT_EQ(c.flags, 24u);
    EXPECT_EQ(c.hair, 2);
    EXPECT_EQ(c.eyes, 3);
    EXPECT_EQ(c.mouth, 4);
    EXPECT_EQ(c.beamed, 1);
    EXPECT_EQ(c.creature_kind, 17);
    EXPECT_EQ(c.race, 5);
    EXPECT_EQ(c.script_progress, 33);
    EXPECT_EQ(c.class_level, 4);
    EXPECT_EQ(c.anchor[1], 0x3F800000u);
    EXPECT_EQ(c.water_breathing_until, 12345u);
    EXPECT_EQ(c.captive_at, -2);
    EXPECT_EQ(c.confused_until, 999u);

    // The class definition is gathered from the whole payload, not just its block: the level comes
    // from 671, the points from 522, the extra byte from 737, and attributes, health and skills
    // from the base values.
    const ClassDefinition &k = c.class_def;
    EXPECT_EQ(strlen(k.name), 23u);
    EXPECT_EQ(k.level, 4);
    EXPECT_EQ(k.points, 4700);
    EXPECT_EQ(k.extra, 0xE7);
    EXPECT_EQ(k.attributes[7], 47);
    EXPECT_EQ(k.health, 22);
    EXPECT_EQ(k.skills[0], 300);  // the base value, not the current one
    EXPECT_EQ(k.class_skills[9], 10);
    EXPECT_EQ(k.class_skills[10], CLASS_SLOT_EMPTY);
    EXPECT_EQ(k.resists, 3);
    EXPECT_EQ(k.immune, 0x10);
    const u8 six[6] = {k.acute_hearing, k.absorbs_spells, k.double_healing,
                       k.regenerate_health, k.regenerate_sp, k.athleticism};
    for (u32 i = 0; i < 6; i++) EXPECT_EQ(six[i], i % 2 ? 0 : 1) << i;
    EXPECT_EQ(k.magery, 512);
    EXPECT_EQ(k.adrenaline_rush, 1);
    EXPECT_EQ(k.low_tolerance, 4);
    EXPECT_EQ(k.critical_weakness, 8);
    EXPECT_EQ(k.no_spell_point_potions, 0);
    EXPECT_EQ(k.forbidden_weapons, 0x11);
    EXPECT_EQ(k.armour, 2);
    EXPECT_EQ(k.spare_advantage, 1);
    EXPECT_EQ(k.material, 6);
    EXPECT_EQ(k.spell_count, 0u);
    EXPECT_EQ(k.item_count, 0u);

    // The class block written back is the block read.
    u8 block[OLD_CLASS_BLOCK_SIZE];
    ClassDefinition again = k;
    // The byte 0xFE was read as 0, so the flag is raised by hand to make the writer show a 1 at
    // offset 39.
    again.no_spell_point_potions = 1;
    oldsave_class_block_write(&again, block);
    // Reading loses detail, so the raw bytes are patched to what the reader kept: flag bytes such
    // as 9, 5 and 7 come back as 1.
    std::vector<u8> expected(p.begin() + 378, p.begin() + 434);
    expected[23] = 0;  // the name's 24th character is not kept
    for (u32 i = 0; i < 6; i++) expected[26 + i] = i % 2 ? 0 : 1;
    expected[36] = 1;
    expected[39] = 1;
    expected[42] = 1;
    EXPECT_EQ(std::vector<u8>(block, block + sizeof block), expected);
}

TEST(OldCharacter, AShortPayloadReadsAsZerosBeyondItsEnd)
{
    std::vector<u8> p = character_payload();
    OldCharacter c;
    // The buffer still holds its values past 600, such as the 5 at 605, so a reader that ignored
    // the length would not give zeros.
    oldsave_read_character(p.data(), 600, &c);
    EXPECT_EQ(c.race, 0);             // 605 is past 600: zero
    EXPECT_EQ(c.class_level, 0);
    EXPECT_EQ(c.class_def.level, 1);  // 0 counts as 1
    EXPECT_EQ(c.captive_at, 0);
    EXPECT_EQ(c.class_def.extra, 0);
    EXPECT_EQ(c.mouth, 4);            // 576 is inside
}

TEST(OldItem, FieldsAndTheirSpecialValues)
{
    std::vector<u8> p(OLD_ITEM_PAYLOAD, 0);
    memcpy(&p[0], "Short Sword", 11);
    put16(p, 32, 14);
    // The name fills 34 to 42, and the next byte, the low byte of the condition, is 80, which is
    // also 'P'. Reading one byte too far would give ten letters.
    memset(&p[34], 'P', 9);  // no NUL: nine characters
    put32(p, 43, 80);
    put32(p, 47, 100);
    put16(p, 51, 6);
    p[57] = 255;
    put32(p, 62, 0x80000005);
    // The low byte of this word is zero, so flagged reads 1 only if the high byte counts too.
    put16(p, 66, 0x100);
    put32(p, 722, 1);
    put32(p, 726, 2);
    put32(p, 738, 4242);
    OldItem it;
    oldsave_read_item(16, p.data(), p.size(), &it);
    EXPECT_STREQ(it.name, "Short Sword");
    EXPECT_EQ(it.base, 14);
    EXPECT_STREQ(it.picture, "PPPPPPPPP");
    EXPECT_EQ(it.condition, 80);
    EXPECT_EQ(it.condition_max, 100);
    EXPECT_EQ(it.material, 6);
    EXPECT_EQ(it.number, -1);
    // The reader keeps the top bit; it is the import that strips it from the count.
    EXPECT_EQ(it.quantity, (i32)0x80000005);
    EXPECT_EQ(it.flagged, 1);
    EXPECT_EQ(it.at722, 1);
    EXPECT_EQ(it.at726, 2);
    EXPECT_EQ(it.magic, 4242);
    EXPECT_EQ(it.head_byte, 16);
    // Short: the magic id at 738 is past the end.
    oldsave_read_item(0, p.data(), 738, &it);
    // The struct still held 4242 from the first read, so the field must be cleared, not skipped.
    // The word at 726 ends at 730, inside the 738 bytes.
    EXPECT_EQ(it.magic, 0);
    EXPECT_EQ(it.at726, 2);
}

i32 block_i32(const u8 *b, u32 at)
{
    // Bytes are widened to u32 before the shift, so a top byte of 0x80 or more does not overflow a
    // signed int.
    return (i32)((u32)b[at] | ((u32)b[at + 1] << 8) | ((u32)b[at + 2] << 16) | ((u32)b[at + 3] << 24));
}

MagicItemDef definition(std::vector<i32> app, std::vector<i32> adv)
{
    // Starts from zeros, so list entries beyond the given ones are 0. The lists must fit the
    // arrays, as nothing here checks their length.
    MagicItemDef d{};
    snprintf(d.quoted_name, sizeof d.quoted_name, "\"Ring of Tests\"");
    d.id = 9000;
    d.item = 19;
    d.level = 4;
    d.uses = 3;
    for (u32 i = 0; i < MGTXT_SPELLS; i++) d.spells[i] = (i32)i + 1;
    for (u32 i = 0; i < app.size(); i++) d.app[i] = app[i];
    d.app_count = (u8)app.size();
    for (u32 i = 0; i < adv.size(); i++) d.adv[i] = adv[i];
    d.adv_count = (u8)adv.size();
    return d;
}

TEST(OldMagicBlock, AppPairsEndAt100AndSkipBadSlots)
{
    struct Case {
        std::vector<i32> app;
        std::vector<std::pair<u32, i32>> slots;  // the slots set; every other is 0
    } cases[] = {
        {{5, 7, 100, 3, 40}, {{5, 7}}},
        {{1, 2, 3}, {{1, 2}}},                 // an odd last element is ignored
        {{-1, 9, 32, 9, 0, 6}, {{0, 6}}},      // outside 0..31: skipped
        {{31, 77}, {{31, 77}}},
    };
    for (const Case &c : cases) {
        MagicItemDef d = definition(c.app, {});
        u8 b[OLD_MAGIC_BLOCK_SIZE];
        EXPECT_EQ(oldsave_magic_record_build(&d, b), 9000);
        // Slot 31 covers bytes 558 to 561 and the id starts at 559. The {31, 77} case is therefore
        // proved by the id check below: had the id been written first, the slot's zero bytes would
        // have wiped it.
        for (u32 a = 0; a < 30; a++) {  // slots 30 and 31 run into the uses and the id
            i32 want = 0;
            for (auto &s : c.slots)
                if (s.first == a) want = s.second;
            EXPECT_EQ(block_i32(b, 186 + 12 * a), want) << "slot " << a;
        }
        // The id is written after the App slots.
        EXPECT_EQ(block_i32(b, 559), 9000);
    }
}

// Codes of one group gather as bits in one byte: 12 alone gives 8, while 9 and 13 give 1 + 16 =
// 17. A leading -1 leaves the codes after it without effect, yet -30 still sets byte 39.
TEST(OldMagicBlock, AdvCodesIntoTheClassPart)
{
    struct Case {
        std::vector<i32> adv;
        std::vector<std::pair<u32, u8>> bytes;  // class-part offset, value
        i32 magery;
    } cases[] = {
        {{-1, 12, 30}, {}, 0},
        {{12, -30}, {{24, 8}, {39, 1}}, 0},
        {{9, 13, 14, 18}, {{24, 17}, {25, 17}}, 0},
        {{19, 24, 29, 39}, {{26, 1}, {31, 1}, {36, 1}, {42, 1}}, 0},
        {{27}, {}, 512},
        {{25, 28}, {}, 768},
        {{31, 35, 37, 40}, {{40, 17}, {41, 1}, {43, 8}}, 0},
        {{41, 45, 46, 50}, {{37, 17}, {38, 17}}, 0},
        {{8, 51, 0}, {}, 0},
    };
    for (const Case &c : cases) {
        MagicItemDef d = definition({}, c.adv);
        u8 b[OLD_MAGIC_BLOCK_SIZE];
        oldsave_magic_record_build(&d, b);
        for (u32 n = 0; n < OLD_CLASS_BLOCK_SIZE; n++) {
            // These four bytes are the magery word, compared as a whole below; 512, for example,
            // would show up here as a 2 in byte 33.
            if (n >= 32 && n < 36) continue;
            u8 want = 0;
            for (auto &e : c.bytes)
                if (e.first == n) want = e.second;
            EXPECT_EQ(b[482 + n], want) << "adv " << c.adv[0] << " byte " << n;
        }
        EXPECT_EQ(block_i32(b, 482 + 32), c.magery);
    }
}

TEST(OldMagicBlock, HeadAndTail)
{
    MagicItemDef d = definition({}, {});
    memset(d.quoted_name, 'Q', 40);
    d.quoted_name[40] = 0;
    u8 b[OLD_MAGIC_BLOCK_SIZE];
    oldsave_magic_record_build(&d, b);
    for (u32 i = 0; i < 32; i++) EXPECT_EQ(b[i], 'Q');  // no NUL when 32 long
    EXPECT_EQ(b[32], 4);
    EXPECT_EQ(b[33], 19);
    for (u32 k = 0; k < 5; k++) EXPECT_EQ(b[538 + k], k + 1);
    // The uses are written twice, in two adjacent words.
    EXPECT_EQ(block_i32(b, 543), 3);
    EXPECT_EQ(block_i32(b, 547), 3);
}

}  // namespace
