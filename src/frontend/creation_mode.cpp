/*
 * Runs character creation as a mode of the main loop, on the state kept in g_game. Events are
 * turned into 640x480 layout points and handed to the frontend screens with a context built anew
 * for the call, and the result that comes back is carried out here: title, new game or saved game.
 * Drawing updates the hover, changes the background picture when its name changes, and puts the
 * item preview between that picture and the overlay. creation_enter comes first, since it resets
 * the screens' state and the remembered background name that the other calls rely on.
 */
#include "frontend/creation_mode.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/path.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/inventory_screen.h"
#include "frontend/modes.h"
#include "frontend/savegame_game.h"

// The classes folder: "classes" in the saves folder. Null when there is none.
static const char *classes_folder()
{
    const char *saves = savegame_saves_folder();
    // The path is joined once and then kept in g_game. A failed join empties the buffer again, so
    // this call returns null and the next one tries anew.
    if (!g_game.classes_dir[0] && saves &&
        !path_join(g_game.classes_dir, sizeof g_game.classes_dir, saves, "classes"))
        g_game.classes_dir[0] = 0;
    return g_game.classes_dir[0] ? g_game.classes_dir : nullptr;
}

void context_build_frontend(FrontendContext *ctx)
{
    // Font entries the loop below does not reach stay null, which the screens' text drawing takes
    // as no font.
    memset(ctx, 0, sizeof *ctx);
    ctx->resources = g_game.resources;
    ctx->vfs = &g_game.vfs;
    for (u32 i = 0; i < GAME_FONT_COUNT && i < FRONTEND_FONTS; i++)
        ctx->fonts[i] = g_game.font_loaded[i] ? &g_game.fonts[i] : nullptr;
    ctx->text = &g_game.text_rsc;
    ctx->messages = &g_game.messages;
    ctx->stat_names = g_game.stat_names;
    // The first name stands for the whole table: without it the screens get null instead of an
    // array of null names.
    ctx->armour_class_names = g_game.armour_class_names[0] ? g_game.armour_class_names : nullptr;
    ctx->spells = g_game.spells_loaded ? g_game.spells : nullptr;
    ctx->catalog = g_game.item_catalog.tables ? &g_game.item_catalog : nullptr;
    ctx->image_names = g_game.item_catalog.image_names;
    ctx->image_name_count = g_game.item_catalog.image_name_count;
    ctx->game_exe = g_game.game_exe;
    ctx->game_exe_size = g_game.game_exe_size;
    ctx->rng = &g_game.rng;
    // Taken once per context, so all that one call does sees the same time.
    ctx->ticks = SDL_GetTicks();
    ctx->double_click_ms = controls_double_click_ms(&g_game.controls);
    ctx->classes_dir = classes_folder();
    ctx->saves_dir = savegame_saves_folder();
    ctx->install_dir = g_game.install.folder[0] ? g_game.install.folder : nullptr;
    ctx->panels = &g_game.panels;
    ctx->class_files_reported = &g_game.class_files_reported;
    ctx->post_message = messages_post_cb_creation;
    ctx->ui_sound = context_ui_sound_cb;
    // Depends on ctx->catalog, so the catalog has to be set before this line.
    ctx->describe_item = ctx->catalog ? context_item_describe_cb : nullptr;
    // Handed back as the first argument of the three callbacks above.
    ctx->user = &g_game;
}

void creation_enter()
{
    g_game.mode = GAME_MODE_CREATION;
    frontend_init(&g_game.frontend);
    // An emptied name differs from the menu's background, so the first creation_draw uploads the
    // picture.
    g_game.creation_background[0] = 0;
    g_game.creation_preview_failed = 0;
    g_game.overlay_dirty = 1;
    // The name screen gets its letters as text input events, which SDL sends only while text input
    // is on. Each way out of creation turns it off again.
    if (g_game.window) SDL_StartTextInput(g_game.window);
}

// The first level of a new game: the first new-game entry of stage 1.
static const char *first_level()
{
    for (u32 i = 0; i < g_game.levels_txt.count; i++) {
        const LevelsTxtEntry *e = &g_game.levels_txt.entries[i];
        if (e->kind[0] == 'N' && levels_txt_music_section(e) == 1) return e->file;
    }
    // Used when the level list has no matching entry, so the caller gets a name in every case.
    return "l1.kv6";
}

