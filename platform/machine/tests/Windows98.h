// A machine made a Windows 98 one: its machine.conf says so, and every call of a program reads
// the version from there afresh, so a running machine turns into one at once.
#pragma once

#include "host/common/MachineConfig.h"

#include <gtest/gtest.h>

#include <fstream>

namespace machine::testing {

inline void set_windows_98(const host::MachineLayout &layout)
{
    auto config = host::load_machine_config(layout.config());
    ASSERT_TRUE(config.ok());
    config.value().family = "9x";
    config.value().major_version = 4;
    config.value().minor_version = 10;
    config.value().build_number = 1998;
    config.value().service_pack = "";
    std::ofstream(layout.config()) << host::format_machine_config(config.value());
}

} // namespace machine::testing
