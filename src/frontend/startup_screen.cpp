/*
 * Runs a blocking screen on which the player picks the game folder, and reports whether Play was
 * chosen with a valid one. One StartupScreen on the stack of startup_screen_run carries the state;
 * the folder text itself lives in the caller's buffer. Input goes through handle_event, and each
 * edit of the text ends in startup_check, whose result decides the status line and whether Play
 * works. Frames are drawn in software to a surface, uploaded to the picture layer and swapped to
 * the window. The system folder dialog answers later, through an event type registered for this
 * run.
 */
#include "frontend/startup_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/path.h"
#include "render/gl.h"

// The longest wait for an event before a redraw. It must stay below the caret's 500 ms phase, or
// the blink would skip when no input comes.
static constexpr u32 WAIT_MS = 250;
static constexpr u32 CARET_BLINK_MS = 500;
// In bytes, for the old text and the pasted text together.
static constexpr u32 PASTE_LIMIT = 2047;
static constexpr u32 DEBUG_CELL = 8;
// The folder box shows at most this many characters; a longer text shows
// "..." and its tail.
static constexpr u32 BOX_CHARS = 56;
// The 53 characters and the three dots make up the 56 of BOX_CHARS; change the two together.
static constexpr u32 BOX_TAIL_CHARS = 53;

struct Rgb {
    u8 r, g, b;
};

static constexpr Rgb BACKGROUND = {18, 10, 31};
static constexpr Rgb GOLD = {217, 180, 90};
static constexpr Rgb PLUM = {58, 42, 92};
static constexpr Rgb GREY = {138, 128, 152};
static constexpr Rgb BOX_FILL = {30, 20, 51};
static constexpr Rgb TEXT = {232, 224, 208};
static constexpr Rgb FOUND = {127, 212, 127};
static constexpr Rgb ALERT = {224, 106, 90};
static constexpr Rgb BUTTON_HOVER = {85, 64, 127};
static constexpr Rgb BUTTON_DISABLED = {42, 36, 51};

struct Button {
    i32 x0, x1, y0, y1;  // inclusive surface pixels
    const char *label;
    u32 scale;
};

// The order must follow the STARTUP_BUTTON_ numbers, because the index into this table is both
// what the hit test returns and what startup_draw_button takes.
static const Button BUTTONS[STARTUP_BUTTON_COUNT] = {
    {510, 599, 190, 215, "Browse...", 1},
    {190, 309, 370, 409, "Play", 2},
    {330, 449, 370, 409, "Quit", 2},
};

struct Box {
    i32 x, y, w, h;
};

static constexpr Box OUTER_FRAME = {8, 8, 624, 464};
static constexpr Box INNER_FRAME = {11, 11, 618, 458};
// A full box of 56 cells runs from x = 46 to 494, and the caret after it covers 495 and 496, still
// inside the right edge at 500.
static constexpr Box FOLDER_BOX = {40, 190, 460, 26};
static constexpr i32 FOLDER_TEXT_X = 46, FOLDER_TEXT_Y = 199;
static constexpr i32 CARET_Y = 198, CARET_W = 2, CARET_H = 10;
static constexpr i32 TITLE_Y = 15, TITLE_SCALE = 4;
static constexpr i32 SUBTITLE_Y = 104;
static constexpr i32 LABEL_X = 40, LABEL_Y = 176;
static constexpr i32 STATUS_X = 40, STATUS_Y = 228;
static constexpr i32 HINT_X = 40, HINT_GAP = 4;
static constexpr i32 STATUS_LINE_H = 12;
static constexpr u32 STATUS_LINES = 6;
// The status wraps to stay inside the inner frame, a cell clear of it.
static constexpr u32 STATUS_CHARS = (u32)(INNER_FRAME.x + INNER_FRAME.w - DEBUG_CELL - STATUS_X) / DEBUG_CELL;
static constexpr i32 FOOTER_Y = 448;

