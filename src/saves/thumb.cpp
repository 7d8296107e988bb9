#include "saves/thumb.h"

// Widening a 5-bit channel repeats its top bits below, so 31 becomes 255 and
// 0 stays 0.
static u8 widen5(u32 c) { return (u8)((c << 3) | (c >> 2)); }

void thumb_rgb555_to_rgb(const u8* pixels, u8* out) {
    for (u32 i = 0; i < THUMB_PIXELS; i++) {
        u32 p = (u32)pixels[i * 2] | ((u32)pixels[i * 2 + 1] << 8);
        out[i * 3 + 0] = widen5((p >> 10) & 31);
        out[i * 3 + 1] = widen5((p >> 5) & 31);
        out[i * 3 + 2] = widen5(p & 31);
    }
}

u32 thumb_check(const u8* pixels) {
    u32 h = 2166136261u;  // FNV-1a
    for (u32 i = 0; i < THUMB_RAW_BYTES; i++) h = (h ^ pixels[i]) * 16777619u;
    return h ? h : 1;
}
