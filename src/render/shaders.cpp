/*
 * Holds the GLSL sources for level geometry, billboards and the sky, and turns them into linked
 * programs with their uniform locations looked up. The main and sprite vertex shaders share one
 * set of outputs, so either can be paired with the main fragment shader, which adds ambient, face
 * and point light, caps the sum at 1 and then mixes in fog. Building goes from compile to link to
 * location lookup, and a failure at any stage returns 0 up the chain. A GL context must be current
 * for all the functions that call GL.
 */
#include "render/shaders.h"

#include <cstddef>
#include <cstring>

#include "core/log.h"

// Bytes of a compiler's or linker's message that reach the log.
static constexpr GLsizei SHADER_LOG_CAPACITY = 2048;

// Two steps are needed because # does not expand its argument. SHADER_NUMBER(SHADER_DRAW_LIGHTS)
// first becomes SHADER_TEXT(16) and then "16"; using SHADER_TEXT directly would put the macro's
// name into the shader.
#define SHADER_TEXT(x) #x
#define SHADER_NUMBER(x) SHADER_TEXT(x)
// This has to be a bare number in a macro, since it is pasted into the source text. Under std140
// each vec4 takes 16 bytes, so positions fill bytes 0 to 4095 and light_brightness starts at 4096.
// A buffer filled for this block must keep that layout, with the brightness in the x of each vec4.
#define SHADER_LIGHTS_CAPACITY 256
static_assert(SHADER_LIGHTS_CAPACITY == GL_LIGHTS_CAPACITY, "the shaders' light arrays follow the block's size");
// The most lights one draw can use. Each index picks an entry of the Lights block, and the light
// adds brightness * (1 - d² / r²): full at its centre, 0.75 at half the radius and nothing from
// the radius outwards.
#define SHADER_DRAW_LIGHTS 16
static_assert(SHADER_DRAW_LIGHTS == GL_DRAW_LIGHTS, "the shaders' index array follows the draw's bound");

// The light reaching point p with normal n from the draw's lights (those of
// the level that reach what is drawn, picked by the renderer) and the
// player's light. A zero normal (a billboard) has no back side, so every
// light in range reaches it. The count is bounded by the index array's size
// so a stray count can never read past it.
#define SHADER_LIGHT_AT                                                                       \
    "layout(std140) uniform Lights {\n"                                                       \
    "    vec4 light_pos_radius[" SHADER_NUMBER(SHADER_LIGHTS_CAPACITY) "];\n"                 \
    "    vec4 light_brightness[" SHADER_NUMBER(SHADER_LIGHTS_CAPACITY) "];\n"                 \
    "};\n"                                                                                    \
    "uniform int u_light_count;\n"                                                            \
    "uniform int u_light_index[" SHADER_NUMBER(SHADER_DRAW_LIGHTS) "];\n"                      \
    "uniform vec4 u_player_light;\n"                                                          \
    "uniform float u_player_brightness;\n"                                                    \
    "float light_at(vec3 p, vec3 n)\n"                                                        \
    "{\n"                                                                                     \
    "    bool sided = dot(n, n) > 0.0;\n"                                                     \
    "    float sum = 0.0;\n"                                                                  \
    "    int count = min(u_light_count, " SHADER_NUMBER(SHADER_DRAW_LIGHTS) ");\n"            \
    "    for (int k = 0; k < count; k++) {\n"                                                 \
    "        int i = u_light_index[k];\n"                                                     \
    "        vec3 v = light_pos_radius[i].xyz - p;\n"                                         \
    "        if (sided && dot(n, v) <= 0.0) continue;\n"                                      \
    "        float r = light_pos_radius[i].w;\n"                                              \
    "        sum += light_brightness[i].x * max(0.0, 1.0 - dot(v, v) / (r * r));\n"           \
    "    }\n"                                                                                 \
    "    if (u_player_light.w > 0.0) {\n"                                                     \
    "        vec3 v = u_player_light.xyz - p;\n"                                              \
    "        if (!sided || dot(n, v) > 0.0) {\n"                                              \
    "            float r = u_player_light.w;\n"                                               \
    "            sum += u_player_brightness * max(0.0, 1.0 - dot(v, v) / (r * r));\n"         \
    "        }\n"                                                                             \
    "    }\n"                                                                                 \
    "    return sum;\n"                                                                       \
    "}\n"

