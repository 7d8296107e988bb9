/*
 * Tests sound effects, ambient sounds and level music, first as plain placement arithmetic and
 * then through a whole SoundSystem on SDL's dummy audio driver. Where a test writes its own files,
 * it does so before the Vfs is mounted; SDL, the device and sound_init follow, and the sound
 * system is shut down before the device it plays on. The tests read the shared state directly: the
 * cache, the tracked list, the random generator, and the device's voices and music stream.
 * Captured messages and warnings are checked as well. The last tests use the demo installation and
 * damaged copies of its title track.
 */
#include "audio/sound.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "audio/music.h"
#include "kva_writer.h"
#include "navgraph_writer.h"
#include "support/capture.h"
#include "support/ogg_damage.h"
#include "support/temp_dir.h"
#include "wav_writer.h"

static const f32 INF = std::numeric_limits<f32>::infinity();
static const f32 NaN = std::numeric_limits<f32>::quiet_NaN();

// Plane distance is a + b - min / 2, so 300 and 400 give 700 - 150 = 550. The height joins by
// another rule: the larger of height and plane distance plus a quarter of the smaller, 400 + 100 /
// 4 = 425, whichever of them leads. Coordinates are held to 1e9 either way, so the huge case is
// 2e9 + 2e9 - 1e9 = 3e9, more than a 32-bit int can hold.
TEST(SoundPlacement, DistanceIsAnOctagonWithTheHeightWeightedIn)
{
    struct Case {
        const char *what;
        f32 listener[3];
        f32 point[3];
        i64 expected;
    } cases[] = {
        {"same place", {5, 5, 5}, {5, 5, 5}, 0},
        {"along x", {0, 0, 0}, {100, 0, 0}, 100},
        {"diagonal: a + b - min / 2", {0, 0, 0}, {300, 0, 400}, 550},
        {"height below the plane distance adds a quarter", {0, 0, 0}, {400, 100, 0}, 425},
        {"height above it takes the lead", {0, 0, 0}, {100, -400, 0}, 425},
        {"fractions are truncated first", {0.9f, 0, 0}, {-99.9f, 0, 0}, 99},
        // 64-bit sums: saturated coordinates 2e9 apart on both axes.
        {"huge coordinates", {-3e9f, 0, -3e9f}, {3e9f, 0, 3e9f}, 3000000000},
        {"infinite point is far, not wrapped", {0, 0, 0}, {INF, 0, 0}, 1000000000},
        {"NaN coordinates count as 0", {NaN, 0, 0}, {200, 0, 0}, 200},
        {"infinite heights cancel to NaN, then 0", {0, INF, 0}, {10, INF, 0}, 10},
    };
    for (const Case &c : cases) EXPECT_EQ(sound_distance(c.listener, c.point), c.expected) << c.what;
    EXPECT_EQ(sound_range(0), 768);
    EXPECT_EQ(sound_range(1), 1024);
}

// The listener stands away from the origin, so a pan taken from the point alone, not from the
// difference, would fail. The centre is 64 and the far side 127; an eighth of a turn covers half
// of the 63 steps between them, 31, and gives 95. Yaw counts 2048 units to a turn, so 512 turns
// the listener to face +x.
TEST(SoundPlacement, PanFollowsTheDirectionFromTheListenersYaw)
{
    const f32 at[3] = {1000, 0, 1000};
    struct Case {
        const char *what;
        f32 point[3];
        i32 yaw;
        i32 expected;
    } cases[] = {
        {"at the listener", {1000, 50, 1000}, 0, 64},
        {"straight ahead along +z", {1000, 0, 1300}, 0, 64},
        {"straight behind", {1000, 0, 700}, 0, 64},
        {"+x at yaw 0: a quarter turn one way", {1300, 0, 1000}, 0, 127},
        // 3.14 in place of pi puts -x one step short of the far left.
        {"-x at yaw 0: the other way", {700, 0, 1000}, 0, 2},
        {"+x after turning a quarter towards it", {1300, 0, 1000}, 512, 64},
        {"+x after turning half a turn", {1300, 0, 1000}, 1024, 1},
        {"an eighth off: half way", {1300, 0, 1300}, 0, 95},
        {"NaN point is centred", {NaN, 0, 1000}, 0, 64},
        {"infinite point never reaches acos", {INF, 0, 0}, 0, 64},
    };
    for (const Case &c : cases) EXPECT_EQ(sound_pan(at, c.yaw, c.point), c.expected) << c.what;
    EXPECT_EQ(sound_yaw_units(0), 0);
    EXPECT_EQ(sound_yaw_units(3.14159265f / 2), 512);
    // A negative angle wraps into the positive turn: 2048 - 512 = 1536.
    EXPECT_EQ(sound_yaw_units(-3.14159265f / 2), 1536);
    EXPECT_EQ(sound_yaw_units(NaN), 0);
    EXPECT_EQ(sound_yaw_units(INF), 0);
    // Far too large for an integer to hold, so only the range of the result is fixed, not its
    // value.
    i32 far_yaw = sound_yaw_units(3e30f);
    EXPECT_GE(far_yaw, 0);
    EXPECT_LE(far_yaw, 2047);
}

