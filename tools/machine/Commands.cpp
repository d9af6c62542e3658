/*
 * Carries out the `machine` command line: the leading options are read, the machine's folder is
 * located, and the operands go to one function per command. Functions that need the kernel host
 * get a connection from reach, which either boots the host or insists that it already runs; plug
 * and unplug ask reach_as_owner instead. Each function reports its own failure and returns the
 * exit status. A successful `run` does not return, since the program takes the place of this tool.
 */
#include "machine/Commands.h"

#include "base/PrivateFiles.h"
#include "host/common/CommandLine.h"
#include "host/client/Launcher.h"
#include "host/common/MachineConfig.h"
#include "host/common/MemoryImage.h"
#include "host/registry/Registry.h"
#include "host/registry/RegistryExport.h"
#include "host/client/RemoteKernel.h"
#include "host/common/Utf16.h"
#include "machine/AutorunCommand.h"
#include "machine/DriveListing.h"
#include "machine/Logon.h"
#include "machine/MachineProgram.h"
#include "machine/StatusWords.h"
#include "machine/TrayCommands.h"
#include "machine/WindowDriving.h"
#include "machine/WindowListing.h"
#include "host/common/WindowsPath.h"

#include <winerror.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

namespace tools {
namespace {

namespace fs = std::filesystem;

// Scripts can tell the outcomes apart: 1 is a command that was understood but failed, 2 a command
// line that was not understood.
constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

constexpr const char *usage =
    "usage: machine [--machine DIR] COMMAND\n"
    "  create [DIR] [--user NAME] [--not-administrator]   make a machine\n"
    "  boot | shutdown                                     start or stop its kernel host\n"
    "  plug IMAGE [--removable|--floppy] [--vendor V] [--product P] [--serial S]\n"
    "  unplug IMAGE|N                                      attach or detach a disk image (N as drives shows it)\n"
    "  drives                                              list drive letters and disks\n"
    "  run 'C:\\...\\Prog.exe' [ARGS...]                    run a program on the machine\n"
    "  reg export [HIVE|KEY]                               list registry keys (HKLM and HKCU when none is named)\n"
    "  logoff                                              ask every window to end the session; list those that refuse\n"
    "  logon                                               start the programs of the Run keys, as a log-on does\n"
    "  ui windows                                          list the session's top-level windows\n"
    "  ui tray [click|dblclick|rclick ID [WINDOW]]         list the tray's icons, or act on one\n"
    "  ui autorun X: [VERB|default]                        list the drive's autorun.inf entries, or start one\n"
    "  ui controls|click|type|key|choose|menu|snapshot|rclick|popup WINDOW ...   drive a window (ui --help says how)\n"
    "The disk names --vendor, --product and --serial are at most 8, 16 and 32 characters of\n"
    "printable ASCII without \\ # & or comma; the serial has no spaces either. A floppy image is\n"
    "360 KiB, 720 KiB, 1200 KiB, 1440 KiB, 1680 KiB or 2880 KiB; a disk image whole 512-byte sectors.\n"
    "The machine is --machine DIR, else $KORVANA_MACHINE, else $XDG_DATA_HOME/korvana/machine.\n";

// Returns the failure status so that a caller can report and leave in one statement.
int fail(const std::string &message)
{
    std::cerr << "machine: " << message << "\n";
    return exit_failed;
}

// The command line once split: machine stays empty when no --machine was given, which leaves the
// choice to locate_machine, and operands holds what follows the command, unexamined.
struct Invocation {
    std::optional<std::string> machine;
    std::string command;
    std::vector<std::string> operands;
};

int create(const Invocation &call)
{
    // The folder comes from --machine or from one bare operand. Once it is set, a further bare
    // operand falls through to the usage text, so the two cannot contradict each other.
    std::optional<std::string> folder = call.machine;
    host::MachineConfig config;
    for (size_t i = 0; i < call.operands.size(); ++i) {
        const std::string &operand = call.operands[i];
        // A --user in last place has no name after it, matches no branch and ends in the usage
        // text.
        if (operand == "--user" && i + 1 < call.operands.size())
            config.user_name = call.operands[++i];
        else if (operand == "--not-administrator")
            config.administrator = false;
        else if (!operand.empty() && operand[0] != '-' && !folder)
            folder = operand;
        else
            return std::cerr << usage, exit_usage;
    }
    host::MachineLayout layout{host::locate_machine(folder)};
    // The configuration file is what marks a folder as a machine, here and in run_machine_command.
    // A folder that exists without one can still become a machine.
    if (fs::exists(layout.config()))
        return fail("a machine already exists at " + layout.root.string());
    for (const fs::path &path : {layout.system_drive() / "WINDOWS" / "system32", layout.registry(), layout.disks(),
                                 layout.run()})
        if (!platform::make_private_folders(path))
            return fail("cannot create " + path.string() + ": " + std::strerror(errno));
    // Written after the folders, so that a creation that stops at one of them leaves nothing the
    // other commands would take for a machine.
    if (!platform::write_private_file(layout.config(), host::format_machine_config(config)))
        return fail("cannot write " + layout.config().string() + ": " + std::strerror(errno));
    std::cout << "created " << layout.root.string() << "\n";
    return exit_ok;
}

// The running host of the machine, booting it when `start` is set.
std::optional<host::RemoteKernel> reach(const host::MachineLayout &layout, bool start, int &status)
{
    // On failure the message is already printed and status is set; on success status is left as it
    // was. Callers therefore start with exit_ok and return status when they get no kernel.
    if (!start) {
        // There are three outcomes: an error, a result holding an empty socket when no host is
        // running, and a live connection.
        auto socket = host::connect_to_own_host(layout.root);
        if (!socket || !socket.value()) {
            status = fail(socket ? "the machine at " + layout.root.string() + " is not running" : socket.error());
            return std::nullopt;
        }
        return std::optional<host::RemoteKernel>(std::in_place, std::move(socket.value()));
    }
    auto connection = host::connect_or_start_host(layout.root);
    if (!connection) {
        status = fail(connection.error());
        return std::nullopt;
    }
    // What the host said while starting goes to stderr, which keeps stdout to the command's own
    // output.
    if (!connection.value().start_log.empty())
        std::cerr << connection.value().start_log << "\n";
    // The connection is built inside the optional and takes over the socket.
    return std::optional<host::RemoteKernel>(std::in_place, std::move(connection.value().socket));
}

// The owner's own connection to the running host, booting it when `start` is set: what the owner
// does at the machine, as plugging its disks, is done with an administrator's rights whatever
// the machine's user has.
std::optional<host::RemoteKernel> reach_as_owner(const host::MachineLayout &layout, bool start, int &status)
{
    // This first connection is dropped at once. It is made to boot the host when asked, or to
    // report that none is running, before the owner's connection is tried.
    if (!reach(layout, start, status))
        return std::nullopt;
    host::UniqueFd socket = host::connect_as_owner(layout.root);
    if (!socket) {
        status = fail("cannot reach the machine at " + layout.root.string() + " as its owner");
        return std::nullopt;
    }
    return std::optional<host::RemoteKernel>(std::in_place, std::move(socket));
}

int boot(const host::MachineLayout &layout)
{
    int status = exit_ok;
    // A host that already runs is simply connected to, so booting twice succeeds and prints the
    // pid again.
    if (!reach(layout, true, status))
        return status;
    // Read after reach has succeeded, when the host is up.
    std::ifstream pid(layout.pid_file());
    std::string number;
    pid >> number;
    std::cout << "running, kernel host pid " << number << "\n";
    return exit_ok;
}

int shutdown(const host::MachineLayout &layout)
{
    auto socket = host::connect_to_own_host(layout.root);
    if (!socket)
        return fail(socket.error());
    // A machine that is already off counts as success, so shutdown can be repeated.
    if (!socket.value()) {
        std::cout << "not running\n";
        return exit_ok;
    }
    host::RemoteKernel kernel(std::move(socket.value()));
    kernel.shutdown();
    // The host closes its connections only after its socket and pid file are gone.
    kernel.wait_for_disconnect();
    std::cout << "shut down\n";
    return exit_ok;
}

// What the disk class's refusal of an image means for the one who plugged it.
std::string plug_refusal(const fs::path &image, const host::DiskOptions &options, NTSTATUS status)
{
    std::error_code error;
    // Looked at before the status, because a folder or a device would otherwise be explained as
    // having a wrong size. The error_code overloads report trouble without throwing, and a path
    // that does not exist goes on to the status.
    if (fs::exists(image, error) && !fs::is_regular_file(image, error))
        return "not a file";
    switch (status) {
    case STATUS_INVALID_PARAMETER:
        return "--vendor, --product or --serial is longer or holds other characters than a disk takes (see --help)";
    case STATUS_UNRECOGNIZED_MEDIA:
        return options.floppy ? "not the size of a floppy (see --help)" : "not a whole number of 512-byte sectors";
    // For a floppy this status means that no drive is left; for a disk it keeps its general
    // wording.
    case STATUS_INSUFFICIENT_RESOURCES:
        return options.floppy ? "both floppy drives are taken" : words_of(status);
    default:
        return words_of(status);
    }
}

int plug(const host::MachineLayout &layout, const std::vector<std::string> &operands)
{
    std::optional<std::string> image;
    host::DiskOptions options;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        const std::string &operand = operands[i];
        // An option that takes a value is recognised only when another operand follows it.
        bool has_value = i + 1 < operands.size();
        if (operand == "--removable")
            options.removable = true;
        else if (operand == "--floppy")
            options.floppy = true;
        else if (operand == "--vendor" && has_value)
            options.vendor = operands[++i];
        else if (operand == "--product" && has_value)
            options.product = operands[++i];
        else if (operand == "--serial" && has_value)
            options.serial = operands[++i];
        else if (!image)
            image = operand;
        else
            return std::cerr << usage, exit_usage;
    }
    if (!image)
        return std::cerr << usage, exit_usage;
    int status = exit_ok;
    // The operands have been checked by now, so a faulty command line does not boot the machine.
    auto kernel = reach_as_owner(layout, true, status);
    if (!kernel)
        return status;
    std::error_code error;
    // A relative path has its meaning in this tool's working directory, and the host is another
    // process, so it is given the absolute path.
    fs::path path = fs::absolute(*image, error);
    auto number = kernel->attach_disk(path.string(), options);
    // The number comes from the host and is the one that `unplug` and `drives` use for this disk.
    if (!number)
        return fail("cannot plug " + path.string() + ": " + plug_refusal(path, options, number.error()));
    if (options.floppy)
        std::cout << "floppy " << number.value() << ": \\Device\\Floppy" << number.value() << "\n";
    else
        std::cout << "disk " << number.value() << ": \\Device\\Harddisk" << number.value() << "\n";
    return exit_ok;
}

int unplug(const host::MachineLayout &layout, const std::vector<std::string> &operands)
{
    if (operands.size() != 1)
        return std::cerr << usage, exit_usage;
    int status = exit_ok;
    // Does not boot the host: when none is running the command fails with that message.
    auto kernel = reach_as_owner(layout, false, status);
    if (!kernel)
        return status;
    const std::string &which = operands[0];
    // A bare number is the disk or floppy of that number, as `drives` lists them; hard disks
    // count from 1 and floppies from 0, so only disk 1 and floppy 1 can share one.
    bool by_number = !which.empty() && which.find_first_not_of("0123456789") == std::string::npos;
    std::error_code error;
    // Resolves links and dots so that different spellings of a path compare equal to the disk's
    // image path. The weak form also accepts a path whose last parts no longer exist, as when the
    // image was deleted while plugged in.
    fs::path wanted = by_number ? fs::path() : fs::weakly_canonical(which, error);
    std::vector<host::AttachedDisk> matching;
    // Numbers are compared as text, so 1 finds disk 1 but 01 does not.
    for (const host::AttachedDisk &disk : kernel->list_disks())
        if (by_number ? std::to_string(disk.number) == which : fs::path(disk.image_path) == wanted)
            matching.push_back(disk);
    if (matching.size() > 1)
        return fail("disk " + which + " and floppy " + which + " are both plugged in: name the image to unplug");
    if (matching.empty())
        return fail("no disk " + which + " is plugged in");
    ULONG number = matching.front().number;
    bool floppy = matching.front().floppy;
    // The number alone is ambiguous, since disk 1 and floppy 1 can both be there, so the kind goes
    // along with it.
    if (NTSTATUS status = kernel->detach_disk(number, floppy); !NT_SUCCESS(status))
        return fail("cannot unplug " + which + ": " + words_of(status));
    std::cout << "unplugged " << (floppy ? "floppy " : "disk ") << number << "\n";
    return exit_ok;
}

// The machine's configuration and its host, booted when need be, handed to `act` for its status.
template <typename Act>
int with_booted_machine(const host::MachineLayout &layout, Act act)
{
    // Loaded before the host is reached, so an unreadable configuration is reported without
    // booting anything.
    auto config = host::load_machine_config(layout.config());
    if (!config)
        return fail(config.error());
    int status = exit_ok;
    auto kernel = reach(layout, true, status);
    if (!kernel)
        return status;
    // The connection and the configuration live in this frame, and act gets references to them
    // that must not be kept after it returns.
    return act(*kernel, config.value());
}

int drives(const host::MachineLayout &layout)
{
    // Booting is part of this command, because the listing is put together with the running
    // kernel's help.
    return with_booted_machine(layout, [&](host::RemoteKernel &kernel, const host::MachineConfig &config) {
        std::cout << describe_drives(kernel, layout, config);
        return exit_ok;
    });
}

int list_windows(const host::MachineLayout &layout)
{
    int status = exit_ok;
    // Windows belong to a running session, so this fails on a machine that is off and does not
    // boot it for an empty list.
    auto kernel = reach(layout, false, status);
    if (!kernel)
        return status;
    auto windows = kernel->windows();
    if (!windows)
        return fail("cannot list the windows: error " + std::to_string(windows.error()));
    std::cout << describe_windows(windows.value());
    return exit_ok;
}

int tray(const host::MachineLayout &layout, const std::vector<std::string> &operands)
{
    int status = exit_ok;
    // As with the window list, a machine that is off is an error here and is not started.
    auto kernel = reach(layout, false, status);
    if (!kernel)
        return status;
    return run_tray_command(*kernel, operands);
}

int autorun(const host::MachineLayout &layout, const std::vector<std::string> &operands)
{
    // The file is read through the kernel, so the host is booted first; the operands are checked
    // inside run_autorun_command, after that.
    return with_booted_machine(layout, [&](host::RemoteKernel &kernel, const host::MachineConfig &config) {
        return run_autorun_command(kernel, layout, config, operands);
    });
}

int drive(const host::MachineLayout &layout, const std::vector<std::string> &operands)
{
    int status = exit_ok;
    auto kernel = reach(layout, false, status);
    if (!kernel)
        return status;
    // The operands still begin with the verb here, whereas tray and autorun receive theirs without
    // the leading word.
    return drive_window(*kernel, operands, std::cout, std::cerr);
}

// A refusal keeps the session: the command fails and names the windows that refused.
int log_off(const host::MachineLayout &layout)
{
    int status = exit_ok;
    auto kernel = reach(layout, false, status);
    if (!kernel)
        return status;
    // The call can fail as such, or succeed and return the windows that refused. Both end in exit
    // status 1, but the refusing windows are listed on stdout as a result.
    auto refused = kernel->log_off();
    if (!refused)
        return fail("cannot log off: error " + std::to_string(refused.error()));
    if (refused.value().empty()) {
        std::cout << "logged off\n";
        return exit_ok;
    }
    std::cout << "refused by\n" << describe_windows(refused.value());
    return exit_failed;
}

// What a log-on starts is started even where an earlier entry could not be.
int log_on(const host::MachineLayout &layout)
{
    return with_booted_machine(layout, [&](host::RemoteKernel &kernel, const host::MachineConfig &config) {
        // The boolean from run_logon becomes the exit status, and its messages go to the two
        // streams passed in.
        return run_logon(kernel, layout, config, std::cout, std::cerr) ? exit_ok : exit_failed;
    });
}

// A program on a stick or another volume of the running machine starts from a copy in memory.
int run_from_volume(const host::MachineLayout &layout, const host::MachineConfig &config, const std::string &module,
                    const std::vector<std::string> &arguments)
{
    int status = exit_ok;
    // The host is booted because the file can be read only through its kernel.
    auto kernel = reach(layout, true, status);
    if (!kernel)
        return status;
    // The copy is named after the last part of the path: E:\Tools\a.exe gives a.exe. Without a
    // backslash, npos + 1 wraps to 0 and the whole string is the name.
    auto image = host::load_image_into_memory(*kernel, u"\\??\\" + host::utf16_of(module),
                                              module.substr(module.find_last_of('\\') + 1));
    if (!image)
        return fail("cannot run " + module + ": " + unreachable(config, module) + " (" + words_of(image.error()) + ")");
    // Checked while a plain message is still possible; a Windows executable, for example, is no
    // ELF image and is turned away here.
    if (!host::holds_elf_image(image.value()))
        return fail("cannot run " + module +
                    ": not an executable of this machine (programs of this machine are Linux executables built for it)");
    // On success this process becomes the program and the next line is not reached, so arriving
    // there means the start failed and errno says why.
    replace_tool_with_image(layout, image.value(), {module, module, host::windows_command_line(module, arguments), arguments});
    return fail("cannot start " + module + ": " + std::strerror(errno));
}

int run(const host::MachineLayout &layout, const std::vector<std::string> &operands)
{
    if (operands.empty())
        return std::cerr << usage, exit_usage;
    auto config = host::load_machine_config(layout.config());
    if (!config)
        return fail(config.error());
    const std::string &module = operands[0];
    // Everything after the program belongs to it, including words that look like options of this
    // tool.
    std::vector<std::string> arguments(operands.begin() + 1, operands.end());
    auto program = host::linux_path_of(layout, config.value(), module);
    // A path such as E:\a.exe whose drive is not backed by a folder has no Linux path, and the
    // file has to come from the volume. A path without a drive letter, or one on a folder drive
    // that cannot be mapped, is refused below.
    if (!program && module.size() > 2 && module[1] == ':' && !host::on_folder_drive(config.value(), module))
        return run_from_volume(layout, config.value(), module, arguments);
    if (!program)
        return fail("cannot run " + module + ": " + unreachable(config.value(), module));
    // Asked before reach, so a file that cannot run is refused without booting the machine.
    if (std::string refusal = unrunnable(*program); !refusal.empty())
        return fail("cannot run " + module + ": " + refusal);
    int status = exit_ok;
    // Makes sure that the host is up before the program starts; the connection itself is not kept.
    if (!reach(layout, true, status))
        return status;
    // Like the image variant, this comes back only when the start failed. The program gets its
    // Windows path and command line beside the Linux path that is executed.
    replace_tool_with(layout, {*program, module, host::windows_command_line(module, arguments), arguments});
    return fail("cannot start " + program->string() + ": " + std::strerror(errno));
}

std::string export_refusal(DWORD error)
{
    // Words for the errors that a mistyped or forbidden key brings about; other codes are shown by
    // number.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "no such key";
    case ERROR_BADKEY:
        return "a key starts with HKLM, HKCU, HKCR or HKU (or their long names)";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    default:
        return "registry error " + std::to_string(error);
    }
}