// What both vertex shaders hand the main fragment shader.
#define SHADER_VERTEX_OUTPUTS  \
    "out vec3 v_pos;\n"        \
    "out vec3 v_normal;\n"     \
    "out vec2 v_uv;\n"         \
    "flat out float v_face_byte;\n" \
    "out float v_light;\n"

// The position is moved to world space first and u_mvp is applied to that result, so u_mvp must
// not contain the model matrix as well. Normals go through the plain 3x3 part of u_model, which
// keeps them perpendicular under rotation and uniform scale but not under uneven scale. Their
// length doesn't matter to light_at, which tests only the sign of the dot product. With
// u_vertex_light set, light is computed per vertex and interpolated; otherwise -1 tells the
// fragment shader to compute it per pixel.
const char *const GL_MAIN_VERTEX_SHADER =
    "#version 330 core\n"
    "layout(location = 0) in vec3 a_pos;\n"
    "layout(location = 1) in vec3 a_normal;\n"
    "layout(location = 2) in vec2 a_uv;\n"
    "layout(location = 3) in float a_face_byte;\n"
    "uniform mat4 u_mvp;\n"
    "uniform mat4 u_model;\n"
    "uniform int u_vertex_light;\n"
    SHADER_VERTEX_OUTPUTS
    SHADER_LIGHT_AT
    "void main()\n"
    "{\n"
    "    v_pos = (u_model * vec4(a_pos, 1.0)).xyz;\n"
    "    v_normal = mat3(u_model) * a_normal;\n"
    "    v_uv = a_uv;\n"
    "    v_face_byte = a_face_byte;\n"
    "    v_light = u_vertex_light != 0 ? light_at(v_pos, v_normal) : -1.0;\n"
    "    gl_Position = u_mvp * vec4(v_pos, 1.0);\n"
    "}\n";

// Expects a quad with x and y from -0.5 to 0.5, spread along u_right and u_up around u_center in
// world space. The v coordinate runs downwards, so a_pos.y = 0.5 lands on the frame's first row.
// With u_frame.x = 0.25 and u_frame.z = 0.25, the left edge samples u = 0.25 and the right edge
// 0.5. The face byte is 0, so a sprite gets ambient and point light without any face shading.
const char *const GL_SPRITE_VERTEX_SHADER =
    "#version 330 core\n"
    "layout(location = 0) in vec3 a_pos;\n"
    "uniform mat4 u_mvp;\n"
    "uniform vec3 u_center;\n"
    "uniform vec2 u_size;\n"
    "uniform vec3 u_right;\n"
    "uniform vec3 u_up;\n"
    // The frame's rectangle in the texture: its corner (x, y), its width z
    // and height w.
    "uniform vec4 u_frame;\n"
    SHADER_VERTEX_OUTPUTS
    "void main()\n"
    "{\n"
    "    v_pos = u_center + u_right * a_pos.x * u_size.x + u_up * a_pos.y * u_size.y;\n"
    "    v_uv = vec2(u_frame.x + (a_pos.x + 0.5) * u_frame.z, u_frame.y + (0.5 - a_pos.y) * u_frame.w);\n"
    "    v_normal = vec3(0.0);\n"
    "    v_face_byte = 0.0;\n"
    "    v_light = -1.0;\n"
    "    gl_Position = u_mvp * vec4(v_pos, 1.0);\n"
    "}\n";

