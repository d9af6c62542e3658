// WM_PAINT for a common control that draws itself: the drawing between BeginPaint and EndPaint.
#pragma once

#include <windows.h>

namespace win32::ui {

template <class Draw>
LRESULT paint_control(HWND control, Draw draw)
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(control, &ps);
    if (dc)
        draw(dc);
    EndPaint(control, &ps);
    return 0;
}

} // namespace win32::ui
