// The calls that look at the session's top-level windows whichever process owns them. A window of
// this process is the window model's to answer (window_delivery()); another process's is asked
// of the window station, through the process's connection to its machine.
#include "win32/KernelPort.h"
#include "win32/user32/StationLink.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace win32;

bool is_own(HWND window)
{
    return ui::process_of_window(window) == GetCurrentProcessId();
}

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

DWORD text_of(HWND window, std::string &title)
{
    if (window == nullptr)
        return ERROR_INVALID_WINDOW_HANDLE;
    if (is_own(window)) {
        ui::WindowDelivery *delivery = ui::window_delivery();
        return delivery ? delivery->text_of(window, title) : ERROR_INVALID_WINDOW_HANDLE;
    }
    ui::StationLink *link = ui::station_link();
    return link ? link->text_of_remote(window, title) : ERROR_INVALID_WINDOW_HANDLE;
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

BOOL WINAPI IsWindow(HWND hWnd)
{
    std::string ignored;
    return text_of(hWnd, ignored) == ERROR_SUCCESS ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    std::string title;
    if (DWORD error = text_of(hWnd, title); error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    std::size_t copied = std::min(title.size(), static_cast<std::size_t>(nMaxCount - 1));
    std::memcpy(lpString, title.data(), copied);
    lpString[copied] = '\0';
    return static_cast<int>(copied);
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    BOOL was_visible = FALSE;
    DWORD error = ERROR_INVALID_WINDOW_HANDLE;
    if (hWnd != nullptr && is_own(hWnd)) {
        if (ui::WindowDelivery *delivery = ui::window_delivery())
            error = delivery->show(hWnd, nCmdShow, was_visible);
    } else if (ui::StationLink *link = ui::station_link(); link && hWnd != nullptr) {
        error = link->show_remote(hWnd, nCmdShow, was_visible);
    }
    if (error != ERROR_SUCCESS)
        return fail_with(error);
    return was_visible;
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
