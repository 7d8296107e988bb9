// The one playback device and every voice that plays on it. There is no mixer
// here: each voice is an SDL audio stream bound to the device, fed by a
// get-callback on SDL's audio thread (samples, music) or filled by the main
// thread (push voices, for a video's sound). The device record, its voices'
// samples and the music decoder belong to this module; the caller keeps the
// music file's bytes alive while it plays.
#pragma once

#include <SDL3/SDL_audio.h>

#include "core/status.h"
#include "core/types.h"

struct MusicDecoder;

constexpr u32 AUDIO_VOICE_COUNT = 64;
constexpr u32 AUDIO_CALLBACK_FRAMES = 1024;  // most frames a callback puts in one step
constexpr i32 AUDIO_MAX_RATE = 192000;
constexpr u32 AUDIO_GENERATION_MASK = 0x7FFFFF;

// (slot + 1) | (generation << 8); 0 is no voice. A handle kept after its voice
// ended or its slot was reused no longer matches and is ignored.
typedef u32 VoiceHandle;

typedef u32 AudioVoiceKind;

enum : AudioVoiceKind {
    AUDIO_VOICE_FREE = 0,
    AUDIO_VOICE_SAMPLE = 1,  // PCM copied in, fed by audio_voice_callback
    AUDIO_VOICE_PUSH = 2,    // filled by the main thread
};

struct AudioVoice {
    AudioVoiceKind kind;
    VoiceHandle handle;
    SDL_AudioStream *stream;  // owned
    i16 *samples;             // interleaved, heap, owned; sample voices only
    u64 frame_count;
    u64 position;  // next frame to feed; written by the audio thread
    i32 channels;  // 1 or 2
    u8 loop;
    f32 volume;  // 1.0 is full scale; not clamped
    f32 pan;     // -1 left .. 1 right
};

// Bits 8 is unsigned 8-bit, 16 signed 16-bit little-endian.
struct SampleFormat {
    i32 bits;
    i32 channels;
    i32 rate;
};

struct AudioDevice {
    SDL_AudioDeviceID device_id;
    SDL_AudioSpec device_spec;  // what every stream converts to
    AudioVoice voices[AUDIO_VOICE_COUNT];
    u32 generation;  // the last one handed out
    SDL_AudioStream *music_stream;
    MusicDecoder *music_decoder;
    u32 music_channels;  // 1 or 2
    u8 music_loop;
    u8 music_finished;  // set on the audio thread once the decoder ran dry
};

// Opens the default playback device (SDL's audio subsystem must be up).
// STATUS_IO_ERROR when the device cannot be opened, with an error-level log
// line; STATUS_OUT_OF_MEMORY. The record is freed by audio_close_device.
Status audio_open_device(AudioDevice **out);
// Null is ignored. Stops the music and every voice, then closes the device.
void audio_close_device(AudioDevice *dev);
// Pausing stops every voice and the music together.
void audio_set_paused(AudioDevice *dev, u8 paused);

// A copy of the PCM bytes plays at the given volume and pan; 0 when the
// format is refused, no slot is free or SDL fails.
VoiceHandle audio_play_sample(AudioDevice *dev, const void *data, u64 len, const SampleFormat *format, f32 volume,
                              f32 pan, u8 loop);
void audio_voice_set_volume_pan(AudioDevice *dev, VoiceHandle handle, f32 volume, f32 pan);
// Sample and push voices; a stale handle is ignored.
void audio_voice_stop(AudioDevice *dev, VoiceHandle handle);
u8 audio_voice_is_playing(AudioDevice *dev, VoiceHandle handle);

// Ogg Vorbis from memory, replacing any music playing. STATUS_UNSUPPORTED
// above INT_MAX bytes, STATUS_MALFORMED_DATA when it is not a Vorbis stream
// the decoder opens (a damaged file among them), STATUS_IO_ERROR when SDL
// fails. data must outlive the music.
Status audio_play_music(AudioDevice *dev, const void *data, u64 len, u8 loop, f32 gain);
void audio_set_music_gain(AudioDevice *dev, f32 gain);  // dev may be null
void audio_stop_music(AudioDevice *dev);
u8 audio_music_is_playing(AudioDevice *dev);

// A stream the main thread fills itself, such as a video's sound; it lives
// until audio_voice_stop. 0 when the format is refused or no slot is free.
VoiceHandle audio_open_push_voice(AudioDevice *dev, const SampleFormat *format);
// STATUS_INVALID_ARGUMENT for a handle that is not a live push voice or len
// above INT_MAX; STATUS_IO_ERROR when SDL refuses the data.
Status audio_push_voice_put(AudioDevice *dev, VoiceHandle handle, const void *data, u64 len);
// Plays out the last partial data.
void audio_push_voice_flush(AudioDevice *dev, VoiceHandle handle);
// Bytes still waiting in the voice's stream; 0 for a stale handle.
u32 audio_push_voice_queued(AudioDevice *dev, VoiceHandle handle);

// The get-callbacks, run on SDL's audio thread with the stream locked.
// Offered so a stream bound to no device can be pulled in tests.
void SDLCALL audio_voice_callback(void *voice, SDL_AudioStream *stream, int additional, int total);
void SDLCALL audio_music_callback(void *dev, SDL_AudioStream *stream, int additional, int total);
