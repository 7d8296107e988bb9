/*
 * Exercises the audio device through its calls and checks its voice and music fields directly. The
 * fixture opens it on SDL's dummy driver, and the tests there that compare samples pause the
 * device first, so that pull() alone moves the data, on the test's own thread. The last two tests
 * open their own device: one searches what SDL's disk driver wrote for the expected samples, the
 * other starts and stops voices in a pseudo-random order while the audio thread runs. Inputs are
 * generated on the spot, and decode_all supplies the reference for music.
 */
#include "audio/device.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "audio/music.h"
#include "support/temp_dir.h"
#include "wav_writer.h"

static std::vector<u8> le_bytes(const std::vector<i16> &samples)
{
    std::vector<u8> out(samples.size() * 2);
    if (!samples.empty()) memcpy(out.data(), samples.data(), out.size());
    return out;
}

// Interleaves the same tone into every channel, each channel a little
// quieter than the one before so a channel mix-up shows.
static std::vector<i16> tone(u32 channels, u32 rate, u32 frames, f64 frequency, f64 amplitude)
{
    std::vector<i16> mono = wav_tone(rate, frames, frequency, amplitude);
    std::vector<i16> out(frames * channels);
    // A mono sample of 9000 becomes 9000, 4500, 3000 and so on across the channels.
    for (u32 i = 0; i < frames; i++)
        for (u32 c = 0; c < channels; c++) out[i * channels + c] = (i16)(mono[i] / (i16)(c + 1));
    return out;
}

static std::vector<u8> make_ogg(const TempDir &dir, u16 channels, u32 rate, u32 frames, f64 frequency)
{
    std::vector<i16> pcm = tone(channels, rate, frames, frequency, 12000);
    std::vector<u8> wav = wav_write({16, channels, rate}, pcm.data(), pcm.size() * 2);
    std::vector<u8> ogg;
    // A failed encode is recorded but does not end the test, since gtest's fatal asserts need a
    // function returning void. The result may then be empty.
    EXPECT_TRUE(wav_encode_ogg(wav, dir.path, channels * 1000 + frames, &ogg));
    return ogg;
}

// Everything the music decoder gives for the file, as the music voice asks
// for it (the decoder itself is checked against oggdec in music_test).
static std::vector<i16> decode_all(const std::vector<u8> &ogg, u32 channels)
{
    MusicDecoder *dec = nullptr;
    std::vector<i16> out;
    // A file that does not open gives an empty vector, so callers check the size before they trust
    // a comparison.
    if (music_open(ogg.data(), ogg.size(), &dec) != STATUS_OK) return out;
    EXPECT_EQ(music_channels(dec), channels);
    // Sized for the largest channel count, because music_read counts in frames and writes n *
    // channels samples.
    i16 buffer[MUSIC_READ_FRAMES * MUSIC_MAX_CHANNELS];
    u32 n;
    while ((n = music_read(dec, buffer, MUSIC_READ_FRAMES)) > 0) out.insert(out.end(), buffer, buffer + n * channels);
    music_close(dec);
    return out;
}

// Takes a stream off the device and pulls it at its own rate in 16-bit, so
// what the callback put comes out unchanged and nothing else consumes it.
static std::vector<i16> pull(SDL_AudioStream *stream, int channels, int rate, u64 frames)
{
    SDL_UnbindAudioStream(stream);
    SDL_AudioSpec spec{SDL_AUDIO_S16LE, channels, rate};
    // The null source format leaves the input side as the voice set it; only the output side
    // changes.
    SDL_SetAudioStreamFormat(stream, nullptr, &spec);
    std::vector<i16> got(frames * channels);
    // SDL runs the stream's get callback inside this call, on the calling thread. It returns
    // bytes, or -1 on failure, so the result shrinks to what really came: fewer samples than
    // asked, or none.
    int n = SDL_GetAudioStreamData(stream, got.data(), (int)(got.size() * 2));
    got.resize(n > 0 ? n / 2 : 0);
    return got;
}

// The low byte of a handle is the slot number plus one: low byte 3 means voices[2]. The handle
// must be a real one, because 0 would index before the array.
static SDL_AudioStream *stream_of(AudioDevice *dev, VoiceHandle h)
{
    return dev->voices[(h & 0xFF) - 1].stream;
}

