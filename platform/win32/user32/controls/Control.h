// What every standard control does alike: tell its parent, tell the backing, read its style.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win32::ui {

DWORD style_of(HWND control);
// WM_COMMAND to the parent with the control's id and the notification code.
void notify_parent(HWND control, WORD code);
// WM_NOTIFY to the parent: the header filled in with the control, its id and `code`; the
// parent's answer.
LRESULT notify_parent(HWND control, NMHDR &header, UINT code);
// The peer shows the control's state again; nothing once the control is gone.
void show_changed(HWND control);
// A mouse message's point lies in the control's client area.
bool inside_client(HWND control, LPARAM point);
// WM_GETTEXT's contract over a control's own text: the length copied, always terminated.
LRESULT copy_text(std::string_view text, WPARAM room, LPSTR buffer);
// WM_SETFONT: the control keeps the font it draws its text with (null: the system font) and
// its peer shows it; WM_GETFONT answers `kept`.
LRESULT set_font(HWND control, HFONT &kept, WPARAM font, LPARAM redraw);

} // namespace win32::ui
