// The windows of this process: their records, their tree and the one lock that guards both.
// Window procedures are never called with the lock held; a call that runs a procedure takes
// what it needs under the lock, lets go, and holds the window by a shared pointer so that a
// procedure destroying its own window frees nothing under itself.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32::ui {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int class_extra = 0;
    int window_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON small_icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCSTR menu_name = nullptr;
    ATOM atom = 0;
    int windows = 0; // guarded by the model's lock
};

enum class Life { creating, alive, destroying, gone };

// Every field is guarded by the model's lock.
struct Window {
    HWND handle = nullptr;
    DWORD thread_id = 0;
    std::shared_ptr<WindowClass> window_class;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    LONG_PTR id = 0;
    HMENU menu = nullptr; // a top-level window's menu bar
    LONG_PTR user_data = 0;
    HINSTANCE instance = nullptr;
    std::string text;
    HWND parent = nullptr; // the desktop for a top-level window
    HWND owner = nullptr;
    std::vector<HWND> children; // in z-order, the topmost first
    RECT rect{};                // in the parent's client coordinates
    RECT restored{};            // where a minimized or maximized window goes back to
    std::vector<BYTE> extra;
    bool needs_paint = false;
    bool needs_erase = false;
    RECT update{}; // client coordinates; meaningful while needs_paint
    Life life = Life::creating;
};

class WindowModel {
public:
    static WindowModel &instance();

    std::mutex &lock() { return lock_; }

    // With the lock held: the window of a handle of this process while it lives, else null.
    std::shared_ptr<Window> find(HWND handle) const;
    std::shared_ptr<Window> add(std::shared_ptr<Window> window);
    void remove(HWND handle);
    HWND desktop() const { return desktop_->handle; }
    Window &desktop_window() { return *desktop_; }
    std::vector<std::shared_ptr<Window>> windows_of_thread(DWORD thread_id) const;

    std::shared_ptr<WindowClass> find_class(const std::string &name) const;
    DWORD register_class(std::shared_ptr<WindowClass> window_class);
    DWORD unregister_class(const std::string &name);

    // Asked once: every handle check compares with it, and each asking is a system call.
    DWORD process_id() const { return process_id_; }

private:
    WindowModel();

    const DWORD process_id_ = GetCurrentProcessId();
    mutable std::mutex lock_;
    std::unordered_map<std::uint32_t, std::shared_ptr<Window>> windows_; // by serial number
    std::uint32_t next_serial_ = 1;
    std::vector<std::shared_ptr<WindowClass>> classes_;
    ATOM next_atom_ = 0xC000;
    std::shared_ptr<Window> desktop_;
};

using ModelLock = std::unique_lock<std::mutex>;
inline ModelLock lock_model()
{
    return ModelLock(WindowModel::instance().lock());
}

// Under the lock: the living window of a handle, or null with ERROR_INVALID_WINDOW_HANDLE set.
std::shared_ptr<Window> window_or_fail(HWND handle);
// Whether a handle names a window of another process.
bool is_foreign(HWND handle);
// Under the lock.
POINT client_origin_on_screen(const Window &window);
RECT client_rect_of(const Window &window);
RECT screen_rect_of(const Window &window);
// The window and every parent above it have WS_VISIBLE.
bool shown_with_parents(const Window &window);
// The window and every parent above it are enabled.
bool enabled_with_parents(const Window &window);
std::vector<HWND> &siblings_of(Window &window);
// Under the lock: moves the window among its siblings as SetWindowPos's hWndInsertAfter says
// (a window not yet among them joins them). Topmost windows stay above the others: a window
// asked above its band's edge stops at it. The sibling it now lies below, or null at the top.
HWND restack(Window &window, HWND insert_after);
// Under the lock: the window's parent for a child, else null.
HWND parent_of_child(const Window &window);

} // namespace win32::ui
