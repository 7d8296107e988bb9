// The spell table over raw bytes made with the table writer, the school
// skills before it, and the record's pack and unpack.
#include "gamedata/spells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gx_tables_writer.h"
#include "support/temp_dir.h"

namespace {

// Compares field by field, so padding and whatever follows the name's NUL play no part. The checks
// do not stop at the first difference, and i tells which record failed.
void expect_same(const SpellRecord &a, const SpellRecord &b, u32 i)
{
    EXPECT_STREQ(a.name, b.name) << i;
    EXPECT_EQ(a.number, b.number) << i;
    EXPECT_EQ(a.delivery_flags, b.delivery_flags) << i;
    EXPECT_EQ(a.icon, b.icon) << i;
    // Both arrays list the eight numbers in the same order, so k in a failure message points to
    // the field: 0 is duration_base, 7 is magnitude_level_div.
    const i32 va[8] = {a.duration_base, a.duration_step, a.duration_level_div, a.magnitude_min,
                       a.magnitude_max, a.magnitude_step_min, a.magnitude_step_max, a.magnitude_level_div};
    const i32 vb[8] = {b.duration_base, b.duration_step, b.duration_level_div, b.magnitude_min,
                       b.magnitude_max, b.magnitude_step_min, b.magnitude_step_max, b.magnitude_level_div};
    for (u32 k = 0; k < 8; k++) EXPECT_EQ(va[k], vb[k]) << i << " value " << k;
    EXPECT_EQ(a.element, b.element) << i;
    EXPECT_EQ(a.delivery, b.delivery) << i;
    EXPECT_EQ(a.cost, b.cost) << i;
    EXPECT_EQ(a.school, b.school) << i;
    EXPECT_EQ(a.detonation, b.detonation) << i;
    EXPECT_EQ(a.cost_skill, b.cost_skill) << i;
}

// Makes 31 records whose fields follow from the index, so a test can work out what to expect.
// Numbers run from 1 without a gap, which the reader insists on.
std::vector<GxSpellDesc> spell_descs()
{
    std::vector<GxSpellDesc> out;
    for (u32 i = 0; i < 31; i++) {
        GxSpellDesc s{};
        s.name = "Spell " + std::to_string(i + 1);
        s.number = (u8)(i + 1);
        s.delivery_flags = (u8)(i % 2);
        s.icon = (u8)(40 + i);
        // Record 5 gets 450 to 457, and record 0 gets -50 to -43, so negative values are covered
        // too.
        for (u32 k = 0; k < 8; k++) s.values[k] = (i32)(i * 100 + k) - 50;
        s.element = (u8)(i % 5);
        s.delivery = (u8)(i % 4);
        s.cost = (i32)i * 3;
        s.school = (i32)(i % 7);  // 6 has no skill
        s.detonation = (i32)(i % 3);
        out.push_back(s);
    }
    // The table is located by these names; changing the second alone is enough for
    // STATUS_NOT_FOUND.
    out[0].name = "Monster Summoning";
    out[1].name = "Detect Spell";
    return out;
}

// Puts lead bytes of filler in front of the block, so the table has to be searched for. The skills
// are one byte per school, 0 to 5, and precede the records.
std::vector<u8> spell_file(const std::vector<GxSpellDesc> &spells = spell_descs(),
                           const std::vector<u8> &skills = {8, 9, 10, 11, 21, 13}, u32 lead = 50)
{
    std::vector<u8> file(lead, 0x33);
    std::vector<u8> block = gx_write_spell_block(skills, spells);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

}  // namespace

TEST(Spells, ReadsAll31WithTheirSchoolSkills)
{
    std::vector<u8> file = spell_file();
    SpellRecord s[31];
    ASSERT_EQ(spell_table_read(file.data(), file.size(), s), STATUS_OK);
    // 50 bytes of filler and the 10 bytes that the block holds before record 0.
    EXPECT_EQ(spell_table_find(file.data(), file.size()), file.data() + 60);
    EXPECT_STREQ(s[0].name, "Monster Summoning");
    EXPECT_STREQ(s[30].name, "Spell 31");
    EXPECT_EQ(s[30].number, 31);
    EXPECT_EQ(s[5].delivery_flags, 1);
    EXPECT_EQ(s[5].icon, 45);
    EXPECT_EQ(s[5].duration_base, 450);
    EXPECT_EQ(s[5].magnitude_level_div, 457);
    EXPECT_EQ(s[5].element, 0);
    EXPECT_EQ(s[5].delivery, 1);
    EXPECT_EQ(s[5].cost, 15);
    EXPECT_EQ(s[5].detonation, 2);
    // A record's school picks one of the six skill bytes: school 3 gives the fourth, 11. The
    // result is -1 when the byte is not accepted as a skill or the school has no byte.
    struct Case {
        u32 spell;
        i32 school, skill;
    } cases[] = {
        {0, 0, 8}, {3, 3, 11}, {4, 4, -1},  // the school's byte is 21
        {5, 5, 13}, {6, 6, -1},             // no school 6
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s[c.spell].school, c.school) << c.spell;
        EXPECT_EQ(s[c.spell].cost_skill, c.skill) << c.spell;
    }
}

