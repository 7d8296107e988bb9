#include "frontend/app.h"

#include "core/strings.h"

#define SDL_MAIN_HANDLED
#include <SDL3/SDL_main.h>
#include <csignal>

#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "frontend/game.h"
#include "frontend/main_loop.h"
#include "frontend/savegame_game.h"
#include "frontend/modes.h"
#include "frontend/options.h"
#include "frontend/settings.h"
#include "frontend/startup_screen.h"
#include "frontend/startup.h"
#include "render/gl.h"

Game g_game;

// Vertical field of view of the camera: 2 * atan(1/2).
// The startup screen writes its screenshot after this long, as play does.
static constexpr u32 STARTUP_SCREENSHOT_DELAY_MS = 3000;
static constexpr f32 CAMERA_FIELD_OF_VIEW = 0.9272935f;

void app_fatal(SDL_Window *window, const char *format, ...)
{
    char text[1280];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fprintf(stderr, "velmorane: %s\n", text);
    fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Velmorane", text, window);
}

void app_attach_console()
{
    // A program started from a console on POSIX systems already writes to
    // it; only a Windows GUI program has to attach to its parent's console.
#ifdef _WIN32
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        freopen("CONOUT$", "w", stdout);
        freopen("CONOUT$", "w", stderr);
    }
#endif
}

SDL_FunctionPointer app_gl_proc_cb(const char *name)
{
    return SDL_GL_GetProcAddress(name);
}

static void *gl_lookup(const char *name)
{
    return (void *)app_gl_proc_cb(name);
}

// Tears down what start-up built, in the order that keeps every user of a
// resource ahead of its owner (the window is only hidden first): sound, monsters and level lists, archives,
// arenas, overlay and picture layer, audio device, GL, window, SDL, the
// resource manager, the CD image, and last the string pool.
static void app_shutdown()
{
    // The player sees the game end at once: the window goes before the
    // teardown, which would otherwise show a black window while it runs.
    if (g_game.window) {
        SDL_HideWindow(g_game.window);
        SDL_SyncWindow(g_game.window);
    }
    // And falls silent with it: closing the device later waits for its
    // thread's next buffer.
    audio_set_paused(g_game.audio, 1);
    // A video still running when the game ends goes before the audio device.
    video_close(g_game.video);
    g_game.video = nullptr;
    arena_free(&g_game.video_arena);
    sound_shutdown(&g_game.sound);
    play_world_free(&g_game.play);
    talkscreen_end(&g_game.talkscreen, nullptr);
    if (g_game.audio && g_game.voice) audio_voice_stop(g_game.audio, g_game.voice);
    g_game.voice = 0;
    arena_free(&g_game.voice_arena);
    kva_close(g_game.waves_archive);
    g_game.waves_archive = nullptr;
    inventory_screen_close(&g_game.inventory_screen);
    item_store_free(&g_game.items);
    monsters_free(&g_game.monsters);
    kva_close(g_game.txt_archive);
    g_game.txt_archive = nullptr;
    kva_close(g_game.flc_archive);
    g_game.flc_archive = nullptr;
    arena_free(&g_game.book_arena);
    // The level's GL objects go while the context still exists.
    scene_unload(&g_game.scene);
    render_programs_free(&g_game.render_programs);
    g_game.scene.programs = nullptr;
    overlay_destroy(g_game.overlay);
    g_game.overlay = nullptr;
    picture_destroy(g_game.picture);
    g_game.picture = nullptr;
    audio_close_device(g_game.audio);
    g_game.audio = nullptr;
    if (g_game.gl_context) SDL_GL_DestroyContext(g_game.gl_context);
    g_game.gl_context = nullptr;
    if (g_game.window) SDL_DestroyWindow(g_game.window);
    g_game.window = nullptr;
    SDL_Quit();
    res_manager_free(g_game.resources);
    g_game.resources = nullptr;
    vfs_free(&g_game.vfs);
    // After the archives, whose streams may read from the image.
    cdimage_close(g_game.cd_image);
    g_game.cd_image = nullptr;
    arena_free(&g_game.data_arena);
}

