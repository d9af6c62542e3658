/*
 * Keeps a table from window handle to receiver and lets PostMessageA call the receiver directly,
 * on the posting thread. A handle without a receiver goes to the station link when its process id
 * is another process's, and otherwise fails with ERROR_INVALID_WINDOW_HANDLE.
 */
#include "win32/user32/PostedMessages.h"

#include "win32/user32/StationLink.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace win32::ui {
namespace {

struct Receivers {
    std::mutex lock;
    std::map<HWND, MessageReceiver> by_window;
};

Receivers &receivers()
{
    static Receivers table;
    return table;
}

} // namespace

void register_receiver(HWND window, MessageReceiver receiver)
{
    Receivers &table = receivers();
    std::lock_guard guard(table.lock);
    table.by_window[window] = std::move(receiver);
}

// A post that has already copied the receiver may still call it after this returns, so what the
// receiver captures must outlive such a call.
void unregister_receiver(HWND window)
{
    Receivers &table = receivers();
    std::lock_guard guard(table.lock);
    table.by_window.erase(window);
}

} // namespace win32::ui

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    win32::ui::MessageReceiver receiver;
    {
        win32::ui::Receivers &table = win32::ui::receivers();
        std::lock_guard guard(table.lock);
        auto found = table.by_window.find(hWnd);
        if (found != table.by_window.end())
            receiver = found->second;
    }
    if (!receiver) {
        // Another process's window is the window station's to reach.
        win32::ui::StationLink *link = win32::ui::station_link();
        // Null is ruled out first: its upper half reads as process 0, which would pass for another
        // process.
        bool foreign = hWnd != nullptr && win32::ui::process_of_window(hWnd) != GetCurrentProcessId();
        DWORD error = foreign && link ? link->post_remote(hWnd, Msg, wParam, lParam) : ERROR_INVALID_WINDOW_HANDLE;
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return FALSE;
        }
        return TRUE;
    }
    // Delivered outside the table's lock, so a receiver may post again or leave the table.
    receiver(hWnd, Msg, wParam, lParam);
    return TRUE;
}
