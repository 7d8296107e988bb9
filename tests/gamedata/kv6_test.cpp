/*
 * Checks that the level reader turns chunked bytes into records, applies its limits and refuses
 * broken input. Input is built in memory, either whole by kv6_write_level from a DemoKv6Level or
 * chunk by chunk with the small helpers here. Reading goes in two steps: a level parse fills a
 * LevelFile, then an object's raw chunk goes to kv6_parse_logic for its STRU, CTRL and LINK
 * records. The fixture owns the arena handed to both steps and frees it after each test, so
 * nothing parsed may be used beyond that. The walk and angle tests need no fixture.
 */
#include "gamedata/kv6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kv6_writer.h"

typedef std::vector<u8> Bytes;

struct Kv6Fixture : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    // Some tests pass a temporary as b and read the level afterwards, so record counts, positions
    // and flags have to stay readable once the input bytes are gone.
    Status parse(const Bytes &b, LevelFile *level) { return kv6_parse_level(b.data(), b.size(), &arena, level); }
};

static Bytes cat(const std::vector<Bytes> &parts)
{
    Bytes out;
    for (const Bytes &p : parts) kv6_append(&out, p);
    return out;
}

// Builds an LFIL payload: one 260-byte slot per name, zero-filled after the text. "room" gives 4
// letters and 256 zeros. The copy has no length check, so a name may have at most 260 characters,
// and one of exactly 260 leaves no NUL in its slot.
static Bytes names(const std::vector<std::string> &list)
{
    Bytes out(list.size() * 260, 0);
    for (size_t i = 0; i < list.size(); i++) memcpy(out.data() + i * 260, list[i].data(), list[i].size());
    return out;
}

static Bytes objd(const std::vector<Bytes> &children)
{
    return kv6_chunk("OBJD", cat(children));
}

static Bytes ints(std::initializer_list<i32> v)
{
    return kv6_ints(std::vector<i32>(v));
}

// A GNRL with one model name and the given OBJS children plus extra chunks.
static Bytes level_with(const std::vector<Bytes> &objects, const std::vector<Bytes> &extra = {})
{
    // LFIL and OBJS are written even when there are no objects, because the parser refuses a GNRL
    // that lacks either. With the single name "room", 0 is the one IDFI value that is in range.
    std::vector<Bytes> parts = {kv6_chunk("LFIL", names({"room"})), kv6_chunk("OBJS", cat(objects))};
    parts.insert(parts.end(), extra.begin(), extra.end());
    return kv6_chunk("GNRL", cat(parts));
}

// A level with at least one record of each kind, for tests to compare against or alter. Object 7
// has no logic; object 8 carries a STRU, a CTRL and a LINK. In those entries the second value is
// the record's number and the last is a LINK's type, so the LINK reads back as number 7, type 2.
static DemoKv6Level sample_level()
{
    DemoKv6Level l = {};
    l.models = {"room1", "door"};
    l.objects = {
        {7, 0, {1, 2, 3}, {0, 512, 0}, 9, {}},
        {8, 1, {-4, 5, -6}, {1, 2, 3}, 0,
         {{"STRU", 122, ints({1}), 0}, {"CTRL", 16, ints({0}), 0}, {"LINK", 7, {}, 2}}},
    };
    // The second flat has an empty image name, which must read back as an empty string and not as
    // a null pointer.
    l.flats = {{20, "torch", {10, 20, 30}, 128, 40, 1, {}}, {21, "", {0, 0, 0}, 0, 0, 0, {}}};
    l.lights = {{30, 1, {100, -50, 100}, 800, 200, {}}};
    l.views = {{40, 0, {64, -32, 64}, {0, 1024, 0}, 12}};
    l.has_bbox = true;
    const i32 box[6] = {-1, -2, -3, 4, 5, 6};
    memcpy(l.bbox, box, sizeof box);
    l.has_water = true;
    l.water = -77;
    return l;
}

