// The update regions of windows and the WM_PAINT a queue makes of them.
#pragma once

#include "win32/user32/ThreadQueue.h"

#include <windows.h>

#include <optional>

namespace win32::ui {

// A WM_PAINT for a shown window of the thread that needs painting, the earliest made first
// (so a parent paints before its children); it stays until the window is validated.
std::optional<MSG> paint_message_for(DWORD thread_id, const MessageFilter &filter);
bool thread_needs_paint(DWORD thread_id);

} // namespace win32::ui
