// The search's walk over a tree of 20,000 files in 200 folders holding 30 containers, through
// the machine's kernel host, beside `find ROOT -name '*.qvd'` over the same Linux folder. Each
// run must find all 30. The goal is half of find's rate (the walk within twice find's time).
#include "ConnectedMachine.h"
#include "GoalReport.h"

#include "app/SearchWalk.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Compares two searches for the same containers in one generated tree: a find command run through
// the shell and the program's own folder walk. The tree is built once, when the first benchmark
// asks for the shared machine, before that benchmark's timed loop. Both count their hits in each
// iteration and report an error if the count is off.
constexpr int folders = 200;
constexpr int files_per_folder = 100;
constexpr int containers = 30;

struct Machine : bench::ConnectedMachine {
    Machine()
    {
        int made = 0;
        for (int folder = 0; folder < folders; ++folder) {
            std::string group = "g";
            // Twenty folders share a group, which makes ten groups: folder 45 becomes g2/f45.
            group += std::to_string(folder / 20);
            std::string leaf = "f";
            leaf += std::to_string(folder);
            std::filesystem::path at = machine.c_drive("Tree") / group / leaf;
            std::filesystem::create_directories(at);
            for (int file = 0; file < files_per_folder; ++file) {
                // Every 666th file is a container: file 666 is g0/f6/n66.qvd. The thirtieth is
                // number 19314; number 19980 would be one more, and the limit on made stops it.
                bool container = (folder * files_per_folder + file) % 666 == 0 && made < containers;
                made += container;
                std::string name = "n";
                name += std::to_string(file);
                name += container ? ".qvd" : ".txt";
                std::ofstream(at / name) << "x";
            }
        }
    }
};

Machine &machine()
{
    static Machine instance;
    return instance;
}

void FindOnLinux(benchmark::State &state)
{
    // The pattern is quoted so that find receives it and the shell does not expand it.
    std::string command = "find '" + machine().machine.c_drive("Tree").string() + "' -name '*.qvd'";
    for (auto _ : state) {
        FILE *output = popen(command.c_str(), "r");
        int found = 0;
        char line[4096];
        while (output && fgets(line, sizeof line, output))
            found++;
        if (output)
            pclose(output);
        // A failed popen leaves the count at 0, so it is reported here too.
        if (found != containers)
            state.SkipWithError("find did not see every container");
    }
    state.SetItemsProcessed(state.iterations());
}

void WalkThroughHost(benchmark::State &state)
{
    if (!machine().port) {
        state.SkipWithError("the kernel host did not start");
        return;
    }
    // Never set, so the walk is not cut short.
    std::atomic<bool> stop{false};
    for (auto _ : state) {
        int found = 0;
        CSearchWalk::WalkFolders("C:\\Tree", stop, [&](const CString &) { found++; });
        if (found != containers)
            state.SkipWithError("the walk did not find every container");
    }
    // An item is one whole search, so the rates compare as inverse times: 100 ms against 150 ms
    // gives 0.67, above the 0.5 asked.
    state.SetItemsProcessed(state.iterations());
}

// Real time is needed because find works in a child process, whose CPU time is not this thread's.
BENCHMARK(FindOnLinux)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WalkThroughHost)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bench::run_with_goals(argc, argv, {{"WalkThroughHost", "FindOnLinux", 0.5, "items_per_second"}}, {});
}
