// The console report of Google Benchmark, followed by each figure's ratio
// to its reference measured in the same run (on a shared machine only the
// ratios mean anything).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of (benchmark name, the reference it is divided by).
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            // Named without the suffixes that a fixed count and the way of
            // measuring add.
            std::string name = run.benchmark_name();
            for (const char *suffix : {"/process_time", "/real_time"}) {
                size_t at = name.find(suffix);
                if (at != std::string::npos) name.erase(at, strlen(suffix));
            }
            size_t count = name.find("/iterations:");
            if (count != std::string::npos) name.erase(count, name.find('/', count + 1) - count);
            times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[name, reference] : pairs_) {
            auto a = times_.find(name), b = times_.find(reference);
            if (a == times_.end() || b == times_.end() || b->second.first <= 0 || b->second.second <= 0) continue;
            printf("ratio %-28s / %-24s = %6.2f real time, %6.2f CPU time\n", name.c_str(), reference.c_str(),
                   a->second.first / b->second.first, a->second.second / b->second.second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, std::pair<double, double>> times_;  // real, CPU
};
