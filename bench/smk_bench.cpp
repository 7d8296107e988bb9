// Smacker decoding speed on the demo's 640x480 intro: each iteration opens
// the video and decodes every frame with its sound. The figure that matters
// is frames per second; compare it with ffmpeg's own decode of the same file
// (`ffmpeg -benchmark -i STORY.SMK -f null -`).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "video/smk.h"

static std::vector<u8> story_bytes()
{
    std::string path = std::string(VM_DEMO_DIR) + "/VIDEOS/STORY.SMK";
    Arena arena;
    arena_init(&arena, 0);
    u8 *data = nullptr;
    u64 size = 0;
    std::vector<u8> out;
    if (file_read_all(path.c_str(), &arena, &data, &size) == STATUS_OK) out.assign(data, data + size);
    arena_free(&arena);
    return out;
}

static void BM_SmkDecodeStory(benchmark::State &state)
{
    std::vector<u8> file = story_bytes();
    if (file.empty()) {
        state.SkipWithError("no VIDEOS/STORY.SMK in the demo installation");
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
    state.counters["width"] = 640;
}
BENCHMARK(BM_SmkDecodeStory)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
