// The demo's sounds: short generated tones and noises as the numbered
// effects of GAMEDATA/VANTH.SND and the voice lines of WAVES.KVA, and the
// music tracks "MUSIC/Track%02d.ogg" as real Ogg Vorbis (a few seconds of
// tones each, encoded by oggenc). Nothing here is recorded; every sound is
// a small formula.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_archives.h"
#include "wav_writer.h"

static constexpr u32 EFFECT_RATE = 22050;
static constexpr u32 MUSIC_RATE = 22050;

enum DemoSoundShape { SHAPE_TONE, SHAPE_NOISE, SHAPE_CHIRP };

struct DemoSound {
    u16 first;  // a run of sound numbers sharing one recipe
    u16 last;
    DemoSoundShape shape;
    f64 seconds;
    f64 frequency;  // tone and chirp start; each number in the run a little higher
    u16 bits;       // stored as 8- or 16-bit
    u16 channels;
};

// The ambient table's numbers, the footsteps, doors and lifts of the low
// numbers, and the combat, cries and spell sounds of the 400s.
static const DemoSound DEMO_SOUNDS[] = {
    {1, 5, SHAPE_NOISE, 0.6, 0, 8, 1},          // wind and water
    {6, 27, SHAPE_TONE, 0.25, 330, 16, 1},      // doors, lifts, switches, the interface
    {28, 31, SHAPE_CHIRP, 0.5, 900, 16, 1},     // birds
    {48, 50, SHAPE_NOISE, 0.8, 0, 8, 2},        // distant rumble
    {100, 100, SHAPE_TONE, 1.0, 110, 16, 2},    // a low drone
    {217, 217, SHAPE_CHIRP, 0.4, 1500, 8, 1},   // a bell
    {329, 348, SHAPE_TONE, 0.5, 220, 8, 1},     // drips and creaks
    {400, 440, SHAPE_CHIRP, 0.3, 500, 16, 1},   // swings, hits, cries, missiles
};

// Voice lines of the talking heads, named as the conversations name them.
static const char *const DEMO_VOICE_LINES[] = {"WELCOME.WAV", "FAREWELL.WAV", "WARDEN1.WAV"};
// The gate keeper's lines, named by the rows of his text table: a murmur
// of syllables some seconds long, so his head talks while it plays.
struct DemoSpokenLine {
    const char *name;
    f64 seconds;
    f64 pitch;  // Hz
};
static const DemoSpokenLine DEMO_KEEPER_LINES[] = {
    {"KP001.WAV", 3.0, 120}, {"KP002.WAV", 2.5, 125}, {"KP003.WAV", 3.0, 115},
    {"KP004.WAV", 1.5, 130}, {"KP005.WAV", 2.0, 140}, {"KP006.WAV", 2.0, 118},
    {"KP007.WAV", 2.0, 122}, {"KP020.WAV", 2.0, 110},
};

struct DemoTrack {
    u32 number;             // "MUSIC/Track%02d.ogg"
    f64 seconds;
    std::vector<f64> notes;  // a short figure of notes in Hz, repeated
};

// Track 2 is the first stage's, 5 the water levels', 6 the title's. The
// others are left out, so a level asking for them runs without music.
static const DemoTrack DEMO_TRACKS[] = {
    {2, 4.0, {220.0, 277.2, 329.6, 277.2}},
    {5, 3.0, {196.0, 246.9, 293.7}},
    {6, 5.0, {261.6, 329.6, 392.0, 523.3, 392.0, 329.6}},
};

static std::vector<i16> chirp(u32 rate, u32 frames, f64 start)
{
    std::vector<i16> out(frames);
    f64 phase = 0;
    for (u32 i = 0; i < frames; i++) {
        f64 t = (f64)i / frames;
        phase += 2.0 * M_PI * start * (1.0 + t) / rate;
        f64 envelope = std::exp(-4.0 * t) * std::fmin(1.0, i / (rate * 0.005));
        out[i] = (i16)std::lround(9000.0 * std::sin(phase) * envelope);
    }
    return out;
}