// The player's defaults from the command line, and the records that must be
// empty before anything can run.
static void startup_reset_records(const AppOptions *o)
{
    arena_init(&g_game.data_arena, 0);
    g_game.face_parts[0] = 0;
    g_game.face_parts[1] = 1;
    g_game.face_parts[2] = 1;
    g_game.female = o->female;
    g_game.race_code = o->race ? o->race : "br";
    snprintf(g_game.player_name_buf, sizeof g_game.player_name_buf, "%s", o->name ? o->name : "Adventurer");
    ascii_blank_controls(g_game.player_name_buf);
    g_game.player_name = g_game.player_name_buf;
    player_reset_defaults(&g_game.character);
    talkscreen_reset(&g_game.talkscreen);
    arena_init(&g_game.voice_arena, 0);
    panel_init(&g_game.panels);
    arena_init(&g_game.book_arena, 0);
    inventory_screen_reset(&g_game.inventory_screen);
    g_game.inventory_floor_item = -1;
    g_game.monsters_enabled = !o->no_monsters;
    monsters_load_tables(&g_game.monsters, nullptr, g_game.monsters_enabled);
    if (o->saves) snprintf(g_game.saves_dir, sizeof g_game.saves_dir, "%s", o->saves);
}

// The window with its OpenGL 3.3 core context and the GL entry points.
static bool startup_window(const AppOptions *o)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    g_game.window = SDL_CreateWindow("Velmorane", o->width, o->height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (g_game.window) g_game.gl_context = SDL_GL_CreateContext(g_game.window);
    if (!g_game.window || !g_game.gl_context) {
        app_fatal(g_game.window, "Cannot create an OpenGL 3.3 context: %s", SDL_GetError());
        return false;
    }
    const char *missing = nullptr;
    if (!gl_load_functions(gl_lookup, &missing)) {
        app_fatal(g_game.window, "Cannot create an OpenGL 3.3 context: %s", missing);
        return false;
    }
    Status st = picture_create(&g_game.picture);
    if (st != STATUS_OK) {
        app_fatal(g_game.window, "Cannot create an OpenGL 3.3 context: picture layer: %s", status_text(st));
        return false;
    }
    if (overlay_create(&g_game.overlay) != STATUS_OK) log_message(LOG_WARN, "no overlay: messages won't show");
    // The 3-D view's programs, once for the run; should they fail here, each
    // level tries again and fails to load as it would have.
    if (render_programs_build(&g_game.render_programs)) g_game.scene.programs = &g_game.render_programs;
    pacing_init(&g_game.pacing, g_game.window);
    // Render settings and the camera take their defaults here.
    render_settings_default(&g_game.render_settings);
    g_game.camera.fov = CAMERA_FIELD_OF_VIEW;
    return true;
}

// Key bindings from the layout's defaults, then settings.ini from the
// preference folder, and the double-click time they give.
static void startup_read_settings(const AppOptions *o)
{
    controls_init(&g_game.controls, o->original_layout);
    g_game.keys_given = o->keys_given;
    g_game.saved_controls = g_game.controls;
    char path[1024];
    settings_path(path, sizeof path);
    SettingsTargets targets{&g_game.panels, &g_game.controls, o->keys_given, g_game.install_dir,
                            &g_game.frame_rate_cap, &g_game.saved_controls, g_game.bindings_changed};
    settings_read(path, &targets);
    app_double_click_hint();
}

void app_double_click_hint()
{
    char ms[16];
    snprintf(ms, sizeof ms, "%u", controls_double_click_ms(&g_game.controls));
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, ms);
}

Status app_settings_write()
{
    char path[1024];
    settings_path(path, sizeof path);
    SettingsTargets targets{&g_game.panels, &g_game.controls, g_game.keys_given, g_game.install_dir,
                            &g_game.frame_rate_cap, &g_game.saved_controls, g_game.bindings_changed};
    return settings_write(path, &targets);
}

// Without a folder from the command line or the environment the startup
// screen asks for one, starting from the remembered folder; a new choice is
// remembered in settings.ini. False when the player cancelled.
static bool startup_ask_folder()
{
    char text[1024];
    snprintf(text, sizeof text, "%s", g_game.install_dir);
    StartupHook hook{(void *)g_game.screenshot_path, STARTUP_SCREENSHOT_DELAY_MS, app_screenshot_write};
    if (!startup_screen_run(g_game.window, g_game.picture, text, sizeof text, &hook)) return false;
    // The folder is remembered whole, so a relative one typed here still
    // names it when the program is next started from elsewhere.
    char absolute[PATH_MAX];
    if (realpath(text, absolute) && strlen(absolute) < sizeof text) strcpy(text, absolute);
    if (strcmp(text, g_game.install_dir) != 0) {
        snprintf(g_game.install_dir, sizeof g_game.install_dir, "%s", text);
        app_settings_write();
    }
    return true;
}

