// The registry of a running machine: one for every program, kept across a shutdown.
#include "TemporaryMachine.h"

#include "host/client/RemoteKernel.h"
#include "win32/KernelPort.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Each call makes its own connection to the machine under the same root, so two calls in one test
// stand for two programs. A failed connection is recorded as a test failure and gives null, so
// callers check the result before using it.
std::shared_ptr<win32::KernelPort> program(const host::testing::TemporaryMachine &machine)
{
    auto port = win32::connect_remote_port(machine.layout().root);
    EXPECT_TRUE(port.ok()) << port.error();
    return port ? port.value() : nullptr;
}

void shut_down(win32::KernelPort &port)
{
    // The cast is to a reference, so a port whose kernel is not a RemoteKernel throws
    // std::bad_cast here.
    auto &remote = dynamic_cast<host::RemoteKernel &>(port.kernel());
    remote.shutdown();
    // Waiting for the disconnect keeps a later check of the disk or a new connection from racing
    // with a machine that is still stopping.
    remote.wait_for_disconnect();
}

// The registry calls name no port, so a test installs the program's port first. A failed ASSERT
// leaves just this helper, and the calling test goes on.
void write_flag(const char *name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvana", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// The flag's value, or the error as a negative number.
long read_flag(const char *name)
{
    // The sign tells errors from flags: a missing key comes back as -2, which no test can mistake
    // for 0 or 1.
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvana", 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return -status;
    DWORD value = 0, size = sizeof(value);
    status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? static_cast<long>(value) : -status;
}

TEST(SharedRegistry, ProgramsSeeEachOthersWrites)
{
    host::testing::TemporaryMachine machine;
    auto first = program(machine);
    auto second = program(machine);
    ASSERT_TRUE(first && second);
    win32::install_kernel_port(first);
    // Written by the first and read by the second, then the other way round, so that sharing is
    // shown in both directions.
    write_flag("KVRuning", 1);
    win32::install_kernel_port(second);
    EXPECT_EQ(read_flag("KVRuning"), 1);
    write_flag("KVRuning", 0);
    win32::install_kernel_port(first);
    EXPECT_EQ(read_flag("KVRuning"), 0);

    // A key one program holds open is the same key the other deletes.
    HKEY held = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvana", 0, KEY_ALL_ACCESS, &held), ERROR_SUCCESS);
    win32::install_kernel_port(second);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Korvana"), ERROR_SUCCESS);
    win32::install_kernel_port(first);
    DWORD size = 0;
    // The held handle outlives the key: queries through it report the deletion, yet it still has
    // to be closed.
    EXPECT_EQ(RegQueryValueExA(held, "KVRuning", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(held), ERROR_SUCCESS);
    win32::install_kernel_port(nullptr);
    shut_down(*first);
}

TEST(SharedRegistry, WhatIsWrittenOutlastsAShutdown)
{
    host::testing::TemporaryMachine machine;
    {
        auto port = program(machine);
        ASSERT_TRUE(port);
        win32::install_kernel_port(port);
        // 257 is 0x101, so a value cut to its low byte on the way to disk would come back as 1.
        write_flag("AutoUnount1", 257);
        HKEY passing = nullptr;
        // A volatile key is the counterpart to the flag above, whose key is non-volatile: after
        // the restart this one must be gone.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Passing", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &passing, nullptr),
                  ERROR_SUCCESS);
        win32::install_kernel_port(nullptr);
        shut_down(*port);
    }
    EXPECT_TRUE(std::filesystem::exists(machine.layout().registry() / "HKCU.hive"));
    auto port = program(machine);
    ASSERT_TRUE(port);
    win32::install_kernel_port(port);
    EXPECT_EQ(read_flag("AutoUnount1"), 257);
    HKEY passing = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Passing", 0, KEY_READ, &passing), ERROR_FILE_NOT_FOUND);
    win32::install_kernel_port(nullptr);
    shut_down(*port);
}

} // namespace
