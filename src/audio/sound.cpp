/*
 * Plays a level's effects, ambient sounds and music, and works out volume and pan from the
 * listener's position and yaw. sound_init comes first; sound_enter_level drops the last level's
 * state, then loads music and ambient nodes. sound_play takes effects from the bank through a
 * small cache, and sounds with a position go on a tracked list that sound_update follows each
 * call, before it runs the ambient steps. The level arena holds music, nodes and ambient sounds
 * until the level is forgotten, while the cache arena may be emptied earlier.
 */
#include "audio/sound.h"

#include <SDL3/SDL_timer.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/log.h"

// Sound numbers in the bank. ambient_step indexes this with a five-bit roll, so it needs all 32
// entries; ambient_wavs and ambient_state use the same index.
const u16 SOUND_AMBIENT_TABLE[SOUND_AMBIENT_COUNT] = {
    1,   2,   3,   4,   5,   28,  29,  30,  31,  48,  50,  100, 217, 329, 330, 331,
    332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343, 344, 346, 347, 348,
};

static constexpr f64 AMBIENT_STEP_SECONDS = 0.05;
static constexpr u32 AMBIENT_MAX_STEPS = 4;
// The test lets rolls 0 to 200 through, 201 of 32768. At 20 steps a second that is about one pass
// in 8 seconds.
static constexpr u32 AMBIENT_ROLL_CHANCE = 200;  // of 32768
static constexpr i64 AMBIENT_NEAREST = 64;
static constexpr i64 AMBIENT_FARTHEST = 600;
// Differences of two such coordinates and their sums fit easily in an i64.
static constexpr i64 COORDINATE_LIMIT = 1000000000;
static constexpr i64 FULL_VOLUME_DISTANCE = 24;
static constexpr u32 MUSIC_SECTION_NONE = 0xFFFFFFFF;

// A coordinate as an integer: truncated, saturated, NaN as 0, so nothing
// from a broken position reaches an undefined conversion.
static i64 coordinate(f64 v)
{
    if (v != v) return 0;
    if (v <= (f64)-COORDINATE_LIMIT) return -COORDINATE_LIMIT;
    if (v >= (f64)COORDINATE_LIMIT) return COORDINATE_LIMIT;
    return (i64)v;
}

// An estimate without a square root: the longer side plus half the shorter in the plane, then the
// longer of that and the height plus a quarter of the other. Offsets of 30 and 40 with height 20
// give 40 + 15 = 55, then 55 + 5 = 60; the true length is about 54.
i64 sound_distance(const f32 *listener, const f32 *point)
{
    i64 dx = coordinate(listener[0]) - coordinate(point[0]);
    i64 dz = coordinate(listener[2]) - coordinate(point[2]);
    // The height is subtracted first and truncated after, unlike the other two axes: 2.1 against
    // 1.9 counts as 0 here but as 1 there.
    i64 dy = coordinate((f32)(listener[1] - point[1]));
    i64 a = dx < 0 ? -dx : dx;
    i64 b = dz < 0 ? -dz : dz;
    i64 h = a + b - (a < b ? a : b) / 2;
    i64 v = dy < 0 ? -dy : dy;
    return v < h ? h + v / 4 : v + h / 4;
}

i64 sound_range(u8 wide)
{
    i64 base = wide ? SOUND_WIDE_HEARING_RANGE : SOUND_HEARING_RANGE;
    return base * 127 / 127;
}

i32 sound_yaw_units(f32 yaw)
{
    if (!std::isfinite(yaw)) return 0;
    f64 turns = (f64)yaw;
    // Far outside one turn the product would not fit a long; whole turns
    // do not change the direction.
    if (std::fabs(turns) > 1e6) turns = std::fmod(turns, 6.2831855);
    // A turn is 2048 units and the mask brings negative angles into range: a quarter turn is 512,
    // and minus a quarter is -512 & 0x7FF = 1536.
    return (i32)(std::lround(turns * 2048.0 / 6.2831855) & 0x7FF);
}