// Volume is 127 minus the whole part of distance * 127 / range, over 127: at 400 of 768 that is
// 127 - 66 = 61, or 0.48. At 24 it is still full, where the formula would give 124 / 127. At
// exactly the range a new sound is refused, while a tracked voice lives on at volume 0 and is
// given up only past it.
TEST(SoundPlacement, NewAndTrackedSoundsFadeWithDistance)
{
    const f32 at[3] = {0, 0, 0};
    struct Case {
        const char *what;
        f32 x;
        i64 range;
        u8 new_audible;
        f32 new_volume;
        u8 tracked_audible;
        f32 tracked_volume;
    } cases[] = {
        {"distance 24", 24, 768, 1, 1.0f, 1, 1.0f},
        {"distance 25", 25, 768, 1, (127 - 25 * 127 / 768) / 127.0f, 1, (127 - 25 * 127 / 768) / 127.0f},
        {"distance 400", 400, 768, 1, (127 - 400 * 127 / 768) / 127.0f, 1, (127 - 400 * 127 / 768) / 127.0f},
        {"exactly at the range", 768, 768, 0, 0, 1, 0},
        {"past the range", 769, 768, 0, 0, 0, 0},
        {"wide range", 700, 1024, 1, (127 - 700 * 127 / 1024) / 127.0f, 1, (127 - 700 * 127 / 1024) / 127.0f},
        {"a range of 0 acts as 1", 0, 0, 1, 1.0f, 1, 1.0f},
    };
    for (const Case &c : cases) {
        f32 point[3] = {c.x, 0, 0};
        f32 volume, pan;
        // The volume is compared even where the call reports the sound as inaudible, so it has to
        // be written on that path too.
        EXPECT_EQ(sound_volume_pan(at, 0, point, c.range, &volume, &pan), c.new_audible) << c.what;
        EXPECT_FLOAT_EQ(volume, c.new_volume) << c.what;
        EXPECT_EQ(sound_tracked_volume_pan(at, 0, point, c.range, &volume, &pan), c.tracked_audible) << c.what;
        EXPECT_FLOAT_EQ(volume, c.tracked_volume) << c.what;
    }
    // Up close a tracked voice is centred without looking at the direction;
    // a new sound is panned.
    f32 side[3] = {20, 0, 0};
    f32 volume, pan;
    sound_tracked_volume_pan(at, 0, side, 768, &volume, &pan);
    EXPECT_EQ(pan, 0.0f);
    sound_volume_pan(at, 0, side, 768, &volume, &pan);
    EXPECT_EQ(pan, 1.0f);
}

// Mono, 16 bits, 22050 Hz: 8000 frames last a little over a third of a second.
static std::vector<u8> effect_wav(u32 frames, f64 frequency)
{
    std::vector<i16> pcm = wav_tone(22050, frames, frequency, 8000);
    return wav_write({16, 1, 22050}, pcm.data(), pcm.size() * 2);
}

// Fields not given stay zero through the empty initialiser, and snprintf cuts a long name to the
// field and still ends it with a zero byte.
static LevelsTxtEntry level_entry(const char *file, const char *kind, const char *navgraph)
{
    LevelsTxtEntry e{};
    snprintf(e.file, sizeof e.file, "%s", file);
    snprintf(e.kind, sizeof e.kind, "%s", kind);
    snprintf(e.navgraph, sizeof e.navgraph, "%s", navgraph);
    return e;
}

