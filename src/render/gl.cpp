#include "render/gl.h"

static_assert(GL_ENTRY_POINT_COUNT == 70, "the renderer needs exactly the 70 core entry points of the table");

namespace gl_entry {
#define GL_DEFINE_ENTRY_POINT(result, name, parameters) result(GL_APIENTRY *name) parameters = nullptr;
GL_ENTRY_POINTS(GL_DEFINE_ENTRY_POINT)
#undef GL_DEFINE_ENTRY_POINT
}  // namespace gl_entry

#define GL_ENTRY_NAME(result, name, parameters) #name,
static const char *const GL_ENTRY_POINT_NAMES[] = {GL_ENTRY_POINTS(GL_ENTRY_NAME)};
#undef GL_ENTRY_NAME

#define GL_ENTRY_INDEX(result, name, parameters) GL_INDEX_##name,
enum GlEntryIndex { GL_ENTRY_POINTS(GL_ENTRY_INDEX) };
#undef GL_ENTRY_INDEX

int gl_load_functions(GlLookup lookup, const char **missing)
{
    if (missing) *missing = nullptr;
    // Every name is resolved before any pointer changes, so a driver that
    // lacks one leaves the loaded set as it was instead of half replaced.
    void *found[GL_ENTRY_POINT_COUNT];
    for (int i = 0; i < GL_ENTRY_POINT_COUNT; i++) {
        found[i] = lookup ? lookup(GL_ENTRY_POINT_NAMES[i]) : nullptr;
        if (!found[i]) {
            if (missing) *missing = GL_ENTRY_POINT_NAMES[i];
            return 0;
        }
    }
#define GL_STORE_ENTRY_POINT(result, name, parameters) gl_entry::name = (decltype(gl_entry::name))found[GL_INDEX_##name];
    GL_ENTRY_POINTS(GL_STORE_ENTRY_POINT)
#undef GL_STORE_ENTRY_POINT
    return 1;
}
