#include "video/player.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ffmpeg_decode.h"
#include "smk_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr u32 RATE = 22050;

struct VideoSpec {
    u32 w = 16, h = 8;
    u32 frames = 20;
    i32 frame_ms = 10;
    u32 sound_frames = 0;  // frames from the first that carry sound
    bool track = false;    // a sound track even when no frame carries sound
    u32 flags = 0;
};

std::vector<u8> make_video(const VideoSpec &s)
{
    SmkWriterVideo v{};
    v.width = s.w;
    v.height = s.h;
    v.rate = s.frame_ms;
    v.flags = s.flags;
    if (s.sound_frames || s.track) v.tracks[0] = {true, true, true, false, RATE};
    u32 per_frame = RATE * (u32)s.frame_ms / 1000;
    u32 total = s.frames + (s.flags & SMK_FLAG_RING_FRAME);
    for (u32 f = 0; f < total; f++) {
        SmkWriterFrame frame;
        frame.pixels.resize(s.w * s.h);
        for (u32 y = 0; y < s.h; y++)
            for (u32 x = 0; x < s.w; x++) frame.pixels[y * s.w + x] = (u8)(x * 3 + y * 17 + f * 5);
        if (f == 0) {
            frame.palette.resize(768);
            for (u32 i = 0; i < 768; i++) frame.palette[i] = (u8)((i * 7) % 64);
        }
        if (f < s.sound_frames) {
            for (u32 i = 0; i < per_frame; i++) {
                i16 sample = (i16)(std::sin((f * per_frame + i) * 0.07) * 9000);
                frame.audio[0].push_back((u8)sample);
                frame.audio[0].push_back((u8)((u16)sample >> 8));
            }
        }
        v.frames.push_back(frame);
    }
    return smk_write(v);
}

struct Playback {
    std::vector<u32> shown;  // frame numbers in the order they were returned
    u8 finished = 0;
    Status error = STATUS_OK;
    f64 seconds = 0;
};

Playback play(VideoPlayer *p, f64 timeout_seconds)
{
    Playback out;
    u64 start = SDL_GetTicksNS();
    while (!out.finished) {
        const u8 *frame = video_next_frame(p, &out.finished);
        if (frame) out.shown.push_back(video_current_frame(p));
        if ((SDL_GetTicksNS() - start) / 1e9 > timeout_seconds) break;
        SDL_Delay(1);
    }
    out.seconds = (SDL_GetTicksNS() - start) / 1e9;
    out.error = video_error(p);
    return out;
}

// Frames come in order, each once; a clock running ahead of the decoder
// may skip some, the first included.
void expect_orderly(const Playback &pb, u32 frames, bool from_first = true)
{
    ASSERT_FALSE(pb.shown.empty());
    if (from_first) {
        EXPECT_EQ(pb.shown.front(), 0u);
    }
    for (size_t i = 1; i < pb.shown.size(); i++) EXPECT_GT(pb.shown[i], pb.shown[i - 1]);
    EXPECT_LT(pb.shown.back(), frames);
}

class VideoPlayerTest : public ::testing::Test {
protected:
    TempDir dir;
    AudioDevice *device = nullptr;

    void start_audio(const char *driver, const char *timescale = nullptr)
    {
        setenv("SDL_AUDIO_DRIVER", driver, 1);
        setenv("SDL_AUDIO_DISK_OUTPUT_FILE", dir.file("audio.raw").c_str(), 1);
        if (timescale)
            setenv("SDL_AUDIO_DISK_TIMESCALE", timescale, 1);
        else
            unsetenv("SDL_AUDIO_DISK_TIMESCALE");
        ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
        ASSERT_EQ(audio_open_device(&device), STATUS_OK);
    }

    void TearDown() override
    {
        audio_close_device(device);
        SDL_Quit();
    }
};

}  // namespace