// Gives 1 to 127 with 64 as the centre. The bearing of the point is measured from the +z axis in
// 2048ths of a turn, the yaw is taken off, and the rest is folded into a side and an amount. With
// yaw 0 and a point straight along +x, g, f, e and k are all 512 and the result is 64 + 63 = 127;
// with yaw 512 the same point gives 64.
i32 sound_pan(const f32 *listener, i32 yaw, const f32 *point)
{
    // In doubles so a far but finite point cannot square to infinity.
    f64 ex = (f64)point[0] - (f64)listener[0];
    f64 ez = (f64)point[2] - (f64)listener[2];
    f64 c = std::sqrt(ex * ex + ez * ez);
    // A point on the listener has no direction and would divide by zero below, so it is central.
    if (!(c > 0) || !std::isfinite(c)) return 64;
    f64 cosine = ez / c;
    // Rounding can push the quotient just past 1, where acos returns NaN.
    if (cosine > 1) cosine = 1;
    if (cosine < -1) cosine = -1;
    i32 g = (i32)(std::acos(cosine) * 1024.0 / 3.14);
    // acos cannot tell the two sides apart, so the sign of ex does: ~g & 0x7FF is 2047 - g, the
    // mirrored bearing.
    i32 f = ex > 0 ? (g & 0x7FF) : (~g & 0x7FF);
    i32 e = f - yaw;
    i32 side;
    // The difference can span nearly a full turn either way; these cases take the shorter way
    // round and keep its side.
    if (e >= 1025) {
        e = 2048 - e;
        side = -1;
    } else if (e > 0) {
        side = 1;
    } else if (e < -1024) {
        e += 2048;
        side = 1;
    } else {
        e = -e;
        side = -1;
    }
    i32 k = e <= 512 ? e : 1024 - e;  // a sound behind is as central as one ahead
    return 64 + side * (k * 63 / 512);
}

u8 sound_volume_pan(const f32 *listener, i32 yaw, const f32 *point, i64 range, f32 *volume, f32 *pan)
{
    *volume = 0;
    *pan = 0;
    if (range <= 0) range = 1;
    i64 d = sound_distance(listener, point);
    // At or beyond the range nothing is heard. Below it v is at most 126, so a sound that passes
    // has a volume of at least 1/127.
    if (d >= range) return 0;
    *pan = (f32)(sound_pan(listener, yaw, point) - 64) / 63.0f;
    if (d < 25) {
        *volume = 1.0f;
    } else {
        // With range 1000 and distance 500, v is 63 and the volume is 64/127, about 0.5.
        i64 v = d * 127 / range;
        *volume = (f32)(127 - v) / 127.0f;
    }
    return 1;
}

// The version for voices already playing: a return of 0 tells sound_update to stop the voice.
// Within FULL_VOLUME_DISTANCE the pan stays central, so a source at the listener's feet does not
// jump from side to side.
u8 sound_tracked_volume_pan(const f32 *listener, i32 yaw, const f32 *point, i64 range, f32 *volume, f32 *pan)
{
    *volume = 0;
    *pan = 0;
    if (range <= 0) range = 1;
    i64 d = sound_distance(listener, point);
    if (d <= FULL_VOLUME_DISTANCE) {
        *volume = 1.0f;
        return 1;
    }
    // A voice exactly at the range is kept: v is 127 and the volume 0, so it plays on in silence
    // and can come back.
    if (d > range) return 0;
    *pan = (f32)(sound_pan(listener, yaw, point) - 64) / 63.0f;
    i64 v = d * 127 / range;
    *volume = (f32)(127 - v) / 127.0f;
    return 1;
}

static void forget_level(SoundSystem *ss)
{
    audio_stop_music(ss->device);  // before the arena: the decoder reads the music in place
    arena_free(&ss->arena);
    arena_init(&ss->arena, ARENA_DEFAULT_BLOCK_SIZE);
    // Cached sounds point into this arena, so cache_count must return to 0 along with it.
    arena_free(&ss->cache_arena);
    arena_init(&ss->cache_arena, ARENA_DEFAULT_BLOCK_SIZE);
    ss->ambient_on = 0;
    ss->ambient_nodes = NavGraph{};
    memset(ss->ambient_wavs, 0, sizeof ss->ambient_wavs);
    memset(ss->ambient_state, 0, sizeof ss->ambient_state);
    ss->ambient_time = 0;
    ss->cache_count = 0;
    // Voices still playing are not stopped. The device has its own copy of their samples, and they
    // run out at their last volume and pan.
    ss->tracked_count = 0;
}

void sound_init(SoundSystem *ss, AudioDevice *device, Vfs *vfs)
{
    *ss = SoundSystem{};
    ss->device = device;
    ss->vfs = vfs;
    ss->music_enabled = 1;
    ss->music_volume = 0.8f;
    ss->effects_volume = 1.0f;
    ss->rng = (u32)SDL_GetTicksNS();
    arena_init(&ss->arena, ARENA_DEFAULT_BLOCK_SIZE);
    arena_init(&ss->cache_arena, ARENA_DEFAULT_BLOCK_SIZE);
    // The arenas are set up even with no device, so forget_level and sound_shutdown have something
    // valid to free.
    if (device == nullptr) return;
    if (kva_open_path(vfs, "GAMEDATA/VANTH.SND", &ss->bank) != STATUS_OK) {
        ss->bank = nullptr;
        log_message(LOG_WARN, "cannot open VANTH.SND: no sound effects");
    }
}

