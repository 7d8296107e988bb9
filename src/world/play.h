// Play: the world's side of a running level. Level entry builds a level's
// controllers, collision, per-object state and platforms over the loaded
// scene and places the player; the play tick moves everything one frame;
// the Use action acts on what the player looks at; kept levels remember how
// a level was left. Everything lives in one PlayWorld record the front end
// embeds; per-level arrays live in the scene's arena, kept snapshots on the
// heap (freed by the kept-level functions). What only the front end can do
// (messages, sounds, the game clock's source) reaches the world through the
// hooks and the clock function in the record, so tests can drive both.
#pragma once

#include "core/types.h"
#include "gamedata/gx_messages.h"
#include "gamedata/levels_txt.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "world/body.h"
#include "world/character.h"
#include "world/collision.h"
#include "world/controllers.h"
#include "world/effects.h"
#include "world/items.h"
#include "world/monsters.h"
#include "world/stage.h"
#include "world/talk.h"

constexpr u32 KEPT_LEVEL_SLOTS = 32;
constexpr u32 KEPT_SIGILS_MAX = 64;
constexpr u32 LEAVING_SLOTS = 8;
constexpr f32 USE_REACH = 192.0f;
constexpr f32 PITCH_LIMIT = 1.55f;
constexpr f32 PLAY_MAX_FRAME_S = 0.1f;
constexpr u32 RESTORE_POOL_MS = 60000;
constexpr u32 OWNER_MONSTER = 0x1000000u;     // | monster index
constexpr u32 OWNER_CONTROLLER = 0x2000000u;  // | controller index
constexpr u32 OWNER_INDEX_MASK = 0xFFFFFFu;
constexpr i32 SOUND_SPLASH = 86;
constexpr i32 SOUND_JUMP = 401;
constexpr u32 BEAM_TRAP_MS = 2000;  // the beam kills whoever lacks the armour this long after
constexpr const char *BEAM_MODEL_PREFIX = "l8tbeam";
constexpr u32 DOOR_TARGET_SIZE = 16;

typedef u32 TransitionKind;
enum : TransitionKind {
    TRANSITION_NONE = 0,
    TRANSITION_STAGE_JUMP = 1,
    TRANSITION_LEVEL = 2,
    TRANSITION_VIDEO = 3,
};

// What play asks the main loop to do between frames; a later request in a
// frame overwrites an earlier one.
struct PendingTransition {
    u32 kind;
    char level_name[32];
    i32 arrival;  // -1: the level's start
    char video_path[32];
    i32 caption;  // text id, -1 none
    u8 wait_for_key;
};

typedef u32 ThingKind;
enum : ThingKind {
    THING_MONSTER = 0,
    THING_OBJECT = 1,
    THING_FLAT = 2,
};

// A thing that leaves play at a game time.
struct LeavingEntry {
    u32 kind;
    u32 index;
    u32 due;
};

struct Platform {
    i32 object;  // level object index
    i32 kind;    // PLATFORM_BOAT or PLATFORM_BALLOON
    f32 x, y, z;
    i32 angles[3];  // 2048ths
    f32 heading;    // 2048ths
    f32 home_x, home_y, home_z;
    u32 idle_since;
};

// A thing whose state differs from its level file.
struct KeptObject {
    u32 id;
    u32 kind;  // ControllerKind: 0 level object, 1 flat, 2 light
    u8 active;
    f32 x, y, z;
    i32 angles[3];
    u16 flags;  // KEPT_OBJECT_LOCKED
    u32 usable_again;
    u8 gone;
    i32 level;  // -1: this level
};
constexpr u16 KEPT_OBJECT_LOCKED = 8;

// One action of a controller that was running or had run to its end.
struct KeptController {
    u32 id;
    u32 kind;
    u32 action;  // index within its controller
    u8 reversed;
    u8 running;
    u32 start_time;
    i32 start_values[3];
    i32 level;
};

