// The picture layer: full-window pictures (title, front-end backgrounds,
// video frames, talking heads) in a texture of their own size, blitted to the
// window letterboxed over black. One instance, owned by the game record.
#pragma once

#include "core/status.h"
#include "gamedata/kvi.h"

constexpr u32 PICTURE_MAX_SIDE = 8192;

struct PictureLayer {
    u32 texture;
    u32 framebuffer;
    u32 width;   // 0 until the first upload that works: nothing is shown
    u32 height;
};

Status picture_create(PictureLayer **out);
void picture_destroy(PictureLayer *picture);
// w x h RGBA pixels, top row first.
Status picture_upload_rgba(PictureLayer *picture, const u8 *rgba, u32 w, u32 h);
// Frame 0 of a palettized image, opaque.
Status picture_upload_image(PictureLayer *picture, const Image *image);
void picture_present(const PictureLayer *picture, int w, int h);
// True with the picture pixel under the window point (x, y down).
bool picture_window_to_image(const PictureLayer *picture, int w, int h, f32 x, f32 y, i32 *px, i32 *py);
// The damage flash: green and blue of every window pixel cleared.
void render_red_tint(int w, int h);
// Whether a frame at game time now falls in the flash after a hit.
bool render_red_tint_due(u32 hit_time, u32 now);
