// The inventory screen on the CPU canvas: its regions, lists and filters,
// drags between lists and onto the doll and boxes, the doll's layers and a
// few pixels of what it draws. Models need the GL and are not drawn here.
#include "frontend/inventory_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../world/item_fixture.h"

namespace {

// Drives the inventory screen with made-up SDL mouse and key events, then checks the item store,
// the screen's own state, the posted messages and single overlay pixels. For each test SetUp
// builds an overlay, a message table and flat-coloured images and ties them to the store and the
// screen through one ItemContext. The context reaches images and messages through plain callbacks
// that work on two globals, so SetUp must renew both. A test adds items, opens the screen on a
// place and clicks at layout coordinates. Its steps build on each other, because a moved item
// shifts the rows that later clicks aim at.
struct TestImage {
    std::vector<u8> pixels;
    Image image{};
};

// A w x h image at (x, y) of one colour; a see-through one has a clear
// left column.
TestImage *make_image(std::map<std::string, TestImage> &images, const std::string &name, i16 x, i16 y, u16 w,
                      u16 h, u16 colour, bool see_through)
{
    // Map nodes stay where they are as more images are added, so the pointers handed out here and
    // by lookup stay good for the whole test. Making a name again refills the same entry.
    TestImage &t = images[name];
    // A pixel byte is twice its colour's index: 2 selects hicl[1], which is set to the wanted
    // colour below. Byte 0 is the clear pixel.
    t.pixels.assign((size_t)w * h, 2);
    if (see_through)
        for (u16 r = 0; r < h; r++) t.pixels[(size_t)r * w] = 0;
    t.image.x_offset = x;
    t.image.y_offset = y;
    t.image.width = w;
    t.image.height = h;
    t.image.has_hicl = 1;
    t.image.hicl[1] = colour;
    t.image.kind3 = see_through;
    // Taken after assign, which may move the vector's storage; resizing pixels later would leave
    // this pointer dangling.
    t.image.pixels = t.pixels.data();
    return &t;
}

// Points at the running fixture's map. The callbacks ignore their context argument, so this is how
// lookup finds the images.
std::map<std::string, TestImage> *g_images;
std::vector<std::string> g_posted;

// Gives null for a name that was not made. The doll test relies on that: it makes no eyes or
// mouth, and their layers come back with a null image.
const Image *lookup(void *, const char *name)
{
    auto it = g_images->find(name);
    return it == g_images->end() ? nullptr : &it->second.image;
}

void post(void *, const char *text)
{
    g_posted.push_back(text);
}

// Packs a 16-bit colour the way overlay_get_pixel reports it: red in the top byte, then green,
// blue and an opaque alpha of 255.
u32 rgba_of(u16 colour)
{
    u8 rgb[3];
    kvi_color16_to_rgb(colour, rgb);
    return (u32)rgb[0] << 24 | (u32)rgb[1] << 16 | (u32)rgb[2] << 8 | 255;
}

// The four values differ, so one pixel tells which image was drawn on top. That matters where the
// helmet and the hair overlap, as at (150, 50).
constexpr u16 HELMET_COLOUR = 0x03E0, HAIR_COLOUR = 0x7C00, BODY_COLOUR = 0x5294, POINT_COLOUR = 0x7FFF;

// Owns all that the screen works on. The context holds pointers into these members, so they must
// stay in place while a test runs.
struct InventoryFixture : ::testing::Test {
    ItemFixture f;
    ItemStore store{};
    Character character{};
    Body body{};
    Overlay *overlay = nullptr;
    ItemContext ctx{};
    InventoryScreen screen{};
    std::map<std::string, TestImage> images;
    MessageTable messages{};
    std::vector<const char *> message_texts;

