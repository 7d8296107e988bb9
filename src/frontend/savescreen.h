// The save and load screen: ten slots with their thumbnails and names. In
// save mode the player picks a slot and types a name; in load mode a slot of
// the program's own saves or, with Page Down, of the original game's saves in
// the installation. The screen only chooses: its result tells the dispatcher
// to close it, load the selected slot or save into it. One record, owned by
// the game record; the rest comes through the SavescreenContext.
#pragma once

#include <SDL3/SDL.h>

#include "core/types.h"
#include "gamedata/font.h"
#include "gamedata/resources.h"
#include "render/overlay.h"
#include "saves/thumb.h"

constexpr u32 SAVESCREEN_SLOTS = 10;
constexpr u32 SAVESCREEN_NAME_SIZE = 32;
constexpr u32 SAVESCREEN_TYPED_SIZE = 24;  // 23 characters
constexpr u32 SAVESCREEN_FONTS = 10;

typedef i32 SavescreenMode;
enum : SavescreenMode {
    SAVESCREEN_LOAD = 0,
    SAVESCREEN_SAVE = 1,
};

typedef i32 SavescreenResult;
enum : SavescreenResult {
    SAVESCREEN_NONE = 0,
    SAVESCREEN_CLOSE = 1,
    SAVESCREEN_DO_LOAD = 2,  // load slot `selected` from the folder shown
    SAVESCREEN_DO_SAVE = 3,  // save into slot `selected` with `typed_name`
};

struct SaveSlotEntry {
    u8 exists;
    char name[SAVESCREEN_NAME_SIZE];
    u8 has_picture;
    u8 thumbnail[THUMB_RGB_BYTES];  // rows top first
};

struct SavescreenState {
    i32 open;
    SavescreenMode mode;
    u8 old_saves;  // the original game's saves are listed
    SaveSlotEntry slots[SAVESCREEN_SLOTS];
    i32 selected;
    i32 previous;
    u64 move_start_ms;
    u64 click_time_ms;
    i32 click_slot;
    u8 naming;
    char typed_name[SAVESCREEN_TYPED_SIZE];
};

struct SavescreenContext {
    ResourceManager *resources;
    const Font *fonts[SAVESCREEN_FONTS];  // fonts[n - 1] is font n; null when not loaded
    const char *saves_folder;             // the program's own saves
    const char *install_folder;           // its "SAVE0" .. "SAVE9" hold the original game's; null unknown
    u64 ticks_ms;
    u64 double_click_ms;
    void (*post_message)(void *user, const char *text);
    void *user;
};

// "%s/SAVE%d" into out; false when it does not fit.
bool savescreen_slot_dir(const char *folder, i32 n, char *out, u64 size);
// A slot's folder as the disk spells it ("save4" for slot 4), else "%s/SAVE%d";
// false when it does not fit. Listing, saving and loading all find a slot so.
bool savescreen_slot_folder(const char *folder, i32 n, char *out, u64 size);
// Reads "%s/%s" whole into the arena, else, when that is not found, the name
// with A..Z lowered. STATUS_NOT_FOUND when neither exists; a folder, FIFO or
// device in the file's place is STATUS_NOT_A_FILE; other faults as
// file_read_all gives them.
Status save_read_in_folder(const char *folder, const char *name, Arena *arena, u8 **data, u64 *size);
// The ten slots of a folder: own saves (GAME.KVS's [save] name) or the
// original game's (SAVENAME.DAT); a null folder lists ten empty slots.
// Slot folders are found whatever their case; the temporaries a save cut
// off in its middle left in an own slot are removed.
void savescreen_list(const char *folder, u8 own, SaveSlotEntry slots[SAVESCREEN_SLOTS]);
void savescreen_open(SavescreenState *screen, const SavescreenContext *ctx, SavescreenMode mode);
// x, y: the event's point in the 640x480 layout.
SavescreenResult savescreen_handle_event(SavescreenState *screen, const SavescreenContext *ctx, const SDL_Event *event,
                                         i32 x, i32 y);
void savescreen_draw(const SavescreenState *screen, const SavescreenContext *ctx, Overlay *overlay);
// The top-left of a slot's thumbnail box; returns y.
i32 savescreen_slot_pos(i32 slot, i32 *x, i32 *y);