// The parent folders are made first, and making them again is no error, so a file can also be
// overwritten this way.
static void put_file(const std::string &path, const std::vector<u8> &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Adds up what the blocks can hold, not what is in use, so the figure measures the memory the
// arena keeps.
static u64 arena_bytes(const Arena *arena)
{
    u64 total = 0;
    for (const ArenaBlock *b = arena->head; b; b = b->next) total += b->capacity;
    return total;
}

// A small installation: a sound bank (numbers 1..150, the ambient table's
// numbers, one broken entry), two music tracks and an ambient-node file, on
// the dummy audio driver with the device paused so no voice ever finishes.
class SoundSystemTest : public ::testing::Test {
protected:
    TempDir dir;
    Vfs vfs;
    AudioDevice *dev = nullptr;
    SoundSystem ss;
    // More than twice the 64 entries of the cache, so cycling through the bank keeps forcing it to
    // start over.
    static constexpr u32 BANK_SOUNDS = 150;

    void SetUp() override
    {
        std::vector<KvaWriterEntry> bank;
        // Each number gets its own pitch, 201 Hz for 1 up to 350 Hz for 150, and every third entry
        // sets the writer's last flag, so the bank mixes both kinds.
        for (u16 n = 1; n <= BANK_SOUNDS; n++) bank.push_back({"", n, effect_wav(8000, 200 + n), n % 3 == 0});
        // Table numbers up to 150 are in the bank already and would become duplicates.
        for (u16 n : SOUND_AMBIENT_TABLE)
            if (n > BANK_SOUNDS) bank.push_back({"", n, effect_wav(500, 300), false});
        bank.push_back({"", 999, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'}, false});
        put_file(dir.file("GAMEDATA/VANTH.SND"), kva_write(0x200, bank));
        std::vector<u8> ogg;
        std::vector<i16> pcm = wav_tone(22050, 2000, 440, 8000);
        ASSERT_TRUE(wav_encode_ogg(wav_write({16, 1, 22050}, pcm.data(), pcm.size() * 2), dir.path, 7, &ogg));
        put_file(dir.file("MUSIC/Track02.ogg"), ogg);
        put_file(dir.file("MUSIC/Track05.ogg"), {'n', 'o', 'p', 'e'});
        std::vector<DemoNavNode> nodes;
        // On the x axis at 100, 200 and 300, so for a listener at the origin a node's index gives
        // its distance: 100 * (index + 1).
        for (f32 x : {100.0f, 200.0f, 300.0f}) nodes.push_back({x, 0, 0, 0, 0, 0, {}});
        put_file(dir.file("GAMEDATA/AMB.NAV"), navgraph_write(nodes));

        // The files have to be on disk by now, since mounting lists the folders.
        vfs_init(&vfs);
        ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK);
        // SDL picks its audio driver during SDL_Init, so the variable has to be set before that.
        setenv("SDL_AUDIO_DRIVER", "dummy", 1);
        ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
        ASSERT_EQ(audio_open_device(&dev), STATUS_OK);
        audio_set_paused(dev, 1);
        sound_init(&ss, dev, &vfs);
        ASSERT_NE(ss.bank, nullptr);
    }
    // The sound system goes first because it was given the device and the Vfs; SDL_Quit comes
    // last, once the device is closed.
    void TearDown() override
    {
        sound_shutdown(&ss);
        audio_close_device(dev);
        vfs_free(&vfs);
        SDL_Quit();
    }
    // The low byte of a handle is the voice's slot plus one, so a low byte of 1 is voices[0]. A
    // handle of 0 means no voice and has no slot, so it must not be passed. The upper bits are not
    // compared: an old handle shows whatever the slot holds now.
    AudioVoice *voice(VoiceHandle h) { return &dev->voices[(h & 0xFF) - 1]; }
};

// A sound without a position plays centred at effects_volume and is not tracked. One with a
// position is scaled by distance as well, 0.5 * 61 / 127 = 0.24 at 400, and joins the tracked
// list.
TEST_F(SoundSystemTest, CentredAndPlacedSounds)
{
    const f32 listener[3] = {0, 0, 0};
    ss.effects_volume = 0.5f;
    VoiceHandle centred = sound_play(&ss, 7, 0, nullptr, nullptr, 0);
    ASSERT_NE(centred, 0u);
    EXPECT_FLOAT_EQ(voice(centred)->volume, 0.5f);
    EXPECT_EQ(voice(centred)->pan, 0.0f);
    EXPECT_EQ(voice(centred)->frame_count, 8000u);
    EXPECT_EQ(ss.tracked_count, 0u);

    const f32 right[3] = {400, 0, 0};
    VoiceHandle placed = sound_play(&ss, 7, 0, right, listener, 0);
    ASSERT_NE(placed, 0u);
    EXPECT_FLOAT_EQ(voice(placed)->volume, 0.5f * (127 - 400 * 127 / 768) / 127.0f);
    // A voice's pan is (pan - 64) / 63, so 127 becomes 1 and 1 becomes -1.
    EXPECT_FLOAT_EQ(voice(placed)->pan, 1.0f);
    EXPECT_EQ(ss.cache_count, 1u) << "decoded once, served from the cache";
    ASSERT_EQ(ss.tracked_count, 1u);
    EXPECT_EQ(ss.tracked[0].handle, placed);

    // Turned half a turn the same sound is on the other side.
    VoiceHandle behind = sound_play(&ss, 7, 0, right, listener, 3.14159265f);
    EXPECT_FLOAT_EQ(voice(behind)->pan, -1.0f);

    // The wide range softens the fall-off but never lets a sound start at
    // 768 or beyond.
    ss.wide_range = 1;
    // At 700 the normal range would leave 127 - 115 = 12 of 127; the wide one leaves 127 - 86 =
    // 41.
    const f32 far[3] = {700, 0, 0};
    VoiceHandle wide = sound_play(&ss, 8, 0, far, listener, 0);
    ASSERT_NE(wide, 0u);
    EXPECT_FLOAT_EQ(voice(wide)->volume, 0.5f * (127 - 700 * 127 / 1024) / 127.0f);
    const f32 too_far[3] = {768, 0, 0};
    EXPECT_EQ(sound_play(&ss, 8, 0, too_far, listener, 0), 0u);
    // The infinite x and z put this point far out of range, and the NaN height must not spoil the
    // comparison and let it through.
    const f32 broken[3] = {INF, NaN, -INF};
    EXPECT_EQ(sound_play(&ss, 8, 0, broken, listener, 0), 0u);
}

// Each sound is asked for twice. The first failure takes a cache entry with ok at 0 and the second
// request is answered from it, so the count rises by one and a warning comes once. Leaving the
// level clears the entries, failures included.
TEST_F(SoundSystemTest, FailuresAreRememberedForTheLevel)
{
    struct Case {
        const char *what;
        u32 id;
        const char *warning;  // a damaged sound is named once; a missing one is no fault
    } cases[] = {{"above 0xFFFF", 0x10000, ""},
                 {"not in the bank", 4000, ""},
                 {"not a WAV", 999, "[warn] VANTH.SND: sound 999: malformed data\n"}};
    for (const Case &c : cases) {
        u32 before = ss.cache_count;
        std::string err = capture_stderr([&] {
            EXPECT_EQ(sound_play(&ss, c.id, 0, nullptr, nullptr, 0), 0u) << c.what;
            EXPECT_EQ(sound_play(&ss, c.id, 0, nullptr, nullptr, 0), 0u) << c.what;
        });
        EXPECT_EQ(err, c.warning) << c.what;
        EXPECT_EQ(ss.cache_count, before + 1) << c.what << ": tried again";
        // Compared as the full number: 0x10000 cut to 16 bits would read 0.
        EXPECT_EQ(ss.cache[before].sound_id, c.id) << c.what;
        EXPECT_EQ(ss.cache[before].ok, 0) << c.what;
    }
    sound_leave_level(&ss);
    EXPECT_EQ(ss.cache_count, 0u);
}

// The 65th distinct sound starts the cache over, and the bytes of the
// forgotten entries go with it, so a level that cycles through many sounds
// holds at most one cache's worth of them.
TEST_F(SoundSystemTest, TheCacheStartsOverAndStaysBounded)
{
    for (u32 n = 1; n <= 64; n++) sound_play(&ss, n, 0, nullptr, nullptr, 0);
    EXPECT_EQ(ss.cache_count, 64u);
    // Measured with the cache full and both arenas added together, so growth cannot hide by moving
    // from one to the other.
    u64 full = arena_bytes(&ss.cache_arena) + arena_bytes(&ss.arena);
    sound_play(&ss, 65, 0, nullptr, nullptr, 0);
    EXPECT_EQ(ss.cache_count, 1u);
    EXPECT_EQ(ss.cache[0].sound_id, 65u);
    EXPECT_EQ(ss.cache[0].ok, 1);
    // Sound 30 was among the first 64, so a second entry shows that nothing of the old cache is
    // found any more.
    sound_play(&ss, 30, 0, nullptr, nullptr, 0);
    EXPECT_EQ(ss.cache_count, 2u) << "a forgotten sound is decoded again";
    EXPECT_EQ(ss.cache[1].sound_id, 30u);

    // 900 plays at 64 to a cache make about fourteen fresh starts. If forgotten entries kept their
    // bytes, each start would add another cacheful, while the limit allows a single block of
    // slack.
    for (u32 round = 0; round < 6; round++)
        for (u32 n = 1; n <= BANK_SOUNDS; n++) sound_play(&ss, n, 0, nullptr, nullptr, 0);
    EXPECT_LE(arena_bytes(&ss.cache_arena) + arena_bytes(&ss.arena), full + ARENA_DEFAULT_BLOCK_SIZE);
}

// Reports where an owner is now. It knows one owner, monster 3, and reads the place from the array
// behind user, so the test moves the monster by writing to that array. For any other owner it
// returns 0 and leaves position alone.
static u8 follow_cb(void *user, u32 owner, f32 position[3])
{
    const f32 *where = (const f32 *)user;
    if (owner != (SOUND_OWNER_MONSTER | 3)) return 0;
    memcpy(position, where, 3 * sizeof(f32));
    return 1;
}

// sound_update takes an owned sound's place from owner_cb and works out volume and pan afresh; the
// sound of owner 0 keeps the spot it started at. effects_volume is still 1 here, so the voices
// carry the bare fall-off: at 500 that is 127 - 82 = 45 of 127.
TEST_F(SoundSystemTest, TrackedVoicesFollowTheirOwnersAndStopOutOfRange)
{
    const f32 listener[3] = {0, 0, 0};
    f32 monster[3] = {0, 0, 300};
    ss.owner_cb = follow_cb;
    ss.owner_user = monster;
    VoiceHandle follows = sound_play(&ss, 5, SOUND_OWNER_MONSTER | 3, monster, listener, 0);
    const f32 fixed_spot[3] = {-200, 0, 0};
    VoiceHandle stays = sound_play(&ss, 6, 0, fixed_spot, listener, 0);
    ASSERT_NE(follows, 0u);
    ASSERT_NE(stays, 0u);
    EXPECT_FLOAT_EQ(voice(follows)->pan, 0.0f);

    monster[0] = 500;
    monster[2] = 0;
    sound_update(&ss, listener, 0, 0.01);
    ASSERT_EQ(ss.tracked_count, 2u);
    EXPECT_EQ(ss.tracked[0].x, 500.0f);
    EXPECT_FLOAT_EQ(voice(follows)->volume, (127 - 500 * 127 / 768) / 127.0f);
    EXPECT_FLOAT_EQ(voice(follows)->pan, 1.0f);
    // Pan 2, not 1, on the far left: the step lost to 3.14, as in the placement table.
    EXPECT_FLOAT_EQ(voice(stays)->pan, (2 - 64) / 63.0f);

    // Walked out of range: the voice is stopped and forgotten.
    monster[0] = 800;
    sound_update(&ss, listener, 0, 0.01);
    EXPECT_EQ(audio_voice_is_playing(dev, follows), 0);
    ASSERT_EQ(ss.tracked_count, 1u);
    EXPECT_EQ(ss.tracked[0].handle, stays);

    // A voice stopped elsewhere drops out of the list.
    audio_voice_stop(dev, stays);
    sound_update(&ss, listener, 0, 0.01);
    EXPECT_EQ(ss.tracked_count, 0u);

    // The 33rd placed sound pushes the oldest out of tracking; it plays on.
    std::vector<VoiceHandle> handles;
    // One more than the list holds, so once the first is pushed out tracked[0] is the second
    // handle and the last slot holds the newest.
    for (u32 i = 0; i < SOUND_TRACKED_MAX + 1; i++) handles.push_back(sound_play(&ss, 9, 0, fixed_spot, listener, 0));
    ASSERT_EQ(ss.tracked_count, SOUND_TRACKED_MAX);
    EXPECT_EQ(ss.tracked[0].handle, handles[1]);
    EXPECT_EQ(ss.tracked[SOUND_TRACKED_MAX - 1].handle, handles[SOUND_TRACKED_MAX]);
    EXPECT_EQ(audio_voice_is_playing(dev, handles[0]), 1);
}

// Repeats the sound system's generator step, so the tests can foresee its rolls. The result is
// bits 16 to 30 of the state, 0 to 32767; a roll of at most 200 lets a sound through, about one in
// 163.
static u32 lcg(u32 *state)
{
    *state = *state * 1103515245u + 12345u;
    return (*state >> 16) & 0x7FFF;
}

// A seed whose next roll lets an ambient sound through.
static u32 seed_that_rolls()
{
    for (u32 seed = 1;; seed++) {
        // Rolled on a copy, because the caller needs the state before the roll.
        u32 s = seed;
        if (lcg(&s) <= 200) return seed;
    }
}

TEST_F(SoundSystemTest, AmbientSoundsAtTheLevelsNodes)
{
    LevelsTxtEntry entry = level_entry("lx.kv6", "N", "AMB.NAV");
    testing::internal::CaptureStdout();
    sound_enter_level(&ss, &entry);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a level of track section 0 has no music";
    ASSERT_EQ(ss.ambient_on, 1);
    ASSERT_EQ(ss.ambient_nodes.node_count, 3u);
    const f32 listener[3] = {0, 0, 0};

    // All three nodes lie within 64..600: without the fixed choice the
    // index is the count itself, which is past the last node.
    ss.rng = seed_that_rolls();
    sound_update(&ss, listener, 0, 0.05);
    EXPECT_EQ(ss.tracked_count, 0u);

    // With it, the node is picked among the near ones and the sound from
    // the table; both come from the generator's next steps.
    ss.fixed_ambience = 1;
    u32 seed = seed_that_rolls();
    // Draws in the order the update makes them: the roll, the node, then the table index, which
    // the mask keeps within 0 to 31. A change to that order in the sound system changes what is
    // expected here.
    u32 s = seed;
    lcg(&s);
    u32 node = lcg(&s) % 3;
    u32 t = lcg(&s) & 31;
    ss.rng = seed;
    // Drops any time carried over from the update above, so this one starts from a known point.
    ss.ambient_time = 0;
    testing::internal::CaptureStdout();
    sound_update(&ss, listener, 0, 0.05);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ss.tracked_count, 1u);
    f32 x = 100.0f * (node + 1);
    EXPECT_EQ(ss.tracked[0].x, x);
    EXPECT_EQ(ss.tracked[0].owner, 0u);
    // The integer division comes first, as in the fall-off: at node 1, x is 200, 200 * 127 / 768
    // is 33, and 94 / 127 prints as 0.74.
    f32 volume = (127 - (i64)x * 127 / 768) / 127.0f;
    char expected[128];
    snprintf(expected, sizeof expected, "ambient: sound %u at node %u, volume %.2f, pan %+.2f\n",
             SOUND_AMBIENT_TABLE[t], node, volume, 1.0f);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(ss.ambient_state[t], 1);
    EXPECT_FLOAT_EQ(voice(ss.tracked[0].handle)->volume, volume);

    // A whole second at once runs four steps and drops the rest.
    u32 quiet = 1;
    for (;; quiet++) {
        u32 q = quiet;
        bool any = false;
        for (int i = 0; i < 4; i++) any |= lcg(&q) <= 200;
        if (!any) break;
    }
    ss.rng = quiet;
    u32 after = quiet;
    for (int i = 0; i < 4; i++) lcg(&after);
    sound_update(&ss, listener, 0, 1.0);
    // The states match only if exactly four numbers were drawn; the 0.0 then shows that the rest
    // of the second is not owed to the next update.
    EXPECT_EQ(ss.rng, after);
    EXPECT_EQ(ss.ambient_time, 0.0);
}

// The cases share one sound system, so entering a level also has to end what the one before it
// began: the second case finds no music although the first left some playing. The track asked for
// is the section plus one, as 1 gives track 2 and 8 gives track 9.
TEST_F(SoundSystemTest, LevelMusicByTrackSection)
{
    struct Case {
        const char *what;
        LevelsTxtEntry entry;
        std::string out;
        bool playing;
        const char *warning;
    } cases[] = {
        {"section 1 plays track 2", level_entry("l1.kv6", "N", ""), "music: MUSIC/Track02.ogg\n", true, ""},
        {"section 8 asks for a track the folder lacks", level_entry("l7.kv6", "N", ""),
         "music: none (the level asks for CD track 9, which the disc does not have)\n", false, ""},
        {"section 0 has none", level_entry("lq.kv6", "N", ""), "", false, ""},
        {"a track that is not Vorbis", level_entry("w1.kv6", "Y", ""), "", false,
         "[warn] MUSIC/Track05.ogg: malformed data\n"},
        {"a missing node file", level_entry("lq.kv6", "N", "NONE.NAV"), "", false,
         "[warn] GAMEDATA/NONE.NAV: not found: no ambient sounds\n"},
        {"a node name that leaves GAMEDATA", level_entry("lq.kv6", "N", "../AMB.NAV"), "", false,
         "[warn] GAMEDATA/../AMB.NAV: invalid argument: no ambient sounds\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        sound_enter_level(&ss, &c.entry);
        // A track the folder lacks is reported on stdout as a plain fact, a damaged one on stderr
        // as a warning.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning) << c.what;
        EXPECT_EQ(dev->music_stream != nullptr, c.playing) << c.what;
        // No case here has a usable node file, so ambient sounds stay off even where the level's
        // music plays.
        EXPECT_EQ(ss.ambient_on, 0) << c.what;
    }
    // With music off, the same entry that played track 2 prints nothing and leaves no stream.
    ss.music_enabled = 0;
    LevelsTxtEntry first = level_entry("l1.kv6", "N", "");
    testing::internal::CaptureStdout();
    sound_enter_level(&ss, &first);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(dev->music_stream, nullptr);

    // The options' volume reaches the playing music.
    ss.music_enabled = 1;
    testing::internal::CaptureStdout();
    sound_enter_level(&ss, &first);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(dev->music_stream, nullptr);
    // 0.8 is the music volume sound_init starts with.
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(dev->music_stream), 0.8f);
    // Both values run up to 127, music first: 127 becomes a gain of 1 and 64 about 0.504.
    sound_set_volumes(&ss, 127, 64);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(dev->music_stream), 1.0f);
    EXPECT_FLOAT_EQ(ss.effects_volume, 64 / 127.0f);
    sound_leave_level(&ss);
    EXPECT_EQ(dev->music_stream, nullptr);
}

