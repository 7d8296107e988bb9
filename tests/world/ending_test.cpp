// The game's ending: a blow of the blessed sword at the last keeper, with
// the captive freed and the player beamed, asks for the ending's video; each
// missing condition keeps the game going.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "world/play.h"

namespace {

struct Ending : ::testing::Test {
    std::unique_ptr<PlayWorld> w{new PlayWorld()};
    std::unique_ptr<LevelScene> scene{new LevelScene()};
    std::unique_ptr<MonsterSystem> ms{new MonsterSystem()};
    LevelFlat flats[2]{};
    char codes[2][4] = {"kp1", "ZZ1"};
    ItemRecord sword{};
    ItemStore store{};
    ItemCatalog catalog{};
    Body body{};
    MonsterContext ctx{};

    void SetUp() override
    {
        flats[0].pos[2] = 40;
        flats[1].pos[2] = 60;  // ahead of the player, within reach
        scene->level.flats = flats;
        scene->level.flat_count = 2;
        w->scene = scene.get();
        w->objects.flat_talk_code = codes;
        w->monsters = ms.get();
        w->beamed = 1;
        w->captive_at = 5000;
        sword.desc.base = 3;
        sword.desc.magic = 8011;
        sword.location_kind = ITEM_LOC_CARRIED;
        sword.worn = 1;
        store.records = &sword;
        store.count = 1;
        w->items = &store;
        w->catalog = &catalog;
        ctx.body = &body;
        ctx.yaw = 0;  // looking along +z
    }
    bool ends()
    {
        w->transition = PendingTransition{};
        ms->player_attacked = 1;
        play_ending_test(w.get(), &ctx);
        EXPECT_EQ(ms->player_attacked, 0);
        return w->transition.kind == TRANSITION_VIDEO;
    }
};

TEST_F(Ending, TheBlessedSwordAtTheLastKeeperEndsTheGame)
{
    ASSERT_TRUE(ends());
    EXPECT_STREQ(w->transition.video_path, "VIDEOS/MALE.SMK");
    catalog.female = 1;
    ASSERT_TRUE(ends());
    EXPECT_STREQ(w->transition.video_path, "VIDEOS/FEMALE.SMK");
}

TEST_F(Ending, EachMissingConditionKeepsTheGameGoing)
{
    sword.desc.magic = 8010;
    EXPECT_FALSE(ends());
    sword.desc.magic = 8011;
    sword.worn = 0;
    EXPECT_FALSE(ends());
    sword.worn = 1;
    w->beamed = 0;
    EXPECT_FALSE(ends());
    w->beamed = 1;
    w->captive_at = 0;
    EXPECT_FALSE(ends());
    w->captive_at = 5000;
    flats[1].pos[2] = 200;  // out of reach
    EXPECT_FALSE(ends());
    flats[1].pos[2] = 60;
    ctx.yaw = 3.14159f;  // facing away
    EXPECT_FALSE(ends());
    ctx.yaw = 0;
    ms->player_attacked = 0;  // no blow this frame
    play_ending_test(w.get(), &ctx);
    EXPECT_NE(w->transition.kind, (u32)TRANSITION_VIDEO);
    EXPECT_TRUE(ends());
}

}  // namespace
