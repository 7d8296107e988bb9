// The creation screens before the class: the menu behind the title, name,
// sex, race, face and the choice between an existing class and a new one;
// and the dispatch of events and drawing to the screen that is open.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/strings.h"
#include "frontend/creation.h"
#include "frontend/ui.h"

// Every screen's backgrounds, by FrontendScreen.
static const char *const BACKGROUNDS[] = {"", "mult02.kvi", "name00.kvi", "gender.kvi", "char13.kvi",
                                          "face00.kvi", "clas00.kvi", "clas01.kvi", "",           "load00.kvi"};
// Indexed by FrontendState's race and used as the second part of the face pictures' names. Race 1,
// the one frontend_init sets, is "br".
static const char *const RACE_CODES[CLASS_RACES] = {"aw", "br", "no", "hi", "dk", "wd"};
// In the order hair, eyes, mouth, which face_counts, face_numbers and face_choice share.
static const char *const FACE_PART_NAMES[FRONTEND_FACE_PARTS] = {"hr", "ey", "mt"};
static constexpr i32 FACE_NONE_NUMBER[FRONTEND_FACE_PARTS] = {0, 1, 1};
// Font 1 brings its own shadow, so its letters read over any part of the
// screens' pictures; the dark ink of font 3 vanishes on a dark one.
static constexpr u32 TEXT_FONT = 1;
static constexpr u32 HOVER_COLOUR = 0xF0D070FF;

// The races and the face arrows are runs of consecutive values, so a handler gets the race or part
// by subtracting the first of its run. ACT_RACE_0 is 7, the races take 7 to 12, the previous
// arrows 13 to 15 and the next arrows 16 to 18. A new action must not be put inside a run; -1
// stands for no action.
enum CreationAction : i32 {
    ACT_BACK,
    ACT_NEXT,
    ACT_NEW_CHARACTER,
    ACT_LOAD_GAME,
    ACT_NAME_FIELD,
    ACT_MALE,
    ACT_FEMALE,
    ACT_RACE_0,  // .. ACT_RACE_0 + 5
    ACT_FACE_PREV_0 = ACT_RACE_0 + 6,  // .. + 2
    ACT_FACE_NEXT_0 = ACT_FACE_PREV_0 + 3,
    ACT_EXISTING_CLASS = ACT_FACE_NEXT_0 + 3,
    ACT_NEW_CLASS,
    ACT_HELP,
};

// The hit regions, inclusive, in the 640x480 layout; the backgrounds show a
// labelled box over each.
static const UiRegion MENU_REGIONS[] = {
    {220, 200, 419, 235, ACT_NEW_CHARACTER}, {220, 250, 419, 285, ACT_LOAD_GAME}, {220, 300, 419, 335, ACT_BACK}};
// ACT_NAME_FIELD serves the hover outline alone: typed letters go into the name wherever the mouse
// is.
static const UiRegion NAME_REGIONS[] = {
    {170, 220, 469, 251, ACT_NAME_FIELD}, {20, 430, 139, 465, ACT_BACK}, {500, 430, 619, 465, ACT_NEXT}};
static const UiRegion SEX_REGIONS[] = {
    {120, 180, 299, 299, ACT_MALE}, {340, 180, 519, 299, ACT_FEMALE}, {20, 430, 139, 465, ACT_BACK}};
static const UiRegion RACE_REGIONS[] = {
    {100, 120, 299, 169, ACT_RACE_0},     {340, 120, 539, 169, ACT_RACE_0 + 1}, {100, 200, 299, 249, ACT_RACE_0 + 2},
    {340, 200, 539, 249, ACT_RACE_0 + 3}, {100, 280, 299, 329, ACT_RACE_0 + 4}, {340, 280, 539, 329, ACT_RACE_0 + 5},
    {20, 430, 139, 465, ACT_BACK}};
