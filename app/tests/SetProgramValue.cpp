// A number value of the user's registry set on a machine before Korvana starts, for the
// end-to-end runs that start it in another mode:
//   korvana_set_value MACHINE KEY NAME NUMBER
#include "win32/KernelPort.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    HKEY key = nullptr;
    DWORD number = static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10));
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExA(key, argv[3], 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number);
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS)
        std::printf("error %ld %s\\%s\n", static_cast<long>(status), argv[2], argv[3]);
    win32::install_kernel_port(nullptr);
    return status == ERROR_SUCCESS ? 0 : 1;
}
