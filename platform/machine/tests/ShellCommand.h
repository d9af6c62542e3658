// A command run by the shell as a user would run it, with its exit code and its output.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace machine::testing {

struct Command {
    int exit_code = -1;
    std::string output;
};

// A shell command's exit code and its output, standard error included.
inline Command run(const std::string &command)
{
    Command result;
    FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> chunk{};
    while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe))
        result.output.append(chunk.data(), got);
    int status = ::pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace machine::testing
