#include "gamedata/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/log.h"
#include "core/path.h"
#include "gamedata/kv6.h"
#include "kvi_writer.h"
#include "support/capture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"


// The demo installation, optionally with a folder of loose files mounted over it.
struct ResourceFixture : ::testing::Test {
    Vfs vfs;
    ResourceManager *res = nullptr;
    TempDir overlay;
    void SetUp() override
    {
        vfs_init(&vfs);
        ASSERT_EQ(vfs_mount_dir(&vfs, VM_DEMO_DIR), STATUS_OK);
        ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
    }
    void TearDown() override
    {
        res_manager_free(res);
        vfs_free(&vfs);
    }
    void mount_overlay()
    {
        ASSERT_EQ(path_make_dirs(overlay.file("GAMEDATA").c_str()), STATUS_OK);
        ASSERT_EQ(vfs_mount_dir(&vfs, overlay.path.c_str()), STATUS_OK);
    }
};

TEST_F(ResourceFixture, LooseFileWinsOverTheArchiveEntry)
{
    // The demo's 3D.KVA holds an older chest than the loose GAMEDATA/chest.3d.
    KvaArchive *archive = res_archive_for(res, "chest.3d");
    ASSERT_NE(archive, nullptr);
    const KvaEntry *entry = kva_find_name(archive, "CHEST.3D");
    ASSERT_NE(entry, nullptr);
    u8 *packed = nullptr;
    u64 packed_length = 0;
    ASSERT_EQ(kva_read(archive, entry, &res->arena, &packed, &packed_length), STATUS_OK);
    ASSERT_EQ(memcmp(packed, "v2.6", 4), 0);

    const Model *chest = res_get_model(res, "chest");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(memcmp(&chest->version, "v2.7", 4), 0);
    EXPECT_EQ(res_get_model(res, "CHEST.3D"), chest);  // one cache, any case
}

TEST_F(ResourceFixture, MissingModelIsReportedOnce)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(res_get_model(res, "nosuch"), nullptr);
    EXPECT_EQ(res_get_model(res, "nosuch"), nullptr);
    EXPECT_EQ(res_get_model(res, std::string(61, 'm').c_str()), nullptr);  // key of 64: refused quietly
    EXPECT_EQ(res_get_model(res, ""), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[warn] model nosuch.3d: not found\n"), 1) << err;
    EXPECT_EQ(count_of(err, "[warn]"), 1) << err;
}

TEST_F(ResourceFixture, NamesOutsideTheDataFolderAreNotFound)
{
    u8 *bytes = nullptr;
    u64 length = 0;
    for (const char *name : {"../x", "../GAME.EXE", "../GAMEDATA/LEVELS.TXT", "/etc/passwd"}) {
        EXPECT_EQ(res_read_file(res, name, &res->arena, &bytes, &length), STATUS_NOT_FOUND) << name;
        EXPECT_EQ(bytes, nullptr);
    }
    EXPECT_EQ(res_read_file(res, std::string(1100, 'a').c_str(), &res->arena, &bytes, &length),
              STATUS_INVALID_ARGUMENT);
    // A dotted name with no real extension has no archive: only loose files.
    EXPECT_EQ(res_archive_for(res, "door.3d.bak"), nullptr);
    EXPECT_EQ(res_get_model(res, "door.x"), nullptr);
    EXPECT_NE(res_get_model(res, "door"), nullptr);
}

