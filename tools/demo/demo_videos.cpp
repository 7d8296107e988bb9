// The demo's videos and talking heads, drawn by small procedures: the intro
// (a sky whose colours cycle, a bouncing ball, a tiled banner and a tune),
// the stage-jump video (rings rushing outward with a rising whoosh), short
// cut-scenes, and talking and waiting heads for the keeper and the Skelk.
#include <cmath>
#include <cstring>

#include "demo.h"
#include "demo_archives.h"
#include "flc_writer.h"
#include "smk_writer.h"

namespace {

constexpr f64 PI = 3.14159265358979323846;

struct Canvas {
    u32 w, h;
    std::vector<u8> px;
};

void fill_rect(Canvas *c, i32 x0, i32 y0, i32 w, i32 h, u8 v)
{
    for (i32 y = y0; y < y0 + h; y++)
        for (i32 x = x0; x < x0 + w; x++)
            if (x >= 0 && y >= 0 && x < (i32)c->w && y < (i32)c->h) c->px[(u32)y * c->w + (u32)x] = v;
}

void fill_disc(Canvas *c, f64 cx, f64 cy, f64 r, u8 base, u8 shades)
{
    for (i32 y = (i32)(cy - r); y <= (i32)(cy + r); y++) {
        for (i32 x = (i32)(cx - r); x <= (i32)(cx + r); x++) {
            f64 dx = x - cx, dy = y - cy;
            f64 d = std::sqrt(dx * dx + dy * dy);
            if (d > r || x < 0 || y < 0 || x >= (i32)c->w || y >= (i32)c->h) continue;
            // Lit from the upper left.
            f64 light = 1.0 - std::sqrt((dx + r / 3) * (dx + r / 3) + (dy + r / 3) * (dy + r / 3)) / (1.5 * r);
            u8 shade = (u8)std::fmax(0, std::fmin(shades - 1, light * shades));
            c->px[(u32)y * c->w + (u32)x] = (u8)(base + shade);
        }
    }
}

// 6-bit palette entries.
void set_colour(std::vector<u8> *p, u32 i, f64 r, f64 g, f64 b)
{
    (*p)[3 * i] = (u8)std::fmax(0, std::fmin(63, r * 63));
    (*p)[3 * i + 1] = (u8)std::fmax(0, std::fmin(63, g * 63));
    (*p)[3 * i + 2] = (u8)std::fmax(0, std::fmin(63, b * 63));
}

// A short tune of plain tones with a soft start and end to each note.
std::vector<i16> tune(u32 rate, u32 samples, const f64 *notes, u32 note_count)
{
    std::vector<i16> out(samples);
    u32 per_note = samples / note_count;
    for (u32 i = 0; i < samples; i++) {
        u32 n = std::min(i / per_note, note_count - 1);
        f64 t = (f64)(i - n * per_note) / rate;
        f64 envelope = std::fmin(1.0, std::fmin(t * 40, (f64)(per_note - (i - n * per_note)) / rate * 20));
        f64 s = std::sin(2 * PI * notes[n] * t) * 0.5 + std::sin(4 * PI * notes[n] * t) * 0.15;
        out[i] = (i16)(s * envelope * 12000);
    }
    return out;
}

// Splits a whole sound among frames of frame_ms each.
void spread_sound(SmkWriterVideo *v, u32 track, const std::vector<u8> &pcm, u32 bytes_per_sample, f64 frame_ms)
{
    u32 rate = v->tracks[track].rate;
    u64 done = 0;
    for (size_t f = 0; f < v->frames.size(); f++) {
        u64 until = (u64)std::llround((f64)(f + 1) * frame_ms * rate / 1000.0) * bytes_per_sample;
        if (f + 1 == v->frames.size()) until = pcm.size();
        until = std::min<u64>(until, pcm.size());
        v->frames[f].audio[track].assign(pcm.begin() + (long)done, pcm.begin() + (long)until);
        done = until;
    }
}

// The intro: 640x480 at 15 frames a second for four seconds.
std::vector<u8> story_video()
{
    const u32 w = 640, h = 480, frames = 60;
    const f64 frame_ms = 66.67;
    SmkWriterVideo v{};
    v.width = w;
    v.height = h;
    v.rate = -6667;
    v.tracks[0] = {true, true, true, false, 22050};
    Canvas sky{w, h, std::vector<u8>(w * h)};
    for (u32 y = 0; y < h; y++)
        for (u32 x = 0; x < w; x++) sky.px[y * w + x] = (u8)((y / 8) % 60);
    for (u32 f = 0; f < frames; f++) {
        Canvas c = sky;
        // The ground, and a banner of tiles that slides in.
        fill_rect(&c, 0, 400, w, 80, 62);
        i32 banner_x = (i32)w - (i32)(f * 12);
        for (i32 ty = 0; ty < 48; ty++)
            for (i32 tx = 0; tx < 160; tx++) {
                i32 x = banner_x + tx, y = 40 + ty;
                if (x >= 0 && x < (i32)w) c.px[(u32)y * w + (u32)x] = (u8)(128 + ((tx / 3) ^ (ty / 2)) % 48);
            }
        f64 t = f / 15.0;
        f64 bx = 80 + t * 120, by = 360 - std::fabs(std::sin(t * 2.2)) * 260;
        fill_disc(&c, bx, by, 36, 64, 32);
        SmkWriterFrame frame;
        frame.pixels = c.px;
        if (f % 2 == 0) {
            std::vector<u8> p(768, 0);
            for (u32 i = 0; i < 60; i++) {
                // The sky's bands cycle through a dusk gradient.
                f64 k = ((i + f / 2) % 60) / 60.0;
                set_colour(&p, i, 0.2 + 0.6 * k, 0.2 + 0.3 * k, 0.5 + 0.4 * (1 - k));
            }
            set_colour(&p, 62, 0.15, 0.35, 0.1);
            for (u32 i = 0; i < 32; i++) set_colour(&p, 64 + i, 0.3 + i / 45.0, 0.1 + i / 60.0, 0.1);
            for (u32 i = 0; i < 48; i++) set_colour(&p, 128 + i, 0.5 + i / 96.0, 0.45, 0.2 + i / 100.0);
            frame.palette = p;
        }
        v.frames.push_back(frame);
    }
    const f64 notes[] = {262, 330, 392, 523, 392, 330, 294, 349, 440, 587, 440, 349, 262, 392, 523, 262};
    u32 samples = (u32)(frames * frame_ms * 22050 / 1000);
    std::vector<i16> sound = tune(22050, samples, notes, 16);
    std::vector<u8> pcm(sound.size() * 2);
    memcpy(pcm.data(), sound.data(), pcm.size());
    spread_sound(&v, 0, pcm, 2, frame_ms);
    return smk_write(v);
}

// Rings rushing outward over 320x100 lines shown doubled; a rising whoosh
// in 8-bit sound. The cut-scenes are the same with other colours.
std::vector<u8> rings_video(u32 frames, f64 hue, bool sound)
{
    const u32 w = 320, h = 100;
    SmkWriterVideo v{};
    v.width = w;
    v.height = h;
    v.rate = 50;
    v.flags = 4;
    if (sound) v.tracks[0] = {true, true, false, false, 11025};
    for (u32 f = 0; f < frames; f++) {
        Canvas c{w, h, std::vector<u8>(w * h)};
        for (u32 y = 0; y < h; y++) {
            for (u32 x = 0; x < w; x++) {
                f64 dx = (x - w / 2.0), dy = (y - h / 2.0) * 2;
                f64 d = std::sqrt(dx * dx + dy * dy);
                c.px[y * w + x] = (u8)(((u32)(d / 6) + 64 - f * 2 % 64) % 16);
            }
        }
        SmkWriterFrame frame;
        frame.pixels = c.px;
        if (f == 0) {
            std::vector<u8> p(768, 0);
            for (u32 i = 0; i < 16; i++) {
                f64 k = i / 15.0;
                set_colour(&p, i, k * hue, k * (1 - hue) * 0.8, k);
            }
            frame.palette = p;
        }
        v.frames.push_back(frame);
    }
    if (sound) {
        u32 samples = frames * 50 * 11025 / 1000;
        std::vector<u8> pcm(samples);
        u32 noise = 7;
        f64 low = 0;
        for (u32 i = 0; i < samples; i++) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            f64 k = (f64)i / samples;
            low += (((noise & 0xFF) - 128.0) - low) * (0.05 + 0.5 * k);
            f64 env = std::sin(PI * k);
            pcm[i] = (u8)(128 + low * env * 0.9);
        }
        spread_sound(&v, 0, pcm, 1, 50);
    }
    return smk_write(v);
}

