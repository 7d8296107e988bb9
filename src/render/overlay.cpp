/*
 * Draws pixels, rectangles, images and text into a canvas in main memory and shows that canvas
 * over the window with OpenGL. Drawing calls write through put_pixel, which applies the clip, and
 * mark the canvas dirty. overlay_settle then compares it with the last settled copy, and only a
 * real difference raises the generation, requests an upload and finds the boxes holding something.
 * overlay_present settles, uploads if due and blends those boxes. overlay_covered_rows reads the
 * same boxes, so it describes the canvas as last settled, not drawing done since.
 */
#include "render/overlay.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "render/gl.h"

// Makes the four strip corners from gl_VertexID alone, so no vertex buffer is needed. IDs 0 to 3
// give p = (0,0), (1,0), (0,1), (1,1). v is flipped because canvas row 0 is the top while GL's y
// points up: ID 0, the lower left corner, samples v = 1, the canvas's last row.
static const char *const OVERLAY_VERTEX_SHADER =
    "#version 330 core\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));\n"
    "    v_uv = vec2(p.x, 1.0 - p.y);\n"
    "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";

static const char *const OVERLAY_FRAGMENT_SHADER =
    "#version 330 core\n"
    "in vec2 v_uv;\n"
    "uniform sampler2D u_tex;\n"
    "out vec4 o_color;\n"
    "void main() { o_color = texture(u_tex, v_uv); }\n";

// 640 * 480 * 4 = 1,228,800 bytes, the size of one canvas.
static constexpr u64 OVERLAY_BYTES = (u64)OVERLAY_WIDTH * OVERLAY_HEIGHT * 4;

