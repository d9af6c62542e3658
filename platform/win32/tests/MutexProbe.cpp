// A second program for the mutex tests: it creates a named mutex on the machine and says
// "created E" (E the last error CreateMutexA left), then does what each input line asks:
// "release" says "released E" (E zero when it was released), "close" closes the handle and says
// "closed". It ends when its input does, the mutex still held unless it was closed.
//   mutex_probe MACHINE NAME INITIAL_OWNER(0|1)
#include "win32/KernelPort.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    HANDLE mutex = CreateMutexA(nullptr, std::atoi(argv[3]) != 0, argv[2]);
    if (mutex == nullptr)
        return 4;
    say("created " + std::to_string(GetLastError()));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "release") {
            say("released " + std::to_string(ReleaseMutex(mutex) ? 0 : GetLastError()));
        } else if (line == "close") {
            CloseHandle(mutex);
            say("closed");
        }
    }
    win32::install_kernel_port(nullptr);
    return 0;
}
