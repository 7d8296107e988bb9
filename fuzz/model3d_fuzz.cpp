// Models from anywhere: the parser, then every face's texture name and
// texture coordinates over whatever parsed.
#include <vector>

#include "gamedata/model3d.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
    Arena arena;
    arena_init(&arena, 1 << 14);  // small blocks: a fresh megabyte an input is most of the run
    Model model;
    if (model3d_parse(data, size, &arena, &model) == STATUS_OK) {
        std::vector<f32> uv;
        for (u32 f = 0; f < model.face_count; f++) {
            const ModelFace *face = &model.faces[f];
            char name[8];
            model3d_texture_name(face->texture_id, name);
            uv.resize(2 * (size_t)face->corner_count + 2);
            model3d_face_uv(&model, face, uv.data());
        }
    }
    arena_free(&arena);
    return 0;
}
