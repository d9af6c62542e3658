// A machine in a temporary folder with its kernel in this process, installed as the port the
// calls use for as long as the fixture lives.
#pragma once

#include "FakeKernel.h"
#include "TemporaryMachine.h"

#include "win32/InProcessPort.h"

#include <gtest/gtest.h>

class OnAMachine : public ::testing::Test {
protected:
    explicit OnAMachine(bool administrator = true)
        : machine(config_for(administrator)), kernel(machine.layout(), machine.config())
    {
        win32::install_kernel_port(win32::make_in_process_port(kernel, administrator));
    }
    ~OnAMachine() override { win32::install_kernel_port(nullptr); }

    static host::MachineConfig config_for(bool administrator)
    {
        host::MachineConfig config;
        config.administrator = administrator;
        return config;
    }

    host::testing::TemporaryMachine machine;
    host::testing::FakeKernel kernel;
};