// The character made: it goes into the game record and the first level
// is entered.
static void creation_done()
{
    FrontendState *s = &g_game.frontend;
    // Copied into the game's own buffer because frontend_init clears s->name the next time
    // creation is entered.
    snprintf(g_game.player_name_buf, sizeof g_game.player_name_buf, "%s", s->name);
    g_game.player_name = g_game.player_name_buf;
    g_game.female = s->female;
    g_game.item_catalog.female = s->female;
    g_game.race_code = frontend_race_code(s->race);
    // Stores the file numbers of the parts, not the indices of the choices.
    for (u32 p = 0; p < FACE_PART_COUNT; p++) g_game.face_parts[p] = frontend_face_number(s, p);
    // A new game starts its story afresh, with no levels kept from before
    // and the player alive.
    play_kept_free_all(&g_game.play);
    memset(&g_game.play.story, 0, sizeof g_game.play.story);
    g_game.play.dead = 0;
    g_game.play.death_time = 0;
    // Fills the character and the items from class, kit and race. Kit items that could not be
    // given are counted and logged, and the game starts without them.
    u32 lost = classdef_make_character(&s->class_def, &s->kit, s->race, g_game.spells_loaded ? g_game.spells : nullptr,
                                       &g_game.character, &g_game.items, g_game.class_limits);
    if (lost) log_message(LOG_WARN, "%u kit items could not be given", lost);
    const Character *c = &g_game.character;
    char skills[256] = "";
    u64 n = 0;
    // The class skills end at the first negative entry. snprintf returns the length it wanted to
    // write, so n can pass the buffer's 256 bytes; the size then becomes 0, where a plain
    // subtraction would wrap to a huge number.
    for (u32 k = 0; k < CHARACTER_CLASS_SKILLS && c->class_skills[k] >= 0; k++)
        n += (u64)snprintf(skills + n, n < sizeof skills ? sizeof skills - n : 0, "%s%s %d", k ? ", " : "",
                           SKILL_KEYS[c->class_skills[k]], c->skills[c->class_skills[k]]);
    u32 spells = 0;
    // known_spells holds one bit per spell, so bits 1011 count as 3.
    for (u32 b = 0; b < GX_SPELLS; b++) spells += (c->known_spells >> b) & 1;
    log_message(LOG_INFO, "new character: %s, %s %s, class %s, level %d, health %d, spell points %d, %u spells, %u items; %s",
                g_game.player_name, g_game.female ? "female" : "male", g_game.race_code, c->class_name, c->level,
                c->health_max, c->spell_points_max, spells, g_game.items.count, skills);
    if (g_game.window) SDL_StopTextInput(g_game.window);
    mode_enter_level(first_level(), -1, 0);
}

void creation_event(const SDL_Event *e)
{
    // Keys and text have no position and go on with 0, 0; the screens look at the point for mouse
    // events.
    i32 x = 0, y = 0;
    if (e->type == SDL_EVENT_MOUSE_MOTION)
        input_window_to_virtual(g_game.window, e->motion.x, e->motion.y, &x, &y);
    else if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN || e->type == SDL_EVENT_MOUSE_BUTTON_UP)
        input_window_to_virtual(g_game.window, e->button.x, e->button.y, &x, &y);
    FrontendContext ctx;
    context_build_frontend(&ctx);
    FrontendResult r = frontend_handle_event(&g_game.frontend, &ctx, e, x, y);
    g_game.overlay_dirty = 1;
    switch (r) {
    case FRONTEND_QUIT:
        if (g_game.window) SDL_StopTextInput(g_game.window);
        // creation_item_preview may have loaded a level for its models.
        scene_unload(&g_game.scene);
        g_game.mode = GAME_MODE_TITLE;
        {
            // The backgrounds of creation were shown through the same g_game.picture, so the
            // title's image has to be uploaded again.
            const Image *title = g_game.resources ? res_get_image_first(g_game.resources, "mult01.kvi") : nullptr;
            if (title) picture_upload_image(g_game.picture, title);
        }
        break;
    case FRONTEND_DONE:
        creation_done();
        break;
    case FRONTEND_LOAD: {
        const FrontendState *s = &g_game.frontend;
        // An old save is named by its slot number, such as "3", and one of the program's own by
        // its folder. The text stays empty without a saves folder, which counts as a failed load
        // below.
        char text[PATH_BUFFER_SIZE] = "";
        if (s->load_old)
            snprintf(text, sizeof text, "%d", s->load_selected);
        else if (ctx.saves_dir)
            savescreen_slot_folder(ctx.saves_dir, s->load_selected, text, sizeof text);
        if (g_game.window) SDL_StopTextInput(g_game.window);
        if (!text[0] || !savegame_load(text)) {
            game_post_message("The saved game cannot be loaded.");
            // Text input was stopped before the attempt. If the failure left creation open, it is
            // needed again for the name screen.
            if (g_game.mode == GAME_MODE_CREATION && g_game.window) SDL_StartTextInput(g_game.window);
        }
        break;
    }
    default:
        break;
    }
}

