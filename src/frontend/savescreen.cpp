/*
 * Shows ten save slots with their pictures and names, and turns mouse and key events into a choice
 * of slot. Opening the screen, or switching between the two save folders, reads the slots from
 * disk into the screen's state; drawing then works from that state and the current tick count.
 * Events change the selection or start the typing of a name. Nothing is saved or loaded here: the
 * event handler closes the screen and returns a result, and the caller then reads the chosen slot
 * and typed name from the closed state.
 */
#include "frontend/savescreen.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/ini.h"
#include "core/path.h"
#include "frontend/ui.h"

// These place the pictures and must agree with the boxes in REGIONS, which repeat the same corners
// as plain numbers.
static constexpr i32 SLOT_X0 = 48;
static constexpr i32 SLOT_STEP = 112;
static constexpr i32 SLOT_TOP_Y = 192;
static constexpr i32 SLOT_BOTTOM_Y = 304;
static constexpr i32 SLOTS_PER_ROW = 5;
static constexpr i32 FRAME_MOVE_MS = 200;
static constexpr i32 FRAME_TICK_MS = 60;
static constexpr i32 CURSOR_BLINK_MS = 400;
// The longest name taken from SAVENAME.DAT, without its terminator.
static constexpr u32 OLD_NAME_MAX = 24;
static constexpr i32 NAME_X = 141;
static constexpr i32 NAME_Y = 397;
static constexpr i32 CENTRE_X = 320;
static constexpr i32 FOLDER_LINE_Y = 160;
// Font numbers count from 1; savescreen_draw takes 1 off to index the context's fonts.
static constexpr u32 FONT_NAME = 1;
static constexpr u32 FONT_FOLDER_LINE = 8;

// Kept clear of 0..9, because the regions return slot numbers and button actions through the same
// value.
enum SavescreenAction : i32 {
    ACTION_OK = 100,
    ACTION_EXIT = 101,
};

// Slots 0..9 by their boxes, then the buttons.
static const UiRegion REGIONS[] = {
    {48, 192, 132, 244, 0},   {160, 192, 244, 244, 1}, {272, 192, 356, 244, 2}, {384, 192, 468, 244, 3},
    {496, 192, 580, 244, 4},  {48, 304, 132, 356, 5},  {160, 304, 244, 356, 6}, {272, 304, 356, 356, 7},
    {384, 304, 468, 356, 8},  {496, 304, 580, 356, 9}, {252, 434, 375, 467, ACTION_OK},
    {590, 427, 634, 473, ACTION_EXIT},
};

// Slot 7 is column 2 of the lower row: x = 48 + 112 * 2 = 272, y = 304, the corner of its box in
// REGIONS.
i32 savescreen_slot_pos(i32 slot, i32 *x, i32 *y)
{
    *x = SLOT_X0 + SLOT_STEP * (slot % SLOTS_PER_ROW);
    *y = slot < SLOTS_PER_ROW ? SLOT_TOP_Y : SLOT_BOTTOM_Y;
    return *y;
}

// Builds the name without looking at the disk; false when it would not fit whole in out.
bool savescreen_slot_dir(const char *folder, i32 n, char *out, u64 size)
{
    int w = snprintf(out, (size_t)size, "%s/SAVE%d", folder, n);
    return w > 0 && (u64)w < size;
}

// A folder standing where the file should be is no file either.
static Status read_named(const char *path, Arena *arena, u8 **data, u64 *size)
{
    Status st = file_read_all(path, arena, data, size);
    return st == STATUS_NOT_FOUND && path_is_dir(path) ? STATUS_NOT_A_FILE : st;
}

// Lowers ASCII letters only and cuts the name to size - 1 characters, so size must be at least 1.
// "GAME.KVS" gives "game.kvs".
static void lower_name(const char *name, char *lower, u32 size)
{
    u32 n = 0;
    for (; name[n] && n < size - 1; n++) lower[n] = name[n] >= 'A' && name[n] <= 'Z' ? name[n] + 32 : name[n];
    lower[n] = 0;
}

