// A machine's folder and its machine.conf.
#pragma once

#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct DriveConfig {
    char letter = 'C';
    std::string type = "fixed"; // fixed, removable, cdrom, remote, ramdisk
    std::string folder;         // relative to the machine: the Linux folder the drive shows
    std::string label{};        // the volume label the drive's folder answers with
};

struct DiskConfig {
    std::string image; // relative to the machine, or absolute
    bool removable = false;
    // What the disk reports itself as; empty ones take the disk class's own.
    std::string vendor{};
    std::string product{};
    std::string serial{};
};

struct MachineConfig {
    std::uint32_t major_version = 5;
    std::uint32_t minor_version = 1;
    std::uint32_t build_number = 2600;
    std::string service_pack = "Service Pack 2";
    // The family the version belongs to: "nt", or "9x" for Windows 95, 98 and Me, whose programs
    // see the VWIN32 device and GetVersion's high bit.
    std::string family = "nt";
    std::uint32_t ansi_code_page = 65001;
    std::string user_name = "User";
    bool administrator = true;
    std::string provider_name = "Strong Cryptographic Provider";
    std::uint32_t provider_type = 1;
    std::string provider_strength = "strong"; // strong (128-bit RC2 keys) or base (40-bit)
    // The Linux program given a document's Linux path when a program of the machine opens it.
    std::string document_opener = "xdg-open";
    std::vector<DriveConfig> drives{{'C', "fixed", "C"}};
    std::vector<DiskConfig> disks;
};

platform::Result<MachineConfig, std::string> parse_machine_config(const std::string &text);
std::string format_machine_config(const MachineConfig &config);
// The machine.conf in `file`; C:, the system drive, is there even when the file names no drive.
platform::Result<MachineConfig, std::string> load_machine_config(const std::filesystem::path &file);

// Where the parts of a machine live inside its folder.
struct MachineLayout {
    std::filesystem::path root;

    std::filesystem::path config() const { return root / "machine.conf"; }
    std::filesystem::path run() const { return root / "run"; }
    std::filesystem::path socket() const { return run() / "kernel.sock"; }
    // The machine owner's own way in (server/Server.h), for what is done at the machine rather than in it.
    std::filesystem::path owner_socket() const { return run() / "owner.sock"; }
    std::filesystem::path pid_file() const { return run() / "kernel.pid"; }
    std::filesystem::path host_lock() const { return run() / "kernel.lock"; }
    std::filesystem::path start_lock() const { return run() / "start.lock"; }
    std::filesystem::path log() const { return run() / "kernel.log"; }
    std::filesystem::path scratch() const { return root / "tmp"; }
    std::filesystem::path disks() const { return root / "disks"; }
    std::filesystem::path registry() const { return root / "registry"; }
    std::filesystem::path system_drive() const { return root / "C"; }
};

// The machine a program works on: `--machine DIR` when given, else $KORVANA_MACHINE, else
// $XDG_DATA_HOME/korvana/machine, with XDG's default of ~/.local/share.
std::filesystem::path locate_machine(const std::optional<std::string> &option);

} // namespace host
