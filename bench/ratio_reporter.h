// The console report of Google Benchmark, followed by each figure's ratio
// to its reference measured in the same run (on a shared machine only the
// ratios mean anything). Run with --benchmark_repetitions=N and
// --benchmark_enable_random_interleaving=true, the figure and its
// reference take turns, and the ratios are those of the repetitions'
// medians and of their minimums.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of (benchmark name, the reference it is divided by).
    // Without colour, as the report is read from a file or a pipe.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : benchmark::ConsoleReporter(OO_Tabular), pairs_(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type == Run::RT_Aggregate) continue;
            // Named without the suffixes that a fixed count, repetitions and
            // the way of measuring add.
            std::string name = run.benchmark_name();
            for (const char *suffix : {"/process_time", "/real_time"}) {
                size_t at = name.find(suffix);
                if (at != std::string::npos) name.erase(at, strlen(suffix));
            }
            for (const char *field : {"/iterations:", "/repeats:"}) {
                size_t at = name.find(field);
                if (at != std::string::npos) name.erase(at, name.find('/', at + 1) - at);
            }
            times_[name].first.push_back(run.GetAdjustedRealTime());
            times_[name].second.push_back(run.GetAdjustedCPUTime());
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[name, reference] : pairs_) {
            auto a = times_.find(name), b = times_.find(reference);
            if (a == times_.end() || b == times_.end()) continue;
            double real_median = median(b->second.first), cpu_median = median(b->second.second);
            double real_min = least(b->second.first), cpu_min = least(b->second.second);
            if (real_median <= 0 || cpu_median <= 0 || real_min <= 0 || cpu_min <= 0) continue;
            printf("ratio %-28s / %-24s = %6.2f real time, %6.2f CPU time (medians of %zu);"
                   " minimums %6.2f, %6.2f\n",
                   name.c_str(), reference.c_str(), median(a->second.first) / real_median,
                   median(a->second.second) / cpu_median, a->second.first.size(), least(a->second.first) / real_min,
                   least(a->second.second) / cpu_min);
        }
    }

private:
    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        size_t n = v.size();
        return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    static double least(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> times_;  // real, CPU
};