// Runs f on another thread and fails (ending the process, since the thread
// cannot be stopped) when it has not returned within the time.
template <typename F>
static void within_seconds(int seconds, const char *what, F f)
{
    // The future of a packaged_task does not block when destroyed, unlike that of std::async, so
    // the wait below can time out and reach the exit.
    std::packaged_task<void()> task(f);
    std::future<void> done = task.get_future();
    std::thread t(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        fprintf(stderr, "%s did not return within %d s\n", what, seconds);
        fflush(stderr);
        _exit(1);
    }
    // A joinable std::thread that is destroyed ends the program, so the finished thread is joined
    // here.
    t.join();
}

class AudioDeviceTest : public ::testing::Test {
protected:
    AudioDevice *dev = nullptr;
    void SetUp() override
    {
        // SDL picks its driver during SDL_Init, so the variable must be set before it.
        setenv("SDL_AUDIO_DRIVER", "dummy", 1);
        ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
        ASSERT_EQ(audio_open_device(&dev), STATUS_OK);
    }
    void TearDown() override
    {
        // The device goes first, because its streams belong to the SDL audio subsystem that
        // SDL_Quit shuts down.
        audio_close_device(dev);
        SDL_Quit();
    }
};

TEST_F(AudioDeviceTest, SampleVoiceConvertsScalesPansAndSaturates)
{
    const f32 nan = std::nanf("");
    // Pan lowers the side it moves away from and leaves the other at full volume: 0.5 turns a left
    // sample of -3 into -1.5, cut to -1. An 8-bit byte b becomes (b - 128) * 256, so 0xFF gives
    // 127 * 256 = 32512 and 0x00 gives -32768.
    struct Case {
        const char *what;
        i32 bits;
        i32 channels;
        std::vector<u8> bytes;
        f32 volume;
        f32 pan;
        std::vector<i16> expected;  // stereo frames
    } cases[] = {
        {"mono centred", 16, 1, le_bytes({1000, -2000, 32767}), 1, 0, {1000, 1000, -2000, -2000, 32767, 32767}},
        {"pan 0.5 halves the left, truncating toward zero", 16, 2, le_bytes({1000, 1000, -3, -3}), 1, 0.5f,
         {500, 1000, -1, -3}},
        {"pan 2 acts as 1", 16, 2, le_bytes({1000, 2000}), 0.5f, 2, {0, 1000}},
        {"pan -1 silences the right", 16, 1, le_bytes({1000}), 1, -1, {1000, 0}},
        {"volume 2 doubles and saturates", 16, 1, le_bytes({20000, -20000, 100}), 2, 0,
         {32767, 32767, -32768, -32768, 200, 200}},
        {"unsigned 8-bit", 8, 1, {0x80, 0x00, 0xFF}, 1, 0, {0, 0, -32768, -32768, 32512, 32512}},
        {"8-bit stereo", 8, 2, {0x81, 0x7F}, 1, 0, {256, -256}},
        {"a trailing partial frame is dropped", 16, 2, {7, 0, 8, 0, 9, 0}, 1, 0, {7, 8}},
        {"a NaN volume is silence", 16, 1, le_bytes({1000}), nan, 0, {0, 0}},
    };
    SDL_PauseAudioDevice(dev->device_id);  // only pull() consumes
    for (const Case &c : cases) {
        SampleFormat format{c.bits, c.channels, 22050};
        VoiceHandle h = audio_play_sample(dev, c.bytes.data(), c.bytes.size(), &format, c.volume, c.pan, 0);
        ASSERT_NE(h, 0u) << c.what;
        EXPECT_EQ(audio_voice_is_playing(dev, h), 1) << c.what;
        // Asks for 16 frames more than expected, so surplus output would show up as a longer
        // result. Running past the end is also what makes the voice count as finished on the next
        // line.
        EXPECT_EQ(pull(stream_of(dev, h), 2, 22050, c.expected.size() / 2 + 16), c.expected) << c.what;
        EXPECT_EQ(audio_voice_is_playing(dev, h), 0) << c.what;
        audio_voice_stop(dev, h);
    }
}

// A plain int is enough: the device is paused and the stream unbound, so the callback runs on the
// thread that pulls.
static int g_largest_put;
static void SDLCALL record_put(void *, SDL_AudioStream *, int additional, int)
{
    // SDL reports the added amount in bytes, which is why the limit below is a frame count times
    // 4, the size of a 16-bit stereo frame.
    if (additional > g_largest_put) g_largest_put = additional;
}