TEST_F(Kv6Fixture, ReadsEveryRecordTheWriterWrote)
{
    Bytes file = kv6_write_level(sample_level());
    file.push_back(0xEE);  // bytes after GNRL are not looked at
    LevelFile lv;
    ASSERT_EQ(parse(file, &lv), STATUS_OK);
    ASSERT_EQ(lv.model_name_count, 2u);
    EXPECT_STREQ(lv.model_names[1], "door");
    ASSERT_EQ(lv.object_count, 2u);
    EXPECT_EQ(lv.objects[0].id, 7);
    EXPECT_EQ(lv.objects[1].model_index, 1u);
    EXPECT_EQ(lv.objects[1].pos[2], -6);
    EXPECT_EQ(lv.objects[0].angles[1], 512);
    EXPECT_EQ(lv.objects[0].sele, 9);
    ASSERT_EQ(lv.flat_count, 2u);
    EXPECT_STREQ(lv.flats[0].image_name, "torch");
    EXPECT_STREQ(lv.flats[1].image_name, "");
    EXPECT_EQ(lv.flats[0].scale, 128);
    EXPECT_EQ(lv.flats[0].ambient, 40);
    ASSERT_EQ(lv.light_count, 1u);
    EXPECT_EQ(lv.lights[0].radius, 800);
    EXPECT_EQ(lv.lights[0].brightness, 200);
    EXPECT_EQ(lv.lights[0].pos[1], -50);
    ASSERT_EQ(lv.view_count, 1u);
    EXPECT_EQ(lv.views[0].angles[1], 1024);
    EXPECT_EQ(lv.views[0].ambient, 12);
    EXPECT_EQ(lv.has_bbox, 1);
    EXPECT_EQ(lv.bbox[5], 6);
    EXPECT_EQ(lv.water, -77);

    ObjectLogic logic;
    // The logic records are not in the LevelFile as such; they come from a second parse over the
    // object's raw chunk, which needs a level that parsed without error.
    ASSERT_EQ(kv6_parse_logic(&lv.objects[1].raw, &arena, &logic), STATUS_OK);
    ASSERT_EQ(logic.stru_count, 1u);
    ASSERT_EQ(logic.ctrl_count, 1u);
    ASSERT_EQ(logic.link_count, 1u);
    EXPECT_EQ(logic.ctrl[0].id, 16);
    EXPECT_EQ(logic.links[0].type, 2);
    EXPECT_EQ(logic.links[0].number, 7);
    // The lookup result goes straight into kv6_rawd_int. That is allowed without a check because a
    // null record reads as 0.
    EXPECT_EQ(kv6_rawd_int(kv6_find_stru(&logic, 122), 0), 1);
    EXPECT_EQ(kv6_find_stru(&logic, 105), nullptr);
    // A STRU numbered 122 does not make the logic special, whereas the 116 used in a later test
    // does.
    EXPECT_FALSE(kv6_logic_is_special(&logic));
}

// A position beyond any level comes to the edge of the range, each axis
// on its own; the rest of the record reads as written.
TEST_F(Kv6Fixture, PositionsFarBeyondAnyLevelAreBounded)
{
    DemoKv6Level l = sample_level();
    l.objects[0].pos[0] = 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be spelled as one negated int literal. It must come to -KV6_POSITION_LIMIT, so the range is
    // the same on both sides of zero.
    l.objects[0].pos[1] = -2147483647 - 1;
    l.flats[0].pos[2] = 1 << 30;
    LevelFile lv;
    ASSERT_EQ(parse(kv6_write_level(l), &lv), STATUS_OK);
    EXPECT_EQ(lv.objects[0].pos[0], KV6_POSITION_LIMIT);
    EXPECT_EQ(lv.objects[0].pos[1], -KV6_POSITION_LIMIT);
    EXPECT_EQ(lv.objects[0].pos[2], 3);
    EXPECT_EQ(lv.flats[0].pos[2], KV6_POSITION_LIMIT);
    // The second object was not altered, so a bound applied to its neighbour must leave it as
    // written.
    EXPECT_EQ(lv.objects[1].pos[2], -6);
}