// How a speaker's head looks: its skin (the lit side, then how much darker
// the shaded side is), its eyes and mouth, the backdrop, and whether it is a
// skull with a jaw that drops as it talks.
struct HeadLook {
    f64 skin[3];
    f64 eyes[3];
    f64 mouth[3];
    f64 backdrop[3];
    bool skull;
};

const HeadLook KEEPER_HEAD = {{0.95, 0.67, 0.45}, {0.1, 0.1, 0.1}, {0.4, 0.05, 0.05}, {0.1, 0.15, 0.3}, false};
const HeadLook SKELK_HEAD = {{0.93, 0.9, 0.78}, {0.2, 0.02, 0.02}, {0.05, 0.04, 0.03}, {0.12, 0.2, 0.1}, true};

// A speaker's head: a face whose mouth moves while talking and whose eyes
// blink while waiting.
std::vector<u8> talking_head(const HeadLook &look, bool talking, u32 variant)
{
    const u16 w = 320, h = 240;
    FlcWriterAnim a{};
    a.width = w;
    a.height = h;
    a.fli = !talking;  // the waiting heads are FLI files, timed in 70ths of a second
    a.speed = talking ? 100 : 7;
    u32 frames = talking ? 8 : 10;
    for (u32 f = 0; f <= frames; f++) {
        Canvas c{w, h, std::vector<u8>(w * h)};
        for (u32 y = 0; y < h; y++)
            for (u32 x = 0; x < w; x++) c.px[y * w + x] = (u8)(1 + (y * 6 / h));
        // The face sits in the left quarter: the dialogue's frame shows the
        // picture's left half through its hole.
        bool blink = !talking && ((f + variant) % 10 == 4 || (f + variant) % 10 == 5);
        u32 open = talking ? (u32)(std::fabs(std::sin((f + variant) * 0.9)) * 12) + 2 : 3;
        if (look.skull) {
            // A skull: a round crown, a jaw hung below it that drops as it
            // talks, deep sockets with a glint and a row of teeth.
            fill_disc(&c, 80, 95, 56, 16, 16);
            fill_rect(&c, 56, 128 + (i32)open, 48, 26, 20);
            fill_rect(&c, 58, 128, 44, (i32)open, 41);
            for (i32 t = 0; t < 6; t++) fill_rect(&c, 60 + t * 7, 128 + (i32)open, 5, 6, 28);
            fill_disc(&c, 60, 92, 13, 40, 1);
            fill_disc(&c, 100, 92, 13, 40, 1);
            if (!blink) {
                fill_rect(&c, 58, 90, 4, 4, 30);
                fill_rect(&c, 98, 90, 4, 4, 30);
            }
            fill_rect(&c, 76, 108, 8, 12, 40);
        } else {
            fill_disc(&c, 80, 110, 60, 16, 16);
            fill_rect(&c, 52, 90, 14, blink ? 2 : 8, 40);
            fill_rect(&c, 94, 90, 14, blink ? 2 : 8, 40);
            fill_rect(&c, 65, 140 - (i32)open / 2, 30, (i32)open, 41);
        }
        FlcWriterFrame frame;
        frame.pixels = c.px;
        if (f == 0) {
            std::vector<u8> p(768, 0);
            // FLI palettes hold 6 bits a component, FLC ones 8.
            auto colour = [&](u32 i, f64 r, f64 g, f64 b) {
                if (a.fli) {
                    set_colour(&p, i, r, g, b);
                    return;
                }
                const f64 rgb[3] = {r, g, b};
                for (u32 j = 0; j < 3; j++) p[3 * i + j] = (u8)(std::fmax(0, std::fmin(1.0, rgb[j])) * 255);
            };
            for (u32 i = 0; i < 8; i++) {
                f64 k = i / 7.0;
                colour(i, look.backdrop[0] + 0.1 * k, look.backdrop[1] + 0.2 * k, look.backdrop[2] + 0.3 * k);
            }
            for (u32 i = 0; i < 16; i++) {
                f64 shade = 0.45 + 0.55 * i / 15.0;
                colour(16 + i, look.skin[0] * shade, look.skin[1] * shade, look.skin[2] * shade);
            }
            colour(40, look.eyes[0], look.eyes[1], look.eyes[2]);
            colour(41, look.mouth[0], look.mouth[1], look.mouth[2]);
            frame.palette = p;
        }
        a.frames.push_back(frame);
    }
    // The last frame leads back to the first: the ring frame.
    a.frames.back().pixels = a.frames.front().pixels;
    a.ring = true;
    return flc_write(a);
}

}  // namespace

