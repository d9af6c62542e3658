// A machine for the shell's tests: a fixed C:, a removable F: on a folder with the label
// KORVKEY, a removable E: with none and a CD on D:, its kernel in this process; this process is
// a program of it.
#pragma once

#include "FakeKernel.h"
#include "TemporaryMachine.h"

#include "win32/InProcessPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

class OnAMachineWithDrives : public ::testing::Test {
protected:
    OnAMachineWithDrives() : machine(drives_config()), kernel(machine.layout(), machine.config())
    {
        for (const host::DriveConfig &drive : machine.config().drives)
            std::filesystem::create_directories(machine.layout().root / drive.folder);
        setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1);
        win32::install_kernel_port(win32::make_in_process_port(kernel, true));
    }
    ~OnAMachineWithDrives() override
    {
        win32::install_kernel_port(nullptr);
        unsetenv("KORVANA_MACHINE");
    }

    static host::MachineConfig drives_config()
    {
        host::MachineConfig config;
        config.user_name = "Alice";
        config.drives.push_back({'F', "removable", "stick", "KORVKEY"});
        config.drives.push_back({'E', "removable", "usb"});
        config.drives.push_back({'D', "cdrom", "cd"});
        return config;
    }

    std::filesystem::path drive_folder(const std::string &folder) const { return machine.layout().root / folder; }

    host::testing::TemporaryMachine machine;
    host::testing::FakeKernel kernel;
};