// ---- the folder text -------------------------------------------------------

static bool is_trailing_blank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The state of the text as it stands: no folder, a folder with the game, a
// folder without it, or nothing there at all.
static void startup_check(StartupScreen *s)
{
    // Cleared first so that nothing found in an earlier folder, such as the edition or the missing
    // part, shows up beside the new state.
    memset(&s->install, 0, sizeof s->install);
    if (!s->text[0]) {
        s->state = STARTUP_FOLDER_EMPTY;
    } else if (path_is_dir(s->text)) {
        s->state = install_detect(s->text, &s->install) == STATUS_OK ? STARTUP_FOLDER_OK : STARTUP_FOLDER_NOT_GAME;
    } else {
        s->state = STARTUP_FOLDER_MISSING;
    }
}

void startup_set_folder(StartupScreen *s, const char *text)
{
    // Strips blanks at both ends and then one pair of quotes, as a copied path may carry. The work
    // happens in a separate buffer, so a text that is too long or a failed allocation leaves the
    // old folder and its state as they were.
    const char *start = text;
    while (*start == ' ' || *start == '\t') start++;
    u64 len = strlen(start);
    while (len > 0 && is_trailing_blank(start[len - 1])) len--;
    if (len >= 2 && start[0] == '"' && start[len - 1] == '"') {
        start++;
        len -= 2;
    }
    // capacity counts the terminating zero, so a text of exactly capacity bytes is already too
    // long.
    if (len >= s->capacity) return;
    char *buf = (char *)malloc(len + 1);
    if (!buf) return;
    memcpy(buf, start, len);
    buf[len] = 0;
    // A dropped or pasted file (GAME.EXE, game.ins) stands for its folder.
    if (len > 0 && path_is_file(buf)) {
        char *cut = nullptr;
        for (char *p = buf; *p; p++)
            if (*p == '/' || *p == '\\') cut = p;
        // "game.ins" becomes ".", "/game.ins" becomes "/", "C:\GAME.EXE" becomes "C:\" and
        // "C:\K\GAME.EXE" becomes "C:\K". The result is never longer than the text checked above,
        // so the copy into s->text fits.
        if (!cut) {
            strcpy(buf, ".");
        } else if (cut == buf || (cut == buf + 2 && buf[1] == ':')) {
            cut[1] = 0;  // the root keeps its separator
        } else {
            *cut = 0;
        }
    }
    strcpy(s->text, buf);
    free(buf);
    // A dialog error hides the folder's state in draw_status, so it has to go once a new folder is
    // set.
    s->dialog_error[0] = 0;
    startup_check(s);
}

static void remove_last_character(char *text)
{
    // For a two-byte character such as C3 A9 the loop drops A9 and the step after it drops C3. An
    // empty text stays empty.
    u64 len = strlen(text);
    // UTF-8 continuation bytes go with the lead byte before them.
    while (len > 0 && ((u8)text[len - 1] & 0xC0) == 0x80) len--;
    if (len > 0) len--;
    text[len] = 0;
}

static void paste(StartupScreen *s)
{
    char *clip = SDL_GetClipboardText();
    if (!clip) return;
    // The clipboard is added at the end, where the caret is, and the joined text goes through
    // startup_set_folder, so quotes and file names are handled as for a drop. With 2000 bytes
    // present and 100 on the clipboard, 47 are taken.
    u64 have = strlen(s->text);
    u64 add = strlen(clip);
    if (have + add > PASTE_LIMIT) add = have > PASTE_LIMIT ? 0 : PASTE_LIMIT - have;
    char *joined = (char *)malloc(have + add + 1);
    if (joined) {
        memcpy(joined, s->text, have);
        memcpy(joined + have, clip, add);
        joined[have + add] = 0;
        startup_set_folder(s, joined);
        free(joined);
    }
    SDL_free(clip);
}

// ---- hit tests -------------------------------------------------------------