// Tries the name as given and then in lower case, for file systems that tell the two apart. Mixed
// case such as "Game.kvs" is not tried.
Status save_read_in_folder(const char *folder, const char *name, Arena *arena, u8 **data, u64 *size)
{
    *data = nullptr;
    *size = 0;
    char path[PATH_BUFFER_SIZE];
    Status st = path_join(path, sizeof path, folder, name) ? read_named(path, arena, data, size) : STATUS_INVALID_ARGUMENT;
    // Only "not found" leads to the second try. Another failure means the file is there but
    // unreadable, and the lower-case attempt would hide that.
    if (st != STATUS_NOT_FOUND) return st;
    char lower[32];
    lower_name(name, lower, sizeof lower);
    return path_join(path, sizeof path, folder, lower) ? read_named(path, arena, data, size) : STATUS_INVALID_ARGUMENT;
}

bool savescreen_slot_folder(const char *folder, i32 n, char *out, u64 size)
{
    char name[16];
    snprintf(name, sizeof name, "SAVE%d", n);
    // A folder that path_resolve finds is used first; otherwise the plain SAVEn path is given, so
    // a slot not yet saved into still has a place to be created.
    if (path_resolve(folder, name, out, size) == STATUS_OK) return true;
    return savescreen_slot_dir(folder, n, out, size);
}

// Only the bytes the picture uses are read, whatever the file's size.
static bool read_thumbnail(const char *folder, u8 pixels[THUMB_RAW_BYTES])
{
    char path[PATH_BUFFER_SIZE], lower[32];
    FILE *f = nullptr;
    // Only regular files are opened, so a folder or a FIFO under this name counts as no picture.
    if (!path_join(path, sizeof path, folder, "IMAGE.RAW") || file_open_regular(path, &f) != STATUS_OK) {
        lower_name("IMAGE.RAW", lower, sizeof lower);
        if (!path_join(path, sizeof path, folder, lower) || file_open_regular(path, &f) != STATUS_OK) return false;
    }
    // A file shorter than a full picture is refused; the caller must not use pixels then, as part
    // of it may be unset.
    bool whole = fread(pixels, 1, THUMB_RAW_BYTES, f) == THUMB_RAW_BYTES;
    fclose(f);
    return whole;
}

// What a save cut off in its middle left in the slot; the next save would
// replace it, but a slot may never be saved into again.
static void clear_stale_temporaries(const char *folder)
{
    static const char *const TEMPORARIES[] = {"GAME.KVS.tmp", "IMAGE.RAW.tmp"};
    for (const char *name : TEMPORARIES) {
        char path[PATH_BUFFER_SIZE];
        // The result is ignored: usually there is nothing to remove, and a leftover does not stop
        // the listing.
        if (path_join(path, sizeof path, folder, name)) unlink(path);
    }
}

// Fills one entry that savescreen_list has already zeroed, so whatever cannot be read simply stays
// empty. The name and the picture are independent: a slot can have either without the other.
static void list_slot(const char *folder, u8 own, Arena *arena, SaveSlotEntry *slot)
{
    u8 *data = nullptr;
    u64 size = 0;
    // An own save names the check value of its thumbnail; a thumbnail
    // without it (an older save of ours, or one of the original game's) is
    // taken as it is.
    u64 picture_check = 0;
    bool checked = false;
    if (own) {
        clear_stale_temporaries(folder);
        IniDocument doc;
        u32 line;
        // A save that cannot be read or parsed leaves exists at 0, and the slot is then treated as
        // empty when loading.
        if (save_read_in_folder(folder, "GAME.KVS", arena, &data, &size) == STATUS_OK &&
            ini_parse((const char *)data, size, arena, &doc, &line) == STATUS_OK) {
            for (u32 i = 0; i < doc.section_count; i++) {
                if (strcmp(doc.sections[i].name, "save") != 0) continue;
                const char *name = ini_section_get(&doc.sections[i], "name");
                // The "save" section is enough for the slot to count; a missing name shows as an
                // empty one.
                slot->exists = 1;
                snprintf(slot->name, sizeof slot->name, "%s", name ? name : "");
                const char *check = ini_section_get(&doc.sections[i], "picture");
                if (check) {
                    checked = true;
                    // Base 0 takes decimal as well as hexadecimal with 0x.
                    picture_check = strtoull(check, nullptr, 0);
                }
            }
        }
    } else if (save_read_in_folder(folder, "SAVENAME.DAT", arena, &data, &size) == STATUS_OK) {
        slot->exists = 1;
        // The file need not end its name with a zero, so the scan also stops at the file's end and
        // at 24 bytes. The copy is terminated by hand below, and slot->name needs room for 25.
        u32 n = 0;
        while (n < size && n < OLD_NAME_MAX && data[n]) n++;
        memcpy(slot->name, data, n);
        slot->name[n] = 0;
    }
    u8 pixels[THUMB_RAW_BYTES];
    // A picture that fails its check belongs to some other save, so none is shown.
    if (read_thumbnail(folder, pixels) && (!checked || thumb_check(pixels) == picture_check)) {
        thumb_rgb555_to_rgb(pixels, slot->thumbnail);
        slot->has_picture = 1;
    }
}

