#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/png.h"
#include "frontend/app.h"
#include "render/gl.h"

Status app_screenshot_write(const char *path, int w, int h)
{
    Status st = STATUS_OUT_OF_MEMORY;
    u64 row = (u64)(w > 0 ? w : 0) * 3;
    u64 size = row * (u64)(h > 0 ? h : 0);
    u8 *pixels = size ? (u8 *)malloc((size_t)size) : nullptr;
    u8 *flipped = size ? (u8 *)malloc((size_t)size) : nullptr;
    if (pixels && flipped) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        // GL's first row is the bottom of the window; the picture's is the top.
        for (int y = 0; y < h; y++) memcpy(flipped + (u64)y * row, pixels + (u64)(h - 1 - y) * row, (size_t)row);
        st = png_write_rgb(path, (u32)w, (u32)h, flipped);
    }
    free(pixels);
    free(flipped);
    // Every failure is reported, a missing buffer included: the picture was
    // asked for and not written.
    if (st != STATUS_OK) fprintf(stderr, "velmorane: cannot write %s\n", path);
    return st;
}