TEST_F(Kv6Fixture, OptionalChunksMayBeAbsent)
{
    DemoKv6Level l = {};
    l.models = {"a"};
    LevelFile lv;
    ASSERT_EQ(parse(kv6_write_level(l), &lv), STATUS_OK);
    // The counts are unsigned, so no negative count can cancel another in this sum.
    EXPECT_EQ(lv.object_count + lv.flat_count + lv.light_count + lv.view_count, 0u);
    EXPECT_EQ(lv.has_bbox, 0);
    EXPECT_EQ(lv.water, 0);
    EXPECT_NE(lv.objects, nullptr);  // arrays of at least one record
    EXPECT_NE(lv.flats, nullptr);
}

// The parser has to add a terminator of its own: the slot holds 260 letters and no NUL, and the
// std::string built from the pointer below reads until it meets one. A name buffer of 260 bytes
// would be one too short.
TEST_F(Kv6Fixture, FullNameSlotWithoutNulKeepsAll260Characters)
{
    std::string full(260, 'q');
    Bytes slot(full.begin(), full.end());
    Bytes file = kv6_chunk("GNRL", cat({kv6_chunk("LFIL", slot), kv6_chunk("OBJS", {})}));
    LevelFile lv;
    ASSERT_EQ(parse(file, &lv), STATUS_OK);
    EXPECT_EQ(std::string(lv.model_names[0]), full);
}

struct LevelCase {
    const char *what;
    Bytes file;
    Status expected;
};

TEST_F(Kv6Fixture, StructureRules)
{
    Bytes good_obj = objd({kv6_chunk("IDFI", ints({0}))});
    // The POSI header promises 12 bytes but one follows. The enclosing OBJD has a correct length,
    // so the fault shows only when the object's own children are walked.
    Bytes trunc_child = kv6_chunk("OBJD", cat({kv6_chunk("IDFI", ints({0})), Bytes{'P', 'O', 'S', 'I', 12, 0, 0, 0, 1}}));
    Bytes gnrl_cut = level_with({good_obj});
    // Dropping the last byte leaves GNRL's stated length one larger than what follows its header.
    gnrl_cut.resize(gnrl_cut.size() - 1);
    // Three kinds of rule are covered. Required parts: LFIL, OBJS and an IDFI in each object.
    // Exact sizes: 261 bytes of LFIL are one slot and one byte over, and a POSI of 13 bytes is
    // refused, not cut to 12. Ranges: IDFI must be at least 0 and below the number of names, so
    // with one name 1 fails, and with an empty LFIL even 0 fails. Unknown children are skipped,
    // and a FLAD with no children is accepted.
    const std::vector<LevelCase> cases = {
        {"empty file", {}, STATUS_MALFORMED_DATA},
        {"not GNRL", kv6_chunk("GNRX", {}), STATUS_MALFORMED_DATA},
        {"GNRL cut short", gnrl_cut, STATUS_MALFORMED_DATA},
        {"no LFIL", kv6_chunk("GNRL", kv6_chunk("OBJS", {})), STATUS_MALFORMED_DATA},
        {"no OBJS", kv6_chunk("GNRL", kv6_chunk("LFIL", {})), STATUS_MALFORMED_DATA},
        {"LFIL not whole slots", kv6_chunk("GNRL", cat({kv6_chunk("LFIL", Bytes(261, 'a')), kv6_chunk("OBJS", {})})),
         STATUS_MALFORMED_DATA},
        {"empty LFIL, no objects", kv6_chunk("GNRL", cat({kv6_chunk("LFIL", {}), kv6_chunk("OBJS", {})})), STATUS_OK},
        {"empty LFIL, one object", kv6_chunk("GNRL", cat({kv6_chunk("LFIL", {}), kv6_chunk("OBJS", good_obj)})),
         STATUS_MALFORMED_DATA},
        {"plain object", level_with({good_obj}), STATUS_OK},
        {"IDFI -1", level_with({objd({kv6_chunk("IDFI", ints({-1}))})}), STATUS_MALFORMED_DATA},
        {"IDFI past the names", level_with({objd({kv6_chunk("IDFI", ints({1}))})}), STATUS_MALFORMED_DATA},
        {"no IDFI", level_with({objd({kv6_chunk("IDNB", ints({3}))})}), STATUS_MALFORMED_DATA},
        {"13-byte POSI", level_with({objd({kv6_chunk("IDFI", ints({0})), kv6_chunk("POSI", Bytes(13, 0))})}),
         STATUS_MALFORMED_DATA},
        {"unknown child", level_with({objd({kv6_chunk("IDFI", ints({0})), kv6_chunk("ZZZZ", Bytes(3, 1))})}),
         STATUS_OK},
        {"child past its parent", level_with({trunc_child}), STATUS_MALFORMED_DATA},
        {"BBOX of 20 bytes", level_with({}, {kv6_chunk("BBOX", Bytes(20, 0))}), STATUS_MALFORMED_DATA},
        {"WATR of 5 bytes", level_with({}, {kv6_chunk("WATR", Bytes(5, 0))}), STATUS_MALFORMED_DATA},
        {"8-byte RADI", level_with({}, {kv6_chunk("LITS", kv6_chunk("LITD", kv6_chunk("RADI", Bytes(8, 0))))}),
         STATUS_MALFORMED_DATA},
        {"FLAD with nothing", level_with({}, {kv6_chunk("FLAS", kv6_chunk("FLAD", {}))}), STATUS_OK},
        {"VIEW with a 4-byte ANGS", level_with({}, {kv6_chunk("VIEW", kv6_chunk("ANGS", ints({1})))}),
         STATUS_MALFORMED_DATA},
    };
    for (const LevelCase &c : cases) {
        // Left uninitialised, so the null objects pointer expected after a refusal depends on the
        // parser clearing the level itself.
        LevelFile lv;
        EXPECT_EQ(parse(c.file, &lv), c.expected) << c.what;
        if (c.expected != STATUS_OK) {
            EXPECT_EQ(lv.objects, nullptr) << c.what;
        }
    }
}

