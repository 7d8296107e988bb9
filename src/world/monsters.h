// The monster system: everything that lives in a level besides the player.
// The creature kinds and what their raw fields mean, the level's monsters
// and spawn points, the navigation graph and path buffers, the sprites of
// the frame, the weapon-swing state, the player's arrows in flight, blood
// and stuck arrows. One MonsterSystem lives beside the play world; its heap
// arrays are freed by monsters_free, the navigation graph lives in the
// level's arena. Callers hand it a MonsterContext built for each call.
#pragma once

#include "core/arena.h"
#include "core/rng.h"
#include "fs/vfs.h"
#include "gamedata/creatures.h"
#include "gamedata/kvi.h"
#include "gamedata/levels_txt.h"
#include "gamedata/navgraph.h"
#include "gamedata/resources.h"
#include "gamedata/spells.h"
#include "render/renderer.h"
#include "world/character.h"
#include "world/combat_rules.h"
#include "world/effects.h"
#include "world/items.h"
#include "world/missiles.h"
#include "world/monster.h"
#include "world/navpath.h"
#include "world/swing.h"

constexpr u32 CREATURE_STAGES = 9;
constexpr u32 CREATURE_SOUNDS = 4;  // idle growl, attack, pain, death
constexpr u32 SPAWN_VALUES = 13;
constexpr u32 SPAWN_NO_KIND = 100000;  // a kept monster's spawn id without a spawn point: + its index
constexpr u32 MONSTER_OWNER = 0x1000000u;  // sound owner of monster n: MONSTER_OWNER | n
constexpr u32 BLOOD_SLOTS = 16;
constexpr u32 STUCK_ARROWS_MAX = 64;
constexpr u32 COMBAT_LIST_MAX = 64;
// The mouse motion a swing is chosen from is that of the last
// MOTION_WINDOW_MS of game time (eight frames at 60 a second), kept in
// slots of at least MOTION_SLOT_MS each so that any frame rate fits.
constexpr u32 MOTION_WINDOW_MS = 133;
constexpr u32 MOTION_SLOT_MS = 4;
constexpr u32 MOTION_SLOTS = 64;
constexpr u32 MONSTER_IMAGE_FRAME_MS = 71;
constexpr u32 DEATH_VIDEO_DELAY_MS = 2000;
constexpr i32 MONSTER_SIGHT_DEFAULT = 1500;
constexpr f32 MONSTER_MELEE_REACH = 90.0f;

enum : u32 {
    CREATURE_SOUND_IDLE = 0,
    CREATURE_SOUND_ATTACK = 1,
    CREATURE_SOUND_PAIN = 2,
    CREATURE_SOUND_DEATH = 3,
};

// What one creature kind's raw table fields mean to the monster code; the
// one place the mapping lives (creature_stats_from).
struct CreatureStats {
    i32 attributes[MONSTER_ATTRIBUTES];
    i32 skill;
    i32 health;
    i32 spell_points;
    i32 level;
    i32 armour;
    u32 flags;
    i32 weight;
    i32 damage_min, damage_max;
    u8 elements[4];  // resists, immune, low tolerance, critical weakness
    u8 spells[2][GX_CREATURE_CODE_MAX + 1];  // the first and second spell lists, 0-terminated
};

struct SpawnPoint {
    u32 flat;  // index of the spawn flat
    f32 pos[3];
    u8 explicit_values;  // the flat names its monster (property 106)
    i32 values[SPAWN_VALUES];
    char talk_code[4];
    i32 item_count;  // items the flat holds (property 116)
};

struct MonsterKindImages {
    const Image *images[GX_CREATURE_SPRITES];
    u32 frames[GX_CREATURE_SPRITES];    // at least 1
    u32 frame_ms[GX_CREATURE_SPRITES];  // MONSTER_IMAGE_FRAME_MS when the image gives none
    u8 loaded;
};

struct BloodSplash {
    f32 x, y, z;
    u32 time;
    u8 active;
};

struct StuckArrow {
    i32 monster;
    ItemDesc arrow;
};

