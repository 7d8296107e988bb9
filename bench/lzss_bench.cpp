// LZSS expansion speed on a few MB of mixed data (text, runs, noise and
// repeats at all distances), compressed by the demo's compressor. The
// figure that matters is the output rate, reported as bytes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "gamedata/lzss.h"
#include "kva_writer.h"

static std::vector<u8> mixed_data(size_t size)
{
    std::mt19937 rng(42);
    std::vector<u8> v;
    v.reserve(size);
    static const char *const WORDS[] = {"the ", "gate ", "cellar ", "torch ", "stairs ", "water ", "of ", "and "};
    while (v.size() < size) {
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
    v.resize(size);
    return v;
}

static void BM_LzssDecompress(benchmark::State &state)
{
    std::vector<u8> data = mixed_data((size_t)state.range(0));
    std::vector<u8> packed = lzss_compress(data);
    Arena arena;
    arena_init(&arena, 0);
    for (auto _ : state) {
        ArenaMark mark;
        arena_mark(&mark, &arena);
        u8 *out = nullptr;
        u64 length = 0;
        lzss_decompress(packed.data(), packed.size(), &arena, &out, &length);
        benchmark::DoNotOptimize(out);
        arena_release(&arena, &mark);
    }
    state.SetBytesProcessed((i64)state.iterations() * (i64)data.size());
    state.counters["ratio"] = (double)packed.size() / (double)data.size();
    arena_free(&arena);
}
BENCHMARK(BM_LzssDecompress)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

static void BM_LzssDecodedSize(benchmark::State &state)
{
    std::vector<u8> packed = lzss_compress(mixed_data((size_t)state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(lzss_decoded_size(packed.data(), packed.size()));
    state.SetBytesProcessed((i64)state.iterations() * state.range(0));
}
BENCHMARK(BM_LzssDecodedSize)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