static std::vector<u8> encode(const std::vector<i16> &mono, u16 bits, u16 channels)
{
    std::vector<u8> pcm;
    for (u32 i = 0; i < mono.size(); i++) {
        for (u16 c = 0; c < channels; c++) {
            // The second channel lags a little, so stereo sounds are not mono.
            i16 s = c == 0 || i < 40 ? mono[i] : mono[i - 40];
            if (bits == 8) {
                pcm.push_back((u8)((s >> 8) + 128));
            } else {
                pcm.push_back((u8)(s & 0xFF));
                pcm.push_back((u8)((u16)s >> 8));
            }
        }
    }
    return wav_write({bits, channels, EFFECT_RATE}, pcm.data(), pcm.size());
}

static std::vector<u8> effect(const DemoSound &d, u16 number)
{
    u32 frames = (u32)(d.seconds * EFFECT_RATE);
    f64 step = 1.0 + 0.03 * (number - d.first);
    std::vector<i16> mono;
    switch (d.shape) {
    case SHAPE_TONE: mono = wav_tone(EFFECT_RATE, frames, d.frequency * step, 9000); break;
    case SHAPE_NOISE: mono = wav_noise(EFFECT_RATE, frames, 7000, d.seconds / 3, number * 2654435761u); break;
    case SHAPE_CHIRP: mono = chirp(EFFECT_RATE, frames, d.frequency * step); break;
    }
    return encode(mono, d.bits, d.channels);
}

std::vector<DemoArchiveFile> demo_sound_entries()
{
    std::vector<DemoArchiveFile> files;
    for (const DemoSound &d : DEMO_SOUNDS)
        for (u32 n = d.first; n <= d.last; n++)
            files.push_back({"VANTH.SND", "", (u16)n, effect(d, (u16)n), n % 4 == 0});
    u32 i = 0;
    for (const char *name : DEMO_VOICE_LINES) {
        std::vector<i16> line = chirp(EFFECT_RATE, EFFECT_RATE, 180.0 + 40 * i++);
        files.push_back({"WAVES.KVA", name, 0, encode(line, 16, 1), false});
    }
    for (const DemoSpokenLine &l : DEMO_KEEPER_LINES) {
        u32 frames = (u32)(l.seconds * EFFECT_RATE);
        std::vector<i16> murmur(frames);
        for (u32 k = 0; k < frames; k++) {
            f64 t = (f64)k / EFFECT_RATE;
            f64 syllable = std::fabs(std::sin(M_PI * t * 4.0));
            f64 voice = std::sin(2 * M_PI * l.pitch * t) + 0.5 * std::sin(2 * M_PI * l.pitch * 2.01 * t);
            murmur[k] = (i16)std::lround(7000.0 * syllable * voice);
        }
        files.push_back({"WAVES.KVA", l.name, 0, encode(murmur, 16, 1), l.seconds > 2.5});
    }
    return files;
}

static std::vector<i16> music_figure(const DemoTrack &track)
{
    u32 frames = (u32)(track.seconds * MUSIC_RATE);
    u32 note_frames = MUSIC_RATE / 4;
    std::vector<i16> out(frames * 2);
    for (u32 i = 0; i < frames; i++) {
        u32 k = i / note_frames;
        f64 f = track.notes[k % track.notes.size()];
        f64 t = (f64)(i % note_frames) / MUSIC_RATE;
        f64 envelope = std::exp(-3.0 * t) * std::fmin(1.0, t / 0.005);
        f64 s = 6000.0 * envelope * std::sin(2.0 * M_PI * f * t);
        f64 bass = 3000.0 * std::sin(2.0 * M_PI * track.notes[0] / 2 * i / MUSIC_RATE);
        out[2 * i] = (i16)std::lround(s + bass);
        out[2 * i + 1] = (i16)std::lround(s * 0.7 + bass);
    }
    return out;
}

void demo_write_sounds(DemoOutput *out)
{
    for (const DemoTrack &track : DEMO_TRACKS) {
        std::vector<i16> pcm = music_figure(track);
        std::vector<u8> wav = wav_write({16, 2, MUSIC_RATE}, pcm.data(), pcm.size() * 2);
        std::vector<u8> ogg;
        if (!wav_encode_ogg(wav, out->root, track.number, &ogg)) {
            out->ok = false;
            return;
        }
        char name[32];
        snprintf(name, sizeof name, "MUSIC/Track%02u.ogg", track.number);
        demo_write(out, name, ogg);
    }
}
