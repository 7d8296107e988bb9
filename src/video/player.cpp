#include "video/player.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_timer.h>

#include <cstdlib>
#include <cstring>

Status video_open(AudioDevice *device, const u8 *data, u64 size, VideoPlayer **out)
{
    *out = nullptr;
    VideoPlayer *p = (VideoPlayer *)calloc(1, sizeof(VideoPlayer));
    if (!p) return STATUS_OUT_OF_MEMORY;
    p->device = device;
    arena_init(&p->arena, 0);
    Status st = smk_open(data, size, &p->arena, &p->decoder);
    if (st != STATUS_OK) {
        arena_free(&p->arena);
        free(p);
        return st;
    }
    p->width = p->decoder.width;
    p->out_height = p->decoder.y_scale ? p->decoder.height * 2 : p->decoder.height;
    // A damaged header must not cost eight huge buffers.
    u64 pixels = (u64)p->width * p->out_height;
    if (pixels > VIDEO_MAX_PIXELS) {
        video_close(p);
        return STATUS_UNSUPPORTED;
    }
    for (u32 i = 0; i < VIDEO_AHEAD; i++) {
        p->rgba[i] = (u8 *)arena_alloc(&p->arena, pixels * 4, 16);
        if (!p->rgba[i]) {
            video_close(p);
            return STATUS_OUT_OF_MEMORY;
        }
    }
    const SmkTrack *track = &p->decoder.tracks[0];
    if (device) {
        // A video always plays with its sound, even after the game was muted.
        if (SDL_AudioDevicePaused(device->device_id)) audio_set_paused(device, 0);
        if (track->present) {
            SampleFormat format = {track->bits16 ? 16 : 8, track->stereo ? 2 : 1, (i32)track->rate};
            p->voice = audio_open_push_voice(device, &format);
            if (p->voice) p->bytes_per_second = (f64)format.rate * format.channels * format.bits / 8;
        }
    }
    p->start_ns = SDL_GetTicksNS();
    p->progress_ns = p->start_ns;
    *out = p;
    return STATUS_OK;
}

void video_close(VideoPlayer *p)
{
    if (!p) return;
    if (p->device) {
        if (p->voice) audio_voice_stop(p->device, p->voice);
        if (p->paused_device) audio_set_paused(p->device, 0);
    }
    smk_free_audio(&p->decoder);
    arena_free(&p->arena);
    free(p);
}

u32 video_width(const VideoPlayer *p)
{
    return p->width;
}

u32 video_height(const VideoPlayer *p)
{
    return p->out_height;
}

u32 video_current_frame(const VideoPlayer *p)
{
    return p->shown;
}

Status video_error(const VideoPlayer *p)
{
    return p->error;
}

u32 video_frame_count(const VideoPlayer *p)
{
    return p->decoder.frames;
}

void video_set_paused(VideoPlayer *p, u8 paused)
{
    paused = paused ? 1 : 0;
    if (p->paused == paused) return;
    u64 now = SDL_GetTicksNS();
    if (paused) {
        p->pause_start_ns = now;
    } else {
        p->paused_ns += now - p->pause_start_ns;
        // The sound stood still because we paused it, not because it ran
        // dry: the stall test starts again from here.
        p->progress_ns += now - p->pause_start_ns;
    }
    p->paused = paused;
    if (p->device) {
        audio_set_paused(p->device, paused);
        p->paused_device = paused;
    }
}

static void convert_frame(VideoPlayer *p, u8 *out)
{
    const SmkDecoder *d = &p->decoder;
    u32 w = p->width;
    for (u32 line = 0; line < p->out_height; line++) {
        u8 *o = out + (u64)line * w * 4;
        u32 source = line;
        if (d->y_scale == 2 && (line & 1)) {
            // Interlaced videos show black between their lines.
            for (u32 x = 0; x < w; x++) {
                o[4 * x] = o[4 * x + 1] = o[4 * x + 2] = 0;
                o[4 * x + 3] = 255;
            }
            continue;
        }
        if (d->y_scale) source = line / 2;
        const u8 *s = d->pixels + (u64)source * w;
        for (u32 x = 0; x < w; x++) {
            const u8 *c = &d->palette[3 * s[x]];
            o[4 * x] = c[0];
            o[4 * x + 1] = c[1];
            o[4 * x + 2] = c[2];
            o[4 * x + 3] = 255;
        }
    }
}

