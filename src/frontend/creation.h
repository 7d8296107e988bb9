// Character creation: the screens that walk the player from the menu behind
// the title through name, sex, race, face and class (one from the list, or a
// new one made in the class editor) to the character sheet, whose Done
// starts the game. One FrontendState holds the screen and the choices; what
// the screens need of the game comes in a FrontendContext built by the
// caller for each call, and whatever reaches past the screens is returned
// as a FrontendResult for the dispatcher.
#pragma once

#include <SDL3/SDL.h>

#include "core/rng.h"
#include "fs/vfs.h"
#include "gamedata/font.h"
#include "gamedata/gx_strings.h"
#include "gamedata/resources.h"
#include "gamedata/textrsc.h"
#include "render/overlay.h"
#include "frontend/panels.h"
#include "frontend/savescreen.h"
#include "frontend/ui.h"
#include "saves/classdef.h"

typedef i32 FrontendScreen;
enum : FrontendScreen {
    FRONTEND_MENU = 1,
    FRONTEND_NAME = 2,
    FRONTEND_SEX = 3,
    FRONTEND_RACE = 4,
    FRONTEND_FACE = 5,
    FRONTEND_CLASS_CHOICE = 6,
    FRONTEND_CLASS_LIST = 7,
    FRONTEND_SHEET = 8,
    FRONTEND_LOAD_LIST = 9,
};

typedef i32 FrontendResult;
enum : FrontendResult {
    FRONTEND_NONE = 0,
    FRONTEND_QUIT = 1,  // back to the title
    FRONTEND_LOAD = 2,  // load the selected saved game
    FRONTEND_DONE = 3,  // the character is made: start play
};

constexpr u32 FRONTEND_NAME_SIZE = 32;
constexpr u32 FRONTEND_FACE_PARTS = 3;  // hair, eyes, mouth
constexpr u32 FRONTEND_FACE_CHOICES = 16;
constexpr u32 CLASS_LIST_MAX = 128;
constexpr u32 CLASS_NUMBER_LIMIT = 1000;
constexpr u32 FRONTEND_FONTS = 10;

// Which class files, by folder (the classes folder, GAMEDATA) and number,
// were found unreadable or outside the editor's bounds and said so.
struct ClassFilesReported {
    u8 bits[2][(CLASS_NUMBER_LIMIT + 7) / 8];
};

struct ClassListEntry {
    u16 number;
    u8 from_gamedata;
    char name[CLASS_NAME_SIZE];
};

struct FrontendState {
    FrontendScreen screen;
    char name[FRONTEND_NAME_SIZE];
    u8 female;
    u8 race;  // 0..5
    // The face parts found for the sex and race, by their file numbers.
    u8 face_counts[FRONTEND_FACE_PARTS];
    u8 face_numbers[FRONTEND_FACE_PARTS][FRONTEND_FACE_CHOICES];
    i32 face_choice[FRONTEND_FACE_PARTS];  // index into face_numbers, -1 none
    ClassListEntry classes[CLASS_LIST_MAX];
    u32 class_count;
    i32 class_selected;  // -1 none
    i32 class_scroll;
    ClassDefinition class_def;  // the class chosen or being made
    ClassKit kit;
    u8 class_editable;          // a new class, made in the editor
    u8 class_from_gamedata;
    i32 sheet_page;             // 0 attributes and skills, 1 advantages, spells and kit
    i32 skill_picking;          // the class-skill slot waiting for a skill, -1 none
    u8 typing_class_name;
    u8 class_changed;   // the new class was changed since it was opened or saved
    u8 confirm_leave;   // Back asked whether to throw the changed class away
    i32 kit_scroll;
    u64 last_click_ms;
    i32 last_click_entry;
    // The load list: ten slots of the program's own saves or the old game's.
    SaveSlotEntry load_slots[SAVESCREEN_SLOTS];
    u8 load_old;
    i32 load_selected;  // -1 none
    // What the mouse is over on the current screen (action -1: nothing),
    // which the screen outlines; and on the kit page the candidate pointed
    // at last, which turns in the preview.
    UiRegion hovered;
    i32 kit_pointed;  // list x CLASS_KIT_CANDIDATES + entry, -1 none
};

// What the screens read and call, built for one call; pointers may be null,
// which switches off what needs them.
struct FrontendContext {
    ResourceManager *resources;
    Vfs *vfs;
    const Font *fonts[FRONTEND_FONTS];  // fonts[n - 1] is FONT000n
    const TextResource *text;           // TEXT.RSC's indexed texts, null without
    const MessageTable *messages;
    const char *const *stat_names;      // 21 skills, then 8 attribute abbreviations
    const char *const *armour_class_names;  // the 4 armour limits' names, null without
    const SpellRecord *spells;          // the game's 31, null when not loaded
    const ItemCatalog *catalog;         // null: no items
    // The pictures of the installation by name (no ".kvi"), so that what
    // exists can be known without reading it; null: ask the resources.
    const char *const *image_names;
    u32 image_name_count;
    const u8 *game_exe;
    u64 game_exe_size;
    RngState *rng;
    u64 ticks;                          // ms
    u32 double_click_ms;
    const char *classes_dir;            // null when there is none
    const char *saves_dir;              // the program's own saves; null when there is none
    const char *install_dir;            // its "SAVE0".."SAVE9" hold the old game's saves
    // The game's help pages, shown over any screen; null: no help.
    PanelState *panels;
    ClassFilesReported *class_files_reported;  // null: every refusal is told
    void (*post_message)(void *user, const char *text);
    // A screen's click or chime, centred; null: silent.
    u32 (*ui_sound)(void *user, u32 sound);
    // An item described as the inventory describes its selection: the name,
    // then its figures. Null without item tables.
    void (*describe_item)(void *user, const ItemDesc *item, char *line1, char *line2, u32 size);
    void *user;
};

