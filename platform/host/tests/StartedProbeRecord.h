// What the started probe (platform/win32/tests/StartedProbe.cpp) wrote of itself: its module,
// command line, current directory and arguments, one a line, once the file has appeared whole.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace host::testing {

inline std::vector<std::string> started_probe_record(const std::filesystem::path &record)
{
    for (int i = 0; i < 2000 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace host::testing
