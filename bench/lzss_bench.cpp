// LZSS expansion speed on text (the project's own documentation, as the
// game's scripts and tables are text) and on machine code (the file that
// $VM_BENCH_CODE names: bench/report.py extracts a system program's code
// section for it; this program's own executable would be mostly debug
// information), each compressed by the demo's compressor, and on a few MB
// of mixed data. The figure that matters is the output rate, reported as
// bytes per second. The text and code samples, raw and compressed, are
// written to $VM_BENCH_DIR (else /tmp) so bench/report.py can time another
// decoder on the very same bytes.
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/files.h"
#include "gamedata/lzss.h"
#include "kva_writer.h"

#ifndef VM_SOURCE_DIR
#error "VM_SOURCE_DIR names the source tree"
#endif

static constexpr size_t SAMPLE_SIZE = 4u << 20;

static std::vector<u8> read_bytes(const std::string &path)
{
    Arena arena;
    arena_init(&arena, 0);
    u8 *data = nullptr;
    u64 size = 0;
    std::vector<u8> out;
    if (file_read_all(path.c_str(), &arena, &data, &size) == STATUS_OK) out.assign(data, data + size);
    arena_free(&arena);
    return out;
}

static std::string bench_dir()
{
    const char *dir = getenv("VM_BENCH_DIR");
    return dir && *dir ? dir : "/tmp";
}

// Every format page and the README, end to end, repeated up to the size.
static std::vector<u8> text_sample()
{
    std::vector<u8> all = read_bytes(std::string(VM_SOURCE_DIR) + "/README.md");
    std::string folder = std::string(VM_SOURCE_DIR) + "/docs/formats";
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() < 3 || name.substr(name.size() - 3) != ".md") continue;
            std::vector<u8> page = read_bytes(folder + "/" + name);
            all.insert(all.end(), page.begin(), page.end());
        }
        closedir(d);
    }
    std::vector<u8> out;
    while (!all.empty() && out.size() < SAMPLE_SIZE) out.insert(out.end(), all.begin(), all.end());
    out.resize(all.empty() ? 0 : SAMPLE_SIZE);
    return out;
}

// Empty (the code benchmarks skipped) when $VM_BENCH_CODE names nothing.
static std::vector<u8> code_sample()
{
    const char *path = getenv("VM_BENCH_CODE");
    std::vector<u8> code = path && *path ? read_bytes(path) : std::vector<u8>();
    if (code.size() > SAMPLE_SIZE) code.resize(SAMPLE_SIZE);
    return code;
}

static std::vector<u8> mixed_sample()
{
    std::mt19937 rng(42);
    std::vector<u8> v;
    v.reserve(SAMPLE_SIZE);
    static const char *const WORDS[] = {"the ", "gate ", "cellar ", "torch ", "stairs ", "water ", "of ", "and "};
    while (v.size() < SAMPLE_SIZE) {
        switch (rng() % 4) {
        case 0:  // text
            for (int i = 0; i < 40; i++)
                for (const char *p = WORDS[rng() % 8]; *p; p++) v.push_back((u8)*p);
            break;
        case 1:  // a run, as in image backgrounds
            v.insert(v.end(), 16 + rng() % 500, (u8)rng());
            break;
        case 2:  // noise, as in sound samples
            for (int i = 0; i < 300; i++) v.push_back((u8)rng());
            break;
        default: {  // a repeat from somewhere within the ring
            size_t back = 1 + rng() % 4000;
            for (int i = 0; i < 200; i++) v.push_back(v.size() >= back ? v[v.size() - back] : 0);
        }
        }
    }
    v.resize(SAMPLE_SIZE);
    return v;
}

static void expand(benchmark::State &state, const char *name, const std::vector<u8> &data)
{
    if (data.empty()) {
        state.SkipWithError("no sample");
        return;
    }
    std::vector<u8> packed = lzss_compress(data);
    if (name) {
        std::string base = bench_dir() + "/velmorane_lzss_" + name;
        file_write_all((base + ".raw").c_str(), data.data(), data.size());
        file_write_all((base + ".lz").c_str(), packed.data(), packed.size());
    }
    // Blocks large enough that the output lands in memory already touched,
    // as it does in the resource manager's arena after the first files.
    Arena arena;
    arena_init(&arena, 2 * data.size() + 4096);
    u8 *out = nullptr;
    u64 length = 0;
    lzss_decompress(packed.data(), packed.size(), &arena, &out, &length);
    if (length != data.size() || memcmp(out, data.data(), data.size()) != 0) {
        state.SkipWithError("the expansion differs from the input");
        arena_free(&arena);
        return;
    }
    arena_reset(&arena);
    for (auto _ : state) {
        ArenaMark mark;
        arena_mark(&mark, &arena);
        lzss_decompress(packed.data(), packed.size(), &arena, &out, &length);
        benchmark::DoNotOptimize(out);
        arena_release(&arena, &mark);
    }
    state.SetBytesProcessed((i64)state.iterations() * (i64)data.size());
    state.counters["ratio"] = (double)packed.size() / (double)data.size();
    arena_free(&arena);
}

static void BM_LzssText(benchmark::State &state)
{
    expand(state, "text", text_sample());
}
BENCHMARK(BM_LzssText)->Unit(benchmark::kMillisecond);

static void BM_LzssCode(benchmark::State &state)
{
    expand(state, "code", code_sample());
}
BENCHMARK(BM_LzssCode)->Unit(benchmark::kMillisecond);

static void BM_LzssMixed(benchmark::State &state)
{
    expand(state, nullptr, mixed_sample());
}
BENCHMARK(BM_LzssMixed)->Unit(benchmark::kMillisecond);

// Where the expanded size is known (the output buffer given), one pass.
static void BM_LzssKnownSize(benchmark::State &state)
{
    std::vector<u8> data = state.range(0) ? code_sample() : text_sample();
    if (data.empty()) {
        state.SkipWithError("no sample");
        return;
    }
    std::vector<u8> packed = lzss_compress(data);
    std::vector<u8> out(data.size() + 8 * LZSS_MAX_MATCH + 8);
    for (auto _ : state) benchmark::DoNotOptimize(lzss_expand(packed.data(), packed.size(), out.data(), out.size()));
    state.SetBytesProcessed((i64)state.iterations() * (i64)data.size());
}
BENCHMARK(BM_LzssKnownSize)->Arg(0)->Arg(1)->ArgName("code")->Unit(benchmark::kMillisecond);

static void BM_LzssDecodedSize(benchmark::State &state)
{
    std::vector<u8> packed = lzss_compress(state.range(0) ? text_sample() : mixed_sample());
    for (auto _ : state) benchmark::DoNotOptimize(lzss_decoded_size(packed.data(), packed.size()));
    state.SetBytesProcessed((i64)state.iterations() * (i64)SAMPLE_SIZE);
}
BENCHMARK(BM_LzssDecodedSize)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
