// GetClassNameA: the name the window's class was registered with, cut to the buffer.
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

using namespace win32::ui;

// Returns the number of characters copied without the terminator, or 0 with the last error set.
int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    if (lpClassName == nullptr || nMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held to the end, since the name below is a reference into the window's class.
    auto guard = lock_model();
    auto window = WindowModel::instance().find(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::string &name = window->window_class->name;
    // One byte is kept for the terminator: a six-letter name with nMaxCount 4 copies 3.
    std::size_t copied = std::min(name.size(), static_cast<std::size_t>(nMaxCount) - 1);
    std::memcpy(lpClassName, name.data(), copied);
    lpClassName[copied] = '\0';
    return static_cast<int>(copied);
}
