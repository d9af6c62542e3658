// The first sector of a mounted drive read on a machine, as a program there reads the volume,
// checked against the plain content the test containers carry:
//   korvana_read_mounted_sector MACHINE X:   prints "plain", "differs" or "error N"
#include "crypto/tests/program/SectorPattern.h"
#include "win32/KernelPort.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What the sector holds: device offset 0 is container sector 1.
const char *judge_first_sector(const std::string &drive)
{
    std::string device = "\\\\.\\";
    device += drive;
    HANDLE volume = CreateFileA(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (volume == INVALID_HANDLE_VALUE)
        return nullptr;
    uint8_t sector[512];
    DWORD done = 0;
    BOOL read = ReadFile(volume, sector, sizeof sector, &done, nullptr);
    CloseHandle(volume);
    if (!read || done != sizeof sector)
        return nullptr;
    uint8_t expected[512];
    SectorPattern(1, expected);
    return std::memcmp(sector, expected, sizeof sector) == 0 ? "plain" : "differs";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    const char *verdict = judge_first_sector(argv[2]);
    if (verdict != nullptr)
        std::printf("%s\n", verdict);
    else
        std::printf("error %lu\n", static_cast<unsigned long>(GetLastError()));
    win32::install_kernel_port(nullptr);
    return verdict != nullptr ? 0 : 1;
}