    void SetUp() override
    {
        ASSERT_EQ(overlay_create(&overlay, false), STATUS_OK);
        g_images = &images;
        g_posted.clear();
        player_reset_defaults(&character);
        // The same cell size that the tests pass to item_grid_cell; the two must agree for a floor
        // item to be found in the cell that is opened.
        store.grid_cell_size = 2048;
        // The body covers x 100 to 199 and y 60 to 359, the hair x 104 to 195 and y 40 to 65, the
        // helmet x 98 to 201 and y 30 to 75. The doll tests pick their points from these boxes.
        make_image(images, "mbrbd001.kvi", 100, 60, 100, 300, BODY_COLOUR, false);
        make_image(images, "mbrhr000.kvi", 104, 40, 92, 26, HAIR_COLOUR, true);
        make_image(images, "mhelm012.kvi", 98, 30, 104, 46, HELMET_COLOUR, true);
        make_image(images, "point0.kvi", 0, 0, 22, 20, POINT_COLOUR, false);
        make_image(images, "point1.kvi", 0, 0, 22, 20, POINT_COLOUR, false);
        // Sized once, before its data pointer goes into the message table. Tests may overwrite
        // entries and the table sees it, but growing the vector would leave the table with a stale
        // pointer.
        message_texts.assign(600, "");
        message_texts[251] = "Too heavy.";
        message_texts[520] = "Stacked.";
        message_texts[433] = "You drink it.";
        messages.count = (u32)message_texts.size();
        messages.strings = message_texts.data();
        ctx.items = &store;
        ctx.catalog = &f.catalog;
        ctx.body = &body;
        ctx.first_item_model = -1;
        ctx.overlay = overlay;
        ctx.messages = &messages;
        ctx.images[6] = lookup(nullptr, "point0.kvi");
        ctx.images[7] = lookup(nullptr, "point1.kvi");
        ctx.post_message = post;
        ctx.class_limits[1] = 3;
        ctx.class_limits[2] = 9;
        ctx.race_code = "br";
        ctx.appearance[1] = ctx.appearance[2] = 1;
        ctx.image = lookup;
        ctx.character = &character;
        // No item has been opened on the floor; the floor list test sets an index here to list an
        // item that lies too far off.
        ctx.floor_item = -1;
        inventory_screen_reset(&screen);
    }
    void TearDown() override
    {
        inventory_screen_close(&screen);
        item_store_free(&store);
        overlay_destroy(overlay);
    }
    // Returns the item's index in store.records, which is also what the lists, selected and
    // dragged hold. What value means goes with kind: a grid cell for the floor, an object's
    // number, or the index of the containing item.
    i32 add(ItemDesc d, ItemLocationKind kind, u32 value = 0, f32 x = 0, f32 z = 0)
    {
        return item_store_add(&store, &d, kind, value, -1, x, 0, z);
    }
    // Packs the place into one number, kind in the low 32 bits and value in the high 32. The value
    // is widened before the shift, since shifting a 32-bit number by 32 is undefined.
    void open_on(ItemLocationKind kind, u32 value) { inventory_screen_begin(&screen, &ctx, (u64)kind | ((u64)value << 32)); }
    // Returns the handler's answer: 1 while the screen stays open, 0 when the click closes it.
    // Pass 2 clicks for a double click, which opens containers and uses items. The 640x480 window
    // makes event and layout coordinates the same.
    u8 press(i32 x, i32 y, u8 clicks = 1)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = clicks;
        e.button.x = (f32)x;
        e.button.y = (f32)y;
        return inventory_screen_handle_event(&screen, &ctx, &e, 640, 480);
    }
    u8 release(i32 x, i32 y)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_BUTTON_UP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = (f32)x;
        e.button.y = (f32)y;
        return inventory_screen_handle_event(&screen, &ctx, &e, 640, 480);
    }
    void move(i32 x, i32 y)
    {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.x = (f32)x;
        e.motion.y = (f32)y;
        inventory_screen_handle_event(&screen, &ctx, &e, 640, 480);
    }
    // The motions between press and release are what turn this into a drag; a release after no
    // real motion drops nothing. From (512, 144) to (368, 304) the first motion goes to (440,
    // 224).
    void drag(i32 x0, i32 y0, i32 x1, i32 y1)
    {
        press(x0, y0);
        move((x0 + x1) / 2, (y0 + y1) / 2);
        move(x1, y1);
        release(x1, y1);
    }
    // The rows of one side in order, 0 for the player's list and 1 for the opened place. The
    // result is copied out of the static buffer, so an earlier list survives the next call.
    std::vector<u32> list(i32 side)
    {
        static u32 out[INVENTORY_LIST_MAX];
        u32 n = inventory_list(&screen, &ctx, side, out);
        return std::vector<u32>(out, out + n);
    }
};

