// Where posted messages go until the window model runs: a test stands a receiver in for the
// window of a handle, and PostMessageA hands that receiver each message posted to it.
#pragma once

#include <windef.h>

#include <functional>

namespace win32::ui {

using MessageReceiver = std::function<void(HWND window, UINT message, WPARAM wparam, LPARAM lparam)>;

// The receiver gets every message posted to `window` from then on, on the poster's thread.
void register_receiver(HWND window, MessageReceiver receiver);
void unregister_receiver(HWND window);

} // namespace win32::ui
