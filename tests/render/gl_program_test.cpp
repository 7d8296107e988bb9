// The GL loader and the programs of the 3-D view on a real OpenGL 3.3 core
// context: every entry point resolves and a missing one names itself, every
// program compiles and links, broken sources fail with their log line, and
// the shaders' light, fog and sky formulas show in rendered pixels.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "render/gl.h"
#include "support/gl_window.h"
#include "render/renderer.h"
#include "render/shaders.h"
#include "support/capture.h"

// A lookup that refuses the names in g_refused and records every name asked.
static std::set<std::string> g_refused;
// Keeps call order and repeats, which the test needs to see the first and last name and to detect
// a name asked twice.
static std::vector<std::string> g_asked;

static void *refusing_lookup(const char *name)
{
    // Recorded before the refusal, so a refused name counts as asked. Names that are not refused
    // get the real entry point, which keeps the loaded functions usable by the test.
    g_asked.push_back(name);
    if (g_refused.count(name)) return nullptr;
    return gl_window_lookup(name);
}


// A hidden window with an OpenGL 3.3 core context and the entry points loaded.
// Without a display the test fails: the gl label runs only where one exists.
typedef GlWindowTest<64, 64> GlProgramTest;

TEST_F(GlProgramTest, LoaderAsksEveryNameOnceAndNamesTheFirstMissing)
{
    g_refused.clear();
    g_asked.clear();
    // A non-null start value, so that the null check after a successful load proves the loader
    // wrote to it.
    const char *missing = "not cleared";
    ASSERT_EQ(gl_load_functions(refusing_lookup, &missing), 1);
    EXPECT_EQ(missing, nullptr);
    // Seventy calls and seventy distinct names together mean that no name is asked twice. Adding
    // or removing an entry point in the loader means changing both numbers.
    ASSERT_EQ(g_asked.size(), 70u);
    EXPECT_EQ(std::set<std::string>(g_asked.begin(), g_asked.end()).size(), 70u);
    EXPECT_EQ(g_asked.front(), "glViewport");
    EXPECT_EQ(g_asked.back(), "glBlitFramebuffer");

    struct Case {
        std::set<std::string> refused;
        const char *first_missing;
    } cases[] = {
        {{"glBlitFramebuffer"}, "glBlitFramebuffer"},
        {{"glScissor"}, "glScissor"},
        {{"glBlitFramebuffer", "glUniform4f", "glClear"}, "glClear"},
    };
    // The last case refuses three names. The set sorts glBlitFramebuffer first, but the loader
    // asks for it last, so the expected glClear shows that the loader's own order decides which
    // name is reported.
    for (const Case &c : cases) {
        g_refused = c.refused;
        missing = nullptr;
        EXPECT_EQ(gl_load_functions(refusing_lookup, &missing), 0) << c.first_missing;
        ASSERT_NE(missing, nullptr);
        EXPECT_STREQ(missing, c.first_missing);
    }
    // The set is global and would keep refusing names in a later load through this lookup.
    g_refused.clear();

    // A failed load leaves the working pointers in place.
    const char *version = (const char *)glGetString(GL_VERSION);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlProgramTest, EveryProgramLinksWithTheLocationsItUses)
{
    RenderProgram main_program, sprite_program;
    SkyProgram sky;
    ASSERT_EQ(gl_build_render_program(&main_program, GL_MAIN_VERTEX_SHADER), 1);
    ASSERT_EQ(gl_build_render_program(&sprite_program, GL_SPRITE_VERTEX_SHADER), 1);
    ASSERT_EQ(gl_build_sky_program(&sky), 1);
    EXPECT_NE(main_program.program, 0u);
    EXPECT_NE(sprite_program.program, 0u);
    EXPECT_NE(sky.program, 0u);

    // Uniforms both programs read through the main fragment shader.
    for (const RenderProgram *p : {&main_program, &sprite_program}) {
        for (GLint location : {p->u_mvp, p->u_tex, p->u_textured, p->u_color, p->u_eye, p->u_lighting, p->u_classic,
                               p->u_ambient, p->u_fog, p->u_fog_range, p->u_fog_color, p->u_light_count, p->u_debug,
                               p->u_player_light, p->u_player_brightness})
            EXPECT_NE(location, -1);
    }
    // The model matrix and the vertex light switch belong to the main vertex shader alone, the
    // five placement uniforms to the sprite's. The checks run both ways, so a field that a program
    // lacks must hold -1 and not a stray location.
    EXPECT_NE(main_program.u_model, -1);
    EXPECT_NE(main_program.u_vertex_light, -1);
    for (GLint location : {main_program.u_center, main_program.u_size, main_program.u_right, main_program.u_up,
                           main_program.u_frame})
        EXPECT_EQ(location, -1);
    for (GLint location : {sprite_program.u_center, sprite_program.u_size, sprite_program.u_right,
                           sprite_program.u_up, sprite_program.u_frame})
        EXPECT_NE(location, -1);
    EXPECT_EQ(sprite_program.u_model, -1);
    EXPECT_EQ(sprite_program.u_vertex_light, -1);
    for (GLint location : {sky.u_tex, sky.u_fwd, sky.u_right, sky.u_up, sky.u_tan, sky.u_repeats, sky.u_fog_color,
                           sky.u_fog_on})
        EXPECT_NE(location, -1);

    glDeleteProgram(main_program.program);
    glDeleteProgram(sprite_program.program);
    glDeleteProgram(sky.program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlProgramTest, BrokenSourcesFailWithTheirLogLine)
{
    static const char *const BROKEN = "#version 330 core\nvoid main() { gl_Position = vec4(undeclared, 1.0); }\n";
    // Starts at 1 so that the 0 checked below must come from the failed call; program is set up
    // the same way.
    GLuint shader = 1;
    std::string err = capture_stderr([&] { shader = gl_compile_shader(GL_VERTEX_SHADER, BROKEN); });
    EXPECT_EQ(shader, 0u);
    // rfind with position 0 can match only at the start, so this tests the prefix of the output.
    ASSERT_EQ(err.rfind("[error] shader compile failed: ", 0), 0u) << err;
    // The prefix and a newline alone would be the length of a line with an empty message.
    EXPECT_GT(err.size(), strlen("[error] shader compile failed: \n")) << "the driver's message is missing";
    // A driver's log may end with its own newline, which must not leave a blank line after the
    // message.
    EXPECT_EQ(err.find("\n\n"), std::string::npos) << err;

    GLuint program = 1;
    // The fragment source is one that links elsewhere in these tests, so the failure comes from
    // the vertex stage and has to be reported as a compile error, not a link error.
    err = capture_stderr([&] { program = gl_link_program(BROKEN, GL_MAIN_FRAGMENT_SHADER); });
    EXPECT_EQ(program, 0u);
    EXPECT_NE(err.find("shader compile failed: "), std::string::npos);

    // Both compile, but a program needs a main in each stage.
    static const char *const SILENT_VERTEX = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    static const char *const MAINLESS_FRAGMENT = "#version 330 core\nout vec4 o;\nvoid paint() { o = vec4(1.0); }\n";
    err = capture_stderr([&] { program = gl_link_program(SILENT_VERTEX, MAINLESS_FRAGMENT); });
    EXPECT_EQ(program, 0u);
    EXPECT_EQ(err.rfind("[error] shader link failed: ", 0), 0u) << err;

    RenderProgram render;
    // Filled with a junk pattern so that the program of 0 and the locations of -1 checked below
    // must have been written by the failing build.
    memset(&render, 0x5A, sizeof render);
    err = capture_stderr([&] { EXPECT_EQ(gl_build_render_program(&render, BROKEN), 0); });
    EXPECT_EQ(render.program, 0u);
    EXPECT_EQ(render.u_mvp, -1);
    EXPECT_EQ(render.u_frame, -1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// ---- Rendered pixels ----------------------------------------------------

// The vertex of the level buffer: position, normal, uv, face byte (36 bytes).
struct TestVertex {
    // The fields lie at byte offsets 0, 12, 24 and 32. upload_quad passes these numbers to GL as
    // literals, so a change of layout here must be repeated there.
    f32 pos[3];
    f32 normal[3];
    f32 uv[2];
    f32 face_byte;
};

// The three pixel centres lie at -2/3, 0 and 2/3 on each axis; the distances in the fog test
// follow from this.
constexpr int TARGET_SIZE = 3;  // odd, so the middle pixel's centre is NDC (0, 0)

// A small RGBA8 framebuffer, a vertex array and the lights block at binding 0.
class GlPixelTest : public GlProgramTest {
protected:
    // Zero means not created yet. TearDown relies on it, since it also runs after a SetUp that
    // stopped half way.
    GLuint framebuffer = 0, color = 0, vertex_array = 0, buffer = 0, lights = 0;

    void SetUp() override
    {
        GlProgramTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the GL calls below would run with no context or entry points to rely on.
        if (HasFatalFailure()) return;
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TARGET_SIZE, TARGET_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has a single level, while GL's default minifying filter expects mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        glViewport(0, 0, TARGET_SIZE, TARGET_SIZE);
        glGenVertexArrays(1, &vertex_array);
        glBindVertexArray(vertex_array);
        glGenBuffers(1, &buffer);
        glGenBuffers(1, &lights);
        // Gives the buffer zeroed storage, so the lights block is backed by data even in tests
        // that set no light. Later calls refill the same buffer, and the binding made on the next
        // line stays valid.
        set_lights({});
        glBindBufferBase(GL_UNIFORM_BUFFER, GL_LIGHTS_BINDING, lights);
    }

    void TearDown() override
    {
        // The objects go before the base class's TearDown, because deleting them needs the
        // context. The zero checks also avoid GL calls when the base SetUp failed.
        if (lights) glDeleteBuffers(1, &lights);
        if (buffer) glDeleteBuffers(1, &buffer);
        if (vertex_array) glDeleteVertexArrays(1, &vertex_array);
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (color) glDeleteTextures(1, &color);
        GlProgramTest::TearDown();
    }

    struct Light {
        f32 x, y, z, radius, brightness;
    };

    // Replaces the whole lights block; entries past the list are zero. The list must not be longer
    // than GL_LIGHTS_CAPACITY, because the brightness values start right after that many
    // positions.
    void set_lights(const std::vector<Light> &list)
    {
        // Two arrays of four floats per light: first position and radius, then brightness in the
        // first float of its group. Light 1 has its position at floats 4 to 7 and its brightness
        // at GL_LIGHTS_CAPACITY * 4 + 4.
        std::vector<f32> block((size_t)GL_LIGHTS_CAPACITY * 8, 0.0f);
        for (size_t i = 0; i < list.size(); i++) {
            f32 *pos = &block[i * 4];
            pos[0] = list[i].x;
            pos[1] = list[i].y;
            pos[2] = list[i].z;
            pos[3] = list[i].radius;
            block[(size_t)GL_LIGHTS_CAPACITY * 4 + i * 4] = list[i].brightness;
        }
        glBindBuffer(GL_UNIFORM_BUFFER, lights);
        glBufferData(GL_UNIFORM_BUFFER, (GLsizeiptr)(block.size() * sizeof(f32)), block.data(), GL_STATIC_DRAW);
    }

    // Two triangles over the whole target at z = 0, with one normal and face byte.
    void upload_quad(const f32 normal[3], f32 face_byte)
    {
        // Both triangles share the diagonal from (-1, -1) to (1, 1) and run the same way round.
        static const f32 CORNERS[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        TestVertex v[6];
        for (int i = 0; i < 6; i++) {
            // Adding 1 and halving maps corner coordinates from -1..1 to texture coordinates 0..1.
            v[i] = {{CORNERS[i][0], CORNERS[i][1], 0}, {normal[0], normal[1], normal[2]},
                    {(CORNERS[i][0] + 1) / 2, (CORNERS[i][1] + 1) / 2}, face_byte};
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
        // These calls store the layout and the current buffer in whichever vertex array is bound,
        // so the caller must have vertex_array bound or another array's setup is overwritten.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TestVertex), (const void *)0);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TestVertex), (const void *)12);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TestVertex), (const void *)24);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(TestVertex), (const void *)32);
        for (GLuint i = 0; i < 4; i++) glEnableVertexAttribArray(i);
    }

    // Identity transforms, untextured white, lighting on with no light at
    // all, no fog: each test changes only what it is about.
    void begin_main(const RenderProgram &p)
    {
        static const f32 IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Must come first, since the glUniform calls act on the current program. Uniforms keep
        // their values between draws, so calling this before each case also undoes the case
        // before; a test makes its own settings afterwards.
        glUseProgram(p.program);
        glUniformMatrix4fv(p.u_mvp, 1, GL_FALSE, IDENTITY);
        // The sprite program has no such uniform. Its location is -1 there, which GL ignores, so
        // this function serves both programs; the same goes for u_vertex_light.
        glUniformMatrix4fv(p.u_model, 1, GL_FALSE, IDENTITY);
        glUniform1i(p.u_tex, 0);
        glUniform1i(p.u_textured, 0);
        glUniform4f(p.u_color, 1, 1, 1, 1);
        // Four units in front of the quad, on the side of negative z. The fog test's distances
        // depend on this value.
        glUniform3f(p.u_eye, 0, 0, -4);
        glUniform1i(p.u_lighting, 1);
        glUniform1i(p.u_classic, 0);
        glUniform1f(p.u_ambient, 0);
        glUniform1i(p.u_fog, 0);
        glUniform2f(p.u_fog_range, 0, 4000);
        glUniform3f(p.u_fog_color, 0, 0, 0);
        glUniform1i(p.u_light_count, 0);
        glUniform1i(p.u_debug, 0);
        glUniform1i(p.u_vertex_light, 0);
        glUniform4f(p.u_player_light, 0, 0, 0, 0);
        glUniform1f(p.u_player_brightness, 40.0f / 31.0f);
    }

    void clear(f32 r, f32 g, f32 b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Reads the framebuffer bound in SetUp. GL returns the bottom row first, so pixel i is in row
    // i / TARGET_SIZE counted from below.
    std::vector<u8> read_pixels()
    {
        std::vector<u8> pixels((size_t)TARGET_SIZE * TARGET_SIZE * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, TARGET_SIZE, TARGET_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Row 1, column 1 is pixel 4, at byte 16. The pointer is valid only as long as the vector
    // passed in.
    const u8 *middle(const std::vector<u8> &pixels) { return &pixels[(1 * TARGET_SIZE + 1) * 4]; }
};

// An 8-bit channel within a step and a half of value × 255.
static void expect_channel(u8 got, f64 value, const std::string &what)
{
    // For 0.5 the exact value is 127.5, so 126 to 129 pass. The margin covers rounding in the
    // shader and in the 8-bit target.
    EXPECT_NEAR((f64)got, value * 255.0, 1.5) << what;
}

TEST_F(GlPixelTest, FaceByteAndAmbientMakeTheLightAndTheClassicLookSnapsIt)
{
    RenderProgram p;
    ASSERT_EQ(gl_build_render_program(&p, GL_MAIN_VERTEX_SHADER), 1);
    const f32 normal[3] = {0, 0, -1};
    struct Case {
        int classic;
        f32 ambient;
        f32 face_byte;
        // The expected share of full white. A face byte of 31 gives 31 / 62 = 0.5; the classic
        // look cuts 0.5 * 31 = 15.5 down to 15 steps, and 0.3 * 31 = 9.3 down to 9.
        f64 light;
    } cases[] = {
        {0, 0.0f, 62, 1.0},              // a face byte of 62 is one full level
        {0, 0.0f, 31, 0.5},
        {0, 0.5f, 62, 1.0},              // never brighter than 1
        {0, 0.5f, 0, 0.5},
        {1, 0.5f, 0, 15.0 / 31.0},       // classic: down to the 31 steps
        {1, 0.0f, 31, 15.0 / 31.0},
        {1, 0.3f, 0, 9.0 / 31.0},
        {1, 0.0f, 62, 1.0},
        {0, 0.0f, 0, 0.0},
    };
    for (const Case &c : cases) {
        std::string what = "classic " + std::to_string(c.classic) + " ambient " + std::to_string(c.ambient) +
                           " face byte " + std::to_string(c.face_byte);
        upload_quad(normal, c.face_byte);
        begin_main(p);
        glUniform1i(p.u_classic, c.classic);
        glUniform1f(p.u_ambient, c.ambient);
        // Blue, so that a quad which was not drawn differs from an unlit one: both have red 0, but
        // only the undrawn one leaves blue at 255. This is why both channels are checked.
        clear(0, 0, 1);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        std::vector<u8> pixels = read_pixels();
        for (int i = 0; i < TARGET_SIZE * TARGET_SIZE; i++) {
            expect_channel(pixels[i * 4 + 0], c.light, what);
            expect_channel(pixels[i * 4 + 2], c.light, what);
        }
    }
    glDeleteProgram(p.program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlPixelTest, FogDiscardsBeyondItsEndAndTheClassicLookBandsIt)
{
    RenderProgram p;
    ASSERT_EQ(gl_build_render_program(&p, GL_MAIN_VERTEX_SHADER), 1);
    const f32 normal[3] = {0, 0, -1};
    // Once is enough, as the cases differ in uniforms alone.
    upload_quad(normal, 0);
    // The eye stands 4 in front of the middle pixel's centre, so that pixel
    // is exactly 4 away; its neighbours are further (about 4.055 and 4.11).
    struct Case {
        int classic;
        // The fog starts at 0, so the middle pixel's share is f = 4 / fog_end, and an end of 4 /
        // 0.53 gives f = 0.53. In sixteenths 0.53 is 8.48 and 0.47 is 7.52; both round to 8, which
        // is the 0.5 of the classic rows.
        f32 fog_end;
        bool middle_drawn;
        bool neighbours_drawn;
        // Fogging white towards green leaves green full and lowers red and blue to 1 - f.
        f64 red;  // of the middle pixel: white fogged towards green by f
    } cases[] = {
        {0, 4.0f, true, false, 0.0},              // exactly at the end: drawn, fully fogged
        {0, 3.999f, false, false, 0.0},           // just beyond: discarded
        {0, 4.0f / 0.53f, true, true, 0.47},      // f = 0.53
        {1, 4.0f / 0.53f, true, true, 0.5},       // classic: to the nearest of 16 bands
        {0, 4.0f / 0.47f, true, true, 0.53},      // f = 0.47
        {1, 4.0f / 0.47f, true, true, 0.5},
    };
    for (const Case &c : cases) {
        std::string what = "classic " + std::to_string(c.classic) + " fog end " + std::to_string(c.fog_end);
        begin_main(p);
        // With ambient and face byte both 0 a lit quad would be black. Lighting off keeps it
        // white, so the pixel shows the fog alone.
        glUniform1i(p.u_lighting, 0);
        glUniform1i(p.u_classic, c.classic);
        glUniform1i(p.u_fog, 1);
        glUniform2f(p.u_fog_range, 0, c.fog_end);
        glUniform3f(p.u_fog_color, 0, 1, 0);
        // The clear colour has no green and full blue, while a drawn pixel has full green whatever
        // its fog. The checks below tell discarded pixels from drawn ones by this.
        clear(0, 0, 1);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        std::vector<u8> pixels = read_pixels();
        const u8 *m = middle(pixels);
        if (c.middle_drawn) {
            expect_channel(m[0], c.red, what);
            expect_channel(m[1], 1.0, what);
            expect_channel(m[2], c.red, what);
        } else {
            EXPECT_EQ(m[2], 255) << what << ": the middle pixel was drawn";
        }
        for (int i = 0; i < TARGET_SIZE * TARGET_SIZE; i++) {
            // The middle pixel has its own expectation above, because it is nearer to the eye than
            // the other eight.
            if (i == 1 * TARGET_SIZE + 1) continue;
            bool drawn = pixels[i * 4 + 1] == 255;  // green is full whether fogged or white
            EXPECT_EQ(drawn, c.neighbours_drawn) << what << ", pixel " << i;
        }
    }
    glDeleteProgram(p.program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlPixelTest, SpriteIsLitFromEitherSideAndShowsItsFrame)
{
    RenderProgram main_program, sprite_program;
    ASSERT_EQ(gl_build_render_program(&main_program, GL_MAIN_VERTEX_SHADER), 1);
    ASSERT_EQ(gl_build_render_program(&sprite_program, GL_SPRITE_VERTEX_SHADER), 1);

    // Two stacked frames of 1x2, frame 0 first: red over green, then green
    // over red.
    static const u8 FRAMES[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The texture is one texel wide and four high, and the first row uploaded lies at v = 0. Frame
    // 0 therefore covers v from 0 to 0.5 and frame 1 the rest.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, FRAMES);
    // Nearest filtering in both directions keeps red and green from mixing across rows and frames,
    // and needs no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);

    // A unit square around the origin; the size of 2 by 2 set below stretches it over the whole
    // target.
    static const f32 QUAD[6][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0},
                                   {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0},  {-0.5f, 0.5f, 0}};
    const f32 facing_viewer[3] = {0, 0, -1};  // the eye is at -z

    struct Case {
        bool sprite;
        f32 light_z;  // one light on the axis, radius 1000, brightness 0.5
        int frame;
        // The light is 2 units away with a radius of 1000, so its full brightness of 0.5 is
        // expected within the tolerance of expect_channel.
        f64 light;
    } cases[] = {
        {false, -2.0f, 0, 0.5},    // in front of a sided face: lit
        {false, 2.0f, 0, 0.0},     // behind it: not
        {true, -2.0f, 1, 0.5},     // a sprite takes both
        {true, 2.0f, 0, 0.5},
        {true, 2000.0f, 1, 0.0},   // but not beyond the radius
    };
    // The sprite shape has positions only, 12 bytes apart, so it gets its own vertex array and
    // leaves the layout of the level vertex untouched.
    GLuint sprite_array = 0, sprite_buffer = 0;
    glGenVertexArrays(1, &sprite_array);
    glBindVertexArray(sprite_array);
    glGenBuffers(1, &sprite_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof QUAD, QUAD, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, (const void *)0);
    glEnableVertexAttribArray(0);
    // Has to be bound again before upload_quad, which would otherwise write its four attributes
    // into the sprite's array.
    glBindVertexArray(vertex_array);
    upload_quad(facing_viewer, 0);

    for (const Case &c : cases) {
        std::string what = std::string(c.sprite ? "sprite" : "face") + " light z " + std::to_string(c.light_z);
        set_lights({{0, 0, c.light_z, 1000, 0.5f}});
        const RenderProgram &p = c.sprite ? sprite_program : main_program;
        begin_main(p);
        glUniform1i(p.u_light_count, 1);
        if (c.sprite) {
            glBindVertexArray(sprite_array);
            glUniform1i(p.u_textured, 1);
            glUniform3f(p.u_center, 0, 0, 0);
            glUniform2f(p.u_size, 2, 2);
            glUniform3f(p.u_right, 1, 0, 0);
            glUniform3f(p.u_up, 0, 1, 0);  // the sprite's top at the target's top row
            // Start and size of the frame within the texture: frame 1 starts at v = 0.5 and is 0.5
            // high.
            glUniform4f(p.u_frame, 0, (f32)c.frame / 2, 1, 0.5f);
        } else {
            glBindVertexArray(vertex_array);  // untextured white
        }
        // Neither frame contains blue, so blue 0 proves that the sprite covered the pixel even
        // where the light is 0 and it appears black.
        clear(0, 0, 1);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        std::vector<u8> pixels = read_pixels();
        for (int i = 0; i < TARGET_SIZE * TARGET_SIZE; i++) {
            const u8 *px = &pixels[i * 4];
            std::string at = what + ", pixel " + std::to_string(i);
            if (c.sprite) {
                // The first row of the frame at the top; the middle row of
                // pixels samples the edge between the frame's two rows.
                int row = i / TARGET_SIZE;
                if (row != 1) {
                    // Row 2 is the top because reading starts from below. Frame 0 is red at the
                    // top and frame 1 red at the bottom, so red is expected when both comparisons
                    // agree: for frame 1 in row 0 both are false, which gives red.
                    bool red = (row == TARGET_SIZE - 1) == (c.frame == 0);
                    expect_channel(px[red ? 0 : 1], c.light, at);
                    expect_channel(px[red ? 1 : 0], 0.0, at);
                }
                EXPECT_EQ(px[2], 0) << at << ": the sprite was not drawn";
            } else {
                expect_channel(px[0], c.light, at);
                expect_channel(px[2], c.light, at);
            }
        }
    }
    glDeleteBuffers(1, &sprite_buffer);
    glDeleteVertexArrays(1, &sprite_array);
    glDeleteTextures(1, &texture);
    glDeleteProgram(main_program.program);
    glDeleteProgram(sprite_program.program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Frames too tall to stand one above the other within the GL's limit go
// side by side in columns, and each still draws as itself.
TEST_F(GlPixelTest, FramesInColumnsShowEachFrame)
{
    RenderProgram sprite_program;
    ASSERT_EQ(gl_build_render_program(&sprite_program, GL_SPRITE_VERTEX_SHADER), 1);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // Ensures that a frame of limit / 2 + 1 rows still fits within the limit by itself.
    ASSERT_GT(limit, 2);
    // Two such frames need at least one row more than the limit: with a limit of 16384 a frame has
    // 8193 rows and two have 16386. That forces a new column for each frame.
    const u32 frames = 3, width = 2, height = (u32)limit / 2 + 1;  // one frame a column
    std::vector<u8> pixels((size_t)width * height * frames);
    // Frame f is filled with the byte 2f, and the final check expects the colour of hicl[f]: the
    // bytes 0, 2 and 4 stand for entries 0, 1 and 2.
    for (u32 f = 0; f < frames; f++) memset(&pixels[(size_t)f * width * height], (int)(2 * f), (size_t)width * height);
    Image image{};
    snprintf(image.name, sizeof image.name, "%s", "columns.kvi");
    image.width = (u16)width;
    image.height = (u16)height;
    image.frame_count = (u16)frames;
    // Points into the local vector, which therefore has to live until the texture has been made.
    image.pixels = pixels.data();
    image.has_hicl = 1;
    // Each channel is five bits wide, at bit 11, 6 or 1, and 31 is its full value.
    image.hicl[0] = 31 << 11;  // red
    image.hicl[1] = 31 << 6;   // green
    image.hicl[2] = 31 << 1;   // blue
    u32 per_column = 0;
    GLuint texture = render_make_texture(&image, frames, 0, &per_column);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(per_column, 1u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    static const f32 QUAD[6][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0},
                                   {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0},  {-0.5f, 0.5f, 0}};
    GLuint sprite_array = 0, sprite_buffer = 0;
    glGenVertexArrays(1, &sprite_array);
    glBindVertexArray(sprite_array);
    glGenBuffers(1, &sprite_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof QUAD, QUAD, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, (const void *)0);
    glEnableVertexAttribArray(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (u32 f = 0; f < frames; f++) {
        begin_main(sprite_program);
        // begin_main switches lighting on with no light, which would turn the frames black.
        glUniform1i(sprite_program.u_lighting, 0);
        glUniform1i(sprite_program.u_textured, 1);
        glUniform3f(sprite_program.u_center, 0, 0, 0);
        glUniform2f(sprite_program.u_size, 2, 2);
        glUniform3f(sprite_program.u_right, 1, 0, 0);
        glUniform3f(sprite_program.u_up, 0, 1, 0);
        f32 rect[4];
        // Needs the same frame count and the per_column that render_make_texture returned, since
        // together they fix where a frame lies in the texture.
        render_frame_rect(frames, per_column, f, rect);
        glUniform4f(sprite_program.u_frame, rect[0], rect[1], rect[2], rect[3]);
        clear(0, 0, 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        std::vector<u8> shown = read_pixels();
        const u8 *px = middle(shown);
        // Exactly one channel may be bright: for frame 1 green must exceed 200 while red and blue
        // must not. An undrawn sprite leaves black and fails on channel f.
        for (u32 k = 0; k < 3; k++) EXPECT_EQ(px[k] > 200, k == f) << "frame " << f << " channel " << k;
    }
    glDeleteBuffers(1, &sprite_buffer);
    glDeleteVertexArrays(1, &sprite_array);
    glDeleteTextures(1, &texture);
    glDeleteProgram(sprite_program.program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlPixelTest, SkyFadesToTheFogColourBelowTheHorizon)
{
    SkyProgram sky;
    ASSERT_EQ(gl_build_sky_program(&sky), 1);
    // A single blue texel looks the same in every direction and at any repeat count, so a change
    // of colour can come only from the fade.
    static const u8 BLUE[] = {0, 0, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, BLUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);

    // With no spread (u_tan 0) every pixel looks along u_fwd; elevation e is
    // positive above the horizon (up is -y).
    struct Case {
        f32 elevation;
        int fog_on;
        // The share of the red fog colour; red is expected at f and blue at 1 - f. With fog on the
        // fade lies above the horizon, full at 0 and gone at 0.15, so 0.075 gives 0.5.
        f64 f;
    } cases[] = {
        {0.0f, 0, 0.0},
        {-1.0f / 12.0f, 0, 0.5},    // half way through the 1/6 radian fade
        {-1.0f / 6.0f, 0, 1.0},
        {-1.5707964f, 0, 1.0},      // straight down
        {0.3f, 0, 0.0},
        {0.0f, 1, 1.0},             // with fog: a band above the horizon
        {0.075f, 1, 0.5},
        {0.15f, 1, 0.0},
        {1.5707964f, 1, 0.0},       // straight up
    };
    for (const Case &c : cases) {
        std::string what = "elevation " + std::to_string(c.elevation) + " fog " + std::to_string(c.fog_on);
        glUseProgram(sky.program);
        glUniform1i(sky.u_tex, 0);
        // A unit vector for the elevation. Up is -y, hence the minus: an elevation of 0.3 gives y
        // of about -0.296 and z of about 0.955.
        glUniform3f(sky.u_fwd, 0, -sinf(c.elevation), cosf(c.elevation));
        glUniform3f(sky.u_right, 1, 0, 0);
        glUniform3f(sky.u_up, 0, -1, 0);
        glUniform2f(sky.u_tan, 0, 0);
        glUniform1f(sky.u_repeats, 4);
        glUniform3f(sky.u_fog_color, 1, 0, 0);
        glUniform1i(sky.u_fog_on, c.fog_on);
        // Green occurs in neither the sky nor the fog colour, so any green left means a pixel the
        // sky did not cover.
        clear(0, 1, 0);
        // This test uploads no vertices; the draw asks for three without enabling an attribute. A
        // core context still needs a vertex array bound, and the one from SetUp serves for that.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<u8> pixels = read_pixels();
        for (int i = 0; i < TARGET_SIZE * TARGET_SIZE; i++) {
            expect_channel(pixels[i * 4 + 0], c.f, what);
            EXPECT_EQ(pixels[i * 4 + 1], 0) << what << ": the sky did not cover pixel " << i;
            expect_channel(pixels[i * 4 + 2], 1.0 - c.f, what);
        }
    }
    glDeleteTextures(1, &texture);
    glDeleteProgram(sky.program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
