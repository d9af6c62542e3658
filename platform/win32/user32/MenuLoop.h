// The menu loop: a thread's own GetMessage loop while a popup or its menu bar is tracked. It
// takes the keyboard, the menu backing's input and clicks for the menu and dispatches everything
// else, so timers, posts and painting go on while the menu is open.
#pragma once

#include <windows.h>

#include <optional>

namespace win32::ui {

// TrackPopupMenuEx's work: the chosen command, 0 when the menu was dismissed, none with
// ERROR_POPUP_ALREADY_ACTIVE when the thread is in a menu loop already.
std::optional<UINT> track_popup(HMENU menu, UINT flags, POINT at, HWND owner);
// The menu bar of `window` tracked from the keyboard (no popup open, its first item hot) or
// with the popup of the item at `position` open.
void track_menu_bar(HWND window, std::optional<UINT> position);
// The innermost popup open in the calling thread's menu loop; null when none is open.
HMENU tracked_popup();
// Ends the calling thread's menu loop, if any, as if dismissed.
bool end_menu_loop();

} // namespace win32::ui
