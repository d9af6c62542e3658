#include "ui/driver/Driver.h"

#include "win32/user32/Backing.h"
#include "win32/user32/Delivery.h"
#include "win32/user32/Dialogs.h"
#include "win32/user32/MenuBacking.h"
#include "win32/user32/StationLink.h"
#include "win32/user32/ThreadQueue.h"
#include "win32/user32/WindowSnapshot.h"
#include "win32/user32/controls/ComboBox.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace ui::driver {
namespace {

// CBS_SIMPLE, CBS_DROPDOWN and CBS_DROPDOWNLIST share the low two bits.
constexpr LONG combo_kind_mask = 0x3;

// How often a wait for a window to appear looks again, in real time.
constexpr auto window_poll = std::chrono::milliseconds(5);

// How often a wait for the program looks whether the window is still there, in real ms.
constexpr DWORD gone_check_interval = 20;

bool matches(const win32::ui::TopLevelWindow &window, const WindowQuery &query)
{
    if (query.title && window.title != *query.title)
        return false;
    if (query.class_name && window.class_name != *query.class_name)
        return false;
    return !query.template_id || win32::ui::dialog_template_id(window.window) == *query.template_id;
}

HWND find_now(const WindowQuery &query)
{
    win32::ui::WindowDelivery *delivery = win32::ui::window_delivery();
    if (!delivery)
        return nullptr;
    for (const win32::ui::TopLevelWindow &window : delivery->top_level_windows())
        if (matches(window, query))
            return window.window;
    return nullptr;
}

void add_descendants(HWND parent, std::vector<HWND> &found)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        found.push_back(child);
        add_descendants(child, found);
    }
}

std::vector<HWND> descendants(HWND window)
{
    std::vector<HWND> found;
    add_descendants(window, found);
    return found;
}

LPARAM point_param(POINT at)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(at.x)), static_cast<WORD>(static_cast<SHORT>(at.y)));
}

POINT centre_of(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
}

// A group box and a plain label answer the hit test so that the pointer reaches what lies below.
bool lets_pointer_through(HWND window, POINT screen)
{
    return SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT;
}

// The deepest visible, enabled window under a point of `window`'s client area, and the point in
// its client area: where the backing would hand a person's click.
std::pair<HWND, POINT> target_at(HWND window, POINT client)
{
    POINT screen = client;
    ClientToScreen(window, &screen);
    HWND target = window;
    for (;;) {
        HWND child = nullptr;
        for (HWND each = GetWindow(target, GW_CHILD); each; each = GetWindow(each, GW_HWNDNEXT)) {
            RECT rect{};
            GetWindowRect(each, &rect);
            bool inside = screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom;
            if (IsWindowVisible(each) && IsWindowEnabled(each) && inside && !lets_pointer_through(each, screen)) {
                child = each;
                break;
            }
        }
        if (!child)
            break;
        target = child;
    }
    POINT at = screen;
    ScreenToClient(target, &at);
    return {target, at};
}

bool is_class(HWND window, const char *name)
{
    char found[64] = {};
    GetClassNameA(window, found, sizeof found);
    return ::strcasecmp(found, name) == 0;
}

// "&File\tAlt+F" reads as "File": the text a person sees without its mnemonic mark and
// accelerator.
std::string plain_text(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

std::optional<UINT> item_position(HMENU menu, std::string_view text)
{
    int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        char found[256] = {};
        GetMenuStringA(menu, static_cast<UINT>(position), found, sizeof found, MF_BYPOSITION);
        if (std::string_view(found) == text || plain_text(found) == plain_text(text))
            return static_cast<UINT>(position);
    }
    return std::nullopt;
}

std::vector<std::string_view> path_parts(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

} // namespace

HWND Driver::window(const WindowQuery &query) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_);
    for (;;) {
        if (HWND found = find_now(query))
            return found;
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(window_poll);
    }
}

