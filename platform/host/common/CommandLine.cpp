#include "host/common/CommandLine.h"

namespace host {
namespace {

std::string quoted(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

std::string windows_command_line(const std::string &module, const std::vector<std::string> &arguments)
{
    // Appended piece by piece: GCC 12's optimiser takes a temporary "\"" + module for an
    // overlapping copy and fails the optimised builds.
    std::string line;
    if (module.find_first_of(" \t") == std::string::npos) {
        line = module;
    } else {
        line += '"';
        line += module;
        line += '"';
    }
    for (const std::string &argument : arguments) {
        line += ' ';
        line += quoted(argument);
    }
    return line;
}

} // namespace host
