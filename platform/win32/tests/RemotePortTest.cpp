/*
 * Reaches a machine's kernel through a host process and checks how that process starts, is shared
 * and ends. connect_remote_port takes the machine's root folder and gives a port, and Win32 calls
 * such as CreateFileA go through the port last given to install_kernel_port. A test that installs
 * a port therefore puts nullptr back before it ends. The pid file and the socket in the machine's
 * layout show from outside whether a host is there and whether it is still the same one.
 */
#include "TemporaryMachine.h"

#include "host/client/Launcher.h"
#include "host/client/RemoteKernel.h"
#include "win32/KernelPort.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <thread>

namespace {

// Reads the first word of the pid file. A missing file gives an empty string, because a failed
// extraction leaves the string empty.
std::string host_pid(const host::MachineLayout &layout)
{
    std::ifstream in(layout.pid_file());
    std::string pid;
    in >> pid;
    return pid;
}

// The cast to a reference throws std::bad_cast when the port's kernel is not a remote one. Waiting
// for the disconnect lets a caller look for leftover files afterwards without racing the host's
// exit.
void shut_down(win32::KernelPort &port)
{
    auto &remote = dynamic_cast<host::RemoteKernel &>(port.kernel());
    remote.shutdown();
    remote.wait_for_disconnect();
}

TEST(RemotePort, TheFirstProgramThatNeedsTheMachineStartsIt)
{
    host::testing::TemporaryMachine machine;
    ASSERT_FALSE(std::filesystem::exists(machine.layout().socket()));
    auto port = win32::connect_remote_port(machine.layout().root);
    ASSERT_TRUE(port.ok()) << port.error();
    std::string pid = host_pid(machine.layout());
    EXPECT_FALSE(pid.empty());

    win32::install_kernel_port(port.value());
    HANDLE file = CreateFileA("C:\\remote.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "over the socket", 15, &written, nullptr));
    EXPECT_TRUE(CloseHandle(file));
    win32::install_kernel_port(nullptr);
    // The size is read from the host's own file system, past the port, so the 15 bytes must have
    // reached the machine's folder.
    EXPECT_EQ(std::filesystem::file_size(machine.c_drive("remote.txt")), 15u);

    // A second program finds the host running and starts none.
    auto second = win32::connect_remote_port(machine.layout().root);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(host_pid(machine.layout()), pid);

    shut_down(*port.value());
    EXPECT_FALSE(std::filesystem::exists(machine.layout().socket()));
    EXPECT_FALSE(std::filesystem::exists(machine.layout().pid_file()));
}

TEST(RemotePort, ProgramsStartingTogetherShareOneHost)
{
    host::testing::TemporaryMachine machine;
    constexpr int programs = 6;
    std::vector<std::shared_ptr<win32::KernelPort>> ports(programs);
    std::vector<std::thread> starters;
    for (int i = 0; i < programs; ++i)
        starters.emplace_back([&, i] {
            auto port = win32::connect_remote_port(machine.layout().root);
            // Each thread writes its own slot, so no lock is needed. A failed connection leaves
            // the slot null, which is asserted after the join.
            if (port)
                ports[i] = port.value();
        });
    for (auto &starter : starters)
        starter.join();
    for (const auto &port : ports) {
        ASSERT_TRUE(port);
        ASSERT_EQ(port->kernel().define_dos_device(u"seen", u"\\Device\\Null"), STATUS_SUCCESS);
    }
    // Every definition went to the same namespace.
    auto targets = ports[0]->kernel().query_dos_device(u"seen");
    ASSERT_TRUE(targets.ok());
    // Six ports each added one target to the same name, so one shared host lists six; a second
    // host would leave this list shorter.
    EXPECT_EQ(targets.value().size(), static_cast<size_t>(programs));
    shut_down(*ports[0]);
}

TEST(RemotePort, CallsFailOnceTheHostIsGone)
{
    host::testing::TemporaryMachine machine;
    machine.write_file("data.bin", "0123456789");
    auto port = win32::connect_remote_port(machine.layout().root);
    ASSERT_TRUE(port.ok()) << port.error();
    win32::install_kernel_port(port.value());
    HANDLE file = CreateFileA("C:\\data.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);

    // A second connection tells when the host is gone: its end closes when the process ends.
    host::RemoteKernel witness(host::connect_to_host(machine.layout().root));
    pid_t host = std::stoi(host_pid(machine.layout()));
    // SIGKILL cannot be handled, so the host gets no chance to say goodbye to its clients.
    ASSERT_EQ(::kill(host, SIGKILL), 0);
    witness.wait_for_disconnect();

    char buffer[10];
    // Starts at 77 so that the zero expected below must have been written by ReadFile.
    DWORD done = 77;
    EXPECT_FALSE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_EQ(GetLogicalDrives(), 0u);
    CloseHandle(file);
    win32::install_kernel_port(nullptr);
}

TEST(RemotePort, AFolderWithoutAMachineIsNoMachine)
{
    auto port = win32::connect_remote_port(std::filesystem::temp_directory_path() / "korvana-no-machine-here");
    ASSERT_FALSE(port.ok());
    EXPECT_NE(port.error().find("no machine"), std::string::npos);
}

} // namespace
