/*
 * Lays out a model in memory as header, vertices, normals and faces, with the table offsets worked
 * out first from the counts. Two helpers make the texture ids that faces carry.
 */
#include "model3d_writer.h"

#include <cstring>

static void put_u32(std::vector<u8> *out, u32 v)
{
    for (int i = 0; i < 4; i++) out->push_back((u8)(v >> (8 * i)));
}

static void put_u16(std::vector<u8> *out, u16 v)
{
    out->push_back((u8)v);
    out->push_back((u8)(v >> 8));
}

std::vector<u8> model3d_write(const DemoModel &model)
{
    u32 nv = (u32)model.vertices.size();
    u32 nf = (u32)model.faces.size();
    u32 vertex_offset = 64;
    // Vertices and normals take 12 bytes each: 8 vertices and 6 faces put the normals at 64 + 96 =
    // 160 and the faces at 232.
    u32 normal_offset = vertex_offset + 12 * nv;
    u32 face_offset = normal_offset + 12 * nf;

    std::vector<u8> out(model.version, model.version + 4);
    put_u32(&out, nv);
    put_u32(&out, nf);
    put_u32(&out, model.scale);
    out.resize(48, 0);
    put_u32(&out, vertex_offset);
    put_u32(&out, normal_offset);
    put_u32(&out, 0);
    put_u32(&out, face_offset);
    for (const auto &v : model.vertices) {
        for (i32 c : v) put_u32(&out, (u32)c);
    }
    for (const DemoModelFace &f : model.faces) {
        for (i32 c : f.normal) put_u32(&out, (u32)c);
    }
    for (const DemoModelFace &f : model.faces) {
        out.push_back((u8)f.corners.size());
        out.push_back(f.attribute);
        put_u32(&out, f.texture_id);
        put_u32(&out, 0);
        i32 pu = 0, pv = 0;
        for (u64 k = 0; k < f.corners.size(); k++) {
            const DemoModelCorner &c = f.corners[k];
            // Stored as a byte offset into the vertex table, so index 3 becomes 36.
            put_u32(&out, c.vertex * 12);
            if (k < 3) {
                // The first corner is relative to 0: u values 16, 48, 32 are stored as 16, 32,
                // -16.
                put_u16(&out, (u16)(i16)(c.u - pu));
                put_u16(&out, (u16)(i16)(c.v - pv));
                pu = c.u;
                pv = c.v;
            } else {
                put_u32(&out, 0);
            }
        }
    }
    return out;
}

u32 model3d_texture_id(const std::string &name)
{
    if (name.empty() || name.size() > 6) return 0xFFFFFFFEu;
    u32 id = 0;
    for (u64 i = 0; i < 6; i++) {
        u32 d = 39;
        if (i < name.size()) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
            if (c >= '0' && c <= '9') d = (u32)(c - '0');
            else if (c >= 'A' && c <= 'Z') d = (u32)(c - 'A' + 10);
            else if (c == '_') d = 37;
            else return 0xFFFFFFFEu;
        }
        // Six base-40 digits stay below 4,096,000,000, under the colour ids and 0xFFFFFFFE. Short
        // names are padded with 39, which no character uses.
        id = id * 40 + d;
    }
    return id;
}

u32 model3d_color_id(u16 color)
{
    return 0xFFFF0000u | color;
}