// The installation check; fatal on failure.
static bool startup_installation(const char *folder)
{
    if (install_detect(folder, &g_game.install) != STATUS_OK) {
        const char *missing = g_game.install.missing ? g_game.install.missing : "GAME.EXE and GAMEDATA aren't";
        app_fatal(g_game.window, "'%s' is not a Korvanath installation (%s in it).", folder, missing);
        return false;
    }
    vfs_init(&g_game.vfs);
    // Folders the game writes may lie inside the installation; their
    // listings are read anew on every lookup.
    const char *written[] = {g_game.saves_dir, g_game.classes_dir};
    for (const char *folder_written : written)
        if (folder_written[0]) vfs_keep_fresh(&g_game.vfs, folder_written);
    if (install_mount_data(&g_game.install, &g_game.vfs, &g_game.cd_image) != STATUS_OK ||
        res_manager_create(&g_game.vfs, &g_game.resources) != STATUS_OK) {
        app_fatal(g_game.window, "Cannot open the game's files in '%s'.", folder);
        return false;
    }
    return true;
}

// Our slots are SAVE0..SAVE9 as the original game's are: saves put in the
// installation folder would take the place of that game's own.
static bool saves_folder_is_installation()
{
    if (!g_game.saves_dir[0] || !g_game.install.folder[0]) return false;
    char *saves = realpath(g_game.saves_dir, nullptr);
    char *install = realpath(g_game.install.folder, nullptr);
    bool same = saves && install && strcmp(saves, install) == 0;
    free(saves);
    free(install);
    return same;
}

// The level list; without it levels are entered by file name only.
static void startup_read_levels_txt()
{
    u8 *text = nullptr;
    u64 length = 0;
    Status st = vfs_read_all(&g_game.vfs, "GAMEDATA/LEVELS.TXT", &g_game.data_arena, &text, &length);
    if (st == STATUS_OK) st = levels_txt_parse((const char *)text, length, &g_game.data_arena, &g_game.levels_txt);
    if (st != STATUS_OK) {
        g_game.levels_txt = LevelsTxt{};
        log_message(LOG_WARN, "cannot read LEVELS.TXT: %s", status_text(st));
        return;
    }
    const LevelsTxt *list = &g_game.levels_txt;
    // A damaged file could hold thousands of bad lines: the first few say it.
    constexpr u32 BAD_LINES_TOLD = 8;
    for (u32 i = 0; i < list->bad_line_count && i < BAD_LINES_TOLD; i++)
        log_message(LOG_WARN, "LEVELS.TXT: line %u is not a level entry: skipped", list->bad_lines[i]);
    if (list->bad_line_count > BAD_LINES_TOLD)
        log_message(LOG_WARN, "LEVELS.TXT: %u more lines that are not level entries skipped",
                    list->bad_line_count - BAD_LINES_TOLD);
    if (list->count == 0) log_message(LOG_WARN, "LEVELS.TXT lists no levels: they are entered by file name only");
}

static void startup_read_title_music()
{
    const char *path = TITLE_MUSIC_PATH;
    u8 *bytes = nullptr;
    u64 size = 0;
    if (vfs_read_all(&g_game.vfs, path, &g_game.data_arena, &bytes, &size) == STATUS_OK) {
        g_game.title_music = bytes;
        g_game.title_music_size = size;
    } else {
        log_message(LOG_WARN, "no title music (%s)", path);
    }
}

// The audio device unless --mute, and the sound system over it (which runs
// silent without one).
static void startup_audio(const AppOptions *o)
{
    g_game.audio = nullptr;
    if (!o->mute && (!SDL_InitSubSystem(SDL_INIT_AUDIO) || audio_open_device(&g_game.audio) != STATUS_OK)) {
        g_game.audio = nullptr;
        log_message(LOG_WARN, "no audio device: running silent");
    }
    sound_init(&g_game.sound, g_game.audio, &g_game.vfs);
    g_game.sound.fixed_ambience = o->fixed_ambience;
    // Door and lift sounds follow their thing as it moves.
    g_game.sound.owner_cb = play_sound_source_position_cb;
    g_game.sound.owner_user = &g_game.play;
}