// Without sound the wall clock paces the video; the ring frame is not shown.
TEST_F(VideoPlayerTest, SilentVideoFollowsTheWallClock)
{
    ASSERT_TRUE(SDL_Init(0));
    VideoSpec s;
    s.frames = 25;
    s.frame_ms = 12;
    s.flags = SMK_FLAG_RING_FRAME;
    std::vector<u8> file = make_video(s);
    VideoPlayer *p = nullptr;
    ASSERT_EQ(video_open(nullptr, file.data(), file.size(), &p), STATUS_OK);
    EXPECT_EQ(video_frame_count(p), 25u);
    Playback pb = play(p, 5);
    EXPECT_EQ(pb.finished, 1);
    EXPECT_EQ(pb.error, STATUS_OK);
    expect_orderly(pb, 25);
    EXPECT_GE(pb.seconds, 0.25);
    EXPECT_LT(pb.seconds, 1.5);
    video_close(p);
}

// With a device the sound's progress is the clock, so a driver that plays
// ten times faster than real time ends the video in about a tenth of it.
TEST_F(VideoPlayerTest, SoundDrivesTheClock)
{
    start_audio("disk", "0.1");
    VideoSpec s;
    s.frames = 100;
    s.frame_ms = 20;
    s.sound_frames = 100;
    std::vector<u8> file = make_video(s);
    VideoPlayer *p = nullptr;
    ASSERT_EQ(video_open(device, file.data(), file.size(), &p), STATUS_OK);
    ASSERT_NE(p->voice, 0u);
    Playback pb = play(p, 10);
    EXPECT_EQ(pb.finished, 1);
    expect_orderly(pb, 100, false);
    EXPECT_FALSE(p->wall_clock);
    EXPECT_LT(pb.seconds, 0.8);  // 2 seconds of video
    EXPECT_GT(pb.seconds, 0.05);
    video_close(p);

    // The demo's intro: four seconds of 640x480 with its tune.
    std::string story = read_file(std::string(VM_DEMO_DIR) + "/VIDEOS/STORY.SMK");
    ASSERT_FALSE(story.empty());
    ASSERT_EQ(video_open(device, (const u8 *)story.data(), story.size(), &p), STATUS_OK);
    EXPECT_EQ(video_width(p), 640u);
    EXPECT_EQ(video_height(p), 480u);
    pb = play(p, 10);
    EXPECT_EQ(pb.finished, 1);
    EXPECT_EQ(pb.error, STATUS_OK);
    EXPECT_FALSE(p->wall_clock);
    expect_orderly(pb, 60, false);
    EXPECT_GT(pb.shown.size(), 5u);
    EXPECT_LT(pb.seconds, 1.6);
    video_close(p);
}

// Sound that stops long before the pictures, or a device paused by someone
// else, hands the clock to the wall clock instead of stalling the video.
TEST_F(VideoPlayerTest, VideoEndsWhenItsSoundCannotDriveIt)
{
    start_audio("dummy");
    VideoSpec s;
    s.frames = 40;
    s.frame_ms = 10;
    s.sound_frames = 3;
    std::vector<u8> file = make_video(s);
    VideoPlayer *p = nullptr;
    ASSERT_EQ(video_open(device, file.data(), file.size(), &p), STATUS_OK);
    Playback pb = play(p, 5);
    EXPECT_EQ(pb.finished, 1);
    EXPECT_TRUE(p->wall_clock);
    expect_orderly(pb, 40, false);
    EXPECT_GT(pb.shown.size(), 10u);
    video_close(p);

    // Muted before the video: opening resumes the device.
    s.sound_frames = 40;
    file = make_video(s);
    audio_set_paused(device, 1);
    ASSERT_EQ(video_open(device, file.data(), file.size(), &p), STATUS_OK);
    EXPECT_FALSE(SDL_AudioDevicePaused(device->device_id));
    // Paused behind the player's back mid-video.
    for (int i = 0; i < 5; i++) {
        u8 finished = 0;
        video_next_frame(p, &finished);
        SDL_Delay(10);
    }
    audio_set_paused(device, 1);
    pb = play(p, 5);
    EXPECT_EQ(pb.finished, 1);
    EXPECT_TRUE(p->wall_clock);
    video_close(p);
}

