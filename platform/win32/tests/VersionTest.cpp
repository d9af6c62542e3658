// GetVersion packs the version of the machine the program runs on, whatever machine.conf says.
#include "TemporaryMachine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ProcessVersion, GetVersionPacksMajorMinorAndBuildOfTheMachine)
{
    struct Case {
        std::uint32_t major, minor, build;
        DWORD packed;
    } cases[] = {
        {5, 1, 2600, 0x0A280105},  // the default machine
        {6, 0, 6002, 0x17720006},
        {6, 1, 7601, 0x1DB10106},
        {10, 0, 19045, 0x4A65000A},
        // A build above 15 bits would reach the bit that marks the 9x family: it is cut.
        {6, 2, 0x9234, 0x12340206},
    };
    const char *before = std::getenv("KORVANA_MACHINE");
    std::string kept = before ? before : "";
    for (const Case &c : cases) {
        host::MachineConfig config;
        config.major_version = c.major;
        config.minor_version = c.minor;
        config.build_number = c.build;
        host::testing::TemporaryMachine machine(config);
        setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1);
        DWORD version = GetVersion();
        EXPECT_EQ(version, c.packed) << c.major << "." << c.minor << "." << c.build;
        EXPECT_EQ(version & 0x80000000u, 0u) << "the NT family";
        EXPECT_EQ(LOBYTE(version), c.major);
        EXPECT_EQ((version >> 8) & 0xFF, c.minor);
    }
    if (before)
        setenv("KORVANA_MACHINE", kept.c_str(), 1);
    else
        unsetenv("KORVANA_MACHINE");
}

} // namespace
