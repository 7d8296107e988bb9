// The overlay: the one 640x480 RGBA canvas every 2-D screen, text and
// message is drawn on by the CPU, uploaded when it changed and shown over the
// window in the largest centred 4:3 rectangle with alpha blending. One
// instance, owned by the game record; the game runs without it when it
// cannot be made.
#pragma once

#include "core/status.h"
#include "gamedata/font.h"
#include "gamedata/kvi.h"

constexpr i32 OVERLAY_WIDTH = 640;
constexpr i32 OVERLAY_HEIGHT = 480;

// Boxes of the canvas drawn over the window at most; runs past these are
// merged into the last.
constexpr u32 OVERLAY_SHOWN_MAX = 8;
struct OverlayBox {
    i32 x0, y0, x1, y1;  // x1, y1 exclusive
    u8 opaque;
};

struct Overlay {
    u8 *pixels;  // R, G, B, A; row 0 at the top, rows of 2560 bytes
    u8 dirty;    // set by every drawing operation, cleared when settled
    // The canvas as last settled, and how often it has changed: a canvas
    // drawn again to the same pixels is no change and is not uploaded again.
    u8 *settled;
    u32 generation;
    u8 upload_due;
    // The rows and columns holding anything not fully see-through, found
    // when the canvas settles (x1, y1 exclusive; empty when x0 >= x1); and
    // within it the runs of rows that hold something, one box each, marked
    // when every pixel of the box is opaque: only those boxes are blended
    // over the window.
    i32 shown_x0, shown_y0, shown_x1, shown_y1;
    OverlayBox shown[OVERLAY_SHOWN_MAX];
    u32 shown_count;
    i32 clip_x0, clip_y0, clip_x1, clip_y1;  // x1 and y1 exclusive
    u32 texture;
    u32 program;
    u32 vao;
    i32 u_tex;
};

// With gl false only the canvas is made (no texture or shaders): for code
// that draws without a window, such as the tests.
Status overlay_create(Overlay **out, bool gl = true);
void overlay_destroy(Overlay *overlay);
void overlay_clear(Overlay *overlay);
void overlay_set_clip(Overlay *overlay, i32 x, i32 y, i32 w, i32 h);
// 0xRRGGBBAA; 0 outside the canvas.
u32 overlay_get_pixel(const Overlay *overlay, i32 x, i32 y);
void overlay_fill_rect(Overlay *overlay, i32 x, i32 y, i32 w, i32 h, u32 colour);
void overlay_draw_rect_outline(Overlay *overlay, i32 x, i32 y, i32 w, i32 h, u32 colour);
void overlay_draw_image_frame(Overlay *overlay, const Image *image, u32 frame, i32 x, i32 y);
void overlay_draw_image(Overlay *overlay, const Image *image, i32 x, i32 y);
void overlay_draw_rgb(Overlay *overlay, const u8 *rgb, i32 w, i32 h, i32 x, i32 y);
i32 overlay_text_width(const Font *font, const char *text);
i32 overlay_text_char_advance(const Font *font, u8 byte);
i32 overlay_text_line_height(const Font *font);
// Draws with the top-left corner at (x, y); returns the advance in pixels.
i32 overlay_text_draw(Overlay *overlay, const Font *font, i32 x, i32 y, const char *text);
// Compares a canvas drawn since the last call with the one settled then;
// returns the count of changes so far, so that the caller can tell whether
// the picture changed.
u32 overlay_settle(Overlay *overlay);
// The window rows, counted from the bottom, that the canvas as settled
// covers with opaque pixels across the whole window when shown in a w x h
// window: what is drawn under them is never seen.
i32 overlay_covered_rows(const Overlay *overlay, int w, int h);
// Uploads when changed and draws the canvas letterboxed over the window; an
// empty canvas costs nothing.
void overlay_present(Overlay *overlay, int w, int h);
u32 overlay_compile_shader(u32 kind, const char *source);
