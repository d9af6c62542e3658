// A machine in a fresh temporary folder, removed with the fixture: machine.conf, C/ with its
// system folder, disks/ and run/.
#pragma once

#include "host/common/MachineConfig.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace host::testing {

class TemporaryMachine {
public:
    explicit TemporaryMachine(MachineConfig config = {}) : config_(std::move(config))
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvana-machine-XXXXXX").string();
        layout_.root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(layout_.system_drive() / "WINDOWS" / "system32");
        std::filesystem::create_directories(layout_.disks());
        std::filesystem::create_directories(layout_.run());
        std::ofstream(layout_.config()) << format_machine_config(config_);
    }
    ~TemporaryMachine()
    {
        // A test that failed half-way may leave the host it started running; it goes with the machine.
        std::ifstream pid_file(layout_.pid_file());
        pid_t host = 0;
        if (pid_file >> host && host > 0)
            ::kill(host, SIGTERM);
        std::error_code ignored;
        std::filesystem::remove_all(layout_.root, ignored);
    }
    TemporaryMachine(const TemporaryMachine &) = delete;
    TemporaryMachine &operator=(const TemporaryMachine &) = delete;

    // The machine's user is no administrator from the next start of its host on.
    void take_administrator_rights()
    {
        config_.administrator = false;
        std::ofstream(layout_.config()) << format_machine_config(config_);
    }

    const MachineLayout &layout() const { return layout_; }
    const MachineConfig &config() const { return config_; }
    std::filesystem::path c_drive(const std::string &relative = {}) const { return layout_.system_drive() / relative; }
    void write_file(const std::string &relative, const std::string &content) const
    {
        std::filesystem::create_directories((layout_.system_drive() / relative).parent_path());
        std::ofstream(layout_.system_drive() / relative, std::ios::binary) << content;
    }

private:
    MachineConfig config_;
    MachineLayout layout_;
};

} // namespace host::testing
