/*
 * Checks the stage logic: the rules by which special objects take pieces or tokens, lock, trigger
 * and end a stage, and by which sigil barriers push or open. The logic reaches the player's items
 * through callbacks, which Pack answers from a plain vector, and asks Pack::state which objects
 * are worked. In the fixture tests special_stage_set comes first, then each use leaves its outcome
 * in r while progress builds up in the stage, so the order of uses matters. The remaining tests
 * build their own states and call the logic directly.
 */
#include "world/stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The player's pack as the stage logic sees it.
struct Pack {
    struct Item {
        i32 base, magic;
        u32 quantity;
    };
    // A stack used up stays here with quantity 0, so indexes stay valid and a test can still read
    // it.
    std::vector<Item> items;
    std::vector<std::string> worked;  // objects in their worked state
    // Holds this Pack's own address: a copied Pack would still search and consume the items of the
    // original.
    SpecialItems view{find, count, consume, this};

    // Gives the index of the first matching stack that is not empty, in the form consume takes, or
    // -1. A negative magic matches whatever the item's magic is.
    static i32 find(void *user, i32 base, i32 magic)
    {
        Pack *p = (Pack *)user;
        for (size_t i = 0; i < p->items.size(); i++) {
            const Item &it = p->items[i];
            if (it.quantity > 0 && it.base == base && (magic < 0 || it.magic == magic)) return (i32)i;
        }
        return -1;
    }
    // Adds up separate stacks, whatever their magic: stacks of 2 and 3 count as 5.
    static u32 count(void *user, i32 base)
    {
        u32 n = 0;
        for (const Item &it : ((Pack *)user)->items) n += it.base == base ? it.quantity : 0;
        return n;
    }
    // Unchecked, so the index must come from find: taking from an empty stack would wrap the
    // unsigned quantity round to its largest value.
    static void consume(void *user, i32 item) { ((Pack *)user)->items[item].quantity--; }
    // Case matters here, so worked must spell a name just as the stage logic asks for it.
    static bool state(void *user, const char *name)
    {
        for (const std::string &w : ((Pack *)user)->worked) {
            if (w == name) return true;
        }
        return false;
    }
};

struct StageFixture : ::testing::Test {
    StageState stage;
    Pack pack;
    SpecialUseResult r;
    // The locked argument is the object's lock before the use and r.locked the logic's answer,
    // which may differ. The next use writes to the same r, so check it before then.
    void use(const char *name, u8 locked = 1)
    {
        special_use_object(&r, &stage, &pack.view, name, locked, Pack::state, &pack);
    }
};

// Starts with progress and done both nonzero, so that a value left over from the old stage would
// show.
TEST(Stage, SetClearsTheScript)
{
    StageState s{3, 2, 1};
    special_stage_set(&s, 5);
    EXPECT_EQ(s.level_number, 5);
    EXPECT_EQ(s.script_progress, 0);
    EXPECT_EQ(s.script_done, 0);
}

// A list has one more name than its stage takes pieces: six for the five of stage one, five for
// the four of stage two. A stage without a counter gives 0.
TEST(Stage, CounterTextures)
{
    const char *list[SPECIAL_COUNTER_MAX];
    ASSERT_EQ(special_counter_textures(1, list), 6u);
    EXPECT_STREQ(list[0], "1cnt01");
    EXPECT_STREQ(list[5], "1cnt06");
    ASSERT_EQ(special_counter_textures(2, list), 5u);
    EXPECT_STREQ(list[4], "alta05");
    EXPECT_EQ(special_counter_textures(3, list), 0u);
}

// The prefix matches in either case, the letter comes back in lower case and what follows it is
// ignored. On a mismatch the letter is set to 0, which the starting 99 makes visible.
TEST(Stage, SigilNames)
{
    const struct { const char *name; bool ok; u8 letter; } cases[] = {
        {"sigilA", true, 'a'}, {"SIGILb", true, 'b'}, {"sigilz9", true, 'z'}, {"sigil", false, 0},
        {"sigil1", false, 0},  {"sigi", false, 0},    {"xsigila", false, 0},
    };
    for (const auto &c : cases) {
        u8 letter = 99;
        EXPECT_EQ(special_sigil_name(c.name, &letter), c.ok) << c.name;
        EXPECT_EQ(letter, c.letter) << c.name;
    }
}