// A negative v_light means the vertex shader left the lighting to this one.
// The normals view shows a zero normal (a billboard) as mid grey rather than
// normalising it into undefined values.
const char *const GL_MAIN_FRAGMENT_SHADER =
    "#version 330 core\n"
    "in vec3 v_pos;\n"
    "in vec3 v_normal;\n"
    "in vec2 v_uv;\n"
    "flat in float v_face_byte;\n"
    "in float v_light;\n"
    "uniform sampler2D u_tex;\n"
    "uniform int u_textured;\n"
    "uniform vec4 u_color;\n"
    "uniform vec3 u_eye;\n"
    "uniform int u_lighting;\n"
    "uniform int u_classic;\n"
    "uniform float u_ambient;\n"
    "uniform int u_fog;\n"
    "uniform vec2 u_fog_range;\n"
    "uniform vec3 u_fog_color;\n"
    "uniform int u_debug;\n"
    "out vec4 frag_color;\n"
    SHADER_LIGHT_AT
    "void main()\n"
    "{\n"
    "    vec4 c = u_textured != 0 ? texture(u_tex, v_uv) : u_color;\n"
    "    if (c.a < 0.5) discard;\n"
    "    if (u_debug == 1) {\n"
    "        vec3 n = dot(v_normal, v_normal) > 0.0 ? normalize(v_normal) : vec3(0.0);\n"
    "        frag_color = vec4(n * 0.5 + 0.5, 1.0);\n"
    "        return;\n"
    "    }\n"
    "    if (u_debug == 2) {\n"
    "        frag_color = vec4(vec3(v_face_byte / 255.0), 1.0);\n"
    "        return;\n"
    "    }\n"
    "    float dist = distance(v_pos, u_eye);\n"
    "    if (u_fog != 0 && dist > u_fog_range.y) discard;\n"
    "    float l = 1.0;\n"
    "    if (u_lighting != 0) {\n"
    "        float lit = v_light >= 0.0 ? v_light : light_at(v_pos, v_normal);\n"
    "        l = min(u_ambient + v_face_byte / 62.0 + lit, 1.0);\n"
    "        if (u_classic != 0) l = floor(l * 31.0) / 31.0;\n"
    "    }\n"
    "    vec3 rgb = c.rgb * l;\n"
    "    if (u_fog != 0) {\n"
    "        float f = clamp((dist - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 1.0), 0.0, 1.0);\n"
    "        if (u_classic != 0) f = floor(f * 16.0 + 0.5) / 16.0;\n"
    "        rgb = mix(rgb, u_fog_color, f);\n"
    "    }\n"
    "    frag_color = vec4(rgb, 1.0);\n"
    "}\n";

// Draws one oversized triangle from gl_VertexID alone, without vertex attributes: ids 0, 1 and 2
// give (-1, -1), (3, -1) and (-1, 3), which covers the whole screen after clipping. Across the
// visible part v_ndc runs from -1 to 1, and the fragment shader scales it by u_tan into a view
// ray. Depth ends up at the far plane, so a GL_LESS test against a buffer cleared to 1 would
// reject the sky.
const char *const GL_SKY_VERTEX_SHADER =
    "#version 330 core\n"
    "out vec2 v_ndc;\n"
    "void main()\n"
    "{\n"
    "    int id = gl_VertexID;\n"
    "    vec2 p = vec2(float((id << 1) & 2), float(id & 2)) * 2.0 - 1.0;\n"
    "    v_ndc = p;\n"
    "    gl_Position = vec4(p, 1.0, 1.0);\n"
    "}\n";

// Up is -y. Looking straight up or down leaves no horizontal direction, and
// atan(0, 0) is undefined in GLSL, so the texture's u is 0 there.
const char *const GL_SKY_FRAGMENT_SHADER =
    "#version 330 core\n"
    "in vec2 v_ndc;\n"
    "uniform sampler2D u_tex;\n"
    "uniform vec3 u_fwd;\n"
    "uniform vec3 u_right;\n"
    "uniform vec3 u_up;\n"
    "uniform vec2 u_tan;\n"
    "uniform float u_repeats;\n"
    "uniform int u_fog_on;\n"
    "uniform vec3 u_fog_color;\n"
    "out vec4 frag_color;\n"
    "void main()\n"
    "{\n"
    "    vec3 d = normalize(u_fwd + v_ndc.x * u_tan.x * u_right + v_ndc.y * u_tan.y * u_up);\n"
    "    float e = asin(clamp(-d.y, -1.0, 1.0));\n"
    "    float around = d.x != 0.0 || d.z != 0.0 ? atan(d.x, d.z) : 0.0;\n"
    "    float u = around / 6.28318530718 * u_repeats;\n"
    "    float v = 1.0 - clamp(e / 1.57079632679, 0.0, 1.0);\n"
    "    vec3 c = texture(u_tex, vec2(u, v)).rgb;\n"
    // With fog a band of fog colour rises above the horizon; without it the
    // sky only fades into the fog colour below the horizon.
    "    float f = u_fog_on != 0 ? clamp(1.0 - e / 0.15, 0.0, 1.0) : clamp(-e * 6.0, 0.0, 1.0);\n"
    "    frag_color = vec4(mix(c, u_fog_color, f), 1.0);\n"
    "}\n";