// Sound that ends a few frames before the pictures, or a track that is
// there but empty: the frames after the sound still show, at the frame rate.
TEST_F(VideoPlayerTest, FramesAfterTheSoundStillShow)
{
    start_audio("dummy");
    struct Case {
        const char *what;
        u32 frames, sound_frames;
        i32 frame_ms;
    } cases[] = {
        {"sound for 35 of 40 frames", 40, 35, 10},
        {"an empty track", 5, 0, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VideoSpec s;
        s.frames = c.frames;
        s.frame_ms = c.frame_ms;
        s.sound_frames = c.sound_frames;
        s.track = true;
        std::vector<u8> file = make_video(s);
        VideoPlayer *p = nullptr;
        ASSERT_EQ(video_open(device, file.data(), file.size(), &p), STATUS_OK);
        ASSERT_NE(p->voice, 0u);
        Playback pb = play(p, 5);
        EXPECT_EQ(pb.finished, 1);
        expect_orderly(pb, c.frames, false);
        EXPECT_EQ(pb.shown.back(), c.frames - 1);
        // The silent frames took their time too.
        EXPECT_GE(pb.seconds, (c.frames - c.sound_frames) * c.frame_ms / 1000.0 * 0.8);
        video_close(p);
    }
}

// The player's own pause stops the pictures and its resume goes on; closing
// resumes a device the player paused.
TEST_F(VideoPlayerTest, PauseHoldsThePictures)
{
    start_audio("dummy");
    VideoSpec s;
    s.frames = 30;
    s.frame_ms = 10;
    s.sound_frames = 30;
    std::vector<u8> file = make_video(s);
    VideoPlayer *p = nullptr;
    ASSERT_EQ(video_open(device, file.data(), file.size(), &p), STATUS_OK);
    u8 finished = 0;
    for (int i = 0; i < 8; i++) {
        video_next_frame(p, &finished);
        SDL_Delay(5);
    }
    video_set_paused(p, 1);
    EXPECT_TRUE(SDL_AudioDevicePaused(device->device_id));
    video_next_frame(p, &finished);
    u32 held = video_current_frame(p);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(video_next_frame(p, &finished), nullptr);
        SDL_Delay(5);
    }
    EXPECT_EQ(video_current_frame(p), held);
    EXPECT_EQ(finished, 0);
    video_set_paused(p, 0);
    Playback pb = play(p, 5);
    EXPECT_EQ(pb.finished, 1);
    EXPECT_FALSE(p->wall_clock);
    ASSERT_FALSE(pb.shown.empty());
    EXPECT_GT(pb.shown.front(), held);
    video_close(p);

    // A pause longer than the sound's stall time is still the player's own:
    // the sound drives the clock again after it.
    ASSERT_EQ(video_open(device, file.data(), file.size(), &p), STATUS_OK);
    for (int i = 0; i < 12; i++) {
        video_next_frame(p, &finished);
        SDL_Delay(5);
    }
    video_set_paused(p, 1);
    video_next_frame(p, &finished);
    SDL_Delay(400);
    video_set_paused(p, 0);
    for (int i = 0; i < 3; i++) {
        video_next_frame(p, &finished);
        EXPECT_FALSE(p->wall_clock) << i;
    }
    pb = play(p, 5);
    EXPECT_EQ(pb.finished, 1);
    EXPECT_FALSE(p->wall_clock);
    video_close(p);

    // Closed while paused: the device plays again.
    ASSERT_EQ(video_open(device, file.data(), file.size(), &p), STATUS_OK);
    video_set_paused(p, 1);
    video_close(p);
    EXPECT_FALSE(SDL_AudioDevicePaused(device->device_id));
}

