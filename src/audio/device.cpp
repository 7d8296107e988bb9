/*
 * Feeds sample voices, push voices and one music track to the playback device, each through its
 * own SDL stream. Starting a voice finds a slot, fills it, binds a stream and only then hands out
 * a handle; later calls turn that handle back into a slot through voice_for. SDL's audio thread
 * runs the two callbacks, which advance position and set music_finished, so once a stream is bound
 * the main thread touches those fields under the stream's lock. Teardown goes stream first, then
 * the memory its callback reads, then the device.
 */
#include "audio/device.h"

#include <SDL3/SDL.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "audio/music.h"
#include "core/log.h"

static constexpr u32 HANDLE_SLOT_MASK = 0xFF;
static constexpr u32 HANDLE_GENERATION_SHIFT = 8;

// The top is fixed at 1 and the caller picks the bottom: 0 for a gain, -1 for a pan. NaN becomes
// 0, which is silence for a gain and the centre for a pan.
static f32 clamp_unit(f32 v, f32 low)
{
    if (v != v) return 0.0f;  // NaN
    if (v < low) return low;
    if (v > 1.0f) return 1.0f;
    return v;
}

static f32 clamp_pan(f32 pan)
{
    return clamp_unit(pan, -1.0f);
}

// The product of a sample and a gain, saturated to 16 bits and otherwise
// truncated toward zero. NaN (a NaN volume) is silence rather than undefined.
static i16 saturate(f32 v)
{
    if (v != v) return 0;
    // Both bounds are tested before the cast, because converting a float outside the range of i16
    // is undefined.
    if (v < -32768.0f) return -32768;
    if (v > 32767.0f) return 32767;
    return (i16)v;
}

// The live voice a handle names when its kind is one the caller accepts.
static AudioVoice *voice_for(AudioDevice *dev, VoiceHandle handle, bool sample, bool push)
{
    // The generation is masked to 23 bits above the 8 slot bits, so a real handle fits in 31 bits
    // and is positive as an i32.
    if (dev == nullptr || (i32)handle < 1) return nullptr;
    u32 slot = handle & HANDLE_SLOT_MASK;
    if (slot < 1 || slot > AUDIO_VOICE_COUNT) return nullptr;
    AudioVoice *v = &dev->voices[slot - 1];
    // The whole handle is compared, generation included, so one from an earlier use of the slot
    // fails. A released slot holds handle 0, which the first test has already turned away.
    if (v->handle != handle) return nullptr;
    if ((sample && v->kind == AUDIO_VOICE_SAMPLE) || (push && v->kind == AUDIO_VOICE_PUSH)) return v;
    return nullptr;
}

// The stream goes first: destroying it unbinds it, so its callback cannot
// run again by the time the samples are freed.
static void voice_release(AudioVoice *v)
{
    if (v->stream) SDL_DestroyAudioStream(v->stream);
    // Null is fine for free, so this also serves push voices and half-built ones. The reset below
    // sets kind to AUDIO_VOICE_FREE and handle to 0, which opens the slot and ends its old handle
    // at once.
    free(v->samples);
    *v = AudioVoice{};
}

static VoiceHandle voice_take_handle(AudioDevice *dev, u32 slot)
{
    // One counter serves all slots and wraps to 0 after 0x7FFFFF. A handle is still nonzero then,
    // because its low byte is slot + 1.
    dev->generation = (dev->generation + 1) & AUDIO_GENERATION_MASK;
    // Slot 2 in generation 5 gives 3 | 5 << 8, which is 1283; voice_for masks it back to 3 and
    // reads voices[2].
    VoiceHandle handle = (slot + 1) | (dev->generation << HANDLE_GENERATION_SHIFT);
    dev->voices[slot].handle = handle;
    return handle;
}

static bool format_ok(const SampleFormat *format)
{
    // audio_play_sample divides by channels and by bytes per sample, so this check is also what
    // keeps that division from being by zero.
    return format != nullptr && (format->bits == 8 || format->bits == 16) && format->rate >= 1 &&
           format->rate <= AUDIO_MAX_RATE && (format->channels == 1 || format->channels == 2);
}

