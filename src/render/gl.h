// The OpenGL 3.3 core entry points every GL call of the program goes through,
// looked up by name once the context exists, with the few GL types and
// constants the renderer, overlay and picture layer use. The pointers belong
// to the process and stay valid while the context that gave them lives.
#pragma once

#include <cstddef>

#include "core/types.h"

// These aliases must keep the sizes the driver was built with, because the loader casts untyped
// addresses to pointer types made from them and the compiler cannot check that cast. A wrong width
// would compile cleanly and pass bad arguments at run time.
typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLboolean;
// glGetString returns a pointer to this unsigned type, so its result needs a cast before it can be
// used as an ordinary char string.
typedef unsigned char GLubyte;
typedef float GLfloat;
typedef char GLchar;
// Pointer-sized, unlike GLsizei, because glBufferData takes its byte count in this type. On a
// 64-bit target an int here would no longer match the driver's parameter.
typedef ptrdiff_t GLsizeiptr;

#if defined(_WIN32)
// On 32-bit Windows the called function removes its own arguments from the stack under this
// convention, so a pointer type without it would unbalance the stack on each call. 64-bit Windows
// compilers accept the keyword and ignore it.
#define GL_APIENTRY __stdcall
#else
#define GL_APIENTRY
#endif

// Several names share the value 0, here GL_FALSE, GL_NONE, GL_NO_ERROR and GL_ZERO, and GL_TRUE
// equals GL_ONE. Since they are plain macros the compiler cannot tell them apart; only the
// parameter they are passed to gives them meaning.
#define GL_FALSE 0
#define GL_TRUE 1
#define GL_NONE 0
// glGetError clears the error it reports, so a caller that wants a clean state reads until this
// value comes back.
#define GL_NO_ERROR 0
// glGetUniformBlockIndex returns this when the program has no active block of that name. Test
// against it and not against 0, which is a valid block index. glGetUniformLocation differs: its
// result is signed and a missing name gives -1.
#define GL_INVALID_INDEX 0xFFFFFFFFu

// Buffers to clear and blit.
#define GL_DEPTH_BUFFER_BIT 0x00000100
// The buffer masks are separate bits and combine with |, so colour and depth together are 0x4000 |
// 0x0100 = 0x4100. A blit whose mask includes depth must use GL_NEAREST as its filter, or GL
// rejects the call.
#define GL_COLOR_BUFFER_BIT 0x00004000

// Capabilities, faces and comparison functions.
#define GL_CULL_FACE 0x0B44
// Disabling this also stops depth writes, whatever glDepthMask says. To write depth without
// rejecting anything, keep it enabled and use GL_ALWAYS.
#define GL_DEPTH_TEST 0x0B71
#define GL_BLEND 0x0BE2
// The scissor box limits glClear and the target of glBlitFramebuffer as well as drawing, so a box
// left enabled by one pass cuts off the next pass's clear.
#define GL_SCISSOR_TEST 0x0C11
#define GL_FRONT 0x0404
#define GL_BACK 0x0405
#define GL_FRONT_AND_BACK 0x0408
// Winding is judged in window space, so a projection that mirrors one axis swaps which triangles
// count as front faces.
#define GL_CW 0x0900
#define GL_CCW 0x0901
#define GL_NEVER 0x0200
#define GL_LESS 0x0201
#define GL_EQUAL 0x0202
// Passes fragments at exactly the stored depth, which GL_LESS rejects. This matters when the same
// geometry is drawn twice, or when something is drawn at the far plane over a depth buffer cleared
// to 1.
#define GL_LEQUAL 0x0203
#define GL_ALWAYS 0x0207

// Blending factors.
#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_ALPHA 0x0302
// Paired with GL_SRC_ALPHA this gives ordinary transparency. With source 0.8, alpha 0.25 and
// destination 0.4 the result is 0.8 * 0.25 + 0.4 * 0.75 = 0.5. Colours already multiplied by their
// alpha need GL_ONE as the source factor, otherwise alpha is applied twice.
#define GL_ONE_MINUS_SRC_ALPHA 0x0303

