// What the window model tells the layer that paints windows and hears input, and what that
// layer gives back. The model owns every window's state; the backing only mirrors it. Every
// call below is made outside every lock of the model, so a backing may call back into user32
// from any of them, and on the thread that owns the window named, but for repaint_requested
// and what SetParent and SetWindowLongPtrA change, which come from whichever thread called.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace win32::ui {

// What a peer needs to stand for a window when it is made.
struct BackedWindow {
    HWND window = nullptr;
    HWND parent = nullptr; // the parent of a child window, else null
    HWND owner = nullptr;  // the owner of a top-level window: its transient parent
    std::string class_name;
    std::string title;
    DWORD style = 0;
    DWORD ex_style = 0;
    RECT screen_rect{};
};

// How a thread with windows waits for its next message. The model looks at its queue first and
// only then waits here; a wake-up that comes between the two is kept, so no post is missed.
class EventWait {
public:
    virtual ~EventWait() = default;

    // Blocks until wake_up is called, an event of the backing's own arrives, or `milliseconds`
    // pass (INFINITE: no limit). Called only by the thread the wait was made for.
    virtual void wait_for_events(DWORD milliseconds) = 0;
    // From any thread: ends the current or the next wait_for_events.
    virtual void wake_up() = 0;
    // Lets the backing do what is due (input, painting) without waiting. The model calls it at
    // least every few milliseconds even while its queue never empties.
    virtual void run_pending() = 0;
};

class Backing {
public:
    virtual ~Backing() = default;

    virtual void window_created(const BackedWindow &window) = 0;
    // The handle is already invalid in the model; the peer may go later.
    virtual void window_destroyed(HWND window) = 0;
    virtual void window_moved(HWND window, const RECT &screen_rect) = 0;
    // SetParent: now a child of `parent`, or top-level when it is null.
    virtual void window_reparented(HWND window, HWND parent) = 0;
    virtual void window_shown(HWND window, bool visible) = 0;
    virtual void window_enabled(HWND window, bool enabled) = 0;
    virtual void window_retitled(HWND window, const std::string &title) = 0;
    // The window now lies directly below `above` among its siblings (null: on top of them).
    virtual void window_z_ordered(HWND window, HWND above) = 0;
    // The window that has the keyboard focus of its thread now (null: none).
    virtual void window_focused(HWND window) = 0;
    // A standard control's state (text, check, items, selection, position, range) changed: its
    // peer reads what it shows again through the control's own messages, on the window's thread.
    virtual void control_changed(HWND window) = 0;
    // Part of a window's client area needs painting; the model sends WM_PAINT for it itself.
    virtual void repaint_requested(HWND window, const RECT &client_rect) = 0;
    // The device context WM_PAINT draws into, and its release. A backing with nothing to draw
    // on may give any non-null handle.
    virtual HDC begin_paint(HWND window, const RECT &client_rect) = 0;
    virtual void end_paint(HWND window, HDC dc) = 0;
    // UpdateWindow on a shown window: its top-level window is on the screen before this returns,
    // with everything of it the backing had still to paint, as the thread may block right after
    // without a message loop. The wait is bounded; it serves no input and nothing of the model's
    // queues. A backing with no screen may leave it.
    virtual void put_on_screen(HWND window) {}

    // The wait for a thread that calls GetMessageA: made once per thread, on that thread.
    virtual std::unique_ptr<EventWait> event_wait_for_this_thread() = 0;
    // SetCursor: the thread now shows the system cursor of this IDC_* number (0: none). A
    // backing that shows no pointer of its own may leave it.
    virtual void cursor_changed(WORD system_cursor) {}
};

// A wait on a condition variable, woken only by wake_up: for threads a backing has no events for.
std::unique_ptr<EventWait> make_condition_wait();

// The backing in force: the null backing unless one was installed (null: back to it). Install
// it before the first window is made.
Backing &backing();
void set_backing(Backing *backing);
// Whether a backing other than the null one is in force.
bool backing_installed();

// Input from the backing: the message goes to the queue of the window's thread as a person's
// mouse or keyboard would put it there, and counts as the last input (GetLastInputInfo).
// FALSE with ERROR_INVALID_WINDOW_HANDLE when the window is gone.
BOOL deliver_input(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32::ui