struct KeptSnapshot {
    u8 valid;  // 0: made again from the level file
    // A level's monsters come back only from its snapshot, never spawned a
    // second time.
    KeptMonster *monsters;
    u32 monster_count;
    KeptObject *objects;
    u32 object_count, object_capacity;
    KeptController *controllers;
    u32 controller_count, controller_capacity;
    u32 opened_sigils[KEPT_SIGILS_MAX];
    u32 opened_sigil_count;
};

struct KeptLevel {
    char name[32];
    KeptSnapshot snapshot;
    ItemStore items;  // everything that lay in the level when it was left
};

// Per-object properties read from the level's logic at entry; arrays of
// object count (or flat count) + 1 entries in the level arena.
struct LevelObjectState {
    i32 *pool_amount;
    u8 *pool_kind;  // 1 spell points, 0 health
    u32 *usable_again;
    u8 *locked;
    u8 *locked_seen;  // the copy the snapshot reads
    i32 *text_id;
    char (*door_level)[DOOR_TARGET_SIZE];
    i32 *door_arrival;
    char (*talk_code)[4];
    i32 *talk_param;
    u8 *gone;
    char (*flat_talk_code)[4];
    i32 *flat_talk_param;
    u8 *flat_gone;
    i32 *flat_arrival;
};

// The game's own actions the world asks of the front end.
struct PlayHooks {
    void *user;
    void (*post_message)(void *user, i32 message);  // a message of the game's table
    void (*post_text)(void *user, i32 text_id);     // an inscription of TEXT.RSC, wrapped
    void (*play_sound)(void *user, i32 sound, u32 owner, const f32 position[3]);  // position null: none
    // A thing the player talks to: the front end opens its conversation.
    void (*start_talk)(void *user, const TalkSpeaker *speaker, i32 speaker_id, u32 kind, u32 index);
    // Opens the inventory on a place (ItemLocationKind in the low 32 bits,
    // its value in the high), with an item selected (-1 none).
    void (*open_inventory)(void *user, u64 place, i32 item);
    void (*post_skill_rose)(void *user, u32 skill);  // the slow tick raised a skill
    // A message of the game's table with the numbers for its "%d".
    void (*post_message_args)(void *user, i32 message, const i32 args[3]);
    const char *(*message_text)(void *user, i32 message);  // "" when none
    void (*post_string)(void *user, const char *text);     // a finished message
    // A cry of pain at the camera, started only once the last such cry has
    // ended (null: through play_sound, every time).
    void (*play_hurt_cry)(void *user, i32 sound);
};

// What the player holds this frame, read from the bindings by the front end
// (or a test's script).
struct PlayInput {
    u8 forward, backward, left, right;
    u8 jump, duck, special_moves;
    u8 turn_right, turn_left, look_up, look_down;
    u8 move_up, move_down, swing_weapon;
    u8 shift;               // either Shift key: fast free flight
    f32 turn_rate;          // radians a second
    u8 cursor_active;       // cursor movement with the left button down
    i32 cursor_zone;
    f32 cursor_factor;
    i32 cursor_turn_setting;  // the controls' turn rate, 1..255
};

struct FogSet {
    f32 start, end;
    f32 color[3];
};

struct PlayWorld {
    // The front end's records the world works on.
    LevelScene *scene;
    Camera *camera;
    RenderSettings *render_settings;
    PlayHooks hooks;
    // The game record's character and items and what they need; null
    // while there are none (a catalog with null tables: no items).
    Character *character;
    ItemStore *items;
    const ItemCatalog *catalog;
    const f32 *item_model_scales;  // by item model number (from the first item object)
    RngState *rng;  // the game's random state; null: the world's own
    // The game clock's source in nanoseconds; tests drive their own.
    u64 (*ticks_ns)(void);
    u64 clock_start_ns;
    u32 clock_base_ms;
    u8 clock_stopped;  // a screen is open or the world is otherwise stopped
    u8 game_running;   // a game is under way: level entry carries its time on