TEST_F(ResourceFixture, TextureNameFallbacks)
{
    const Image *wall = res_get_image_first(res, "wall");
    ASSERT_NE(wall, nullptr);
    const Image *floor = res_get_image_first(res, "floor.kvi");
    ASSERT_NE(floor, nullptr);
    struct Case {
        const char *name;
        const Image *expected;
    };
    const Case cases[] = {
        {"WALL", wall},     // its own file, any case
        {"wall12", wall},   // no "wall12*" entry: the stem without digits
        {"flo", floor},     // the first entry extending the name
        {"floo7", nullptr}, // the stem "floo" is a file name, not a prefix
        {"floor03", floor},
        {"123", nullptr},   // digits only: nothing is left to try
        {"nosuch", nullptr},
    };
    testing::internal::CaptureStderr();
    for (const Case &c : cases) EXPECT_EQ(res_get_texture(res, c.name), c.expected) << c.name;
    EXPECT_EQ(res_get_texture(res, "nosuch"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[warn] texture nosuch not found\n"), 1) << err;
    EXPECT_EQ(count_of(err, "[warn] texture 123 not found\n"), 1) << err;
}

TEST_F(ResourceFixture, EmptyImageFileIsAFailure)
{
    mount_overlay();
    std::vector<u8> empty = kvi_write({}, false);
    write_file(overlay.file("GAMEDATA/empty.kvi"), std::string(empty.begin(), empty.end()));
    EXPECT_EQ(res_get_image_set(res, "empty"), nullptr);
    EXPECT_EQ(res_get_image_first(res, "empty"), nullptr);
}

// A damaged texture is named with its fault, once, and not again as a
// texture that is not there.
TEST_F(ResourceFixture, ADamagedTextureIsNamedWithItsFault)
{
    mount_overlay();
    write_file(overlay.file("GAMEDATA/wall.kvi"), "KVI damaged beyond reading");
    std::string err = capture_stderr([&] {
        EXPECT_EQ(res_get_texture(res, "wall"), nullptr);
        EXPECT_EQ(res_get_texture(res, "wall"), nullptr);
    });
    EXPECT_EQ(err, "[warn] image wall.kvi: malformed data\n");
}

// A file held in an archive that cannot be opened is lost to the archive's
// fault, not "not found".
TEST(ResourceArchives, AFileInADamagedArchiveCarriesItsFault)
{
    TempDir dir;
    ASSERT_EQ(path_make_dirs(dir.file("GAMEDATA").c_str()), STATUS_OK);
    write_file(dir.file("GAMEDATA/KV6.KVA"), "not an archive at all, though long enough to look");
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK);
    ResourceManager *res = nullptr;
    ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
    Arena arena;
    arena_init(&arena, 0);
    u8 *bytes = nullptr;
    u64 length = 0;
    std::string err = capture_stderr([&] {
        EXPECT_EQ(res_read_file(res, "l1.kv6", &arena, &bytes, &length), STATUS_UNSUPPORTED);
        EXPECT_EQ(res_read_file(res, "l2.kv6", &arena, &bytes, &length), STATUS_UNSUPPORTED);
        EXPECT_EQ(res_read_file(res, "a.3d", &arena, &bytes, &length), STATUS_NOT_FOUND);  // no 3D.KVA at all
    });
    EXPECT_EQ(count_of(err, "[warn] cannot open GAMEDATA/KV6.KVA: unsupported\n"), 1) << err;
    arena_free(&arena);
    res_manager_free(res);
    vfs_free(&vfs);
}

TEST(ResourceArchives, ArchiveThatCannotBeOpenedIsReportedOnce)
{
    TempDir dir;
    ASSERT_EQ(path_make_dirs(dir.file("GAMEDATA").c_str()), STATUS_OK);
    write_file(dir.file("GAMEDATA/a.3d"), "not a model");
    Vfs vfs;
    vfs_init(&vfs);
    ASSERT_EQ(vfs_mount_dir(&vfs, dir.path.c_str()), STATUS_OK);
    ResourceManager *res = nullptr;
    ASSERT_EQ(res_manager_create(&vfs, &res), STATUS_OK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(res_get_model(res, "a"), nullptr);
    EXPECT_EQ(res_get_model(res, "b"), nullptr);
    EXPECT_EQ(res_get_model(res, "c"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "cannot open GAMEDATA/3D.KVA"), 1) << err;
    EXPECT_EQ(count_of(err, "[warn] model a.3d: malformed data\n"), 1) << err;
    res_manager_free(res);
    vfs_free(&vfs);
    res_manager_free(nullptr);
}

// Everything the demo's levels name can be had: models, their textures,
// the flats' pictures, the sky and the water.
TEST_F(ResourceFixture, DemoLevelsResolveEveryFileTheyName)
{
    testing::internal::CaptureStderr();
    for (const char *file : {"l1.kv6", "l1b.kv6"}) {
        u8 *bytes = nullptr;
        u64 length = 0;
        ASSERT_EQ(res_read_file(res, file, &res->arena, &bytes, &length), STATUS_OK) << file;
        LevelFile level;
        ASSERT_EQ(kv6_parse_level(bytes, length, &res->arena, &level), STATUS_OK) << file;
        EXPECT_GT(level.object_count, 2u);
        EXPECT_GT(level.light_count, 0u);
        EXPECT_GT(level.view_count, 0u);
        EXPECT_EQ(level.has_bbox, 1);
        for (u32 i = 0; i < level.object_count; i++) {
            const Model *m = res_get_model(res, level.model_names[level.objects[i].model_index]);
            ASSERT_NE(m, nullptr) << level.model_names[level.objects[i].model_index];
            for (u32 f = 0; f < m->face_count; f++) {
                char name[8];
                ASSERT_TRUE(model3d_texture_name(m->faces[f].texture_id, name));
                EXPECT_NE(res_get_texture(res, name), nullptr) << name;
            }
        }
        for (u32 i = 0; i < level.flat_count; i++)
            EXPECT_NE(res_get_image_first(res, level.flats[i].image_name), nullptr) << level.flats[i].image_name;
    }
    EXPECT_NE(res_get_image_first(res, "sky1"), nullptr);
    EXPECT_NE(res_get_image_first(res, "water2.kvi"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
}

TEST_F(ResourceFixture, TheDemosReaderPageShowsWhereItsClicksTurnAndClose)
{
    const Image *page = res_get_image_first(res, "textbk.kvi");
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->width, 640);
    ASSERT_GE(page->height, 480);
    auto at = [&](int x, int y) { return page->pixels[(size_t)y * page->width + x]; };
    // Back, on and close, each unlike the page the text stands on.
    for (auto [x, y] : {std::pair{609, 99}, std::pair{609, 381}, std::pair{606, 449}})
        EXPECT_NE(at(x, y), at(320, 240)) << x << "," << y;
}

TEST_F(ResourceFixture, TheDemosDollHasEveryGarmentATunicCanBe)
{
    // A tunic's worn image is one of four garments drawn when it is made:
    // without one of them it could not be worn at all.
    for (const char *sex : {"m", "f"})
        for (const char *stem : {"armb", "cape", "pnts", "shrt"}) {
            std::string name = std::string(sex) + stem + "01.kvi";
            EXPECT_NE(res_get_image_first(res, name.c_str()), nullptr) << name;
        }
}

