/*
 * Checks writing and reading of class files by building one known class, with spells and items,
 * and passing it through several routes. The sample builders feed content_of, whose result goes
 * both to oldsave_write_class_file and, as JSON, to a Python writer; the two outputs must match
 * byte for byte and read back to the same values. Further tests cover empty content, missing
 * pointers, hand-made records and the limits on spells and items. The content struct only borrows
 * its pointers, so the class, spells and kit have to outlive it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gx_tables_writer.h"
#include "saves/oldsave.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Stores v low byte first: put32(b, 0, 0x01020304) gives 04 03 02 01. It overwrites and does not
// grow the vector, so at + 4 must not exceed b.size().
void put32(std::vector<u8> &b, u64 at, u32 v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (u8)(v >> (8 * i));
}

// Two lower-case digits per byte, high half first, so 0x5A becomes "5a" and the result is 2 * n
// characters long.
std::string hex(const u8 *p, u64 n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (u64 i = 0; i < n; i++) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// A class with a value of its own in every field.
ClassDefinition sample_class()
{
    ClassDefinition c{};
    snprintf(c.name, sizeof c.name, "Wayfarer");
    c.level = 2;
    // Steps of 5 give 30, 35, up to 65, so two swapped attributes would show up in the comparison.
    for (u32 i = 0; i < 8; i++) c.attributes[i] = 30 + 5 * (i32)i;
    c.health = 120;
    for (u32 s = 0; s < 21; s++) c.skills[s] = 5 + 2 * (i32)s;
    // Slots 0 to 10 hold skills 20 down to 10, and the last one is left empty so that the marker
    // value makes the round trip too.
    for (u32 k = 0; k < 12; k++) c.class_skills[k] = (u8)(k < 11 ? 20 - k : CLASS_SLOT_EMPTY);
    c.resists = 2;
    c.immune = 16;
    c.acute_hearing = 1;
    c.regenerate_sp = 1;
    c.athleticism = 1;
    // 768 does not fit in one byte, so a writer or reader that kept only the low byte would turn
    // it into 0.
    c.magery = 768;
    c.adrenaline_rush = 1;
    c.low_tolerance = 4;
    c.critical_weakness = 8;
    c.no_spell_point_potions = 1;
    c.forbidden_weapons = 1 | 16;
    c.armour = 1;
    c.spare_advantage = 1;
    c.material = 7;
    c.points = 123;
    c.extra = 0x5A;
    return c;
}

// Two parallel lists: item i has its payload at i * OLD_ITEM_PAYLOAD in payloads and its head byte
// at heads[i].
struct Kit {
    std::vector<u8> payloads;
    std::vector<u8> heads;
};

Kit sample_kit(u32 count)
{
    Kit k;
    k.payloads.assign((u64)count * OLD_ITEM_PAYLOAD, 0);
    for (u32 i = 0; i < count; i++) {
        std::vector<u8> p(OLD_ITEM_PAYLOAD, 0);
        snprintf((char *)p.data(), 32, "Item %u", i);
        p[32] = (u8)(i % 30);
        // Copies six characters without a terminator; the byte after them is already zero from the
        // vector's fill.
        memcpy(&p[34], "MSWD01", 6);
        put32(p, 43, 50 + i);
        put32(p, 47, 100);
        p[51] = (u8)(i % 10);
        p[57] = (u8)i;
        put32(p, 62, 1 + i);
        // Only item 1 gets a non-zero value here, which the read-back test expects as magic 9001.
        // The field covers bytes 738 to 741, so a payload needs at least 742 bytes to contain it.
        put32(p, 738, i == 1 ? 9001 : 0);
        memcpy(&k.payloads[(u64)i * OLD_ITEM_PAYLOAD], p.data(), OLD_ITEM_PAYLOAD);
        // Head bytes alternate, starting with the first kind, so item 1 carries
        // CLASS_KIT_SECOND_HEAD.
        k.heads.push_back(i % 2 ? CLASS_KIT_SECOND_HEAD : CLASS_KIT_FIRST_HEAD);
    }
    return k;
}

std::vector<u8> sample_spells(u32 count)
{
    std::vector<u8> out;
    for (u32 i = 0; i < count; i++) {
        GxSpellDesc s{};
        s.name = "Spell " + std::to_string(i);
        // Runs from 1 to 31 and then wraps: spell 31 has number 1 again, while its name stays
        // unique.
        s.number = (u8)(i % 31 + 1);
        s.icon = (u8)i;
        // Spell 2 gets 20 to 27, so both the spell and the position can be told from a value.
        for (u32 k = 0; k < 8; k++) s.values[k] = (i32)(i * 10 + k);
        s.cost = 10 + (i32)i;
        s.school = (i32)(i % 6);
        std::vector<u8> raw = gx_write_spell_record(s);
        out.insert(out.end(), raw.begin(), raw.end());
    }
    return out;
}

// Keeps pointers into c, spells and kit rather than copies. Resizing or destroying any of them
// leaves the returned content dangling.
ClassFileContent content_of(const ClassDefinition &c, const std::vector<u8> &spells, const Kit &kit)
{
    ClassFileContent f{};
    f.class_def = &c;
    snprintf(f.name, sizeof f.name, "Aldo the Long-Named Traveller!!");
    f.female = 1;
    f.race = 4;
    f.hair = 2;
    f.eyes = 3;
    f.mouth = 5;
    // Four different bytes, so a writer using the wrong byte order would be caught.
    f.head41 = 0x01020304;
    f.spells = spells.data();
    f.spell_count = (u32)(spells.size() / GX_SPELL_RECORD_SIZE);
    f.items = kit.payloads.data();
    f.item_head_bytes = kit.heads.data();
    f.item_count = (u32)kit.heads.size();
    return f;
}

// The same content as the independent writer's description.
std::string description(const ClassFileContent &f)
{
    // Needs a non-null class_def. Names go into the JSON unescaped, so a quote or backslash in one
    // would break it.
    const ClassDefinition &c = *f.class_def;
    auto list = [](const i32 *v, u32 n) {
        std::string s = "[";
        for (u32 i = 0; i < n; i++) s += (i ? "," : "") + std::to_string(v[i]);
        return s + "]";
    };
    // Built apart from the list helper, which takes i32 values, because these slots are single
    // bytes.
    std::string skills = "[";
    for (u32 k = 0; k < 12; k++) skills += (k ? "," : "") + std::to_string(c.class_skills[k]);
    skills += "]";
    std::string j = "{\"class\":{";
    j += "\"name\":\"" + std::string(c.name) + "\",";
    j += "\"level\":" + std::to_string(c.level) + ",\"attributes\":" + list(c.attributes, 8);
    j += ",\"health\":" + std::to_string(c.health) + ",\"skills\":" + list(c.skills, 21);
    j += ",\"class_skills\":" + skills;
    // Widening to i32 makes the byte-sized fields print as numbers and leaves room for magery.
    const std::pair<const char *, i32> fields[] = {
        {"resists", c.resists}, {"immune", c.immune}, {"acute_hearing", c.acute_hearing},
        {"absorbs_spells", c.absorbs_spells}, {"double_healing", c.double_healing},
        {"regenerate_health", c.regenerate_health}, {"regenerate_sp", c.regenerate_sp},
        {"athleticism", c.athleticism}, {"magery", c.magery}, {"adrenaline_rush", c.adrenaline_rush},
        {"low_tolerance", c.low_tolerance}, {"critical_weakness", c.critical_weakness},
        {"no_spell_point_potions", c.no_spell_point_potions}, {"forbidden_weapons", c.forbidden_weapons},
        {"armour", c.armour}, {"spare_advantage", c.spare_advantage}, {"material", c.material},
        {"points", c.points}, {"extra", c.extra}};
    for (auto &fv : fields) j += ",\"" + std::string(fv.first) + "\":" + std::to_string(fv.second);
    j += "},\"name\":\"" + std::string(f.name) + "\"";
    j += ",\"female\":" + std::to_string(f.female) + ",\"race\":" + std::to_string(f.race);
    j += ",\"hair\":" + std::to_string(f.hair) + ",\"eyes\":" + std::to_string(f.eyes);
    j += ",\"mouth\":" + std::to_string(f.mouth) + ",\"head41\":" + std::to_string(f.head41);
    // Each spell becomes one hex string, and each item a pair of head byte and hex payload.
    j += ",\"spells\":[";
    for (u32 i = 0; i < f.spell_count; i++)
        j += (i ? ",\"" : "\"") + hex(f.spells + (u64)i * GX_SPELL_RECORD_SIZE, GX_SPELL_RECORD_SIZE) + "\"";
    j += "],\"items\":[";
    for (u32 i = 0; i < f.item_count; i++)
        j += std::string(i ? "," : "") + "[" + std::to_string(f.item_head_bytes[i]) + ",\"" +
             hex(f.items + (u64)i * OLD_ITEM_PAYLOAD, OLD_ITEM_PAYLOAD) + "\"]";
    return j + "]}";
}

std::string python_written(const ClassFileContent &f, const TempDir &dir)
{
    write_file(dir.file("class.json"), description(f));
    ProgramResult r = run_program("/usr/bin/python3",
                                  {VM_SOURCE_DIR "/tests/saves/class_file_writer.py", dir.file("class.json"),
                                   dir.file("py.QCL")},
                                  {}, 60);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_file(dir.file("py.QCL"));
}

std::string our_written(const ClassFileContent &f)
{
    u8 *buf = nullptr;
    u64 len = 0;
    EXPECT_EQ(oldsave_write_class_file(&f, &buf, &len), STATUS_OK);
    // The explicit length keeps zero bytes inside the file; the copy has to be made before the
    // buffer is freed.
    std::string s((const char *)buf, len);
    free(buf);
    return s;
}

// Compares field by field because a class read from a file also carries its spells and items,
// which the sample class does not hold.
void expect_same_class(const ClassDefinition &a, const ClassDefinition &b)
{
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.extra, b.extra);
    EXPECT_EQ(memcmp(a.attributes, b.attributes, sizeof a.attributes), 0);
    EXPECT_EQ(a.health, b.health);
    EXPECT_EQ(memcmp(a.skills, b.skills, sizeof a.skills), 0);
    EXPECT_EQ(memcmp(a.class_skills, b.class_skills, sizeof a.class_skills), 0);
    // Both arrays must list the fields in the same order, as a failure reports just the index:
    // flag 0 is resists. magery is compared separately because it is wider than a byte.
    const u8 fa[] = {a.resists, a.immune, a.acute_hearing, a.absorbs_spells, a.double_healing,
                     a.regenerate_health, a.regenerate_sp, a.athleticism, a.adrenaline_rush,
                     a.low_tolerance, a.critical_weakness, a.no_spell_point_potions,
                     a.forbidden_weapons, a.armour, a.spare_advantage, a.material};
    const u8 fb[] = {b.resists, b.immune, b.acute_hearing, b.absorbs_spells, b.double_healing,
                     b.regenerate_health, b.regenerate_sp, b.athleticism, b.adrenaline_rush,
                     b.low_tolerance, b.critical_weakness, b.no_spell_point_potions,
                     b.forbidden_weapons, b.armour, b.spare_advantage, b.material};
    for (u32 i = 0; i < sizeof fa; i++) EXPECT_EQ(fa[i], fb[i]) << "flag " << i;
    EXPECT_EQ(a.magery, b.magery);
}

TEST(ClassFile, OursIsByteIdenticalToAnIndependentWriterAndReadsBack)
{
    TempDir dir;
    ClassDefinition c = sample_class();
    std::vector<u8> spells = sample_spells(3);
    Kit kit = sample_kit(4);
    ClassFileContent f = content_of(c, spells, kit);
    std::string ours = our_written(f);
    // 552 bytes of spells, 3280 of items and the 2126 that remain with neither: 5958 in total.
    EXPECT_EQ(ours.size(), 184u * 3 + 820u * 4 + 2126u);
    std::string theirs = python_written(f, dir);
    // Stops the test on unequal sizes, so the loop below cannot index past the end of theirs.
    ASSERT_EQ(ours.size(), theirs.size());
    for (u64 i = 0; i < ours.size(); i++)
        if (ours[i] != theirs[i]) FAIL() << "first difference at byte " << i;

    for (const std::string *file : {&ours, &theirs}) {
        ClassDefinition back;
        ASSERT_EQ(oldsave_read_class_file((const u8 *)file->data(), file->size(), &back), STATUS_OK);
        expect_same_class(back, c);
        ASSERT_EQ(back.spell_count, 3u);
        for (u32 i = 0; i < 3; i++) {
            SpellRecord want;
            // The expected record is unpacked straight from the input bytes, so this checks that
            // the class reader delivers each record unchanged and in order.
            spell_table_unpack_record(&spells[i * GX_SPELL_RECORD_SIZE], &want);
            EXPECT_EQ(memcmp(&back.spells[i], &want, sizeof want), 0) << "spell " << i;
        }
        ASSERT_EQ(back.item_count, 4u);
        for (u32 i = 0; i < 4; i++) {
            OldItem want;
            oldsave_read_item(kit.heads[i], &kit.payloads[i * OLD_ITEM_PAYLOAD], OLD_ITEM_PAYLOAD, &want);
            EXPECT_EQ(memcmp(&back.items[i], &want, sizeof want), 0) << "item " << i;
        }
        EXPECT_EQ(back.items[1].head_byte, CLASS_KIT_SECOND_HEAD);
        EXPECT_EQ(back.items[1].magic, 9001);
    }
}

TEST(ClassFile, AnEmptyClassIsTheCharacterAndTheAutomap)
{
    ClassDefinition c{};
    ClassFileContent f = content_of(c, {}, {});
    // The empty vector and kit passed above were temporaries and are gone by now, so their
    // pointers are replaced. Null is accepted here because the counts are 0.
    f.spells = nullptr;
    f.items = nullptr;
    f.item_head_bytes = nullptr;
    std::string s = our_written(f);
    ASSERT_EQ(s.size(), 2126u);
    ClassDefinition back;
    ASSERT_EQ(oldsave_read_class_file((const u8 *)s.data(), s.size(), &back), STATUS_OK);
    EXPECT_EQ(back.level, 1);  // written as at least 1
    EXPECT_EQ(back.spell_count + back.item_count, 0u);
}

TEST(ClassFile, TheWriterRefusesMissingParts)
{
    ClassDefinition c = sample_class();
    std::vector<u8> spells = sample_spells(1);
    Kit kit = sample_kit(1);
    struct Case {
        const char *what;
        void (*spoil)(ClassFileContent *);
    } cases[] = {
        {"no class", [](ClassFileContent *f) { f->class_def = nullptr; }},
        {"spells without records", [](ClassFileContent *f) { f->spells = nullptr; }},
        {"items without payloads", [](ClassFileContent *f) { f->items = nullptr; }},
        {"items without head bytes", [](ClassFileContent *f) { f->item_head_bytes = nullptr; }},
    };
    for (const Case &k : cases) {
        // Fresh content each round, so just one part is missing per case.
        ClassFileContent f = content_of(c, spells, kit);
        k.spoil(&f);
        // Non-zero starting values prove that the writer resets both outputs when it refuses; the
        // fake pointer is never dereferenced.
        u8 *buf = (u8 *)1;
        u64 len = 5;
        EXPECT_EQ(oldsave_write_class_file(&f, &buf, &len), STATUS_INVALID_ARGUMENT) << k.what;
        EXPECT_EQ(buf, nullptr);
        EXPECT_EQ(len, 0u);
    }
}

// Records laid out by hand: another writer's order, short payloads, kinds
// the reader skips.
std::vector<u8> record(u8 kind, u32 payload, u8 fill = 0)
{
    // Layout is a four-byte length, the head, then the payload. The length counts head and payload
    // but not its own four bytes.
    std::vector<u8> r(4 + OLD_RECORD_HEAD_SIZE + payload, fill);
    put32(r, 0, OLD_RECORD_HEAD_SIZE + payload);
    // Clears the head again so that fill reaches only the payload; the kind then goes into the
    // head's first byte.
    memset(&r[4], 0, OLD_RECORD_HEAD_SIZE);
    r[4] = kind;
    return r;
}

std::vector<u8> join(const std::vector<std::vector<u8>> &parts)
{
    std::vector<u8> out;
    for (auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ClassFile, ReadingTakesWhatFitsAndSkipsTheRest)
{
    // The pairs 737/738, 741/742 and 118/119 straddle the shortest accepted payload for the
    // character, an item and a spell. A short character fails the whole file, whereas short items
    // and spells and the unknown kind 66 are passed over, leaving one of each in the last case.
    struct Case {
        const char *what;
        std::vector<u8> file;
        Status expected;
        u32 spells, items;
        i32 level;
    } cases[] = {
        {"empty", {}, STATUS_MALFORMED_DATA, 0, 0, 0},
        {"an item first", join({record(2, 755), record(3, 791)}), STATUS_MALFORMED_DATA, 0, 0, 0},
        {"character of 737", join({record(3, 737)}), STATUS_MALFORMED_DATA, 0, 0, 0},
        {"character of 738", join({record(3, 738, 1)}), STATUS_OK, 0, 0, 1},
        {"a bad length", join({record(3, 791), {60, 0, 0, 0}}), STATUS_MALFORMED_DATA, 0, 0, 0},
        {"short and odd records skipped",
         join({record(3, 791), record(2, 741), record(9, 118), record(2, 742), record(66, 500), record(9, 119)}),
         STATUS_OK, 1, 1, 1},
    };
    for (const Case &c : cases) {
        ClassDefinition back;
        // Filling with junk shows that the reader clears the result even on failure: the
        // bad-length case has a good character first, yet level must come back as 0.
        memset(&back, 0x77, sizeof back);
        EXPECT_EQ(oldsave_read_class_file(c.file.data(), c.file.size(), &back), c.expected) << c.what;
        EXPECT_EQ(back.spell_count, c.spells) << c.what;
        EXPECT_EQ(back.item_count, c.items) << c.what;
        EXPECT_EQ(back.level, c.level) << c.what;
        if (c.expected != STATUS_OK) {
            EXPECT_EQ(back.name[0], 0) << c.what;
        }
    }
}

// The surplus of 8 spells and 80 items is dropped without an error. Finding number 31 in the last
// slot shows that the first 32 are kept, in file order.
TEST(ClassFile, AtMost32SpellsAnd32Items)
{
    TempDir dir;
    ClassDefinition c = sample_class();
    std::vector<u8> spells = sample_spells(40);
    Kit kit = sample_kit(112);
    std::string s = python_written(content_of(c, spells, kit), dir);
    ClassDefinition back;
    ASSERT_EQ(oldsave_read_class_file((const u8 *)s.data(), s.size(), &back), STATUS_OK);
    EXPECT_EQ(back.spell_count, 32u);
    EXPECT_STREQ(back.spells[31].name, "Spell 31");
    EXPECT_EQ(back.item_count, 32u);
    EXPECT_STREQ(back.items[31].name, "Item 31");
}

}  // namespace
