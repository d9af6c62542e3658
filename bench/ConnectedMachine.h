// A temporary machine whose kernel host this process is connected to as a program; the host is
// shut down when the machine goes. No port when the host did not start.
#pragma once

#include "TemporaryMachine.h"

#include "host/client/RemoteKernel.h"
#include "win32/KernelPort.h"

#include <cstdlib>
#include <memory>

namespace bench {

class ConnectedMachine {
public:
    ConnectedMachine()
    {
        // What this process keeps in its machine (a format's scratch image) goes into this one.
        setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1);
        auto connected = win32::connect_remote_port(machine.layout().root);
        if (connected)
            port = connected.value();
        win32::install_kernel_port(port);
    }
    ~ConnectedMachine()
    {
        win32::install_kernel_port(nullptr);
        unsetenv("KORVANA_MACHINE");
        if (port) {
            auto &remote = dynamic_cast<host::RemoteKernel &>(port->kernel());
            remote.shutdown();
            remote.wait_for_disconnect();
        }
    }
    ConnectedMachine(const ConnectedMachine &) = delete;
    ConnectedMachine &operator=(const ConnectedMachine &) = delete;

    host::testing::TemporaryMachine machine;
    std::shared_ptr<win32::KernelPort> port;
};

} // namespace bench