// One live monster as a kept level (or a saved game) remembers it.
struct KeptMonster {
    u32 spawn_id;  // the spawn flat's id, or SPAWN_NO_KIND + index
    u32 kind;
    f32 x, y, z;
    i32 angle;
    i32 attributes[MONSTER_ATTRIBUTES];
    i32 health, health_max, spell_points, spell_points_max;
    i32 skill;
    u32 flags;
    u32 state;
    u8 greeted, summoned, ally;
    i32 level;  // -1: this level
    // Game ms at which a summons ends, while the game runs; 0 unknown, as
    // in a saved game, which keeps no such time: such a summons is ended
    // when its level is restored, as one whose time has passed is.
    u32 summon_until;
};

typedef i32 CombatEventKind;
enum : CombatEventKind {
    COMBAT_EVENT_SOUND = 0,
    COMBAT_EVENT_BLOW = 1,
    COMBAT_EVENT_MESSAGE = 2,
    COMBAT_EVENT_GONE = 3,
    COMBAT_EVENT_CAST = 4,
    COMBAT_EVENT_TALK = 5,
    COMBAT_EVENT_BLOOD = 6,
};

struct CombatEvent {
    CombatEventKind kind;
    i32 monster;
    i32 value;
};

struct CombatEvents {
    CombatEvent list[COMBAT_LIST_MAX];
    u32 count;
};

typedef i32 CombatMessageKind;
enum : CombatMessageKind {
    COMBAT_MESSAGE_SOUND = 0,
    COMBAT_MESSAGE_TEXT = 1,
    COMBAT_MESSAGE_MONSTER_HURT = 2,
    COMBAT_MESSAGE_PLAYER_HURT = 3,
};

struct CombatMessage {
    CombatMessageKind kind;
    i32 value;
    i32 args[3];
    i32 monster;
    f32 position[3];
};

struct CombatMessages {
    CombatMessage list[COMBAT_LIST_MAX];
    u32 count;
};

// What the monster and combat code may do to the rest of the game.
struct MonsterHooks {
    void *user;
    const char *(*message_text)(void *user, i32 message);  // "" when none
    void (*post_string)(void *user, const char *text);
    void (*play_sound)(void *user, i32 sound, u32 owner, const f32 position[3]);  // position null: none
};

// Everything one call into the monster and combat code works with, built by
// the caller for that call. Pointers may be null where a part is missing.
struct MonsterContext {
    ResourceManager *resources;
    Vfs *vfs;
    ItemStore *items;
    const ItemCatalog *catalog;  // null without item tables
    Character *character;
    Body *body;
    f32 yaw, pitch;  // the camera's
    const SpellRecord *spells;
    const CollisionWorld *collision;
    const LevelFile *level;
    RngState *rng;
    u32 now;
    i32 stage;
    u8 not_normal;
    u8 weapon_swing;  // 1 click, 0 classic
    i32 sight;
    i32 cell_size;
    u8 water;
    f32 water_level;
    EffectsState *effects;  // the level's spells; null: none
    MonsterHooks hooks;
};

// The mouse motion gathered from `opened` to `time` (game ms).
struct MotionSlot {
    f32 dx, dy;
    u32 opened, time;
};

struct MonsterSystem {
    CreatureTable table;
    CreatureStats stats[GX_CREATURE_KINDS];
    u8 kind_by_stage[CREATURE_STAGES][4];
    u32 kind_sounds[GX_CREATURE_KINDS][CREATURE_SOUNDS];
    u8 tables_loaded;
    u8 enabled;

    Monster *monsters;
    u32 count, capacity;
    SpawnPoint *spawn_points;
    u32 spawn_count;
    NavGraph nav;
    u8 nav_loaded;
    NavPathBuffers paths;
    i32 target_node;
    u32 target_node_time;
    MonsterKindImages kind_images[GX_CREATURE_KINDS];
    RenderSprite *sprites;
    u32 sprite_count, sprite_capacity;

    MotionSlot motion[MOTION_SLOTS];
    u32 motion_index;
    SwingState swing;
    SwingSector swing_sector;
    u8 punch_active, punch_struck;
    u32 punch_start;
    f32 last_position[3];
    u8 attack_held;
    u8 spell_released;
    u32 death_time;  // 0 alive
    const Image *punch_image;
    const Image *blood_image;
    u8 effect_images_loaded;
    Missile missiles[MISSILE_SLOTS];
    ItemDesc missile_ammo[MISSILE_SLOTS];
    BloodSplash blood[BLOOD_SLOTS];
    StuckArrow stuck_arrows[STUCK_ARROWS_MAX];
    u32 stuck_count;
    u8 player_attacked;
    i32 talk_request;  // -1 none
};