// Limits.
#define GL_MAX_TEXTURE_SIZE 0x0D33

// Strings.
#define GL_VENDOR 0x1F00
#define GL_RENDERER 0x1F01
#define GL_VERSION 0x1F02
#define GL_SHADING_LANGUAGE_VERSION 0x8B8C

// Pixel data.
#define GL_UNPACK_ALIGNMENT 0x0CF5
// Governs the rows glReadPixels writes, as the unpack value governs the rows texture uploads read.
// The default is 4, so a 5 pixel wide GL_RGB row of bytes holds 15 bytes but the next row starts
// at 16. A tightly packed buffer needs the alignment set to 1.
#define GL_PACK_ALIGNMENT 0x0D05
#define GL_UNSIGNED_BYTE 0x1401
#define GL_INT 0x1404
#define GL_UNSIGNED_INT 0x1405
#define GL_FLOAT 0x1406
#define GL_DEPTH_COMPONENT 0x1902
#define GL_RED 0x1903
#define GL_RGB 0x1907
#define GL_RGBA 0x1908
// The names with a bit count are storage formats, for the internal_format parameters. GL_RED,
// GL_RGB and GL_RGBA above describe the layout of the caller's pixels in the format parameter.
#define GL_RGB8 0x8051
#define GL_RGBA8 0x8058
#define GL_DEPTH_COMPONENT24 0x81A6

// Textures.
#define GL_TEXTURE_2D 0x0DE1
// glActiveTexture takes this value plus the unit number, while a sampler uniform takes the bare
// number. Unit 3 is therefore 0x84C3 in glActiveTexture but 3 in glUniform1i.
#define GL_TEXTURE0 0x84C0
#define GL_TEXTURE_MAG_FILTER 0x2800
// A new texture starts with a minifying filter that uses mipmaps. One that has only level 0 must
// be given GL_NEAREST or GL_LINEAR here, or it counts as incomplete and does not sample its image.
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
// The four mipmap filters are valid only for minifying. The first word is the filtering within a
// level, the last how levels are chosen: NEAREST takes one level, LINEAR blends two.
#define GL_NEAREST_MIPMAP_NEAREST 0x2700
#define GL_LINEAR_MIPMAP_NEAREST 0x2701
#define GL_NEAREST_MIPMAP_LINEAR 0x2702
#define GL_LINEAR_MIPMAP_LINEAR 0x2703
#define GL_REPEAT 0x2901
#define GL_CLAMP_TO_EDGE 0x812F

// Shaders and programs.
#define GL_FRAGMENT_SHADER 0x8B30
#define GL_VERTEX_SHADER 0x8B31
// A failed compile or link raises no GL error; it shows only in these status values, read with
// glGetShaderiv and glGetProgramiv.
#define GL_COMPILE_STATUS 0x8B81
#define GL_LINK_STATUS 0x8B82
// The length counts the terminating null and is 0 when there is no log, so a buffer of exactly
// this size holds the whole text.
#define GL_INFO_LOG_LENGTH 0x8B84

// Buffers and drawing.
#define GL_ARRAY_BUFFER 0x8892
// A block reaches its data through a binding number: glUniformBlockBinding ties the block to it
// and glBindBufferBase ties the buffer to it. Both calls must use the same number.
#define GL_UNIFORM_BUFFER 0x8A11
#define GL_STREAM_DRAW 0x88E0
#define GL_STATIC_DRAW 0x88E4
#define GL_DYNAMIC_DRAW 0x88E8
#define GL_TRIANGLES 0x0004
// After the first two vertices each further one adds a triangle, so 4 vertices draw a quad as 2
// triangles where GL_TRIANGLES needs 6.
#define GL_TRIANGLE_STRIP 0x0005