i32 startup_button_at(const StartupScreen *s, f32 x, f32 y)
{
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(s->window, &w, &h);
    SDL_GetWindowSize(s->window, &ww, &wh);
    // Mouse positions come in window units but the picture is placed in pixels. On a display with
    // two pixels to a unit, x = 100 becomes 200. A window of zero size skips the division.
    if (ww > 0 && wh > 0) {
        x = x * (f32)w / (f32)ww;
        y = y * (f32)h / (f32)wh;
    }
    i32 px, py;
    if (!picture_window_to_image(s->picture, w, h, x, y, &px, &py)) return STARTUP_BUTTON_NONE;
    for (i32 n = 0; n < STARTUP_BUTTON_COUNT; n++) {
        const Button *b = &BUTTONS[n];
        if (px >= b->x0 && px <= b->x1 && py >= b->y0 && py <= b->y1) return n;
    }
    return STARTUP_BUTTON_NONE;
}

// ---- the folder dialog -----------------------------------------------------

void startup_folder_dialog_cb(void *userdata, const char *const *filelist, int filter)
{
    (void)filter;
    // SDL may call this from another thread, so it touches no screen state and only queues an
    // event. userdata is the event type itself, not a pointer, so a late answer cannot reach a
    // StartupScreen that is gone. The code is 0 for a chosen folder, 1 for an error and 2 for a
    // cancelled dialog.
    SDL_Event e;
    SDL_zero(e);
    e.type = (u32)(uintptr_t)userdata;
    if (!filelist) {
        e.user.code = 1;
        const char *err = SDL_GetError();
        e.user.data1 = SDL_strdup(err && *err ? err : "?");
    } else if (!filelist[0]) {
        e.user.code = 2;
    } else {
        e.user.code = 0;
        // The list belongs to SDL and ends with the callback, hence the copy. Whoever takes the
        // event off the queue must free data1.
        e.user.data1 = SDL_strdup(filelist[0]);
    }
    SDL_PushEvent(&e);
}

void startup_drop_dialog_answers(u32 event_type)
{
    // Asking for the range from event_type to event_type takes out these answers alone and leaves
    // other events queued.
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, event_type, event_type) == 1) SDL_free(e.user.data1);
}

static void open_dialog(StartupScreen *s)
{
    s->dialog_open = 1;
    s->dialog_error[0] = 0;
    // The dialog starts in the typed folder only if that exists; null leaves the starting place to
    // the system.
    const char *start = s->text[0] && path_is_dir(s->text) ? s->text : nullptr;
    SDL_ShowOpenFolderDialog(startup_folder_dialog_cb, (void *)(uintptr_t)s->event_type, s->window, start, false);
}

static void dialog_answer(StartupScreen *s, const SDL_Event *e)
{
    // Editing by keyboard, Browse and Play are unlocked for each kind of answer. A cancelled
    // dialog changes nothing else, and its null data1 is harmless to SDL_free.
    s->dialog_open = 0;
    const char *text = (const char *)e->user.data1;
    if (e->user.code == 0 && text) {
        startup_set_folder(s, text);
    } else if (e->user.code == 1) {
        snprintf(s->dialog_error, sizeof s->dialog_error, "No folder dialog (%s): type the folder instead.",
                 text && *text ? text : "?");
    }
    SDL_free(e->user.data1);
}

// ---- drawing ---------------------------------------------------------------

static void set_colour(SDL_Renderer *r, Rgb c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255); }

static void fill(SDL_Renderer *r, Box b, Rgb c)
{
    SDL_FRect f = {(f32)b.x, (f32)b.y, (f32)b.w, (f32)b.h};
    set_colour(r, c);
    SDL_RenderFillRect(r, &f);
}

static void outline(SDL_Renderer *r, Box b, Rgb c)
{
    SDL_FRect f = {(f32)b.x, (f32)b.y, (f32)b.w, (f32)b.h};
    set_colour(r, c);
    SDL_RenderRect(r, &f);
}

