// Parsing the demo's largest level with every model it names and every
// texture, flat picture and sky those use: the reading work of entering a
// level, from file bytes already in memory (archive reading is left out).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/strings.h"
#include "gamedata/kv6.h"
#include "gamedata/kvi.h"
#include "gamedata/model3d.h"
#include "gamedata/resources.h"

// Gathers a level and the files it uses as byte vectors once, then times how fast the parsers get
// through them. load_demo_level parses the level and its models ahead of time, because only the
// parsed data tells which models, textures and flat pictures have to be read. The benchmark keeps
// the result for the whole run and parses the same vectors in each iteration, into one arena that
// is emptied after each pass.
struct LevelBytes {
    std::vector<u8> level;
    std::vector<std::vector<u8>> models;
    std::vector<std::vector<u8>> images;
    u64 total;
};

static std::vector<u8> read_or_die(ResourceManager *res, const std::string &name)
{
    u8 *bytes = nullptr;
    u64 length = 0;
    Status st = res_read_file(res, name.c_str(), &res->arena, &bytes, &length);
    if (st != STATUS_OK) {
        fprintf(stderr, "level_load_bench: %s: %s\n", name.c_str(), status_text(st));
        exit(1);
    }
    // Copied out of the manager's arena, because load_demo_level frees the manager long before the
    // timed loop parses these bytes.
    return std::vector<u8>(bytes, bytes + length);
}

static LevelBytes load_demo_level()
{
    LevelBytes out = {};
    Vfs vfs;
    vfs_init(&vfs);
    ResourceManager *res = nullptr;
    if (vfs_mount_dir(&vfs, VM_DEMO_DIR) != STATUS_OK || res_manager_create(&vfs, &res) != STATUS_OK) exit(1);
    KvaArchive *levels = res_archive_for(res, "x.kv6");
    if (!levels || levels->entry_count == 0) exit(1);
    const KvaEntry *largest = nullptr;
    for (u32 i = 0; i < levels->entry_count; i++) {
        const KvaEntry *e = &levels->entries[i];
        const char *dot = strrchr(e->name, '.');
        if (!dot || ascii_casecmp(dot, ".kv6") != 0) continue;
        // The strict comparison keeps the first of equal sizes: with 10, 30 and 30 the second
        // entry wins.
        if (!largest || e->size > largest->size) largest = e;
    }
    if (!largest) exit(1);
    out.level = read_or_die(res, largest->name);
    Arena arena;
    arena_init(&arena, 0);
    LevelFile level;
    if (kv6_parse_level(out.level.data(), out.level.size(), &arena, &level) != STATUS_OK) exit(1);
    // A set, so a texture that many faces share is read, and later parsed, once. water2 and sky1
    // go in whether or not the level names them.
    std::set<std::string> textures = {"water2"};
    for (u32 i = 0; i < level.model_name_count; i++) {
        out.models.push_back(read_or_die(res, level.model_names[i]));
        Model m;
        if (model3d_parse(out.models.back().data(), out.models.back().size(), &arena, &m) != STATUS_OK) exit(1);
        for (u32 f = 0; f < m.face_count; f++) {
            char name[8];
            if (model3d_texture_name(m.faces[f].texture_id, name)) textures.insert(name);
        }
    }
    for (u32 i = 0; i < level.flat_count; i++) textures.insert(level.flats[i].image_name);
    textures.insert("sky1");
    for (const std::string &t : textures) out.images.push_back(read_or_die(res, t + ".kvi"));
    arena_free(&arena);
    res_manager_free(res);
    vfs_free(&vfs);
    out.total = out.level.size();
    for (const auto &m : out.models) out.total += m.size();
    for (const auto &i : out.images) out.total += i.size();
    printf("level %s: %zu models, %zu images, %llu bytes\n", largest->name, out.models.size(), out.images.size(),
           (unsigned long long)out.total);
    return out;
}

static void BM_ParseLevelWithModelsAndTextures(benchmark::State &state)
{
    // The library may call this function several times while it settles the iteration count. The
    // static loads the files on the first call only, ahead of the timed loop.
    static const LevelBytes bytes = load_demo_level();
    Arena arena;
    arena_init(&arena, 0);
    for (auto _ : state) {
        LevelFile level;
        benchmark::DoNotOptimize(kv6_parse_level(bytes.level.data(), bytes.level.size(), &arena, &level));
        for (const auto &m : bytes.models) {
            Model model;
            benchmark::DoNotOptimize(model3d_parse(m.data(), m.size(), &arena, &model));
        }
        for (const auto &i : bytes.images) {
            ImageSet set;
            benchmark::DoNotOptimize(kvi_parse(i.data(), i.size(), &arena, &set));
        }
        // Drops the pass's parsed results; without this the arena would grow with every iteration.
        arena_reset(&arena);
    }
    arena_free(&arena);
    state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.total);
}
BENCHMARK(BM_ParseLevelWithModelsAndTextures)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
