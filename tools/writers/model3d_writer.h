// Writes .3d models, the inverse of the model reader: a 64-byte header, the
// vertex table, the face normals and the face table. Corners are given with
// absolute texture coordinates; the writer stores the first three relative
// to each other as the format wants (later corners are projected by the
// reader and get 0).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/types.h"

struct DemoModelCorner {
    u32 vertex;  // index into the vertex list
    i16 u;       // 1/16 texel
    i16 v;
};

struct DemoModelFace {
    u8 attribute;
    u32 texture_id;
    std::array<i32, 3> normal;
    std::vector<DemoModelCorner> corners;
};

struct DemoModel {
    const char *version;  // "v2.7" or "v2.6"
    u32 scale;
    std::vector<std::array<i32, 3>> vertices;  // 1/256 game units
    std::vector<DemoModelFace> faces;
};

std::vector<u8> model3d_write(const DemoModel &model);
// The texture id naming a texture of up to six characters from 0-9, A-Z
// (lower case folded) and '_'; 0xFFFFFFFE (no texture) for anything else.
u32 model3d_texture_id(const std::string &name);
// The id of a solid 16-bit colour.
u32 model3d_color_id(u16 color);