int app_main(int argc, char **argv)
{
    app_attach_console();
    // A write past the file-size limit then fails like one on a full disk,
    // and the save or settings file says so, instead of the program dying.
    signal(SIGXFSZ, SIG_IGN);
    // An empty XDG_DATA_HOME means none: the preference folder would
    // otherwise be "/Velmorane" at the root of the file system.
    const char *data_home = getenv("XDG_DATA_HOME");
    if (data_home && !data_home[0]) unsetenv("XDG_DATA_HOME");
    AppOptions options;
    options_default(&options, getenv("KV_DATA_DIR"));
    OptionsResult parsed = options_parse(&options, argc, argv);
    if (parsed != OPTIONS_RUN) {
        FILE *to = parsed == OPTIONS_HELP ? stdout : stderr;
        fputs(options_usage_text(), to);
        fputs(options_key_help_text(), to);
        fflush(to);
        return parsed == OPTIONS_HELP ? APP_EXIT_OK : APP_EXIT_BAD_COMMAND_LINE;
    }

    startup_reset_records(&options);
    g_game.screenshot_path = options.screenshot;

    if (!SDL_Init(SDL_INIT_VIDEO)) {
        app_fatal(nullptr, "SDL_Init: %s", SDL_GetError());
        return APP_EXIT_FATAL;
    }
    if (!startup_window(&options)) return APP_EXIT_FATAL;

    startup_read_settings(&options);

    const char *folder = options.data_dir;
    if (!folder || !*folder) {
        if (!startup_ask_folder()) {
            app_shutdown();
            return APP_EXIT_OK;
        }
        folder = g_game.install_dir;
    }
    if (!startup_installation(folder)) return APP_EXIT_FATAL;
    if (saves_folder_is_installation()) {
        fprintf(stderr,
                "velmorane: --saves '%s' is the installation folder, whose SAVE0 to SAVE9 hold the original game's "
                "saves; give another folder\n",
                g_game.saves_dir);
        app_shutdown();
        return APP_EXIT_BAD_COMMAND_LINE;
    }

    // From here every failure is a warning that switches a feature off.
    startup_read_levels_txt();
    if (startup_read_game_exe()) {
        startup_read_game_tables();
        startup_read_texts_and_fonts();
        // Any state but 0 works; bit 0 set makes sure of it.
        g_game.rng = (RngState)SDL_GetTicksNS() | 1u;
    }
    startup_read_play_images();
    startup_read_title_music();
    startup_give_spells(options.spells);
    startup_give_items(options.give);
    startup_audio(&options);

    g_game.mode = GAME_MODE_QUIT;
    if (options.load) {
        if (!savegame_load(options.load)) return APP_EXIT_FATAL;
    } else if (options.level) {
        if (!savegame_level_savable(options.level)) {
            fprintf(stderr,
                    "velmorane: --level %s: LEVELS.TXT gives this level no stage of its own, so a game played there "
                    "could never be saved; enter it from its main level\n",
                    options.level);
            app_shutdown();
            return APP_EXIT_BAD_COMMAND_LINE;
        }
        mode_enter_level(options.level, -1, 0);
    } else if (options.no_intro) {
        title_enter();
    } else {
        mode_enter_video("VIDEOS/STORY.SMK", "", -1, 0);
    }
    if (options.inventory && g_game.mode == GAME_MODE_PLAY) {
        const Body *b = &g_game.play.body;
        u32 cell = item_grid_cell(g_game.items.grid_cell_size, b->x, b->z);
        inventory_screen_open(((u64)cell << 32) | ITEM_LOC_FLOOR, -1);
    }
    if (g_game.mode == GAME_MODE_PLAY && options.level_up != 0 && g_game.play.character) {
        if (g_game.panels.state == PANEL_NONE) mouse_remember_release();
        panel_set_state(&g_game.panels, PANEL_CHARSHEET);
        g_game.overlay_dirty = 1;
        panel_open_levelup(&g_game.panels, g_game.play.character, levelup_points(options.level_up));
    }

    if (g_game.mode != GAME_MODE_QUIT) main_loop_run();

    int code = g_game.exit_code;
    app_shutdown();
    return code;
}

int app_win_main(int argc, char **argv)
{
    return SDL_RunApp(argc, argv, app_main, nullptr);
}