// SDL's debug text draws one cell for each character, whatever its bytes.
static bool utf8_continuation(char c) { return ((u8)c & 0xC0) == 0x80; }

u32 startup_text_cells(const char *text)
{
    // Counts the bytes that begin a character, so "é" in UTF-8 is two bytes but one cell.
    u32 n = 0;
    for (const char *p = text; *p; p++)
        if (!utf8_continuation(*p)) n++;
    return n;
}

// Where the last `cells` characters of text begin.
static const char *tail_of(const char *text, u32 cells)
{
    // Walks back from the end and counts only at a character's first byte, so the result never
    // points into the middle of one. A text shorter than cells is returned whole.
    const char *p = text + strlen(text);
    for (u32 n = 0; p > text && n < cells;) {
        p--;
        if (!utf8_continuation(*p)) n++;
    }
    return p;
}

u32 startup_wrap(const char *text, u32 width_cells, char lines[][STARTUP_LINE_SIZE], u32 max_lines)
{
    // With a width of 5, "ab cdef" gives "ab" and "cdef", while "abcdefgh" has no blank and is
    // split into "abcde" and "fgh". Text left over after max_lines is dropped.
    u32 count = 0;
    const char *p = text;
    while (*p && count < max_lines) {
        while (*p == ' ') p++;
        if (!*p) break;
        // The longest run of whole characters that fits, broken at its last
        // blank when there is one.
        const char *end = p, *blank = nullptr;
        u32 cells = 0;
        while (*end && cells < width_cells) {
            if (*end == ' ') blank = end;
            end++;
            while (utf8_continuation(*end)) end++;
            cells++;
        }
        // Going back to the blank is needed only when the run stopped inside a word. Since p never
        // starts on a blank, the blank lies after p and each line makes progress.
        if (*end && *end != ' ' && blank) end = blank;
        u64 len = (u64)(end - p);
        if (len >= STARTUP_LINE_SIZE) len = STARTUP_LINE_SIZE - 1;
        memcpy(lines[count], p, len);
        lines[count][len] = 0;
        count++;
        p = end;
    }
    return count;
}

static i32 text_width(const char *text, u32 scale) { return (i32)(startup_text_cells(text) * DEBUG_CELL * scale); }

static void text_at(SDL_Renderer *r, i32 x, i32 y, const char *text, Rgb c, u32 scale)
{
    set_colour(r, c);
    // The render scale multiplies positions as well as glyphs, so x and y are divided by it first:
    // x = 100 at scale 4 is passed as 25. It goes back to 1 because the boxes are drawn in plain
    // surface pixels.
    SDL_SetRenderScale(r, (f32)scale, (f32)scale);
    SDL_RenderDebugText(r, (f32)x / (f32)scale, (f32)y / (f32)scale, text);
    SDL_SetRenderScale(r, 1.0f, 1.0f);
}

static void text_centred(SDL_Renderer *r, i32 y, const char *text, Rgb c, u32 scale)
{
    text_at(r, ((i32)STARTUP_WIDTH - text_width(text, scale)) / 2, y, text, c, scale);
}

void startup_draw_button(StartupScreen *s, i32 n, bool enabled)
{
    const Button *b = &BUTTONS[n];
    // The table's edges are inclusive, hence the + 1: Play spans 190 to 309, which is 120 pixels.
    // Its label at scale 2 is 64 wide, so the text starts at 190 + 28 = 218.
    Box box = {b->x0, b->y0, b->x1 - b->x0 + 1, b->y1 - b->y0 + 1};
    Rgb face = !enabled ? BUTTON_DISABLED : s->hovered == n ? BUTTON_HOVER : PLUM;
    Rgb line = enabled ? GOLD : GREY;
    fill(s->renderer, box, face);
    outline(s->renderer, box, line);
    i32 tx = b->x0 + (box.w - text_width(b->label, b->scale)) / 2;
    i32 ty = b->y0 + (box.h - (i32)(DEBUG_CELL * b->scale)) / 2;
    text_at(s->renderer, tx, ty, b->label, enabled ? TEXT : GREY, b->scale);
}