void savescreen_list(const char *folder, u8 own, SaveSlotEntry slots[SAVESCREEN_SLOTS])
{
    // The size is spelled out because slots is a pointer here, and sizeof slots would clear just a
    // few bytes.
    memset(slots, 0, sizeof(SaveSlotEntry) * SAVESCREEN_SLOTS);
    if (!folder || !folder[0]) return;
    Arena scratch;
    arena_init(&scratch, 0);
    for (i32 n = 0; n < (i32)SAVESCREEN_SLOTS; n++) {
        char path[PATH_BUFFER_SIZE];
        if (savescreen_slot_folder(folder, n, path, sizeof path)) list_slot(path, own, &scratch, &slots[n]);
        // Entries hold copies of their names and pictures, so the arena can be reused for the next
        // slot.
        arena_reset(&scratch);
    }
    arena_free(&scratch);
}

void savescreen_open(SavescreenState *screen, const SavescreenContext *ctx, SavescreenMode mode)
{
    memset(screen, 0, sizeof *screen);
    screen->open = 1;
    screen->mode = mode;
    // Zero would mean that slot 0 had just been clicked. The other fields do start from zero: slot
    // 0 selected, own saves shown, no frame movement.
    screen->click_slot = -1;
    savescreen_list(ctx->saves_folder, 1, screen->slots);
}

static void select_slot(SavescreenState *screen, const SavescreenContext *ctx, i32 slot)
{
    // Choosing the same slot again must not restart the frame's movement.
    if (slot == screen->selected) return;
    screen->previous = screen->selected;
    screen->selected = slot;
    screen->move_start_ms = ctx->ticks_ms;
}

// Shared by Enter, the OK button and a double click. When saving it only begins the typing of a
// name, and the screen stays open; when loading it closes the screen, unless the slot is empty.
static SavescreenResult confirm(SavescreenState *screen, const SavescreenContext *ctx)
{
    const SaveSlotEntry *slot = &screen->slots[screen->selected];
    if (screen->mode == SAVESCREEN_SAVE) {
        screen->naming = 1;
        // An existing save offers its old name for editing.
        snprintf(screen->typed_name, sizeof screen->typed_name, "%s", slot->exists ? slot->name : "");
        if (ctx->post_message) ctx->post_message(ctx->user, "Enter name of save game.");
        return SAVESCREEN_NONE;
    }
    if (!slot->exists) return SAVESCREEN_NONE;
    screen->open = 0;
    return SAVESCREEN_DO_LOAD;
}