// ---- creation_screens.cpp: the screens before the class and the dispatch

void frontend_init(FrontendState *s);
const char *frontend_race_code(i32 index);
// The background of the current screen.
const char *frontend_background_name(const FrontendState *s);
// x, y: the event's point in the 640x480 layout (motion and buttons).
FrontendResult frontend_handle_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y);
// The hover update: what the 640x480 point is over on the current screen.
void frontend_hover(FrontendState *s, i32 x, i32 y);
// The item the current screen shows turning and the 640x480 box it turns
// in; false when the screen shows none.
bool frontend_preview_item(const FrontendState *s, ItemDesc *item, UiRegion *box);
// Whether the help pages stand in place of the screen.
bool frontend_help_shown(const FrontendContext *ctx);
// The screen's texts and pictures over its background, or the help page.
void frontend_draw(const FrontendState *s, const FrontendContext *ctx, Overlay *overlay);
// The face parts for the current sex and race, first choice of each.
void frontend_find_face_parts(FrontendState *s, const FrontendContext *ctx);
// The chosen part's number, or 0, 1, 1 for hair, eyes and mouth without choices.
i32 frontend_face_number(const FrontendState *s, u32 part);
// Draws the face preview (body, then hair, eyes and mouth) with its top
// left corner at (x, y).
void frontend_draw_face(const FrontendState *s, const FrontendContext *ctx, Overlay *overlay, i32 x, i32 y);
// Shared by the screens' files.
// Draws one of the screens' frames or markers with its top left corner at
// (x, y) (and its own offsets); false when the installation has no such
// picture, for the caller to draw its own.
bool frontend_picture(Overlay *o, const FrontendContext *ctx, const char *name, i32 x, i32 y);
void frontend_post(const FrontendContext *ctx, const char *format, ...);
void frontend_post_message_number(const FrontendContext *ctx, i32 message, i32 argument);
const Font *frontend_font(const FrontendContext *ctx, u32 number);
void frontend_text(Overlay *o, const FrontendContext *ctx, u32 font, i32 x, i32 y, const char *format, ...);
// The same, shortened at its end to at most width pixels.
void frontend_text_fit(Overlay *o, const FrontendContext *ctx, u32 font, i32 x, i32 y, i32 width, const char *format,
                       ...);

// ---- load_list.cpp: the saved games to load from the menu

void load_list_open(FrontendState *s, const FrontendContext *ctx, u8 old_saves);
FrontendResult load_list_handle_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y);
void load_list_draw(const FrontendState *s, const FrontendContext *ctx, Overlay *overlay);
// The box under the point (a slot's row in the list), false for none.
bool load_list_hover(const FrontendState *s, i32 x, i32 y, UiRegion *box);

// ---- class_list.cpp: the class files

// Every class file of the classes folder, then of GAMEDATA, at most 128,
// that reads as a class within the editor's bounds; the others are named
// in the log and on screen, once each.
void class_list_build(FrontendState *s, const FrontendContext *ctx);
// A listed class read again; STATUS_MALFORMED_DATA also when it is outside
// the editor's bounds.
Status class_list_read(const FrontendContext *ctx, const ClassListEntry *entry, ClassDefinition *class_def);
// The lowest number from 1 used by no class file in either folder, -1 when
// all are: the file, the list and the save's message all count from 1.
i32 class_free_number(const FrontendContext *ctx);
// Saves the edited class under a free number, never over a file; posts
// what happened. The number used, or -1.
i32 class_save(FrontendState *s, const FrontendContext *ctx);
// The box under the point on the class list (a listed class's row), false for none.
bool class_list_hover(const FrontendState *s, i32 x, i32 y, UiRegion *box);

// ---- class_editor.cpp: the character sheet and class editor

// Opens the sheet on a new class or on the selected one from the list.
void class_sheet_open_new(FrontendState *s, const FrontendContext *ctx);
Status class_sheet_open_selected(FrontendState *s, const FrontendContext *ctx);
FrontendResult class_sheet_handle_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x,
                                        i32 y);
void class_sheet_draw(const FrontendState *s, const FrontendContext *ctx, Overlay *overlay);
const char *class_sheet_background(const FrontendState *s);
// The box under the point; on the kit page a candidate's row, which also
// becomes the one the preview shows. False for none.
bool class_sheet_hover(FrontendState *s, i32 x, i32 y, UiRegion *box);
bool class_sheet_preview_item(const FrontendState *s, ItemDesc *item, UiRegion *box);