// Through the host while it runs, so volatile keys show too; from the hive files otherwise.
int reg_export(const host::MachineLayout &layout, const std::vector<std::string> &operands)
{
    if (operands.empty() || operands[0] != "export" || operands.size() > 2)
        return std::cerr << usage, exit_usage;
    // An empty key stands for the default listing of HKLM and HKCU.
    std::string spec = operands.size() == 2 ? operands[1] : "";
    // Connects without going through reach, since a missing host is no error here but the sign to
    // read the hive files.
    host::UniqueFd socket = host::connect_to_host(layout.root);
    // One of these two is filled, and registry points into it, so both are declared out here to
    // outlive the branches and the export.
    std::optional<host::RemoteKernel> remote;
    std::optional<host::Registry> files;
    host::RegistryControl *registry = nullptr;
    if (socket) {
        registry = &remote.emplace(std::move(socket));
    } else {
        auto config = host::load_machine_config(layout.config());
        registry = &files.emplace(layout.registry(), config ? config.value().administrator : true);
        // Warnings go to stderr so that an export redirected to a file holds the listing alone.
        for (const std::string &warning : files->load_warnings())
            std::cerr << "machine: warning: " << warning << "\n";
    }
    auto listing = host::export_registry(*registry, spec);
    if (!listing)
        return fail("cannot export " + spec + ": " + export_refusal(listing.error()));
    std::cout << listing.value();
    return exit_ok;
}

} // namespace

