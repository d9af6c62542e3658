#include <windows.h>

// No window station runs in this process yet: its message queue is empty and the pointer
// rests at the origin of the screen.
DWORD WINAPI GetQueueStatus(UINT)
{
    return 0;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    *lpPoint = {0, 0};
    return TRUE;
}