    char level_name[32];
    u8 level_ready;  // the world's part of the current level is built
    const LevelsTxtEntry *campaign_entry;
    ControllerSet controllers;
    CollisionWorld collision;
    Body body;
    MoverStats mover_stats;
    StageState stage;
    LevelObjectState objects;
    SpecialObject *specials;
    u32 special_count;
    i32 special_frame;
    Platform *platforms;
    u32 platform_count;
    i32 riding;  // platform index, -1 none

    KeptLevel kept_levels[KEPT_LEVEL_SLOTS];
    u32 kept_level_count;
    KeptSnapshot restoring;  // taken out of the kept list for the level being entered

    // The story so far: kept across levels for the whole game.
    StoryVars story;
    TalkCodes talk_codes;  // filled once the creature table is read
    // The spells of the level under way: missiles, blasts, explosions, the
    // pending spell; cleared at level entry.
    EffectsState effects;
    RngState spell_rng;  // the draws of spells and harmful floors when `rng` is null
    // The pictures of spells in flight and of their explosions, by element,
    // and of a spell cast on oneself; null where the game has none.
    const Image *spell_images[ELEMENT_COUNT];
    const Image *explosion_images[ELEMENT_COUNT];
    const Image *twinkle_image;

    PendingTransition transition;
    LeavingEntry scheduled[LEAVING_SLOTS];
    u32 scheduled_count;

    u8 duck_latch;
    u8 sneak;
    u8 free_flight;
    u32 floor_damage_rest;
    u32 floor_harm_rest;  // hundredths of a point of floor harm still to take
    u32 slow_tick_time;
    u8 moved_since_slow_tick;
    f32 slow_tick_anchor[3];
    u32 breath_bar;
    f32 breath_air_s;  // the character's air in seconds; 0 while there is no character
    u8 underwater_fog;
    FogSet fog_normal;
    f32 fog_water[3];
    u32 captive_at;
    u8 beamed;
    // The player's death; a flag beside the time so that a death at game
    // time 0 still counts.
    u8 dead;
    u32 death_time;
    // The monsters and what the monster code reads of the game; null:
    // no monsters.
    MonsterSystem *monsters;
    ResourceManager *resources;
    Vfs *vfs;
    const SpellRecord *spells;
    u8 weapon_swing;         // the controls' swing mode: 1 click, 0 classic
    i32 weapon_model_first;  // the item model number of weapon kind 0 in hand, -1 none
    i32 arrow_model;         // the item model number of the arrow, -1 none
    u8 health_seen;
    i32 last_health;
    u32 hit_time;  // the last drop in health, never 0 once set: the red flash
    u8 floor_items_changed;  // the monsters dropped items: the floor items are rebuilt

    u8 overlay_dirty;  // the front end redraws the overlay and clears it
    u8 teleport_map_request;  // the map of mark and recall is to open
    f32 frame_s;       // the length of the frame being ticked
    f64 move_rest_ms;  // the part of a millisecond the movement has still to take
    // Level objects that showed a floor item at entry (level arena), and the
    // models handed to the renderer: the loose floor items (heap).
    u32 *floor_item_holders;
    u32 floor_item_holder_count;
    RenderModel *models;
    u32 model_count, model_capacity;
    u32 floor_model_count;
};

// Game time in milliseconds: the carried base plus the clock since play
// started, standing still while the clock is stopped.
u32 play_now(const PlayWorld *world);
void play_clock_stop(PlayWorld *world);
void play_clock_go(PlayWorld *world);

// Leaving the current level: with keep its state goes into the kept
// levels (a slot of the same name is reused); without, every kept level is
// forgotten. Returns the game time the next level starts at: the running
// game's time carries on (a stage jump does not restart it), 0 for a new
// game. Call before the scene is unloaded.
u32 play_level_leave(PlayWorld *world, u8 keep);
// The world's part of entering the level now loaded in world->scene:
// controllers, collision, stage, per-object state, the arrival point, the
// body, platforms, and what a kept level of this name remembers. On failure
// *failed names the part ("level logic" or "collision") and the caller
// unloads the scene.
Status play_level_start(PlayWorld *world, const char *path, i32 arrival, u8 keep, const LevelsTxtEntry *stage_entry,
                        u32 start_ms, const char **failed);