// The status under the folder box, wrapped inside the frame; returns the y
// under its last line.
static i32 draw_status(StartupScreen *s)
{
    char line[512];
    Rgb colour = GREY;
    // A dialog error comes before the folder's state, whatever that is.
    if (s->dialog_error[0]) {
        snprintf(line, sizeof line, "%s", s->dialog_error);
        colour = ALERT;
    } else if (s->state == STARTUP_FOLDER_OK) {
        const char *edition = install_edition_name(s->install.edition);
        if (s->install.edition == INSTALL_EDITION_UNKNOWN)
            snprintf(line, sizeof line, "Korvanath found.");
        else
            snprintf(line, sizeof line, "Korvanath found (%s).", edition);
        colour = FOUND;
    } else if (s->state == STARTUP_FOLDER_MISSING) {
        snprintf(line, sizeof line, "There is no such folder.");
        colour = ALERT;
    } else if (s->state == STARTUP_FOLDER_NOT_GAME) {
        // install.missing has to fit into the middle of this sentence, as the fallback text does.
        snprintf(line, sizeof line, "Not a Korvanath folder: %s in it.",
                 s->install.missing ? s->install.missing : "GAME.EXE and GAMEDATA aren't");
        colour = ALERT;
    } else {
        snprintf(line, sizeof line, "Choose the folder Korvanath is installed in.");
    }
    char lines[STATUS_LINES][STARTUP_LINE_SIZE];
    // STATUS_CHARS comes to (11 + 618 - 8 - 40) / 8 = 72 characters a line.
    u32 n = startup_wrap(line, STATUS_CHARS, lines, STATUS_LINES);
    for (u32 i = 0; i < n; i++) text_at(s->renderer, STATUS_X, STATUS_Y + (i32)i * STATUS_LINE_H, lines[i], colour, 1);
    // At least one line is counted, so the hint below keeps its distance: one line gives 228 + 12
    // = 240.
    return STATUS_Y + (i32)(n ? n : 1) * STATUS_LINE_H;
}

void startup_draw(StartupScreen *s, u64 now_ms)
{
    SDL_Renderer *r = s->renderer;
    set_colour(r, BACKGROUND);
    SDL_RenderClear(r);
    outline(r, OUTER_FRAME, GOLD);
    outline(r, INNER_FRAME, PLUM);
    text_centred(r, TITLE_Y, "Velmorane", GOLD, TITLE_SCALE);
    text_centred(r, SUBTITLE_Y, "An Ostrandel Legend: Korvanath, reimplemented", GREY, 1);
    text_at(r, LABEL_X, LABEL_Y, "Korvanath folder", GOLD, 1);

    fill(r, FOLDER_BOX, BOX_FILL);
    outline(r, FOLDER_BOX, s->state == STARTUP_FOLDER_OK ? GOLD : GREY);
    // Each character takes one cell, so the box and the caret count
    // characters, not bytes.
    char shown[4 * BOX_CHARS + 4];
    // A character takes up to four bytes in UTF-8, so 56 of them need 224 and the terminator,
    // within the 228 of shown. A text of 60 characters appears as "..." and its last 53.
    if (startup_text_cells(s->text) > BOX_CHARS)
        snprintf(shown, sizeof shown, "...%s", tail_of(s->text, BOX_TAIL_CHARS));
    else
        snprintf(shown, sizeof shown, "%s", s->text);
    text_at(r, FOLDER_TEXT_X, FOLDER_TEXT_Y, shown, TEXT, 1);
    // The caret shows from 0 to 499 ms, is hidden from 500 to 999, and so on. It is absent while
    // the dialog is open, when typing is ignored.
    if (!s->dialog_open && (now_ms / CARET_BLINK_MS) % 2 == 0) {
        Box caret = {FOLDER_TEXT_X + (i32)(DEBUG_CELL * startup_text_cells(shown)) + 1, CARET_Y, CARET_W, CARET_H};
        fill(r, caret, TEXT);
    }
    i32 below = draw_status(s);
    text_at(r, HINT_X, below + HINT_GAP, "Browse, or type, paste or drop the folder here.", GREY, 1);

    // These conditions mirror the ones in handle_event; change both, or a button will look live
    // and do nothing.
    startup_draw_button(s, STARTUP_BUTTON_BROWSE, !s->dialog_open);
    startup_draw_button(s, STARTUP_BUTTON_PLAY, s->state == STARTUP_FOLDER_OK && !s->dialog_open);
    startup_draw_button(s, STARTUP_BUTTON_QUIT, true);
    text_centred(r, FOOTER_Y, "Velmorane needs the files of your own copy of Korvanath.", GREY, 1);
    // SDL batches its drawing commands. Without the flush, present could upload the surface before
    // they have reached its pixels.
    SDL_FlushRenderer(r);
}

