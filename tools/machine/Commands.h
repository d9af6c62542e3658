// The `machine` command: making, starting and driving a machine from a shell.
#pragma once

#include <string>
#include <vector>

namespace tools {

// Runs one command line (without the program name); the exit status of the tool. `run` does not
// return when it starts the program: the program takes the tool's place.
int run_machine_command(const std::vector<std::string> &arguments);

} // namespace tools