// Drops the world's part of the level (the scene's arena goes with the
// scene); kept levels stay.
void play_level_end(PlayWorld *world);
// Frees every kept level and the snapshot being restored.
void play_kept_free_all(PlayWorld *world);
// At shutdown: the kept levels and the model list.
void play_world_free(PlayWorld *world);

// The snapshot of the current level: objects, controllers, platforms, gone
// things and opened sigils that differ from the level file. 0 when out of
// memory, with everything freed and the snapshot zeroed.
int level_keep_snapshot(PlayWorld *world, KeptSnapshot *snapshot);
void kept_snapshot_free(KeptSnapshot *snapshot);
void level_restore_objects(PlayWorld *world, const KeptObject *records, u32 count, u32 now);
void level_restore_controllers(PlayWorld *world, const KeptController *records, u32 count);
// The sigil barriers of these level-file ids opened: hidden and passable.
void level_restore_sigils(PlayWorld *world, const u32 *ids, u32 count);

// The record every call into the monster and combat code takes.
void play_monster_context(PlayWorld *world, MonsterContext *ctx);
// The weapon in hand and the arrows in flight as models drawn on top of
// the view; how many were written (at most max).
u32 play_weapon_models(PlayWorld *world, RenderModel *out, u32 max);

// The red flash's clock: a drop in the character's health since the last
// frame sets hit_time.
void play_hit_flash(PlayWorld *world);
// Points of a harmful floor's harm (2 for each whole 50 ms on it), each
// 50 ms's worth let through by the character's fire resistance; the
// hundredths of a point left over carry into the next frame.
void play_floor_harm(PlayWorld *world, u32 points);
// The monsters, combat and spells of one frame.
void play_combat_step(PlayWorld *world, const PlayInput *input, u32 ms);

// One frame of play, dt seconds of wall time (at most 0.1 s counts).
void play_tick(PlayWorld *world, const PlayInput *input, f64 dt);

// The breath countdown: the bar (units of 500 ms of air, 0 hidden) for a
// head under water or not, with *since the moment it went under. Signed
// arithmetic: a clock that ran backwards never wraps into a full bar.
u32 play_breath_bar(u32 air_s, u32 now, u8 under_water, u32 *since, u8 *drowned);

// The Use action along the view.
void player_use(PlayWorld *world);
// play_items.cpp: the carried items as the special objects ask for them;
// the floor items' models after items moved; the model list to the
// renderer; the loose floor item along a ray (-1 none, *reach shortened).
SpecialItems play_special_items(PlayWorld *world);
void play_floor_items_rebuild(PlayWorld *world);
void play_models_show(PlayWorld *world);
i32 play_floor_item_on_ray(const PlayWorld *world, const f32 start[3], const f32 dir[3], f32 *reach);
// Use on a level object that is neither a door to pass nor a platform to
// board: one holding items or showing a floor item opens the inventory;
// true when it did.
bool play_object_open_items(PlayWorld *world, i32 object);
// code: CONTROLLER_OP_USE, _TOUCH or _TOUCH_SIDE.
void play_object_activate(PlayWorld *world, i32 object, i32 code);
void play_object_restore_pool(PlayWorld *world, i32 object);
// The stage counter's picture n (the stage's counter textures) on every
// level texture named as its first; how many changed (0 without a renderer,
// with a warning when the renderer has no such texture).
u32 special_counter_show(PlayWorld *world, i32 n);
// A level of a stage whose counter has taken pieces shows them again (its
// textures were made afresh); quiet on levels without the counter.
void play_counter_restore(PlayWorld *world);
u32 play_door_panels_open(const PlayWorld *world);
// The first stage's finale: its task is done, and the level's door panels,
// which it opened, are all shut again. A level without door panels never
// ends this way.
bool play_stage1_finale(const PlayWorld *world);
void play_thing_remove(PlayWorld *world, u32 kind, u32 index);
// The player's spells: cast a spell of the book (1 when cast or pending),
// cast the spell of hot key n (0..7), release a pending missile spell along
// the view (the attack action; false when none waits), and the spells'
// part of the frame.
int play_cast_spell(PlayWorld *world, const SpellRecord *spell);
int play_cast_hotkey(PlayWorld *world, u32 n);
bool play_release_spell(PlayWorld *world);
void play_spells_tick(PlayWorld *world, u32 ms);
// Spell n (1..31) of the game's table on the player, paid by nobody: an
// item's spell.
void play_cast_on_player(PlayWorld *world, i32 n);
// The sprites of the spells in flight and the explosions (at most max, in
// out; their count); an explosion whose picture has run its frames ends.
constexpr u32 SPELL_SPRITES_MAX = SPELL_MISSILE_SLOTS + EXPLOSION_SLOTS;
u32 play_spell_sprites(PlayWorld *world, RenderSprite *out, u32 max);