TEST_F(AudioDeviceTest, LongAndLoopingSamplesAreFedInBoundedSteps)
{
    SDL_PauseAudioDevice(dev->device_id);
    std::vector<i16> ramp(2500);
    // Each value differs, from -16000 up to 2499 * 13 - 16000 = 16487, so a step that is skipped,
    // repeated or out of order cannot pass. The range also fits 16 bits without wrapping.
    for (u32 i = 0; i < ramp.size(); i++) ramp[i] = (i16)(i * 13 - 16000);
    std::vector<u8> bytes = le_bytes(ramp);
    SampleFormat mono{16, 1, 48000};

    VoiceHandle h = audio_play_sample(dev, bytes.data(), bytes.size(), &mono, 1, 0, 0);
    ASSERT_NE(h, 0u);
    g_largest_put = 0;
    // Set before the pull, so that the puts made while the data is drawn are measured.
    SDL_SetAudioStreamPutCallback(stream_of(dev, h), record_put, nullptr);
    std::vector<i16> got = pull(stream_of(dev, h), 2, 48000, 4000);
    // 4000 frames were asked for but the ramp has 2500, and mono goes to both sides: 2500 * 2 =
    // 5000 samples.
    ASSERT_EQ(got.size(), 5000u);
    for (u32 i = 0; i < ramp.size(); i++) {
        ASSERT_EQ(got[2 * i], ramp[i]) << i;
        ASSERT_EQ(got[2 * i + 1], ramp[i]) << i;
    }
    // Shows that the callback ran at all; without it the upper limit would hold trivially.
    EXPECT_GT(g_largest_put, 0);
    EXPECT_LE(g_largest_put, (int)(AUDIO_CALLBACK_FRAMES * 4));
    audio_voice_stop(dev, h);

    // A looping three-frame sample repeats for as long as it is pulled.
    std::vector<u8> three = le_bytes({100, -100, 300, -300, 500, -500});
    SampleFormat stereo{16, 2, 48000};
    h = audio_play_sample(dev, three.data(), three.size(), &stereo, 1, 0, 1);
    ASSERT_NE(h, 0u);
    got = pull(stream_of(dev, h), 2, 48000, 3000);
    ASSERT_EQ(got.size(), 6000u);
    // i % 6 walks the three stereo frames: i = 2 gives 1 * 200 + 100 = 300 and i = 5 gives 2 * 200
    // + 100 = 500, negated for the right side.
    for (u32 i = 0; i < got.size(); i++) ASSERT_EQ(got[i], (i16)((i % 6) / 2 * 200 + 100) * (i % 2 ? -1 : 1)) << i;
    EXPECT_EQ(audio_voice_is_playing(dev, h), 1);

    // A looping sample shorter than one frame has nothing to repeat: the
    // first call flushes instead of looping over nothing.
    u8 half_frame[2] = {1, 2};
    // Two bytes are half of a 4-byte stereo frame, so the frame count comes out as 0 even though
    // the length is not zero.
    VoiceHandle empty = audio_play_sample(dev, half_frame, 2, &stereo, 1, 0, 1);
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(dev->voices[(empty & 0xFF) - 1].frame_count, 0u);
    // Runs under a time limit because a callback that kept rewinding an empty sample would never
    // return and would hang the whole test run.
    within_seconds(5, "pulling an empty looping voice",
                   [&] { EXPECT_TRUE(pull(stream_of(dev, empty), 2, 48000, 100).empty()); });
}

