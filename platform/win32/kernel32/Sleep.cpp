// Sleep: the calling thread waits at least the given time of the process's clock.
#include "win32/Clock.h"

#include <windows.h>

void WINAPI Sleep(DWORD dwMilliseconds)
{
    win32::clock().sleep(dwMilliseconds);
}