// Seven pieces against a need of five: one goes per use, the fifth fires the trigger, and 7 - 5 =
// 2 remain.
TEST_F(StageFixture, StageOnePiecesFillTheCounterAndStop)
{
    special_stage_set(&stage, 1);
    pack.items.push_back({ITEM_BASE_STAGE1_PIECE, 0, 7});
    for (int i = 1; i <= 5; i++) {
        use("1box");
        EXPECT_EQ(r.counter_state, i);
        EXPECT_EQ(r.use_trigger, i == 5) << i;
        EXPECT_TRUE(r.locked);
    }
    EXPECT_TRUE(stage.script_done);
    use("1box");  // the sixth piece does nothing more and stays in the pack
    EXPECT_EQ(r.counter_state, -1);
    EXPECT_FALSE(r.use_trigger);
    EXPECT_EQ(pack.items[0].quantity, 2u);
    use("1box", 0);  // an unlocked object takes no pieces
    EXPECT_EQ(pack.items[0].quantity, 2u);
}

// With nothing to give, the counter answers -1 and no progress is made, so four pieces afterwards
// still bring it to exactly 4.
TEST_F(StageFixture, StageTwoNeedsFourPiecesAndAPieceAtATime)
{
    special_stage_set(&stage, 2);
    use("altar");
    EXPECT_EQ(r.counter_state, -1);
    pack.items.push_back({ITEM_BASE_STAGE2_PIECE, 0, 4});
    for (int i = 1; i <= 4; i++) use("altar");
    EXPECT_TRUE(r.use_trigger);
    EXPECT_EQ(r.counter_state, 4);
    EXPECT_EQ(pack.items[0].quantity, 0u);
}

// The spool takes a token per use, but only once both levers are worked. Of four tokens three are
// taken, the third firing the trigger, and one stays.
TEST_F(StageFixture, StageThreeSpoolOpensTheDoors)
{
    special_stage_set(&stage, 3);
    // The door is passed in as unlocked and comes back locked: the script overrules the object's
    // own lock until the spool is done.
    use("l2dr1a", 0);
    EXPECT_TRUE(r.locked);
    ASSERT_EQ(r.message_count, 1);
    EXPECT_EQ(r.messages[0], 124);
    pack.items.push_back({ITEM_BASE_SPOOL_TOKEN, 0, 4});
    use("l2spool");  // the levers are not pulled yet
    EXPECT_EQ(r.messages[0], 126);
    EXPECT_EQ(pack.items[0].quantity, 4u);
    pack.worked = {"l2but4", "l2but05"};
    use("l2spool");
    use("l2spool");
    EXPECT_EQ(r.messages[0], 126);
    EXPECT_FALSE(r.use_trigger);
    use("l2spool");
    EXPECT_TRUE(r.use_trigger);
    EXPECT_EQ(r.messages[0], 125);
    EXPECT_TRUE(r.locked);
    use("l2spool");  // done: no more tokens taken
    EXPECT_EQ(pack.items[0].quantity, 1u);
    // The reverse of the first door: passed in locked, it comes back open, and its name matches in
    // upper case too.
    use("L2DR2", 1);
    EXPECT_FALSE(r.locked);
    EXPECT_EQ(r.message_count, 0);
}

// The six tokens go in a single use or not at all. The refused try with 2 + 3 = 5 must take none,
// since 5 + 2 - 6 leaves the 1 counted at the end; the six have to be drawn from all three stacks.
TEST_F(StageFixture, StageFiveTempleTakesSixTokens)
{
    special_stage_set(&stage, 5);
    pack.items.push_back({ITEM_BASE_STAGE5_TOKEN, 0, 2});
    pack.items.push_back({ITEM_BASE_STAGE5_TOKEN, 0, 3});
    use("tempdoor", 0);
    EXPECT_TRUE(r.locked);
    EXPECT_EQ(r.messages[0], 2);
    pack.items.push_back({ITEM_BASE_STAGE5_TOKEN, 0, 2});
    use("tempdoor", 0);
    EXPECT_TRUE(r.use_trigger);
    EXPECT_EQ(Pack::count(&pack, ITEM_BASE_STAGE5_TOKEN), 1u);
}

// Each of three uses takes a token and shows 127; the third adds 125 as a second message and fires
// the trigger.
TEST_F(StageFixture, StageSixPhone)
{
    special_stage_set(&stage, 6);
    use("l6phone1", 0);
    EXPECT_TRUE(r.locked);
    EXPECT_EQ(r.messages[0], 129);
    pack.items.push_back({ITEM_BASE_STAGE6_TOKEN, 0, 4});
    use("l6phone1", 0);
    ASSERT_EQ(r.message_count, 1);
    EXPECT_EQ(r.messages[0], 127);
    use("l6phone1", 0);
    use("l6phone1", 0);
    ASSERT_EQ(r.message_count, 2);
    EXPECT_EQ(r.messages[0], 127);
    EXPECT_EQ(r.messages[1], 125);
    EXPECT_TRUE(r.use_trigger);
    use("l6phone1", 0);  // the fourth token is kept: progress stays where the stage end wants it
    EXPECT_EQ(pack.items[0].quantity, 1u);
    EXPECT_EQ(stage.script_progress, 3);
}