static SavescreenResult naming_event(SavescreenState *screen, const SDL_Event *e)
{
    u64 n = strlen(screen->typed_name);
    if (e->type == SDL_EVENT_TEXT_INPUT) {
        for (const char *p = e->text.text; *p; p++) {
            // Text arrives as UTF-8, and the bytes of letters outside ASCII fall outside this
            // range whether char is signed or not, so an accented letter is dropped whole. The
            // length test leaves room for the terminator.
            if (*p >= 32 && *p <= 126 && n < SAVESCREEN_TYPED_SIZE - 1) {
                screen->typed_name[n++] = *p;
                screen->typed_name[n] = 0;
            }
        }
        return SAVESCREEN_NONE;
    }
    // Repeats are ignored, so holding Backspace removes one character a press.
    if (e->type != SDL_EVENT_KEY_DOWN || e->key.repeat) return SAVESCREEN_NONE;
    switch (e->key.key) {
    case SDLK_BACKSPACE:
        if (n) screen->typed_name[n - 1] = 0;
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // An empty name is not accepted; typing goes on.
        if (!n) break;
        screen->naming = 0;
        screen->open = 0;
        return SAVESCREEN_DO_SAVE;
    case SDLK_ESCAPE:
        // Leaves just the typing: the screen stays open on the same slot.
        screen->naming = 0;
        break;
    default:
        break;
    }
    return SAVESCREEN_NONE;
}

static SavescreenResult key_event(SavescreenState *screen, const SavescreenContext *ctx, const SDL_Event *e)
{
    i32 s = screen->selected;
    bool shift = (e->key.mod & SDL_KMOD_SHIFT) != 0;
    switch (e->key.key) {
    // Left, Right and Tab walk through 0..9 and stop at the ends, so Right goes from 4 to 5, the
    // start of the lower row. Up and Down keep the column: 2 and 7 lead to each other.
    case SDLK_RIGHT: select_slot(screen, ctx, s < 9 ? s + 1 : s); break;
    case SDLK_LEFT: select_slot(screen, ctx, s > 0 ? s - 1 : s); break;
    case SDLK_TAB: select_slot(screen, ctx, shift ? (s > 0 ? s - 1 : s) : (s < 9 ? s + 1 : s)); break;
    case SDLK_DOWN: select_slot(screen, ctx, s < SLOTS_PER_ROW ? s + SLOTS_PER_ROW : s); break;
    case SDLK_UP: select_slot(screen, ctx, s >= SLOTS_PER_ROW ? s - SLOTS_PER_ROW : s); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return confirm(screen, ctx);
    case SDLK_ESCAPE: screen->open = 0; return SAVESCREEN_CLOSE;
    case SDLK_PAGEDOWN:
        // The original game's folder is offered for loading only. The selected slot keeps its
        // number while the entries under it are replaced.
        if (screen->mode == SAVESCREEN_LOAD && ctx->install_folder) {
            screen->old_saves = 1;
            savescreen_list(ctx->install_folder, 0, screen->slots);
        }
        break;
    case SDLK_PAGEUP:
        if (screen->mode == SAVESCREEN_LOAD && ctx->install_folder) {
            screen->old_saves = 0;
            savescreen_list(ctx->saves_folder, 1, screen->slots);
        }
        break;
    default: break;
    }
    return SAVESCREEN_NONE;
}

SavescreenResult savescreen_handle_event(SavescreenState *screen, const SavescreenContext *ctx, const SDL_Event *e,
                                         i32 x, i32 y)
{
    if (!screen->open) return SAVESCREEN_NONE;
    // While a name is typed this takes over completely, mouse clicks included, so the slot cannot
    // change under the name.
    if (screen->naming) return naming_event(screen, e);
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat) return key_event(screen, ctx, e);
    if (e->type != SDL_EVENT_MOUSE_BUTTON_DOWN || e->button.button != SDL_BUTTON_LEFT) return SAVESCREEN_NONE;
    i32 action = ui_region_at(REGIONS, sizeof REGIONS / sizeof REGIONS[0], x, y);
    if (action == ACTION_OK) return confirm(screen, ctx);
    if (action == ACTION_EXIT) {
        screen->open = 0;
        return SAVESCREEN_CLOSE;
    }
    if (action < 0) return SAVESCREEN_NONE;
    select_slot(screen, ctx, action);
    // Both clicks must hit the same slot. With double_click_ms at 500, clicks at 1000 and 1300
    // confirm, while a second one at 1600 only starts a new pair.
    if (screen->click_slot == action && ctx->ticks_ms - screen->click_time_ms <= ctx->double_click_ms) {
        // Forgetting the slot keeps a third quick click from counting as another double click.
        screen->click_slot = -1;
        return confirm(screen, ctx);
    }
    screen->click_slot = action;
    screen->click_time_ms = ctx->ticks_ms;
    return SAVESCREEN_NONE;
}