// A finished sample voice is reclaimed only here, when a slot is needed; the
// finished test runs under the stream's lock because the audio thread moves
// the position.
static i32 audio_find_free_voice(AudioDevice *dev)
{
    for (u32 i = 0; i < AUDIO_VOICE_COUNT; i++) {
        AudioVoice *v = &dev->voices[i];
        if (v->kind == AUDIO_VOICE_FREE) return (i32)i;
        // A push voice is skipped even when its stream is empty: it keeps its slot until
        // audio_voice_stop.
        if (v->kind != AUDIO_VOICE_SAMPLE) continue;
        SDL_LockAudioStream(v->stream);
        // Position reaches the end when the last frames are handed to the stream, before they are
        // heard, so the queue must be empty too. A looping voice is not finished at any position.
        bool finished = v->kind == AUDIO_VOICE_SAMPLE && !v->loop && v->position >= v->frame_count &&
                        SDL_GetAudioStreamQueued(v->stream) <= 0;
        // The lock belongs to the stream, so it is let go before voice_release destroys that
        // stream.
        SDL_UnlockAudioStream(v->stream);
        if (finished) {
            voice_release(v);
            return (i32)i;
        }
        if (v->kind == AUDIO_VOICE_FREE) return (i32)i;
    }
    return -1;
}

Status audio_open_device(AudioDevice **out)
{
    *out = nullptr;
    // Zeroed memory is a valid idle record: each voice is AUDIO_VOICE_FREE and the music pointers
    // are null.
    AudioDevice *dev = (AudioDevice *)calloc(1, sizeof(AudioDevice));
    if (dev == nullptr) return STATUS_OUT_OF_MEMORY;
    dev->device_id = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
    if (dev->device_id == 0) {
        log_message(LOG_ERROR, "cannot open audio device: %s", SDL_GetError());
        free(dev);
        return STATUS_IO_ERROR;
    }
    if (!SDL_GetAudioDeviceFormat(dev->device_id, &dev->device_spec, nullptr)) {
        SDL_CloseAudioDevice(dev->device_id);
        free(dev);
        return STATUS_IO_ERROR;
    }
    *out = dev;
    return STATUS_OK;
}

void audio_close_device(AudioDevice *dev)
{
    if (dev == nullptr) return;
    // The callbacks hold pointers into this record, so the music and voice streams must be gone
    // before it is freed.
    audio_stop_music(dev);
    for (u32 i = 0; i < AUDIO_VOICE_COUNT; i++) voice_release(&dev->voices[i]);
    SDL_CloseAudioDevice(dev->device_id);
    free(dev);
}

void audio_set_paused(AudioDevice *dev, u8 paused)
{
    if (dev == nullptr) return;
    if (paused)
        SDL_PauseAudioDevice(dev->device_id);
    else
        SDL_ResumeAudioDevice(dev->device_id);
}

VoiceHandle audio_play_sample(AudioDevice *dev, const void *data, u64 len, const SampleFormat *format, f32 volume,
                              f32 pan, u8 loop)
{
    if (dev == nullptr || !format_ok(format) || (data == nullptr && len > 0)) return 0;
    i32 slot = audio_find_free_voice(dev);
    if (slot < 0) return 0;
    AudioVoice *v = &dev->voices[slot];

    u64 bytes_per_sample = (u64)format->bits / 8;
    // The division drops a trailing partial frame: 10 bytes of 16-bit stereo make 2 frames and the
    // last 2 bytes are ignored.
    u64 frame_count = len / ((u64)format->channels * bytes_per_sample);
    // At most twice len: no overflow for any buffer that can exist.
    u64 sample_count = frame_count * (u64)format->channels;
    if (sample_count > (SIZE_MAX - 1) / 2) return 0;
    // The extra byte keeps the request above zero for an empty sound, since malloc(0) may return
    // null and would look like a lack of memory. The test above keeps the size from wrapping.
    i16 *samples = (i16 *)malloc(sample_count * 2 + 1);
    if (samples == nullptr) return 0;
    if (format->bits == 16) {
        // An empty sound may come with null data, which memcpy must not be given.
        if (sample_count) memcpy(samples, data, sample_count * 2);
    } else {
        const u8 *src = (const u8 *)data;
        // Unsigned 8-bit audio rests at 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (u64 i = 0; i < sample_count; i++) samples[i] = (i16)((src[i] - 128) * 256);
    }

    // Everything the callback reads is stored before the stream is bound, because the audio thread
    // may call it from that moment on.
    v->samples = samples;
    v->frame_count = frame_count;
    v->position = 0;
    v->channels = format->channels;
    v->volume = volume;
    v->loop = loop;
    v->pan = clamp_pan(pan);

    // The callback always produces stereo, whatever the sample holds.
    SDL_AudioSpec source{SDL_AUDIO_S16LE, 2, format->rate};
    v->stream = SDL_CreateAudioStream(&source, &dev->device_spec);
    if (v->stream == nullptr) {
        voice_release(v);
        return 0;
    }
    v->kind = AUDIO_VOICE_SAMPLE;
    if (!SDL_SetAudioStreamGetCallback(v->stream, audio_voice_callback, v) ||
        !SDL_BindAudioStream(dev->device_id, v->stream)) {
        voice_release(v);
        return 0;
    }
    return voice_take_handle(dev, (u32)slot);
}

