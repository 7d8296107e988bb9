// The creation screens on the CPU canvas over the demo installation: each
// screen's documented hit points lead where they should, the face preview
// follows each face part, the class list shows the demo's classes, the
// editor's budget figure follows a raised skill, and a made class is saved
// under a number free in both folders without replacing any file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/files.h"
#include "core/path.h"
#include "creation_fixture.h"
#include "frontend/creation_mode.h"
#include "frontend/game.h"
#include "frontend/title_screen.h"
#include "saves/oldsave.h"
#include "support/temp_dir.h"

namespace {

TEST(TitleScreen, ButtonsAndKeys)
{
    struct Case {
        i32 x, y;
        TitleResult expected;
    } cases[] = {
        {195, 258, TITLE_NEW_GAME}, {426, 286, TITLE_NEW_GAME}, {300, 310, TITLE_MULTIPLAYER},
        {194, 270, TITLE_NONE},     {300, 290, TITLE_NONE},     {576, 416, TITLE_QUIT},
        {639, 479, TITLE_QUIT},     {575, 479, TITLE_NONE},
    };
    for (const Case &c : cases) {
        SDL_Event e = click_event();
        EXPECT_EQ(title_screen_handle_event(&e, true, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    SDL_Event e = click_event();
    EXPECT_EQ(title_screen_handle_event(&e, false, 300, 270), TITLE_NONE) << "outside the picture";
    e = key_event(SDLK_RETURN);
    EXPECT_EQ(title_screen_handle_event(&e, false, 0, 0), TITLE_NEW_GAME);
    e.key.repeat = true;
    EXPECT_EQ(title_screen_handle_event(&e, false, 0, 0), TITLE_NONE);
    e = key_event(SDLK_ESCAPE);
    EXPECT_EQ(title_screen_handle_event(&e, false, 0, 0), TITLE_QUIT);
}

TEST(CreationScreens, HitPointsLeadWhereTheLayoutSays)
{
    Demo d;
    struct Case {
        FrontendScreen from;
        i32 x, y;
        FrontendScreen to;
        FrontendResult result;
    } cases[] = {
        {FRONTEND_MENU, 220, 200, FRONTEND_NAME, FRONTEND_NONE},
        {FRONTEND_MENU, 419, 335, FRONTEND_MENU, FRONTEND_QUIT},
        {FRONTEND_MENU, 320, 245, FRONTEND_MENU, FRONTEND_NONE},
        {FRONTEND_MENU, 320, 260, FRONTEND_LOAD_LIST, FRONTEND_NONE},
        {FRONTEND_LOAD_LIST, 20, 430, FRONTEND_MENU, FRONTEND_NONE},
        {FRONTEND_LOAD_LIST, 619, 465, FRONTEND_LOAD_LIST, FRONTEND_NONE},
        {FRONTEND_NAME, 619, 465, FRONTEND_SEX, FRONTEND_NONE},
        {FRONTEND_NAME, 20, 430, FRONTEND_MENU, FRONTEND_NONE},
        {FRONTEND_NAME, 499, 447, FRONTEND_NAME, FRONTEND_NONE},
        {FRONTEND_SEX, 120, 180, FRONTEND_RACE, FRONTEND_NONE},
        {FRONTEND_SEX, 519, 299, FRONTEND_RACE, FRONTEND_NONE},
        {FRONTEND_SEX, 320, 240, FRONTEND_SEX, FRONTEND_NONE},
        {FRONTEND_SEX, 139, 465, FRONTEND_NAME, FRONTEND_NONE},
        {FRONTEND_RACE, 100, 120, FRONTEND_FACE, FRONTEND_NONE},
        {FRONTEND_RACE, 539, 329, FRONTEND_FACE, FRONTEND_NONE},
        {FRONTEND_RACE, 320, 150, FRONTEND_RACE, FRONTEND_NONE},
        {FRONTEND_RACE, 20, 465, FRONTEND_SEX, FRONTEND_NONE},
        {FRONTEND_FACE, 500, 430, FRONTEND_CLASS_CHOICE, FRONTEND_NONE},
        {FRONTEND_FACE, 60, 120, FRONTEND_FACE, FRONTEND_NONE},
        {FRONTEND_FACE, 20, 430, FRONTEND_RACE, FRONTEND_NONE},
        {FRONTEND_CLASS_CHOICE, 170, 170, FRONTEND_CLASS_LIST, FRONTEND_NONE},
        {FRONTEND_CLASS_CHOICE, 469, 299, FRONTEND_SHEET, FRONTEND_NONE},
        {FRONTEND_CLASS_CHOICE, 320, 235, FRONTEND_CLASS_CHOICE, FRONTEND_NONE},
        {FRONTEND_CLASS_CHOICE, 20, 430, FRONTEND_FACE, FRONTEND_NONE},
        {FRONTEND_CLASS_LIST, 20, 430, FRONTEND_CLASS_CHOICE, FRONTEND_NONE},
        {FRONTEND_CLASS_LIST, 500, 430, FRONTEND_SHEET, FRONTEND_NONE},
    };
    for (const Case &c : cases) {
        FrontendState s = on_screen(d, c.from);
        if (c.from == FRONTEND_CLASS_LIST) {
            FrontendContext ctx = d.context();
            class_list_build(&s, &ctx);
            s.class_selected = 0;
        }
        FrontendContext ctx = d.context();
        EXPECT_EQ(click(&s, &ctx, c.x, c.y), c.result) << c.from << " at " << c.x << "," << c.y;
        EXPECT_EQ(s.screen, c.to) << c.from << " at " << c.x << "," << c.y;
    }
    // Each race button sets its race, each sex button its sex.
    const i32 race_points[6][2] = {{200, 140}, {440, 140}, {200, 220}, {440, 220}, {200, 300}, {440, 300}};
    for (u8 r = 0; r < 6; r++) {
        FrontendState s = on_screen(d, FRONTEND_RACE);
        FrontendContext ctx = d.context();
        click(&s, &ctx, race_points[r][0], race_points[r][1]);
        EXPECT_EQ(s.race, r);
    }
    FrontendState s = on_screen(d, FRONTEND_SEX);
    FrontendContext ctx = d.context();
    click(&s, &ctx, 430, 240);
    EXPECT_EQ(s.female, 1);
}

TEST(CreationScreens, TheNameIsTypedAndNeededToGoOn)
{
    Demo d;
    FrontendState s = on_screen(d, FRONTEND_NAME);
    s.name[0] = 0;
    FrontendContext ctx = d.context();
    SDL_Event ret = key_event(SDLK_RETURN);
    frontend_handle_event(&s, &ctx, &ret, 0, 0);
    EXPECT_EQ(s.screen, FRONTEND_NAME) << "no name, no next screen";
    SDL_Event t = text_event("Ann\xC3\xA9x");  // a non-ASCII character is left out
    frontend_handle_event(&s, &ctx, &t, 0, 0);
    EXPECT_STREQ(s.name, "Annx");
    SDL_Event bs = key_event(SDLK_BACKSPACE);
    frontend_handle_event(&s, &ctx, &bs, 0, 0);
    EXPECT_STREQ(s.name, "Ann");
    std::string longer(40, 'z');
    t = text_event(longer.c_str());
    frontend_handle_event(&s, &ctx, &t, 0, 0);
    EXPECT_EQ(strlen(s.name), FRONTEND_NAME_SIZE - 1);
    frontend_handle_event(&s, &ctx, &ret, 0, 0);
    EXPECT_EQ(s.screen, FRONTEND_SEX);
}

TEST(CreationScreens, TheFacePreviewFollowsEachPart)
{
    Demo d;
    FrontendState s = on_screen(d, FRONTEND_FACE);
    for (u32 p = 0; p < FRONTEND_FACE_PARTS; p++) ASSERT_EQ(s.face_counts[p], 3) << p;
    // The preview's middle shows the body, not an empty canvas.
    draw(d, s);
    EXPECT_NE(overlay_get_pixel(d.overlay, 400, 300), 0u);
    std::vector<u8> before = draw(d, s);
    const i32 next_points[3][2] = {{180, 135}, {180, 205}, {180, 275}};
    // Hair is numbered from 0, eyes and mouth from 1.
    const i32 second[3] = {1, 2, 2};
    for (u32 p = 0; p < FRONTEND_FACE_PARTS; p++) {
        FrontendContext ctx = d.context();
        click(&s, &ctx, next_points[p][0], next_points[p][1]);
        EXPECT_EQ(frontend_face_number(&s, p), second[p]) << p;
        std::vector<u8> after = draw(d, s);
        EXPECT_NE(after, before) << "part " << p << " changes the preview";
        before = after;
    }
    // Back past the first choice to the last.
    FrontendContext ctx = d.context();
    click(&s, &ctx, 80, 135);
    click(&s, &ctx, 80, 135);
    EXPECT_EQ(frontend_face_number(&s, 0), 2);
    // Another race has its own body.
    FrontendState other = s;
    other.race = 0;
    frontend_find_face_parts(&other, &ctx);
    EXPECT_NE(draw(d, other), draw(d, s));
    // Without parts the numbers fall back to 0, 1, 1.
    FrontendState none;
    frontend_init(&none);
    EXPECT_EQ(frontend_face_number(&none, 0), 0);
    EXPECT_EQ(frontend_face_number(&none, 1), 1);
    EXPECT_EQ(frontend_face_number(&none, 2), 1);
}

TEST(CreationScreens, TheClassListShowsTheDemosClasses)
{
    Demo d;
    FrontendState s = on_screen(d, FRONTEND_CLASS_CHOICE);
    FrontendContext ctx = d.context();
    click(&s, &ctx, 320, 195);
    ASSERT_EQ(s.screen, FRONTEND_CLASS_LIST);
    ASSERT_EQ(s.class_count, 3u);
    const char *names[3] = {"Warden", "Seer", "Scout"};
    const u16 numbers[3] = {1, 2, 4};
    for (u32 i = 0; i < 3; i++) {
        EXPECT_STREQ(s.classes[i].name, names[i]);
        EXPECT_EQ(s.classes[i].number, numbers[i]);
        EXPECT_EQ(s.classes[i].from_gamedata, 1);
    }
    // Each row's text is drawn in its row; none below the last.
    draw(d, s);
    for (u32 i = 0; i < 3; i++) EXPECT_TRUE(ink_in(d.overlay, 108, 86 + 24 * i, 300, 96 + 24 * i)) << i;
    EXPECT_FALSE(ink_in(d.overlay, 108, 86 + 24 * 3, 300, 96 + 24 * 3));
    // One click selects, a second soon after chooses; the sheet shows the class.
    FrontendContext later = d.context(1100);
    click(&s, &later, 300, 114);
    EXPECT_EQ(s.class_selected, 1);
    EXPECT_EQ(s.screen, FRONTEND_CLASS_LIST);
    FrontendContext soon = d.context(1300);
    click(&s, &soon, 300, 114);
    ASSERT_EQ(s.screen, FRONTEND_SHEET);
    EXPECT_STREQ(s.class_def.name, "Seer");
    EXPECT_EQ(s.class_def.spell_count, 3u);
    EXPECT_EQ(s.kit.count[1], 1u);
    EXPECT_EQ(s.kit.chosen[1][0], 1);
    EXPECT_EQ(s.class_editable, 0);
    // An existing class is not changed by the editor's buttons.
    i32 points = s.class_def.points;
    click(&s, &ctx, 235, 75);
    EXPECT_EQ(s.class_def.attributes[0], 50);
    EXPECT_EQ(s.class_def.points, points);
    EXPECT_EQ(click(&s, &ctx, 560, 447), FRONTEND_DONE);
}

// A new class whose twelve slots are filled by clicking them in turn.
FrontendState new_class(Demo &d)
{
    FrontendState s = on_screen(d, FRONTEND_CLASS_CHOICE);
    FrontendContext ctx = d.context();
    click(&s, &ctx, 320, 275);
    SDL_Event t = text_event("Ranger");
    frontend_handle_event(&s, &ctx, &t, 0, 0);
    SDL_Event ret = key_event(SDLK_RETURN);
    frontend_handle_event(&s, &ctx, &ret, 0, 0);
    for (i32 k = 0; k < 12; k++) click(&s, &ctx, 400, 80 + 24 * k);
    return s;
}

TEST(ClassEditor, TheBudgetFigureFollowsARaisedSkill)
{
    Demo d;
    FrontendState s = new_class(d);
    ASSERT_EQ(s.screen, FRONTEND_SHEET);
    EXPECT_STREQ(s.class_def.name, "Ranger");
    for (u32 k = 0; k < 12; k++) EXPECT_NE(s.class_def.class_skills[k], CLASS_SLOT_EMPTY) << k;
    std::vector<u8> before = draw(d, s);
    u32 skill = s.class_def.class_skills[0];
    i32 value = s.class_def.skills[skill];
    FrontendContext ctx = d.context();
    click(&s, &ctx, 575, 80);  // the first slot's "+"
    EXPECT_EQ(s.class_def.skills[skill], value + 1);
    EXPECT_LT(s.class_def.points, 4700);
    std::vector<u8> after = draw(d, s);
    // The figure after "Points: " is redrawn, and the skill's row.
    bool figure_changed = false, row_changed = false;
    for (i32 y = 24; y < 40; y++)
        for (i32 x = 480; x < 640; x++)
            figure_changed |= memcmp(&before[(y * 640 + x) * 4], &after[(y * 640 + x) * 4], 4) != 0;
    for (i32 y = 72; y < 90; y++)
        for (i32 x = 300; x < 530; x++)
            row_changed |= memcmp(&before[(y * 640 + x) * 4], &after[(y * 640 + x) * 4], 4) != 0;
    EXPECT_TRUE(figure_changed);
    EXPECT_TRUE(row_changed);
    // A refused raise posts the game's message; the right button cycles back.
    s.class_def.points = 0;
    d.posted.clear();
    click(&s, &ctx, 575, 80);
    EXPECT_EQ(s.class_def.skills[skill], value + 1);
    ASSERT_EQ(d.posted.size(), 1u);
    EXPECT_EQ(d.posted[0], "Not enough points.");
    u32 first = s.class_def.class_skills[1];
    click(&s, &ctx, 400, 104);
    click(&s, &ctx, 400, 104, SDL_BUTTON_RIGHT);
    EXPECT_EQ(s.class_def.class_skills[1], first);
}

TEST(ClassEditor, PagesToggleSpecialsSpellsAndKit)
{
    Demo d;
    FrontendState s = new_class(d);
    FrontendContext ctx = d.context();
    click(&s, &ctx, 240, 447);  // Page
    ASSERT_EQ(s.sheet_page, 1);
    EXPECT_STREQ(frontend_background_name(&s), "char10.kvi");
    i32 points = s.class_def.points;
    click(&s, &ctx, 100, 65);  // acute hearing
    EXPECT_EQ(s.class_def.acute_hearing, 1);
    EXPECT_EQ(s.class_def.points, points - 200);
    click(&s, &ctx, 320, 87);  // resists fire
    EXPECT_EQ(s.class_def.resists, 2);
    click(&s, &ctx, 380, 87);  // immune to fire: refused
    EXPECT_EQ(s.class_def.immune, 0);
    click(&s, &ctx, 350, 185);  // the first spell
    ASSERT_EQ(s.class_def.spell_count, 1u);
    EXPECT_EQ(s.class_def.spells[0].number, 1);
    click(&s, &ctx, 350, 185);
    EXPECT_EQ(s.class_def.spell_count, 0u);
    click(&s, &ctx, 240, 447);
    ASSERT_EQ(s.sheet_page, 2);
    ASSERT_GT(s.kit.count[0], 0u);
    points = s.class_def.points;
    click(&s, &ctx, 100, 64);  // the first candidate of the first list
    EXPECT_EQ(s.kit.chosen[0][0], 1);
    EXPECT_EQ(s.class_def.points, points - classdef_kit_price(0, &s.kit.entries[0][0]));
}

TEST(ClassSave, UnderANumberFreeInBothFoldersNeverOverAFile)
{
    Demo d;
    TempDir dir;
    d.classes_dir = dir.file("saves/classes");
    FrontendState s = new_class(d);
    ClassFilesReported reported{};
    FrontendContext ctx = d.context();
    ctx.class_files_reported = &reported;
    // The demo's GAMEDATA holds 1, 2 and 4: a player's classes are numbered
    // from 1, so the first free one is 3, never 0.
    ASSERT_EQ(path_make_dirs(d.classes_dir.c_str()), STATUS_OK);
    EXPECT_EQ(class_free_number(&ctx), 3);
    write_file(d.classes_dir + "/CLASS003.QCL", "someone else's");
    EXPECT_EQ(class_free_number(&ctx), 5);
    EXPECT_EQ(class_save(&s, &ctx), 5);
    ASSERT_EQ(d.posted.size(), 2u);
    EXPECT_EQ(d.posted[0], "Saving the class...");
    EXPECT_EQ(d.posted[1], "Class 5 saved.") << "the number of the file and of the list";
    EXPECT_EQ(read_file(d.classes_dir + "/CLASS003.QCL"), "someone else's");
    ClassDefinition back;
    std::string saved = read_file(d.classes_dir + "/CLASS005.QCL");
    ASSERT_EQ(oldsave_read_class_file((const u8 *)saved.data(), saved.size(), &back), STATUS_OK);
    EXPECT_STREQ(back.name, "Ranger");
    EXPECT_EQ(back.points, s.class_def.points);
    EXPECT_EQ(class_save(&s, &ctx), 6) << "saving again makes another class";
    // The player's classes come first in the list, under their numbers;
    // the file that is no class is named, once.
    d.posted.clear();
    class_list_build(&s, &ctx);
    class_list_build(&s, &ctx);
    ASSERT_EQ(s.class_count, 5u);
    EXPECT_EQ(s.classes[0].number, 5);
    EXPECT_EQ(s.classes[0].from_gamedata, 0);
    EXPECT_EQ(s.classes[1].number, 6);
    EXPECT_EQ(s.classes[2].from_gamedata, 1);
    ASSERT_EQ(d.posted.size(), 1u);
    EXPECT_EQ(d.posted[0].rfind("CLASS003.QCL is not listed: not a class file", 0), 0u) << d.posted[0];
    // A file where the classes folder should be: nothing saved, and said.
    d.classes_dir = dir.file("plain");
    write_file(d.classes_dir, "x");
    FrontendContext blocked = d.context();
    d.posted.clear();
    EXPECT_EQ(class_save(&s, &blocked), -1);
    ASSERT_FALSE(d.posted.empty());
    EXPECT_EQ(d.posted.back(), "The class could not be saved.");
    // A class of the game's own is not saved again.
    s.class_from_gamedata = 1;
    EXPECT_EQ(class_save(&s, &ctx), -1);
    EXPECT_EQ(d.posted.back(), "The class can't be saved here.");
}

// A link to nowhere, or a name in another case, takes its number as a file
// does: the next free number is found and saved under at once.
TEST(ClassSave, ANameTakenInAnyFormIsNotFree)
{
    Demo d;
    TempDir dir;
    d.classes_dir = dir.file("classes");
    FrontendState s = new_class(d);
    FrontendContext ctx = d.context();
    ASSERT_EQ(path_make_dirs(d.classes_dir.c_str()), STATUS_OK);
    auto name = [](i32 n, const char *format) {
        char text[32];
        snprintf(text, sizeof text, format, n);
        return std::string(text);
    };
    i32 first = class_free_number(&ctx);
    ASSERT_GE(first, 0);
    ASSERT_EQ(symlink("nowhere", (d.classes_dir + "/" + name(first, "CLASS%03d.QCL")).c_str()), 0);
    i32 second = class_free_number(&ctx);
    EXPECT_NE(second, first);
    write_file(d.classes_dir + "/" + name(second, "class%03d.qcl"), "lower case");
    i32 third = class_free_number(&ctx);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(class_save(&s, &ctx), third);
    EXPECT_EQ(read_file(d.classes_dir + "/" + name(second, "class%03d.qcl")), "lower case");
}

// A saves folder whose slot 2 holds a save, with its picture or not.
std::string saves_with_slot_2(TempDir &dir, bool picture)
{
    std::string saves = dir.file("saves");
    EXPECT_EQ(path_make_dirs((saves + "/SAVE2").c_str()), STATUS_OK);
    write_file(saves + "/SAVE2/GAME.KVS", "[save]\nversion = 2\nname = By the gate\n");
    if (picture) write_file(saves + "/SAVE2/IMAGE.RAW", std::string(THUMB_RAW_BYTES, '\x1f'));
    return saves;
}

TEST(LoadList, OwnSavesThenTheOldGamesAndASlotToLoad)
{
    Demo d;
    TempDir dir;
    std::string saves = saves_with_slot_2(dir, false);
    FrontendContext ctx = d.context();
    ctx.saves_dir = saves.c_str();
    ctx.install_dir = VM_DEMO_DIR;
    FrontendState s = on_screen(d, FRONTEND_MENU);
    click(&s, &ctx, 320, 267);
    ASSERT_EQ(s.screen, FRONTEND_LOAD_LIST);
    ASSERT_EQ(s.load_old, 0);
    EXPECT_EQ(s.load_slots[2].exists, 1);
    EXPECT_STREQ(s.load_slots[2].name, "By the gate");
    EXPECT_EQ(s.load_slots[1].exists, 0);
    // An empty slot is not loaded; the saved one is, by Load or a double click.
    click(&s, &ctx, 300, 125);
    EXPECT_EQ(s.load_selected, 1);
    EXPECT_EQ(click(&s, &ctx, 560, 447), FRONTEND_NONE);
    click(&s, &ctx, 300, 155);
    EXPECT_EQ(s.load_selected, 2);
    EXPECT_EQ(click(&s, &ctx, 560, 447), FRONTEND_LOAD);
    FrontendContext soon = d.context(1200);
    soon.saves_dir = saves.c_str();
    EXPECT_EQ(click(&s, &soon, 300, 155), FRONTEND_LOAD);
    // The row's name is drawn in it.
    draw(d, s);
    EXPECT_TRUE(ink_in(d.overlay, 108, 150, 300, 160));
    // Page Down lists the old game's slots of the installation.
    SDL_Event down = key_event(SDLK_PAGEDOWN);
    frontend_handle_event(&s, &ctx, &down, 0, 0);
    EXPECT_EQ(s.load_old, 1);
    EXPECT_EQ(s.load_selected, -1);
    SDL_Event up = key_event(SDLK_PAGEUP);
    frontend_handle_event(&s, &ctx, &up, 0, 0);
    EXPECT_EQ(s.load_old, 0);
    EXPECT_EQ(s.load_slots[2].exists, 1);
}

TEST(ClassEditor, DoneAndSaveWaitForAReadyClass)
{
    Demo d;
    FrontendState s = on_screen(d, FRONTEND_CLASS_CHOICE);
    FrontendContext ctx = d.context();
    click(&s, &ctx, 320, 275);
    SDL_Event ret = key_event(SDLK_RETURN);
    frontend_handle_event(&s, &ctx, &ret, 0, 0);
    EXPECT_EQ(click(&s, &ctx, 560, 447), FRONTEND_NONE) << "no name";
    EXPECT_EQ(d.posted.back(), "The class needs a name.");
    snprintf(s.class_def.name, sizeof s.class_def.name, "Nameless");
    EXPECT_EQ(click(&s, &ctx, 560, 447), FRONTEND_NONE) << "empty slots";
    for (i32 k = 0; k < 12; k++) click(&s, &ctx, 400, 80 + 24 * k);
    EXPECT_EQ(click(&s, &ctx, 560, 447), FRONTEND_DONE);
}

TEST(CreationScreens, TheHoveredBoxIsOutlined)
{
    Demo d;
    FrontendState sheet = new_class(d);
    const i32 none = -1;
    struct Case {
        FrontendScreen screen;
        i32 page;  // the sheet's
        i32 x, y;
        i32 x0, y0, x1, y1;  // x0 -1: nothing hovered
    } cases[] = {
        {FRONTEND_MENU, 0, 300, 210, 220, 200, 419, 235},
        {FRONTEND_MENU, 0, 300, 245, none, 0, 0, 0},
        {FRONTEND_NAME, 0, 300, 230, 170, 220, 469, 251},
        {FRONTEND_SEX, 0, 200, 200, 120, 180, 299, 299},
        {FRONTEND_RACE, 0, 440, 300, 340, 280, 539, 329},
        {FRONTEND_FACE, 0, 170, 130, 160, 120, 199, 149},
        {FRONTEND_FACE, 0, 560, 447, 500, 430, 619, 465},
        {FRONTEND_FACE, 0, 400, 300, none, 0, 0, 0},
        {FRONTEND_CLASS_CHOICE, 0, 300, 260, 170, 250, 469, 299},
        {FRONTEND_CLASS_LIST, 0, 300, 114, 100, 104, 539, 125},
        {FRONTEND_CLASS_LIST, 0, 300, 160, none, 0, 0, 0},  // below the demo's three classes
        {FRONTEND_CLASS_LIST, 0, 580, 100, 560, 80, 599, 119},
        {FRONTEND_LOAD_LIST, 0, 300, 145, 100, 140, 539, 167},
        {FRONTEND_SHEET, 0, 230, 75, 225, 70, 244, 89},
        {FRONTEND_SHEET, 1, 100, 65, 40, 60, 259, 77},
        {FRONTEND_SHEET, 2, 100, 64, 20, 60, 214, 69},
        {FRONTEND_SHEET, 2, 300, 76, 225, 71, 419, 80},
        {FRONTEND_SHEET, 2, 100, 410, 20, 401, 214, 410},  // the first list's 32nd row: its last potion
        {FRONTEND_SHEET, 2, 220, 64, none, 0, 0, 0},  // between the two lists
        {FRONTEND_SHEET, 2, 100, 420, none, 0, 0, 0},  // below the first list
        {FRONTEND_SHEET, 2, 500, 100, none, 0, 0, 0},  // the preview frame
    };
    for (const Case &c : cases) {
        FrontendState s = c.screen == FRONTEND_SHEET ? sheet : on_screen(d, c.screen);
        s.sheet_page = c.page;
        if (c.screen == FRONTEND_CLASS_LIST) {
            FrontendContext ctx = d.context();
            class_list_build(&s, &ctx);
        }
        std::vector<u8> plain = draw(d, s);
        frontend_hover(&s, c.x, c.y);
        std::vector<u8> hovered = draw(d, s);
        if (c.x0 == none) {
            EXPECT_EQ(s.hovered.action, -1) << c.screen << " at " << c.x << "," << c.y;
            EXPECT_TRUE(hovered == plain) << c.screen << " at " << c.x << "," << c.y;
            continue;
        }
        EXPECT_GE(s.hovered.action, 0) << c.screen << " at " << c.x << "," << c.y;
        EXPECT_EQ(s.hovered.x0, c.x0) << c.screen << " at " << c.x << "," << c.y;
        EXPECT_EQ(s.hovered.y0, c.y0) << c.screen << " at " << c.x << "," << c.y;
        EXPECT_EQ(s.hovered.x1, c.x1) << c.screen << " at " << c.x << "," << c.y;
        EXPECT_EQ(s.hovered.y1, c.y1) << c.screen << " at " << c.x << "," << c.y;
        // The outline runs along the box's edge, corner to corner; moving
        // off again takes it away.
        frontend_hover(&s, 0, 0);
        std::vector<u8> off = draw(d, s);
        for (auto [px, py] : {std::pair{c.x0, c.y0}, std::pair{c.x1, c.y1}}) {
            u64 at = ((u64)py * 640 + (u64)px) * 4;
            EXPECT_NE(memcmp(&plain[at], &hovered[at], 4), 0)
                << c.screen << " at " << c.x << "," << c.y << ": " << px << "," << py;
            EXPECT_EQ(memcmp(&plain[at], &off[at], 4), 0)
                << c.screen << " at " << c.x << "," << c.y << ": " << px << "," << py;
        }
    }
}

TEST(ClassEditor, TheKitCandidatePointedAtIsTheOnePreviewed)
{
    Demo d;
    FrontendState s = new_class(d);
    ItemDesc item{};
    UiRegion box{};
    EXPECT_FALSE(frontend_preview_item(&s, &item, &box)) << "not on the kit page";
    frontend_hover(&s, 100, 64);
    EXPECT_FALSE(frontend_preview_item(&s, &item, &box)) << "the first page has no candidates";
    FrontendContext ctx = d.context();
    click(&s, &ctx, 240, 447);
    click(&s, &ctx, 240, 447);
    ASSERT_EQ(s.sheet_page, 2);
    ASSERT_GT(s.kit.count[1], 1u);
    EXPECT_FALSE(frontend_preview_item(&s, &item, &box)) << "nothing pointed at yet";
    std::vector<u8> before = draw(d, s);
    EXPECT_FALSE(ink_in(d.overlay, 440, 245, 619, 260));
    struct Case {
        i32 x, y;
        u32 list, entry;
    } cases[] = {
        {100, 64, 0, 0},
        {220, 64, 0, 0},  // off the lists: the last one pointed at stays
        {300, 76, 1, 1},
        {500, 100, 1, 1},
        {30, 88, 0, 2},
    };
    for (const Case &c : cases) {
        frontend_hover(&s, c.x, c.y);
        ASSERT_TRUE(frontend_preview_item(&s, &item, &box)) << c.x << "," << c.y;
        const ItemDesc &want = s.kit.entries[c.list][c.entry];
        EXPECT_EQ(item.base, want.base) << c.x << "," << c.y;
        EXPECT_EQ(item.number, want.number) << c.x << "," << c.y;
        EXPECT_EQ(item.magic, want.magic) << c.x << "," << c.y;
        EXPECT_EQ(box.x0, 440);
        EXPECT_EQ(box.y0, 60);
        EXPECT_EQ(box.x1, 619);
        EXPECT_EQ(box.y1, 239);
    }
    // Its name stands under the frame.
    draw(d, s);
    EXPECT_TRUE(ink_in(d.overlay, 440, 245, 619, 260));
    // Another page shows none.
    click(&s, &ctx, 240, 447);
    EXPECT_FALSE(frontend_preview_item(&s, &item, &box));
}

TEST(ClassEditor, KitNamesStayInTheirColumn)
{
    Demo d;
    FrontendState s = new_class(d);
    FrontendContext ctx = d.context();
    click(&s, &ctx, 240, 447);
    click(&s, &ctx, 240, 447);
    ASSERT_EQ(s.sheet_page, 2);
    // Materials long enough that "cost material weapon" is wider than a
    // column.
    for (char *name : d.tables.material_names) snprintf(name, GX_NAME_SLOT, "Thrice-Tempered");
    char name[64] = "";
    item_display_name(ctx.catalog, &s.kit.entries[0][0], name, sizeof name);
    ASSERT_GE(strlen(name), 20u) << name;
    draw(d, s);
    EXPECT_TRUE(ink_in(d.overlay, 150, 60, 214, 71)) << "the first row reaches its column's end";
    EXPECT_FALSE(ink_in(d.overlay, 216, 60, 223, 60 + 12 * 30)) << "and stops before the next column";
}

// The strongest difference in brightness between a text's ink inside a box
// and the screen's background beneath it: a text a player can read differs
// plainly somewhere.
i32 ink_contrast(Demo &d, const FrontendState &s, i32 x0, i32 y0, i32 x1, i32 y1)
{
    const Image *background = res_get_image_first(d.resources, frontend_background_name(&s));
    if (!background) return -1;
    Overlay *under = nullptr;
    if (overlay_create(&under, false) != STATUS_OK) return -1;
    overlay_draw_image(under, background, 0, 0);
    draw(d, s);
    auto brightness = [](u32 p) { return (i32)(p >> 24) * 3 + (i32)((p >> 16) & 0xFF) * 6 + (i32)((p >> 8) & 0xFF); };
    i32 best = 0;
    for (i32 y = y0; y <= y1; y++)
        for (i32 x = x0; x <= x1; x++) {
            u32 ink = overlay_get_pixel(d.overlay, x, y);
            if ((ink & 0xFF) == 0) continue;
            best = std::max(best, std::abs(brightness(ink) - brightness(overlay_get_pixel(under, x, y))) / 10);
        }
    overlay_destroy(under);
    return best;
}

TEST(CreationScreens, FiguresAndNamesStandOutFromTheirBackgrounds)
{
    Demo d;
    FrontendContext ctx = d.context();
    FrontendState sheet = new_class(d);
    FrontendState kit = sheet;
    kit.sheet_page = 2;
    FrontendState list = on_screen(d, FRONTEND_CLASS_CHOICE);
    click(&list, &ctx, 320, 195);
    FrontendState face = on_screen(d, FRONTEND_FACE);
    FrontendState load = on_screen(d, FRONTEND_MENU);
    click(&load, &ctx, 320, 267);
    ASSERT_EQ(list.screen, FRONTEND_CLASS_LIST);
    ASSERT_GE(list.class_selected, 0);
    ASSERT_EQ(load.screen, FRONTEND_LOAD_LIST);
    struct Case {
        const char *what;
        const FrontendState *s;
        i32 x0, y0, x1, y1;
    } cases[] = {
        {"the class being made", &sheet, 100, 20, 339, 43},
        {"the points left", &sheet, 480, 20, 639, 43},
        {"the kit's cost heading", &kit, 18, 46, 50, 60},
        {"the class chosen from the list", &list, 100, 380, 539, 410},
        {"the face part's number", &face, 100, 120, 159, 149},
        {"the load list's title", &load, 100, 50, 539, 70},
    };
    for (const Case &c : cases) EXPECT_GE(ink_contrast(d, *c.s, c.x0, c.y0, c.x1, c.y1), 100) << c.what;
    // The selected class's row, away from its text, is marked plainly on
    // the list's own colour.
    i32 row_y = 80 + 24 * list.class_selected;
    EXPECT_GE(ink_contrast(d, list, 400, row_y + 4, 530, row_y + 18), 30);
}

// Each frame and marker is the installation's picture, where its role puts
// it: the face preview's border, the class list's frame and the bar under
// its selected row, the load list's bar and the frame round the selected
// save's picture, the mark of a chosen special, the item preview's border.
TEST(CreationScreens, FramesAndMarkersAreTheInstallationsPictures)
{
    Demo d;
    TempDir dir;
    std::string saves = saves_with_slot_2(dir, true);
    FrontendContext ctx = d.context();
    ctx.saves_dir = saves.c_str();

    FrontendState face = on_screen(d, FRONTEND_FACE);
    draw(d, face);
    EXPECT_TRUE(shows_picture(d.overlay, d.resources, "brdr00.kvi"));

    FrontendState list = on_screen(d, FRONTEND_CLASS_LIST);
    class_list_build(&list, &ctx);
    list.class_selected = 1;
    draw(d, list);
    EXPECT_TRUE(shows_picture(d.overlay, d.resources, "plst00.kvi"));
    EXPECT_TRUE(shows_picture(d.overlay, d.resources, "slct00.kvi", 100, 80 + 24));
    EXPECT_FALSE(shows_picture(d.overlay, d.resources, "slct00.kvi", 100, 80)) << "only the selected row";

    FrontendState load = on_screen(d, FRONTEND_MENU);
    load_list_open(&load, &ctx, 0);
    load.load_selected = 2;
    overlay_clear(d.overlay);
    frontend_draw(&load, &ctx, d.overlay);
    EXPECT_TRUE(shows_picture(d.overlay, d.resources, "slct00.kvi", 100, 80 + 60 + 3));
    EXPECT_TRUE(shows_picture(d.overlay, d.resources, "brdr01.kvi", 548, 80));
    load.load_selected = 1;  // an empty slot: no picture to frame
    overlay_clear(d.overlay);
    frontend_draw(&load, &ctx, d.overlay);
    EXPECT_FALSE(shows_picture(d.overlay, d.resources, "brdr01.kvi", 548, 80));

    FrontendState sheet = new_class(d);
    sheet.sheet_page = 1;
    click(&sheet, &ctx, 100, 65);  // the first special
    ASSERT_EQ(sheet.class_def.acute_hearing, 1);
    draw(d, sheet);
    EXPECT_TRUE(shows_picture(d.overlay, d.resources, "dlct00.kvi", 43, 63));
    EXPECT_FALSE(shows_picture(d.overlay, d.resources, "dlct00.kvi", 43, 85)) << "the second is not chosen";
    sheet.sheet_page = 2;
    draw(d, sheet);
    EXPECT_TRUE(shows_picture(d.overlay, d.resources, "brdr02.kvi"));
}

// What the screens are handed: the player's double click, the armour
// limits' names, the describing of items only with item tables.
TEST(CreationContext, TheScreensGetWhatTheGameHas)
{
    g_game.controls.double_click = 18;
    g_game.armour_class_names[0] = "No armor allowed";
    FrontendContext ctx;
    context_build_frontend(&ctx);
    EXPECT_EQ(ctx.double_click_ms, controls_double_click_ms(&g_game.controls));
    EXPECT_GT(ctx.double_click_ms, 900u);
    EXPECT_EQ(ctx.text, &g_game.text_rsc);
    EXPECT_EQ(ctx.armour_class_names, g_game.armour_class_names);
    EXPECT_EQ(ctx.ui_sound, context_ui_sound_cb);
    EXPECT_EQ(ctx.describe_item, nullptr) << "no item tables";
    EXPECT_EQ(ctx.class_files_reported, &g_game.class_files_reported);
    ItemTables tables{};
    g_game.item_catalog.tables = &tables;
    context_build_frontend(&ctx);
    EXPECT_EQ(ctx.describe_item, context_item_describe_cb);
    g_game.item_catalog.tables = nullptr;
    g_game.armour_class_names[0] = nullptr;
    g_game.controls.double_click = 8;
}

}  // namespace