// The picture name plus ".kvi" is the key of the helmet image made in SetUp; without it the worn
// helmet would have no picture to draw or hit.
ItemDesc helmet()
{
    ItemDesc d = item_of(ITEM_BASE_HELMET);
    snprintf(d.picture, sizeof d.picture, "mhelm012");
    return d;
}

}  // namespace

TEST_F(InventoryFixture, RegionsAnswerClicks)
{
    std::vector<i32> mine;
    // Five items for four visible rows, so the left list can scroll by exactly one.
    for (u16 base : {2, 0, 15, 21, 9}) mine.push_back(add(item_of(base, 1, 5), ITEM_LOC_CARRIED));
    i32 on_floor = add(item_of(23), ITEM_LOC_FLOOR, item_grid_cell(2048, 10, 10), 10, 10);
    open_on(ITEM_LOC_FLOOR, item_grid_cell(2048, 10, 10));
    // Row i covers y 112 + 80i to 176 + 80i, and the left list x 320 to 416. So (416, 304) is on
    // the right edge of row 2, (320, 416) is the last corner of row 3, and y 180 falls in the gap
    // between rows. The order counts: once the scroll is 1, the first row selects mine[1].
    struct Case {
        i32 x, y;
        i32 selected;  // after the click; -2: as before
        i32 left_scroll;
    } cases[] = {
        {368, 144, mine[0], 0},  {368, 224, mine[1], 0},  {416, 304, mine[2], 0}, {320, 416, mine[3], 0},
        {512, 144, on_floor, 0}, {512, 224, -2, 0},       {368, 180, -2, 0},      {368, 100, -2, 0},
        {440, 110, -2, 0},       {440, 431, -2, 1},       {451, 300, -2, 1},      {368, 144, mine[1], 1},
        {430, 239, -2, 0},       {600, 200, -2, 0},
    };
    for (const Case &c : cases) {
        i32 before = screen.selected;
        ASSERT_EQ(press(c.x, c.y), 1) << c.x << "," << c.y;
        // Ends the press, so that the next case does not start with the button still held.
        release(c.x, c.y);
        EXPECT_EQ(screen.selected, c.selected == -2 ? before : c.selected) << c.x << "," << c.y;
        EXPECT_EQ(screen.scroll[0], c.left_scroll) << c.x << "," << c.y;
    }
    // A window twice the size scales to the same layout.
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    // The scale is 960 / 480 = 2, and the layout takes 1280 of the 1360 pixels. Mapped back, (776
    // - 40) / 2 = 368 and 608 / 2 = 304, which is row 2 at scroll 0.
    e.button.x = 368 * 2 + 40;  // a 1360x960 window: 40 pixels of bars each side
    e.button.y = 304 * 2;
    inventory_screen_handle_event(&screen, &ctx, &e, 1360, 960);
    EXPECT_EQ(screen.selected, mine[2]);
    EXPECT_EQ(press(606, 449), 0) << "Exit";
    EXPECT_FALSE(screen.open);
}

TEST_F(InventoryFixture, FiltersSkipContainersAndOtherPeoplesItems)
{
    i32 sword = add(item_of(2), ITEM_LOC_CARRIED);
    i32 bag = add(item_of(16), ITEM_LOC_CARRIED);
    i32 potion = add(item_of(15, 1, 40), ITEM_LOC_CARRIED);
    ItemDesc ring = item_of(19);
    ring.magic = 3001;
    i32 magic_ring = add(ring, ITEM_LOC_CARRIED);
    i32 chest_sword = add(item_of(2), ITEM_LOC_OBJECT, 4);
    open_on(ITEM_LOC_OBJECT, 4);
    EXPECT_EQ(list(0), (std::vector<u32>{(u32)sword, (u32)bag, (u32)potion, (u32)magic_ring}));
    press(300, 15);  // weapons and arrows off
    // A plain click flips one filter bit and leaves the others; the same click further down brings
    // the sword back.
    EXPECT_EQ(screen.filters, INVENTORY_ALL_FILTERS & ~1);
    EXPECT_EQ(list(0), (std::vector<u32>{(u32)bag, (u32)potion, (u32)magic_ring}));
    EXPECT_EQ(list(1), (std::vector<u32>{(u32)chest_sword})) << "not the player's: always shown";
    press(500, 15);  // potions off too
    EXPECT_EQ(list(0), (std::vector<u32>{(u32)bag, (u32)magic_ring}));
    press(300, 15);
    EXPECT_EQ(list(0), (std::vector<u32>{(u32)sword, (u32)bag, (u32)magic_ring}));
    // With Shift held a click leaves its own filter as the only one on. The state is global to
    // SDL, so it is set back right after, or the later clicks would count as Shift clicks too.
    SDL_SetModState(SDL_KMOD_LSHIFT);
    press(360, 15);  // only magic items
    SDL_SetModState(SDL_KMOD_NONE);
    EXPECT_EQ(screen.filters, 2);
    EXPECT_EQ(list(0), (std::vector<u32>{(u32)bag, (u32)magic_ring}));
    // Worn and secondary pieces are on the doll and in the boxes.
    ASSERT_EQ(item_wear(&store, &f.catalog, (u32)sword, ctx.class_limits, 100), ITEM_WEAR_OK);
    press(300, 15, 1);
    // With all filters on, the sword's absence from the list comes from its being worn and not
    // from a filter.
    screen.filters = INVENTORY_ALL_FILTERS;
    EXPECT_EQ(list(0), (std::vector<u32>{(u32)bag, (u32)potion, (u32)magic_ring}));
}