// Framebuffers and renderbuffers.
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_DRAW_FRAMEBUFFER 0x8CA9
// Binding to this target replaces both the read and the draw binding. A blit between two
// framebuffers therefore needs the two separate targets above.
#define GL_FRAMEBUFFER 0x8D40
#define GL_RENDERBUFFER 0x8D41
#define GL_COLOR_ATTACHMENT0 0x8CE0
#define GL_DEPTH_ATTACHMENT 0x8D00
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5

// The entry points in lookup order, one row each: result, name, parameters.
// This table is the only list of them; the loader walks it in this order.
#define GL_ENTRY_POINTS(X)                                                                                   \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                   \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                    \
    X(void, glClear, (GLbitfield mask))                                                                      \
    X(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                         \
    X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                  \
    X(void, glEnable, (GLenum cap))                                                                          \
    X(void, glDisable, (GLenum cap))                                                                         \
    X(void, glCullFace, (GLenum mode))                                                                       \
    X(void, glFrontFace, (GLenum mode))                                                                      \
    X(void, glDepthFunc, (GLenum func))                                                                      \
    X(void, glDepthMask, (GLboolean flag))                                                                   \
    X(void, glBlendFunc, (GLenum source_factor, GLenum destination_factor))                                  \
    X(GLenum, glGetError, (void))                                                                            \
    X(const GLubyte *, glGetString, (GLenum name))                                                           \
    X(void, glGetIntegerv, (GLenum name, GLint *data))                                                       \
    X(void, glPixelStorei, (GLenum name, GLint value))                                                       \
    X(void, glReadPixels,                                                                                    \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels))           \
    X(void, glGenTextures, (GLsizei count, GLuint *textures))                                                \
    X(void, glDeleteTextures, (GLsizei count, const GLuint *textures))                                       \
    X(void, glBindTexture, (GLenum target, GLuint texture))                                                  \
    X(void, glActiveTexture, (GLenum unit))                                                                  \
    X(void, glTexImage2D,                                                                                    \
      (GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,       \
       GLenum format, GLenum type, const void *pixels))                                                      \
    X(void, glTexSubImage2D,                                                                                 \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,           \
       GLenum type, const void *pixels))                                                                     \
    X(void, glTexParameteri, (GLenum target, GLenum name, GLint value))                                      \
    X(void, glGenerateMipmap, (GLenum target))                                                               \
    X(GLuint, glCreateShader, (GLenum type))                                                                 \
    X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar *const *sources, const GLint *lengths)) \
    X(void, glCompileShader, (GLuint shader))                                                                \
    X(void, glGetShaderiv, (GLuint shader, GLenum name, GLint *value))                                       \
    X(void, glGetShaderInfoLog, (GLuint shader, GLsizei capacity, GLsizei *length, GLchar *log))             \
    X(void, glDeleteShader, (GLuint shader))                                                                 \
    X(GLuint, glCreateProgram, (void))                                                                       \
    X(void, glAttachShader, (GLuint program, GLuint shader))                                                 \
    X(void, glLinkProgram, (GLuint program))                                                                 \
    X(void, glGetProgramiv, (GLuint program, GLenum name, GLint *value))                                     \
    X(void, glGetProgramInfoLog, (GLuint program, GLsizei capacity, GLsizei *length, GLchar *log))           \
    X(void, glDeleteProgram, (GLuint program))                                                               \
    X(void, glUseProgram, (GLuint program))                                                                  \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar *name))                                     \
    X(GLuint, glGetUniformBlockIndex, (GLuint program, const GLchar *block_name))                            \
    X(void, glUniformBlockBinding, (GLuint program, GLuint block_index, GLuint binding))                     \
    X(void, glUniform1i, (GLint location, GLint v0))                                                         \
    X(void, glUniform1iv, (GLint location, GLsizei count, const GLint *values))                              \
    X(void, glUniform1f, (GLint location, GLfloat v0))                                                       \
    X(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1))                                           \
    X(void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2))                               \
    X(void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3))                   \
    X(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *values)) \
    X(void, glGenVertexArrays, (GLsizei count, GLuint *arrays))                                              \
    X(void, glDeleteVertexArrays, (GLsizei count, const GLuint *arrays))                                     \
    X(void, glBindVertexArray, (GLuint array))                                                               \
    X(void, glGenBuffers, (GLsizei count, GLuint *buffers))                                                  \
    X(void, glDeleteBuffers, (GLsizei count, const GLuint *buffers))                                         \
    X(void, glBindBuffer, (GLenum target, GLuint buffer))                                                    \
    X(void, glBindBufferBase, (GLenum target, GLuint index, GLuint buffer))                                  \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage))                  \
    X(void, glVertexAttribPointer,                                                                           \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *offset))     \
    X(void, glEnableVertexAttribArray, (GLuint index))                                                       \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                                         \
    X(void, glGenFramebuffers, (GLsizei count, GLuint *framebuffers))                                        \
    X(void, glDeleteFramebuffers, (GLsizei count, const GLuint *framebuffers))                               \
    X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                                          \
    X(void, glFramebufferTexture2D,                                                                          \
      (GLenum target, GLenum attachment, GLenum texture_target, GLuint texture, GLint level))                \
    X(GLenum, glCheckFramebufferStatus, (GLenum target))                                                     \
    X(void, glGenRenderbuffers, (GLsizei count, GLuint *renderbuffers))                                      \
    X(void, glDeleteRenderbuffers, (GLsizei count, const GLuint *renderbuffers))                             \
    X(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer))                                        \
    X(void, glRenderbufferStorage, (GLenum target, GLenum internal_format, GLsizei width, GLsizei height))   \
    X(void, glFramebufferRenderbuffer,                                                                       \
      (GLenum target, GLenum attachment, GLenum renderbuffer_target, GLuint renderbuffer))                   \
    X(void, glBlitFramebuffer,                                                                               \
      (GLint source_x0, GLint source_y0, GLint source_x1, GLint source_y1, GLint target_x0, GLint target_y0, \
       GLint target_x1, GLint target_y1, GLbitfield mask, GLenum filter))