void audio_voice_set_volume_pan(AudioDevice *dev, VoiceHandle handle, f32 volume, f32 pan)
{
    AudioVoice *v = voice_for(dev, handle, true, false);
    if (v == nullptr) return;
    // With the lock held, a callback sees the old volume and pan or the new pair, not a mix.
    // Frames already queued keep the old gains.
    SDL_LockAudioStream(v->stream);
    v->volume = volume;
    v->pan = clamp_pan(pan);
    SDL_UnlockAudioStream(v->stream);
}

void audio_voice_stop(AudioDevice *dev, VoiceHandle handle)
{
    AudioVoice *v = voice_for(dev, handle, true, true);
    if (v != nullptr) voice_release(v);
}

u8 audio_voice_is_playing(AudioDevice *dev, VoiceHandle handle)
{
    AudioVoice *v = voice_for(dev, handle, true, true);
    if (v == nullptr) return 0;
    // A push voice may be empty between two puts, so it counts as playing until it is stopped.
    if (v->kind == AUDIO_VOICE_PUSH) return 1;
    SDL_LockAudioStream(v->stream);
    bool playing = v->loop || v->position < v->frame_count || SDL_GetAudioStreamQueued(v->stream) > 0;
    SDL_UnlockAudioStream(v->stream);
    return playing ? 1 : 0;
}

void SDLCALL audio_voice_callback(void *user, SDL_AudioStream *stream, int additional, int total)
{
    (void)total;
    AudioVoice *v = (AudioVoice *)user;
    // Panning only lowers the far side: pan 0.5 gives left 0.5 and right 1.5 clamped to 1, and the
    // centre leaves both at full volume.
    f32 left = v->volume * clamp_unit(1.0f - v->pan, 0.0f);
    f32 right = v->volume * clamp_unit(1.0f + v->pan, 0.0f);
    i16 buffer[AUDIO_CALLBACK_FRAMES * 2];
    while (additional > 0) {
        u64 n;
        if (v->position < v->frame_count) {
            n = v->frame_count - v->position;
        } else if (v->loop && v->frame_count > 0) {
            // The test for a nonzero frame_count matters here: an empty looping sound would put
            // zero frames each round and never leave this loop.
            v->position = 0;
            n = v->frame_count;
        } else {
            // The flush tells SDL that no more is coming, so it converts the tail it was holding
            // back for later input.
            SDL_FlushAudioStream(stream);
            return;
        }
        if (n > AUDIO_CALLBACK_FRAMES) n = AUDIO_CALLBACK_FRAMES;
        const i16 *src = v->samples + v->position * (u64)v->channels;
        if (v->channels == 1) {
            for (u64 i = 0; i < n; i++) {
                buffer[2 * i] = saturate(src[i] * left);
                buffer[2 * i + 1] = saturate(src[i] * right);
            }
        } else {
            for (u64 i = 0; i < n; i++) {
                buffer[2 * i] = saturate(src[2 * i] * left);
                buffer[2 * i + 1] = saturate(src[2 * i + 1] * right);
            }
        }
        SDL_PutAudioStreamData(stream, buffer, (int)(n * 4));
        // Position counts frames while additional counts bytes, four to a stereo frame. A request
        // for 6000 takes one full step of 4096 and then a second; the surplus waits in the stream.
        v->position += n;
        additional -= (int)(n * 4);
    }
}

Status audio_play_music(AudioDevice *dev, const void *data, u64 len, u8 loop, f32 gain)
{
    if (dev == nullptr) return STATUS_INVALID_ARGUMENT;
    // The old music stops before the new file is looked at, so a refused file leaves silence.
    audio_stop_music(dev);
    if (len > INT_MAX) return STATUS_UNSUPPORTED;
    MusicDecoder *decoder = nullptr;
    Status st = music_open(data, len, &decoder);
    if (st != STATUS_OK) return st;
    // The decoder is stored before the stream exists, so audio_stop_music can undo a failure at
    // any later step.
    dev->music_decoder = decoder;
    dev->music_loop = loop;
    dev->music_finished = 0;
    dev->music_channels = music_channels(decoder);

    SDL_AudioSpec source{SDL_AUDIO_S16LE, (int)dev->music_channels, (int)music_rate(decoder)};
    dev->music_stream = SDL_CreateAudioStream(&source, &dev->device_spec);
    // Binding comes last in the chain, so the gain and the callback are in place before the audio
    // thread first pulls.
    if (dev->music_stream == nullptr || !SDL_SetAudioStreamGain(dev->music_stream, gain) ||
        !SDL_SetAudioStreamGetCallback(dev->music_stream, audio_music_callback, dev) ||
        !SDL_BindAudioStream(dev->device_id, dev->music_stream)) {
        audio_stop_music(dev);
        return STATUS_IO_ERROR;
    }
    return STATUS_OK;
}