void sound_shutdown(SoundSystem *ss)
{
    // This stops the music through the device, so sound_shutdown must run before
    // audio_close_device frees that record.
    forget_level(ss);
    kva_close(ss->bank);
    arena_free(&ss->arena);
    arena_free(&ss->cache_arena);
    *ss = SoundSystem{};
}

void sound_leave_level(SoundSystem *ss)
{
    forget_level(ss);
}

// A bank entry read and parsed into the given arena.
static bool read_bank_sound(SoundSystem *ss, u32 sound_id, Arena *arena, WavSound *wav)
{
    *wav = WavSound{};
    // Bank numbers are 16 bits wide; a larger id would be cut by the cast and name another sound.
    if (ss->bank == nullptr || sound_id > 0xFFFF) return false;
    const KvaEntry *entry = kva_find_number(ss->bank, (u16)sound_id);
    if (entry == nullptr) return false;
    u8 *bytes = nullptr;
    u64 length = 0;
    Status st = kva_read(ss->bank, entry, arena, &bytes, &length);
    // The parsed sound points into the bytes just read, so it lasts only as long as the arena it
    // was given.
    if (st == STATUS_OK) st = wav_parse(bytes, length, wav);
    if (st != STATUS_OK) {
        // Said once: the cache remembers the failure for the level.
        log_message(LOG_WARN, "VANTH.SND: sound %u: %s", sound_id, status_text(st));
        *wav = WavSound{};
        return false;
    }
    return true;
}

static VoiceHandle play_wav(SoundSystem *ss, const WavSound *wav, f32 volume, f32 pan)
{
    // The clamp keeps the cast from going negative. Such a rate is still above AUDIO_MAX_RATE, so
    // the device refuses it.
    SampleFormat format{wav->bits, wav->channels, (i32)(wav->rate > INT_MAX ? INT_MAX : wav->rate)};
    return audio_play_sample(ss->device, wav->data, wav->byte_length, &format, volume, pan, 0);
}

static void track(SoundSystem *ss, VoiceHandle handle, u32 owner, const f32 *position)
{
    // When the list is full the oldest voice leaves it: it plays to its end but no longer follows
    // its source.
    if (ss->tracked_count == SOUND_TRACKED_MAX) {
        memmove(&ss->tracked[0], &ss->tracked[1], sizeof(TrackedVoice) * (SOUND_TRACKED_MAX - 1));
        ss->tracked_count--;
    }
    ss->tracked[ss->tracked_count++] = {handle, owner, position[0], position[1], position[2]};
}

VoiceHandle sound_play(SoundSystem *ss, u32 sound_id, u32 owner, const f32 *position, const f32 *listener,
                       f32 listener_yaw)
{
    if (ss->device == nullptr) return 0;
    const WavSound *wav = nullptr;
    for (u32 i = 0; i < ss->cache_count; i++) {
        if (ss->cache[i].sound_id != sound_id) continue;
        if (!ss->cache[i].ok) return 0;  // failed once on this level: not retried
        wav = &ss->cache[i].wav;
        break;
    }
    if (wav == nullptr) {
        // Voices that are already playing are not disturbed, since the device copied their
        // samples.
        if (ss->cache_count == SOUND_CACHE_SIZE) {
            // Start the cache over; the forgotten entries' bytes go with it.
            arena_free(&ss->cache_arena);
            arena_init(&ss->cache_arena, ARENA_DEFAULT_BLOCK_SIZE);
            ss->cache_count = 0;
        }
        SoundCacheEntry *entry = &ss->cache[ss->cache_count++];
        *entry = SoundCacheEntry{};
        entry->sound_id = sound_id;
        // ok is still 0 here, so a failed read leaves an entry that turns later requests away.
        if (!read_bank_sound(ss, sound_id, &ss->cache_arena, &entry->wav)) return 0;
        entry->ok = 1;
        wav = &entry->wav;
    }

    // A sound with no position plays centred at the effects volume and is not tracked, so
    // sound_update leaves it alone.
    if (position == nullptr) return play_wav(ss, wav, ss->effects_volume, 0);
    if (listener == nullptr) return 0;
    // The start test ignores wide_range, which only sets the fall-off and how far a tracked voice
    // may drift.
    if (sound_distance(listener, position) >= SOUND_HEARING_RANGE) return 0;
    f32 volume, pan;
    if (!sound_volume_pan(listener, sound_yaw_units(listener_yaw), position, sound_range(ss->wide_range), &volume,
                          &pan))
        return 0;
    VoiceHandle handle = play_wav(ss, wav, volume * ss->effects_volume, pan);
    if (handle == 0) return 0;
    track(ss, handle, owner, position);
    return handle;
}

