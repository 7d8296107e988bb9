// The game's sound: numbered effects from the bank "GAMEDATA/VANTH.SND",
// centred or placed in the level with volume and pan from the listener,
// voices that follow their owner while they play, ambient sounds rolled at
// the level's ambient nodes, and the level's music. Everything read for a
// level lives in the record's arenas and goes when the level is left; the
// voices themselves belong to the audio device. Main thread only.
#pragma once

#include "audio/device.h"
#include "audio/wav.h"
#include "core/arena.h"
#include "fs/vfs.h"
#include "gamedata/kva.h"
#include "gamedata/levels_txt.h"
#include "gamedata/navgraph.h"

constexpr u32 SOUND_CACHE_SIZE = 64;
constexpr u32 SOUND_TRACKED_MAX = 32;
constexpr u32 SOUND_AMBIENT_COUNT = 32;
constexpr i64 SOUND_HEARING_RANGE = 768;
constexpr i64 SOUND_WIDE_HEARING_RANGE = 1024;
constexpr u32 SOUND_OWNER_MONSTER = 0x1000000;  // | monster index
constexpr u32 SOUND_OWNER_THING = 0x2000000;    // | controlled level thing index

// The sound numbers the ambient roll picks from.
extern const u16 SOUND_AMBIENT_TABLE[SOUND_AMBIENT_COUNT];

// Writes the owner's current position and returns 1, or returns 0 when the
// owner is gone (the position is then left as it was).
typedef u8 (*SoundOwnerFn)(void *user, u32 owner, f32 position[3]);

struct SoundCacheEntry {
    u32 sound_id;
    u8 ok;         // decoded without error
    WavSound wav;  // points into the cache arena
};

struct TrackedVoice {
    VoiceHandle handle;
    u32 owner;  // 0: the sound stays where it started
    f32 x, y, z;
};

constexpr u32 SOUND_MUSIC_TRACK_BITS = 128;

struct SoundSystem {
    AudioDevice *device;  // null: running silent, every operation does nothing
    Vfs *vfs;
    KvaArchive *bank;  // null when the bank cannot be opened
    u8 music_enabled;
    u8 fixed_ambience;
    f32 music_volume;    // gain of the level music
    f32 effects_volume;  // factor of every effect's volume
    u8 wide_range;       // the player's acute hearing, copied in before each update
    SoundOwnerFn owner_cb;
    void *owner_user;
    Arena arena;  // the level's: music bytes, ambient nodes and sounds
    NavGraph ambient_nodes;
    u8 ambient_on;
    WavSound ambient_wavs[SOUND_AMBIENT_COUNT];
    u8 ambient_state[SOUND_AMBIENT_COUNT];  // 0 not tried, 1 ready, 2 failed
    u32 rng;
    f64 ambient_time;  // seconds towards the next ambient roll
    SoundCacheEntry cache[SOUND_CACHE_SIZE];
    u32 cache_count;
    TrackedVoice tracked[SOUND_TRACKED_MAX];  // oldest first
    u32 tracked_count;
    // The bank entries decoded into the cache. Emptied whenever the cache
    // starts over, so a level that uses more distinct sounds than the cache
    // holds keeps at most one cache's worth of them in memory.
    Arena cache_arena;
    // Track numbers whose file failed to play, one bit each: a damaged track
    // is reported once, not again on each entry into a level that asks for it.
    u64 music_refused[SOUND_MUSIC_TRACK_BITS / 64];
};

// The listener is a position (x, y, z, y growing downward) and a yaw in
// radians: the camera's.
void sound_init(SoundSystem *ss, AudioDevice *device, Vfs *vfs);
void sound_shutdown(SoundSystem *ss);
// Forgets everything level-bound and stops the music; voices still playing
// end by themselves.
void sound_leave_level(SoundSystem *ss);
// As leaving, then the entry's music and ambient nodes (entry may be null).
void sound_enter_level(SoundSystem *ss, const LevelsTxtEntry *entry);
// Plays effect sound_id; without a position it is centred at the effects
// volume, else placed relative to the listener and tracked (following the
// owner when owner is not 0). 0 when nothing plays.
VoiceHandle sound_play(SoundSystem *ss, u32 sound_id, u32 owner, const f32 *position, const f32 *listener,
                       f32 listener_yaw);
// Once per frame in play: moves and re-levels the tracked voices and rolls
// the ambient sounds.
void sound_update(SoundSystem *ss, const f32 *listener, f32 listener_yaw, f64 dt);
// The options' two settings, 0..127 each; the playing music follows at once.
void sound_set_volumes(SoundSystem *ss, i32 music, i32 effects);

// The parts of the placement, offered for tests.
// Octagonal distance with the height difference weighted in; coordinates
// saturate at plus or minus 1e9 and NaN counts as 0.
i64 sound_distance(const f32 *listener, const f32 *point);
i64 sound_range(u8 wide);
// Yaw in radians to 2048ths of a turn, 0..2047 (0 for a non-finite yaw).
i32 sound_yaw_units(f32 yaw);
// 1 (left) .. 64 (centre) .. 127 (right); yaw in 2048ths.
i32 sound_pan(const f32 *listener, i32 yaw, const f32 *point);
// Whether a new sound at point is heard within range, and at what volume
// (0..1) and pan (-1..1).
u8 sound_volume_pan(const f32 *listener, i32 yaw, const f32 *point, i64 range, f32 *volume, f32 *pan);
// The same for a voice already playing: centred up close, silent only past
// the range.
u8 sound_tracked_volume_pan(const f32 *listener, i32 yaw, const f32 *point, i64 range, f32 *volume, f32 *pan);