static void present(StartupScreen *s)
{
    picture_upload_rgba(s->picture, (const u8 *)s->surface->pixels, STARTUP_WIDTH, STARTUP_HEIGHT);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(s->window, &w, &h);
    picture_present(s->picture, w, h);
}

// ---- the loop --------------------------------------------------------------

enum : i32 { RUNNING = -1, CANCELLED = 0, PLAY = 1 };

static bool is_ctrl(SDL_Keymod mod) { return (mod & SDL_KMOD_CTRL) != 0; }

static i32 handle_event(StartupScreen *s, const SDL_Event *e)
{
    // The type is known only at run time, so it cannot be a case label in the switch.
    if (e->type == s->event_type) {
        dialog_answer(s, e);
        return RUNNING;
    }
    switch (e->type) {
    case SDL_EVENT_QUIT:
        return CANCELLED;
    case SDL_EVENT_KEY_DOWN: {
        // Tested before dialog_open, so Escape leaves the screen even while the dialog is up.
        if (e->key.key == SDLK_ESCAPE) return CANCELLED;
        if (s->dialog_open) return RUNNING;
        SDL_Keymod mod = e->key.mod;
        if (e->key.key == SDLK_BACKSPACE) {
            if (is_ctrl(mod))
                s->text[0] = 0;
            else
                remove_last_character(s->text);
            startup_check(s);
        } else if (e->key.key == SDLK_RETURN || e->key.key == SDLK_KP_ENTER) {
            if (s->state == STARTUP_FOLDER_OK) return PLAY;
        } else if ((e->key.key == SDLK_V && is_ctrl(mod)) ||
                   (e->key.key == SDLK_INSERT && (mod & SDL_KMOD_SHIFT))) {
            paste(s);
        }
        return RUNNING;
    }
    case SDL_EVENT_TEXT_INPUT: {
        if (s->dialog_open) return RUNNING;
        u64 have = strlen(s->text), add = strlen(e->text.text);
        // Input that does not fit is dropped whole, never cut inside a character. The add + 1
        // bytes copied include the terminator.
        if (have + add < s->capacity) {
            memcpy(s->text + have, e->text.text, add + 1);
            s->dialog_error[0] = 0;
            startup_check(s);
        }
        return RUNNING;
    }
    case SDL_EVENT_MOUSE_MOTION:
        s->hovered = startup_button_at(s, e->motion.x, e->motion.y);
        return RUNNING;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
        if (e->button.button == SDL_BUTTON_LEFT) s->pressed = startup_button_at(s, e->button.x, e->button.y);
        return RUNNING;
    case SDL_EVENT_MOUSE_BUTTON_UP: {
        if (e->button.button != SDL_BUTTON_LEFT) return RUNNING;
        i32 at = startup_button_at(s, e->button.x, e->button.y);
        // A click counts only if press and release hit the same button: pressing Play and letting
        // go over Quit does nothing. pressed is cleared before the returns so that no old press
        // lingers.
        i32 pressed = s->pressed;
        s->pressed = STARTUP_BUTTON_NONE;
        if (at == STARTUP_BUTTON_NONE || at != pressed) return RUNNING;
        if (at == STARTUP_BUTTON_QUIT) return CANCELLED;
        if (s->dialog_open) return RUNNING;
        if (at == STARTUP_BUTTON_PLAY && s->state == STARTUP_FOLDER_OK) return PLAY;
        if (at == STARTUP_BUTTON_BROWSE) open_dialog(s);
        return RUNNING;
    }
    case SDL_EVENT_DROP_FILE:
        if (e->drop.data) startup_set_folder(s, e->drop.data);
        return RUNNING;
    default:
        return RUNNING;
    }
}

