/*
 * Checks the 3D model parser against files made by the demo's model writer. A small model is read
 * back field by field, then single values in its bytes are overwritten to show which damage is
 * refused and with which status. Texture ids are tested apart from any file, both for their kind
 * and for the name packed into them. The remaining checks cover texture coordinates, where a
 * face's first three corners are taken as stored and later ones are worked out from them.
 */
#include "gamedata/model3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model3d_writer.h"

typedef std::vector<u8> Bytes;

struct ModelFixture : ::testing::Test {
    Arena arena;
    void SetUp() override { arena_init(&arena, 0); }
    void TearDown() override { arena_free(&arena); }
    Status parse(const Bytes &b, Model *m) { return model3d_parse(b.data(), b.size(), &arena, m); }
};

// A unit square (quad) and a triangle sharing two of its corners.
static DemoModel square_and_triangle()
{
    // Texture coordinates are given in sixteenths here: a stored 16 reads back as 1.0, and the
    // triangle's 32, 48 as 2, 3.
    DemoModel m = {};
    m.version = "v2.7";
    m.scale = 256;
    m.vertices = {{0, 0, 0}, {16, 0, 0}, {0, 16, 0}, {16, 16, 0}, {0, 0, -16}};
    DemoModelFace quad = {3, model3d_texture_id("WALL"), {0, 0, 256},
                          {{0, 0, 0}, {1, 16, 0}, {3, 16, 16}, {2, 0, 16}}};
    // The quad's corners go 0, 1, 3, 2 around the square; its fourth corner is projected.
    DemoModelFace tri = {0, model3d_color_id(0xFFFF), {0, 256, 0}, {{0, 32, 48}, {1, 16, 16}, {4, -16, 0}}};
    m.faces = {quad, tri};
    return m;
}

// Overwrites four bytes, lowest first. The caller must keep at + 3 inside the buffer, as the
// vector does not grow.
static void put_u32(Bytes *b, size_t at, u32 v)
{
    for (int i = 0; i < 4; i++) (*b)[at + i] = (u8)(v >> (8 * i));
}

TEST_F(ModelFixture, ReadsWhatTheWriterWrote)
{
    Model m;
    // The written bytes are a temporary that is gone after this statement, so the model must not
    // point into them.
    ASSERT_EQ(parse(model3d_write(square_and_triangle()), &m), STATUS_OK);
    EXPECT_EQ(memcmp(&m.version, "v2.7", 4), 0);
    EXPECT_EQ(m.scale, 256u);
    ASSERT_EQ(m.vertex_count, 5u);
    EXPECT_EQ(m.vertices[4][2], -16);
    ASSERT_EQ(m.face_count, 2u);
    // Corners of all faces lie in one array: the quad takes 0 to 3, so the triangle starts at 4
    // and ends at 6.
    ASSERT_EQ(m.face_vertex_count, 7u);
    EXPECT_EQ(m.faces[0].attribute, 3);
    EXPECT_EQ(m.faces[1].first_corner, 4u);
    EXPECT_EQ(m.faces[1].normal[1], 256);
    EXPECT_EQ(m.face_vertices[6].vertex, 4u);
    EXPECT_EQ(model3d_texture_kind(m.faces[1].texture_id), MODEL_TEXTURE_COLOR);
    char name[8];
    ASSERT_TRUE(model3d_texture_name(m.faces[0].texture_id, name));
    EXPECT_STREQ(name, "WALL");

    // Room for u and v of four corners; model3d_face_uv fills two floats for each corner of the
    // face.
    f32 uv[8];
    model3d_face_uv(&m, &m.faces[0], uv);
    const f32 quad_uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; i++) EXPECT_FLOAT_EQ(uv[i], quad_uv[i]) << i;
    model3d_face_uv(&m, &m.faces[1], uv);
    const f32 tri_uv[6] = {2, 3, 1, 1, -1, 0};
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(uv[i], tri_uv[i]) << i;
}

TEST_F(ModelFixture, EmptyModelParses)
{
    DemoModel e = {};
    e.version = "v2.6";
    Model m;
    ASSERT_EQ(parse(model3d_write(e), &m), STATUS_OK);
    EXPECT_EQ(m.vertex_count + m.face_count + m.face_vertex_count, 0u);
    // The tables of an empty model are not null, which sets it apart from a failed parse, where
    // faces is null.
    EXPECT_NE(m.vertices, nullptr);
    EXPECT_NE(m.faces, nullptr);
    EXPECT_NE(m.face_vertices, nullptr);
}

