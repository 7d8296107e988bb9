// The class files: the list of the player's classes and the game's own, a
// class read from either folder, and a new class saved under a number free
// in both; and the class list screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/log.h"
#include "core/path.h"
#include "frontend/creation.h"
#include "frontend/ui.h"
#include "gamedata/gx_messages.h"
#include "saves/oldsave.h"

static const char CLASS_NAME_FORMAT[] = "CLASS%03u.QCL";

enum ClassListAction : i32 { LIST_BACK, LIST_CHOOSE, LIST_UP, LIST_DOWN, LIST_ROWS };
static const UiRegion LIST_REGIONS[] = {{20, 430, 139, 465, LIST_BACK},  {500, 430, 619, 465, LIST_CHOOSE},
                                        {560, 80, 599, 119, LIST_UP},    {560, 328, 599, 367, LIST_DOWN},
                                        {100, 80, 539, 367, LIST_ROWS}};
static constexpr i32 LIST_ROW_Y = 80, LIST_ROW_H = 24, LIST_VISIBLE = 12, LIST_TEXT_X = 108;
static constexpr i32 CHOSEN_TEXT_X = 108, CHOSEN_TEXT_Y = 390;
// Font 1 brings its own shadow, so its letters read over any part of the
// screens' pictures; the dark ink of font 3 vanishes on a dark one.
static constexpr u32 LIST_FONT = 1;
// Lighter than the lists' own violet, so the chosen row shows at a glance.
static constexpr u32 SELECTED_COLOUR = 0x806CC0FF;
// The list's frame, placed by its own offsets, and the bar under the
// selected row, at the row's top left.
static const char LIST_PICTURE[] = "plst00.kvi";
static const char SELECTION_PICTURE[] = "slct00.kvi";

#define COUNT(a) (u32)(sizeof(a) / sizeof((a)[0]))

static bool host_class_path(const FrontendContext *ctx, u32 number, char *path, u64 size)
{
    char name[32];
    snprintf(name, sizeof name, CLASS_NAME_FORMAT, number);
    return ctx->classes_dir && ctx->classes_dir[0] && path_join(path, size, ctx->classes_dir, name);
}

static void gamedata_class_path(u32 number, char *path, u64 size)
{
    char name[32];
    snprintf(name, sizeof name, CLASS_NAME_FORMAT, number);
    snprintf(path, size, "GAMEDATA/%s", name);
}

// The name a class file is told by: its host path, or its path in GAMEDATA.
static void class_file_name(const FrontendContext *ctx, u32 number, bool gamedata, char *path, u64 size)
{
    if (gamedata || !host_class_path(ctx, number, path, size)) gamedata_class_path(number, path, size);
}

// A class file's bytes from the classes folder or from GAMEDATA.
static Status read_class_bytes(const FrontendContext *ctx, u32 number, bool gamedata, Arena *arena, u8 **data,
                               u64 *length)
{
    char path[PATH_BUFFER_SIZE];
    if (gamedata) {
        if (!ctx->vfs) return STATUS_NOT_FOUND;
        gamedata_class_path(number, path, sizeof path);
        return vfs_read_all(ctx->vfs, path, arena, data, length);
    }
    if (!host_class_path(ctx, number, path, sizeof path) || !path_is_file(path)) return STATUS_NOT_FOUND;
    return file_read_all(path, arena, data, length);
}

// A class file read and checked: STATUS_MALFORMED_DATA also for a class
// the editor could not have made, with the field at fault in *why.
static Status read_class(const FrontendContext *ctx, u32 number, bool gamedata, ClassDefinition *c,
                         const char **why)
{
    memset(c, 0, sizeof *c);
    *why = nullptr;
    Arena arena;
    arena_init(&arena, 0);
    u8 *data = nullptr;
    u64 length = 0;
    Status st = read_class_bytes(ctx, number, gamedata, &arena, &data, &length);
    if (st == STATUS_OK) st = oldsave_read_class_file(data, length, c);
    arena_free(&arena);
    if (st == STATUS_OK && (*why = classdef_out_of_bounds(c))) {
        memset(c, 0, sizeof *c);
        st = STATUS_MALFORMED_DATA;
    }
    return st;
}