bool startup_screen_run(SDL_Window *window, PictureLayer *picture, char *text, u32 capacity,
                        const StartupHook *hook)
{
    // text holds the starting folder on entry and the edited one on return, also when the result
    // is false. capacity must be at least 1, as the last byte is set to zero below.
    StartupScreen s;
    memset(&s, 0, sizeof s);
    s.window = window;
    s.picture = picture;
    s.text = text;
    s.capacity = capacity;
    s.hovered = STARTUP_BUTTON_NONE;
    s.pressed = STARTUP_BUTTON_NONE;
    s.surface = SDL_CreateSurface((int)STARTUP_WIDTH, (int)STARTUP_HEIGHT, SDL_PIXELFORMAT_RGBA32);
    if (s.surface) s.renderer = SDL_CreateSoftwareRenderer(s.surface);
    s.event_type = SDL_RegisterEvents(1);
    // SDL_RegisterEvents gives 0 when no event type is left. The pitch must be exactly four bytes
    // a pixel because picture_upload_rgba is told only width and height, so padded rows would come
    // out skewed.
    if (!s.surface || !s.renderer || s.event_type == 0 || s.surface->pitch != (int)STARTUP_WIDTH * 4) {
        fprintf(stderr, "velmorane: startup screen: %s\n", SDL_GetError());
        if (s.renderer) SDL_DestroyRenderer(s.renderer);
        if (s.surface) SDL_DestroySurface(s.surface);
        return false;
    }
    text[capacity - 1] = 0;
    startup_check(&s);
    SDL_StartTextInput(window);

    u64 opened = SDL_GetTicks();
    i32 result = RUNNING;
    while (result == RUNNING) {
        SDL_Event e;
        // Waits for one event, then drains the queue, so a burst of input costs one redraw. A
        // timeout still falls through to the drawing, which keeps the caret blinking.
        if (SDL_WaitEventTimeout(&e, (int)WAIT_MS)) {
            result = handle_event(&s, &e);
            while (result == RUNNING && SDL_PollEvent(&e)) result = handle_event(&s, &e);
        }
        if (result != RUNNING) break;
        u64 now = SDL_GetTicks();
        startup_draw(&s, now - opened);
        present(&s);
        // The hook runs after present but before the swap, while the finished frame is still in
        // the back buffer. It runs once and ends the screen as cancelled.
        if (hook && hook->user && now - opened >= hook->delay_ms) {
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(window, &w, &h);
            hook->callback((const char *)hook->user, w, h);
            SDL_GL_SwapWindow(window);
            result = CANCELLED;
            break;
        }
        SDL_GL_SwapWindow(window);
    }

    SDL_StopTextInput(window);
    // The renderer draws into the surface, so it is destroyed first.
    SDL_DestroyRenderer(s.renderer);
    SDL_DestroySurface(s.surface);
    // A dialog still open may answer later; the answers queued by now are
    // dropped with their text.
    startup_drop_dialog_answers(s.event_type);
    // No event is handled after PLAY, so true means that text still names the folder
    // install_detect accepted.
    return result == PLAY && s.state == STARTUP_FOLDER_OK;
}
