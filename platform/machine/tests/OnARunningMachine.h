// A machine in a temporary folder with its kernel host running, reached through the user-mode
// calls of this process; and second programs on the same machine.
#pragma once

#include "Subprocess.h"
#include "TemporaryMachine.h"

#include "host/client/Launcher.h"
#include "host/client/RemoteKernel.h"
#include "win32/KernelPort.h"

#include <winternl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace machine::testing {

class OnARunningMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This process is a program of the machine: what it keeps in its machine (a format's
        // scratch image) goes into this one, not into the user's own.
        setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1);
        auto connected = win32::connect_remote_port(machine.layout().root);
        ASSERT_TRUE(connected.ok()) << connected.error();
        port = connected.value();
        win32::install_kernel_port(port);
    }
    void TearDown() override
    {
        win32::install_kernel_port(nullptr);
        unsetenv("KORVANA_MACHINE");
        if (!port)
            return;
        auto &remote = dynamic_cast<host::RemoteKernel &>(port->kernel());
        remote.shutdown();
        remote.wait_for_disconnect();
    }

    host::KernelServices &kernel() { return port->kernel(); }
    // The machine's owner at the machine, who plugs its disks: a connection of its own, with an
    // administrator's rights whatever the machine's user has.
    host::KernelServices &owner()
    {
        if (!owner_connection)
            owner_connection.emplace(host::connect_as_owner(machine.layout().root));
        return *owner_connection;
    }

    // What the probe, run as another program on this machine, printed.
    std::string probe(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_PROBE, machine.layout().root.string()});
        host::testing::Subprocess program(std::move(arguments));
        std::string line = program.read_line();
        program.wait();
        return line;
    }

    host::testing::TemporaryMachine machine;
    std::shared_ptr<win32::KernelPort> port;
    std::optional<host::RemoteKernel> owner_connection;
};

} // namespace machine::testing