TEST_F(InventoryFixture, FloorListKeepsToWhatIsNearExceptTheOpenedItem)
{
    u32 cell = item_grid_cell(2048, 0, 0);
    // The two items lie on either side of the floor list's reach: 100 is listed, 129 is not,
    // although both are in the opened cell.
    i32 near = add(item_of(2), ITEM_LOC_FLOOR, cell, 100, 0);
    i32 far = add(item_of(0), ITEM_LOC_FLOOR, cell, 129, 0);
    open_on(ITEM_LOC_FLOOR, cell);
    EXPECT_EQ(list(1), (std::vector<u32>{(u32)near}));
    ctx.floor_item = far;
    EXPECT_EQ(list(1), (std::vector<u32>{(u32)near, (u32)far}));
}

TEST_F(InventoryFixture, DragsMoveWearAndStack)
{
    u32 cell = item_grid_cell(2048, 0, 0);
    i32 sword = add(item_of(2), ITEM_LOC_FLOOR, cell);
    i32 bag = add(item_of(16), ITEM_LOC_CARRIED);
    i32 arrows = add(item_of(22, 5), ITEM_LOC_FLOOR, cell);
    i32 more_arrows = add(item_of(22, 7), ITEM_LOC_CARRIED);
    i32 hat = add(helmet(), ITEM_LOC_FLOOR, cell);
    open_on(ITEM_LOC_FLOOR, cell);

    // A small motion is no drag; a drop without a drag does nothing.
    press(512, 144);
    EXPECT_EQ(screen.selected, sword);
    // Four pixels each way is below the drag threshold, so dragged stays -1 and the release over
    // the other list moves nothing.
    move(516, 148);
    EXPECT_EQ(screen.dragged, -1);
    release(368, 144);
    EXPECT_EQ(store.records[sword].location_kind, ITEM_LOC_FLOOR);

    // Onto the left list's empty row: carried.
    drag(512, 144, 368, 304);
    EXPECT_EQ(store.records[sword].location_kind, ITEM_LOC_CARRIED);
    EXPECT_TRUE(screen.changed);
    // Onto the row that shows the bag: into the bag.
    screen.changed = 0;
    // The sword comes first although it was picked up last: the rows follow the order in which the
    // items were added, not the order of moving. The next drag depends on it, taking row 0 and
    // dropping on row 1.
    ASSERT_EQ(list(0), (std::vector<u32>{(u32)sword, (u32)bag, (u32)more_arrows}));
    drag(368, 144, 368, 224);
    EXPECT_EQ(store.records[sword].location_kind, ITEM_LOC_ITEM);
    EXPECT_EQ(store.records[sword].location_value, (u32)bag);
    // Arrows dropped on the player's arrows box are worn; the floor's onto
    // the left list join the worn stack.
    ASSERT_EQ(list(0).back(), (u32)more_arrows);
    // With the sword inside the bag, the left list is the bag and then the arrows, so row 1 is now
    // the arrows.
    drag(368, 224, 170, 430);
    EXPECT_EQ(item_find_arrows(&store), more_arrows);
    drag(512, 144, 368, 304);
    // The 5 arrows from the floor join the 7 worn ones: the worn record keeps the sum, and the
    // dragged record is left at no place.
    EXPECT_EQ(store.records[more_arrows].desc.quantity, 12);
    EXPECT_EQ(store.records[arrows].location_kind, ITEM_LOC_NOWHERE);
    ASSERT_FALSE(g_posted.empty());
    EXPECT_EQ(g_posted.back(), "Stacked.");
    // The helmet onto the doll is worn (and picked up).
    ASSERT_EQ(list(1), (std::vector<u32>{(u32)hat}));
    drag(512, 144, 150, 200);
    EXPECT_TRUE(store.records[hat].worn);
    EXPECT_EQ(store.records[hat].location_kind, ITEM_LOC_CARRIED);
    // Too heavy for a weak character: the message, nothing moves.
    character.attributes[ATTR_STRENGTH] = 0;
    i32 anvil = add(item_of(17), ITEM_LOC_FLOOR, cell);
    drag(512, 144, 368, 400);
    EXPECT_EQ(store.records[anvil].location_kind, ITEM_LOC_FLOOR);
    EXPECT_EQ(g_posted.back(), "Too heavy.");
}