// A repeated WATR is no error and the first one, 5, is kept. Inside a logic record the rule is the
// reverse: there the last RAWD and IDNB count.
TEST_F(Kv6Fixture, FirstOfASingleChunkIsUsed)
{
    Bytes file = level_with({}, {kv6_chunk("WATR", ints({5})), kv6_chunk("WATR", ints({9}))});
    LevelFile lv;
    ASSERT_EQ(parse(file, &lv), STATUS_OK);
    EXPECT_EQ(lv.water, 5);
}

// Builds one whole STRU record. RAWD comes before IDNB here, so the reader cannot rely on the
// number coming first.
static Bytes stru(i32 id, const Bytes &data)
{
    return kv6_chunk("STRU", cat({kv6_chunk("RAWD", data), kv6_chunk("IDNB", ints({id}))}));
}

TEST_F(Kv6Fixture, LogicRecordsMustBeWhole)
{
    struct LogicCase {
        const char *what;
        Bytes children;
        Status expected;
    };
    // A record needs its parts to be present, but RAWD may be empty, as the CTRL shows. IDNB must
    // hold a full 4-byte number, so 2 or 3 bytes are refused. In the last case a good STRU is
    // followed by 6 bytes, too few for an 8-byte chunk header, and the whole parse fails despite
    // the good record.
    const std::vector<LogicCase> cases = {
        {"none", {}, STATUS_OK},
        {"STRU and CTRL", cat({stru(105, ints({1, 2})), kv6_chunk("CTRL", cat({kv6_chunk("IDNB", ints({5})),
                                                                                kv6_chunk("RAWD", {})}))}),
         STATUS_OK},
        {"STRU without RAWD", kv6_chunk("STRU", kv6_chunk("IDNB", ints({1}))), STATUS_MALFORMED_DATA},
        {"STRU without IDNB", kv6_chunk("STRU", kv6_chunk("RAWD", ints({1}))), STATUS_MALFORMED_DATA},
        {"STRU with 2-byte IDNB", kv6_chunk("STRU", cat({kv6_chunk("RAWD", {}), kv6_chunk("IDNB", Bytes(2, 0))})),
         STATUS_MALFORMED_DATA},
        {"LINK with 3-byte IDNB", kv6_chunk("LINK", cat({kv6_chunk("IDTY", ints({1})), kv6_chunk("IDNB", Bytes(3, 0))})),
         STATUS_MALFORMED_DATA},
        {"LINK without IDTY", kv6_chunk("LINK", kv6_chunk("IDNB", ints({1}))), STATUS_MALFORMED_DATA},
        {"truncated tail", cat({stru(1, {}), Bytes{'S', 'T', 'R', 'U', 9, 0}}), STATUS_MALFORMED_DATA},
    };
    for (const LogicCase &c : cases) {
        // The chunk is made by hand, so its data is the bare list of children with no OBJD header
        // in front. It points into c.children, which outlives the parse. For the empty case the
        // data pointer may be null with length 0, and that must be accepted.
        Kv6Chunk raw = {kv6_tag("OBJD"), c.children.data(), (u32)c.children.size()};
        ObjectLogic logic;
        EXPECT_EQ(kv6_parse_logic(&raw, &arena, &logic), c.expected) << c.what;
    }
}

