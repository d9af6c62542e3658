// What the frame, its documents and bars share inside the framework.
#pragma once

#include <afxwin.h>

namespace mfc {

// The message to every window below `window`, children before grandchildren.
void send_to_descendants(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window class of frames and views, with the icon of that id if the resources have one.
const char *frame_or_view_class(UINT nIDIcon);

} // namespace mfc
