// Drives a program's windows as a person at them would, for tests and for `machine ui`: finds
// windows and their controls, reads what they show, and acts through the model's input entry,
// the one the backing hands a person's mouse and keyboard to, so a subclassing procedure hears
// every click and key. It runs beside the program, on a thread other than the windows' own: each
// act hands input to the window's thread and waits until that thread has handled it all.
#pragma once

#include "ui/driver/ControlState.h"
#include "ui/driver/Keys.h"

#include "win32/Clock.h"
#include "win32/user32/MessageSink.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::driver {

// Which top-level window: every criterion given must match.
struct WindowQuery {
    std::optional<std::string> title;
    std::optional<std::string> class_name;
    std::optional<UINT> template_id; // the dialog resource it was made from
};

class Driver {
public:
    // How long, in real ms, an act waits for the program to handle it before it fails.
    explicit Driver(DWORD patience = default_patience) : patience_(patience) {}

    static constexpr DWORD default_patience = 5000;

    // The topmost window of this process that matches, waiting for one to appear; null when
    // none does in time.
    HWND window(const WindowQuery &query) const;
    // The control with the id among the window's descendants, null when there is none.
    HWND control(HWND window, int id) const;
    ControlState state(HWND control) const;
    // Every descendant control of the window, in the order of the window tree.
    std::vector<ControlState> controls(HWND window) const;
    // The control with the keyboard focus on the window's thread, else null.
    HWND focus(HWND window) const;

    // Each act is done once the window's thread has handled it, or once it ended the window;
    // false when the window was gone before it or the program did not get through it in time.
    bool click(HWND control) const;
    // At a point of the window's client area, to whatever window lies there.
    bool click_at(HWND window, POINT client) const;
    // A right-click at a point of the window's client area, to whatever window lies there.
    bool right_click_at(HWND window, POINT client) const;
    // The pointer moved to a point of the window's client area, without a click: what a
    // person's hovering shows (a toolbar's prompt, a hot item).
    bool point_at(HWND window, POINT client) const;
    // Typed into the control that has the focus on the window's thread.
    bool type(HWND window, std::string_view text) const;
    // Keys by name, one chord after another: "Tab", "Shift+Tab", "Enter", "Esc", "Alt+F",
    // "Down Down Space". False for a name it does not know, before pressing anything.
    bool press(HWND window, std::string_view keys) const;
    // Picks the item with this text in a list box or combo box as a person does: it clicks the
    // control and then the item in its list.
    bool choose(HWND control, std::string_view item) const;
    // Picks a menu item of the window's menu bar by the texts from the bar down, '/' between
    // them: "&File/E&xit". The texts match with or without their '&' and accelerator.
    bool pick_menu(HWND window, std::string_view path) const;
    // A right-click on the control, over the list view item with this text or, with no text, at
    // the control's centre: the way a person opens a context menu.
    bool right_click(HWND control, std::string_view item = {}) const;
    // Picks an item of the popup menu open on the window's thread (a context menu) by its text,
    // as `pick_menu` matches texts; false when no popup is open or it has no such item.
    bool pick_popup(HWND window, std::string_view text) const;

    // The next message boxes get these answers from the script, without showing (IDOK, IDYES...);
    // once they are used up a box shows as a dialog, under a backing, or takes its default.
    void answer_boxes(std::vector<int> answers) const;
    // Every message box shown or answered so far: text, caption and style.
    std::vector<win32::ui::ShownMessage> boxes() const;

    // Moves the test clock on by `milliseconds` in steps of `step`, letting the window's thread
    // handle what each step brings (timers fire once per step at most, as on Windows).
    bool run_time(win32::TestClock &clock, HWND window, DWORD milliseconds, DWORD step = 10) const;
    // Waits until the window's thread has handled what was handed to it, or the window is gone.
    bool settle(HWND window) const;
    // The window as a person sees it, as a PNG file; only under a backing that paints.
    bool snapshot(HWND window, const std::string &path) const;

private:
    bool deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;
    bool settle_on(DWORD thread, HWND window) const;
    void dismiss_menu(HWND window) const;
    bool deliver_keys(HWND target, const std::vector<KeyEvent> &events) const;
    HWND key_target(HWND window) const;
    bool choose_in_combo(HWND combo, int index) const;
    bool choose_in_list(HWND list, int index) const;

    DWORD patience_;
};

} // namespace ui::driver