// Interlaced videos come out with black lines between their own, doubled
// ones with each line twice; ffmpeg gives the stored lines only.
TEST_F(VideoPlayerTest, InterlacedAndDoubledLines)
{
    ASSERT_TRUE(SDL_Init(0));
    for (u32 flags : {SMK_FLAG_INTERLACED, SMK_FLAG_DOUBLED}) {
        VideoSpec s;
        s.w = 320;
        s.h = 200;
        s.frames = 2;
        s.frame_ms = 1000;
        s.flags = flags;
        std::vector<u8> file = make_video(s);
        std::string path = dir.file("lines.smk");
        write_file(path, std::string(file.begin(), file.end()));
        FfmpegOutput ref = ffmpeg_video_rgb(path);
        ASSERT_TRUE(ref.ok) << ref.error;
        VideoPlayer *p = nullptr;
        ASSERT_EQ(video_open(nullptr, file.data(), file.size(), &p), STATUS_OK);
        ASSERT_EQ(video_width(p), 320u);
        ASSERT_EQ(video_height(p), 400u);
        u8 finished = 0;
        const u8 *rgba = video_next_frame(p, &finished);
        ASSERT_NE(rgba, nullptr);
        for (u32 line = 0; line < 400; line++) {
            for (u32 x = 0; x < 320; x++) {
                const u8 *got = rgba + (line * 320 + x) * 4;
                bool black = flags == SMK_FLAG_INTERLACED && (line & 1);
                const u8 *want = (const u8 *)ref.bytes.data() + ((line / 2) * 320 + x) * 3;
                u8 expect[4] = {black ? (u8)0 : want[0], black ? (u8)0 : want[1], black ? (u8)0 : want[2], 255};
                ASSERT_EQ(memcmp(got, expect, 4), 0) << "flags " << flags << " line " << line << " x " << x;
            }
        }
        video_close(p);
    }
}

TEST_F(VideoPlayerTest, BadVideosFailOrEndWithAnError)
{
    ASSERT_TRUE(SDL_Init(0));
    VideoSpec s;
    s.frames = 6;
    s.frame_ms = 5;
    std::vector<u8> good = make_video(s);
    VideoPlayer *p = nullptr;

    // A header asking for a picture far larger than any video is refused
    // before the frame buffers are made.
    std::vector<u8> huge = good;
    huge[4] = 0;
    huge[5] = 0x08;  // width 2048
    huge[8] = 0;
    huge[9] = 0x08;  // height 2048
    huge[20] = SMK_FLAG_DOUBLED;
    EXPECT_EQ(video_open(nullptr, huge.data(), huge.size(), &p), STATUS_UNSUPPORTED);
    EXPECT_EQ(p, nullptr);
    std::vector<u8> wrong = good;
    wrong[3] = '4';
    EXPECT_EQ(video_open(nullptr, wrong.data(), wrong.size(), &p), STATUS_UNSUPPORTED);
    EXPECT_EQ(video_open(nullptr, good.data(), 50, &p), STATUS_MALFORMED_DATA);

    // Frame 2 claims a palette of no entries: the video ends with the error.
    std::vector<u8> broken = good;
    u64 types = 104 + 4 * 6;
    u64 frame2 = types + 6 + (broken[52] | (broken[53] << 8));
    for (u32 f = 0; f < 2; f++) frame2 += broken[104 + 4 * f] | (broken[105 + 4 * f] << 8);
    broken[types + 2] = 1;
    broken[frame2] = 0;
    ASSERT_EQ(video_open(nullptr, broken.data(), broken.size(), &p), STATUS_OK);
    Playback pb = play(p, 5);
    EXPECT_EQ(pb.finished, 1);
    EXPECT_EQ(pb.error, STATUS_MALFORMED_DATA);
    video_close(p);
    video_close(nullptr);
}
