// For benchmarks whose goal is a ratio of two medians they keep themselves (a latency, a time to
// a shown window): every benchmark run five times unless the command line says otherwise, then
// the goal printed from the two medians.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double median_of(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void run_five_times(int argc, char **argv)
{
    std::string repetitions = "--benchmark_repetitions=5";
    std::vector<char *> args{argv[0], repetitions.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// `what` names the medians' kind and unit, as "us median delivery".
inline void print_ratio_goal(const char *measured_name, double measured, const char *baseline_name, double baseline,
                             const char *what, double most)
{
    if (measured <= 0 || baseline <= 0) {
        std::printf("goal %s / %s: not measured\n", measured_name, baseline_name);
        return;
    }
    double ratio = measured / baseline;
    std::printf("goal %s / %s = %.1f / %.1f %s = %.2fx (goal at most %.2fx): %s\n", measured_name, baseline_name,
                measured, baseline, what, ratio, most, ratio <= most ? "met" : "not met");
}

} // namespace bench
