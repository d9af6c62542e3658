/*
 * Starts the programs named in the machine's Run keys, those of the local machine before those of
 * the current user. Both keys are read into one list before anything starts, so a program that
 * edits them does not affect the current pass. Each command line is split into program and
 * arguments, the program is translated to a Linux path and checked, and then it is spawned without
 * waiting for it to end. The first step that fails supplies the message for that entry, and the
 * remaining entries are still tried.
 */
#include "machine/Logon.h"

#include "host/common/CommandLine.h"
#include "host/common/WindowsPath.h"
#include "machine/MachineProgram.h"

#include <winerror.h>
#include <winreg.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace tools {
namespace {

namespace fs = std::filesystem;

constexpr const char *run_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct RunEntry {
    std::string hive; // "HKLM" or "HKCU", as the tool names them
    std::string name;
    std::string command_line;
};

std::string with_program_extension(const std::string &name)
{
    // Only the last path component is searched for a dot: C:\My.Apps\tool becomes
    // C:\My.Apps\tool.exe, while tool.bat stays as it is.
    std::size_t last = name.find_last_of('\\');
    std::string file = last == std::string::npos ? name : name.substr(last + 1);
    return file.find('.') == std::string::npos ? name + ".exe" : name;
}

std::string after_blanks(const std::string &text, std::size_t from)
{
    // Text with nothing but blanks from `from` on, or a `from` at its very end, gives an empty
    // string.
    std::size_t start = text.find_first_not_of(" \t", from);
    return start == std::string::npos ? std::string() : text.substr(start);
}

// A REG_SZ's text ends at its first NUL, or with its data when it has none.
std::string text_of(const host::RegistryValue &value)
{
    const char *bytes = reinterpret_cast<const char *>(value.data.data());
    // The bound is needed because registry data need not contain a NUL.
    return std::string(bytes, strnlen(bytes, value.data.size()));
}

void read_run_entries(host::RegistryControl &registry, host::RegistryHandle root, const std::string &hive,
                      std::vector<RunEntry> &entries)
{
    // A hive without the key simply contributes no entries.
    auto key = registry.open_key(root, run_key, KEY_READ);
    if (!key)
        return;
    // Values are numbered from 0 without gaps, and the first index that gives no value ends the
    // list.
    for (DWORD index = 0;; ++index) {
        auto value = registry.enum_value(key.value(), index);
        if (!value)
            break;
        // Values of other types are passed over, REG_EXPAND_SZ among them.
        if (value.value().value.type == REG_SZ)
            entries.push_back({hive, value.value().name, text_of(value.value().value)});
    }
    registry.close_key(key.value());
}

// Why the entry's program did not start; empty when it did.
std::string start_entry(const host::MachineLayout &layout, const host::MachineConfig &config, const RunEntry &entry,
                        std::ostream &out)
{
    // A name with no Linux path counts as no file, and the error code keeps the check from
    // throwing, so the parser can go on to a longer candidate.
    auto is_file = [&](const std::string &module) {
        auto path = host::linux_path_of(layout, config, module);
        std::error_code error;
        return path && fs::is_regular_file(*path, error);
    };
    RunCommand command = parse_run_command(entry.command_line, is_file);
    auto program = host::linux_path_of(layout, config, command.module);
    if (!program)
        return "cannot start " + command.module + ": " + unreachable(config, command.module);
    if (std::string refusal = unrunnable(*program); !refusal.empty())
        return "cannot start " + command.module + ": " + refusal;
    // The program receives the command line exactly as registered, next to the arguments split
    // from it.
    auto started = start_program(layout, {*program, command.module, entry.command_line,
                                          host::split_windows_arguments(command.arguments)});
    if (!started)
        return "cannot start " + command.module + ": " + std::strerror(started.error());
    out << entry.hive << " Run \"" << entry.name << "\": started " << command.module << " (process "
        << started.value() << ")\n";
    return {};
}

} // namespace

RunCommand parse_run_command(const std::string &line, const std::function<bool(const std::string &)> &is_file)
{
    std::string text = after_blanks(line, 0);
    if (!text.empty() && text[0] == '"') {
        std::size_t close = text.find('"', 1);
        // Without a closing quote the whole rest is the program and there are no arguments.
        if (close == std::string::npos)
            return {with_program_extension(text.substr(1)), {}};
        return {with_program_extension(text.substr(1, close - 1)), after_blanks(text, close + 1)};
    }
    // Candidates grow blank by blank and the shortest existing file wins. For C:\My Tools\run.exe
    // -q, C:\My.exe is tried first, then C:\My Tools\run.exe, leaving "-q" as arguments.
    for (std::size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', blank + 1)) {
        std::string candidate = with_program_extension(text.substr(0, blank));
        if (is_file(candidate))
            return {candidate, after_blanks(text, blank)};
    }
    // The loop tests only text that stops before a blank, so the full line needs its own test.
    if (is_file(with_program_extension(text)))
        return {with_program_extension(text), {}};
    // No candidate is a file, so the text up to the first blank becomes the name that the caller's
    // error message shows.
    std::size_t first_blank = text.find(' ');
    if (first_blank == std::string::npos)
        return {with_program_extension(text), {}};
    return {with_program_extension(text.substr(0, first_blank)), after_blanks(text, first_blank)};
}

bool run_logon(host::RegistryControl &registry, const host::MachineLayout &layout, const host::MachineConfig &config,
               std::ostream &out, std::ostream &errors)
{
    std::vector<RunEntry> entries;
    read_run_entries(registry, host::registry_root::local_machine, "HKLM", entries);
    read_run_entries(registry, host::registry_root::current_user, "HKCU", entries);
    bool all_started = true;
    for (const RunEntry &entry : entries) {
        if (std::string refusal = start_entry(layout, config, entry, out); !refusal.empty()) {
            // A refusal is reported and remembered, but the loop goes on to the next entry.
            errors << "machine: " << entry.hive << " Run \"" << entry.name << "\": " << refusal << "\n";
            all_started = false;
        }
    }
    if (entries.empty())
        out << "no Run entries\n";
    return all_started;
}

} // namespace tools