TEST_F(ModelFixture, StructureRules)
{
    const Bytes good = model3d_write(square_and_triangle());
    // Layout of the writer: header 64, 5 vertices, 2 normals, then the faces.
    const size_t faces_at = 64 + 5 * 12 + 2 * 12;
    // The faces start at 64 + 60 + 24 = 148. A face has 10 bytes before its first corner, so that
    // corner's vertex offset is at 158.
    const size_t first_corner_at = faces_at + 10;
    struct Case {
        const char *what;
        Bytes file;
        Status expected;
    };
    // Copies the good file and changes one 32-bit value, so each case differs from a valid model
    // in one place.
    auto with = [&](size_t at, u32 v) {
        Bytes b = good;
        put_u32(&b, at, v);
        return b;
    };
    Bytes tag = good;
    memcpy(tag.data(), "v2.8", 4);
    Bytes last_cut = good;
    last_cut.resize(last_cut.size() - 1);
    // The corner count is the first byte of a face; 200 corners would run far past the 7 in the
    // file.
    Bytes many_corners = good;
    many_corners[faces_at] = 200;
    // Corners name a vertex by byte offset, 12 bytes each: 48 is the last of the five vertices, 60
    // is one past it and 13 falls between two. The normals offset 0xFFFFFFF0 plus their 24 bytes
    // would wrap to 8 in 32 bits, so a sum of that width would miss it. A header of 64 bytes with
    // another tag is unsupported rather than malformed, so the tag is judged before the tables.
    const std::vector<Case> cases = {
        {"63 bytes", Bytes(good.begin(), good.begin() + 63), STATUS_MALFORMED_DATA},
        {"64 bytes, other tag", Bytes(tag.begin(), tag.begin() + 64), STATUS_UNSUPPORTED},
        {"other tag", tag, STATUS_UNSUPPORTED},
        {"vertex count 65537", with(4, 65537), STATUS_MALFORMED_DATA},
        {"face count 65537", with(8, 65537), STATUS_MALFORMED_DATA},
        {"face table past the end", with(60, (u32)good.size() + 1), STATUS_MALFORMED_DATA},
        {"vertex table past the end", with(48, (u32)good.size() - 8), STATUS_MALFORMED_DATA},
        {"normals past the end", with(52, 0xFFFFFFF0u), STATUS_MALFORMED_DATA},
        {"last corner cut", last_cut, STATUS_MALFORMED_DATA},
        {"corner count past the end", many_corners, STATUS_MALFORMED_DATA},
        {"corner offset 13", with(first_corner_at, 13), STATUS_MALFORMED_DATA},
        {"corner offset of the vertex count", with(first_corner_at, 5 * 12), STATUS_MALFORMED_DATA},
        {"corner offset of the last vertex", with(first_corner_at, 4 * 12), STATUS_OK},
        // A coordinate beyond a million units is damage, whatever its sign.
        {"a vertex at x 1000001", with(64, 1000001), STATUS_MALFORMED_DATA},
        {"a vertex at z -1000001", with(64 + 8, (u32)-1000001), STATUS_MALFORMED_DATA},
        {"a vertex at y 2147483647", with(64 + 4 + 12, 0x7FFFFFFFu), STATUS_MALFORMED_DATA},
        {"a vertex at x -1000000", with(64, (u32)-1000000), STATUS_OK},
    };
    for (const Case &c : cases) {
        Model m;
        EXPECT_EQ(parse(c.file, &m), c.expected) << c.what;
        if (c.expected != STATUS_OK) {
            EXPECT_EQ(m.faces, nullptr) << c.what;
        }
    }
    Model m;
    EXPECT_EQ(model3d_parse(nullptr, 100, &arena, &m), STATUS_MALFORMED_DATA);
}

// Packs digits in base 40, the first one weighing most. Six digits stay below 40^6 = 4096000000,
// which still fits in a u32.
static u32 id_of(const std::vector<u32> &digits)
{
    u32 id = 0;
    for (u32 d : digits) id = id * 40 + d;
    return id;
}