TEST_F(AudioDeviceTest, StaleAndMalformedHandlesAreIgnored)
{
    SDL_PauseAudioDevice(dev->device_id);
    std::vector<u8> bytes = le_bytes(std::vector<i16>(100, 1000));
    SampleFormat format{16, 1, 22050};
    VoiceHandle first = audio_play_sample(dev, bytes.data(), bytes.size(), &format, 1, 0, 1);
    ASSERT_NE(first, 0u);
    audio_voice_stop(dev, first);
    VoiceHandle h = audio_play_sample(dev, bytes.data(), bytes.size(), &format, 1, 0, 1);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(h & 0xFF, first & 0xFF) << "the freed slot is reused";
    // The bits above the low byte count how often the slot was taken, which lets the device tell
    // an old handle from the one now living in the same slot.
    EXPECT_EQ(h >> 8, ((first >> 8) + 1) & AUDIO_GENERATION_MASK) << "with the next generation";

    VoiceHandle push = audio_open_push_voice(dev, &format);
    ASSERT_NE(push, 0u);
    struct Case {
        const char *what;
        VoiceHandle handle;
    } cases[] = {
        {"0", 0},
        {"the reused slot's old handle", first},
        {"low byte 0", h & ~0xFFu},
        {"low byte 65", (h & ~0xFFu) | 65},
        {"low byte 255", (h & ~0xFFu) | 255},
        {"negative", h | 0x80000000u},
        {"another generation", h + (1u << 8)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(audio_voice_is_playing(dev, c.handle), 0) << c.what;
        // Volume 0 is chosen to leave a trace: if one of these calls reached h, its volume would
        // no longer be 1 below. A stop that got through would likewise make h stop playing.
        audio_voice_set_volume_pan(dev, c.handle, 0, 0);
        audio_voice_stop(dev, c.handle);
        // Four bytes are two whole frames in this format, so the refusal comes from the handle and
        // not from the length.
        EXPECT_EQ(audio_push_voice_put(dev, c.handle, bytes.data(), 4), STATUS_INVALID_ARGUMENT) << c.what;
        EXPECT_EQ(audio_push_voice_queued(dev, c.handle), 0u) << c.what;
        audio_push_voice_flush(dev, c.handle);
    }
    EXPECT_EQ(audio_voice_is_playing(dev, h), 1) << "the live voice was left alone";
    EXPECT_EQ(dev->voices[(h & 0xFF) - 1].volume, 1.0f);
    EXPECT_EQ(audio_voice_is_playing(dev, push), 1);
    // Each kind of operation takes only the kinds it names.
    EXPECT_EQ(audio_push_voice_put(dev, h, bytes.data(), 4), STATUS_INVALID_ARGUMENT);
    audio_voice_set_volume_pan(dev, push, 0.25f, 0);
    // A push voice does not take volume and pan this way, so the field keeps 0 and not the 0.25
    // passed in.
    EXPECT_EQ(dev->voices[(push & 0xFF) - 1].volume, 0.0f);

    // Pan is clamped into -1..1 when set, so -3 is stored as -1.
    audio_voice_set_volume_pan(dev, h, 0.5f, -3);
    EXPECT_EQ(dev->voices[(h & 0xFF) - 1].volume, 0.5f);
    EXPECT_EQ(dev->voices[(h & 0xFF) - 1].pan, -1.0f);
}

TEST_F(AudioDeviceTest, FormatsOutsideTheLimitsAreRefused)
{
    u8 bytes[64] = {};
    // The accepted rows sit on the limits, rates 1 and 192000, and the refused rates 0 and 192001
    // lie just outside. Bits must be 8 or 16 and channels 1 or 2. Both ways of opening a voice are
    // held to the same limits.
    struct Case {
        SampleFormat format;
        bool accepted;
    } cases[] = {
        {{16, 2, 192000}, true}, {{8, 1, 1}, true},      {{16, 2, 192001}, false}, {{16, 2, 0}, false},
        {{24, 1, 22050}, false}, {{16, 3, 22050}, false}, {{16, 0, 22050}, false},  {{0, 1, 22050}, false},
    };
    for (const Case &c : cases) {
        VoiceHandle s = audio_play_sample(dev, bytes, sizeof bytes, &c.format, 1, 0, 0);
        VoiceHandle p = audio_open_push_voice(dev, &c.format);
        EXPECT_EQ(s != 0, c.accepted) << c.format.bits << "/" << c.format.channels << "/" << c.format.rate;
        EXPECT_EQ(p != 0, c.accepted) << c.format.bits << "/" << c.format.channels << "/" << c.format.rate;
        // For the refused rows these handles are 0, which audio_voice_stop ignores.
        audio_voice_stop(dev, s);
        audio_voice_stop(dev, p);
    }
    // Uses a format accepted above, so only the null device can be the cause of the 0.
    EXPECT_EQ(audio_play_sample(nullptr, bytes, sizeof bytes, &cases[0].format, 1, 0, 0), 0u);
}

TEST_F(AudioDeviceTest, AFullDeviceReusesOnlyFinishedSampleVoices)
{
    SDL_PauseAudioDevice(dev->device_id);
    SampleFormat format{16, 1, 22050};
    std::vector<u8> bytes = le_bytes(std::vector<i16>(64, 500));
    std::vector<VoiceHandle> handles;
    // Leaves exactly two slots, for the looping and the finished sample. The push voices have
    // nothing queued, yet they must not be taken over: their owner may still put data into them.
    for (u32 i = 0; i < AUDIO_VOICE_COUNT - 2; i++) handles.push_back(audio_open_push_voice(dev, &format));
    VoiceHandle looping = audio_play_sample(dev, bytes.data(), bytes.size(), &format, 1, 0, 1);
    // One byte is less than a 16-bit frame, so this voice counts as finished from the start while
    // still holding its slot.
    VoiceHandle finished = audio_play_sample(dev, bytes.data(), 1, &format, 1, 0, 0);  // no whole frame
    for (VoiceHandle h : handles) ASSERT_NE(h, 0u);
    ASSERT_NE(looping, 0u);
    ASSERT_NE(finished, 0u);
    EXPECT_EQ(audio_voice_is_playing(dev, finished), 0);

    VoiceHandle reused = audio_play_sample(dev, bytes.data(), bytes.size(), &format, 1, 0, 0);
    ASSERT_NE(reused, 0u);
    EXPECT_EQ(reused & 0xFF, finished & 0xFF);
    // The old handle stays dead although its slot is playing again, because the generation has
    // moved on.
    EXPECT_EQ(audio_voice_is_playing(dev, finished), 0);
    EXPECT_EQ(audio_voice_is_playing(dev, reused), 1);
    // Now every slot holds a push voice, a looping or an unfinished sample.
    EXPECT_EQ(audio_play_sample(dev, bytes.data(), bytes.size(), &format, 1, 0, 0), 0u);
    EXPECT_EQ(audio_open_push_voice(dev, &format), 0u);
    audio_voice_stop(dev, handles[7]);
    EXPECT_EQ(dev->voices[(handles[7] & 0xFF) - 1].kind, AUDIO_VOICE_FREE);
    // Only the slot just stopped is free, so the new voice must land there.
    EXPECT_EQ(audio_open_push_voice(dev, &format) & 0xFF, handles[7] & 0xFF);
}

// Pausing the device holds back every stream, so the bytes queued in a push
// voice (the clock of a playing video) stop draining until it resumes.
TEST_F(AudioDeviceTest, PushVoiceDrainsOnlyWhileTheDeviceRuns)
{
    SampleFormat format{16, 2, 22050};
    VoiceHandle h = audio_open_push_voice(dev, &format);
    ASSERT_NE(h, 0u);
    // One second of sound: 22050 frames of 4 bytes, 88200 in all.
    std::vector<u8> second(22050 * 4, 0);
    // The length is one past what SDL's int sizes can hold, and far more than the buffer has, so
    // it must be refused before a byte is read.
    EXPECT_EQ(audio_push_voice_put(dev, h, second.data(), (u64)INT_MAX + 1), STATUS_INVALID_ARGUMENT);
    // Paused before the put, so nothing drains between queueing the data and reading the count.
    audio_set_paused(dev, 1);
    ASSERT_EQ(audio_push_voice_put(dev, h, second.data(), second.size()), STATUS_OK);
    u32 queued = audio_push_voice_queued(dev, h);
    EXPECT_GE(queued, second.size() - 4096);
    // A running device would take about 0.15 * 88200 = 13230 bytes in this time, enough to show in
    // the count.
    SDL_Delay(150);
    EXPECT_EQ(audio_push_voice_queued(dev, h), queued);
    audio_set_paused(dev, 0);
    u32 now = queued;
    // Polls for up to 100 * 20 ms = 2 s but stops at the first drop, so a slow machine does not
    // fail the test.
    for (int i = 0; i < 100 && now == queued; i++) {
        SDL_Delay(20);
        now = audio_push_voice_queued(dev, h);
    }
    EXPECT_LT(now, queued);
    audio_push_voice_flush(dev, h);
    // A flush leaves the voice open; only the stop below ends it.
    EXPECT_EQ(audio_voice_is_playing(dev, h), 1);
    audio_voice_stop(dev, h);
    EXPECT_EQ(audio_voice_is_playing(dev, h), 0);
}

TEST_F(AudioDeviceTest, MusicIsDecodedLoopedOrFinished)
{
    TempDir dir;
    std::vector<u8> ogg = make_ogg(dir, 2, 22050, 5000, 440);
    ASSERT_FALSE(ogg.empty());
    std::vector<i16> decoded = decode_all(ogg, 2);
    // 5000 stereo frames should give about 10000 samples. The check also catches the empty vector
    // of a failed decode, which would make the comparisons below meaningless.
    ASSERT_GT(decoded.size(), 9000u);

    const char junk[] = "OggS but not really a Vorbis stream at all";
    EXPECT_EQ(audio_play_music(dev, junk, sizeof junk, 1, 1), STATUS_MALFORMED_DATA);
    // A refused file must leave neither a stream nor a decoder behind.
    EXPECT_EQ(dev->music_stream, nullptr);
    EXPECT_EQ(dev->music_decoder, nullptr);
    // The length alone must cause the refusal, since junk has only a few bytes to read.
    EXPECT_EQ(audio_play_music(dev, junk, (u64)INT_MAX + 1, 1, 1), STATUS_UNSUPPORTED);
    EXPECT_EQ(audio_music_is_playing(dev), 0);

    SDL_PauseAudioDevice(dev->device_id);
    ASSERT_EQ(audio_play_music(dev, ogg.data(), ogg.size(), 0, 1), STATUS_OK);
    EXPECT_EQ(dev->music_channels, 2u);
    EXPECT_EQ(audio_music_is_playing(dev), 1);
    // decoded.size() counts samples but is passed as frames, so this asks for twice the length of
    // the piece. An equal result therefore shows that the music also ends there.
    EXPECT_EQ(pull(dev->music_stream, 2, 22050, decoded.size()), decoded);
    EXPECT_TRUE(pull(dev->music_stream, 2, 22050, 100).empty());
    EXPECT_EQ(dev->music_finished, 1);
    EXPECT_EQ(audio_music_is_playing(dev), 0);

    // A new piece replaces the finished one; looping goes back to the start.
    ASSERT_EQ(audio_play_music(dev, ogg.data(), ogg.size(), 1, 1), STATUS_OK);
    u64 frames = decoded.size() / 2;
    // Two and a half rounds: a piece of 5000 frames gives 12500 frames, or 25000 samples, the last
    // 5000 of them from the third round.
    std::vector<i16> got = pull(dev->music_stream, 2, 22050, frames * 2 + frames / 2);
    ASSERT_EQ(got.size(), decoded.size() * 2 + decoded.size() / 2 / 2 * 2);
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), got.begin()));
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), got.begin() + decoded.size()));
    EXPECT_EQ(dev->music_finished, 0);
    audio_stop_music(dev);
    EXPECT_EQ(dev->music_stream, nullptr);
    EXPECT_EQ(dev->music_decoder, nullptr);

    // Six channels go into a two-channel stream, mixed down by the decoder.
    std::vector<u8> six = make_ogg(dir, 6, 22050, 3000, 330);
    ASSERT_FALSE(six.empty());
    ASSERT_EQ(audio_play_music(dev, six.data(), six.size(), 0, 1), STATUS_OK);
    EXPECT_EQ(dev->music_channels, 2u);
    // Opened with 2 expected, as music_channels reports the count after the mixdown and not the
    // six in the file.
    std::vector<i16> six_decoded = decode_all(six, 2);
    EXPECT_EQ(pull(dev->music_stream, 2, 22050, six_decoded.size()), six_decoded);
}