// The two arrows of part p must stay at entries 2p and 2p + 1, because frontend_draw takes the
// height of the part's number from entry 2p. For the eyes, p = 1, that is entry 2 with y0 190, so
// the number is drawn at y 200.
static const UiRegion FACE_REGIONS[] = {
    {60, 120, 99, 149, ACT_FACE_PREV_0},     {160, 120, 199, 149, ACT_FACE_NEXT_0},
    {60, 190, 99, 219, ACT_FACE_PREV_0 + 1}, {160, 190, 199, 219, ACT_FACE_NEXT_0 + 1},
    {60, 260, 99, 289, ACT_FACE_PREV_0 + 2}, {160, 260, 199, 289, ACT_FACE_NEXT_0 + 2},
    {20, 430, 139, 465, ACT_BACK},           {500, 430, 619, 465, ACT_NEXT}};
static const UiRegion CLASS_CHOICE_REGIONS[] = {
    {170, 170, 469, 219, ACT_EXISTING_CLASS}, {170, 250, 469, 299, ACT_NEW_CLASS}, {20, 430, 139, 465, ACT_BACK}};
// Every screen's help button, where the game's own pages keep theirs. The
// sheet is the character sheet, so it opens that page's help; the other
// screens open the game's help from its first page.
static const UiRegion HELP_REGION = {616, 2, 637, 22, ACT_HELP};
static constexpr i32 HELP_FIRST_PAGE = 11, HELP_PAGES = 5;
static constexpr i32 NAME_TEXT_X = 176, NAME_TEXT_Y = 228;
// The paper doll's pictures are placed by their offsets on a 300 x 390
// doll; the preview shows its upper part, from the hair to the waist.
static constexpr i32 FACE_PREVIEW_X = 250, FACE_PREVIEW_Y = 40;
static constexpr i32 FACE_FRAME_X = 330, FACE_FRAME_Y = 70, FACE_FRAME_W = 140, FACE_FRAME_H = 340;
static const char FACE_BORDER_PICTURE[] = "brdr00.kvi";

// Works on true arrays only; a pointer would give a wrong count without an error.
#define COUNT(a) (u32)(sizeof(a) / sizeof((a)[0]))

// An index out of range gives "br", so the result can go straight into a file name.
const char *frontend_race_code(i32 index)
{
    return index >= 0 && index < (i32)CLASS_RACES ? RACE_CODES[index] : "br";
}

void frontend_init(FrontendState *s)
{
    memset(s, 0, sizeof *s);
    s->screen = FRONTEND_MENU;
    s->race = 1;
    // Zero is a valid index or action in the fields below, so after the memset they need -1 to
    // mean none.
    s->class_selected = -1;
    s->skill_picking = -1;
    s->last_click_entry = -1;
    s->load_selected = -1;
    s->hovered.action = -1;
    s->kit_pointed = -1;
    // The choices stay at none until go opens the face screen and looks for the parts.
    for (i32 &c : s->face_choice) c = -1;
}

const char *frontend_background_name(const FrontendState *s)
{
    // The sheet names its own background, so its entry in BACKGROUNDS is not used.
    if (s->screen == FRONTEND_SHEET) return class_sheet_background(s);
    return s->screen >= FRONTEND_MENU && s->screen < (i32)COUNT(BACKGROUNDS) ? BACKGROUNDS[s->screen] : "";
}

const Font *frontend_font(const FrontendContext *ctx, u32 number)
{
    // Font numbers start at 1. Any number outside 1 to 10 gives null, for which text_draw draws
    // nothing.
    return number >= 1 && number <= FRONTEND_FONTS ? ctx->fonts[number - 1] : nullptr;
}

// The common body of frontend_text and frontend_text_fit. A negative width means no limit;
// otherwise the text is measured again after each character taken off, until it fits or is empty.
// Formatted text is cut at 255 bytes before that.
static void text_draw(Overlay *o, const FrontendContext *ctx, u32 font, i32 x, i32 y, i32 width, const char *format,
                      va_list ap)
{
    const Font *f = frontend_font(ctx, font);
    if (!f) return;
    char text[256];
    vsnprintf(text, sizeof text, format, ap);
    // A text too wide for its column loses characters from its end, so it
    // never runs into the column beside it.
    if (width >= 0)
        for (size_t n = strlen(text); n > 0 && ui_text_width(f, text) > width; n--) text[n - 1] = 0;
    ui_text(o, f, x, y, text);
}

