// How a message reaches a window of this process: by a direct call on the window's own thread,
// through the window thread's queue from any other, with the sender serving what is sent to it
// while it waits, so two threads sending to each other never wait for each other.
#pragma once

#include <windows.h>

#include <functional>

namespace win32::ui {

// The answer of the window's procedure, or the Win32 error (ERROR_INVALID_WINDOW_HANDLE,
// ERROR_TIMEOUT) with `result` untouched. SMTO_BLOCK in `flags` keeps the sender from serving
// other messages while it waits; a timeout of INFINITE waits as long as it takes.
DWORD send_to_window(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout,
                     LRESULT &result);
// SendMessageA for the model's own notifications: 0 when the window is gone.
LRESULT send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message for the window's thread without waiting; the Win32 error or 0.
DWORD notify_window(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD post_to_window(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD kind);
// Runs `work` on the thread that owns `window`, at once when that is this thread; the work's
// answer, or 0 when the window or its thread is gone.
LRESULT on_window_thread(HWND window, const std::function<LRESULT()> &work);
// The calling thread owns the window (under the lock or not).
bool owned_by_this_thread(HWND window);

} // namespace win32::ui