// A looping file that opens but holds no samples is refused before any
// music starts: rewinding it would find nothing forever on the audio thread.
TEST_F(AudioDeviceTest, MusicWithoutSamplesIsRefused)
{
    TempDir dir;
    std::vector<u8> empty = make_ogg(dir, 2, 22050, 0, 440);
    // Makes sure a real file was written, so the refusal below is due to the missing samples and
    // not to empty input.
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(audio_play_music(dev, empty.data(), empty.size(), 1, 1), STATUS_MALFORMED_DATA);
    EXPECT_EQ(dev->music_stream, nullptr);
    EXPECT_EQ(dev->music_decoder, nullptr);
}

static std::vector<i16> read_s16(const std::string &path)
{
    std::string bytes = read_file(path);
    std::vector<i16> out(bytes.size() / 2);
    if (!out.empty()) memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// Returns the sample index counted from the start of haystack, whatever from is, or -1 when there
// is no match. from must not exceed the size of haystack. An empty needle counts as not found,
// since std::search would match it at once.
static i64 find_run(const std::vector<i16> &haystack, const std::vector<i16> &needle, u64 from = 0)
{
    if (needle.empty() || haystack.size() < needle.size()) return -1;
    auto it = std::search(haystack.begin() + (i64)from, haystack.end(), needle.begin(), needle.end());
    return it == haystack.end() ? -1 : it - haystack.begin();
}

// The real device on SDL's disk driver, which writes what it mixed to a
// file: a sound effect and then a piece of music come out at the level set.
TEST(AudioDeviceOutput, SampleAndMusicReachTheDevice)
{
    TempDir dir;
    std::string output = dir.file("mixed.raw");
    setenv("SDL_AUDIO_DRIVER", "disk", 1);
    setenv("SDL_AUDIO_DISK_OUTPUT_FILE", output.c_str(), 1);
    setenv("SDL_AUDIO_DISK_TIMESCALE", "8", 1);
    setenv("SDL_AUDIO_FORMAT", "S16LE", 1);
    setenv("SDL_AUDIO_FREQUENCY", "44100", 1);
    setenv("SDL_AUDIO_CHANNELS", "2", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    AudioDevice *dev = nullptr;
    ASSERT_EQ(audio_open_device(&dev), STATUS_OK);
    // The output is compared sample for sample, so the sources play at the
    // device's own rate (no resampling) and the device writes 16-bit stereo.
    ASSERT_EQ(dev->device_spec.channels, 2);
    ASSERT_EQ(dev->device_spec.format, SDL_AUDIO_S16LE);
    // Read from the opened device, so the sources match the rate really in use.
    const i32 rate = dev->device_spec.freq;

    std::vector<i16> sine = wav_tone(rate, rate / 5, 1000, 20000);
    std::vector<u8> bytes = le_bytes(sine);
    SampleFormat format{16, 1, rate};
    VoiceHandle h = audio_play_sample(dev, bytes.data(), bytes.size(), &format, 0.5f, 0, 0);
    ASSERT_NE(h, 0u);
    // Waits up to 500 * 10 ms = 5 s. The tone must end before the music starts, or the two would
    // be mixed and neither could be found sample for sample.
    for (int i = 0; i < 500 && audio_voice_is_playing(dev, h); i++) SDL_Delay(10);
    EXPECT_EQ(audio_voice_is_playing(dev, h), 0);

    std::vector<u8> ogg = make_ogg(dir, 2, (u32)rate, (u32)rate / 4, 660);
    ASSERT_EQ(audio_play_music(dev, ogg.data(), ogg.size(), 0, 1), STATUS_OK);
    for (int i = 0; i < 500 && audio_music_is_playing(dev); i++) SDL_Delay(10);
    EXPECT_EQ(audio_music_is_playing(dev), 0);
    // Gives the device time to write what may still be queued before it is closed.
    SDL_Delay(100);
    audio_close_device(dev);
    SDL_Quit();

    std::vector<i16> mixed = read_s16(output);
    std::vector<i16> expected_sine;
    i16 peak = 0;
    for (i16 s : sine) {
        // Same scaling as the device: multiply, then cut toward zero, so 20000 gives 10000. The
        // mono value is pushed twice, for left and right.
        i16 half = (i16)(s * 0.5f);
        expected_sine.push_back(half);
        expected_sine.push_back(half);
        if (half > peak) peak = half;
    }
    // Proves the tone reached its full level; a silent reference could match any quiet stretch of
    // the output.
    EXPECT_EQ(peak, 10000);
    i64 at = find_run(mixed, expected_sine);
    EXPECT_GE(at, 0) << "the half-volume tone is not in the device's output";
    std::vector<i16> music = decode_all(ogg, 2);
    ASSERT_FALSE(music.empty());
    // Starts at the tone, so music found earlier would not count. A failed first search is turned
    // into 0, because -1 cast to u64 would be a huge start index.
    i64 music_at = find_run(mixed, music, at < 0 ? 0 : (u64)at);
    EXPECT_GT(music_at, at) << "the music is not in the device's output after the tone";
}

// Many voices start, change and stop on the main thread while SDL's audio
// thread feeds them; run under AddressSanitizer this finds a callback that
// outlives its voice's samples or decoder.
TEST(AudioDeviceStress, VoicesComeAndGoWhileTheAudioThreadRuns)
{
    TempDir dir;
    setenv("SDL_AUDIO_DRIVER", "dummy", 1);
    setenv("SDL_AUDIO_DUMMY_TIMESCALE", "20", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    AudioDevice *dev = nullptr;
    ASSERT_EQ(audio_open_device(&dev), STATUS_OK);
    std::vector<u8> ogg = make_ogg(dir, 2, 22050, 3000, 440);
    std::vector<u8> bytes = le_bytes(wav_tone(11025, 900, 700, 9000));

    // Handles stay here after their sample has ended and its slot may have been reused, so later
    // calls also meet stale handles.
    std::vector<VoiceHandle> live;
    // The fixed seed repeats the same sequence of choices on each run, though the timing still
    // varies. It must not be 0, which these shifts would keep at 0.
    u32 rng = 12345;
    auto next = [&] {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return rng;
    };
    u32 started = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (u32 step = 0; step < 200000 && std::chrono::steady_clock::now() < deadline; step++) {
        u32 r = next();
        // The low three bits pick the action and higher bits its details.
        switch (r % 8) {
        case 0:
        case 1: {
            SampleFormat f{(r >> 8) & 1 ? 16 : 8, (r >> 9) & 1 ? 2 : 1, 11025 + (i32)((r >> 10) % 30000)};
            // Ranges over 0..1799 bytes, so empty samples and lengths that end inside a frame
            // occur too.
            u64 len = (r >> 12) % bytes.size();
            VoiceHandle h = audio_play_sample(dev, bytes.data(), len, &f, 0.5f, 0, (r >> 20) % 5 == 0);
            // 0 is a normal answer when no slot can be had, so it is not counted as a failure.
            if (h) {
                live.push_back(h);
                started++;
            }
            break;
        }
        case 2:
            if (!live.empty()) {
                u32 i = (r >> 8) % live.size();
                audio_voice_stop(dev, live[i]);
                // The stop must take effect before it returns, even with the audio thread at work.
                EXPECT_EQ(audio_voice_is_playing(dev, live[i]), 0);
                live.erase(live.begin() + i);
            }
            break;
        case 3:
            if (!live.empty()) audio_voice_set_volume_pan(dev, live[(r >> 8) % live.size()], 0.3f, -0.5f);
            break;
        case 4:
            for (VoiceHandle h : live) audio_voice_is_playing(dev, h);
            break;
        case 5: {
            SampleFormat f{16, 2, 22050};
            VoiceHandle h = audio_open_push_voice(dev, &f);
            if (h) {
                // Rounds down to whole 4-byte stereo frames.
                audio_push_voice_put(dev, h, bytes.data(), bytes.size() & ~3u);
                live.push_back(h);
            }
            break;
        }
        case 6:
            // Start and stop each happen in about 1 of 128 steps, so a piece often plays across
            // many voice changes and may be replaced while playing.
            if ((r >> 8) % 16 == 0) audio_play_music(dev, ogg.data(), ogg.size(), (r >> 12) & 1, 0.5f);
            if ((r >> 8) % 16 == 1) audio_stop_music(dev);
            break;
        default:
            if ((r >> 8) % 64 == 0) SDL_Delay(1);
            break;
        }
    }
    // Guards against a run that passes because it hardly started anything.
    EXPECT_GT(started, 100u);
    for (VoiceHandle h : live) audio_voice_stop(dev, h);
    for (u32 i = 0; i < AUDIO_VOICE_COUNT; i++)
        if (dev->voices[i].kind == AUDIO_VOICE_SAMPLE) audio_voice_stop(dev, dev->voices[i].handle);
    for (u32 i = 0; i < AUDIO_VOICE_COUNT; i++) EXPECT_EQ(dev->voices[i].kind, AUDIO_VOICE_FREE) << i;
    // Music is not stopped first, so the close may come in the middle of a piece. ogg and bytes
    // outlive the device, as the audio thread may read them until now.
    audio_close_device(dev);
    SDL_Quit();
}
