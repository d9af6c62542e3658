/*
 * Starts Linux executables as programs of a machine, either in place of this process or as a
 * child, and from a path or an open descriptor. Each way passes on the same identity through
 * environment variables: machine root, module path, command line and current directory. The
 * argument and environment texts are built first, and the pointer arrays made from them stay valid
 * only while those texts live. The replacing functions return only when the exec failed. Two
 * further functions explain why a Windows path has no Linux file, or why a file cannot be run.
 */
#include "machine/MachineProgram.h"

#include "host/common/WindowsPath.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

// POSIX leaves the declaration of this variable to the program.
extern char **environ;

namespace tools {
namespace {

namespace fs = std::filesystem;

struct Variable {
    std::string name;
    std::string value;
};

// The program's own folder is its current directory, as the shell gives it, unless the starter names one.
std::vector<Variable> identity_of(const host::MachineLayout &layout, const MachineProgram &program)
{
    // C:\Tools\a.exe gives C:\Tools. C:\a.exe gives just "C:", which in Windows means the drive's
    // current directory and not its root, so the next step adds the backslash.
    std::string folder = program.module.substr(0, program.module.find_last_of("\\/"));
    if (folder.size() == 2)
        folder += '\\';
    if (!program.current_directory.empty())
        folder = program.current_directory;
    // The root is made absolute so that it still holds if the program changes its Linux working
    // directory.
    return {{"KORVANA_MACHINE", fs::absolute(layout.root).string()},
            {"KORVANA_MODULE_PATH", program.module},
            {"KORVANA_COMMAND_LINE", program.command_line},
            {"KORVANA_CURRENT_DIRECTORY", folder}};
}

// This process's environment with the program's identity in place of any it had.
std::vector<std::string> environment_of(const host::MachineLayout &layout, const MachineProgram &program)
{
    std::vector<Variable> identity = identity_of(layout, program);
    std::vector<std::string> environment;
    for (char **at = environ; *at != nullptr; ++at) {
        std::string_view entry = *at;
        // The "=" belongs to the comparison: without it, a variable whose name merely begins with
        // one of these names would be dropped too.
        bool replaced = std::any_of(identity.begin(), identity.end(), [&](const Variable &variable) {
            return entry.starts_with(variable.name + "=");
        });
        if (!replaced)
            environment.emplace_back(entry);
    }
    for (const Variable &variable : identity)
        environment.push_back(variable.name + "=" + variable.value);
    return environment;
}

std::vector<char *> pointers_to(std::vector<std::string> &texts)
{
    // The pointers refer into `texts`, which must therefore outlive them and stay unmodified. The
    // closing null is how the exec calls find the end.
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> argument_vector(const MachineProgram &program)
{
    // By convention argv[0] is the program, here its Linux path; the Windows path travels in the
    // environment.
    std::vector<std::string> argv{program.executable.string()};
    argv.insert(argv.end(), program.arguments.begin(), program.arguments.end());
    return argv;
}

} // namespace

std::string unreachable(const host::MachineConfig &config, const std::string &module)
{
    // The length test comes first, since the later ones index up to the third character.
    // "tool.exe" and "C:tool.exe" are both turned away here.
    if (module.size() < 3 || module[1] != ':' || (module[2] != '\\' && module[2] != '/'))
        return "not a full Windows path such as C:\\Folder\\Program.exe";
    // The cast to unsigned char is required because toupper is undefined for negative char values.
    if (!host::on_folder_drive(config, module))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(module[0])))) +
               ": is not a folder-backed drive of this machine, and no volume of it holds the file";
    return "a path that climbs out with .. is not followed";
}

// Programs of the machine are Linux executables linked against its user-mode layer.
std::string unrunnable(const fs::path &program)
{
    // With an error code the file checks answer false instead of throwing.
    std::error_code error;
    if (!fs::exists(program, error))
        return "no such file (" + program.string() + ")";
    if (!fs::is_regular_file(program, error))
        return "not a file (" + program.string() + ")";
    // Starting from zeros makes a file of fewer than four bytes, or one that cannot be read, fail
    // both comparisons below in a defined way.
    char magic[4] = {};
    std::ifstream(program, std::ios::binary).read(magic, sizeof magic);
    // Windows executables are recognized before the ELF test so that they get the more helpful
    // message.
    if (std::memcmp(magic, "MZ", 2) == 0)
        return "a Windows executable; programs of this machine are Linux executables built for it";
    // The literal is split because E is a hexadecimal digit and would otherwise become part of the
    // \x escape.
    if (std::memcmp(magic, "\x7f" "ELF", 4) != 0)
        return "not an executable of this machine (programs of this machine are Linux executables built for it)";
    if (::access(program.c_str(), X_OK) != 0)
        return "not executable: " + program.string() + " lacks execute permission";
    return {};
}

void replace_tool_with(const host::MachineLayout &layout, const MachineProgram &program)
{
    // execv passes on this process's own environment, so the identity is written there, replacing
    // older values. It stays set if the exec fails.
    for (const Variable &variable : identity_of(layout, program))
        setenv(variable.name.c_str(), variable.value.c_str(), 1);
    std::vector<std::string> arguments = argument_vector(program);
    std::vector<char *> argv = pointers_to(arguments);
    // Reaching the end of the function means failure, with the reason in errno.
    execv(program.executable.c_str(), argv.data());
}

void replace_tool_with_image(const host::MachineLayout &layout, const host::UniqueFd &image,
                             const MachineProgram &program)
{
    // The environment is passed explicitly here, so this process's own variables stay unchanged.
    std::vector<std::string> environment = environment_of(layout, program);
    std::vector<std::string> arguments = argument_vector(program);
    std::vector<char *> argv = pointers_to(arguments);
    std::vector<char *> envp = pointers_to(environment);
    ::fexecve(image.get(), argv.data(), envp.data());
}

platform::Result<pid_t, int> start_program(const host::MachineLayout &layout, const MachineProgram &program)
{
    std::vector<std::string> environment = environment_of(layout, program);
    std::vector<std::string> arguments = argument_vector(program);
    std::vector<char *> argv = pointers_to(arguments);
    std::vector<char *> envp = pointers_to(environment);
    pid_t child = 0;
    // posix_spawn returns its error number directly instead of reporting it through errno.
    if (int error = ::posix_spawn(&child, program.executable.c_str(), nullptr, nullptr, argv.data(), envp.data());
        error != 0)
        return platform::fail(error);
    return child;
}

} // namespace tools

namespace tools {

// Between fork and exec the child makes no call that could wait on a lock another thread held.
platform::Result<pid_t, int> start_program_image(const host::MachineLayout &layout, const host::UniqueFd &image,
                                                 const MachineProgram &program)
{
    // Building these allocates memory, which can take the heap's lock, so it has to be finished
    // before the fork.
    std::vector<std::string> environment = environment_of(layout, program);
    std::vector<std::string> arguments = argument_vector(program);
    std::vector<char *> argv = pointers_to(arguments);
    std::vector<char *> envp = pointers_to(environment);
    pid_t child = ::fork();
    if (child < 0)
        return platform::fail(errno);
    // The parent has its process number by then, so a failed exec shows only as exit status 127.
    // _exit leaves out the exit handlers and buffered output copied from the parent.
    if (child == 0) {
        ::fexecve(image.get(), argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

} // namespace tools
