// The system's cursors and the one a thread shows. Programs here load no cursors of their own:
// they ask for the system's by number, and the backing shows the matching pointer.
#include "win32/user32/Backing.h"

#include <windows.h>

#include <array>
#include <utility>

using namespace win32::ui;

namespace {

struct SystemCursor {
    WORD id;
};

// Each cursor's handle is its entry's address: the same handle for every load, never freed.
constexpr std::array<SystemCursor, 8> system_cursors{{
    {32512}, // IDC_ARROW
    {32513}, // IDC_IBEAM
    {32514}, // IDC_WAIT
    {32515}, // IDC_CROSS
    {32646}, // IDC_SIZEALL
    {32648}, // IDC_NO
    {32649}, // IDC_HAND
    {32650}, // IDC_APPSTARTING
}};

HCURSOR handle_of(const SystemCursor &cursor)
{
    return reinterpret_cast<HCURSOR>(const_cast<SystemCursor *>(&cursor));
}

WORD id_of(HCURSOR cursor)
{
    for (const SystemCursor &known : system_cursors)
        if (handle_of(known) == cursor)
            return known.id;
    return 0;
}

// A thread shows the arrow until it sets another, as a window's class cursor would give it.
thread_local HCURSOR current = handle_of(system_cursors[0]);

} // namespace

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    auto number = reinterpret_cast<ULONG_PTR>(lpCursorName);
    if (hInstance == nullptr && number <= 0xFFFF)
        for (const SystemCursor &known : system_cursors)
            if (known.id == number)
                return handle_of(known);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor)
{
    WORD id = id_of(hCursor);
    if (hCursor != nullptr && id == 0) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return nullptr;
    }
    HCURSOR previous = std::exchange(current, hCursor);
    if (hCursor != previous)
        backing().cursor_changed(id);
    return previous;
}

HCURSOR WINAPI GetCursor()
{
    return current;
}