// ---- monsters.cpp: the population
// The one mapping from a kind's raw fields to what they mean.
void creature_stats_from(const CreatureKind *kind, CreatureStats *out);
// table null: no monsters ever ("no creature tables" was told at start-up).
void monsters_load_tables(MonsterSystem *ms, const CreatureTable *table, u8 enabled);
// Level entry: resets the level's part, finds the spawn flats, reads the
// navigation graph and, with spawn, spawns (or, with monsters off, lays
// the spawn points' items out as loot). A level restored from a kept
// snapshot passes spawn 0: its monsters come from monsters_restore alone.
// Returns whether floor items were made.
bool monsters_level_start(MonsterSystem *ms, const MonsterContext *ctx, const LevelsTxtEntry *entry, Arena *arena,
                          bool spawn);
// Rebuilds a kept level's monsters; whether floor items were made.
bool monsters_restore(MonsterSystem *ms, const MonsterContext *ctx, const KeptMonster *records, u32 count);
// The live monsters as kept records; remap[i] = the kept index of monster
// i or -1 (remap has count entries). Heap array, null when there are none
// or out of memory (*ok false then).
KeptMonster *monsters_keep(const MonsterSystem *ms, const LevelFile *level, i32 *remap, u32 *count, bool *ok);
// The id a kept level or a saved game knows live monster i by: its spawn
// point's flat id (a level-file id), else SPAWN_NO_KIND + i.
u32 monsters_kept_id(const MonsterSystem *ms, const LevelFile *level, u32 i);
void monsters_summon(MonsterSystem *ms, const MonsterContext *ctx, u32 kind, const f32 centre[3], u32 count);
// A spawn point for a summons, chosen at random among those 128 to 512 units
// from the player with no living monster within 42; -1 when none fits.
i32 monsters_summon_place(const MonsterSystem *ms, const f32 player[3], RngState *rng);
Monster *monster_create(MonsterSystem *ms, u32 kind, const f32 position[3], const CollisionWorld *world);
void monster_set_state(MonsterSystem *ms, i32 index, MonsterAiState state);
void monsters_load_kind_images(MonsterSystem *ms, ResourceManager *resources, u32 kind);
// The image index a monster shows seen from the camera, and whether it is
// mirrored; -1 when it has nothing to show.
i32 monster_image_index(const MonsterSystem *ms, const Monster *m, const f32 camera[3], u8 *mirrored);
Status monsters_build_sprites(MonsterSystem *ms, const f32 camera[3], u32 now);
// The sound position of a monster owner; 0 when it is not a live monster.
u8 monsters_owner_position(const MonsterSystem *ms, u32 owner, f32 out[3]);
void monsters_free(MonsterSystem *ms);
// Places items from a level object's (or flat's) loot specs on the floor at
// the ground under position; how many were made.
i32 monsters_place_loot(const MonsterContext *ctx, const Kv6Chunk *raw, const f32 position[3]);
// The ground under a point: a line from above to 2000 below, 4 above the hit.
f32 monsters_ground_y(const CollisionWorld *world, const f32 point[3], f32 above);

// ---- monster_ai.cpp: the AI
struct MonsterAiInput {
    const CollisionWorld *collision;
    const NavGraph *nav;  // null without a graph
    i32 stage;
    i32 sight;
    f32 player[3];
    f32 player_eye[3];
    i32 player_yaw;  // 2048ths
    u8 player_dead;
    RngState *rng;
    u32 now;
    const SpellRecord *spells;
    u32 player_flags;
    u8 player_peaceful;
    u8 water;
    f32 water_level;
};

void monsters_ai_step(MonsterSystem *ms, const MonsterAiInput *in, u32 dt, CombatEvents *events);
i32 monster_nearest_node(const NavGraph *nav, const CollisionWorld *world, const f32 point[3]);
bool monster_find_path(MonsterSystem *ms, const NavGraph *nav, Monster *m, i32 from, i32 to);
// 1 arrived, 2 still walking, 0 stuck.
i32 monster_walk_step(MonsterSystem *ms, const MonsterAiInput *in, Monster *m, u32 dt, bool direct);
// Returns 1 when the monster died.
i32 monster_damage(MonsterSystem *ms, i32 index, const MonsterAiInput *in, i32 damage, i32 force,
                   const f32 source[3], i32 player_health_max, CombatEvents *events);
