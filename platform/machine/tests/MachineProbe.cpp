// A second program on a running machine, for the tests: it reaches the machine's kernel host
// through the user-mode calls and prints what it saw, one line.
//   machine_probe MACHINE transform VALUE TEXT   the KorvTest device's answer, or "error N"
//   machine_probe MACHINE open PATH              "opened" or "error N" (CreateFileA)
//   machine_probe MACHINE read-handle N          the status of a read on kernel handle N of the host
//   machine_probe MACHINE watch-drives -         "watching" once registered for device broadcasts,
//                                                then waits for its input to end
#include "KorvTestRecords.h"

#include "win32/KernelPort.h"
#include "win32/user32/DeviceChangeReceiver.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using machine::testing::TransformAnswer;
using machine::testing::TransformRequest;

constexpr int exit_usage = 2;
constexpr int exit_no_machine = 3;

int report_error()
{
    std::printf("error %lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
}

int transform(const char *value, const char *text)
{
    HANDLE device = CreateFileA("\\\\.\\KorvTest", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return report_error();
    TransformRequest request{sizeof request, static_cast<ULONG>(std::strtoul(value, nullptr, 10)), {}};
    std::strncpy(request.text, text, sizeof request.text - 1);
    TransformAnswer answer{};
    DWORD returned = 0;
    BOOL done = DeviceIoControl(device, machine::testing::korvtest_transform, &request, sizeof request, &answer,
                                sizeof answer, &returned, nullptr);
    CloseHandle(device);
    if (!done)
        return report_error();
    std::printf("%lu %lu %.*s\n", static_cast<unsigned long>(returned), static_cast<unsigned long>(answer.doubled),
                static_cast<int>(answer.text_length), answer.upper);
    return 0;
}

int open(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return report_error();
    CloseHandle(file);
    std::printf("opened\n");
    return 0;
}

int read_handle(win32::KernelPort &port, const char *number)
{
    std::byte buffer[16];
    auto read = port.kernel().read(std::strtoull(number, nullptr, 10), 0, buffer);
    std::printf("status 0x%08X\n", static_cast<unsigned>(read ? STATUS_SUCCESS : read.error()));
    return 0;
}

int watch_drives()
{
    auto receiver = win32::broadcast::DeviceChangeReceiver::listen([](WPARAM, const DEV_BROADCAST_VOLUME &) {});
    if (!receiver) {
        std::printf("error %lu\n", static_cast<unsigned long>(receiver.error()));
        return 1;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return exit_usage;
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return exit_no_machine;
    win32::install_kernel_port(port.value());
    std::string command = argv[2];
    int status = exit_usage;
    if (command == "transform" && argc == 5)
        status = transform(argv[3], argv[4]);
    else if (command == "open")
        status = open(argv[3]);
    else if (command == "read-handle")
        status = read_handle(*port.value(), argv[3]);
    else if (command == "watch-drives")
        status = watch_drives();
    std::fflush(stdout);
    win32::install_kernel_port(nullptr);
    return status;
}