TEST_F(Kv6Fixture, LastRawdAndIdnbOfARecordCount)
{
    Bytes s = kv6_chunk("STRU", cat({kv6_chunk("RAWD", ints({1})), kv6_chunk("IDNB", ints({3})),
                                     kv6_chunk("RAWD", ints({4, 5})), kv6_chunk("IDNB", ints({116}))}));
    Kv6Chunk raw = {kv6_tag("OBJD"), s.data(), (u32)s.size()};
    ObjectLogic logic;
    ASSERT_EQ(kv6_parse_logic(&raw, &arena, &logic), STATUS_OK);
    const LogicRecord *r = kv6_find_stru(&logic, 116);
    ASSERT_NE(r, nullptr);
    // Values are addressed by index, not by byte: index 1 is bytes 4 to 7 of the last RAWD, which
    // hold 5. Index 2 would start at byte 8, past the end, and reads as 0.
    EXPECT_EQ(kv6_rawd_int(r, 1), 5);
    EXPECT_EQ(kv6_rawd_int(r, 2), 0);  // past the 8 bytes
    EXPECT_EQ(kv6_rawd_int(nullptr, 0), 0);
    EXPECT_TRUE(kv6_logic_is_special(&logic));
}

TEST_F(Kv6Fixture, ModeFilterKeepsRecordsOfTheModeAndOfEveryMode)
{
    // Objects: no flag, flag 1, flag 0, flag of 2 bytes (counts as 0), flag 0 then 1 (last decides).
    DemoKv6Level l = {};
    l.models = {"m"};
    l.objects = {
        {0, 0, {}, {}, 0, {}},
        {1, 0, {}, {}, 0, {{"STRU", 122, ints({7}), 0}}},
        {2, 0, {}, {}, 0, {{"STRU", 122, ints({0}), 0}}},
        {3, 0, {}, {}, 0, {{"STRU", 122, Bytes{1, 0}, 0}}},
        {4, 0, {}, {}, 0, {{"STRU", 122, ints({0}), 0}, {"STRU", 122, ints({1}), 0}}},
    };
    l.flats = {{10, "a", {}, 0, 0, 0, {{"STRU", 122, ints({1}), 0}}}};
    l.lights = {{20, 0, {}, 0, 0, {{"STRU", 122, ints({0}), 0}}}};
    Bytes file = kv6_write_level(l);
    struct ModeCase {
        i32 mode;
        std::vector<i32> object_ids;
        u32 flats, lights, removed;
    };
    // Mode 0 drops objects 1 and 4 and the flat, 3 in total; mode 1 drops objects 2 and 3 and the
    // light, also 3. Object 0 stays in both because it has no flag at all, which differs from a
    // flag of 0. The removed count covers objects, flats and lights together.
    const std::vector<ModeCase> cases = {
        {0, {0, 2, 3}, 0, 1, 3},
        {1, {0, 1, 4}, 1, 0, 3},
        {5, {0, 1, 4}, 1, 0, 3},  // any non-zero mode is mode 1
    };
    for (const ModeCase &c : cases) {
        LevelFile lv;
        // Parsed again for each mode, since the filter shrinks the level in place and dropped
        // records would be missing from the next case.
        ASSERT_EQ(parse(file, &lv), STATUS_OK);
        EXPECT_EQ(kv6_filter_by_mode(&lv, c.mode), c.removed) << c.mode;
        std::vector<i32> ids;
        for (u32 i = 0; i < lv.object_count; i++) ids.push_back(lv.objects[i].id);
        // Comparing the lists checks order too: the records that stay must keep their sequence.
        EXPECT_EQ(ids, c.object_ids) << c.mode;
        EXPECT_EQ(lv.flat_count, c.flats) << c.mode;
        EXPECT_EQ(lv.light_count, c.lights) << c.mode;
    }
}

