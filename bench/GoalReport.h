// A benchmark main that repeats every benchmark and interleaves the repetitions at random, then
// prints each goal as the ratio of two medians, and each ceiling as the median of a counter. The
// machine's speed drifts over a run; only repetitions spread over the same stretch of time make
// the volume comparable with the cipher measured beside it. Flags given on the command line
// override these defaults.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Goal {
    std::string measured; // a benchmark's name, up to its first '/' options or whole
    std::string baseline;
    double least_ratio;
    // What is compared: a rate, more being better.
    std::string counter = "bytes_per_second";
};

// A counter a benchmark reports whose median must stay at or below a bound, as a cost does.
struct Ceiling {
    std::string measured;
    std::string counter;
    double most;
};

class GoalReporter : public benchmark::ConsoleReporter {
public:
    GoalReporter(std::vector<Goal> goals, std::vector<Ceiling> ceilings)
        : goals_(std::move(goals)), ceilings_(std::move(ceilings))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                for (const auto &[counter, value] : run.counters)
                    counters_[run.run_name.str()][counter].push_back(value.value);
    }

    void Finalize() override
    {
        constexpr double mebibyte = 1024.0 * 1024.0;
        ConsoleReporter::Finalize();
        for (const Goal &goal : goals_) {
            double measured = median_of(goal.measured, goal.counter);
            double baseline = median_of(goal.baseline, goal.counter);
            if (measured <= 0 || baseline <= 0) {
                std::printf("goal %s / %s: not measured\n", goal.measured.c_str(), goal.baseline.c_str());
                continue;
            }
            bool in_bytes = goal.counter == "bytes_per_second";
            double unit = in_bytes ? mebibyte : 1.0;
            double ratio = measured / baseline;
            std::printf("goal %s / %s = %.1f / %.1f %s = %.2fx (goal %.2fx): %s\n", goal.measured.c_str(),
                        goal.baseline.c_str(), measured / unit, baseline / unit, in_bytes ? "MiB/s" : "/s", ratio,
                        goal.least_ratio, ratio >= goal.least_ratio ? "met" : "not met");
        }
        for (const Ceiling &ceiling : ceilings_) {
            double measured = median_of(ceiling.measured, ceiling.counter);
            if (measured <= 0) {
                std::printf("goal %s %s: not measured\n", ceiling.measured.c_str(), ceiling.counter.c_str());
                continue;
            }
            std::printf("goal %s %s = %.2f (goal at most %.2f): %s\n", ceiling.measured.c_str(), ceiling.counter.c_str(),
                        measured, ceiling.most, measured <= ceiling.most ? "met" : "not met");
        }
    }

private:
    double median_of(const std::string &name, const std::string &counter) const
    {
        std::vector<double> all;
        for (const auto &[run, counters] : counters_) {
            auto values = counters.find(counter);
            if ((run == name || run.rfind(name + "/", 0) == 0) && values != counters.end())
                all.insert(all.end(), values->second.begin(), values->second.end());
        }
        if (all.empty())
            return 0;
        std::sort(all.begin(), all.end());
        std::size_t half = all.size() / 2;
        return all.size() % 2 ? all[half] : (all[half - 1] + all[half]) / 2;
    }

    std::vector<Goal> goals_;
    std::vector<Ceiling> ceilings_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

inline int run_with_goals(int argc, char **argv, std::vector<Goal> goals, std::vector<Ceiling> ceilings = {})
{
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args{argv[0], repetitions.data(), interleaving.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    GoalReporter reporter(std::move(goals), std::move(ceilings));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