HWND Driver::control(HWND window, int id) const
{
    for (HWND child : descendants(window))
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

HWND Driver::focus(HWND window) const
{
    return reinterpret_cast<HWND>(
        win32::ui::on_window_thread(window, [] { return reinterpret_cast<LRESULT>(GetFocus()); }));
}

ControlState Driver::state(HWND control) const
{
    HWND window = control;
    while (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)
        window = GetParent(window);
    ControlState read = read_control(control, window);
    read.focused = focus(control) == control;
    return read;
}

std::vector<ControlState> Driver::controls(HWND window) const
{
    HWND focused = focus(window);
    std::vector<ControlState> all;
    for (HWND child : descendants(window)) {
        all.push_back(read_control(child, window));
        all.back().focused = child == focused;
    }
    return all;
}

bool Driver::settle(HWND window) const
{
    return settle_on(GetWindowThreadProcessId(window, nullptr), window);
}

// An act that ended its window is done too: the thread that had it may have left its loop for
// good, so it would never be seen waiting again.
bool Driver::settle_on(DWORD thread, HWND window) const
{
    auto queue = thread ? win32::ui::ThreadQueue::of_thread(thread) : nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_);
    for (;;) {
        if (!IsWindow(window))
            return true;
        if (!queue)
            return false;
        if (queue->wait_until_idle(gone_check_interval))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

// Input for a window, and the wait for its thread to handle it.
bool Driver::deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const
{
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    return win32::ui::deliver_input(window, message, wParam, lParam) != FALSE && settle_on(thread, window);
}

bool Driver::click_at(HWND window, POINT client) const
{
    auto [target, at] = target_at(window, client);
    if (!IsWindow(target))
        return false;
    LPARAM place = point_param(at);
    return deliver(target, WM_MOUSEMOVE, 0, place) && deliver(target, WM_LBUTTONDOWN, MK_LBUTTON, place) &&
           deliver(target, WM_LBUTTONUP, 0, place);
}

bool Driver::click(HWND control) const
{
    if (!IsWindow(control))
        return false;
    LPARAM place = point_param(centre_of(control));
    return deliver(control, WM_MOUSEMOVE, 0, place) && deliver(control, WM_LBUTTONDOWN, MK_LBUTTON, place) &&
           deliver(control, WM_LBUTTONUP, 0, place);
}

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

bool Driver::choose(HWND control, std::string_view item) const
{
    std::string text(item);
    bool combo = is_class(control, "ComboBox");
    if (!combo && !is_class(control, "ListBox"))
        return false;
    LRESULT index = SendMessageA(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0)
        return false;
    return combo ? choose_in_combo(control, static_cast<int>(index)) : choose_in_list(control, static_cast<int>(index));
}

// A click drops a drop-down list; a drop-down's list opens with F4, as its arrow button would.
// Then the item is clicked in the shown list, which the backing reports as a pick.
bool Driver::choose_in_combo(HWND combo, int index) const
{
    if (!click(combo))
        return false;
    bool simple = (GetWindowLongA(combo, GWL_STYLE) & combo_kind_mask) == CBS_SIMPLE;
    if (!simple && !SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) && !press(combo, "F4"))
        return false;
    return deliver(combo, win32::ui::combo_list_pick, static_cast<WPARAM>(index), 0);
}

// An item in sight is clicked where it lies; one scrolled away is reached with the arrows from
// the first item in sight.
bool Driver::choose_in_list(HWND list, int index) const
{
    auto top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    auto height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client{};
    GetClientRect(list, &client);
    if (height <= 0)
        return false;
    int row = index - top;
    if (row >= 0 && (row + 1) * height <= client.bottom)
        return click_at(list, {client.right / 2, row * height + height / 2});
    if (!click_at(list, {client.right / 2, height / 2}))
        return false;
    std::string keys;
    for (int step = 0; step < std::abs(row); ++step)
        keys += row > 0 ? " Down" : " Up";
    return press(list, keys);
}

bool Driver::pick_menu(HWND window, std::string_view path) const
{
    std::vector<std::string_view> parts = path_parts(path);
    HMENU menu = GetMenu(window);
    auto position = menu ? item_position(menu, parts.front()) : std::nullopt;
    if (!position || !win32::ui::deliver_menu_bar_click(window, *position) || !settle(window))
        return false;
    for (std::size_t level = 1; level < parts.size(); ++level) {
        menu = GetSubMenu(menu, static_cast<int>(*position));
        position = menu ? item_position(menu, parts[level]) : std::nullopt;
        if (!position) {
            dismiss_menu(window);
            return false;
        }
        // The menu's input goes to the queue of the thread that shows the menu.
        DWORD thread = GetWindowThreadProcessId(window, nullptr);
        bool handed = win32::ui::on_window_thread(window, [&] {
            return static_cast<LRESULT>(win32::ui::deliver_menu_input(menu, *position, win32::ui::MenuInput::chosen));
        }) != 0;
        if (!handed || !settle_on(thread, window))
            return false;
    }
    return true;
}

// A path that names no item leaves the menu as a person would: with Esc, until it is closed.
void Driver::dismiss_menu(HWND window) const
{
    HMENU bar = GetMenu(window);
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    win32::ui::on_window_thread(window, [&] {
        return static_cast<LRESULT>(win32::ui::deliver_menu_input(bar, 0, win32::ui::MenuInput::cancelled));
    });
    settle_on(thread, window);
}

bool Driver::run_time(win32::TestClock &clock, HWND window, DWORD milliseconds, DWORD step) const
{
    for (DWORD passed = 0; passed < milliseconds;) {
        DWORD now = std::min(step, milliseconds - passed);
        clock.advance(now);
        passed += now;
        if (!settle(window))
            return false;
    }
    return true;
}

bool Driver::snapshot(HWND window, const std::string &path) const
{
    return settle(window) &&
           win32::ui::on_window_thread(window, [&] { return win32::ui::write_snapshot(window, path) ? 1 : 0; }) != 0;
}

} // namespace ui::driver