TEST(Spells, SchoolSkillsNeedTenBytesBeforeTheTable)
{
    std::vector<u8> file = spell_file();
    // Dropping 51 bytes takes the filler and the block's first byte. The table is still found and
    // read, but the skills can no longer be reached, so they become -1 instead of failing the
    // read.
    std::vector<u8> near(file.begin() + 50 + 1, file.end());  // record 0 at 9
    SpellRecord s[31];
    ASSERT_EQ(spell_table_read(near.data(), near.size(), s), STATUS_OK);
    EXPECT_EQ(s[0].cost_skill, -1);
    std::vector<u8> at_ten(file.begin() + 50, file.end());
    ASSERT_EQ(spell_table_read(at_ten.data(), at_ten.size(), s), STATUS_OK);
    EXPECT_EQ(s[0].cost_skill, 8);
}

TEST(Spells, FaultsAndAbsence)
{
    // Both names still match here, so the table is found and the wrong number makes it malformed.
    // The other two cases fail earlier, in the search itself.
    std::vector<GxSpellDesc> wrong = spell_descs();
    wrong[2].number = 4;
    std::vector<u8> cut = spell_file();
    cut.pop_back();
    std::vector<GxSpellDesc> no_second = spell_descs();
    // The right name is a prefix of this one, so the search must compare the name to its end.
    no_second[1].name = "Detect Spells";
    struct Case {
        const char *what;
        std::vector<u8> file;
        Status expected;
    } cases[] = {
        {"third record numbered 4", spell_file(wrong), STATUS_MALFORMED_DATA},
        {"table cut short", cut, STATUS_NOT_FOUND},
        {"second name differs", spell_file(no_second), STATUS_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SpellRecord s[31];
        // Filled with junk so that the checks below show a failed read clearing the output.
        memset(s, 0x44, sizeof s);
        EXPECT_EQ(spell_table_read(c.file.data(), c.file.size(), s), c.expected) << c.what;
        EXPECT_EQ(s[0].name[0], 0) << c.what;
        EXPECT_EQ(s[0].number, 0) << c.what;
    }
}

TEST(Spells, PackThenUnpackGivesTheSameRecord)
{
    std::vector<u8> file = spell_file();
    SpellRecord s[31];
    ASSERT_EQ(spell_table_read(file.data(), file.size(), s), STATUS_OK);
    for (u32 i = 0; i < 31; i++) {
        u8 raw[GX_SPELL_RECORD_SIZE];
        // The filler marks each byte that packing does not write, so the gaps between fields can
        // be checked afterwards.
        memset(raw, 0xEE, sizeof raw);
        spell_table_pack_record(&s[i], raw);
        SpellRecord back;
        spell_table_unpack_record(raw, &back);
        SpellRecord expected = s[i];
        // The skill comes from the bytes ahead of the table and not from the record, so unpacking
        // a lone record cannot recover it.
        expected.cost_skill = -1;
        expect_same(back, expected, i);
        // Bytes no field covers are left as they were.
        for (u32 k = 67; k < 77; k++) ASSERT_EQ(raw[k], 0xEE) << k;
        for (u32 k = 79; k < 95; k++) ASSERT_EQ(raw[k], 0xEE) << k;
        for (u32 k = 99; k < 103; k++) ASSERT_EQ(raw[k], 0xEE) << k;
        for (u32 k = 111; k < GX_SPELL_RECORD_SIZE; k++) ASSERT_EQ(raw[k], 0xEE) << k;
        EXPECT_EQ(raw[31], 0);  // the name area is cleared
    }
}

TEST(Spells, LongNames)
{
    GxSpellDesc d = spell_descs()[4];
    d.name = std::string(32, 'q');  // fills the field, no NUL
    std::vector<u8> raw = gx_write_spell_record(d);
    SpellRecord r;
    spell_table_unpack_record(raw.data(), &r);
    // The 32nd character gives way to the NUL, and packing the result does not bring it back.
    EXPECT_EQ(std::string(r.name), std::string(31, 'q'));
    u8 packed[GX_SPELL_RECORD_SIZE] = {};
    spell_table_pack_record(&r, packed);
    EXPECT_EQ(std::string((const char *)packed), std::string(31, 'q'));
}

TEST(Spells, TheDemoExecutableHasSpells)
{
    std::string file = read_file(std::string(VM_DEMO_DIR) + "/GAME.EXE");
    SpellRecord s[31];
    ASSERT_EQ(spell_table_read((const u8 *)file.data(), file.size(), s), STATUS_OK);
    EXPECT_STREQ(s[1].name, "Detect Spell");
    EXPECT_EQ(s[30].number, 31);
    // An unresolved skill is -1, so this also proves that each demo spell's school leads to a
    // skill.
    for (const SpellRecord &r : s) EXPECT_GE(r.cost_skill, 8);
}