static u32 rng_step(SoundSystem *ss)
{
    ss->rng = ss->rng * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so bits 16 to 30 are used, giving 0 to
    // 32767.
    return (ss->rng >> 16) & 0x7FFF;
}

static void ambient_step(SoundSystem *ss, const f32 *listener, i32 yaw)
{
    u32 roll = rng_step(ss);
    const NavGraph *g = &ss->ambient_nodes;
    if (roll > AMBIENT_ROLL_CHANCE || g->node_count == 0) return;
    u32 near_count = 0;
    for (u32 i = 0; i < g->node_count; i++) {
        f32 p[3] = {g->nodes[i].x, g->nodes[i].y, g->nodes[i].z};
        i64 d = sound_distance(listener, p);
        if (d >= AMBIENT_NEAREST && d <= AMBIENT_FARTHEST) near_count++;
    }
    if (near_count == 0) return;
    u32 node;
    if (ss->fixed_ambience) {
        u32 pick = rng_step(ss) % near_count;
        node = 0;
        for (u32 i = 0; i < g->node_count; i++) {
            f32 p[3] = {g->nodes[i].x, g->nodes[i].y, g->nodes[i].z};
            i64 d = sound_distance(listener, p);
            if (d < AMBIENT_NEAREST || d > AMBIENT_FARTHEST) continue;
            // pick is below near_count and the distances have not changed since the count, so a
            // node is found. A pick of 2 passes two nearby nodes and takes the third.
            if (pick-- == 0) {
                node = i;
                break;
            }
        }
    } else {
        // The count of nearby nodes taken as a node index, as the game did.
        node = near_count;
        // When all nodes are nearby the count equals node_count, one past the last index.
        if (node == g->node_count) return;
    }
    u32 t = rng_step(ss) & 31;
    // State 0 is untried, 1 loaded and 2 failed. It is set to 2 before the read, so a failure
    // sticks for the level. The level arena is used because these sounds must outlive a cache
    // reset.
    if (ss->ambient_state[t] == 0) {
        ss->ambient_state[t] = 2;
        if (ss->bank != nullptr && read_bank_sound(ss, SOUND_AMBIENT_TABLE[t], &ss->arena, &ss->ambient_wavs[t]))
            ss->ambient_state[t] = 1;
    }
    if (ss->ambient_state[t] != 1) return;
    f32 p[3] = {g->nodes[node].x, g->nodes[node].y, g->nodes[node].z};
    // A node taken by count need not be a nearby one, so its own distance is tested.
    if (sound_distance(listener, p) >= SOUND_HEARING_RANGE) return;
    f32 volume, pan;
    if (!sound_volume_pan(listener, yaw, p, sound_range(ss->wide_range), &volume, &pan)) return;
    VoiceHandle handle = play_wav(ss, &ss->ambient_wavs[t], volume * ss->effects_volume, pan);
    if (handle == 0) return;
    // Owner 0 marks a fixed place: sound_update does not ask owner_cb about it.
    track(ss, handle, 0, p);
    printf("ambient: sound %u at node %u, volume %.2f, pan %+.2f\n", (unsigned)SOUND_AMBIENT_TABLE[t], node,
           volume, pan);
    fflush(stdout);
}

