#include <windows.h>

// The machine has no speaker: a beep is always played, silently.
BOOL WINAPI MessageBeep(UINT)
{
    return TRUE;
}