int run_machine_command(const std::vector<std::string> &arguments)
{
    Invocation call;
    size_t i = 0;
    // Options count only before the command. The first word that is neither --machine with a value
    // nor a request for help ends the loop and is the command, so later options such as --vendor
    // reach the command's own parser. When --machine is repeated, the last one holds.
    for (; i < arguments.size(); ++i) {
        if (arguments[i] == "--machine" && i + 1 < arguments.size()) {
            call.machine = arguments[++i];
        } else if (arguments[i] == "--help" || arguments[i] == "-h") {
            std::cout << usage;
            return exit_ok;
        } else {
            break;
        }
    }
    if (i == arguments.size())
        return std::cerr << usage, exit_usage;
    call.command = arguments[i];
    call.operands.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
    // Handled before the check below, because it is the command that makes the configuration file
    // the others require.
    if (call.command == "create")
        return create(call);
    host::MachineLayout layout{host::locate_machine(call.machine)};
    if (!fs::exists(layout.config()))
        return fail("no machine at " + layout.root.string() + " (machine create makes one)");
    // Commands that take no operands are matched together with an empty list, so `boot now` fits
    // none of the cases and ends in the usage text.
    if (call.command == "boot" && call.operands.empty())
        return boot(layout);
    if (call.command == "shutdown" && call.operands.empty())
        return shutdown(layout);
    if (call.command == "plug")
        return plug(layout, call.operands);
    if (call.command == "unplug")
        return unplug(layout, call.operands);
    if (call.command == "drives" && call.operands.empty())
        return drives(layout);
    if (call.command == "run")
        return run(layout, call.operands);
    if (call.command == "reg")
        return reg_export(layout, call.operands);
    if (call.command == "logoff" && call.operands.empty())
        return log_off(layout);
    if (call.command == "logon" && call.operands.empty())
        return log_on(layout);
    // Compares the whole list, so a word after `windows` is not ignored but leads to the usage
    // text.
    if (call.command == "ui" && call.operands == std::vector<std::string>{"windows"})
        return list_windows(layout);
    // The word `tray` is taken off, so run_tray_command sees an empty list when the icons are to
    // be listed.
    if (call.command == "ui" && !call.operands.empty() && call.operands[0] == "tray")
        return tray(layout, {call.operands.begin() + 1, call.operands.end()});
    if (call.command == "ui" && !call.operands.empty() && call.operands[0] == "autorun")
        return autorun(layout, {call.operands.begin() + 1, call.operands.end()});
    if (call.command == "ui" && call.operands == std::vector<std::string>{"--help"})
        return std::cout << drive_usage, exit_ok;
    // Comes after the other ui words, and passes the verb on because drive_window needs it to know
    // what to do.
    if (call.command == "ui" && !call.operands.empty() && is_drive_verb(call.operands[0]))
        return drive(layout, call.operands);
    std::cerr << usage;
    return exit_usage;
}

} // namespace tools
