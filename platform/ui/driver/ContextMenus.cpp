// Context menus as a person opens and uses them: a right-click where the item shows, then a
// click on an item of the popup that opens.
#include "ui/driver/Driver.h"
#include "ui/driver/MenuTexts.h"

#include "win32/user32/Delivery.h"
#include "win32/user32/MenuBacking.h"
#include "win32/user32/MenuLoop.h"

#include <commctrl.h>
#include <strings.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace ui::driver {
namespace {

constexpr auto popup_poll = std::chrono::milliseconds(10);

// What the menu's thread found: no popup open yet, a popup without the item, the item chosen.
enum class PopupPick : LRESULT { no_popup, no_item, chosen };

LPARAM point_param(POINT at)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(at.x)), static_cast<WORD>(static_cast<SHORT>(at.y)));
}

bool is_list_view(HWND window)
{
    char found[64] = {};
    GetClassNameA(window, found, sizeof found);
    return ::strcasecmp(found, WC_LISTVIEWA) == 0;
}

// The middle of the item's label, where a person would point at it.
std::optional<POINT> list_item_point(HWND list, std::string_view item)
{
    std::string text(item);
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = text.c_str();
    auto index = SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
    if (index < 0)
        return std::nullopt;
    RECT label{};
    label.left = LVIR_LABEL;
    if (!SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&label)))
        return std::nullopt;
    return POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
}

} // namespace

bool Driver::right_click(HWND control, std::string_view item) const
{
    if (!IsWindow(control))
        return false;
    RECT client{};
    GetClientRect(control, &client);
    std::optional<POINT> at = POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    if (!item.empty())
        at = is_list_view(control) ? list_item_point(control, item) : std::nullopt;
    if (!at)
        return false;
    LPARAM place = point_param(*at);
    // The menu the release opens keeps the window's thread in its loop, which waits for input:
    // the release is done once the menu is up.
    return deliver(control, WM_MOUSEMOVE, 0, place) && deliver(control, WM_RBUTTONDOWN, MK_RBUTTON, place) &&
           deliver(control, WM_RBUTTONUP, 0, place);
}

bool Driver::pick_popup(HWND window, std::string_view text) const
{
    // The menu's input goes to the queue of the thread that shows the menu. A tray icon's menu
    // opens once the click has come through the window station and the thread has got to it:
    // the driver waits for a popup as it waits for a window.
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_);
    for (;;) {
        if (!IsWindow(window) || !settle_on(thread, window))
            return false;
        auto found = static_cast<PopupPick>(win32::ui::on_window_thread(window, [&]() -> LRESULT {
            HMENU popup = win32::ui::tracked_popup();
            if (!popup)
                return static_cast<LRESULT>(PopupPick::no_popup);
            std::optional<UINT> position = item_position(popup, text);
            return static_cast<LRESULT>(
                position && win32::ui::deliver_menu_input(popup, *position, win32::ui::MenuInput::chosen)
                    ? PopupPick::chosen
                    : PopupPick::no_item);
        }));
        if (found == PopupPick::chosen)
            return settle_on(thread, window);
        if (found == PopupPick::no_item || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(popup_poll);
    }
}

} // namespace ui::driver