// A null device is accepted: the volumes and music_enabled still get their defaults, and the calls
// for sounds, levels and updates return without output or cache entries.
TEST(SoundSystemSilent, WithoutADeviceNothingPlays)
{
    TempDir dir;
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK);
    SoundSystem ss;
    testing::internal::CaptureStderr();
    sound_init(&ss, nullptr, &vfs);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the bank is not even looked for";
    EXPECT_EQ(ss.music_enabled, 1);
    EXPECT_FLOAT_EQ(ss.music_volume, 0.8f);
    EXPECT_FLOAT_EQ(ss.effects_volume, 1.0f);
    const f32 here[3] = {0, 0, 0};
    EXPECT_EQ(sound_play(&ss, 1, 0, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(sound_play(&ss, 1, 0, here, here, 0), 0u);
    LevelsTxtEntry entry = level_entry("l1.kv6", "N", "");
    testing::internal::CaptureStdout();
    sound_enter_level(&ss, &entry);
    sound_update(&ss, here, 0, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ss.cache_count, 0u);
    sound_shutdown(&ss);
    vfs_free(&vfs);
}

// A device without a bank still gives a working system: one warning from sound_init, a null bank,
// and plays that return 0.
TEST(SoundSystemSilent, AMissingBankIsOneWarning)
{
    TempDir dir;
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK);
    setenv("SDL_AUDIO_DRIVER", "dummy", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    AudioDevice *dev = nullptr;
    ASSERT_EQ(audio_open_device(&dev), STATUS_OK);
    SoundSystem ss;
    testing::internal::CaptureStderr();
    sound_init(&ss, dev, &vfs);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warn] cannot open VANTH.SND: no sound effects\n");
    EXPECT_EQ(ss.bank, nullptr);
    EXPECT_EQ(sound_play(&ss, 1, 0, nullptr, nullptr, 0), 0u);
    sound_shutdown(&ss);
    // Shutdown drops its pointer and leaves closing the device to the caller.
    EXPECT_EQ(ss.device, nullptr);
    audio_close_device(dev);
    vfs_free(&vfs);
    SDL_Quit();
}

