// What an installer leaves in the user's registry before Korvana first starts, for the
// end-to-end runs on a machine:
//   korvana_install_keys MACHINE KEY...      creates each HKCU key
#include "win32/KernelPort.h"

#include <windows.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    int status = 0;
    for (int index = 2; index < argc; ++index) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[index], 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) != ERROR_SUCCESS) {
            std::printf("error %lu %s\n", static_cast<unsigned long>(GetLastError()), argv[index]);
            status = 1;
            continue;
        }
        RegCloseKey(key);
    }
    win32::install_kernel_port(nullptr);
    return status;
}
