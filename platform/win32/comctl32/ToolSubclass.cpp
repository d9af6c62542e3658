#include "win32/comctl32/ToolSubclass.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace win32::ui {
namespace {

struct Listened {
    WNDPROC original = nullptr;
    std::vector<HWND> tips;
};

std::mutex lock;
std::map<HWND, Listened> listened; // guarded by lock

bool is_mouse(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// The window may already be gone, in which case there is nothing to put back.
void restore(HWND window, WNDPROC original)
{
    if (IsWindow(window))
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

LRESULT CALLBACK relaying_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Listened found;
    {
        std::lock_guard guard(lock);
        auto at = listened.find(window);
        if (at == listened.end())
            return DefWindowProcA(window, message, wParam, lParam);
        // Copied so that the lock is free before any message is sent: a tip or the original
        // procedure may call back into this file, and the mutex can't be taken twice by one
        // thread.
        found = at->second;
        if (message == WM_NCDESTROY)
            listened.erase(at);
    }
    if (is_mouse(message)) {
        MSG relayed{};
        relayed.hwnd = window;
        relayed.message = message;
        relayed.wParam = wParam;
        relayed.lParam = lParam;
        for (HWND tip : found.tips)
            if (IsWindow(tip))
                SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    // The entry is already erased, so the original procedure is put back before it receives the
    // window's last message.
    if (message == WM_NCDESTROY)
        restore(window, found.original);
    return CallWindowProcA(found.original, window, message, wParam, lParam);
}

} // namespace

void relay_mouse_of(HWND tool_window, HWND tip)
{
    if (!IsWindow(tool_window))
        return;
    std::lock_guard guard(lock);
    auto [at, fresh] = listened.try_emplace(tool_window);
    if (fresh)
        at->second.original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(tool_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(relaying_procedure)));
    if (std::find(at->second.tips.begin(), at->second.tips.end(), tip) == at->second.tips.end())
        at->second.tips.push_back(tip);
}

void stop_relaying(HWND tool_window, HWND tip)
{
    std::lock_guard guard(lock);
    auto at = listened.find(tool_window);
    if (at == listened.end())
        return;
    auto &tips = at->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    // The stand-in leaves only while it is still in front: when a program subclassed the
    // window after the tip, its procedure forwards to the stand-in, which must stay to forward
    // on to the original.
    if (!tips.empty() || !IsWindow(tool_window) ||
        GetWindowLongPtrA(tool_window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(relaying_procedure))
        return;
    restore(tool_window, at->second.original);
    listened.erase(at);
}

void stop_relaying_all(HWND tip)
{
    // The windows are collected first because stop_relaying takes the same lock and may erase
    // entries, which would upset a loop over the map.
    std::vector<HWND> windows;
    {
        std::lock_guard guard(lock);
        for (auto &[window, entry] : listened)
            if (std::find(entry.tips.begin(), entry.tips.end(), tip) != entry.tips.end())
                windows.push_back(window);
    }
    for (HWND window : windows)
        stop_relaying(window, tip);
}

} // namespace win32::ui