void monster_set_anim(MonsterSystem *ms, Monster *m, u32 now, MonsterAnim anim);
// A monster's payment for a spell cast with the delivery it chose: when its
// points cover the cost at that delivery it pays twice the cost and casts
// (true); else it pays the cost and casts nothing. Its points never go
// below zero.
bool monster_spell_pay(i32 *spell_points, const SpellRecord *spell, i32 skill, i32 delivery);
void monster_attacker(const MonsterSystem *ms, const Monster *m, Combatant *out);
// The direction from one point to another in 2048ths (0 along +z).
i32 angle_toward(f32 dx, f32 dz);
// Angle difference a - b folded into -1024..1023.
i32 angle_diff(i32 a, i32 b);

// ---- combat.cpp: the player's side and the frame's pass
void combat_swing_motion_add(MonsterSystem *ms, f32 dx, f32 dy);
void combat_player_attacker(const MonsterContext *ctx, Combatant *out, i32 *weapon_kind, i32 *skill);
void combat_switch_weapon(MonsterSystem *ms, const MonsterContext *ctx);
void combat_action_release(MonsterSystem *ms, const MonsterContext *ctx);
bool combat_monster_in_reach(const MonsterContext *ctx, const f32 position[3]);
bool combat_probe_ahead(const MonsterContext *ctx);
// The weapon and arrows to draw on top of the view: model kinds (0..14 the
// weapon kinds, 15 the arrow) with placements; returns how many (at most
// 18); *weapon_count the entries of the weapon in hand.
u32 combat_weapon_pose(MonsterSystem *ms, const MonsterContext *ctx, ObjectPlacement *placements, i32 *kinds,
                       u32 *weapon_count);
// The death video follows a death after DEATH_VIDEO_DELAY_MS: the combat's
// own death time (0 alive), or any death time the caller keeps.
bool combat_death_timer(const MonsterSystem *ms, u32 now);
bool combat_death_delay_over(u32 death_time, u32 now);
// The frame's pass: returns whether items were dropped to the floor.
bool combat_frame(MonsterSystem *ms, const MonsterContext *ctx, bool attack_held, u32 dt);
void combat_run_events(MonsterSystem *ms, const MonsterContext *ctx, CombatEvents *events, bool *dropped);
// Before the level is kept (left, or saved): a dying monster leaves its items and
// loot at once (its death would otherwise end unseen and they would be
// lost), and the arrows stuck in a living one become items it holds, so the
// kept monster still carries them. True when something reached the floor.
bool combat_leave_level(MonsterSystem *ms, const MonsterContext *ctx);
void combat_run_messages(MonsterSystem *ms, const MonsterContext *ctx, const CombatMessages *messages);

// ---- combat_spells.cpp: where spells and active effects join combat, over
// the effects module's own records
void combat_effects_update(MonsterSystem *ms, const MonsterContext *ctx, u32 dt, CombatMessages *messages,
                    CombatEvents *events);
// 1 when the spell was cast or waits for its release.
int combat_effect_cast_player(MonsterSystem *ms, const MonsterContext *ctx, const SpellRecord *spell,
                        CombatMessages *messages, CombatEvents *events);
// Whether a waiting missile spell was released.
bool combat_effect_release_ranged(MonsterSystem *ms, const MonsterContext *ctx, CombatMessages *messages,
                           CombatEvents *events);
// The pain, deaths and blood the cast causes join events (a list being
// run: they are run after the cast).
void combat_effect_monster_cast(MonsterSystem *ms, const MonsterContext *ctx, i32 monster, i32 spell, i32 element,
                         i32 delivery, CombatMessages *messages, CombatEvents *events);
// Whether a spell is pending release, and its delivery (1 touch).
bool combat_effects_pending(const MonsterContext *ctx, i32 *delivery);
// The waiting touch spell onto a monster.
void combat_effect_release_touch(MonsterSystem *ms, const MonsterContext *ctx, i32 monster, CombatMessages *messages,
                                 CombatEvents *events);
// A spell on the player that nobody paid for (an item's or a script's).
void combat_effect_cast_on_player(MonsterSystem *ms, const MonsterContext *ctx, const SpellRecord *spell,
                                  CombatMessages *messages, CombatEvents *events);