static void draw_centred(Overlay *o, const Font *font, i32 y, const char *text)
{
    // Text 200 wide starts at 320 - 100 = 220.
    if (font) ui_text(o, font, CENTRE_X - ui_text_width(font, text) / 2, y, text);
}

void savescreen_draw(const SavescreenState *screen, const SavescreenContext *ctx, Overlay *o)
{
    if (!screen->open) return;
    const Image *back = ui_image(ctx->resources, "loadsave.kvi");
    // An image that is missing is skipped and the rest is still drawn. The order matters:
    // thumbnails lie over the background, and the selection frame over the thumbnails.
    if (back) overlay_draw_image(o, back, 0, 0);
    const Image *title = ui_image(ctx->resources, screen->mode == SAVESCREEN_SAVE ? "save.kvi" : "load.kvi");
    if (title) overlay_draw_image(o, title, 0, 0);
    for (i32 s = 0; s < (i32)SAVESCREEN_SLOTS; s++) {
        if (!screen->slots[s].has_picture) continue;
        i32 x, y;
        savescreen_slot_pos(s, &x, &y);
        overlay_draw_rgb(o, screen->slots[s].thumbnail, THUMB_WIDTH, THUMB_HEIGHT, x, y);
    }
    const Image *frame = ui_image(ctx->resources, "brdr01.kvi");
    if (frame) {
        i32 x, y;
        savescreen_slot_pos(screen->selected, &x, &y);
        u64 since = ctx->ticks_ms - screen->move_start_ms;
        // A start time of 0 means that no move has been made since opening, so the frame stands
        // still.
        if (screen->move_start_ms && since < (u64)FRAME_MOVE_MS) {
            i32 px, py;
            savescreen_slot_pos(screen->previous, &px, &py);
            // From slot 0 to slot 1, 50 ms after the move, t = 0.25 and x = 48 + 112 * 0.25 = 76.
            f32 t = (f32)since / FRAME_MOVE_MS;
            x = px + (i32)((f32)(x - px) * t);
            y = py + (i32)((f32)(y - py) * t);
        }
        // Guards the remainder below against an image that gives no frame count.
        u32 frames = frame->frame_count ? frame->frame_count : 1;
        // The animation steps every 60 ms; the frame image starts 4 pixels outside the thumbnail
        // on the left and top.
        overlay_draw_image_frame(o, frame, (u32)(ctx->ticks_ms / FRAME_TICK_MS) % frames, x - 4, y - 4);
    }
    if (screen->mode == SAVESCREEN_LOAD && ctx->install_folder) {
        draw_centred(o, ctx->fonts[FONT_FOLDER_LINE - 1], FOLDER_LINE_Y,
                     screen->old_saves ? "The original game's saves  (Page Up: yours)"
                                       : "Your saves  (Page Down: the original game's)");
    }
    const Font *font = ctx->fonts[FONT_NAME - 1];
    if (!font) return;
    if (screen->naming) {
        // Room for the longest typed name, the cursor and the terminator.
        char text[SAVESCREEN_TYPED_SIZE + 2];
        // The cursor is hidden for 400 ms and shown for the next 400, by the parity of the tick
        // count.
        snprintf(text, sizeof text, "%s%s", screen->typed_name, (ctx->ticks_ms / CURSOR_BLINK_MS) % 2 ? "_" : "");
        ui_text(o, font, NAME_X, NAME_Y, text);
    } else if (screen->slots[screen->selected].exists) {
        draw_centred(o, font, NAME_Y, screen->slots[screen->selected].name);
    }
}
