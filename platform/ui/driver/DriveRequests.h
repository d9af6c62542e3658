// The driver as the station's tools reach it: `machine ui controls|click|type|key|choose|menu|
// snapshot` come to the process that owns the window, which performs them here, on the thread
// that hears the station, and answers in text.
#pragma once

#include "win32/user32/StationLink.h"

namespace ui::driver {

// Performs one request; what it answers (a window's controls) in `answer`, a Win32 error else.
DWORD perform(HWND window, const win32::ui::DriveCommand &command, DWORD timeout, std::string &answer);
// Makes this process's windows answer drive requests from then on.
void serve_drive_requests();

} // namespace ui::driver