void demo_write_videos(DemoOutput *out)
{
    demo_write(out, "VIDEOS/STORY.SMK", story_video());
    demo_write(out, "VIDEOS/JUMP.SMK", rings_video(40, 0.3, true));
    demo_write(out, "VIDEOS/ANCHORS.SMK", rings_video(30, 0.9, true));
    demo_write(out, "VIDEOS/CHOP2.SMK", rings_video(30, 1.0, false));
    demo_write(out, "VIDEOS/MALE.SMK", rings_video(30, 0.5, true));
    demo_write(out, "VIDEOS/FEMALE.SMK", rings_video(30, 0.7, true));
}

std::vector<DemoArchiveFile> demo_talking_head_entries()
{
    return {
        {"FLC.KVA", "KETALK00.FLC", 0, talking_head(KEEPER_HEAD, true, 0), false},
        {"FLC.KVA", "KETALK01.FLC", 0, talking_head(KEEPER_HEAD, true, 3), true},
        {"FLC.KVA", "KETALK02.FLC", 0, talking_head(KEEPER_HEAD, true, 5), false},
        {"FLC.KVA", "KETALK03.FLC", 0, talking_head(KEEPER_HEAD, true, 7), true},
        {"FLC.KVA", "KEWAIT00.FLC", 0, talking_head(KEEPER_HEAD, false, 0), true},
        {"FLC.KVA", "KEWAIT01.FLC", 0, talking_head(KEEPER_HEAD, false, 2), false},
        // The Skelk ("sk1" talks as "SK").
        {"FLC.KVA", "SKTALK00.FLC", 0, talking_head(SKELK_HEAD, true, 0), true},
        {"FLC.KVA", "SKTALK01.FLC", 0, talking_head(SKELK_HEAD, true, 4), false},
        {"FLC.KVA", "SKWAIT00.FLC", 0, talking_head(SKELK_HEAD, false, 0), false},
    };
}
