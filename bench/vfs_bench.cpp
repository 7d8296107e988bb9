// The cost of finding a game file by name: a resource read through the
// virtual file system (a loose file looked for in GAMEDATA, then found in
// its archive) and an archive lookup, each in an installation of 32 and of
// 2,000 files. The two sizes should cost the same.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/files.h"
#include "gamedata/kva.h"
#include "gamedata/resources.h"
#include "kva_writer.h"
#include "ratio_reporter.h"

// A folder holding GAMEDATA with n loose files and TXT.KVA of n entries.
static std::string make_install(int n)
{
    // mkdtemp writes the folder's real name over the X's, so the template has to be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/vfs_bench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string data = dir + "/GameData";
    mkdir(data.c_str(), 0755);
    std::vector<KvaWriterEntry> entries;
    for (int i = 0; i < n; i++) {
        char name[32];
        snprintf(name, sizeof name, "/Loose%04d.Bin", i);
        file_write_all((data + name).c_str(), "x", 1);
        snprintf(name, sizeof name, "E%04d.TXT", i);
        // Each entry holds 16 bytes of its index's low byte, so contents repeat every 256 entries
        // while the names stay distinct.
        entries.push_back({name, 0, std::vector<u8>(16, (u8)i), false});
    }
    std::vector<u8> kva = kva_write(KVA_KIND_NAMED, entries);
    file_write_all((data + "/TXT.KVA").c_str(), kva.data(), kva.size());
    return dir;
}

// Building the installation and mounting it happen before the timed loop, so only the reads are
// measured.
static void BM_ResourceRead(benchmark::State &state)
{
    int n = (int)state.range(0);
    std::string dir = make_install(n);
    Vfs vfs;
    vfs_init(&vfs);
    vfs_mount_dir(&vfs, dir.c_str());
    ResourceManager *res = nullptr;
    res_manager_create(&vfs, &res);
    Arena arena;
    arena_init(&arena, 0);
    char name[32];
    // Asks in lower case for an entry stored in upper case, so the lookup has to ignore case. With
    // n = 32 this is e0016.txt, stored as E0016.TXT; no loose file has that name.
    snprintf(name, sizeof name, "e%04d.txt", n / 2);
    for (auto _ : state) {
        ArenaMark mark;
        // Releasing to this mark at the end of each pass keeps the arena from growing with the
        // iteration count.
        arena_mark(&mark, &arena);
        u8 *bytes = nullptr;
        u64 length = 0;
        if (res_read_file(res, name, &arena, &bytes, &length) != STATUS_OK) state.SkipWithError("not found");
        benchmark::DoNotOptimize(bytes);
        arena_release(&arena, &mark);
    }
    arena_free(&arena);
    res_manager_free(res);
    vfs_free(&vfs);
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) state.SkipWithError("cleanup");
}
BENCHMARK(BM_ResourceRead)->Arg(32)->Arg(2000)->ArgName("files")->Unit(benchmark::kMicrosecond);

static void BM_ArchiveFind(benchmark::State &state)
{
    int n = (int)state.range(0);
    std::vector<KvaWriterEntry> entries;
    for (int i = 0; i < n; i++) {
        char name[32];
        snprintf(name, sizeof name, "E%04d.TXT", i);
        entries.push_back({name, 0, {1}, false});
    }
    std::vector<u8> bytes = kva_write(KVA_KIND_NAMED, entries);
    ReadStream *stream = nullptr;
    stream_open_memory(bytes.data(), bytes.size(), &stream);
    KvaArchive *kva = nullptr;
    if (kva_open(stream, &kva) != STATUS_OK) {
        state.SkipWithError("archive");
        return;
    }
    char name[32];
    // The last entry added, e1999.txt for n = 2000, so a search walking the entries from the front
    // would show its full cost.
    snprintf(name, sizeof name, "e%04d.txt", n - 1);
    for (auto _ : state) benchmark::DoNotOptimize(kva_find_name(kva, name));
    kva_close(kva);
}
BENCHMARK(BM_ArchiveFind)->Arg(32)->Arg(2000)->ArgName("entries")->Unit(benchmark::kNanosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // These names must match what the library builds from the function, ArgName and Arg, so
    // renaming a benchmark or changing its sizes means changing them here too. Each pair puts the
    // larger size first.
    RatioReporter reporter({{"BM_ResourceRead/files:2000", "BM_ResourceRead/files:32"},
                            {"BM_ArchiveFind/entries:2000", "BM_ArchiveFind/entries:32"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
