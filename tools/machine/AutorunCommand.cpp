/*
 * Reads the autorun.inf in the root of a drive through the machine's kernel, has it parsed into an
 * offer, and prints its entries or starts the one asked for. To start one, the entry's command is
 * put below the drive's root, split into program and arguments, and launched in one of two ways:
 * from its Linux path when the drive is a folder, otherwise from a copy in memory. Refusals end as
 * one line on stderr and a nonzero exit status.
 */
#include "machine/AutorunCommand.h"

#include "host/common/CommandLine.h"
#include "host/common/MemoryImage.h"
#include "host/common/Utf16.h"
#include "host/common/WindowsPath.h"
#include "machine/AutorunInf.h"
#include "machine/Logon.h"
#include "machine/MachineProgram.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <iostream>

namespace tools {
namespace {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
constexpr std::size_t largest_inf_bytes = 1 << 16;

int fail(const std::string &message)
{
    std::cerr << "machine: " << message << "\n";
    return exit_failed;
}

std::u16string nt_path_of(const std::string &windows_path)
{
    return u"\\??\\" + host::utf16_of(windows_path);
}

std::optional<std::string> read_text_file(host::KernelServices &kernel, const std::string &windows_path)
{
    auto copy = host::load_image_into_memory(kernel, nt_path_of(windows_path), "autorun.inf");
    if (!copy)
        return std::nullopt;
    std::string text(largest_inf_bytes, '\0');
    // One read from offset 0 takes at most 65536 bytes, and what lies beyond is not looked at. An
    // empty file gives an empty string, which callers can tell from the nullopt of a failed read.
    ssize_t got = ::pread(copy.value().get(), text.data(), text.size(), 0);
    if (got < 0)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    return text;
}

bool file_exists(host::KernelServices &kernel, const std::string &windows_path)
{
    host::CreateFileRequest request;
    request.path = nt_path_of(windows_path);
    // SYNCHRONIZE has to accompany FILE_SYNCHRONOUS_IO_NONALERT below, as NT requires for
    // synchronous handles.
    request.desired_access = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    request.share_access = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    request.disposition = FILE_OPEN;
    // With FILE_NON_DIRECTORY_FILE a folder of that name fails to open and so does not pass for a
    // program.
    request.create_options = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;
    auto opened = kernel.create_file(request);
    if (!opened)
        return false;
    kernel.close(opened.value().handle);
    return true;
}

// A program named without a drive lies below the drive's root.
std::string on_drive(const std::string &root, const std::string &command)
{
    bool quoted = !command.empty() && command[0] == '"';
    std::string_view program = std::string_view(command).substr(quoted ? 1 : 0);
    if ((program.size() > 1 && program[1] == ':') || program.starts_with("\\"))
        return command;
    return (quoted ? "\"" : "") + root + std::string(program);
}

platform::Result<pid_t, int> start_from(host::KernelServices &kernel, const host::MachineLayout &layout,
                                        const host::MachineConfig &config, const MachineProgram &program)
{
    // A folder drive has a Linux path to execute; a file on another volume is reachable just
    // through the kernel and must be copied out first.
    if (host::on_folder_drive(config, program.module)) {
        auto path = host::linux_path_of(layout, config, program.module);
        if (!path)
            return platform::fail(ENOENT);
        MachineProgram from_folder = program;
        from_folder.executable = *path;
        return start_program(layout, from_folder);
    }
    auto image = host::load_image_into_memory(kernel, nt_path_of(program.module), program.module);
    if (!image)
        return platform::fail(ENOENT);
    // Tested before the start so that a file of another format is reported as ENOEXEC, which
    // start_entry turns into words with strerror.
    if (!host::holds_elf_image(image.value()))
        return platform::fail(ENOEXEC);
    return start_program_image(layout, image.value(), program);
}

int start_entry(host::KernelServices &kernel, const host::MachineLayout &layout, const host::MachineConfig &config,
                const std::string &root, const AutorunEntry &entry)
{
    std::string line = on_drive(root, entry.command);
    RunCommand command =
        parse_run_command(line, [&](const std::string &module) { return file_exists(kernel, module); });
    // The Windows path stands in for the executable too until start_from replaces it for a folder
    // drive.
    MachineProgram program{command.module, command.module, line, host::split_windows_arguments(command.arguments)};
    program.current_directory = root;
    auto started = start_from(kernel, layout, config, program);
    if (!started)
        return fail("cannot start " + command.module + ": " + std::strerror(started.error()));
    std::cout << "started " << line << " (process " << started.value() << ")\n";
    return exit_ok;
}

} // namespace

int run_autorun_command(host::RemoteKernel &kernel, const host::MachineLayout &layout,
                        const host::MachineConfig &config, const std::vector<std::string> &operands)
{
    if (operands.empty() || operands.size() > 2 || operands[0].size() != 2 || operands[0][1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(operands[0][0])))
        return std::cerr << "usage: machine ui autorun X: [VERB|default]\n", exit_usage;
    std::string root = operands[0] + "\\";
    auto text = read_text_file(kernel, root + "autorun.inf");
    if (!text)
        return fail(operands[0] + " has no autorun.inf");
    AutorunOffer offer = read_autorun(*text);
    if (operands.size() == 1) {
        std::cout << describe_autorun(offer);
        return exit_ok;
    }
    std::string verb = operands[1];
    // Verbs come out of read_autorun in lower case, so lowering the operand is enough for Install
    // to match shell\install.
    for (char &c : verb)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const AutorunEntry &entry : offer.entries) {
        bool wanted = verb == "default" ? entry.is_default : entry.verb == verb;
        if (wanted)
            return start_entry(kernel, layout, config, root, entry);
    }
    return fail("the autorun.inf of " + operands[0] + " offers no " + operands[1]);
}

} // namespace tools
