// A machine in a temporary folder driven by the `machine` tool as a person at a shell drives it:
// each call runs the tool once and keeps its exit status and everything it wrote.
#pragma once

#include "Subprocess.h"

#include <filesystem>
#include <string>
#include <vector>

namespace host::testing {

struct ToolOutcome {
    int status;
    std::string output;
};

inline ToolOutcome run_program(std::vector<std::string> arguments)
{
    Subprocess process(std::move(arguments), Subprocess::Errors::with_output);
    std::string output = process.read_all();
    return {process.wait(), output};
}

class MachineToolRuns {
public:
    MachineToolRuns(std::string tool, std::filesystem::path root) : tool_(std::move(tool)), root_(std::move(root)) {}

    // `machine --machine ROOT ARGUMENTS...`
    ToolOutcome tool(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {tool_, "--machine", root_.string()});
        return run_program(std::move(arguments));
    }
    // `machine --machine ROOT ui ARGUMENTS...`
    ToolOutcome ui(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), "ui");
        return tool(std::move(arguments));
    }

private:
    std::string tool_;
    std::filesystem::path root_;
};

} // namespace host::testing
