/*
 * Does the jobs the controls share: having the peer show a change, telling the parent, and the
 * common part of the text and font messages. Notifications are sent, not posted, so the parent's
 * handler has finished before the call returns. It may have destroyed the control by then, so
 * callers must test the window before going on.
 */
#include "win32/user32/controls/Control.h"

#include "win32/user32/Backing.h"

#include <algorithm>
#include <cstring>

namespace win32::ui {

DWORD style_of(HWND control)
{
    return static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
}

void notify_parent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent == nullptr)
        return;
    auto id = static_cast<WORD>(GetDlgCtrlID(control));
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT notify_parent(HWND control, NMHDR &header, UINT code)
{
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header.code = code;
    return SendMessageA(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void show_changed(HWND control)
{
    if (IsWindow(control))
        backing().control_changed(control);
}

bool inside_client(HWND control, LPARAM point)
{
    RECT client{};
    GetClientRect(control, &client);
    int x = GET_X_LPARAM(point);
    int y = GET_Y_LPARAM(point);
    // The right and bottom edges lie outside: a client area 80 wide takes x from 0 to 79.
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

LRESULT copy_text(std::string_view text, WPARAM room, LPSTR buffer)
{
    if (room == 0 || buffer == nullptr)
        return 0;
    // `room` counts the terminator: with room for 4, "hello" is copied as "hel" and answers 3.
    std::size_t length = std::min<std::size_t>(text.size(), room - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<LRESULT>(length);
}

LRESULT set_font(HWND control, HFONT &kept, WPARAM font, LPARAM redraw)
{
    kept = reinterpret_cast<HFONT>(font);
    show_changed(control);
    if (LOWORD(redraw))
        InvalidateRect(control, nullptr, TRUE);
    return 0;
}

} // namespace win32::ui