// A class file that is there but cannot be listed, told once a run.
static void report_refused(const FrontendContext *ctx, u32 number, bool gamedata, Status st, const char *why)
{
    if (ctx->class_files_reported) {
        u8 *byte = &ctx->class_files_reported->bits[gamedata][number / 8];
        if (*byte & (1u << (number % 8))) return;
        *byte |= (u8)(1u << (number % 8));
    }
    char path[PATH_BUFFER_SIZE], file[32];
    class_file_name(ctx, number, gamedata, path, sizeof path);
    snprintf(file, sizeof file, CLASS_NAME_FORMAT, number);
    char reason[96];
    if (why)
        snprintf(reason, sizeof reason, "%s outside the editor's limits", why);
    else
        snprintf(reason, sizeof reason, "not a class file (%s)", status_text(st));
    log_message(LOG_WARN, "%s: %s; not listed", path, reason);
    // The screen names the file alone: a whole host path would run off it.
    frontend_post(ctx, "%s is not listed: %s", file, reason);
}

static void add_entries(FrontendState *s, const FrontendContext *ctx, bool gamedata)
{
    for (u32 n = 0; n < CLASS_NUMBER_LIMIT && s->class_count < CLASS_LIST_MAX; n++) {
        ClassDefinition c;
        const char *why = nullptr;
        Status st = read_class(ctx, n, gamedata, &c, &why);
        if (st == STATUS_NOT_FOUND) continue;
        if (st != STATUS_OK) {
            report_refused(ctx, n, gamedata, st, why);
            continue;
        }
        ClassListEntry *e = &s->classes[s->class_count++];
        e->number = (u16)n;
        e->from_gamedata = gamedata;
        snprintf(e->name, sizeof e->name, "%s", c.name);
    }
}

void class_list_build(FrontendState *s, const FrontendContext *ctx)
{
    s->class_count = 0;
    add_entries(s, ctx, false);
    add_entries(s, ctx, true);
}

Status class_list_read(const FrontendContext *ctx, const ClassListEntry *entry, ClassDefinition *c)
{
    const char *why = nullptr;
    return read_class(ctx, entry->number, entry->from_gamedata, c, &why);
}

// A name the classes folder holds in any case and of any kind (a file, a
// folder, a link to nowhere) is taken: the write of a new class would refuse it.
static bool number_used(const FrontendContext *ctx, u32 n)
{
    char name[32], path[PATH_BUFFER_SIZE];
    snprintf(name, sizeof name, CLASS_NAME_FORMAT, n);
    if (ctx->classes_dir && ctx->classes_dir[0] && path_resolve(ctx->classes_dir, name, path, sizeof path) == STATUS_OK)
        return true;
    gamedata_class_path(n, path, sizeof path);
    return ctx->vfs && vfs_exists(ctx->vfs, path) != STATUS_NOT_FOUND;
}

i32 class_free_number(const FrontendContext *ctx)
{
    for (u32 n = 1; n < CLASS_NUMBER_LIMIT; n++)
        if (!number_used(ctx, n)) return (i32)n;
    return -1;
}

i32 class_save(FrontendState *s, const FrontendContext *ctx)
{
    if (s->class_from_gamedata) {
        frontend_post(ctx, "The class can't be saved here.");
        return -1;
    }
    ClassBuildInput in{&s->class_def, &s->kit, s->name, s->female, s->race,
                       (u8)frontend_face_number(s, 0), (u8)frontend_face_number(s, 1), (u8)frontend_face_number(s, 2),
                       ctx->game_exe, ctx->game_exe_size, ctx->catalog};
    u8 *bytes = nullptr;
    u64 length = 0;
    Status st = classdef_build_file(&in, &bytes, &length);
    i32 number = -1;
    bool made_folder = ctx->classes_dir && ctx->classes_dir[0] && path_make_dirs(ctx->classes_dir) == STATUS_OK;
    // The lowest free number; should another file take it meanwhile, the
    // write refuses and the next free number is tried.
    for (u32 attempt = 0; st == STATUS_OK && made_folder && attempt < CLASS_NUMBER_LIMIT; attempt++) {
        i32 n = class_free_number(ctx);
        char path[PATH_BUFFER_SIZE];
        if (n < 0 || !host_class_path(ctx, (u32)n, path, sizeof path)) break;
        Status w = file_write_new(path, bytes, length);
        if (w == STATUS_OK) number = n;
        if (w != STATUS_INVALID_ARGUMENT) break;
    }
    free(bytes);
    // The number tried when the save failed, so both messages name one class.
    i32 shown = number >= 0 ? number : class_free_number(ctx);
    if (shown < 1) shown = 1;
    frontend_post_message_number(ctx, MESSAGE_SAVING_CLASS, shown);
    if (number < 0)
        frontend_post(ctx, "The class could not be saved.");
    else
        frontend_post_message_number(ctx, MESSAGE_CLASS_SAVED, shown);
    return number;
}

