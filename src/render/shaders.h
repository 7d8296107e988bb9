// The GLSL programs of the 3-D view: compiling and linking them, the uniform
// locations the renderer sets, and the shader sources. Every shader and
// program name returned here belongs to the caller, who deletes it.
// Main thread, with the GL context current and the entry points loaded.
#pragma once

#include "render/gl.h"

// Size of each array of the "Lights" uniform block (std140: vec4
// light_pos_radius[], then vec4 light_brightness[]) and the binding point the
// block is read from.
constexpr int GL_LIGHTS_CAPACITY = 256;
constexpr GLuint GL_LIGHTS_BINDING = 0;
// The most lights one draw is lit by (u_light_index's size): u_light_count
// of them, whose block indices u_light_index holds.
constexpr int GL_DRAW_LIGHTS = 16;

// A program of the main fragment shader with its uniform locations; -1 for a
// uniform the program does not have (setting -1 is harmless in GL).
struct RenderProgram {
    GLuint program;
    GLint u_mvp;
    GLint u_model;
    GLint u_tex;
    GLint u_textured;
    GLint u_color;
    GLint u_eye;
    GLint u_lighting;
    GLint u_classic;
    GLint u_ambient;
    GLint u_fog;
    GLint u_fog_range;
    GLint u_fog_color;
    GLint u_light_count;
    GLint u_debug;
    GLint u_vertex_light;
    GLint u_player_light;
    GLint u_player_brightness;
    GLint u_center;
    GLint u_size;
    GLint u_right;
    GLint u_up;
    GLint u_frame;
    GLint u_light_index;
};

// The sky program with its own uniform locations.
struct SkyProgram {
    GLuint program;
    GLint u_tex;
    GLint u_fwd;
    GLint u_right;
    GLint u_up;
    GLint u_tan;
    GLint u_repeats;
    GLint u_fog_color;
    GLint u_fog_on;
};

// One compiled shader of the given type (GL_VERTEX_SHADER or
// GL_FRAGMENT_SHADER), or 0 after logging the compiler's message.
GLuint gl_compile_shader(GLenum type, const char *source);

// A linked program of the two sources, or 0 after logging why.
GLuint gl_link_program(const char *vertex_source, const char *fragment_source);

extern const char *const GL_MAIN_FRAGMENT_SHADER;
// Links the vertex source with the main fragment shader (or another with
// the same inputs), fills the uniform locations and binds the "Lights"
// block to GL_LIGHTS_BINDING when the program has it. Returns 1, or 0 with
// *program cleared (name 0, every location -1).
int gl_build_render_program(RenderProgram *program, const char *vertex_source,
                            const char *fragment_source = GL_MAIN_FRAGMENT_SHADER);

// Links the sky program and fills its locations. Returns 1, or 0 with
// *program cleared.
int gl_build_sky_program(SkyProgram *program);

// Level, models and water: attributes a_pos, a_normal, a_uv, a_face_byte at
// locations 0 to 3.
extern const char *const GL_MAIN_VERTEX_SHADER;
// Billboards: a_pos of the unit quad at location 0, spread along u_right and
// u_up around u_center.
extern const char *const GL_SPRITE_VERTEX_SHADER;
// Shared by the main and sprite programs: texture or colour, lighting, the
// classic look's light steps and fog bands, fog.
extern const char *const GL_MAIN_FRAGMENT_SHADER;
// A full-screen triangle on the far plane, drawn from three vertex ids.
extern const char *const GL_SKY_VERTEX_SHADER;
// The sky texture wrapped around the view direction, faded into the fog.
extern const char *const GL_SKY_FRAGMENT_SHADER;