TEST(ModelTextures, KindsAndNames)
{
    struct Case {
        u32 id;
        ModelTextureKind kind;
        bool named;
        const char *name;
    };
    // 0xF4240000 is 40^6, the first id too large for six digits, while six times 39 is one less
    // and still counts as textured. Digits 0 to 9 stand for themselves, letters start at 10 and 37
    // is the underscore. 39 pads the end of a name, so one followed by another character leaves
    // the id without a name, as do 36 and 38. 0xFFFFFFFE is no color, although it lies between two
    // color ids.
    const std::vector<Case> cases = {
        {0xFFFFFFFEu, MODEL_TEXTURE_NONE, false, ""},
        {0xFFFF0000u, MODEL_TEXTURE_COLOR, false, ""},
        {0xFFFFFFFFu, MODEL_TEXTURE_COLOR, false, ""},
        {0xF4240000u, MODEL_TEXTURE_NONE, false, ""},
        {0xFFFEFFFFu, MODEL_TEXTURE_NONE, false, ""},
        {0, MODEL_TEXTURE_TEXTURED, true, "000000"},
        {id_of({10, 11, 12, 39, 39, 39}), MODEL_TEXTURE_TEXTURED, true, "ABC"},
        {id_of({10, 39, 12, 39, 39, 39}), MODEL_TEXTURE_TEXTURED, false, ""},
        {id_of({32, 10, 21, 21, 37, 1}), MODEL_TEXTURE_TEXTURED, true, "WALL_1"},
        {id_of({36, 39, 39, 39, 39, 39}), MODEL_TEXTURE_TEXTURED, false, ""},
        {id_of({1, 38, 39, 39, 39, 39}), MODEL_TEXTURE_TEXTURED, false, ""},
        {id_of({39, 39, 39, 39, 39, 39}), MODEL_TEXTURE_TEXTURED, false, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(model3d_texture_kind(c.id), c.kind) << std::hex << c.id;
        // Filled beforehand to show that an id without a name empties the buffer.
        char name[8] = "junk";
        EXPECT_EQ(model3d_texture_name(c.id, name), c.named) << std::hex << c.id;
        EXPECT_STREQ(name, c.name) << std::hex << c.id;
    }
    EXPECT_EQ(model3d_texture_id("wall_1"), id_of({32, 10, 21, 21, 37, 1}));
}

TEST_F(ModelFixture, FurtherCornersAreProjectedOrTakeTheThird)
{
    DemoModel d = {};
    d.version = "v2.7";
    // Square quad, then a quad whose first three corners lie on one line,
    // then a pentagon whose fifth corner is halfway along the first edge.
    d.vertices = {{0, 0, 0}, {16, 0, 0}, {0, 16, 0}, {16, 16, 0}, {32, 0, 0}, {8, 0, 0}};
    // The first quad stores 99, 99 for its fourth corner, but the corner at (16, 16) projects to
    // 1, 1. In the second, vertices 0, 1 and 4 lie on one line and span no plane, so the fourth
    // corner takes the third's 32, 8, which is 2 and 0.5. In the pentagon one edge of 16 units
    // covers 2.0, so the corner at (8, 0) gets 1, 0.
    d.faces = {
        {0, 0, {0, 0, 0}, {{0, 0, 0}, {1, 16, 0}, {2, 0, 16}, {3, 99, 99}}},
        {0, 0, {0, 0, 0}, {{0, 0, 0}, {1, 16, 0}, {4, 32, 8}, {3, 0, 0}}},
        {0, 0, {0, 0, 0}, {{0, 0, 0}, {1, 32, 0}, {2, 0, 32}, {3, 0, 0}, {5, 0, 0}}},
    };
    Arena arena;
    arena_init(&arena, 0);
    Model m;
    ASSERT_EQ(model3d_parse(model3d_write(d).data(), model3d_write(d).size(), &arena, &m), STATUS_OK);
    // Sized for the pentagon, whose five corners need ten floats.
    f32 uv[10];
    model3d_face_uv(&m, &m.faces[0], uv);
    EXPECT_FLOAT_EQ(uv[6], 1);
    EXPECT_FLOAT_EQ(uv[7], 1);
    model3d_face_uv(&m, &m.faces[1], uv);
    EXPECT_FLOAT_EQ(uv[6], 2);
    EXPECT_FLOAT_EQ(uv[7], 0.5f);
    model3d_face_uv(&m, &m.faces[2], uv);
    EXPECT_FLOAT_EQ(uv[6], 2);
    EXPECT_FLOAT_EQ(uv[7], 2);
    EXPECT_FLOAT_EQ(uv[8], 1);
    EXPECT_FLOAT_EQ(uv[9], 0);
    arena_free(&arena);
}
