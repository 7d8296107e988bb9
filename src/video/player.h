// The video player: plays one Smacker video held in memory, decoding a few
// frames ahead into RGBA pictures that the caller shows, and feeding the
// video's sound to a push voice of the audio device when there is one. The
// player owns its decoder, frames and voice; the caller keeps the file's
// bytes alive until video_close and shows each frame before asking again.
#pragma once

#include "audio/device.h"
#include "core/arena.h"
#include "core/status.h"
#include "video/smk.h"

constexpr u32 VIDEO_AHEAD = 8;                 // frames decoded ahead, the ring of RGBA buffers
constexpr u64 VIDEO_MAX_PIXELS = 1ull << 21;   // largest picture shown (e.g. 1920x1080)
constexpr u64 VIDEO_STALL_NS = 250000000;      // sound this long without progress has run dry

struct VideoPlayer {
    AudioDevice *device;  // null: silent, on the wall clock
    Arena arena;
    SmkDecoder decoder;
    u32 width;
    u32 out_height;  // twice the video's lines when it is interlaced or doubled
    u8 *rgba[VIDEO_AHEAD];
    u32 decoded;
    u32 shown;
    u8 shown_any;
    VoiceHandle voice;
    f64 bytes_per_second;
    u64 bytes_pushed;
    u64 start_ns;
    u64 pause_start_ns;
    u64 paused_ns;
    u8 paused;
    u8 paused_device;  // the player paused the device itself
    u8 wall_clock;     // the sound can no longer drive the clock: time from the wall clock
    u64 played_bytes;  // sound played when progress_ns was taken
    u64 progress_ns;   // when the sound last moved on
    Status error;
};

// STATUS_OUT_OF_MEMORY, smk_open's failures, STATUS_UNSUPPORTED for a
// picture above VIDEO_MAX_PIXELS. A device left paused is resumed, since a
// video always plays with its sound. Without a device or a usable voice
// the video plays silent on the wall clock.
Status video_open(AudioDevice *device, const u8 *data, u64 size, VideoPlayer **out);
// Null is ignored. Stops the voice and resumes a device the player paused.
void video_close(VideoPlayer *player);

u32 video_width(const VideoPlayer *player);
u32 video_height(const VideoPlayer *player);  // output lines
u32 video_current_frame(const VideoPlayer *player);
Status video_error(const VideoPlayer *player);
u32 video_frame_count(const VideoPlayer *player);
void video_set_paused(VideoPlayer *player, u8 paused);

// The picture the clock has reached (video_width x video_height RGBA, valid
// until the next call), or null when there is nothing new to show. Sets
// *finished once the video is over: its sound drained, or the clock past the
// last frame, or a decode error (then video_error tells which).
const u8 *video_next_frame(VideoPlayer *player, u8 *finished);
