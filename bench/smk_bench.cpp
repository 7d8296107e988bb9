// Smacker decoding speed at 640x480: the demo's intro, and a longer video of
// mixed content (a changing noise texture in full blocks, moving two-colour
// stripes in mono blocks, flat bands changing colour in solid runs, and a
// still area left as it was). Each iteration opens the video and decodes
// every frame with its sound. The figure that matters is frames per second,
// beside ffmpeg's decode of the same files (bench/report.py runs both; the
// mixed video is written to $VM_BENCH_DIR, else /tmp, for it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/files.h"
#include "smk_writer.h"
#include "video/smk.h"

static constexpr u32 MIXED_W = 640;
static constexpr u32 MIXED_H = 480;
static constexpr u32 MIXED_FRAMES = 120;

static std::vector<u8> file_bytes(const std::string &path)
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

static std::vector<u8> mixed_video()
{
    SmkWriterVideo v{};
    v.width = MIXED_W;
    v.height = MIXED_H;
    v.rate = 40;
    std::mt19937 rng(7);
    std::vector<u8> still(MIXED_W * MIXED_H);
    for (u8 &p : still) p = (u8)(rng() % 64);
    for (u32 f = 0; f < MIXED_FRAMES; f++) {
        SmkWriterFrame frame;
        frame.pixels = still;
        for (u32 y = 0; y < MIXED_H; y++)
            for (u32 x = 0; x < MIXED_W; x++) {
                u8 &p = frame.pixels[y * MIXED_W + x];
                if (y < 120)
                    p = (u8)(64 + rng() % 64);  // noise
                else if (y < 240)
                    p = ((x + 2 * f) / 3 + y / 5) % 2 ? 130 : 131;  // stripes
                else if (y < 360)
                    p = (u8)(140 + (y / 16 + f) % 40);  // bands
            }
        if (f == 0) {
            frame.palette.resize(768);
            for (u32 i = 0; i < 768; i++) frame.palette[i] = (u8)(i * 7 % 64);
        }
        v.frames.push_back(frame);
    }
    return smk_write(v);
}

static void decode_all(benchmark::State &state, const std::vector<u8> &file)
{
    if (file.empty()) {
        state.SkipWithError("no video");
        return;
    }
    u64 frames = 0;
    for (auto _ : state) {
        Arena arena;
        arena_init(&arena, 0);
        SmkDecoder d;
        if (smk_open(file.data(), file.size(), &arena, &d) != STATUS_OK) {
            state.SkipWithError("the video does not open");
            arena_free(&arena);
            return;
        }
        while (smk_next_frame(&d) == STATUS_OK) frames++;
        benchmark::DoNotOptimize(d.pixels[0]);
        smk_free_audio(&d);
        arena_free(&arena);
    }
    state.counters["frames_per_second"] = benchmark::Counter((f64)frames, benchmark::Counter::kIsRate);
}

static void BM_SmkDecodeStory(benchmark::State &state)
{
    decode_all(state, file_bytes(std::string(VM_DEMO_DIR) + "/VIDEOS/STORY.SMK"));
}
BENCHMARK(BM_SmkDecodeStory)->Unit(benchmark::kMillisecond);

static void BM_SmkDecodeMixed(benchmark::State &state)
{
    std::vector<u8> file = mixed_video();
    const char *dir = getenv("VM_BENCH_DIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/velmorane_mixed.smk";
    if (file_write_all(path.c_str(), file.data(), file.size()) != STATUS_OK) state.SkipWithError("cannot write");
    decode_all(state, file);
}
BENCHMARK(BM_SmkDecodeMixed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