// Turns each table row into +1 and ignores its three arguments. The parameter list is wrapped in
// parentheses in the table, so its commas do not split it into further macro arguments.
#define GL_COUNT_ENTRY_POINT(result, name, parameters) +1
// Expands to 0 +1 +1 and so on, a compile-time constant that sizes the loader's array of found
// addresses. Adding or removing a row changes it, and the static_assert in gl.cpp then stops the
// build until its number is changed too.
constexpr int GL_ENTRY_POINT_COUNT = 0 GL_ENTRY_POINTS(GL_COUNT_ENTRY_POINT);
#undef GL_COUNT_ENTRY_POINT

// The pointers keep the GL names so calls read as GL calls, but live in their
// own namespace: their symbols can then never stand in for the system
// library's functions of the same names, whichever libraries get linked.
namespace gl_entry {
// The glClear row, for example, becomes extern void(GL_APIENTRY *glClear) (GLbitfield mask); and
// gl.cpp defines the same pointer as null. Until gl_load_functions has returned 1, a GL call goes
// through a null pointer. A header that declares the system's own GL functions globally cannot be
// mixed with this one, since the using directive below would make an unqualified call ambiguous.
#define GL_DECLARE_ENTRY_POINT(result, name, parameters) extern result(GL_APIENTRY *name) parameters;
GL_ENTRY_POINTS(GL_DECLARE_ENTRY_POINT)
#undef GL_DECLARE_ENTRY_POINT
}  // namespace gl_entry
using namespace gl_entry;

// Finds an entry point by name; null when the driver lacks it.
typedef void *(*GlLookup)(const char *name);

// Looks up every entry point in table order. Returns 1 when all resolve
// (*missing = null), else 0 with *missing naming the first one the lookup
// did not find; the pointers are then left as they were.
int gl_load_functions(GlLookup lookup, const char **missing);
