#include "win32/user32/PostedMessages.h"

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
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Delivered outside the table's lock, so a receiver may post again or leave the table.
    receiver(hWnd, Msg, wParam, lParam);
    return TRUE;
}
