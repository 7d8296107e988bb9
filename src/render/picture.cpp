/*
 * Holds one picture in a texture attached to a framebuffer, so that it can be blitted to the
 * window without a shader. An upload sets the size that presenting and the window-to-picture
 * mapping both rely on; a width of 0 means there is nothing to show. The red tint at the end works
 * on the window alone and uses no picture.
 */
#include "render/picture.h"

#include <cstdlib>

#include "render/gl.h"

// Only makes the GL names. The texture gets its storage, and the framebuffer its attachment, at
// the first upload.
Status picture_create(PictureLayer **out)
{
    *out = nullptr;
    PictureLayer *p = (PictureLayer *)calloc(1, sizeof(PictureLayer));
    if (!p) return STATUS_OUT_OF_MEMORY;
    glGenTextures(1, &p->texture);
    glGenFramebuffers(1, &p->framebuffer);
    *out = p;
    return STATUS_OK;
}

void picture_destroy(PictureLayer *picture)
{
    if (!picture) return;
    glDeleteFramebuffers(1, &picture->framebuffer);
    glDeleteTextures(1, &picture->texture);
    free(picture);
}

// Replaces the picture. Sides outside 1 to PICTURE_MAX_SIDE are refused before anything changes,
// so the old picture stays.
Status picture_upload_rgba(PictureLayer *p, const u8 *rgba, u32 w, u32 h)
{
    if (w < 1 || w > PICTURE_MAX_SIDE || h < 1 || h > PICTURE_MAX_SIDE) return STATUS_INVALID_ARGUMENT;
    glBindTexture(GL_TEXTURE_2D, p->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A recorded size of 0 never matches, so a first or failed upload takes the full path below.
    if (w == p->width && h == p->height) {
        // Same size (video frames): refresh the pixels, keep the attachment.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, (GLsizei)w, (GLsizei)h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return STATUS_OK;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)w, (GLsizei)h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The attachment must be checked again because the texture's storage was just redefined.
    glBindFramebuffer(GL_FRAMEBUFFER, p->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p->texture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The texture now has the new size but cannot be shown: record no
        // picture rather than an old size that no longer matches the texture,
        // so nothing is blitted from it and the next upload redefines it.
        p->width = 0;
        p->height = 0;
        return STATUS_UNSUPPORTED;
    }
    p->width = w;
    p->height = h;
    return STATUS_OK;
}

// Expands the palette indices to RGBA in a temporary buffer, freed whether or not the upload
// works. The side limit is checked by picture_upload_rgba.
Status picture_upload_image(PictureLayer *p, const Image *image)
{
    if (!image || !image->pixels || image->width == 0 || image->height == 0) return STATUS_INVALID_ARGUMENT;
    u64 count = (u64)image->width * image->height;
    u8 *rgba = (u8 *)malloc((size_t)(count * 4));
    if (!rgba) return STATUS_OUT_OF_MEMORY;
    for (u64 i = 0; i < count; i++) {
        kvi_hicolor_rgb(image, image->pixels[i], rgba + i * 4);
        rgba[i * 4 + 3] = 255;
    }
    Status st = picture_upload_rgba(p, rgba, image->width, image->height);
    free(rgba);
    return st;
}

void picture_present(const PictureLayer *p, int w, int h)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    // Clears the whole window first, which leaves the bars beside the picture black, or a fully
    // black window without a picture.
    glClear(GL_COLOR_BUFFER_BIT);
    if (p->width == 0) return;
    // The height the picture takes at full window width. A 640x480 picture in 1920x1080 would need
    // 1440, so it is fitted by height instead: 1440 wide, from 240 to 1680.
    i64 fh = (i64)w * p->height / p->width;
    i64 left, right, top, bottom;
    if (h < fh) {
        i64 fw = (i64)p->width * h / p->height;
        left = (w - fw) / 2;
        right = left + fw;
        bottom = 0;
        top = h;
    } else {
        i64 y0 = (h - fh) >> 1;
        left = 0;
        right = w;
        bottom = y0;
        top = y0 + fh;
    }
    // The picture's row 0 is its top: blitting its bottom-left corner to the
    // rectangle's top-left flips it the right way up.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, (GLint)p->width, (GLint)p->height, (GLint)left, (GLint)top, (GLint)right, (GLint)bottom,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Undoes the placement of picture_present. Returns false, leaving px and py alone, for points on
// the bars or when there is no picture.
bool picture_window_to_image(const PictureLayer *p, int w, int h, f32 x, f32 y, i32 *px, i32 *py)
{
    if (p->width == 0 || p->height == 0 || w <= 0 || h <= 0) return false;
    i64 gh = (i64)p->height * w / p->width;
    f32 area_w, area_h;
    if (h < gh) {
        i64 gw = (i64)p->width * h / p->height;
        x -= (f32)((w - gw) / 2);
        area_w = (f32)gw;
        area_h = (f32)h;
    } else {
        // Window y runs down here, so the top bar is subtracted: what is left after the bottom bar
        // takes the rounded-down half. A total of 65 splits into 32 below and 33 above.
        y -= (f32)((h - gh) - ((h - gh) >> 1));
        area_w = (f32)w;
        area_h = (f32)gh;
    }
    f32 u = x / area_w, v = y / area_h;
    // Written as a negated test so that a NaN coordinate is refused too.
    if (!(u >= 0 && v >= 0 && u < 1 && v < 1)) return false;
    *px = (i32)((f32)p->width * u);
    *py = (i32)((f32)p->height * v);
    return true;
}

void render_red_tint(int w, int h)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // glClear obeys the scissor, which would otherwise limit the tint to part of the window.
    glDisable(GL_SCISSOR_TEST);
    // With red and alpha masked off, the clear zeroes only green and blue. The mask is opened
    // again afterwards, or later drawing would lose its red.
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// A hit_time of 0 means no hit. Both ends count: a hit at 1000 tints from 1000 through 1250.
bool render_red_tint_due(u32 hit_time, u32 now)
{
    return hit_time != 0 && hit_time <= now && now <= hit_time + 250u;
}