void frontend_text(Overlay *o, const FrontendContext *ctx, u32 font, i32 x, i32 y, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    text_draw(o, ctx, font, x, y, -1, format, ap);
    va_end(ap);
}

void frontend_text_fit(Overlay *o, const FrontendContext *ctx, u32 font, i32 x, i32 y, i32 width, const char *format,
                       ...)
{
    va_list ap;
    va_start(ap, format);
    // Passes the caller's width, where frontend_text passes -1.
    text_draw(o, ctx, font, x, y, width, format, ap);
    va_end(ap);
}

bool frontend_picture(Overlay *o, const FrontendContext *ctx, const char *name, i32 x, i32 y)
{
    const Image *image = ui_image(ctx->resources, name);
    if (image) overlay_draw_image(o, image, x, y);
    return image != nullptr;
}

void frontend_post(const FrontendContext *ctx, const char *format, ...)
{
    if (!ctx->post_message) return;
    char text[256];
    va_list ap;
    va_start(ap, format);
    // Longer messages are cut at 255 bytes.
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    ctx->post_message(ctx->user, text);
}

// A game message with its "%d" filled in; nothing when the message is missing.
void frontend_post_message_number(const FrontendContext *ctx, i32 message, i32 argument)
{
    const char *text = ctx->messages ? gx_message(ctx->messages, (u32)message) : "";
    if (!text || !text[0]) return;
    char out[256];
    u32 n = 0;
    // The 12 bytes kept free hold the longest number, "-2147483648" with 11 characters, and the
    // terminator. The last round can start at n = 243, so even then the number ends within the 256
    // bytes. A longer message is cut.
    for (const char *p = text; *p && n + 12 < sizeof out; p++) {
        if (p[0] == '%' && p[1] == 'd') {
            n += (u32)snprintf(out + n, sizeof out - n, "%d", argument);
            p++;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = 0;
    // Passed as an argument and not as the format, so a percent sign left in the message is
    // printed as it is.
    frontend_post(ctx, "%s", out);
}

static char sex_letter(const FrontendState *s)
{
    // The first letter of the body and face pictures' names.
    return s->female ? 'f' : 'm';
}

// Whether the installation has a picture: by its names when they are
// known, which reads nothing, else by asking for it.
static bool image_exists(const FrontendContext *ctx, const char *name)
{
    // Without the list of names the picture itself has to be fetched to learn whether it exists.
    if (!ctx->image_names) return ui_image(ctx->resources, name) != nullptr;
    // The listed names have no extension, so "mbrhr001.kvi" is compared by its first 8 characters.
    // The lengths must match too, or a longer listed name with the same beginning would pass.
    u64 stem = strlen(name) - (strlen(name) > 4 ? 4 : 0);  // without ".kvi"
    for (u32 i = 0; i < ctx->image_name_count; i++)
        if (ctx->image_names[i] && strlen(ctx->image_names[i]) == stem &&
            ascii_ncasecmp(ctx->image_names[i], name, stem) == 0)
            return true;
    return false;
}

// Tries the file numbers 0 to 99 for each part and keeps the first 16 found, in rising order. With
// files 001, 004 and 007, face_numbers holds 1, 4, 7 and choice 0 means file 1. It runs each time
// the face screen opens, also on the way back from the class choice, so earlier choices return to
// the first.
void frontend_find_face_parts(FrontendState *s, const FrontendContext *ctx)
{
    for (u32 p = 0; p < FRONTEND_FACE_PARTS; p++) {
        s->face_counts[p] = 0;
        for (u32 n = 0; n <= 99 && s->face_counts[p] < FRONTEND_FACE_CHOICES; n++) {
            char name[32];
            snprintf(name, sizeof name, "%c%s%s%03u.kvi", sex_letter(s), frontend_race_code(s->race),
                     FACE_PART_NAMES[p], n);
            if (image_exists(ctx, name)) s->face_numbers[p][s->face_counts[p]++] = (u8)n;
        }
        // A part without files gets -1, which keeps it out of the drawing and gives it a fixed
        // number in frontend_face_number.
        s->face_choice[p] = s->face_counts[p] ? 0 : -1;
    }
}

i32 frontend_face_number(const FrontendState *s, u32 part)
{
    if (part >= FRONTEND_FACE_PARTS) return 0;
    i32 c = s->face_choice[part];
    // The choice is an index; the file number comes from face_numbers. The range check also covers
    // -1.
    return c >= 0 && c < s->face_counts[part] ? s->face_numbers[part][c] : FACE_NONE_NUMBER[part];
}

void frontend_draw_face(const FrontendState *s, const FrontendContext *ctx, Overlay *o, i32 x, i32 y)
{
    char name[32];
    snprintf(name, sizeof name, "%c%sbd001.kvi", sex_letter(s), frontend_race_code(s->race));
    const Image *body = ui_image(ctx->resources, name);
    // The body goes first so that the parts lie over it. All are drawn at the same x, y and take
    // their places from their own offsets; a missing picture is left out.
    if (body) overlay_draw_image(o, body, x, y);
    for (u32 p = 0; p < FRONTEND_FACE_PARTS; p++) {
        // frontend_face_number would still return a number here, but no file was found for it.
        if (s->face_choice[p] < 0) continue;
        snprintf(name, sizeof name, "%c%s%s%03d.kvi", sex_letter(s), frontend_race_code(s->race), FACE_PART_NAMES[p],
                 frontend_face_number(s, p));
        const Image *part = ui_image(ctx->resources, name);
        if (part) overlay_draw_image(o, part, x, y);
    }
}

static bool is_press(const SDL_Event *e, SDL_Keycode key)
{
    // Repeats are ignored, so a held Escape or Return moves one screen and not several, and a held
    // Backspace removes one letter.
    return e->type == SDL_EVENT_KEY_DOWN && !e->key.repeat && e->key.key == key;
}

static bool is_click(const SDL_Event *e)
{
    // Acts on the press; the release that follows, perhaps over a new screen, does nothing.
    return e->type == SDL_EVENT_MOUSE_BUTTON_DOWN && e->button.button == SDL_BUTTON_LEFT;
}

// Changes the screen and does the work its opening needs. The face screen searches its parts for
// the sex and race as they are now, so both have to be set before the call.
static void go(FrontendState *s, const FrontendContext *ctx, FrontendScreen screen)
{
    s->screen = screen;
    if (screen == FRONTEND_FACE) frontend_find_face_parts(s, ctx);
    if (screen == FRONTEND_CLASS_LIST) {
        // The list is built on each opening, and before the selection, which depends on the new
        // class_count.
        class_list_build(s, ctx);
        s->class_selected = s->class_count ? 0 : -1;
        s->class_scroll = 0;
    }
}

static void name_type(FrontendState *s, const SDL_Event *e)
{
    u64 n = strlen(s->name);
    if (e->type == SDL_EVENT_TEXT_INPUT) {
        // Printable single bytes only: the game's fonts hold no others.
        for (const char *p = e->text.text; p && *p; p++)
            if ((u8)*p >= 32 && (u8)*p < 127 && n + 1 < FRONTEND_NAME_SIZE) s->name[n++] = *p;
        // The first new letter overwrote the old terminator, so it is written again after the last
        // one.
        s->name[n] = 0;
    } else if (is_press(e, SDLK_BACKSPACE) && n > 0) {
        // One byte is one letter here, as only ASCII gets into the name.
        s->name[n - 1] = 0;
    }
}

// Handles one event for the screens with fixed regions. The action is looked up for clicks alone
// and is -1 for other events. An event is either a key or a click, so a back key and a chosen
// region never meet in one call.
static FrontendResult screen_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y)
{
    bool back_key = is_press(e, SDLK_ESCAPE);
    bool next_key = is_press(e, SDLK_RETURN) || is_press(e, SDLK_KP_ENTER);
    i32 a = -1;
    switch (s->screen) {
    case FRONTEND_MENU:
        if (is_click(e)) a = ui_region_at(MENU_REGIONS, COUNT(MENU_REGIONS), x, y);
        if (back_key || a == ACT_BACK) return FRONTEND_QUIT;
        if (next_key || a == ACT_NEW_CHARACTER) go(s, ctx, FRONTEND_NAME);
        if (a == ACT_LOAD_GAME) load_list_open(s, ctx, 0);
        return FRONTEND_NONE;
    case FRONTEND_NAME:
        if (is_click(e)) a = ui_region_at(NAME_REGIONS, COUNT(NAME_REGIONS), x, y);
        // Comes before the test for Next, which needs a name that is not empty. Going back keeps
        // the name as typed.
        name_type(s, e);
        if (back_key || a == ACT_BACK) go(s, ctx, FRONTEND_MENU);
        else if ((next_key || a == ACT_NEXT) && s->name[0]) go(s, ctx, FRONTEND_SEX);
        return FRONTEND_NONE;
    case FRONTEND_SEX:
        if (is_click(e)) a = ui_region_at(SEX_REGIONS, COUNT(SEX_REGIONS), x, y);
        if (back_key || a == ACT_BACK) go(s, ctx, FRONTEND_NAME);
        if (a == ACT_MALE || a == ACT_FEMALE) {
            s->female = a == ACT_FEMALE;
            // Sex and race are stored before go, since the pictures of the face screen depend on
            // them.
            go(s, ctx, FRONTEND_RACE);
        }
        return FRONTEND_NONE;
    case FRONTEND_RACE:
        if (is_click(e)) a = ui_region_at(RACE_REGIONS, COUNT(RACE_REGIONS), x, y);
        if (back_key || a == ACT_BACK) go(s, ctx, FRONTEND_SEX);
        if (a >= ACT_RACE_0 && a < ACT_RACE_0 + (i32)CLASS_RACES) {
            // The region's action carries the race: ACT_RACE_0 + 3 gives 3, "hi".
            s->race = (u8)(a - ACT_RACE_0);
            go(s, ctx, FRONTEND_FACE);
        }
        return FRONTEND_NONE;
    case FRONTEND_FACE:
        if (is_click(e)) a = ui_region_at(FACE_REGIONS, COUNT(FACE_REGIONS), x, y);
        if (back_key || a == ACT_BACK) go(s, ctx, FRONTEND_RACE);
        else if (next_key || a == ACT_NEXT) go(s, ctx, FRONTEND_CLASS_CHOICE);
        for (u32 p = 0; p < FRONTEND_FACE_PARTS; p++) {
            i32 n = s->face_counts[p];
            // Without this a part that has no files would divide by zero below.
            if (n == 0) continue;
            // Adding n - 1 steps back without a negative operand, whose remainder would be
            // negative in C++. With n = 3, choice 0 becomes 2, and the next arrow turns 2 into 0
            // again.
            if (a == ACT_FACE_PREV_0 + (i32)p) s->face_choice[p] = (s->face_choice[p] + n - 1) % n;
            if (a == ACT_FACE_NEXT_0 + (i32)p) s->face_choice[p] = (s->face_choice[p] + 1) % n;
        }
        return FRONTEND_NONE;
    case FRONTEND_CLASS_CHOICE:
        if (is_click(e)) a = ui_region_at(CLASS_CHOICE_REGIONS, COUNT(CLASS_CHOICE_REGIONS), x, y);
        if (back_key || a == ACT_BACK) go(s, ctx, FRONTEND_FACE);
        if (a == ACT_EXISTING_CLASS) go(s, ctx, FRONTEND_CLASS_LIST);
        if (a == ACT_NEW_CLASS) class_sheet_open_new(s, ctx);
        return FRONTEND_NONE;
    default:
        return FRONTEND_NONE;
    }
}

// creation.h does not declare these two, so the declarations here must match their definitions.
FrontendResult class_list_handle_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y);
void class_list_draw(const FrontendState *s, const FrontendContext *ctx, Overlay *overlay);

