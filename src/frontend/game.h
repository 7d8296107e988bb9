// The one global record of the game's state. Nothing constructs it: it is
// static and zero-initialised, start-up fills it in order and shutdown tears
// it down in the reverse order of dependence. Only the spine (start-up, the
// main loop and event dispatch, level entry, saved-game loading) names its
// fields; every other module is handed pointers to the parts it needs.
#pragma once

#include <SDL3/SDL.h>

#include "core/arena.h"
#include "frontend/controls.h"
#include "frontend/hud.h"
#include "frontend/spellbook_screen.h"
#include "frontend/talk_screen.h"
#include "frontend/creation.h"
#include "frontend/pacing.h"
#include "frontend/panels.h"
#include "frontend/savescreen.h"
#include "fs/install.h"
#include "audio/device.h"
#include "audio/sound.h"
#include "core/rng.h"
#include "frontend/context.h"
#include "frontend/inventory_screen.h"
#include "gamedata/automap.h"
#include "gamedata/creatures.h"
#include "gamedata/gameexe.h"
#include "gamedata/gx_strings.h"
#include "gamedata/item_tables.h"
#include "gamedata/kva.h"
#include "gamedata/mgtxt.h"
#include "gamedata/spells.h"
#include "gamedata/font.h"
#include "gamedata/levels_txt.h"
#include "gamedata/resources.h"
#include "gamedata/textrsc.h"
#include "render/messages.h"
#include "video/player.h"
#include "render/overlay.h"
#include "render/picture.h"
#include "render/scene.h"
#include "world/character.h"
#include "world/play.h"

// The title's music, read once at start-up.
constexpr const char *TITLE_MUSIC_PATH = "MUSIC/Track06.ogg";

typedef u32 GameMode;

enum : GameMode {
    GAME_MODE_VIDEO = 0,
    GAME_MODE_TITLE = 1,
    GAME_MODE_CREATION = 2,
    GAME_MODE_PLAY = 3,
    GAME_MODE_QUIT = 4,
};

constexpr i32 FACE_PART_COUNT = 3;
constexpr u32 DIRECTION_IMAGES = 9;
constexpr u32 CAST_HAND_IMAGES = 5;
constexpr u32 GAME_FONT_COUNT = 10;
// Models loaded into every level: the item and sigil models, the weapons in
// hand, and the arrow.
constexpr u32 ITEM_MODEL_SLOTS = 82;
constexpr u32 ITEM_MODEL_WEAPON_FIRST = 66;
constexpr u32 ITEM_MODEL_ARROW = 81;
constexpr u32 STAT_NAME_COUNT = 29;      // 21 skills, then 8 attributes
constexpr u32 ARMOUR_CLASS_NAME_COUNT = 4;

struct Game {
    InstallInfo install;        // first field: its first field is the installation folder
    Vfs vfs;                    // every game file is read through it
    CdImage *cd_image;          // the mounted CD image, or null
    Arena data_arena;           // everything read at start-up, for the whole run
    LevelsTxt levels_txt;       // the level list; empty when it cannot be read
    ResourceManager *resources; // models, images and textures by file name
    const u8 *game_exe;         // GAME.EXE's bytes, null when it cannot be read
    u64 game_exe_size;
    TextResource text_rsc;      // the indexed texts; empty without TEXT.RSC
    Font fonts[GAME_FONT_COUNT];        // FONT0001..FONT0010
    u8 font_loaded[GAME_FONT_COUNT];
    RngState rng;               // the one random state

