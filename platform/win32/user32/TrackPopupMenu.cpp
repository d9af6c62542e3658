// TrackPopupMenu and its kin: a popup shown for a window of this thread, tracked in the menu
// loop until a person chooses or dismisses it.
#include "win32/user32/MenuLoop.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/Menus.h"

using namespace win32::ui;

namespace {

bool valid_owner(HWND window)
{
    if (IsWindow(window) && owned_by_this_thread(window))
        return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

} // namespace

// With TPM_RETURNCMD the command comes back and nothing is posted; without it the owner gets
// WM_COMMAND for a chosen item, as a menu bar's owner does.
BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm)
{
    if (!IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!valid_owner(hwnd))
        return FALSE;
    if (lptpm != nullptr && lptpm->cbSize != sizeof(TPMPARAMS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto chosen = track_popup(hMenu, uFlags, POINT{x, y}, hwnd);
    if (!chosen)
        return FALSE;
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(*chosen);
    if (*chosen != 0)
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(*chosen, 0), 0);
    return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT *)
{
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

// The loop ends at its next message; the one posted here makes sure there is one.
BOOL WINAPI EndMenu()
{
    if (end_menu_loop())
        PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    return TRUE;
}
