// A second program for the shell notification tests: it tells the machine's shell of each change
// its arguments name, one SHChangeNotify with a path each, in their order, and ends.
//   shell_notify_probe MACHINE EVENT PATH [EVENT PATH]...
#include "win32/KernelPort.h"

#include <shlobj.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 4 || argc % 2 != 0)
        return 2;
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    for (int i = 2; i + 1 < argc; i += 2)
        SHChangeNotify(std::strtol(argv[i], nullptr, 0), SHCNF_PATHA, argv[i + 1], nullptr);
    win32::install_kernel_port(nullptr);
    return 0;
}