// ---- the class list screen

static void list_choose(FrontendState *s, const FrontendContext *ctx)
{
    if (s->class_selected < 0 || (u32)s->class_selected >= s->class_count) return;
    if (class_sheet_open_selected(s, ctx) != STATUS_OK) frontend_post(ctx, "The class cannot be read.");
}

static void list_scroll(FrontendState *s, i32 by)
{
    i32 most = (i32)s->class_count - LIST_VISIBLE;
    s->class_scroll += by;
    if (s->class_scroll > most) s->class_scroll = most;
    if (s->class_scroll < 0) s->class_scroll = 0;
}

FrontendResult class_list_handle_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y)
{
    if (e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat) {
        SDL_Keycode k = e->key.key;
        if (k == SDLK_ESCAPE) s->screen = FRONTEND_CLASS_CHOICE;
        if (k == SDLK_RETURN || k == SDLK_KP_ENTER) list_choose(s, ctx);
        if (k == SDLK_UP && s->class_selected > 0) s->class_selected--;
        if (k == SDLK_DOWN && s->class_selected + 1 < (i32)s->class_count) s->class_selected++;
        if (s->class_selected >= 0 && s->class_selected < s->class_scroll) s->class_scroll = s->class_selected;
        if (s->class_selected >= s->class_scroll + LIST_VISIBLE) s->class_scroll = s->class_selected - LIST_VISIBLE + 1;
        return FRONTEND_NONE;
    }
    if (e->type == SDL_EVENT_MOUSE_WHEEL) {
        list_scroll(s, e->wheel.y > 0 ? -1 : 1);
        return FRONTEND_NONE;
    }
    if (e->type != SDL_EVENT_MOUSE_BUTTON_DOWN || e->button.button != SDL_BUTTON_LEFT) return FRONTEND_NONE;
    switch (ui_region_at(LIST_REGIONS, COUNT(LIST_REGIONS), x, y)) {
    case LIST_BACK:
        s->screen = FRONTEND_CLASS_CHOICE;
        break;
    case LIST_CHOOSE:
        list_choose(s, ctx);
        break;
    case LIST_UP:
        list_scroll(s, -1);
        break;
    case LIST_DOWN:
        list_scroll(s, 1);
        break;
    case LIST_ROWS: {
        i32 row = s->class_scroll + (y - LIST_ROW_Y) / LIST_ROW_H;
        if (row >= (i32)s->class_count) break;
        // A second click on the same row soon after the first chooses it.
        bool twice = row == s->last_click_entry && ctx->ticks - s->last_click_ms <= ctx->double_click_ms;
        s->class_selected = row;
        s->last_click_entry = row;
        s->last_click_ms = ctx->ticks;
        if (twice) list_choose(s, ctx);
        break;
    }
    default:
        break;
    }
    return FRONTEND_NONE;
}

bool class_list_hover(const FrontendState *s, i32 x, i32 y, UiRegion *box)
{
    const UiRegion *r = ui_region_find(LIST_REGIONS, COUNT(LIST_REGIONS), x, y);
    if (!r) return false;
    *box = *r;
    if (r->action != LIST_ROWS) return true;
    i32 row = (y - LIST_ROW_Y) / LIST_ROW_H;
    if (s->class_scroll + row >= (i32)s->class_count) return false;
    box->y0 = LIST_ROW_Y + row * LIST_ROW_H;
    box->y1 = box->y0 + LIST_ROW_H - 3;
    return true;
}

void class_list_draw(const FrontendState *s, const FrontendContext *ctx, Overlay *o)
{
    frontend_picture(o, ctx, LIST_PICTURE, 0, 0);
    for (i32 r = 0; r < LIST_VISIBLE; r++) {
        i32 i = s->class_scroll + r;
        if (i >= (i32)s->class_count) break;
        i32 y = LIST_ROW_Y + r * LIST_ROW_H;
        if (i == s->class_selected && !frontend_picture(o, ctx, SELECTION_PICTURE, 100, y))
            overlay_fill_rect(o, 100, y, 440, LIST_ROW_H - 2, SELECTED_COLOUR);
        frontend_text(o, ctx, LIST_FONT, LIST_TEXT_X, y + 6, "%d - %s", s->classes[i].number, s->classes[i].name);
    }
    if (s->class_selected >= 0 && (u32)s->class_selected < s->class_count)
        frontend_text(o, ctx, LIST_FONT, CHOSEN_TEXT_X, CHOSEN_TEXT_Y, "%s (%d)", s->classes[s->class_selected].name,
                      s->classes[s->class_selected].number);
}
