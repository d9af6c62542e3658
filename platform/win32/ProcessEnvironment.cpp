/*
 * Works out the module path, command line and current directory once, at the first request, from
 * environment variables or else from the process's own arguments. The three accessors return
 * references into that one stored value, so a later change of the environment does not show.
 * program_machine stores nothing and reads the arguments at each call.
 */
#include "win32/ProcessEnvironment.h"

#include "host/common/CommandLine.h"
#include "host/common/MachineConfig.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

namespace win32 {
namespace {

std::vector<std::string> own_arguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    // The kernel ends each argument with a NUL byte; an empty argument is kept as an empty string.
    while (std::getline(in, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

std::optional<std::string> environment(const char *name)
{
    const char *value = std::getenv(name);
    // A variable set to nothing counts as unset, so the fallback applies.
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

struct Identity {
    std::string module;
    std::string command;
    std::string directory;
};

const Identity &identity()
{
    static const Identity value = [] {
        Identity id;
        std::vector<std::string> arguments = own_arguments();
        // A program started as /opt/demo/app.exe gives app.exe, and from it the module path
        // C:\app.exe.
        std::string name = arguments.empty() ? "program.exe"
                                             : std::filesystem::path(arguments[0]).filename().string();
        id.module = environment("KORVANA_MODULE_PATH").value_or("C:\\" + name);
        if (auto command = environment("KORVANA_COMMAND_LINE")) {
            id.command = *command;
        } else {
            // Argument 0 is left out because the module path takes its place.
            std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
            id.command = host::windows_command_line(id.module, rest);
        }
        std::string folder = id.module.substr(0, id.module.find_last_of('\\'));
        // Cutting C:\app.exe at its last backslash leaves C:, which on Windows names a drive's
        // current directory and not its root, so the backslash is put back.
        if (folder.size() == 2)
            folder += '\\';
        id.directory = environment("KORVANA_CURRENT_DIRECTORY").value_or(folder);
        return id;
    }();
    return value;
}

} // namespace

std::filesystem::path program_machine()
{
    std::optional<std::string> option;
    std::vector<std::string> arguments = own_arguments();
    // A final --machine without a value is ignored, and of several the last one wins.
    for (size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--machine")
            option = arguments[i + 1];
    return host::locate_machine(option);
}

const std::string &module_path()
{
    return identity().module;
}

const std::string &command_line()
{
    return identity().command;
}

const std::string &current_directory()
{
    return identity().directory;
}

} // namespace win32