TEST(Kv6Angles, MatrixOfLevelAngles)
{
    struct AngleCase {
        i32 angles[3];
        f32 m[9];
    };
    // An angle of 512 is a quarter turn and 2048 a whole one, so 2560 gives the same matrix as
    // 512. Read as rows, a turn of +512 puts -1 above the diagonal and 1 below it on each axis,
    // for instance m[5] and m[7] for the first angle; -512 swaps the two.
    const std::vector<AngleCase> cases = {
        {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {{512, 0, 0}, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {{2048 + 512, 0, 0}, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {{-512, 0, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {{0, 512, 0}, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
        {{0, 0, 512}, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const AngleCase &c : cases) {
        Mat3 m;
        kv6_angles_to_matrix(c.angles, &m);
        // The tolerance is needed because the cosine of a quarter turn in floating point may come
        // out as a tiny value other than 0.
        for (int i = 0; i < 9; i++) EXPECT_NEAR(m.m[i], c.m[i], 1e-6) << c.angles[0] << "," << c.angles[1] << "," << c.angles[2] << " [" << i << "]";
    }
}

TEST(Kv6Walk, CountAndFindStopAtATruncatedChunk)
{
    Bytes seq = cat({kv6_chunk("OBJD", {}), kv6_chunk("XXXX", {1}), kv6_chunk("OBJD", {})});
    // Starts as true so the check after the call proves that a clean walk clears the flag.
    bool error = true;
    EXPECT_EQ(kv6_count_tag(seq.data(), seq.size(), kv6_tag("OBJD"), &error), 2u);
    EXPECT_FALSE(error);
    seq.push_back('O');
    kv6_count_tag(seq.data(), seq.size(), kv6_tag("OBJD"), &error);
    EXPECT_TRUE(error);
    // Searching ignores the container's own tag, so 0 will do. XXXX is found because it lies
    // before the stray byte, while the search for NONE runs into the broken end and reports no
    // match.
    Kv6Chunk container = {0, seq.data(), (u32)seq.size()};
    Kv6Chunk child;
    ASSERT_TRUE(kv6_find_child(&container, kv6_tag("XXXX"), &child));
    EXPECT_EQ(child.length, 1u);
    EXPECT_FALSE(kv6_find_child(&container, kv6_tag("NONE"), &child));
}

TEST(Kv6Walk, AtMost65536RecordsOfOneTag)
{
    Bytes many;
    // Empty chunks are 8 bytes of header each, which keeps even the full limit at 512 KiB. The
    // limit itself is allowed; one record more sets the error.
    for (u32 i = 0; i < KV6_MAX_RECORDS; i++) kv6_append(&many, kv6_chunk("OBJD", {}));
    bool error = true;
    EXPECT_EQ(kv6_count_tag(many.data(), many.size(), kv6_tag("OBJD"), &error), KV6_MAX_RECORDS);
    EXPECT_FALSE(error);
    kv6_append(&many, kv6_chunk("OBJD", {}));
    kv6_count_tag(many.data(), many.size(), kv6_tag("OBJD"), &error);
    EXPECT_TRUE(error);
    Arena arena;
    // No fixture here, so the arena is set up and freed by hand.
    arena_init(&arena, 0);
    LevelFile lv;
    Bytes file = kv6_chunk("GNRL", cat({kv6_chunk("LFIL", names({"m"})), kv6_chunk("OBJS", many)}));
    EXPECT_EQ(kv6_parse_level(file.data(), file.size(), &arena, &lv), STATUS_MALFORMED_DATA);
    arena_free(&arena);
}
