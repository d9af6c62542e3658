// Sleep: the calling thread waits at least the given time.
#include <windows.h>

#include <chrono>
#include <thread>

void WINAPI Sleep(DWORD dwMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
