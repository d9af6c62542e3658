// The calls that look at the session's top-level windows whichever process owns them, asked of
// the window station through the process's connection to its machine.
#include "win32/KernelPort.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace win32;

host::RemoteWindowStation *station()
{
    auto port = kernel_port();
    return port ? port->windows() : nullptr;
}

BOOL fail_with(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

HWND window_of(std::uint64_t value)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

} // namespace

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    host::RemoteWindowStation *windows = station();
    if (!windows) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    host::WindowQuery query{lpClassName != nullptr, lpWindowName != nullptr, lpClassName ? lpClassName : "",
                            lpWindowName ? lpWindowName : ""};
    auto found = windows->find_window(query);
    if (!found) {
        SetLastError(found.error());
        return nullptr;
    }
    return window_of(found.value());
}

// The windows are listed before the first callback, so one that makes or destroys windows does
// not change which the enumeration visits.
BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (lpEnumFunc == nullptr)
        return fail_with(ERROR_INVALID_PARAMETER);
    host::RemoteWindowStation *windows = station();
    if (!windows)
        return TRUE;
    auto listed = windows->windows();
    if (!listed)
        return fail_with(listed.error());
    for (const host::StationWindow &window : listed.value())
        if (!lpEnumFunc(window_of(window.window), lParam))
            return FALSE;
    return TRUE;
}

UINT WINAPI RegisterWindowMessageA(LPCSTR lpString)
{
    if (lpString == nullptr || *lpString == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    host::RemoteWindowStation *windows = station();
    if (!windows) {
        SetLastError(ERROR_NOT_READY);
        return 0;
    }
    auto number = windows->register_message(lpString);
    if (!number) {
        SetLastError(number.error());
        return 0;
    }
    return number.value();
}