// Drops the line breaks a driver ends its message with, so the log line
// carries no empty line after it.
static void shader_trim_log(GLchar *text, GLsizei capacity)
{
    // Guarantees a terminator before strlen runs; capacity must be at least 1. Line breaks inside
    // the message are kept.
    text[capacity - 1] = 0;
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) text[--n] = 0;
}

// Returns a shader name the caller must delete, or 0 after a failure. Nothing stays allocated in
// GL when it returns 0.
GLuint gl_compile_shader(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    // No shader object means there is no message to fetch, so this case returns without logging.
    if (!shader) return 0;
    // The null length array tells GL that the source ends at its zero byte.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    // Zeroed, so the log call still gets a valid empty string if the driver writes nothing.
    GLchar text[SHADER_LOG_CAPACITY] = {};
    glGetShaderInfoLog(shader, SHADER_LOG_CAPACITY, nullptr, text);
    shader_trim_log(text, SHADER_LOG_CAPACITY);
    log_message(LOG_ERROR, "shader compile failed: %s", text);
    glDeleteShader(shader);
    return 0;
}

// Returns a program the caller owns, or 0. GL matches the vertex outputs to the fragment inputs by
// name and type, so a change to one side needs the same change on the other.
GLuint gl_link_program(const char *vertex_source, const char *fragment_source)
{
    GLuint vertex = gl_compile_shader(GL_VERTEX_SHADER, vertex_source);
    // Compiled even if the vertex shader failed, so that errors in both sources reach the log in
    // one run.
    GLuint fragment = gl_compile_shader(GL_FRAGMENT_SHADER, fragment_source);
    GLuint program = vertex && fragment ? glCreateProgram() : 0;
    if (!program) {
        // Deleting name 0 is ignored by GL, so whichever compiled goes.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps what it needs; the shaders are flagged and go with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    GLchar text[SHADER_LOG_CAPACITY] = {};
    glGetProgramInfoLog(program, SHADER_LOG_CAPACITY, nullptr, text);
    shader_trim_log(text, SHADER_LOG_CAPACITY);
    log_message(LOG_ERROR, "shader link failed: %s", text);
    // Also releases the two shaders, which were flagged for deletion while still attached.
    glDeleteProgram(program);
    return 0;
}

// Pairs a GLSL name with a place in a record, so that one routine can fill both kinds of program
// record.
struct ShaderUniform {
    const char *name;
    size_t offset;  // of the location within its program record
};

// One table serves both the main and sprite programs, though neither has every uniform: u_center
// is missing from the first and u_model from the second. GL reports -1 for such names and ignores
// values set at -1, so callers can set them without checking. A misspelt name gives -1 too, with
// no error. For the array u_light_index the location is that of its first element.
static const ShaderUniform RENDER_PROGRAM_UNIFORMS[] = {
    {"u_mvp", offsetof(RenderProgram, u_mvp)},
    {"u_model", offsetof(RenderProgram, u_model)},
    {"u_tex", offsetof(RenderProgram, u_tex)},
    {"u_textured", offsetof(RenderProgram, u_textured)},
    {"u_color", offsetof(RenderProgram, u_color)},
    {"u_eye", offsetof(RenderProgram, u_eye)},
    {"u_lighting", offsetof(RenderProgram, u_lighting)},
    {"u_classic", offsetof(RenderProgram, u_classic)},
    {"u_ambient", offsetof(RenderProgram, u_ambient)},
    {"u_fog", offsetof(RenderProgram, u_fog)},
    {"u_fog_range", offsetof(RenderProgram, u_fog_range)},
    {"u_fog_color", offsetof(RenderProgram, u_fog_color)},
    {"u_light_count", offsetof(RenderProgram, u_light_count)},
    {"u_debug", offsetof(RenderProgram, u_debug)},
    {"u_vertex_light", offsetof(RenderProgram, u_vertex_light)},
    {"u_player_light", offsetof(RenderProgram, u_player_light)},
    {"u_player_brightness", offsetof(RenderProgram, u_player_brightness)},
    {"u_center", offsetof(RenderProgram, u_center)},
    {"u_size", offsetof(RenderProgram, u_size)},
    {"u_right", offsetof(RenderProgram, u_right)},
    {"u_up", offsetof(RenderProgram, u_up)},
    {"u_frame", offsetof(RenderProgram, u_frame)},
    {"u_light_index", offsetof(RenderProgram, u_light_index)},
};
// Must change together with the count in the next assertion when a uniform is added.
static_assert(sizeof RENDER_PROGRAM_UNIFORMS / sizeof RENDER_PROGRAM_UNIFORMS[0] == 23);
// With 4-byte GL types this is 4 + 23 * 4 = 96 bytes. A location added to the record without a
// table row changes the size and stops the build; otherwise it would never be filled.
static_assert(sizeof(RenderProgram) == sizeof(GLuint) + 23 * sizeof(GLint), "every location is in the table");

// Names and fields for the sky's own record. The fragment shader turns a full circle into
// u_repeats widths of the texture, so a whole number makes the two ends meet behind the viewer if
// the texture repeats. At the horizon v is 1 and straight up it is 0; below the horizon it stays
// at 1.
static const ShaderUniform SKY_PROGRAM_UNIFORMS[] = {
    {"u_tex", offsetof(SkyProgram, u_tex)},
    {"u_fwd", offsetof(SkyProgram, u_fwd)},
    {"u_right", offsetof(SkyProgram, u_right)},
    {"u_up", offsetof(SkyProgram, u_up)},
    {"u_tan", offsetof(SkyProgram, u_tan)},
    {"u_repeats", offsetof(SkyProgram, u_repeats)},
    {"u_fog_color", offsetof(SkyProgram, u_fog_color)},
    {"u_fog_on", offsetof(SkyProgram, u_fog_on)},
};
// The same guard as for the render record: 4 + 8 * 4 = 36 bytes.
static_assert(sizeof(SkyProgram) == sizeof(GLuint) + 8 * sizeof(GLint), "every location is in the table");

// Fills (or, for program 0, clears to -1) the locations of a record.
static void shader_fill_locations(GLuint program, void *record, const ShaderUniform *uniforms, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        GLint location = program ? glGetUniformLocation(program, uniforms[i].name) : -1;
        // Writes by byte offset, so each field named in a table must be a GLint.
        memcpy((u8 *)record + uniforms[i].offset, &location, sizeof location);
    }
}

