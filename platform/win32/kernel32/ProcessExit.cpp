// The end of the process as ExitProcess gives it: every thread stops where it is, and no global
// object of the program is destroyed; what the process wrote to its standard streams is still
// written out first.
#include <windows.h>

#include <unistd.h>

#include <cstdio>

void WINAPI ExitProcess(UINT uExitCode)
{
    std::fflush(nullptr);
    ::_exit(static_cast<int>(uExitCode));
}