// The demo installation's sounds as the game finds them: every ambient
// number and the cries in the bank, the voice lines in WAVES.KVA, the title
// and first stage's music as Vorbis the device takes.
TEST(DemoSounds, TheDemoInstallationsSoundsPlay)
{
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
    setenv("SDL_AUDIO_DRIVER", "dummy", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    AudioDevice *dev = nullptr;
    ASSERT_EQ(audio_open_device(&dev), STATUS_OK);
    audio_set_paused(dev, 1);
    SoundSystem ss;
    sound_init(&ss, dev, &vfs);
    ASSERT_NE(ss.bank, nullptr);
    std::vector<u32> wanted(SOUND_AMBIENT_TABLE, SOUND_AMBIENT_TABLE + SOUND_AMBIENT_COUNT);
    for (u32 n : {404u, 414u, 418u, 421u, 422u, 423u, 424u, 432u}) wanted.push_back(n);
    for (u32 n : wanted) {
        VoiceHandle h = sound_play(&ss, n, 0, nullptr, nullptr, 0);
        EXPECT_NE(h, 0u) << "sound " << n;
        // Stopped at once, since on a paused device no voice would finish and each would keep its
        // slot.
        audio_voice_stop(dev, h);
    }

    KvaArchive *waves = nullptr;
    ASSERT_EQ(kva_open_path(&vfs, "WAVES.KVA", &waves), STATUS_OK);
    const KvaEntry *line = kva_find_name(waves, "WELCOME.WAV");
    ASSERT_NE(line, nullptr);
    // Holds the voice line and both tracks until the end; bytes and length describe only the
    // latest read.
    Arena arena;
    arena_init(&arena, ARENA_DEFAULT_BLOCK_SIZE);
    u8 *bytes = nullptr;
    u64 length = 0;
    ASSERT_EQ(kva_read(waves, line, &arena, &bytes, &length), STATUS_OK);
    WavSound wav;
    EXPECT_EQ(wav_parse(bytes, length, &wav), STATUS_OK);
    kva_close(waves);

    for (const char *track : {"MUSIC/Track02.ogg", "MUSIC/Track06.ogg"}) {
        ASSERT_EQ(vfs_read_all(&vfs, track, &arena, &bytes, &length), STATUS_OK) << track;
        EXPECT_EQ(audio_play_music(dev, bytes, length, 1, 1), STATUS_OK) << track;
        // The bytes belong to the arena, so the music is stopped before arena_free below.
        audio_stop_music(dev);
    }
    arena_free(&arena);
    sound_shutdown(&ss);
    audio_close_device(dev);
    vfs_free(&vfs);
    SDL_Quit();
}

// Every level the demo's LEVELS.TXT gives a navigation graph finds it, and
// walking in the first level's hall its ambient sounds come.
TEST(DemoSounds, TheDemoLevelsNameTheirGraphsAndAmbientSoundsPlay)
{
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
    Arena arena;
    arena_init(&arena, 0);
    u8 *text = nullptr;
    u64 length = 0;
    ASSERT_EQ(vfs_read_all(&vfs, "GAMEDATA/LEVELS.TXT", &arena, &text, &length), STATUS_OK);
    LevelsTxt levels;
    ASSERT_EQ(levels_txt_parse((const char *)text, length, &arena, &levels), STATUS_OK);
    setenv("SDL_AUDIO_DRIVER", "dummy", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    AudioDevice *dev = nullptr;
    ASSERT_EQ(audio_open_device(&dev), STATUS_OK);
    audio_set_paused(dev, 1);
    SoundSystem ss;
    sound_init(&ss, dev, &vfs);
    u32 with_graph = 0;
    // Points into levels, so levels and the arena it was parsed with have to outlive it.
    const LevelsTxtEntry *first = nullptr;
    for (u32 i = 0; i < levels.count; i++) {
        const LevelsTxtEntry *e = &levels.entries[i];
        if (strcmp(e->file, "l1.kv6") == 0) first = e;
        // An empty name means the level has no graph.
        if (!e->navgraph[0]) continue;
        with_graph++;
        // Levels are entered one after another without leaving, so each has to replace the graph
        // of the one before.
        sound_enter_level(&ss, e);
        EXPECT_EQ(ss.ambient_on, 1) << e->file;
        EXPECT_GT(ss.ambient_nodes.node_count, 0u) << e->file;
    }
    EXPECT_GE(with_graph, 1u);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->navgraph[0]) << "the first level names no graph";
    // The loop leaves its last level active, so the first has to be entered again.
    sound_enter_level(&ss, first);
    const f32 hall[3] = {256, 0, 192};  // the hall's first corner
    u32 heard = 0;
    for (int step = 0; step < 60 * 20 && heard == 0; step++) {  // up to a minute of frames
        sound_update(&ss, hall, 0, 0.05);
        // Nothing else is placed here, so a tracked voice can only be an ambient one. 1200 steps
        // of 0.05 make up the minute.
        heard = ss.tracked_count;
    }
    EXPECT_GT(heard, 0u) << "no ambient sound in a minute";
    sound_shutdown(&ss);
    audio_close_device(dev);
    SDL_Quit();
    arena_free(&arena);
    vfs_free(&vfs);
}

// Music as looping music is fed: taken off the paused device and pulled at
// the file's own rate, so each pull runs the music callback here, past the
// end of the file and through its rewinds. The frames pulled.
static u64 pull_music(AudioDevice *dev, int rate, u64 frames)
{
    SDL_UnbindAudioStream(dev->music_stream);
    // Asking for the stream's own rate and channel count keeps resampling out, so frames pulled
    // match frames decoded. The null in the next call leaves the input side as it is.
    SDL_AudioSpec spec{SDL_AUDIO_S16LE, (int)dev->music_channels, rate};
    SDL_SetAudioStreamFormat(dev->music_stream, nullptr, &spec);
    std::vector<i16> chunk(8192 * dev->music_channels);
    u64 got = 0;
    while (got < frames) {
        // The result is in bytes: 4096 from a stereo stream are 1024 frames. Whole chunks are
        // asked for, so the total can pass the goal by up to 8191 frames.
        int n = SDL_GetAudioStreamData(dev->music_stream, chunk.data(), (int)(chunk.size() * 2));
        // Zero or an error ends the pull early, and the caller sees it as too few frames.
        if (n <= 0) break;
        got += (u64)n / 2 / dev->music_channels;
    }
    return got;
}

// Hundreds of single-byte changes across the demo title track's headers and
// first audio pages, each page checksum made right again so the damage
// reaches the decoder. Each file is the level's music in turn: it plays and
// goes on playing through two rewinds, or it is refused with exactly one
// warning that names it, and is not tried again when the level is entered
// again. None takes the program down, whatever the system's decoder makes
// of it.
TEST(DemoSounds, DamagedTracksPlayThroughTheirLoopsOrAreOneWarning)
{
    std::string bytes = read_file(std::string(VM_DEMO_DIR) + "/MUSIC/Track06.ogg");
    const std::vector<u8> whole(bytes.begin(), bytes.end());
    // The headers and the first two audio pages, so each pass is short.
    const std::vector<u8> track = ogg_first_pages(whole, 4);
    ASSERT_GT(track.size(), ogg_setup_header(track) + 4000);
    // Frames in one undamaged pass, counted with the decoder alone; it sets how much is pulled
    // from each track later.
    u64 pass = 0;
    {
        MusicDecoder *dec = nullptr;
        ASSERT_EQ(music_open(track.data(), track.size(), &dec), STATUS_OK);
        i16 buffer[MUSIC_READ_FRAMES * MUSIC_MAX_CHANNELS];
        for (u32 n; (n = music_read(dec, buffer, MUSIC_READ_FRAMES)) > 0;) pass += n;
        music_close(dec);
    }
    ASSERT_GT(pass, 22050u);

    TempDir dir;
    const std::string path = dir.file("MUSIC/Track02.ogg");
    put_file(path, track);  // before the mount, which lists the folders
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK);
    setenv("SDL_AUDIO_DRIVER", "dummy", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    AudioDevice *dev = nullptr;
    ASSERT_EQ(audio_open_device(&dev), STATUS_OK);
    audio_set_paused(dev, 1);
    SoundSystem ss;
    capture_stderr([&] { sound_init(&ss, dev, &vfs); });  // no bank here: one warning, not counted
    const LevelsTxtEntry entry = level_entry("l1.kv6", "N", "");
    // Only the start of the warning is fixed, as the reason after it depends on the damage.
    const std::string warning = "[warn] MUSIC/Track02.ogg: ";

    struct Change {
        u64 at;
        u8 mask;
    };
    // Placed by hand at the front, so one change is known to hit a codebook; the loop recognises
    // it by its address in this list.
    std::vector<Change> changes = {{ogg_setup_header(track) + 17, 0x01}};  // the first codebook
    // A fixed start gives the same 300 changes on each run.
    u32 rng = 12345;
    for (int i = 0; i < 300; i++) {
        rng = rng * 1103515245 + 12345;
        // The low bits of such a generator repeat in short cycles, so they are shifted out.
        u64 at = (rng >> 8) % track.size();
        rng = rng * 1103515245 + 12345;
        // The mask is 1 to 255, never 0, which would leave the byte as it was.
        changes.push_back({at, (u8)(1 + (rng >> 16) % 255)});
    }
    u32 played = 0, refused = 0;
    bool codebook_refused = false;
    for (const Change &c : changes) {
        SCOPED_TRACE(testing::Message() << "byte " << c.at << " ^ " << (int)c.mask);
        std::vector<u8> ogg = track;
        ogg[c.at] ^= c.mask;
        ogg_fix_page_crcs(&ogg);
        // Overwrites the file the mount has already listed, under the same name; entering the
        // level reads it anew.
        put_file(path, ogg);
        // The files share one track number, so without this the first refusal would keep the later
        // ones from being tried.
        ss.music_refused[0] = ss.music_refused[1] = 0;  // each file is a new track
        testing::internal::CaptureStdout();
        std::string err = capture_stderr([&] { sound_enter_level(&ss, &entry); });
        std::string out = testing::internal::GetCapturedStdout();
        if (dev->music_stream == nullptr) {
            refused++;
            codebook_refused |= &c == &changes[0];
            // rfind at position 0 asks whether the text starts with the prefix; the newline check
            // that follows makes sure it is a single line.
            EXPECT_EQ(err.rfind(warning, 0), 0u) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
            EXPECT_EQ(out, "");
            err = capture_stderr([&] { sound_enter_level(&ss, &entry); });
            EXPECT_EQ(err, "") << "a refused track is tried again";
            continue;
        }
        played++;
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, "music: MUSIC/Track02.ogg\n");
        // Two passes of the undamaged stretch and some: at least two rewinds.
        const u64 frames = 2 * pass + 8192;
        // The damage may have changed the rate in the header, so it is read from the stream, not
        // assumed.
        SDL_AudioSpec source;
        ASSERT_TRUE(SDL_GetAudioStreamFormat(dev->music_stream, &source, nullptr));
        EXPECT_GE(pull_music(dev, source.freq, frames), frames);
        // Reaching the end has to rewind the track, not finish the music.
        EXPECT_EQ(dev->music_finished, 0);
    }
    // The set holds both kinds, the damaged codebook among those refused.
    EXPECT_TRUE(codebook_refused);
    // Of 301 changes each outcome needs more than 50, so a decoder that took or refused nearly
    // everything would not pass.
    EXPECT_GT(played, 50u);
    EXPECT_GT(refused, 50u);
    sound_shutdown(&ss);
    audio_close_device(dev);
    vfs_free(&vfs);
    SDL_Quit();
}
