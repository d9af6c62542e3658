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
    return out + "\"";
}

} // namespace

std::string windows_command_line(const std::string &module, const std::vector<std::string> &arguments)
{
    std::string line = module.find_first_of(" \t") == std::string::npos ? module : "\"" + module + "\"";
    for (const std::string &argument : arguments)
        line += " " + quoted(argument);
    return line;
}

} // namespace host
