// korvana-install: lays Korvana onto a machine as its installer would on Windows. The programs,
// the runtime libraries, the driver, the container icon and the help pages go to C:\Program Files\Korvana, and
// HKCU\Software\Korvana gets InstallPath, the program's full path, which KorvanaStart reads and
// whose key Korvana expects before it starts. The files come from the build this tool belongs to.
#include "base/PrivateFiles.h"
#include "host/client/Launcher.h"
#include "host/client/RemoteKernel.h"
#include "host/common/MachineConfig.h"
#include "host/registry/Registry.h"

#include <winerror.h>
#include <winreg.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char *usage = "usage: korvana-install [--machine DIR]\n"
                              "  lays Korvana into C:\\Program Files\\Korvana of the machine and sets\n"
                              "  HKCU\\Software\\Korvana InstallPath; the machine is --machine DIR, else\n"
                              "  $KORVANA_MACHINE, else $XDG_DATA_HOME/korvana/machine.\n";

constexpr const char *program_folder = "C:\\Program Files\\Korvana";
constexpr const char *program_folder_on_drive = "Program Files/Korvana";
constexpr const char *korvana_key = "Software\\Korvana";
constexpr mode_t program_mode = 0700;

struct InstalledFile {
    std::string name;   // below the program folder, "Help\English\index.html"
    fs::path source;
    bool program;
};

std::vector<InstalledFile> installed_files()
{
    fs::path data = KORVANA_INSTALL_DATA;
    std::vector<InstalledFile> files;
    if (!std::string_view(KORVANA_PROGRAM).empty()) {
        files.push_back({"Korvana.exe", KORVANA_PROGRAM, true});
        // Japanese mode loads its resources from beside the program.
        files.push_back({"Nihres.dll", KORVANA_LANGUAGE_LIBRARY, false});
        // The wizard copies the runtime libraries from beside the program onto a drive it prepares.
        for (const char *library : {"MFC71.dll", "msvcr71.dll"})
            files.push_back({library, fs::path(KORVANA_RUNTIME_FOLDER) / library, false});
    }
    files.push_back({"KorvanaStart.exe", KORVANA_START_PROGRAM, true});
    // The driver client loads the driver from the program's own folder.
    files.push_back({"Korvdrv.sys", KORVANA_DRIVER, false});
    files.push_back({"Resource\\MountedKVFile.ico", data / "Resource" / "MountedKVFile.ico", false});
    files.push_back({"Help\\English\\index.html", data / "Help" / "English" / "index.html", false});
    files.push_back({"Help\\English\\usersguide.htm", data / "Help" / "English" / "usersguide.htm", false});
    return files;
}

int fail(const std::string &message)
{
    std::cerr << "korvana-install: " << message << "\n";
    return 1;
}

std::optional<std::string> contents_of(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

fs::path on_drive(const std::string &windows_name)
{
    std::string relative = windows_name;
    for (char &c : relative)
        if (c == '\\')
            c = '/';
    return relative;
}

// Why the file could not be laid; empty when it was.
std::string lay(const host::MachineLayout &layout, const InstalledFile &file)
{
    auto bytes = contents_of(file.source);
    if (!bytes)
        return "cannot read " + file.source.string();
    fs::path target = layout.system_drive() / program_folder_on_drive / on_drive(file.name);
    if (!platform::make_private_folders(target.parent_path()))
        return "cannot make " + target.parent_path().string() + ": " + std::strerror(errno);
    if (!platform::write_private_file(target, *bytes))
        return "cannot write " + target.string() + ": " + std::strerror(errno);
    if (file.program && ::chmod(target.c_str(), program_mode) != 0)
        return "cannot make " + target.string() + " executable: " + std::strerror(errno);
    return {};
}

// REG_SZ with its terminating NUL, as installers write it.
DWORD set_install_path(host::RegistryControl &registry, const std::string &path)
{
    auto key = registry.create_key(host::registry_root::current_user, korvana_key, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS);
    if (!key)
        return key.error();
    std::string data = path + '\0';
    DWORD set = registry.set_value(key.value().handle, "InstallPath", REG_SZ,
                                   std::as_bytes(std::span(data.data(), data.size())));
    registry.close_key(key.value().handle);
    return set;
}

// Through the host while the machine runs, so the running programs see the key at once; into
// the hive files otherwise.
DWORD write_registry(const host::MachineLayout &layout, const host::MachineConfig &config, const std::string &path)
{
    if (host::UniqueFd socket = host::connect_to_host(layout.root)) {
        host::RemoteKernel kernel(std::move(socket));
        return set_install_path(kernel, path);
    }
    host::Registry hives(layout.registry(), config.administrator);
    return set_install_path(hives, path);
}

int install(const host::MachineLayout &layout)
{
    auto config = host::load_machine_config(layout.config());
    if (!config)
        return fail("no machine at " + layout.root.string() + " (machine create makes one): " + config.error());
    for (const InstalledFile &file : installed_files()) {
        if (std::string refusal = lay(layout, file); !refusal.empty())
            return fail(refusal);
        std::cout << "installed " << program_folder << "\\" << file.name << "\n";
    }
    if (std::string_view(KORVANA_PROGRAM).empty())
        std::cerr << "korvana-install: this build has no Korvana.exe; the rest is installed\n";
    std::string install_path = std::string(program_folder) + "\\Korvana.exe";
    if (DWORD error = write_registry(layout, config.value(), install_path); error != ERROR_SUCCESS)
        return fail("cannot write HKCU\\" + std::string(korvana_key) + ": registry error " + std::to_string(error));
    std::cout << "set HKCU\\" << korvana_key << " InstallPath = " << install_path << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::optional<std::string> machine;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--machine" && i + 1 < argc)
            machine = argv[++i];
        else if (argument == "--help" || argument == "-h")
            return std::cout << usage, 0;
        else
            return std::cerr << usage, 2;
    }
    return install(host::MachineLayout{host::locate_machine(machine)});
}