void audio_set_music_gain(AudioDevice *dev, f32 gain)
{
    // The gain lives in the stream and is not kept for later music, which gets its own through
    // audio_play_music.
    if (dev != nullptr && dev->music_stream != nullptr) SDL_SetAudioStreamGain(dev->music_stream, gain);
}

void audio_stop_music(AudioDevice *dev)
{
    if (dev == nullptr) return;
    if (dev->music_stream) SDL_DestroyAudioStream(dev->music_stream);
    dev->music_stream = nullptr;
    music_close(dev->music_decoder);
    dev->music_decoder = nullptr;
}

u8 audio_music_is_playing(AudioDevice *dev)
{
    if (dev == nullptr || dev->music_stream == nullptr) return 0;
    SDL_LockAudioStream(dev->music_stream);
    bool playing = !dev->music_finished || SDL_GetAudioStreamQueued(dev->music_stream) > 0;
    SDL_UnlockAudioStream(dev->music_stream);
    return playing ? 1 : 0;
}

// A rewind that is followed by another empty decode ends the music: a file
// that opens but holds no samples would otherwise be rewound forever here,
// on the audio thread, with the stream's lock held.
void SDLCALL audio_music_callback(void *user, SDL_AudioStream *stream, int additional, int total)
{
    (void)total;
    AudioDevice *dev = (AudioDevice *)user;
    if (additional <= 0) return;
    i16 buffer[MUSIC_READ_FRAMES * MUSIC_MAX_CHANNELS];
    int channels = (int)dev->music_channels;
    bool rewound = false;
    while (!dev->music_finished) {
        int n = (int)music_read(dev->music_decoder, buffer, MUSIC_READ_FRAMES);
        if (n <= 0) {
            if (dev->music_loop && !rewound && music_rewind(dev->music_decoder)) {
                rewound = true;
                continue;
            }
            // Later callbacks skip the loop and put nothing; audio_music_is_playing still says yes
            // until the queue drains.
            dev->music_finished = 1;
            SDL_FlushAudioStream(stream);
            return;
        }
        // A read that gave frames allows the next rewind, so the music can loop any number of
        // times.
        rewound = false;
        int bytes = n * channels * 2;
        SDL_PutAudioStreamData(stream, buffer, bytes);
        additional -= bytes;
        if (additional <= 0) return;
    }
}

VoiceHandle audio_open_push_voice(AudioDevice *dev, const SampleFormat *format)
{
    if (dev == nullptr || !format_ok(format)) return 0;
    i32 slot = audio_find_free_voice(dev);
    if (slot < 0) return 0;
    AudioVoice *v = &dev->voices[slot];
    // The caller's bytes go in unconverted, so the stream is told their real format and SDL
    // converts them to the device's.
    SDL_AudioSpec source{format->bits == 8 ? SDL_AUDIO_U8 : SDL_AUDIO_S16LE, format->channels, format->rate};
    v->stream = SDL_CreateAudioStream(&source, &dev->device_spec);
    if (v->stream == nullptr) {
        voice_release(v);
        return 0;
    }
    if (!SDL_BindAudioStream(dev->device_id, v->stream)) {
        voice_release(v);
        return 0;
    }
    // No callback reads this voice, so its kind can be set after binding; until then an empty
    // stream just gives silence.
    v->kind = AUDIO_VOICE_PUSH;
    v->channels = format->channels;
    return voice_take_handle(dev, (u32)slot);
}

Status audio_push_voice_put(AudioDevice *dev, VoiceHandle handle, const void *data, u64 len)
{
    AudioVoice *v = voice_for(dev, handle, false, true);
    if (v == nullptr || len > INT_MAX) return STATUS_INVALID_ARGUMENT;
    return SDL_PutAudioStreamData(v->stream, data, (int)len) ? STATUS_OK : STATUS_IO_ERROR;
}

void audio_push_voice_flush(AudioDevice *dev, VoiceHandle handle)
{
    AudioVoice *v = voice_for(dev, handle, false, true);
    if (v != nullptr) SDL_FlushAudioStream(v->stream);
}

u32 audio_push_voice_queued(AudioDevice *dev, VoiceHandle handle)
{
    AudioVoice *v = voice_for(dev, handle, false, true);
    if (v == nullptr) return 0;
    int queued = SDL_GetAudioStreamQueued(v->stream);
    return queued > 0 ? (u32)queued : 0;
}