TEST_F(InventoryFixture, ContainersOpenAndCloseAndUsingSpendsItems)
{
    i32 bag = add(item_of(16), ITEM_LOC_CARRIED);
    i32 inner = add(item_of(2), ITEM_LOC_ITEM, (u32)bag);
    i32 potion = add(item_of(15, 1, 5), ITEM_LOC_CARRIED);
    open_on(ITEM_LOC_FLOOR, 0);
    press(368, 144, 2);  // the bag
    // Depth counts the carried root as 1, so an opened bag makes it 2.
    ASSERT_EQ(screen.depth[0], 2);
    EXPECT_EQ(list(0), (std::vector<u32>{(u32)inner}));
    press(368, 60, 1);
    EXPECT_EQ(screen.depth[0], 2) << "a single click on the container row does nothing";
    press(368, 60, 2);
    EXPECT_EQ(screen.depth[0], 1);
    press(368, 224, 2);  // the potion
    EXPECT_EQ(store.records[potion].location_kind, ITEM_LOC_NOWHERE);
    ASSERT_FALSE(g_posted.empty());
    EXPECT_EQ(g_posted.back(), "You drink it.");
    EXPECT_TRUE(screen.changed);
    // Sixteen levels deep at most.
    u32 cell = item_grid_cell(2048, 0, 0);
    // With the sword out and the potion spent, each opened level holds nothing but the next bag.
    // It is therefore in row 0, and the same double click can go down the whole chain.
    ASSERT_EQ(item_move(&store, &f.catalog, (u32)inner, ITEM_LOC_FLOOR, 0, nullptr, 100), ITEM_MOVE_MOVED);
    std::vector<i32> chain{bag};
    for (int i = 0; i < 20; i++) chain.push_back(add(item_of(16), ITEM_LOC_ITEM, (u32)chain.back()));
    open_on(ITEM_LOC_FLOOR, cell);
    for (int i = 0; i < 20; i++) press(368, 144, 2);
    ASSERT_EQ(screen.depth[0], (i32)INVENTORY_STACK_DEPTH);
    // Level 0 is the carried root and level k is chain[k - 1], so the last level, 15, is
    // chain[14]. The double clicks past that depth change nothing.
    EXPECT_EQ(screen.stacks[0][15].value, (u32)chain[14]);
    // A container taken from its place closes the lists down to where it
    // was, at the next drop.
    ASSERT_EQ(item_move(&store, &f.catalog, (u32)chain[5], ITEM_LOC_CARRIED, 0, nullptr, 100), ITEM_MOVE_MOVED);
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.key = SDLK_DOWN;
    inventory_screen_handle_event(&screen, &ctx, &key, 640, 480);
    ASSERT_EQ(list(1), (std::vector<u32>{(u32)inner}));
    // Any completed drop will do, here the sword onto an empty row. Level 6 was chain[5], which no
    // longer lies in chain[4], so levels 0 to 5 remain and the depth is 6.
    drag(512, 144, 368, 304);
    EXPECT_EQ(screen.depth[0], 6) << "the carried root, the bag and four inside it";
    key.key.key = SDLK_ESCAPE;
    EXPECT_EQ(inventory_screen_handle_event(&screen, &ctx, &key, 640, 480), 0);
}

