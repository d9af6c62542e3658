/*
 * Starts another program of the same machine as a Linux child process and returns its pid or a
 * Windows error code. start_machine_program checks the machine's configuration and the module's
 * attributes, then builds the argument list and an environment that carries the child's Windows
 * identity. A module on a folder drive is spawned from its Linux file; one on another volume is
 * first loaded into memory and executed from there.
 */
#include "win32/kernel32/ProgramStart.h"

#include "host/common/CommandLine.h"
#include "host/common/MachineConfig.h"
#include "host/common/MemoryImage.h"
#include "host/common/WindowsPath.h"
#include "win32/KernelPort.h"
#include "win32/ProcessEnvironment.h"
#include "win32/kernel32/DosPath.h"

#include <windows.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

extern char **environ;

namespace win32 {
namespace {

namespace fs = std::filesystem;

// Each name keeps its equals sign, so the prefix test does not catch a longer variable name that
// merely begins the same way.
constexpr std::string_view identity_variables[] = {"KORVANA_MACHINE=", "KORVANA_MODULE_PATH=", "KORVANA_COMMAND_LINE=",
                                                   "KORVANA_CURRENT_DIRECTORY="};

bool is_elf_executable(const fs::path &program)
{
    int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[4] = {};
    // The literal is split because the E would otherwise be read as another digit of the hex
    // escape. A file shorter than four bytes fails the size test.
    bool elf = ::read(fd, magic, sizeof magic) == sizeof magic && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
    ::close(fd);
    return elf && ::access(program.c_str(), X_OK) == 0;
}

std::string folder_of(const std::string &module)
{
    // A module in the root keeps its backslash: C:\tool.exe is cut to C:, two characters, and
    // becomes C:\, while C:\apps\tool.exe gives C:\apps.
    std::string folder = module.substr(0, module.find_last_of('\\'));
    return folder.size() == 2 ? folder + "\\" : folder;
}

// This process's environment with the child's Windows identity in place of its own.
std::vector<std::string> child_environment(const ProgramStart &start, const fs::path &machine)
{
    std::vector<std::string> variables;
    for (char **at = environ; *at != nullptr; ++at) {
        std::string_view variable = *at;
        bool identity = false;
        for (std::string_view name : identity_variables)
            identity = identity || variable.starts_with(name);
        if (!identity)
            variables.emplace_back(variable);
    }
    // The arguments are appended as the caller wrote them, so the child's command line keeps their
    // spacing and quotes; the split form goes into argv alone.
    std::string line = host::windows_command_line(start.module, {});
    if (!start.arguments.empty())
        line += " " + start.arguments;
    variables.push_back("KORVANA_MACHINE=" + fs::absolute(machine).string());
    variables.push_back("KORVANA_MODULE_PATH=" + start.module);
    variables.push_back("KORVANA_COMMAND_LINE=" + line);
    variables.push_back("KORVANA_CURRENT_DIRECTORY=" +
                        (start.current_directory.empty() ? folder_of(start.module) : start.current_directory));
    return variables;
}

// The pointers lead into the strings themselves, so the vector must outlive the result and stay
// unchanged until the exec. The closing null marks the end of the list for exec.
std::vector<char *> pointers_to(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Launch {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

Result<pid_t> spawn_from_folder(const fs::path &program, Launch launch)
{
    if (!is_elf_executable(program))
        return platform::fail(DWORD{ERROR_BAD_EXE_FORMAT});
    std::vector<char *> argv = pointers_to(launch.arguments);
    std::vector<char *> envp = pointers_to(launch.environment);
    pid_t child = 0;
    // posix_spawn returns its error number directly, so errno is not consulted.
    if (int error = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()); error != 0)
        return platform::fail(error == ENOMEM ? DWORD{ERROR_NOT_ENOUGH_MEMORY} : DWORD{ERROR_BAD_EXE_FORMAT});
    return child;
}

// A program on a stick or another volume has no Linux file to run: it runs from a copy in memory.
// Between fork and exec the child makes no call that could wait on a lock another thread held.
Result<pid_t> spawn_from_volume(const std::string &module, Launch launch)
{
    auto port = kernel_port();
    auto path = nt_path_of(module, "");
    if (!port || !path)
        return platform::fail(DWORD{ERROR_PATH_NOT_FOUND});
    auto image = host::load_image_into_memory(port->kernel(), path.value(), module.substr(module.find_last_of('\\') + 1));
    if (!image)
        return platform::fail(DWORD{ERROR_FILE_NOT_FOUND});
    if (!host::holds_elf_image(image.value()))
        return platform::fail(DWORD{ERROR_BAD_EXE_FORMAT});
    // Both lists are built before the fork because growing a vector allocates, and the allocator's
    // lock might be held by another thread at that moment.
    std::vector<char *> argv = pointers_to(launch.arguments);
    std::vector<char *> envp = pointers_to(launch.environment);
    pid_t child = ::fork();
    if (child < 0)
        return platform::fail(DWORD{ERROR_NOT_ENOUGH_MEMORY});
    // A successful fexecve does not return. If it fails, the parent already has the pid, so the
    // failure shows only as exit status 127; _exit leaves the stream buffers copied from the
    // parent unwritten.
    if (child == 0) {
        ::fexecve(image.value().get(), argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

} // namespace

Result<pid_t> start_machine_program(const ProgramStart &start)
{
    host::MachineLayout layout{program_machine()};
    auto config = host::load_machine_config(layout.config());
    if (!config)
        return platform::fail(DWORD{ERROR_PATH_NOT_FOUND});
    DWORD found = GetFileAttributesA(start.module.c_str());
    // GetLastError is read before any other call can replace the code GetFileAttributesA left.
    if (found == INVALID_FILE_ATTRIBUTES)
        return platform::fail(GetLastError() == ERROR_PATH_NOT_FOUND ? DWORD{ERROR_PATH_NOT_FOUND}
                                                                     : DWORD{ERROR_FILE_NOT_FOUND});
    if (found & FILE_ATTRIBUTE_DIRECTORY)
        return platform::fail(DWORD{ERROR_ACCESS_DENIED});
    Launch launch{{start.module}, child_environment(start, layout.root)};
    for (std::string &argument : host::split_windows_arguments(start.arguments))
        launch.arguments.push_back(std::move(argument));
    if (!host::on_folder_drive(config.value(), start.module))
        return spawn_from_volume(start.module, std::move(launch));
    auto program = host::linux_path_inside_drive(layout, config.value(), start.module);
    if (!program)
        return platform::fail(DWORD{ERROR_ACCESS_DENIED});
    // The first argument becomes the Linux path for a program run from its file; the Windows path
    // still reaches the child through its environment. A program run from a volume keeps the
    // Windows path here.
    launch.arguments[0] = program->string();
    return spawn_from_folder(*program, std::move(launch));
}

} // namespace win32