TEST(Stage, StageEnds)
{
    // Rows mostly pair a state that ends the stage with a near miss: four panels instead of five,
    // floor "port031" for "port03", progress 2 instead of 3. Stages 0 and 7 have no end, and a
    // null object name ends nothing.
    const struct {
        i32 stage;
        u8 progress, done;
        const char *name;
        u8 locked;
        const char *floor;
        u32 panels;
        bool end;
    } cases[] = {
        {1, 0, 1, "1zoom2", 0, "", 5, true},   {1, 0, 1, "1zoom2", 0, "", 4, false},
        {1, 0, 0, "1zoom2", 0, "", 5, false},  {2, 0, 0, "x", 0, "PORT03", 0, true},
        {2, 0, 0, "x", 0, "port031", 0, false}, {3, 0, 0, "l2a46b", 0, "black", 0, true},
        {3, 0, 0, "l2a46b", 0, "blue", 0, false}, {4, 0, 0, "x", 1, "", 0, true},
        {5, 0, 0, "x", 0, "", 0, false},       {6, 3, 0, "x", 1, "", 0, true},
        {6, 2, 0, "x", 1, "", 0, false},       {0, 0, 0, "x", 1, "", 0, false},
        {7, 3, 1, "x", 1, "port03", 9, false}, {4, 0, 0, nullptr, 1, "", 0, false},
    };
    for (const auto &c : cases) {
        StageState s{c.stage, c.progress, c.done};
        StageEndInfo info{c.name, c.locked, c.floor, c.panels};
        EXPECT_EQ(special_stage_end_reached(&s, &info), c.end) << c.stage << " " << (c.name ? c.name : "-");
    }
    // Both states have script_done at 0, so this check does not wait for the script; a nonzero
    // second argument holds the end back.
    StageState one{1, 0, 0}, two{2, 0, 0};
    EXPECT_TRUE(special_stage1_finished(&one, 0));
    EXPECT_FALSE(special_stage1_finished(&one, 1));
    EXPECT_FALSE(special_stage1_finished(&two, 0));
}

// The result is 0 for nothing, 1 for a push and 2 for opening, with index telling which object it
// was.
TEST(Stage, SigilBarrierPushesHurtsOnceAndOpensToItsStone)
{
    Pack pack;
    SpecialObject s[2];
    f32 at[3] = {0, 0, 0}, far[3] = {5000, 0, 0};
    special_object_make(&s[0], 4, 'c', at);
    special_object_make(&s[1], 9, 'd', far);
    i32 index;
    u8 hurt;
    const f32 near[3] = {100, -60, 0}, seen[3] = {250, -60, 0}, high[3] = {100, -200, 0};
    EXPECT_EQ(special_sigil_near(s, 2, &pack.view, seen, 0, &index, &hurt), 0);
    EXPECT_EQ(special_sigil_near(s, 2, &pack.view, high, 0, &index, &hurt), 0);
    // Contact in consecutive frames hurts just at its start. Frame 13 is left out, so 14 counts as
    // a new touch and hurts again.
    const struct { i32 frame; bool hurts; } pushes[] = {{10, true}, {11, false}, {12, false}, {14, true}, {15, false}};
    for (const auto &p : pushes) {
        ASSERT_EQ(special_sigil_near(s, 2, &pack.view, near, p.frame, &index, &hurt), 1);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(hurt, p.hurts) << p.frame;
    }
    // The very first frame of the level pushes and hurts too.
    SpecialObject fresh;
    special_object_make(&fresh, 4, 'c', at);
    EXPECT_EQ(special_sigil_near(&fresh, 1, &pack.view, near, 0, &index, &hurt), 1);
    EXPECT_TRUE(hurt);

    // The stone's letter is added to its magic number, so the stone for 'd' leaves the 'c' barrier
    // shut.
    pack.items.push_back({ITEM_BASE_SIGIL_STONE, SIGIL_STONE_MAGIC + 'd', 1});
    EXPECT_FALSE(special_carries_sigil_stone(&pack.view, 'c'));
    EXPECT_EQ(special_sigil_near(s, 2, &pack.view, seen, 20, &index, &hurt), 0);
    pack.items.push_back({ITEM_BASE_SIGIL_STONE, SIGIL_STONE_MAGIC + 'c', 1});
    EXPECT_TRUE(special_carries_sigil_stone(&pack.view, 'c'));
    // Opening reaches further than pushing: at 250 units the barrier did nothing before, yet with
    // its stone it opens. Once opened it no longer pushes, even from close by.
    EXPECT_EQ(special_sigil_near(s, 2, &pack.view, seen, 21, &index, &hurt), 2);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(s[0].opened);
    EXPECT_EQ(special_sigil_near(s, 2, &pack.view, near, 22, &index, &hurt), 0);
}