    // What start-up finds inside GAME.EXE; each part switches its feature
    // off when it is missing.
    GameExe exe;                // the loaded executable; strings point into it
    MessageTable messages;
    KeyNameTable key_names;
    ItemTables item_tables;
    ItemCatalog item_catalog;   // tables null: no items
    MagicItemDefs magic_general, magic_special;
    SpellRecord spells[GX_SPELLS];
    u8 spells_loaded;
    CreatureTable creatures;
    u8 creatures_loaded;
    AutomapTable automap_table;
    char item_model_names[ITEM_MODEL_SLOTS][16];
    f32 item_model_scales[ITEM_MODEL_SLOTS];
    const char *stat_names[STAT_NAME_COUNT];
    const char *armour_class_names[ARMOUR_CLASS_NAME_COUNT];
    u8 class_limits[3];         // forbidden weapons, heaviest armour, best material
    KvaArchive *txt_archive;    // books and conversations
    KvaArchive *flc_archive;    // talking heads
    SDL_Window *window;
    SDL_GLContext gl_context;
    PictureLayer *picture;      // full-window pictures; start-up fails without it
    Overlay *overlay;           // the 2-D canvas; null: no screens or messages
    LevelScene scene;           // the loaded level as the 3-D view draws it
    RenderPrograms render_programs;  // built once for the run; every level's renderer borrows them
    Camera camera;              // the viewpoint of the 3-D view
    RenderSettings render_settings;  // the render switches
    PlayWorld play;             // the world of the level in play: body, controllers, collision, kept levels
    TalkscreenState talkscreen; // the dialogue screen and the conversation it shows
    // The voice of the line being spoken: WAVES.KVA opened once, the line's
    // file and the voice playing it.
    KvaArchive *waves_archive;
    u8 waves_tried;
    Arena voice_arena;
    VoiceHandle voice;
    Character character;        // the player's character
    ItemStore items;            // the current level's items, the player's among them
    InventoryScreen inventory_screen;
    const Image *inventory_images[INVENTORY_IMAGE_COUNT];  // filt00..05, point0, point1
    const Image *inventory_background;                     // char12.kvi
    i32 inventory_floor_item;   // the floor item the inventory was opened on, -1
    MonsterSystem monsters;     // the creature kinds and the level's monsters, combat and arrows
    u8 cursor_held;             // the cursor action freed the captured mouse while held
    AudioDevice *audio;         // null when running silent
    SoundSystem sound;          // effects, positional and ambient sounds, music
    VoiceHandle hurt_voice;     // the last cry of pain on a harmful floor
    const u8 *title_music;      // TITLE_MUSIC_PATH, null when missing or damaged
    u64 title_music_size;
    u8 music_off;               // the 'm' key paused the whole device
    GameMode mode;              // GAME_MODE_QUIT until the first mode is entered

    // The running video and what follows it.
    VideoPlayer *video;
    Arena video_arena;          // the video file's bytes
    char video_next_level[32];
    char video_path[64];  // for the messages about it
    char video_caption[1024];
    u8 video_wait_key;
    u8 video_waiting;
    i32 pending_levelup;

    // The creation screens and the background they show.
    FrontendState frontend;
    char creation_background[32];
    u8 creation_preview_failed;  // the item models would not load: no preview until creation is entered again
    ClassFilesReported class_files_reported;  // each refused class file is told once a run

    // The player as chosen on the command line or in creation.
    const char *player_name;
    char player_name_buf[32];
    i32 face_parts[FACE_PART_COUNT];
    u8 female;
    const char *race_code;
    u8 monsters_enabled;
    Arena book_arena;

    char saves_dir[1024];
    char install_dir[1024];
    char classes_dir[1024];

    Controls controls;          // key bindings and mouse settings
    // With --keys: the bindings settings.ini held, written back as they were
    // but for the rows the player changed on the controls page.
    u8 keys_given;
    Controls saved_controls;
    u8 bindings_changed[CONTROL_ACTION_COUNT];
    PanelState panels;          // the in-game pages and the screen settings
    SavescreenState savescreen; // the save and load screen
    u8 thumbnail[THUMB_RAW_BYTES];  // the picture a save made now carries, taken as the save screen opens
    u8 thumbnail_request;           // the next play frame, as shown, becomes the thumbnail; then the save screen opens
    u32 frame_rate_cap;         // frames a second at most (settings.ini), 0 no cap
    FramePacing pacing;         // vsync, or the cap at the display's rate; still screens not redrawn
    u8 restore_mouse;           // a screen opened from play freed the captured mouse
    Hud hud;                    // the bar along the bottom of play
    SpellbookScreen spellbook_screen;
    const ImageSet *spellbook_menu;  // spmenu.kvi; null: no spell book
    const Image *spell_icons[SPELLBOOK_ICONS];
    const Image *delivery_images[SPELLBOOK_DELIVERIES];
    const Image *element_images[SPELLBOOK_ELEMENTS];
    const Image *cast_hands[CAST_HAND_IMAGES];  // the casting hand of each element
    u8 status_animating;        // the blows' and spells' status moves on the overlay
    const Image *teleport_image;   // the map of mark and recall
    u8 teleport_map_open;
    // Cursor movement: the arrow of the view's zone under the mouse.
    const Image *direction_images[DIRECTION_IMAGES];
    i32 cursor_zone;            // -1 none
    i32 cursor_x, cursor_y;
    u8 cursor_hidden;
    u8 automap_seen[AUTOMAP_LEVELS][AUTOMAP_CELLS];  // seen cells of each automap area

    u8 fonts_ok;                // FONT0001, FONT0003 and FONT0008 read: messages can show
    u8 overlay_dirty;

    // --screenshot: the file to write once the main loop has run 3 seconds,
    // and the exit code when it cannot be written.
    const char *screenshot_path;
    int exit_code;

    MessageSlot message_list[MESSAGE_SLOTS];  // the on-screen messages
};

extern Game g_game;