// A conversation with a level object or a flat (ThingKind and index), when
// it has a speaker.
void play_talk_start(PlayWorld *world, u32 kind, u32 index);
// The nearest flat with talk data along the view, -1 none; *distance along
// the view.
i32 play_talk_flat_on_ray(const PlayWorld *world, f32 *distance);
// Use on a talking flat: too far, or its Use controller and its talk. False
// when no talking flat is in view.
bool play_use_talking_flat(PlayWorld *world);
// The monster nearest along the view within distance (walls shorten it),
// -1 none; *out the distance left.
i32 play_pick_monster_on_ray(const PlayWorld *world, f32 distance, f32 *out);
// Use with a waiting touch spell: onto the monster in reach, or spent on a
// nearer wall; 1 when Use is done with (any waiting spell but touch too).
int play_aimed_attack(PlayWorld *world, f32 reach);
// Use on what the view meets first: a waiting touch spell, a monster to
// talk to, a talking flat. False when none of them is there.
bool play_use_thing(PlayWorld *world);
// Whether the player carries (in any container) an item whose type is named
// base_name, with that magic value (-1 any): the story flags' question.
// world is the PlayWorld.
bool play_story_has_item(void *world, const char *base_name, i32 variant);

void play_thing_position(const PlayWorld *world, u32 kind, u32 index, f32 out[3]);
// A controller worked as by the Use action (code 16 now): its sounds
// played, the player put where it carried him.
void play_controller_use(PlayWorld *world, i32 controller);
// play_talk_actions.cpp: a chosen reply's actions carried out on the world
// with the speaker (ThingKind and index); true when one asked for a video,
// which ends the talk.
bool play_talk_actions(PlayWorld *world, u32 kind, u32 index, const DialogueAction *actions, u32 count);
// The talk with that speaker is over: a reply that killed it removes it, a
// deadly speaker (its talk code) starts the player's death timer.
void play_talk_ended(PlayWorld *world, u32 kind, u32 index, u8 kill, const char *speaker);
// Where a playing sound's owner is now, for the sound system to follow a
// moving door or lift: user is the PlayWorld. Writes the position and gives
// 1 for a controller of the level; 0, with position untouched, for any other
// owner (monsters answer once they exist).
u8 play_sound_source_position_cb(void *world, u32 owner, f32 position[3]);
// Leaves the ridden platform where it is (the exit_vehicle action).
void play_platform_leave(PlayWorld *world);
// Takes the pending transition: copies it out and clears it; false when
// none was pending.
bool play_transition_take(PlayWorld *world, PendingTransition *out);
// Requests a transition; a later one in the frame wins.
void play_request_video(PlayWorld *world, const char *path, i32 caption, u8 wait_for_key);
// The game's ending, tested after each frame's blows (clears the attack flag).
void play_ending_test(PlayWorld *world, const MonsterContext *ctx);
void play_request_level(PlayWorld *world, const char *name, i32 arrival);