void sound_update(SoundSystem *ss, const f32 *listener, f32 listener_yaw, f64 dt)
{
    if (ss->device == nullptr || listener == nullptr) return;
    i32 yaw = sound_yaw_units(listener_yaw);
    i64 range = sound_range(ss->wide_range);
    // The list is compacted in place; kept never passes i, so no unread entry is overwritten.
    u32 kept = 0;
    for (u32 i = 0; i < ss->tracked_count; i++) {
        TrackedVoice tv = ss->tracked[i];
        if (!audio_voice_is_playing(ss->device, tv.handle)) continue;
        if (tv.owner != 0 && ss->owner_cb != nullptr) {
            // The callback starts from the last known position, so if it writes nothing the voice
            // stays where it was.
            f32 p[3] = {tv.x, tv.y, tv.z};
            ss->owner_cb(ss->owner_user, tv.owner, p);
            tv.x = p[0];
            tv.y = p[1];
            tv.z = p[2];
        }
        f32 p[3] = {tv.x, tv.y, tv.z};
        f32 volume, pan;
        if (sound_tracked_volume_pan(listener, yaw, p, range, &volume, &pan)) {
            audio_voice_set_volume_pan(ss->device, tv.handle, volume * ss->effects_volume, pan);
            ss->tracked[kept++] = tv;
        } else {
            audio_voice_stop(ss->device, tv.handle);
        }
    }
    ss->tracked_count = kept;

    if (!ss->ambient_on) return;
    // NaN fails dt == dt; once added, it would stay in ambient_time.
    if (dt == dt && dt > 0) ss->ambient_time += dt;
    for (u32 step = 0; step < AMBIENT_MAX_STEPS && ss->ambient_time >= AMBIENT_STEP_SECONDS; step++) {
        ss->ambient_time -= AMBIENT_STEP_SECONDS;
        ambient_step(ss, listener, yaw);
    }
    // A frame of 0.5 s runs four steps and drops the other 0.3 s, while one of 0.12 s runs two and
    // carries 0.02 s over.
    if (ss->ambient_time > AMBIENT_STEP_SECONDS) ss->ambient_time = 0;  // no backlog after a long frame
}

static void start_level_music(SoundSystem *ss, const LevelsTxtEntry *entry)
{
    u32 section = levels_txt_music_section(entry);
    if (section == 0 || section == MUSIC_SECTION_NONE || !ss->music_enabled) return;
    // Section 1 asks for Track02.ogg. The excluded MUSIC_SECTION_NONE would wrap to 0 here.
    u32 track = section + 1;
    bool known = track < SOUND_MUSIC_TRACK_BITS;
    // One bit per track in 64-bit words: track 70 is bit 6 of word 1.
    u64 bit = known ? 1ull << (track % 64) : 0;
    // forget_level does not clear these bits, so a refused file is not read and trial-decoded
    // again on later levels.
    if (known && (ss->music_refused[track / 64] & bit)) return;
    char name[64];
    snprintf(name, sizeof name, "MUSIC/Track%02u.ogg", track);
    u8 *bytes = nullptr;
    u64 length = 0;
    Status st = vfs_read_all(ss->vfs, name, &ss->arena, &bytes, &length);
    if (st == STATUS_NOT_FOUND) {
        printf("music: none (the level asks for CD track %u, which the disc does not have)\n", section + 1);
        fflush(stdout);
        return;
    }
    if (st == STATUS_OK) st = audio_play_music(ss->device, bytes, length, 1, ss->music_volume);
    if (st != STATUS_OK) {
        log_message(LOG_WARN, "%s: %s", name, status_text(st));
        if (known) ss->music_refused[track / 64] |= bit;
        return;
    }
    printf("music: %s\n", name);
    fflush(stdout);
}

static void load_ambient_nodes(SoundSystem *ss, const LevelsTxtEntry *entry)
{
    if (entry->navgraph[0] == 0) return;
    char path[128];
    Status st = navgraph_path(entry->navgraph, path, sizeof path);
    if (st != STATUS_OK) {
        // The failed call may have left no usable path, so one is built for the log line alone.
        snprintf(path, sizeof path, "GAMEDATA/%.63s", entry->navgraph);
        log_message(LOG_WARN, "%s: %s: no ambient sounds", path, status_text(st));
        return;
    }
    u8 *bytes = nullptr;
    u64 length = 0;
    st = vfs_read_all(ss->vfs, path, &ss->arena, &bytes, &length);
    if (st == STATUS_OK) st = navgraph_parse(bytes, length, &ss->arena, &ss->ambient_nodes);
    if (st != STATUS_OK) {
        ss->ambient_nodes = NavGraph{};
        log_message(LOG_WARN, "%s: %s: no ambient sounds", path, status_text(st));
        return;
    }
    // Set only once the graph has parsed, so ambient_step does not run on a level without one.
    ss->ambient_on = 1;
}

void sound_enter_level(SoundSystem *ss, const LevelsTxtEntry *entry)
{
    if (ss->device == nullptr) return;
    forget_level(ss);
    if (entry == nullptr) return;
    // Music and nodes load independently: a failure in one does not hold back the other.
    start_level_music(ss, entry);
    load_ambient_nodes(ss, entry);
}

void sound_set_volumes(SoundSystem *ss, i32 music, i32 effects)
{
    // Settings run to 127 for full volume, so 64 is about 0.5. Music changes at once, while
    // tracked effects follow at the next sound_update.
    ss->music_volume = (f32)music / 127.0f;
    ss->effects_volume = (f32)effects / 127.0f;
    audio_set_music_gain(ss->device, ss->music_volume);
}