// The fixed regions of the screens before the class, by FrontendScreen.
struct ScreenRegions {
    const UiRegion *regions;
    u32 count;
};
// Must follow the order of FrontendScreen, with an empty entry for the unused 0. The table ends at
// the class choice; the screens after it find their boxes through their own hover functions.
static const ScreenRegions SCREEN_REGIONS[] = {{nullptr, 0},
                                               {MENU_REGIONS, COUNT(MENU_REGIONS)},
                                               {NAME_REGIONS, COUNT(NAME_REGIONS)},
                                               {SEX_REGIONS, COUNT(SEX_REGIONS)},
                                               {RACE_REGIONS, COUNT(RACE_REGIONS)},
                                               {FACE_REGIONS, COUNT(FACE_REGIONS)},
                                               {CLASS_CHOICE_REGIONS, COUNT(CLASS_CHOICE_REGIONS)}};

void frontend_hover(FrontendState *s, i32 x, i32 y)
{
    // Starts as an empty box without action, so nothing is outlined if no branch below fills it.
    UiRegion box{0, 0, -1, -1, -1};
    bool over = false;
    if (s->screen == FRONTEND_CLASS_LIST) {
        over = class_list_hover(s, x, y, &box);
    } else if (s->screen == FRONTEND_SHEET) {
        over = class_sheet_hover(s, x, y, &box);
    } else if (s->screen == FRONTEND_LOAD_LIST) {
        over = load_list_hover(s, x, y, &box);
    } else {
        const UiRegion *r = nullptr;
        if (s->screen > 0 && s->screen < (i32)COUNT(SCREEN_REGIONS))
            r = ui_region_find(SCREEN_REGIONS[s->screen].regions, SCREEN_REGIONS[s->screen].count, x, y);
        if (r) box = *r, over = true;
    }
    // The help button is tried last, so a region of the screen that covers the same point wins the
    // outline.
    if (!over && ui_region_contains(&HELP_REGION, x, y)) box = HELP_REGION, over = true;
    // Drops whatever a hover function left in the box while reporting nothing under the point.
    if (!over) box.action = -1;
    s->hovered = box;
}

