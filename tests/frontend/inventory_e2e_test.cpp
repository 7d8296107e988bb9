// The inventory in the real program at 640x480: the items --give wears and
// wields on the paper doll and in the boxes; and, played by injected input,
// Use on the storeroom's strongbox opens it, a dragged item goes into the
// player's list and is still carried when the screen is opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/picture_mean.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

static double distance(const PictureMean &a, const PictureMean &b)
{
    return fabs(a.r - b.r) + fabs(a.g - b.g) + fabs(a.b - b.b);
}

// How much is drawn inside a list row, clear of its outline: 0 when the
// row is the bare well of the background.
static double row(const std::string &png, int side, int row)
{
    return picture_spread(png, side ? 470 : 326, 118 + 80 * row, 84, 52);
}

static constexpr double DRAWN = 0.01;
// The grey range that dark ink on its ground must span to be read (the
// talk screen's replies span about 0.55).
static constexpr double READABLE = 0.35;

TEST(InventoryProgram, GivenItemsShowOnTheDollAndInTheBoxes)
{
    TempDir dir;
    std::string png = dir.file("doll.png");
    ProgramResult r = run_velmorane({"--data", VM_DEMO_DIR, "--level", "l1store.kv6", "--give", "9,22,2,24",
                                     "--inventory", "--size", "640x480", "--screenshot", png},
                                    dir.path, {}, 60);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("velmorane: "), std::string::npos) << r.err;
    PictureMean helmet = picture_mean_colour(png, 110, 36, 80, 30);
    PictureMean bow = picture_mean_colour(png, 225, 90, 10, 200);
    PictureMean quiver = picture_mean_colour(png, 206, 126, 10, 76);
    PictureMean skin = picture_mean_colour(png, 110, 150, 80, 150);
    ASSERT_TRUE(helmet.ok && bow.ok && quiver.ok && skin.ok) << r.err;
    // The demo's helmet is sky blue, its long bow orange, its quiver yellow.
    EXPECT_GT(helmet.b, helmet.r + 100);
    EXPECT_GT(bow.r, bow.b + 150);
    EXPECT_GT(bow.r, bow.g + 60);
    EXPECT_GT(quiver.r, quiver.b + 150);
    EXPECT_GT(quiver.g, quiver.b + 150);
    EXPECT_GT(skin.r, skin.b + 40);
    // The long sword turns in the secondary box and the arrows in theirs;
    // the left list is empty, everything carried being worn.
    EXPECT_GT(picture_spread(png, 22, 406, 84, 52), DRAWN);
    EXPECT_GT(picture_spread(png, 134, 406, 84, 52), DRAWN);
    EXPECT_EQ(row(png, 0, 0), 0.0);
    EXPECT_EQ(row(png, 1, 0), 0.0);
    // The damage and armour figures stand out from their ground.
    EXPECT_GT(picture_contrast(png, 280, 386, 36, 86), READABLE);
}

TEST(InventoryProgram, UseOpensTheStrongboxAndADraggedItemStaysCarried)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/inventory_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR,
                                   dir.path},
                                  {"XDG_DATA_HOME=" + dir.path, "SDL_AUDIO_DRIVER=dummy"}, 120);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string box = dir.file("box.png"), carried = dir.file("carried.png"), closed = dir.file("closed.png");
    // The dragged item is still selected: its description can be read.
    EXPECT_GT(picture_contrast(dir.file("dropped.png"), 322, 447, 250, 26), READABLE) << r.out;
    // The strongbox's three items on the right, nothing carried on the left.
    EXPECT_EQ(row(box, 0, 0), 0.0) << r.out;
    for (int i = 0; i < 3; i++) EXPECT_GT(row(box, 1, i), DRAWN) << "row " << i << r.out;
    EXPECT_EQ(row(box, 1, 3), 0.0);
    // Closed, the level shows again: the list's well is gone.
    PictureMean well = picture_mean_colour(box, 326, 118, 84, 52), view = picture_mean_colour(closed, 326, 118, 84, 52);
    ASSERT_TRUE(well.ok && view.ok);
    EXPECT_GT(distance(well, view), 6.0);
    // Opened on the floor: the item is the player's, and the floor where
    // the player stands holds nothing.
    EXPECT_GT(row(carried, 0, 0), DRAWN) << r.out;
    EXPECT_EQ(row(carried, 0, 1), 0.0);
    EXPECT_EQ(row(carried, 1, 0), 0.0);
}
