// A hidden window with an OpenGL 3.3 core context and the program's GL entry
// points loaded, for the tests that draw. Without a display the test fails:
// the gl label runs only where one exists (./test.sh starts Xvfb).
#pragma once

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include "render/gl.h"

struct GlWindow {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    int w = 0, h = 0;  // the size in pixels
};

inline void *gl_window_lookup(const char *name)
{
    return (void *)SDL_GL_GetProcAddress(name);
}

// Opens w x h (in pixels, asserted) with a 24-bit depth buffer.
inline void gl_window_open(GlWindow *g, int w, int h)
{
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << "no display for the GL tests (run them under Xvfb): " << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    g->window = SDL_CreateWindow("test", w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(g->window, nullptr) << "no window for the GL tests: " << SDL_GetError();
    g->context = SDL_GL_CreateContext(g->window);
    ASSERT_NE(g->context, nullptr) << "no OpenGL 3.3 core context: " << SDL_GetError();
    const char *missing = "not cleared";
    ASSERT_EQ(gl_load_functions(gl_window_lookup, &missing), 1) << "missing entry point " << missing;
    EXPECT_EQ(missing, nullptr);
    SDL_GetWindowSizeInPixels(g->window, &g->w, &g->h);
    ASSERT_EQ(g->w, w);
    ASSERT_EQ(g->h, h);
}

inline void gl_window_close(GlWindow *g)
{
    if (g->context) SDL_GL_DestroyContext(g->context);
    if (g->window) SDL_DestroyWindow(g->window);
    *g = GlWindow{};
    SDL_Quit();
}

// The window's pixel at (x, y), y from the top, as 0xRRGGBB.
inline u32 gl_window_pixel(const GlWindow *g, int x, int y)
{
    u8 p[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, g->h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (u32)p[0] << 16 | (u32)p[1] << 8 | p[2];
}

// A fixture holding one window for each test.
template <int W, int H> struct GlWindowTest : ::testing::Test {
    GlWindow gl;
    void SetUp() override { gl_window_open(&gl, W, H); }
    void TearDown() override { gl_window_close(&gl); }
    u32 pixel(int x, int y) const { return gl_window_pixel(&gl, x, y); }
};
