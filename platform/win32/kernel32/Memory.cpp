/*
 * Serves the Win32 heap calls from the C allocator and page locking from mlock and munlock.
 * Allocation and freeing both compare the caller's handle with the one process_heap gives, and go
 * no further when it differs. Failures are reported through SetLastError together with a null or
 * FALSE result.
 */
#include <windows.h>

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {

// The one heap of a process; its handle only has to be recognisable.
int process_heap_tag;

HANDLE process_heap()
{
    return &process_heap_tag;
}

} // namespace

HANDLE WINAPI GetProcessHeap()
{
    return process_heap();
}

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    if (hHeap != process_heap()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A request for zero bytes asks the allocator for one, so a null result means that memory ran
    // out and not that the size was zero.
    void *block = (dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(1, dwBytes ? dwBytes : 1)
                                                : std::malloc(dwBytes ? dwBytes : 1);
    if (block == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem)
{
    if (hHeap != process_heap()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A null block is accepted: free does nothing with it and the call still returns TRUE.
    std::free(lpMem);
    return TRUE;
}

// Locking keeps the pages of key material out of swap.
BOOL WINAPI VirtualLock(LPVOID lpAddress, SIZE_T dwSize)
{
    if (lpAddress == nullptr || dwSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (mlock(lpAddress, dwSize) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI VirtualUnlock(LPVOID lpAddress, SIZE_T dwSize)
{
    if (lpAddress == nullptr || dwSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (munlock(lpAddress, dwSize) != 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    return TRUE;
}
