// Which WM_CTLCOLOR* message a standard control's parent gets as the control is painted. The
// peer sends it with the DC it paints through and shows the brush and the DC's colours the
// parent answers with: WM_CTLCOLORSTATIC for statics and for edits that are read-only or
// disabled, WM_CTLCOLOREDIT for other edits, WM_CTLCOLORBTN and WM_CTLCOLORLISTBOX likewise.
#pragma once

#include <windows.h>

namespace win32::ui {

// 0 for a window that is no standard control.
UINT color_message_of(HWND control);

} // namespace win32::ui