// Returns 1 on success. The old program name in the record is overwritten, not deleted, so a
// caller that rebuilds must delete the earlier program first.
int gl_build_render_program(RenderProgram *program, const char *vertex_source, const char *fragment_source)
{
    const size_t count = sizeof RENDER_PROGRAM_UNIFORMS / sizeof RENDER_PROGRAM_UNIFORMS[0];
    program->program = 0;
    // Clearing before the link means a failed build leaves program 0 and all locations at -1, not
    // values from an earlier program.
    shader_fill_locations(0, program, RENDER_PROGRAM_UNIFORMS, count);
    GLuint name = gl_link_program(vertex_source, fragment_source);
    if (!name) return 0;
    program->program = name;
    shader_fill_locations(name, program, RENDER_PROGRAM_UNIFORMS, count);
    // Sources that don't declare the block give GL_INVALID_INDEX and are still accepted. Otherwise
    // the block is tied to the binding point where the light buffer has to be bound; without this
    // call it would stay at binding 0.
    GLuint block = glGetUniformBlockIndex(name, "Lights");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(name, block, GL_LIGHTS_BINDING);
    return 1;
}

// Follows the same clear, link and fill order as gl_build_render_program, and likewise overwrites
// any earlier name. The sky uses no point lights, so there is no block to bind. Uniforms start at
// 0 after linking, so u_tex reads texture unit 0 until it is set.
int gl_build_sky_program(SkyProgram *program)
{
    const size_t count = sizeof SKY_PROGRAM_UNIFORMS / sizeof SKY_PROGRAM_UNIFORMS[0];
    program->program = 0;
    shader_fill_locations(0, program, SKY_PROGRAM_UNIFORMS, count);
    GLuint name = gl_link_program(GL_SKY_VERTEX_SHADER, GL_SKY_FRAGMENT_SHADER);
    if (!name) return 0;
    program->program = name;
    shader_fill_locations(name, program, SKY_PROGRAM_UNIFORMS, count);
    return 1;
}