TEST_F(InventoryFixture, DollLayersAndWhatTheScreenDraws)
{
    i32 hat = add(helmet(), ITEM_LOC_CARRIED);
    for (u16 base : {2, 0}) add(item_of(base), ITEM_LOC_CARRIED);
    open_on(ITEM_LOC_FLOOR, 0);
    DollLayer layers[INVENTORY_DOLL_LAYERS];
    u32 n = inventory_doll_layers(&screen, &ctx, layers);
    // A layer without an image still takes its slot, so whoever walks the layers must expect a
    // null image.
    ASSERT_EQ(n, 4u) << "body, eyes, mouth (no images: null) and hair";
    EXPECT_EQ(layers[3].image, lookup(nullptr, "mbrhr000.kvi"));

    ASSERT_EQ(item_wear(&store, &f.catalog, (u32)hat, ctx.class_limits, 100), ITEM_WEAR_OK);
    n = inventory_doll_layers(&screen, &ctx, layers);
    ASSERT_EQ(n, 4u) << "the helmet instead of the hair";
    EXPECT_EQ(layers[3].item, hat);
    EXPECT_EQ(inventory_doll_hit(&screen, &ctx, 150, 50), hat);
    EXPECT_EQ(inventory_doll_hit(&screen, &ctx, 98, 50), -1) << "a see-through pixel";
    EXPECT_EQ(inventory_doll_hit(&screen, &ctx, 150, 200), -1) << "the body is no item";
    // Clicking the helmet selects it; dragging it shows the hair again.
    press(150, 50);
    EXPECT_EQ(screen.selected, hat);
    move(200, 200);
    EXPECT_EQ(screen.dragged, hat);
    n = inventory_doll_layers(&screen, &ctx, layers);
    EXPECT_EQ(layers[n - 1].image, lookup(nullptr, "mbrhr000.kvi"));
    // Dropped back on the doll, the helmet is still worn, as the pixel at (150, 50) shows below.
    // Until the drop the doll would show the hair there.
    release(200, 200);

    inventory_screen_draw(&screen, &ctx, 640, 480, 0);
    EXPECT_EQ(overlay_get_pixel(overlay, 150, 50), rgba_of(HELMET_COLOUR));
    EXPECT_EQ(overlay_get_pixel(overlay, 150, 200), rgba_of(BODY_COLOUR));
    // A list of 2 cannot scroll: both arrows show on both sides.
    for (i32 x : {431, 576}) {
        EXPECT_EQ(overlay_get_pixel(overlay, x + 5, 110), rgba_of(POINT_COLOUR)) << x;
        EXPECT_EQ(overlay_get_pixel(overlay, x + 5, 398), rgba_of(POINT_COLOUR)) << x;
    }
    // The selected row's outline.
    press(368, 144);
    inventory_screen_draw(&screen, &ctx, 640, 480, 0);
    // Opposite corners of the left list's first row. The right list's first row begins at x 464
    // and must stay without an outline, since the selection is on the left.
    EXPECT_EQ(overlay_get_pixel(overlay, 320, 112), 0x00C600FFu);
    EXPECT_EQ(overlay_get_pixel(overlay, 416, 176), 0x00C600FFu);
    EXPECT_NE(overlay_get_pixel(overlay, 464, 112), 0x00C600FFu);
}

