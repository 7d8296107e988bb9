// The screenshot reads the window the right way up: the picture's first row
// is the window's top row.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "frontend/app.h"
#include "render/gl.h"
#include "support/gl_window.h"
#include "support/temp_dir.h"

// The pixels of the PNG as hex through the independent reader.
static std::string decode(const std::string &path)
{
    std::string out;
    FILE *p = popen(("python3 " VM_SOURCE_DIR "/tests/support/png_decode.py " + path).c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    return out;
}

TEST(Screenshot, FirstRowOfThePictureIsTheTopOfTheWindow)
{
    GlWindow gl;
    gl_window_open(&gl, 4, 4);
    int w = gl.w, h = gl.h;
    // Bottom half blue, top half red: the scissor counts rows from the bottom.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, h / 2, w, h - h / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    TempDir dir;
    std::string path = dir.file("shot.png");
    ASSERT_EQ(app_screenshot_write(path.c_str(), w, h), STATUS_OK);
    std::string decoded = decode(path);
    size_t nl = decoded.find('\n');
    ASSERT_NE(nl, std::string::npos);
    std::string pixels = decoded.substr(nl + 1, (size_t)w * h * 6);
    std::string red, blue;
    for (int i = 0; i < w; i++) {
        red += "ff0000";
        blue += "0000ff";
    }
    EXPECT_EQ(pixels.substr(0, red.size()), red);
    EXPECT_EQ(pixels.substr(pixels.size() - blue.size()), blue);

    gl_window_close(&gl);
}