// Milliseconds of the video the clock has reached.
static f64 wall_position_ms(const VideoPlayer *p, u64 now)
{
    return (f64)(now - p->paused_ns - p->start_ns) / 1e6;
}

const u8 *video_next_frame(VideoPlayer *p, u8 *finished)
{
    *finished = 0;
    SmkDecoder *d = &p->decoder;
    u32 frames = d->frames;  // the ring frame is never played
    while (p->decoded < frames && p->decoded < p->shown + VIDEO_AHEAD) {
        Status st = smk_next_frame(d);
        if (st != STATUS_OK) {
            p->error = st;
            *finished = 1;
            return nullptr;
        }
        convert_frame(p, p->rgba[p->decoded % VIDEO_AHEAD]);
        if (p->voice && d->audio_length[0] > 0) {
            if (audio_push_voice_put(p->device, p->voice, d->audio[0], d->audio_length[0]) == STATUS_OK)
                p->bytes_pushed += d->audio_length[0];
        }
        p->decoded++;
        if (p->decoded == frames && p->voice) audio_push_voice_flush(p->device, p->voice);
    }

    u64 now = p->paused ? p->pause_start_ns : SDL_GetTicksNS();
    u32 frame = 0;
    if (p->voice && !p->wall_clock) {
        u32 queued = audio_push_voice_queued(p->device, p->voice);
        f64 position_ms = (f64)(p->bytes_pushed - queued) / p->bytes_per_second * 1000.0;
        // Everything decoded and the sound played out: the video ends when
        // the sound reached into its last frame (half a frame is allowed
        // for the rounding of samples to frames), else the frames after the
        // sound still show at the frame rate, on the wall clock from where
        // the sound got to.
        bool drained = p->decoded == frames && queued == 0;
        if (drained && position_ms / d->frame_ms + 0.5 >= frames) {
            *finished = 1;
            return nullptr;
        }
        // The sound stops driving the clock when it can no longer move: it
        // ran dry with frames still to decode beyond the window, or someone
        // else paused the device. From here the wall clock goes on from
        // where the sound had got to.
        u64 played = p->bytes_pushed - queued;
        if (played != p->played_bytes || p->paused) {
            p->played_bytes = played;
            p->progress_ns = now;
        }
        // A stream that converts rates keeps a few bytes back until it is
        // flushed, so running dry shows as no progress rather than as 0.
        bool window_full = p->decoded < frames && p->decoded >= p->shown + VIDEO_AHEAD;
        bool starved = window_full && (queued == 0 || now - p->progress_ns > VIDEO_STALL_NS);
        bool halted = !p->paused && SDL_AudioDevicePaused(p->device->device_id);
        if (starved || halted || drained) {
            p->wall_clock = 1;
            audio_push_voice_flush(p->device, p->voice);
            p->start_ns = now - p->paused_ns - (u64)(position_ms * 1e6);
        } else {
            frame = (u32)(position_ms / d->frame_ms);
        }
    }
    if (!p->voice || p->wall_clock) {
        f64 at = wall_position_ms(p, now) / d->frame_ms;
        if (at >= frames) {
            *finished = 1;
            return nullptr;
        }
        frame = (u32)at;
    }
    if (p->decoded == 0) return nullptr;
    if (frame > p->decoded - 1) frame = p->decoded - 1;
    if (p->shown_any && p->shown >= frame) return nullptr;
    p->shown = frame;
    p->shown_any = 1;
    return p->rgba[frame % VIDEO_AHEAD];
}
