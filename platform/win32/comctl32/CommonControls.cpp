// The common controls are system classes from the start, so initialising them only checks
// what the program asks.
#include <commctrl.h>

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce)
{
    return picce != nullptr && picce->dwSize == sizeof(INITCOMMONCONTROLSEX);
}

void WINAPI InitCommonControls() {}
