// Keys and text, to the window a person's keyboard would give them to.
#include "ui/driver/Driver.h"

#include "win32/user32/Delivery.h"

namespace ui::driver {

// Keys go where the backing sends them: to the window with the keyboard focus, else the
// thread's active window, else the window named.
HWND Driver::key_target(HWND window) const
{
    if (HWND focused = focus(window))
        return focused;
    HWND active = reinterpret_cast<HWND>(
        win32::ui::on_window_thread(window, [] { return reinterpret_cast<LRESULT>(GetActiveWindow()); }));
    return active ? active : window;
}

// Each key waits for the one before it, as a person's next key comes after the program
// answered the last one: a key that opens a dialog sends the next one into it. A key that ends
// the window leaves the rest nowhere to go, and the act is done.
bool Driver::deliver_keys(HWND window, const std::vector<KeyEvent> &events) const
{
    for (const KeyEvent &event : events) {
        if (!deliver(key_target(window), event.message, event.wParam, event.lParam))
            return false;
        if (!IsWindow(window))
            return true;
    }
    return true;
}

bool Driver::type(HWND window, std::string_view text) const
{
    return IsWindow(window) && deliver_keys(window, key_events_of_text(text));
}

bool Driver::press(HWND window, std::string_view keys) const
{
    auto events = key_events_of_chords(keys);
    return events && IsWindow(window) && deliver_keys(window, *events);
}

} // namespace ui::driver