TEST_F(InventoryFixture, ItemDescriptions)
{
    message_texts[510] = "Damage";
    message_texts[511] = "Condition";
    message_texts[512] = "Count";
    message_texts[519] = "Weight";
    message_texts[240] = "Restores magic (%d left)";
    // The expected text reads 6 - 14 and not 4 - 12: this sword's figures come out two higher at
    // both ends than its kind's.
    f.tables.weapon_kinds[2].damage_min = 4;
    f.tables.weapon_kinds[2].damage_max = 12;
    ItemDesc sword = item_of(2);
    sword.material = 3;
    sword.condition = 50;
    ItemDesc arrows = item_of(22, 12);
    // A stack of 3, which fills the %d of message 240. For potions that message takes the place of
    // a material and name, and the second line leaves out the condition.
    ItemDesc potions = item_of(15, 3, 40);
    struct Case {
        ItemDesc d;
        const char *line1, *line2;
    } cases[] = {
        {sword, "Elven Long Sword", "Damage 6 - 14  Condition 50%  Weight 3.0"},
        {arrows, "Iron Arrow", "Count 12  Condition 100%  Weight 3.5"},
        {potions, "Restores magic (3 left)", "Weight 1.5"},
        {item_of(24), "Iron Helmet", "Condition 100%  Weight 2.5"},
    };
    for (const Case &c : cases) {
        i32 i = add(c.d, ITEM_LOC_CARRIED);
        char l1[128], l2[128];
        // One size is passed for both buffers, so l1 and l2 must be equally long.
        inventory_item_text(&ctx, i, l1, l2, sizeof l1);
        EXPECT_STREQ(l1, c.line1);
        EXPECT_STREQ(l2, c.line2);
    }
}

TEST_F(InventoryFixture, BooksOpenInTheReaderAndTurnTheirPages)
{
    // A font of 6-pixel blocks, 40 pixels a line: a long text needs pages.
    std::vector<FontGlyph> glyphs(256 - FONT_FIRST_CHAR);
    std::vector<u8> ink(6 * 40 * 2, 0xFF);
    // All glyphs share one block of ink, two bytes to a pixel, which must outlive the drawing
    // below.
    for (FontGlyph &g : glyphs) g = {6, 40, ink.data()};
    Font font{(u32)glyphs.size(), glyphs.data(), 6, 40};
    ctx.font3 = &font;
    // Static, so that the lambda below can read it without a capture; only a lambda without
    // captures converts to a plain function pointer.
    static std::string text;
    text.clear();
    // 40 times 30 characters at 6 pixels is 7200 pixels of text. Even at the full 640 pixels that
    // is 12 lines of 40, the whole height of the screen, so it cannot fit on one page inside
    // margins.
    for (int i = 0; i < 40; i++) text += "Lanterns burn below the gate. ";
    ctx.book_text = [](void *, i32 number, u64 *length) -> const u8 * {
        *length = number == 7 ? text.size() : 0;
        return number == 7 ? (const u8 *)text.data() : nullptr;
    };
    make_image(images, "textbk.kvi", 0, 0, 640, 480, 0x3DEF, false);
    i32 book = add(item_of(21, 1, 7), ITEM_LOC_CARRIED);
    i32 blank = add(item_of(21, 1, 8), ITEM_LOC_CARRIED);
    open_on(ITEM_LOC_FLOOR, 0);
    press(368, 224, 2);
    EXPECT_FALSE(screen.text_open) << "a book without a text shows nothing";
    press(368, 144, 2);
    ASSERT_TRUE(screen.text_open);
    ASSERT_GT(screen.text_pages.page_count, 1u);
    EXPECT_EQ(store.records[book].location_kind, ITEM_LOC_CARRIED) << "reading spends nothing";
    inventory_screen_draw(&screen, &ctx, 640, 480, 0);
    EXPECT_EQ(overlay_get_pixel(overlay, 10, 470), rgba_of(0x3DEF));
    EXPECT_EQ(overlay_get_pixel(overlay, 81, 54), 0xFFFFFFFFu) << "the first line's ink";
    // The page arrows, the keys, and Exit closing the text only.
    press(605, 380);
    EXPECT_EQ(screen.text_page, 1u);
    press(605, 100);
    press(605, 100);
    // Two presses from page 1: the first goes back to page 0, the second finds no page before it
    // and stays.
    EXPECT_EQ(screen.text_page, 0u);
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.key = SDLK_SPACE;
    // Two presses more than there are pages, to show that paging forward stops at the last one.
    for (u32 i = 0; i < screen.text_pages.page_count + 2; i++) inventory_screen_handle_event(&screen, &ctx, &key, 640, 480);
    EXPECT_EQ(screen.text_page, screen.text_pages.page_count - 1);
    // The same spot closes the whole inventory when no text is open; here it answers 1 and the
    // screen stays.
    EXPECT_EQ(press(606, 449), 1);
    EXPECT_FALSE(screen.text_open);
    EXPECT_TRUE(screen.open);
    (void)blank;
}