bool frontend_preview_item(const FrontendState *s, ItemDesc *item, UiRegion *box)
{
    return s->screen == FRONTEND_SHEET && class_sheet_preview_item(s, item, box);
}

bool frontend_help_shown(const FrontendContext *ctx)
{
    return ctx->panels && ctx->panels->state == PANEL_HELP;
}

// The help pages need only the pictures, fonts and messages of the screens.
static PanelContext help_context(const FrontendContext *ctx)
{
    // Starts zeroed, so the fields not set below are null or zero for the panel code.
    PanelContext pc{};
    pc.resources = ctx->resources;
    // The size is that of the panel's array, so FRONTEND_FONTS must not become smaller than it.
    memcpy(pc.fonts, ctx->fonts, sizeof pc.fonts);
    pc.messages = ctx->messages;
    pc.ticks = ctx->ticks;
    pc.post_message = ctx->post_message;
    pc.user = ctx->user;
    return pc;
}

// While help is shown it takes every event; closing it leaves the screen as
// it was, so the result is always none.
static bool help_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y)
{
    if (!ctx->panels) return false;
    if (frontend_help_shown(ctx)) {
        PanelContext pc = help_context(ctx);
        panel_handle_event(ctx->panels, &pc, e, x, y);
        return true;
    }
    // The key or click that opens help is used up here, so the screen under it does not act on it
    // as well.
    if (!is_press(e, SDLK_F1) && !(is_click(e) && ui_region_contains(&HELP_REGION, x, y))) return false;
    if (s->screen == FRONTEND_SHEET) panel_help(ctx->panels, HELP_PAGE_CHARSHEET, 1);
    else panel_help(ctx->panels, HELP_FIRST_PAGE, HELP_PAGES);
    return true;
}