// Returns the shader name, or 0 after logging the driver's message; 0 is never a valid shader
// name, so callers can test for it. Needs a current GL context.
u32 overlay_compile_shader(u32 kind, const char *source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        GLsizei len = 0;
        glGetShaderInfoLog(shader, sizeof log, &len, log);
        // Ends the text inside the buffer whatever length was reported; with len left at 0 the
        // message is empty.
        log[len < (GLsizei)sizeof log ? len : (GLsizei)sizeof log - 1] = 0;
        log_message(LOG_ERROR, "overlay shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// On any failure *out stays null and all that was made so far is released. With gl false no GL
// call is made, so no context is needed.
Status overlay_create(Overlay **out, bool gl)
{
    *out = nullptr;
    Overlay *o = (Overlay *)calloc(1, sizeof(Overlay));
    if (!o) return STATUS_OUT_OF_MEMORY;
    // The canvas, then the copy of it as last settled.
    o->pixels = (u8 *)calloc(2, (size_t)OVERLAY_BYTES);
    // Both canvases live in one block, so freeing pixels frees settled too; settled must never be
    // freed by itself.
    o->settled = o->pixels ? o->pixels + OVERLAY_BYTES : nullptr;
    // Both canvases start as zeros, so a first settle may find no change; this makes the first
    // present upload anyway.
    o->upload_due = 1;
    o->clip_x1 = OVERLAY_WIDTH;
    o->clip_y1 = OVERLAY_HEIGHT;
    // 0 is a valid uniform location, so the zeroed memory cannot stand for none; GL ignores a set
    // to location -1.
    o->u_tex = -1;
    if (!gl) {
        if (!o->pixels) {
            free(o);
            return STATUS_OUT_OF_MEMORY;
        }
        *out = o;
        return STATUS_OK;
    }
    GLuint vs = overlay_compile_shader(GL_VERTEX_SHADER, OVERLAY_VERTEX_SHADER);
    GLuint fs = overlay_compile_shader(GL_FRAGMENT_SHADER, OVERLAY_FRAGMENT_SHADER);
    // The canvas allocation is checked together with the shaders so that one cleanup serves every
    // mix of failures. Running out of memory takes precedence in the status.
    if (!o->pixels || !vs || !fs) {
        Status st = o->pixels ? STATUS_UNSUPPORTED : STATUS_OUT_OF_MEMORY;
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        free(o->pixels);
        free(o);
        return st;
    }
    o->program = glCreateProgram();
    glAttachShader(o->program, vs);
    glAttachShader(o->program, fs);
    glLinkProgram(o->program);
    // An attached shader is only marked for deletion and goes away with the program, so from here
    // on the program is all that needs releasing.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(o->program, GL_LINK_STATUS, &linked);
    if (!linked) {
        log_message(LOG_ERROR, "overlay shader: link failed");
        glDeleteProgram(o->program);
        free(o->pixels);
        free(o);
        return STATUS_UNSUPPORTED;
    }
    o->u_tex = glGetUniformLocation(o->program, "u_tex");
    // The core profile refuses to draw without a vertex array bound, even one with no attributes.
    glGenVertexArrays(1, &o->vao);
    glGenTextures(1, &o->texture);
    glBindTexture(GL_TEXTURE_2D, o->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Fixes the texture's size and format once; later uploads only replace the pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, OVERLAY_WIDTH, OVERLAY_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, o->pixels);
    // The default minifying filter expects mipmaps, which this texture does not have, and would
    // leave it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    *out = o;
    return STATUS_OK;
}

// Accepts null. Names that are 0 are skipped, so a canvas made without GL is released without any
// GL call.
void overlay_destroy(Overlay *o)
{
    if (!o) return;
    if (o->texture) glDeleteTextures(1, &o->texture);
    if (o->vao) glDeleteVertexArrays(1, &o->vao);
    if (o->program) glDeleteProgram(o->program);
    free(o->pixels);
    free(o);
}

// Ignores the clip and makes every pixel see-through. The settled copy is untouched, so clearing
// and drawing the same picture again counts as no change.
void overlay_clear(Overlay *o)
{
    memset(o->pixels, 0, (size_t)OVERLAY_BYTES);
    o->dirty = 1;
}

// Limits later drawing to the part of the rectangle on the canvas; a width or height of zero or
// less restores the whole canvas. For example x = -10, w = 30 gives columns 0 to 19. A rectangle
// wholly outside leaves an empty clip: x = 700, w = 10 gives x0 = 700 and x1 = 640, and nothing is
// drawn.
void overlay_set_clip(Overlay *o, i32 x, i32 y, i32 w, i32 h)
{
    if (w <= 0 || h <= 0) {
        o->clip_x0 = 0;
        o->clip_y0 = 0;
        o->clip_x1 = OVERLAY_WIDTH;
        o->clip_y1 = OVERLAY_HEIGHT;
        return;
    }
    // Sums in 64 bits, so a huge offset cannot wrap around into the canvas.
    i64 x1 = (i64)x + w, y1 = (i64)y + h;
    o->clip_x0 = x > 0 ? x : 0;
    o->clip_y0 = y > 0 ? y : 0;
    o->clip_x1 = (i32)(x1 < OVERLAY_WIDTH ? x1 : OVERLAY_WIDTH);
    o->clip_y1 = (i32)(y1 < OVERLAY_HEIGHT ? y1 : OVERLAY_HEIGHT);
}

// Reads the canvas as drawn so far, settled or not, and ignores the clip.
u32 overlay_get_pixel(const Overlay *o, i32 x, i32 y)
{
    if (x < 0 || x >= OVERLAY_WIDTH || y < 0 || y >= OVERLAY_HEIGHT) return 0;
    const u8 *p = o->pixels + ((u64)y * OVERLAY_WIDTH + (u64)x) * 4;
    return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
}

// Overwrites the pixel, alpha included; nothing is blended until the canvas is shown. The clip
// never reaches beyond the canvas, so this one test also keeps the write inside the buffer.
// Coordinates are 64 bits wide so that callers' sums of position and offset arrive unwrapped.
static inline void put_pixel(Overlay *o, i64 x, i64 y, u8 r, u8 g, u8 b, u8 a)
{
    if (x < o->clip_x0 || x >= o->clip_x1 || y < o->clip_y0 || y >= o->clip_y1) return;
    u8 *p = o->pixels + ((u64)y * OVERLAY_WIDTH + (u64)x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// The clipped span [*a, *b) of [start, start + len) against [lo, hi).
static bool clip_span(i64 start, i64 len, i64 lo, i64 hi, i64 *a, i64 *b)
{
    *a = start > lo ? start : lo;
    i64 end = start + len;
    *b = end < hi ? end : hi;
    // A len of zero or less puts the end at or before the start, so it too comes out as empty.
    return *a < *b;
}

// colour is 0xRRGGBBAA. Since pixels are replaced, an alpha of 0 erases the area to see-through.
void overlay_fill_rect(Overlay *o, i32 x, i32 y, i32 w, i32 h, u32 colour)
{
    // Set even when the clip leaves nothing to draw; that costs one comparison at the next settle,
    // not an upload.
    o->dirty = 1;
    i64 x0, x1, y0, y1;
    if (!clip_span(x, w, o->clip_x0, o->clip_x1, &x0, &x1) || !clip_span(y, h, o->clip_y0, o->clip_y1, &y0, &y1))
        return;
    u8 r = (u8)(colour >> 24), g = (u8)(colour >> 16), b = (u8)(colour >> 8), a = (u8)colour;
    for (i64 yy = y0; yy < y1; yy++)
        for (i64 xx = x0; xx < x1; xx++) put_pixel(o, xx, yy, r, g, b, a);
}

void overlay_draw_rect_outline(Overlay *o, i32 x, i32 y, i32 w, i32 h, u32 colour)
{
    o->dirty = 1;
    u8 r = (u8)(colour >> 24), g = (u8)(colour >> 16), b = (u8)(colour >> 8), a = (u8)colour;
    // The last column and row inside the rectangle: x = 10, w = 5 puts the right edge at 14.
    i64 right = (i64)x + w - 1, bottom = (i64)y + h - 1;
    i64 x0, x1, y0, y1;
    // Only the direction along an edge is clipped here; whether the edge's own row or column is
    // visible is left to put_pixel. Corners are written twice, which is harmless because pixels
    // are replaced.
    if (clip_span(x, w, o->clip_x0, o->clip_x1, &x0, &x1)) {
        for (i64 xx = x0; xx < x1; xx++) {
            put_pixel(o, xx, y, r, g, b, a);
            put_pixel(o, xx, bottom, r, g, b, a);
        }
    }
    if (clip_span(y, h, o->clip_y0, o->clip_y1, &y0, &y1)) {
        for (i64 yy = y0; yy < y1; yy++) {
            put_pixel(o, x, yy, r, g, b, a);
            put_pixel(o, right, yy, r, g, b, a);
        }
    }
}

// Draws one frame with its top-left corner at (x, y) plus the image's own offset. The frame number
// wraps, so frame 7 of 5 is frame 2, and a frame count of 0 is taken as 1. A missing image draws
// nothing.
void overlay_draw_image_frame(Overlay *o, const Image *image, u32 frame, i32 x, i32 y)
{
    if (!image || !image->pixels) return;
    u32 frames = image->frame_count ? image->frame_count : 1;
    frame %= frames;
    u8 palette[256][3];
    // All 256 colours are converted once up front, so the pixel loop only looks them up.
    for (int i = 0; i < 256; i++) kvi_hicolor_rgb(image, (u8)i, palette[i]);
    i64 ox = (i64)x + image->x_offset, oy = (i64)y + image->y_offset;
    i64 c0, c1, r0, r1;
    if (clip_span(ox, image->width, o->clip_x0, o->clip_x1, &c0, &c1) &&
        clip_span(oy, image->height, o->clip_y0, o->clip_y1, &r0, &r1)) {
        // Frames follow one another without gaps, each width * height bytes, one palette index per
        // pixel. The clipped spans keep yy - oy and xx - ox inside the frame.
        const u8 *src = image->pixels + (u64)frame * image->width * image->height;
        for (i64 yy = r0; yy < r1; yy++) {
            const u8 *row = src + (u64)(yy - oy) * image->width;
            for (i64 xx = c0; xx < c1; xx++) {
                u8 index = row[xx - ox];
                // Index 0 is a hole only when kind3 is set; otherwise it is drawn as an ordinary
                // colour.
                if (image->kind3 && index == 0) continue;
                put_pixel(o, xx, yy, palette[index][0], palette[index][1], palette[index][2], 255);
            }
        }
    }
    o->dirty = 1;
}

void overlay_draw_image(Overlay *o, const Image *image, i32 x, i32 y)
{
    overlay_draw_image_frame(o, image, 0, x, y);
}

// rgb holds w * h pixels of three bytes, top row first with no padding between rows. They are
// drawn opaque.
void overlay_draw_rgb(Overlay *o, const u8 *rgb, i32 w, i32 h, i32 x, i32 y)
{
    if (w <= 0) return;
    o->dirty = 1;
    for (i32 r = 0; r < h; r++)
        for (i32 c = 0; c < w; c++) {
            const u8 *p = rgb + ((u64)r * w + c) * 3;
            put_pixel(o, (i64)x + c, (i64)y + r, p[0], p[1], p[2], 255);
        }
}

// Glyphs exist for the bytes 33..160; every other byte is a blank of 5.
static const FontGlyph *drawable_glyph(const Font *font, u8 byte)
{
    if (byte < 33 || byte > 160) return nullptr;
    const FontGlyph *g = font_glyph(font, byte);
    return g && g->pixels ? g : nullptr;
}

// The glyph's width plus one column of spacing. overlay_text_draw moves its pen by the same
// amounts, and the two must stay in step for measured and drawn widths to agree.
i32 overlay_text_char_advance(const Font *font, u8 byte)
{
    const FontGlyph *g = drawable_glyph(font, byte);
    return g ? g->width + 1 : 5;
}

// The sum includes the space after the last glyph: widths 6 and 7 with a blank between give 7 + 5
// + 8 = 20. A line break is just another blank byte.
i32 overlay_text_width(const Font *font, const char *text)
{
    i32 w = 0;
    for (const u8 *p = (const u8 *)text; *p; p++) w += overlay_text_char_advance(font, *p);
    return w;
}

i32 overlay_text_line_height(const Font *font)
{
    return font->max_height;
}

i32 overlay_text_draw(Overlay *o, const Font *font, i32 x, i32 y, const char *text)
{
    i64 pen = x;
    // Read as unsigned, or bytes above 127 could turn negative and miss their glyphs.
    for (const u8 *p = (const u8 *)text; *p; p++) {
        const FontGlyph *g = drawable_glyph(font, *p);
        if (!g) {
            pen += 5;
            continue;
        }
        for (u32 j = 0; j < g->height; j++)
            for (u32 i = 0; i < g->width; i++) {
                u16 v = font_glyph_pixel(g, i, j);
                // A value of 0 is the glyph's background and leaves the canvas as it was.
                if (v == 0) continue;
                // Widens each five-bit channel to eight bits: 31 becomes 255 and 16 becomes 131.
                u8 r = (u8)(((v >> 10) & 31) * 255 / 31), gr = (u8)(((v >> 5) & 31) * 255 / 31),
                   b = (u8)((v & 31) * 255 / 31);
                put_pixel(o, pen + i, (i64)y + j, r, gr, b, 255);
            }
        pen += g->width + 1;
    }
    o->dirty = 1;
    return (i32)(pen - x);
}

// A canvas row's pixels that are not fully see-through: from x0 to x1
// (exclusive; x0 >= x1 for none), and whether all of those are opaque.
static void row_shown(const u8 *row, i32 *x0, i32 *x1, bool *opaque)
{
    *x0 = OVERLAY_WIDTH;
    *x1 = 0;
    *opaque = true;
    // Eight pixels at a time: most of a canvas is empty.
    for (i32 x = 0; x < OVERLAY_WIDTH; x += 8) {
        u64 a = 0, b = 0, c = 0, d = 0;
        // memcpy loads eight bytes without needing the row to be aligned for a u64.
        memcpy(&a, row + 4 * x, 8);
        memcpy(&b, row + 4 * x + 8, 8);
        memcpy(&c, row + 4 * x + 16, 8);
        memcpy(&d, row + 4 * x + 24, 8);
        const u64 alpha = 0xFF000000FF000000ull;  // little-endian RGBA: alpha is each pixel's top byte
        if (((a | b | c | d) & alpha) == 0) continue;
        for (i32 k = x; k < x + 8; k++) {
            if (row[4 * k + 3] == 0) continue;
            if (k < *x0) *x0 = k;
            *x1 = k + 1;
        }
    }
    // A hole between x0 and x1 has alpha 0 and so also makes the row not opaque.
    for (i32 k = *x0; k < *x1 && *opaque; k++) *opaque = row[4 * k + 3] == 255;
}

// The box around everything shown, and the runs of rows holding something.
static void overlay_find_shown(Overlay *o)
{
    // Inverted bounds, so the first row found sets them all; if none is found they stay empty.
    i32 x0 = OVERLAY_WIDTH, x1 = 0, y0 = OVERLAY_HEIGHT, y1 = 0;
    o->shown_count = 0;
    OverlayBox *run = nullptr;
    for (i32 y = 0; y < OVERLAY_HEIGHT; y++) {
        i32 rx0, rx1;
        bool opaque;
        row_shown(o->pixels + (u64)y * OVERLAY_WIDTH * 4, &rx0, &rx1, &opaque);
        // An empty row ends the run, so the next row with something starts a box of its own while
        // one is left.
        if (rx0 >= rx1) {
            run = nullptr;
            continue;
        }
        if (rx0 < x0) x0 = rx0;
        if (rx1 > x1) x1 = rx1;
        if (y < y0) y0 = y;
        y1 = y + 1;
        // An opaque row across the same columns goes on an opaque run; any
        // other row makes the run blended, as a new one when one is left.
        bool same = run && run->opaque == opaque && (!opaque || (run->x0 == rx0 && run->x1 == rx1));
        if (!same && (!run || o->shown_count < OVERLAY_SHOWN_MAX)) {
            // Reached only after an empty row with every box taken. The last box is reopened and
            // grows across the gap, so it can no longer count as opaque.
            if (o->shown_count == OVERLAY_SHOWN_MAX) {
                run = &o->shown[OVERLAY_SHOWN_MAX - 1];
                run->opaque = 0;
            } else {
                run = &o->shown[o->shown_count++];
                *run = OverlayBox{rx0, y, rx1, y + 1, (u8)opaque};
                continue;
            }
        }
        // A differing row gets here only when no box is left to start.
        if (!same) run->opaque = 0;
        if (rx0 < run->x0) run->x0 = rx0;
        if (rx1 > run->x1) run->x1 = rx1;
        run->y1 = y + 1;
    }
    o->shown_x0 = x0;
    o->shown_y0 = y0;
    o->shown_x1 = x1;
    o->shown_y1 = y1;
}

// The largest centred 4:3 rectangle of a w x h window.
static void canvas_rect(int w, int h, i32 *vx, i32 *vy, i32 *vw, i32 *vh)
{
    // The height that the full window width calls for. At 1920x1080 it is 1440, too tall, so the
    // canvas becomes 1440x1080 at x = 240. At 1280x1024 it is 960, which fits with y = 32.
    int ch = w * 480 / 640;
    if (ch > h) {
        *vw = h * 640 / 480;
        *vh = h;
        *vx = (w - *vw) / 2;
        *vy = 0;
    } else {
        *vw = w;
        *vh = ch;
        *vx = 0;
        *vy = (h - ch) / 2;
    }
}

i32 overlay_covered_rows(const Overlay *o, int w, int h)
{
    i32 vx, vy, vw, vh;
    canvas_rect(w, h, &vx, &vy, &vw, &vh);
    // Only a canvas as wide as the window, standing on its bottom edge.
    if (vw != w || vy != 0 || o->shown_count == 0 || w <= 0) return 0;
    // Rows are scanned downwards, so the last box is the lowest. In a 1280x960 window an opaque
    // box over rows 360 to 479 gives 120 * 960 / 480 - 1 = 239 rows.
    const OverlayBox *b = &o->shown[o->shown_count - 1];
    if (!b->opaque || b->x0 != 0 || b->x1 != OVERLAY_WIDTH || b->y1 != OVERLAY_HEIGHT) return 0;
    // Whole window rows only, less one for rounding.
    i32 rows = (i32)((i64)(OVERLAY_HEIGHT - b->y0) * vh / OVERLAY_HEIGHT) - 1;
    return rows > 0 ? rows : 0;
}

u32 overlay_settle(Overlay *o)
{
    // Without drawing since the last settle the full comparison is skipped, so calling this again
    // before presenting is cheap.
    if (!o->dirty) return o->generation;
    o->dirty = 0;
    if (memcmp(o->pixels, o->settled, (size_t)OVERLAY_BYTES) != 0) {
        memcpy(o->settled, o->pixels, (size_t)OVERLAY_BYTES);
        o->generation++;
        // Stays set until overlay_present uploads, however many settles come between.
        o->upload_due = 1;
        overlay_find_shown(o);
    }
    return o->generation;
}

// A box of the canvas in window pixels (x0, y0 the lower left corner, x1,
// y1 exclusive), a pixel wider on each side for rounding; canvas rows go
// down, window rows up.
struct WindowBox {
    i32 x0, y0, x1, y1;
};
// Starts are rounded down and ends up before the extra pixel is added. With the canvas at
// 1280x960, rows 360 to 479 become window rows -1 to 241. The overhang draws nothing, as the quad
// ends at the viewport.
static WindowBox window_box(const OverlayBox *b, i32 vx, i32 vy, i32 vw, i32 vh)
{
    WindowBox r;
    r.x0 = vx + (i32)((i64)b->x0 * vw / OVERLAY_WIDTH) - 1;
    r.x1 = vx + (i32)(((i64)b->x1 * vw + OVERLAY_WIDTH - 1) / OVERLAY_WIDTH) + 1;
    r.y0 = vy + vh - (i32)(((i64)b->y1 * vh + OVERLAY_HEIGHT - 1) / OVERLAY_HEIGHT) - 1;
    r.y1 = vy + vh - (i32)((i64)b->y0 * vh / OVERLAY_HEIGHT) + 1;
    return r;
}

// Draws the whole canvas quad each time and lets the scissor cut out the box, so texture
// coordinates do not depend on the box.
static void draw_box(const WindowBox *b)
{
    glScissor(b->x0, b->y0, b->x1 - b->x0, b->y1 - b->y0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Needs an overlay made with gl true and a current context. Blending, scissoring and the vertex
// array are switched off again at the end, but depth testing and face culling stay disabled after
// a draw.
void overlay_present(Overlay *o, int w, int h)
{
    overlay_settle(o);
    if (o->upload_due) {
        glBindTexture(GL_TEXTURE_2D, o->texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, o->pixels);
        o->upload_due = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A see-through pixel blends to what is under it, so only the boxes
    // holding something need drawing; an empty canvas needs none.
    if (o->shown_count == 0) {
        glViewport(0, 0, w, h);
        return;
    }
    i32 vx, vy, vw, vh;
    canvas_rect(w, h, &vx, &vy, &vw, &vh);
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(o->program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, o->texture);
    glUniform1i(o->u_tex, 0);
    glBindVertexArray(o->vao);
    glEnable(GL_BLEND);
    // A pixel blended twice would show darker: boxes whose widened rows
    // meet are drawn as one.
    WindowBox box = window_box(&o->shown[0], vx, vy, vw, vh);
    for (u32 i = 1; i < o->shown_count; i++) {
        WindowBox next = window_box(&o->shown[i], vx, vy, vw, vh);
        // Boxes run down the canvas, so next lies lower and has smaller window rows. At 640x480 a
        // box ending before row 100 has y0 = 379, and one starting at row 102 has y1 = 379, so
        // they are joined; one starting at row 103 stays separate.
        if (next.y1 >= box.y0) {
            box.x0 = next.x0 < box.x0 ? next.x0 : box.x0;
            box.x1 = next.x1 > box.x1 ? next.x1 : box.x1;
            box.y0 = next.y0;
            continue;
        }
        draw_box(&box);
        box = next;
    }
    // The loop draws a box only when a separate one follows, so the last is still waiting.
    draw_box(&box);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w, h);
}