// The hover update from where the mouse is now, so that a screen changed
// under a still mouse shows what it is over too.
static void creation_hover()
{
    if (!g_game.window) return;
    f32 mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    i32 x = 0, y = 0;
    input_window_to_virtual(g_game.window, mx, my, &x, &y);
    frontend_hover(&g_game.frontend, x, y);
}

// The item the screen asks for, turning in its box. Its models come with
// a level, the first one of a new game, loaded into the scene on the first
// need and kept until creation ends.
static void creation_item_preview(int w, int h)
{
    ItemDesc item;
    UiRegion box;
    // The help pages stand in place of the screen and its item.
    if (g_game.panels.state == PANEL_HELP) return;
    if (!g_game.item_catalog.tables || !frontend_preview_item(&g_game.frontend, &item, &box)) return;
    if (!g_game.scene.loaded) {
        // Said once: trying again every frame would only repeat the warning.
        if (g_game.creation_preview_failed) return;
        const char *name = first_level();
        if (mode_load_scene(name) != STATUS_OK) {
            log_message(LOG_WARN, "%s: cannot load the item models", name);
            g_game.creation_preview_failed = 1;
            return;
        }
    }
    ItemContext ctx;
    context_build_items(&ctx);
    // The item is the screen's, not the player's: it is shown from a store of its own.
    ItemRecord record{};
    // The record and the store live on the stack, so ctx must not be used after this function
    // returns.
    record.desc = item;
    ItemStore one{};
    one.records = &record;
    one.count = one.capacity = 1;
    ctx.items = &one;
    inventory_draw_item_model(&ctx, 0, box.x0, box.y0, box.x1, box.y1, w, h, SDL_GetTicks());
}

void creation_draw(int w, int h)
{
    // Comes before the preview and the overlay, because it sets both the outlined region and the
    // kit entry that the preview shows.
    creation_hover();
    const char *background = frontend_background_name(&g_game.frontend);
    if (strcmp(background, g_game.creation_background) != 0) {
        // Remembered before the upload is tried, so a picture that cannot be shown is logged once
        // and not on every frame.
        snprintf(g_game.creation_background, sizeof g_game.creation_background, "%s", background);
        const Image *image = g_game.resources ? res_get_image_first(g_game.resources, background) : nullptr;
        if (!image || picture_upload_image(g_game.picture, image) != STATUS_OK)
            log_message(LOG_WARN, "cannot show %s", background);
    }
    // Drawn from back to front: the background, the turning item, then the overlay with texts and
    // messages.
    picture_present(g_game.picture, w, h);
    creation_item_preview(w, h);
    if (!g_game.overlay) return;
    overlay_clear(g_game.overlay);
    FrontendContext ctx;
    context_build_frontend(&ctx);
    frontend_draw(&g_game.frontend, &ctx, g_game.overlay);
    messages_expire(g_game.message_list, &g_game.overlay_dirty, SDL_GetTicks());
    if (g_game.fonts_ok) messages_draw(g_game.message_list, g_game.overlay, &g_game.fonts[0], &g_game.fonts[2]);
    overlay_present(g_game.overlay, w, h);
}