FrontendResult frontend_handle_event(FrontendState *s, const FrontendContext *ctx, const SDL_Event *e, i32 x, i32 y)
{
    // Help is asked first, as it may cover any screen. The class list, the sheet and the load list
    // then have handlers of their own, and the rest share screen_event.
    if (help_event(s, ctx, e, x, y)) return FRONTEND_NONE;
    if (s->screen == FRONTEND_CLASS_LIST) return class_list_handle_event(s, ctx, e, x, y);
    if (s->screen == FRONTEND_SHEET) return class_sheet_handle_event(s, ctx, e, x, y);
    if (s->screen == FRONTEND_LOAD_LIST) return load_list_handle_event(s, ctx, e, x, y);
    return screen_event(s, ctx, e, x, y);
}

void frontend_draw(const FrontendState *s, const FrontendContext *ctx, Overlay *o)
{
    if (frontend_help_shown(ctx)) {
        PanelContext pc = help_context(ctx);
        panel_draw(ctx->panels, &pc, o);
        // Leaves out the hover outline too, which belongs to the hidden screen.
        return;
    }
    switch (s->screen) {
    case FRONTEND_NAME: {
        // The name as typed, with a caret.
        frontend_text(o, ctx, TEXT_FONT, NAME_TEXT_X, NAME_TEXT_Y, "%s_", s->name);
        break;
    }
    case FRONTEND_FACE:
        // The clip lies one pixel inside the frame, 138 x 338 from (331, 71), and cuts off the
        // lower part of the doll.
        overlay_set_clip(o, FACE_FRAME_X + 1, FACE_FRAME_Y + 1, FACE_FRAME_W - 2, FACE_FRAME_H - 2);
        frontend_draw_face(s, ctx, o, FACE_PREVIEW_X, FACE_PREVIEW_Y);
        // Back to the whole overlay, or the border, the numbers and the outline would be cut to
        // the preview as well.
        overlay_set_clip(o, 0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
        // The border over the preview's edge, placed by its own offsets.
        if (!frontend_picture(o, ctx, FACE_BORDER_PICTURE, 0, 0))
            overlay_draw_rect_outline(o, FACE_FRAME_X, FACE_FRAME_Y, FACE_FRAME_W, FACE_FRAME_H, 0xC8A050FF);
        // Shows the place in the list counted from 1, not the file number: choice 0 is shown as 1.
        // A part without files shows no number.
        for (u32 p = 0; p < FRONTEND_FACE_PARTS; p++)
            if (s->face_counts[p])
                frontend_text(o, ctx, TEXT_FONT, 110, FACE_REGIONS[2 * p].y0 + 10, "%d", s->face_choice[p] + 1);
        break;
    case FRONTEND_CLASS_LIST:
        class_list_draw(s, ctx, o);
        break;
    case FRONTEND_SHEET:
        class_sheet_draw(s, ctx, o);
        break;
    case FRONTEND_LOAD_LIST:
        load_list_draw(s, ctx, o);
        break;
    default:
        break;
    }
    const UiRegion *h = &s->hovered;
    // Regions include their last row and column, hence the + 1: x from 20 to 139 is 120 pixels
    // wide. Drawn last, so the outline lies over the screen's own content.
    if (h->action >= 0)
        overlay_draw_rect_outline(o, h->x0, h->y0, h->x1 - h->x0 + 1, h->y1 - h->y0 + 1, HOVER_COLOUR);
}
